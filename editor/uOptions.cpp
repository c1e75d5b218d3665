/*
 * Builds the options dialog's three tabs, fills them from the given pack set and from stored
 * editor settings, and keeps them in step with the set. Add, edit and remove change the pack set
 * at once. After add and remove, the pack list, both language choosers and the project facts are
 * refilled, because each list row carries its pack's index in the set. The model language and
 * editor settings are written only when Ok is pressed; a failed write is reported, but the dialog
 * still closes as accepted. The integration tab's controls only enable one another and browse for
 * a file.
 */
#include "uOptions.h"

#include "engine/uEngine.h"
#include "frames/uVarMemo.h"
#include "platform/Files.h"
#include "platform/Locales.h"
#include "runtime/host/uHostUI.h"
#include "runtime/uLexivane.h"
#include "runtime/uResourceString.h"
#include "uLangPackOptions.h"
#include "uLangPacks.h"
#include "uTypes.h"
#include "uVars.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace lx::editor {

LX_RESOURCESTRING(sOptionsCaption, "Настройки");
LX_RESOURCESTRING(sBytesUnit, "B");
LX_RESOURCESTRING(sChooseHostApp, "Host application");
LX_RESOURCESTRING(sModelFirstTicked, "первый отмеченный язык");
LX_RESOURCESTRING(sCannotSaveSetting, "Не удалось записать настройку в файл [%s]");

namespace {

// Keeps the trailing separator, e.g. "C:\\proj\\de.lng" gives "C:\\proj\\"; a bare file name gives
// "", which means no project folder.
std::string FolderOf(const std::string& file) {
    const auto slash = file.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

} // namespace

// `packs` may be null: every fill and action tests FPacks, so the dialog then shows no packs, a
// count of 0 and no folder.
TfOptions::TfOptions(ILangPack* packs, int page, QWidget* parent) : QDialog(parent), FPacks(packs) {
    setObjectName(QStringLiteral("fOptions"));
    setWindowTitle(sOptionsCaption());
    auto* layout = new QVBoxLayout(this);
    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("pcOptions"));
    layout->addWidget(FPages, 1);

