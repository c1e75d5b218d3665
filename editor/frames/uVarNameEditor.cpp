/*
 * Lets the user type or pick a variable path in an editable combo box, shows whether the path
 * names an existing variable or a new one, and offers to add a new one when the visible view
 * allows it. The event filter lets only name characters into the field, upper-cased unless
 * KeepNameCase says otherwise. Releasing the '-'/'_' key or pressing Ctrl+Space refills the list
 * with the children of the folder typed so far and opens it, with entry 0 holding the typed text.
 * Typing an existing path selects it in the view; typing a new one clears the view's values.
 * Nothing acts until SetBrowser gives a view.
 */
#include "uVarNameEditor.h"

#include "editor/uNameCase.h"
#include "engine/uEngine.h"
#include "runtime/uResourceString.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lx::editor {

LX_RESOURCESTRING(sNameStatus, "Статус:");
LX_RESOURCESTRING(sNameStatusNew, "Новая переменная");
LX_RESOURCESTRING(sNameStatusEdit, "Редактирование переменной");
LX_RESOURCESTRING(sNameNoteAdd,
                  "Внимание! Для добавления переменной с этим именем нажмите кнопку <Добавить>");
LX_RESOURCESTRING(sNameNoteCannotAdd,
                  "Внимание! В данном режиме эта переменная не может быть добавлена");
LX_RESOURCESTRING(sNameNoteEmptyPart,
                  "Внимание! Имя, в пути которого есть пустая часть, не может быть добавлено");

namespace {

// The prefix FormatVarName strips: only names that start with it get the HTML or the $lang->items
// form.
constexpr char kTemplateRoot[] = "LANG_";

// A path with an empty name in it ("_A", "A__B") would give a pack an item
// without a name, which no pack file can hold. (A trailing separator is
// dropped when the path is split, so "A_" simply names A.)
bool HasEmptyPart(const std::string& path) {
    // An empty path counts as having no empty part. "_A" starts with '_' and "A__B" holds "__", so
    // both are refused; "A_B" and "A_" pass.
    return !path.empty() && (path.front() == '_' || path.find("__") != std::string::npos);
}

// Only ASCII digits and letters, '-' and '_'; any other printable character is swallowed by the
// key filter.
bool IsNameChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
           u == u'-' || u == u'_';
}

// Caret and selection of a line edit, kept across changes of the list
// (which rewrite the field's text and move the caret to its end).
class TCaretKeeper {
public:
    explicit TCaretKeeper(QLineEdit* edit) : FEdit(edit) {
        if (!FEdit)
            return;
        FCursor = FEdit->cursorPosition();
        FStart = FEdit->selectionStart();
        // With no selection, selectionStart is -1 and the length 0, so the destructor only puts
        // the caret back.
        FLength = static_cast<int>(FEdit->selectedText().size());
    }
    ~TCaretKeeper() {
        if (!FEdit)
            return;
        if (FLength > 0 && FStart >= 0) {
            // A negative length leaves the caret at the selection's start: with start 2 and length
            // 3, setSelection(5, -3) selects 2..5 with the caret at 2.
            if (FCursor == FStart) // the caret at the selection's start
                FEdit->setSelection(FStart + FLength, -FLength);
            else
                FEdit->setSelection(FStart, FLength);
        } else {
            FEdit->setCursorPosition(FCursor);
        }
    }
    // Copying would restore the caret twice, once from each copy's destructor.
    TCaretKeeper(const TCaretKeeper&) = delete;
    TCaretKeeper& operator=(const TCaretKeeper&) = delete;

private:
    QLineEdit* FEdit;
    int FCursor = 0;
    int FStart = -1;
    int FLength = 0;
};

} // namespace

// With n = 5, "LANG_OK" becomes "{OK}" for HTML and "$lang->items['OK']" for the other
// non-Standard format. "LANG_" alone (size equal to n) and names without the prefix come back
// unchanged, because compare returns nonzero on a mismatch.
std::string FormatVarName(const std::string& name, TNameFormat format) {
    const std::size_t n = sizeof(kTemplateRoot) - 1;
    if (format == TNameFormat::Standard || name.size() <= n || name.compare(0, n, kTemplateRoot))
        return name;
    const std::string rest = name.substr(n);
    return format == TNameFormat::HTML ? "{" + rest + "}" : "$lang->items['" + rest + "']";
}

