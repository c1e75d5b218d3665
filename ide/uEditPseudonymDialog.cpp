/*
 * Builds a fixed-size Qt dialog in which the user chooses either to use a pseudonym from a combo
 * box or not to use one. Not using one comes with three choices about data that already exists.
 * Two entry functions fill the list and caption, set CurrentPseudonym, call SetDefValues to preset
 * the buttons, then FitHeight, and on OK read the choice back through Results. The general editor
 * starts from the component's present pseudonym, which it adds to the list if needed. The rename
 * variant shows a message panel and starts from the old name. The check box decides whether the
 * combo box accepts only listed names or free text.
 */
#include "uEditPseudonymDialog.h"

#include "ide/uDsgProcInit.h"
#include "ide/uLXEditors.h"
#include "ide/uResourceString.h"
#include "runtime/uLexivane.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace lx::ide {

namespace {
QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Folds only ASCII letters, so UTF-8 names in other scripts compare case-sensitively.
bool SameTextAscii(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

TfEditPseudonymDialog::TfEditPseudonymDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fEditPseudonymDialog"));
    setWindowTitle(U("Редактор псевдонимов"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(4, 4, 4, 0);

    edtCaption = new QLineEdit(this);
    edtCaption->setObjectName(QStringLiteral("edtCaption"));
    edtCaption->setReadOnly(true);
    // The caption field is read-only and painted with the window colour, so it reads as a label
    // that can still be selected and copied.
    edtCaption->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); }"));
    edtCaption->setFixedWidth(396);
    layout->addWidget(edtCaption);

    pnlMessage = new QWidget(this);
    pnlMessage->setObjectName(QStringLiteral("pnlMessage"));
    pnlMessage->setFixedSize(396, 116);
    auto* msgLayout = new QHBoxLayout(pnlMessage);
    auto* icon = new QLabel(pnlMessage);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    msgLayout->addWidget(icon);
    memMessage = new QPlainTextEdit(pnlMessage);
    memMessage->setObjectName(QStringLiteral("memMessage"));
    memMessage->setReadOnly(true);
    memMessage->setFrameShape(QFrame::NoFrame);
    memMessage->setStyleSheet(QStringLiteral("QPlainTextEdit { background: palette(window); }"));
    msgLayout->addWidget(memMessage, 1);
    layout->addWidget(pnlMessage);

    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setFixedSize(396, 170);
    auto* main = new QVBoxLayout(pnlMain);
    main->setContentsMargins(4, 2, 4, 2);
    main->setSpacing(2);
    rbtnUse = new QRadioButton(U("Использовать псевдоним"), pnlMain);
    rbtnUse->setObjectName(QStringLiteral("rbtnUse"));
    main->addWidget(rbtnUse);
    cbxPseudonymesList = new QComboBox(pnlMain);
    cbxPseudonymesList->setObjectName(QStringLiteral("cbxPseudonymesList"));
    main->addWidget(cbxPseudonymesList);
    // Checked at start, so the list initially accepts only listed names; the handler call at the
    // end of the constructor applies this.
    cbxUseOnlyAvailablePseudomumes =
        new QCheckBox(U("Отображать только подходящие псевдонимы"), pnlMain);
    cbxUseOnlyAvailablePseudomumes->setObjectName(QStringLiteral("cbxUseOnlyAvailablePseudomumes"));
    cbxUseOnlyAvailablePseudomumes->setChecked(true);
    main->addWidget(cbxUseOnlyAvailablePseudomumes);
    rbtnDoNotUse = new QRadioButton(U("Не использовать псевдоним"), pnlMain);
    rbtnDoNotUse->setObjectName(QStringLiteral("rbtnDoNotUse"));
    main->addWidget(rbtnDoNotUse);
    // Two separate groups keep the use/do-not-use choice independent of the three data actions
    // below it.
    auto* top = new QButtonGroup(this);
    top->addButton(rbtnUse);
    top->addButton(rbtnDoNotUse);
    auto* pnlData = new QWidget(pnlMain);
    auto* dataLayout = new QVBoxLayout(pnlData);
    dataLayout->setContentsMargins(20, 0, 0, 0);
    dataLayout->setSpacing(2);
    rbtnChangeData = new QRadioButton(U("Поменять имя переменной в пакете"), pnlData);
    rbtnChangeData->setObjectName(QStringLiteral("rbtnChangeData"));
    rbtnDeleteData = new QRadioButton(U("Удалить уже сужествующие данные из пакета"), pnlData);
    rbtnDeleteData->setObjectName(QStringLiteral("rbtnDeleteData"));
    rbtnNone = new QRadioButton(U("Ничего не делать"), pnlData);
    rbtnNone->setObjectName(QStringLiteral("rbtnNone"));
    for (QRadioButton* b : {rbtnChangeData, rbtnDeleteData, rbtnNone})
        dataLayout->addWidget(b);
    auto* dataGroup = new QButtonGroup(this);
    for (QRadioButton* b : {rbtnChangeData, rbtnDeleteData, rbtnNone})
        dataGroup->addButton(b);
    main->addWidget(pnlData);
    main->addStretch();
    layout->addWidget(pnlMain);

    auto* pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedSize(396, 39);
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->addStretch();
    auto* ok = new QPushButton(U("Ок"), pnlBottom);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(U("Отмена"), pnlBottom);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addWidget(pnlBottom);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    connect(rbtnUse, &QRadioButton::clicked, this, [this] { rbtnUseClick(); });
    connect(rbtnDoNotUse, &QRadioButton::clicked, this, [this] { rbtnUseClick(); });
    connect(cbxUseOnlyAvailablePseudomumes, &QCheckBox::toggled, this,
            [this] { cbxUseOnlyAvailablePseudomumesClick(); });
    // Called directly because setChecked above ran before the toggled signal was connected.
    cbxUseOnlyAvailablePseudomumesClick();
    LocaliseDialog(this);
}

void TfEditPseudonymDialog::FitHeight() {
    adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TfEditPseudonymDialog::SetDefValues() {
    // An empty list leaves the combo editable, so the present pseudonym can still be shown as
    // typed text.
    cbxUseOnlyAvailablePseudomumes->setChecked(cbxPseudonymesList->count() > 0);
    if (!CurrentPseudonym.empty()) {
        rbtnUse->setChecked(true);
        int found = -1;
        for (int i = 0; i < cbxPseudonymesList->count(); ++i)
            if (SameTextAscii(cbxPseudonymesList->itemText(i).toStdString(), CurrentPseudonym)) {
                found = i;
                break;
            }
        cbxPseudonymesList->setCurrentIndex(found);
        if (found < 0 && cbxPseudonymesList->isEditable())
            cbxPseudonymesList->setEditText(QString::fromStdString(CurrentPseudonym));
        rbtnChangeData->setChecked(true);
    } else {
        rbtnDoNotUse->setChecked(true);
        rbtnNone->setChecked(true);
    }
    // Enables the widgets to match the radio buttons just set, since setChecked does not emit
    // clicked.
    rbtnUseClick();
}

void TfEditPseudonymDialog::SetDefValues(const std::string& defaultPseudonym) {
    CurrentPseudonym = defaultPseudonym;
    SetDefValues();
    // The name is kept only while SetDefValues runs, so later clicks see no present pseudonym.
    CurrentPseudonym.clear();
}

void TfEditPseudonymDialog::rbtnUseClick() {
    const bool use = rbtnUse->isChecked();
    cbxPseudonymesList->setEnabled(use);
    cbxUseOnlyAvailablePseudomumes->setEnabled(use);
    if (rbtnDoNotUse->isChecked()) {
        // The data actions are offered only when a pseudonym was present; with none, only "do
        // nothing" stays enabled.
        rbtnChangeData->setEnabled(!CurrentPseudonym.empty());
        rbtnDeleteData->setEnabled(!CurrentPseudonym.empty());
        rbtnNone->setEnabled(true);
    } else {
        rbtnChangeData->setEnabled(false);
        rbtnDeleteData->setEnabled(false);
        rbtnNone->setEnabled(false);
    }
}

void TfEditPseudonymDialog::cbxUseOnlyAvailablePseudomumesClick() {
    const bool pick = cbxUseOnlyAvailablePseudomumes->isChecked();
    // The text is taken before setEditable, which can replace the line edit and lose it.
    const QString text = cbxPseudonymesList->currentText();
    cbxPseudonymesList->setEditable(!pick);
    if (pick)
        cbxPseudonymesList->setCurrentIndex(cbxPseudonymesList->findText(text));
    else
        cbxPseudonymesList->setEditText(text);
}

void TfEditPseudonymDialog::Results(std::string& pseudonym, TPseudonimAction& action) const {
    // paNone is the default, so using a pseudonym, or choosing the third data button, always gives
    // paNone.
    action = TPseudonimAction::paNone;
    if (rbtnDoNotUse->isChecked()) {
        pseudonym.clear();
        if (rbtnChangeData->isChecked())
            action = TPseudonimAction::paChangeData;
        else if (rbtnDeleteData->isChecked())
            action = TPseudonimAction::paDeleteData;
    } else {
        // With no item selected and no typed text, this gives an empty pseudonym, even though
        // "use" is chosen.
        pseudonym = cbxPseudonymesList->currentText().trimmed().toStdString();
    }
}

namespace {
QString CaptionOf(const std::string& name, QObject* component) {
    // For example, "Button1 : QPushButton"; without a component, both parts are empty.
    return QStringLiteral("%1 : %2").arg(
        QString::fromStdString(name),
        QString::fromLatin1(component ? component->metaObject()->className() : ""));
}

void Fill(TfEditPseudonymDialog& dlg, const std::vector<std::string>& offered) {
    for (const std::string& s : offered)
        dlg.cbxPseudonymesList->addItem(QString::fromStdString(s));
    // Starts with no selection, so SetDefValues decides which item, if any, is shown.
    dlg.cbxPseudonymesList->setCurrentIndex(-1);
}
} // namespace

bool EditPseudonymDlg(QObject* component, std::string& pseudonym,
                      const std::vector<std::string>& offered, TPseudonimAction& action) {
    TfEditPseudonymDialog dlg;
    dlg.edtCaption->setText(
        CaptionOf(component ? component->objectName().toStdString() : "", component));
    // The present pseudonym is always among the choices: confirming the
    // dialog as it opens must not drop it.
    std::vector<std::string> choices = offered;
    if (!pseudonym.empty() &&
        std::none_of(choices.begin(), choices.end(),
                     [&](const std::string& s) { return SameTextAscii(s, pseudonym); }))
        choices.push_back(pseudonym);
    Fill(dlg, choices);
    // The general editor shows no message; the rename variant keeps the panel visible.
    dlg.pnlMessage->hide();
    dlg.CurrentPseudonym = pseudonym;
    dlg.SetDefValues();
    dlg.FitHeight();
    // On cancel, pseudonym and action are left as the caller passed them.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.Results(pseudonym, action);
    return true;
}

bool EditPseudonymDlg(const std::string& oldName, const std::string& newName, QObject* component,
                      std::string& pseudonym, const std::vector<std::string>& offered,
                      TPseudonimAction& action) {
    // Cleared first, so a cancelled rename always leaves the caller with an empty pseudonym, while
    // action stays as passed in.
    pseudonym.clear();
    TfEditPseudonymDialog dlg;
    dlg.edtCaption->setText(CaptionOf(newName, component));
    dlg.memMessage->setPlainText(UserText("msdComponentNameChanged"));
    Fill(dlg, offered);
    // The old name preselects the matching entry, but unlike the general editor it is not added to
    // the list when missing.
    dlg.SetDefValues(oldName);
    dlg.FitHeight();
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.Results(pseudonym, action);
    return true;
}

} // namespace lx::ide