    // Project
    auto* project = new QWidget(FPages);
    project->setObjectName(QStringLiteral("tsProject"));
    auto* projectLayout = new QVBoxLayout(project);
    auto* projectGroup = new QGroupBox(QStringLiteral("Project settings:"), project);
    projectGroup->setObjectName(QStringLiteral("gbxProject"));
    auto* facts = new QFormLayout(projectGroup);
    FProjectDir = new QLineEdit(projectGroup);
    FProjectDir->setObjectName(QStringLiteral("edtProjectDir"));
    FProjectDir->setReadOnly(true);
    FLangCount = new QLabel(projectGroup);
    FLangCount->setObjectName(QStringLiteral("lblLangCountValue"));
    FPackSize = new QLabel(projectGroup);
    FPackSize->setObjectName(QStringLiteral("lblPackSizeValue"));
    auto label = [&](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), projectGroup);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    facts->addRow(label("lblProjectDir", "Project directory:"), FProjectDir);
    facts->addRow(label("lblLangCount", "Languages count:"), FLangCount);
    facts->addRow(label("lblPackSize", "Package size:"), FPackSize);
    projectLayout->addWidget(projectGroup);
    projectLayout->addStretch();
    FPages->addTab(project, QStringLiteral("Project"));

    // Packages
    auto* packages = new QWidget(FPages);
    packages->setObjectName(QStringLiteral("tsPackages"));
    auto* packagesLayout = new QVBoxLayout(packages);
    auto* packsGroup = new QGroupBox(QStringLiteral("Language packages"), packages);
    packsGroup->setObjectName(QStringLiteral("gbxPackages"));
    auto* packsLayout = new QHBoxLayout(packsGroup);
    FList = new QTreeWidget(packsGroup);
    FList->setObjectName(QStringLiteral("clbPacks"));
    FList->setColumnCount(2);
    FList->setHeaderLabels({QStringLiteral("Pack Name"), QStringLiteral("Pack Language")});
    FList->setRootIsDecorated(false);
    // A name longer than its column is cut at the column's edge.
    FList->setTextElideMode(Qt::ElideNone);
    // Both columns keep fixed widths of 100 and 500 pixels, and the last one does not stretch to
    // the view's width.
    FList->header()->setStretchLastSection(false);
    FList->header()->resizeSection(0, 100);
    FList->header()->resizeSection(1, 500);
    packsLayout->addWidget(FList, 1);
    auto* packButtons = new QVBoxLayout;
    FAdd = new QPushButton(QStringLiteral("&Add..."), packsGroup);
    FAdd->setObjectName(QStringLiteral("btnAdd"));
    FEdit = new QPushButton(QStringLiteral("&Edit..."), packsGroup);
    FEdit->setObjectName(QStringLiteral("btnEdit"));
    FRemove = new QPushButton(QStringLiteral("&Remove"), packsGroup);
    FRemove->setObjectName(QStringLiteral("btnRemove"));
    for (QPushButton* b : {FAdd, FEdit, FRemove})
        packButtons->addWidget(b);
    packButtons->addStretch();
    packsLayout->addLayout(packButtons);
    packagesLayout->addWidget(packsGroup);
    // Every other language's texts are checked against this one's (the value
    // panel's warnings and the search for inconsistent texts).
    auto* modelRow = new QHBoxLayout;
    auto* modelLabel =
        new QLabel(QString::fromUtf8("Язык-образец для проверки переводов:"), packages);
    modelLabel->setObjectName(QStringLiteral("lblModelPack"));
    FModelPack = new QComboBox(packages);
    FModelPack->setObjectName(QStringLiteral("cbxModelPack"));
    modelLabel->setBuddy(FModelPack);
    modelRow->addWidget(modelLabel);
    modelRow->addWidget(FModelPack, 1);
    packagesLayout->addLayout(modelRow);
    // The value panel for many languages: the model pinned above the language
    // being edited, and editors of one line but for that language.
    auto* editors = new QGroupBox(QString::fromUtf8("Редакторы языков"), packages);
    editors->setObjectName(QStringLiteral("gbxEditors"));
    auto* editorsLayout = new QFormLayout(editors);
    FPinned = new QComboBox(editors);
    FPinned->setObjectName(QStringLiteral("cbxPinnedModel"));
    auto* pinnedLabel = new QLabel(QString::fromUtf8("Закреплённый язык-образец:"), editors);
    pinnedLabel->setObjectName(QStringLiteral("lblPinnedModel"));
    pinnedLabel->setBuddy(FPinned);
    editorsLayout->addRow(pinnedLabel, FPinned);
    FCompact = new QCheckBox(QString::fromUtf8("Одна строка у каждого языка, кроме редактируемого"),
                             editors);
    FCompact->setObjectName(QStringLiteral("chkCompactEditors"));
    // The editor controls start from the stored settings; they are written back only by
    // SaveEditors on Ok.
    FCompact->setChecked(CompactEditors());
    editorsLayout->addRow(FCompact);
    FLines = new QSpinBox(editors);
    FLines->setObjectName(QStringLiteral("spnEditorLines"));
    FLines->setRange(0, 40);
    // The minimum, 0, is shown as "-" instead of a number.
    FLines->setSpecialValueText(QStringLiteral("-"));
    FLines->setValue(EditorLines());
    auto* linesLabel =
        new QLabel(QString::fromUtf8("Строк текста в редакторе (0: обычно):"), editors);
    linesLabel->setObjectName(QStringLiteral("lblEditorLines"));
    linesLabel->setBuddy(FLines);
    editorsLayout->addRow(linesLabel, FLines);
    packagesLayout->addWidget(editors);
    FPages->addTab(packages, QStringLiteral("Packages"));

    // Integration: the choices are offered but nothing keeps or uses them yet.
    auto* integration = new QWidget(FPages);
    integration->setObjectName(QStringLiteral("tsIntegration"));
    auto* integrationLayout = new QVBoxLayout(integration);
    FIntegrate = new QCheckBox(QStringLiteral("Integrate with Delphi"), integration);
    FIntegrate->setObjectName(QStringLiteral("chkIntegrate"));
    integrationLayout->addWidget(FIntegrate);
    FHostLabel = new QLabel(QStringLiteral("Host application:"), integration);
    FHostLabel->setObjectName(QStringLiteral("lblHostApp"));
    integrationLayout->addWidget(FHostLabel);
    auto* hostRow = new QHBoxLayout;
    FHostApp = new QLineEdit(integration);
    FHostApp->setObjectName(QStringLiteral("edtHostApp"));
    FBrowse = new QPushButton(QStringLiteral("Browse..."), integration);
    FBrowse->setObjectName(QStringLiteral("btnBrowse"));
    hostRow->addWidget(FHostApp, 1);
    hostRow->addWidget(FBrowse);
    integrationLayout->addLayout(hostRow);
    integrationLayout->addStretch();
    FPages->addTab(integration, QStringLiteral("Integration"));
    auto integrate = [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{FHostLabel, FHostApp, FBrowse})
            w->setEnabled(on);
    };
    // Called once by hand because the box starts unchecked and toggled fires only on a change.
    integrate(false);
    connect(FIntegrate, &QCheckBox::toggled, this, integrate);
    connect(FBrowse, &QPushButton::clicked, this, [this] {
        QString file = FHostApp->text();
        // SelectFile gets the current text as its starting value and returns the choice in the
        // same string; the field changes only when it returns true.
        if (host::HostUI().SelectFile(sChooseHostApp(), file))
            FHostApp->setText(file);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        // Both saves run before accept, and either may show an error first.
        SaveModelPack();
        SaveEditors();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Clicks and tab changes also refresh the buttons, because a selection can change without its
    // current item changing.
    connect(FList, &QTreeWidget::itemSelectionChanged, this, &TfOptions::UpdateButtons);
    connect(FList, &QTreeWidget::itemClicked, this, &TfOptions::UpdateButtons);
    connect(FPages, &QTabWidget::currentChanged, this, &TfOptions::UpdateButtons);
    connect(FAdd, &QPushButton::clicked, this, &TfOptions::AddPack);
    connect(FEdit, &QPushButton::clicked, this, &TfOptions::EditPack);
    connect(FRemove, &QPushButton::clicked, this, &TfOptions::RemovePack);

    FillProject();
    FillPacks();
    // On this first fill both combos are empty, so FillModelPacks and FillPinned take their choice
    // from the stored settings rather than from the combo.
    FillModelPacks();
    FillPinned();
    // Example: page 1 shows Packages and disables tabs 0 and 2. Any out-of-range page, -1
    // included, shows the first tab with all tabs enabled.
    if (page >= 0 && page < FPages->count()) {
        FPages->setCurrentIndex(page);
        for (int i = 0; i < FPages->count(); ++i)
            FPages->setTabEnabled(i, i == page);
    } else {
        FPages->setCurrentIndex(0);
    }
    UpdateButtons();
    // Parented to the dialog, so it is destroyed with it.
    auto* lx = new TLXForm(this); // the dialog's texts in the editor's language
    lx->setObjectName(QStringLiteral("lxForm"));
}

// "The first ticked language", then the packs of the set; a chosen pack the
// set no longer has stays offered so that Ok does not drop the choice.
void TfOptions::FillModelPacks() {
    // Later refills, after add or remove, keep the user's unsaved choice instead of rereading the
    // setting.
    const QString chosen = FModelPack->count() > 0 ? FModelPack->currentData().toString()
                                                   : QString::fromStdString(ConsistencyModelPack());
    FModelPack->clear();
    // Empty item data stands for the first ticked language, and that empty string is what
    // SaveModelPack stores.
    FModelPack->addItem(sModelFirstTicked(), QString());
    QStringList names;
    if (FPacks)
        for (const std::string& n : FPacks->GetPackNames(false))
            names << QString::fromStdString(n);
    // Example: a stored "German" that the set no longer has is appended after the set's names, so
    // it can still be selected.
    if (!chosen.isEmpty() && !names.contains(chosen, Qt::CaseInsensitive))
        names << chosen;
    for (const QString& n : names)
        FModelPack->addItem(n, n);
    int at = 0;
    // The search starts at 1 so an empty choice stays on item 0. When nothing matches, item 0 is
    // also chosen, and if several names match ignoring case, the last one wins.
    for (int i = 1; i < FModelPack->count(); ++i)
        if (FModelPack->itemData(i).toString().compare(chosen, Qt::CaseInsensitive) == 0)
            at = i;
    FModelPack->setCurrentIndex(at);
}

void TfOptions::FillPinned() {
    // Unlike the model chooser, a pinned pack the set no longer has is not kept; the choice falls
    // back to "-".
    const QString chosen = FPinned->count() > 0 ? FPinned->currentData().toString()
                                                : QString::fromStdString(PinnedModelPack());
    FPinned->clear();
    FPinned->addItem(QStringLiteral("-"), QString());
    if (FPacks)
        for (const std::string& n : FPacks->GetPackNames(false))
            FPinned->addItem(QString::fromStdString(n), QString::fromStdString(n));
    int at = 0;
    for (int i = 1; i < FPinned->count(); ++i)
        if (FPinned->itemData(i).toString().compare(chosen, Qt::CaseInsensitive) == 0)
            at = i;
    FPinned->setCurrentIndex(at);
}

void TfOptions::SaveEditors() {
    // The && chain stops at the first failed write, so later settings are not attempted and one
    // error names the main settings file.
    const bool saved = SetPinnedModelPack(FPinned->currentData().toString().toStdString()) &&
                       SetCompactEditors(FCompact->isChecked()) && SetEditorLines(FLines->value());
    if (!saved)
        host::HostUI().ShowError(FillText(sCannotSaveSetting(), {MainIniFileName()}));
}

void TfOptions::SaveModelPack() {
    const std::string chosen = FModelPack->currentData().toString().toStdString();
    // An unchanged choice is never written, so Ok with no change cannot produce a save error.
    if (chosen != ConsistencyModelPack() && !SetConsistencyModelPack(chosen))
        host::HostUI().ShowError(FillText(sCannotSaveSetting(), {MainIniFileName()}));
}

std::string TfOptions::ProjectFolder(ILangPack* packs) {
    // Packs without a file name, or null packs, are passed over; the first pack with a file
    // decides the folder.
    for (int i = 0; packs && i < packs->GetPackCount(); ++i)
        if (TXMLTreeItem* p = packs->GetPack(i); p && !p->GetFileName().empty())
            return FolderOf(p->GetFileName());
    return {};
}

// Missing files are skipped through the error_code overload of file_size instead of throwing; an
// empty folder gives 0.
unsigned long long TfOptions::PackageSize(const std::string& folder) {
    unsigned long long total = 0;
    if (folder.empty())
        return total;
    std::error_code ec;
    for (const std::string& name : platform::ListFilesWithExtension(folder, ".lng")) {
        const auto size = std::filesystem::file_size(std::filesystem::path(folder) / name, ec);
        if (!ec)
            total += size;
    }
    return total;
}

void TfOptions::FillProject() {
    const std::string folder = ProjectFolder(FPacks);
    FProjectDir->setText(QString::fromStdString(folder));
    FLangCount->setText(QString::number(FPacks ? FPacks->GetPackCount() : 0));
    // Shows, for example, "12345 B" with the unit from the resource string.
    FPackSize->setText(QString::number(PackageSize(folder)) + QLatin1Char(' ') + sBytesUnit());
}

void TfOptions::FillPacks() {
    FList->clear();
    for (int i = 0; FPacks && i < FPacks->GetPackCount(); ++i) {
        TXMLTreeItem* p = FPacks->GetPack(i);
        auto* item = new QTreeWidgetItem(FList);
        item->setText(0, QString::fromStdString(ExtractFilePackName_(p->GetFileName())));
        item->setText(1, QString::fromStdString(platform::EnglishDisplayNameOfLCID(p->GetLCID())));
        // The pack's index in the set is stored on the row, and EditPack and RemovePack rely on
        // it, so rows must be rebuilt whenever the indices change.
        item->setData(0, Qt::UserRole, i);
    }
    // A refilled list has no current item, so Edit and Remove become disabled.
    UpdateButtons();
}

void TfOptions::UpdateButtons() {
    // The current item can remain after it is deselected, so it must also be selected.
    const bool selected = FList->currentItem() && FList->currentItem()->isSelected();
    FEdit->setEnabled(selected);
    FRemove->setEnabled(selected);
}

void TfOptions::AddPack() {
    std::string name;
    unsigned lcid = 0;
    int encoding = 0;
    // A null set, or a cancelled dialog, leaves everything unchanged.
    if (!FPacks || !NewPackOptions(FPacks->GetPackNames(false), name, lcid, encoding, this))
        return;
    TXMLTreeItem* pack = FPacks->AddPack(name);
    if (!pack)
        return; // the set said why
    pack->SetLCID(lcid);
    pack->SetEncoding(static_cast<TPackEncoding>(encoding));
    // A new pack changes the rows, both choosers' names, the count and possibly the project
    // folder, so all four are refilled.
    FillPacks();
    FillModelPacks();
    FillPinned();
    FillProject();
}

void TfOptions::EditPack() {
    QTreeWidgetItem* item = FList->currentItem();
    TXMLTreeItem* pack =
        item && FPacks ? FPacks->GetPack(item->data(0, Qt::UserRole).toInt()) : nullptr;
    if (!pack)
        return;
    std::string name = ExtractFilePackName_(pack->GetFileName());
    unsigned lcid = pack->GetLCID();
    int encoding = static_cast<int>(pack->GetEncoding());
    if (!EditPackOptions(name, lcid, encoding, this))
        return;
    // The locale is applied at once, while the encoding is applied only after ConfirmEncoding
    // agrees.
    pack->SetLCID(lcid);
    // An encoding that would garble texts is taken only when the user agrees.
    if (TLangPackSet::ConfirmEncoding(*pack, static_cast<TPackEncoding>(encoding)))
        pack->SetEncoding(static_cast<TPackEncoding>(encoding));
    // The pack is marked modified even when only the locale was applied.
    pack->SetTreeModified(true);
    // Only the language column is refreshed, since the pack count and row indices are unchanged.
    item->setText(1, QString::fromStdString(platform::EnglishDisplayNameOfLCID(lcid)));
}

void TfOptions::RemovePack() {
    QTreeWidgetItem* item = FList->currentItem();
    if (!item || !FPacks)
        return;
    FPacks->DeletePack(item->data(0, Qt::UserRole).toInt());
    // Deleting moves each later pack down one index, so the old rows' stored indices no longer
    // match the set.
    FillPacks(); // the packs that remain, with their current indices
    FillModelPacks();
    FillPinned();
    FillProject();
}

bool ShowOptions(ILangPack* packs, int page, QWidget* parent) {
    TfOptions dialog(packs, page, parent);
    // The dialog runs modally on the stack and is destroyed when this returns.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace lx::editor