TfrVarNameEditor::TfrVarNameEditor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frVarNameEditor"));
    setFixedHeight(68);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(2);
    FStatus = new QLabel(sNameStatus(), this);
    FStatus->setObjectName(QStringLiteral("lblStatus"));
    FName = new QComboBox(this);
    FName->setObjectName(QStringLiteral("edtVarName"));
    FName->setEditable(true);
    // NoInsert keeps Enter from appending the typed text as a new entry; entry 0 is kept by hand
    // instead.
    FName->setInsertPolicy(QComboBox::NoInsert);
    FName->setCompleter(nullptr); // no automatic completion
    FName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FName->setMaxVisibleItems(20);
    FAdd = new QPushButton(QString::fromUtf8("Добавить"), this);
    FAdd->setObjectName(QStringLiteral("btnAdd"));
    FAdd->hide();
    FNote = new QLabel(this);
    FNote->setObjectName(QStringLiteral("lblNote"));
    QPalette maroon = FNote->palette();
    // The note is drawn in maroon; it stays hidden until UpdateStatus finds a new name.
    maroon.setColor(QPalette::WindowText, QColor(128, 0, 0));
    FNote->setPalette(maroon);
    FNote->hide();
    grid->addWidget(FStatus, 0, 0, 1, 2);
    grid->addWidget(FName, 1, 0);
    grid->addWidget(FAdd, 1, 1);
    grid->addWidget(FNote, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    // Keys can arrive at the combo box or at its line edit, so both are filtered through
    // eventFilter.
    FName->installEventFilter(this);
    FName->lineEdit()->installEventFilter(this);
    // While the list is open it has the keyboard; typing goes on in the field.
    FName->view()->installEventFilter(this);
    // textEdited comes only from user edits, not from setEditText, so SetVarName and SetBrowser do
    // not run TextChanged.
    connect(FName->lineEdit(), &QLineEdit::textEdited, this, [this] { TextChanged(); });
    // Choosing a list entry counts as typing that path.
    connect(FName, &QComboBox::activated, this, [this] { TextChanged(); });
    connect(FAdd, &QPushButton::clicked, this, [this] { AddClick(); });
}

void TfrVarNameEditor::SetBrowser(IBrowserCtrl* browser) {
    // Passing the same view again does nothing. A null view keeps the field's text, and later
    // calls then do nothing.
    if (browser == FBrowser)
        return;
    FBrowser = browser;
    if (!FBrowser)
        return;
    FName->setEditText(QString::fromStdString(FBrowser->GetSelectedVar()));
    FillSuggestions();
    UpdateStatus();
}

std::string TfrVarNameEditor::GetVarName() {
    return FName->currentText().toStdString();
}

void TfrVarNameEditor::SetVarName(const std::string& name) {
    FName->setEditText(QString::fromStdString(name));
    UpdateStatus();
}

bool TfrVarNameEditor::CopyNameToClipboard(TNameFormat format, bool always) {
    // Unless `always` is set, the name is copied only while the field has the focus; false tells
    // the caller nothing was copied.
    if (!always && !FName->hasFocus() && !FName->lineEdit()->hasFocus())
        return false;
    QGuiApplication::clipboard()->setText(
        QString::fromStdString(FormatVarName(GetVarName(), format)));
    return true;
}

void TfrVarNameEditor::FocusName() {
    FName->setFocus();
}

bool TfrVarNameEditor::IsNewName(const std::string& name) {
    // False without a view or for an empty field, so an empty field shows the editing status and
    // no note.
    return FBrowser && !name.empty() && !FBrowser->VarExists(name);
}

void TfrVarNameEditor::changeEvent(QEvent* event) {
    // A language change re-reads the resource strings for the status and note.
    if (event->type() == QEvent::LanguageChange) {
        if (FBrowser)
            UpdateStatus();
        else
            FStatus->setText(sNameStatus());
    }
    QWidget::changeEvent(event);
}

void TfrVarNameEditor::UpdateStatus() {
    if (!FBrowser)
        return;
    const std::string name = GetVarName();
    const bool isNew = IsNewName(name);
    // A new name gets one of three notes. It gets the add note when it can be added. It gets the
    // empty-part note for a path such as "_X". Otherwise CanAddVar refused it and it gets the
    // cannot-add note. The Add button is shown only in the first case.
    const bool emptyPart = isNew && HasEmptyPart(name);
    const bool canAdd = isNew && !emptyPart && FBrowser->CanAddVar(name);
    FAdd->setVisible(canAdd);
    FNote->setVisible(isNew);
    FNote->setText(canAdd      ? sNameNoteAdd()
                   : emptyPart ? sNameNoteEmptyPart()
                               : sNameNoteCannotAdd());
    FStatus->setText(sNameStatus() + QStringLiteral(" \"") +
                     (isNew ? sNameStatusNew() : sNameStatusEdit()) + QStringLiteral("\""));
}

void TfrVarNameEditor::TextChanged() {
    if (!FBrowser)
        return;
    UpdateStatus();
    const std::string name = GetVarName();
    const bool isNew = IsNewName(name);
    // A new name has no values yet, so the panels showing values are cleared.
    if (isNew)
        FBrowser->ClearValues();
    // Entry 0 is rewritten only while the list is closed.
    if (!FName->view()->isVisible()) {
        // Entry 0 of the list is the text itself, so that choosing it keeps it.
        const TCaretKeeper keep(FName->lineEdit());
        const QString text = FName->currentText();
        if (FName->count() == 0)
            FName->addItem(text);
        else
            FName->setItemText(0, text);
        FName->setCurrentIndex(0);
    }
    if (!isNew) {
        // The view follows without writing the path back into the field.
        FBrowser->BeginUpdate();
        FBrowser->SelectVar(name);
        FBrowser->EndUpdate();
    }
}

// This repeats the checks of UpdateStatus before adding. After AddVar the name exists, so
// TextChanged switches the status to editing and selects it in the view.
void TfrVarNameEditor::AddClick() {
    if (!FBrowser)
        return;
    const std::string name = GetVarName();
    if (!IsNewName(name) || HasEmptyPart(name) || !FBrowser->CanAddVar(name))
        return;
    FBrowser->AddVar(name);
    FBrowser->SelectVar(name);
    TextChanged();
    FName->setFocus();
}

// The children of the folder typed so far: one level at a time.
void TfrVarNameEditor::FillSuggestions() {
    if (!FBrowser)
        return;
    const TCaretKeeper keep(FName->lineEdit());
    const QString text = FName->currentText();
    // All entries but 0 are dropped before the new children are listed.
    while (FName->count() > 1)
        FName->removeItem(FName->count() - 1);
    if (FName->count() == 0)
        FName->addItem(text);
    else
        FName->setItemText(0, text); // entry 0 is the text itself
    TTree* tree = FBrowser->GetTree();
    if (!tree)
        return;
    const std::string name = text.toStdString();
    // The folder is the text before the last '_'. "A_B_C" lists the children of "A_B", "A_" lists
    // those of "A", and a path without '_' lists the root.
    const auto last = name.rfind('_');
    const TTree* folder = last == std::string::npos ? tree : tree->GetItem_F(name.substr(0, last));
    if (!folder)
        return;
    const QString first = FName->itemText(0);
    QStringList children;
    children.reserve(folder->GetCount());
    for (int i = 0; i < folder->GetCount(); ++i) {
        const QString full = QString::fromStdString(folder->GetItem_(i)->GetFullName());
        // A child equal to the typed text is skipped, since entry 0 already shows it.
        if (full != first)
            children.append(full);
    }
    FName->addItems(children);
}

void TfrVarNameEditor::OpenSuggestions() {
    // showPopup moves the caret; the keeper puts it back when the function returns.
    const TCaretKeeper keep(FName->lineEdit());
    FName->showPopup();
}

bool TfrVarNameEditor::eventFilter(QObject* watched, QEvent* event) {
    // While the list is open, Backspace edits the field. Printable characters, '-' and '_' are
    // handled below as if typed into the combo box. Arrows, Enter and the other keys stay with the
    // list.
    if (watched == FName->view()) {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return QWidget::eventFilter(watched, event);
        auto* k = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress && k->key() == Qt::Key_Backspace) {
            FName->lineEdit()->backspace();
            return true;
        }
        const QString text = k->text();
        const bool typed = text.size() == 1 && text[0].isPrint();
        if (!typed && k->key() != Qt::Key_Minus && k->key() != Qt::Key_Underscore)
            return QWidget::eventFilter(watched, event); // the list's own keys
        watched = FName;
    }
    if (watched != FName && watched != FName->lineEdit())
        return QWidget::eventFilter(watched, event);
    // Only Shift, Ctrl, Alt and Meta are compared, so other flags such as the keypad flag do not
    // spoil a match.
    const auto mods = [](const QKeyEvent* k) {
        return k->modifiers() &
               (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    };
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Space && mods(k) == Qt::ControlModifier) {
            FillSuggestions();
            OpenSuggestions();
            return true;
        }
        if (k->key() == Qt::Key_Down && mods(k) == Qt::AltModifier) {
            FillSuggestions();
            return false; // the combo box opens its list itself
        }
        // Enter adds only while the Add button is shown, that is, when UpdateStatus found the name
        // addable.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !FAdd->isHidden()) {
            AddClick(); // "Добавить" is the frame's default button
            return true;
        }
        const QString text = k->text();
        // The filter inserts the character itself, so it can be upper-cased. The insert replaces
        // any selection.
        if (text.size() == 1 && text[0].isPrint()) {
            if (!IsNameChar(text[0]))
                return true; // only the characters of names can be typed
            const bool keep = KeepNameCase(FBrowser ? FBrowser->GetTree() : nullptr);
            FName->lineEdit()->insert(keep ? text : text.toUpper());
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(event);
        // The key that carries '-' and '_' lists the folder just typed.
        if ((k->key() == Qt::Key_Minus || k->key() == Qt::Key_Underscore) && !k->isAutoRepeat()) {
            FillSuggestions();
            OpenSuggestions();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lx::editor
