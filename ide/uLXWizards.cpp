/*
 * Keeps the project's localisation resource files in step with what the IDE does to its modules,
 * and drives a language combo box on an IDE tool bar. The wizard registers one IDE notifier. For
 * each file opened, that notifier attaches a module notifier and, when the module has a form
 * editor, a reference-counted form notifier; it detaches them when the file closes. A module
 * rename is published through the shared rename record so that form notifiers can follow their
 * file. Saves restore the form's own texts before writing and reload the preview afterwards, and
 * builds get a temporary copy of the working resource file that is removed afterwards. The tool
 * panel object exists only between PackageStart and PackageEnd, and it is refreshed on file opens,
 * project closes and form changes.
 */
#include "uLXWizards.h"

#include "ide/uDsgProcInit.h"
#include "ide/uDsgVars.h"
#include "ide/uInstallWizard.h"
#include "ide/uLXEditors.h"
#include "ide/uResourceString.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "runtime/host/uHostUI.h"
#include "runtime/uLexivane.h"

#include <QComboBox>
#include <QToolBar>
#include <QWidgetAction>

#include <algorithm>
#include <filesystem>

namespace lx::ide {

namespace fs = std::filesystem;

namespace {

// Rename record: ModuleRenamed writes it with Pending set, and the first form notifier whose file
// matches the old name consumes it in FFileName, clearing Pending.
TChangedModuleRec gChangedModule;
// Created in PackageStart and deleted in PackageEnd. It is null outside that span, so every user
// goes through XMLAppToolPanel() and checks for null.
TXMLAppToolPanel* gToolPanel = nullptr;

// Null when the IDE services or module services are absent or the file name is empty, so callers
// can chain FindModule into FormEditorOf without checks of their own.
IOTAModule* FindModule(const std::string& file) {
    IBorlandIDEServices* ide = BorlandIDEServices();
    IOTAModuleServices* modules = ide ? ide->ModuleServices() : nullptr;
    return modules && !file.empty() ? modules->FindModule(file) : nullptr;
}

// The module's first file editor is taken as its form editor; a null module or one with no files
// yields null.
IOTAFormEditor* FormEditorOf(IOTAModule* module) {
    return module && module->GetModuleFileCount() > 0 ? module->GetModuleFileEditor(0) : nullptr;
}

// A failed file operation inside a notification is reported; the IDE goes on.
template <class F> void Reporting(F&& step) {
    // Only std::exception is caught and shown; exceptions of any other type pass on to the caller.
    try {
        step();
    } catch (const std::exception& e) {
        host::HostUI().ShowError(QString::fromUtf8(e.what()));
    }
}

// The whole content of the source replaces the destination through an atomic write; the old file
// is kept. Nothing happens when either name is empty or the source is absent, and a read or write
// failure is shown instead of thrown.
void CopyReplacing(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty() || !platform::FileExists(from))
        return;
    Reporting([&] { platform::WriteFileAtomic(to, platform::ReadWholeFile(from)); });
}

// Shows or hides the language box according to the active project and refreshes its list; it does
// nothing while no panel exists.
void UpdateToolPanel() {
    if (TXMLAppToolPanel* panel = XMLAppToolPanel())
        panel->SetPanelState(IsCurrentProjectHasXMLApp());
}

} // namespace

TChangedModuleRec& ChangedModuleRec() {
    return gChangedModule;
}

TXMLAppToolPanel* XMLAppToolPanel() {
    return gToolPanel;
}

// Creating the panel only when none exists means a repeated start keeps the existing panel and its
// box.
void PackageStart() {
    ResetInstallWizardShown();
    if (!gToolPanel)
        gToolPanel = new TXMLAppToolPanel;
    gChangedModule = {};
}

// Deleting the panel runs its destructor, which takes the box off its tool bar. Deleting null does
// nothing, so a second PackageEnd is harmless.
void PackageEnd() {
    delete gToolPanel;
    gToolPanel = nullptr;
    gChangedModule = {};
}

// --- helpers ------------------------------------------------------------------------

bool IsCurrentProjectHasXMLApp() {
    TXMLAppServer* server = XMLAppServerIfAlive();
    if (!server || !GetActiveProject())
        return false;
    // The panel is updated at every change of a form: a damaged record is
    // reported where it is used, not at each change.
    try {
        // The record is read only to prove that it can be read. Its contents are discarded, and a
        // read that throws makes the answer false before the server is asked.
        TXMLAppDataBlock block{};
        ReadFromResFile(block);
    } catch (const std::exception&) {
        return false;
    }
    try {
        // The unit name the server reports is not used here.
        std::string unit;
        return server->XMLAppExistsInProject(unit);
    } catch (const std::exception&) {
        return false; // a damaged record holds no application
    }
}

// A record that is absent, that throws, or that names no unit never matches; otherwise its unit
// name is compared with file ignoring ASCII case.
bool IsApplicationUnit(const std::string& file) {
    TXMLAppDataBlock block{};
    try {
        if (!ReadFromResFile(block))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    const TXMLAppData data = DecodeXMLAppData(block);
    return !data.UnitFileName.empty() && platform::SameTextAscii(data.UnitFileName, file);
}

// GetXMLFormComp fills formComp through the reference, and its boolean result decides whether that
// pointer is returned.
TXMLForm* FormComponentOf(QObject* form) {
    TXMLForm* formComp = nullptr;
    return GetXMLFormComp(form, formComp) ? formComp : nullptr;
}

// --- the wizard ---------------------------------------------------------------------

TLXIDEWizard::TLXIDEWizard() {
    // The IDE notifier is created and registered only when IDE services exist. Otherwise
    // FNotifierIndex stays -1 and the destructor removes nothing.
    IBorlandIDEServices* ide = BorlandIDEServices();
    if (IOTAServices* services = ide ? ide->Services() : nullptr) {
        FNotifier = std::make_unique<TIDENotifier>();
        FNotifierIndex = services->AddNotifier(FNotifier.get());
    }
}

TLXIDEWizard::~TLXIDEWizard() {
    IBorlandIDEServices* ide = BorlandIDEServices();
    IOTAServices* services = ide ? ide->Services() : nullptr;
    // The index is given back to the IDE before the notifier object is destroyed, so the IDE is
    // not left holding a pointer to a deleted notifier.
    if (FNotifierIndex != -1 && services)
        services->RemoveNotifier(FNotifierIndex);
    FNotifier.reset();
}

void TLXIDEWizard::Execute() {
    TXMLAppToolPanel* panel = XMLAppToolPanel();
    // The current tool bar is captured before the wizard runs, because the wizard can change which
    // tool bar the box belongs to.
    QToolBar* before = panel ? panel->GetOwnerToolBar() : nullptr;
    TInstallWizardDataRec rec;
    // A cancelled wizard, or a missing panel, changes nothing.
    if (!InstallWizardExecute(rec, true) || !panel)
        return;
    // The language box moves to the tool bar chosen now.
    if (before && before != panel->GetOwnerToolBar())
        TXMLAppToolPanel::UnInstallFrom(before);
    // The box is installed on the now-configured tool bar when it is not already there, and its
    // list is refreshed.
    panel->SetPanelState(IsCurrentProjectHasXMLApp());
}

void TLXIDEWizard::OnProjectNameChange(const std::string& oldFile, const std::string& newFile) {
    // Both resource file names, the working one (true) and the other (false), are copied from the
    // old project name to the new one, and then the backup language file; the old files stay.
    for (const bool working : {true, false})
        CopyReplacing(GetLexivaneResFileName(oldFile, working),
                      GetLexivaneResFileName(newFile, working));
    CopyReplacing(GetBackUpFileName(oldFile), GetBackUpFileName(newFile));
}

void TLXIDEWizard::OnUnitNameChange(const std::string& oldFile, const std::string& newFile) {
    if (!IsApplicationUnit(oldFile))
        return;
    // The record is read again inside the reporting step, so a failed read or write is shown
    // rather than thrown. The record is rewritten only with the unit path changed.
    Reporting([&] {
        TXMLAppDataBlock block{};
        if (!ReadFromResFile(block))
            return;
        TXMLAppData data = DecodeXMLAppData(block);
        data.UnitFileName = newFile;
        WriteToResFile(EncodeXMLAppData(data));
    });
}

void TLXIDEWizard::OnProjectClosed(const std::string& projectFile) {
    // Unset entries are cleared and the resource file is rolled back before the panel refresh, so
    // the panel reflects the rolled-back state. The backup is deleted last, and the error_code
    // overload keeps a failed removal silent.
    Reporting([&] {
        ClearUnsetResFile(projectFile);
        RollBackResFile(projectFile);
    });
    UpdateToolPanel();
    const std::string backup = GetBackUpFileName(projectFile);
    std::error_code ec;
    if (!backup.empty())
        fs::remove(backup, ec);
}

void TLXIDEWizard::OnFormClosed(const std::string& unitFile) {
    // Closing the application unit's form rolls back the resource file.
    if (IsApplicationUnit(unitFile))
        Reporting([] { RollBackResFile(); });
}

void TLXIDEWizard::OnNewComponent(const std::string& unitFile, QObject* component) {
    // The component is written to the design backup file by the form component of the unit's form.
    // Nothing is written when the unit has no form editor, its form has no form component, or
    // component is null.
    IOTAFormEditor* editor = FormEditorOf(FindModule(unitFile));
    TXMLForm* form = editor ? FormComponentOf(editor->GetRootComponent()) : nullptr;
    if (!form || !component)
        return;
    Reporting([&] { form->SaveComponentToFile(DesignServices().GetBackUpFileName(), component); });
}

void TLXIDEWizard::MarkXMLAppModified() {
    // Marks the application unit's form as modified. No server, no application, or a lookup that
    // throws leaves every form unmarked.
    TXMLAppServer* server = XMLAppServerIfAlive();
    if (!server)
        return;
    std::string unit;
    try {
        if (!server->XMLAppExistsInProject(unit))
            return;
    } catch (const std::exception&) {
        return;
    }
    if (IOTAFormEditor* editor = FormEditorOf(FindModule(unit)))
        editor->MarkModified();
}

// --- the IDE notifier ---------------------------------------------------------------

TIDENotifier::~TIDENotifier() {
    // Notifiers are removed only for modules the IDE still knows. Release runs for every record
    // even when a removal throws, so each record's form-notifier reference and module-notifier
    // share are dropped.
    for (FNotifierIndexRec& rec : FNotifiers) {
        try {
            if (IOTAModule* module = FindModule(rec.ModuleFileName)) {
                IOTAFormEditor* editor = FormEditorOf(module);
                if (rec.FormNotifierIndex != -1 && editor)
                    editor->RemoveNotifier(rec.FormNotifierIndex);
                module->RemoveNotifier(rec.ModuleNotifierIndex);
            }
        } catch (...) {
            // the IDE is going away: nothing to tell anyone
        }
        Release(rec);
    }
    FNotifiers.clear();
}

void TIDENotifier::Release(FNotifierIndexRec& rec) {
    // This gives back the reference taken in AttachNotifiers; the form notifier deletes itself
    // when that was its last one.
    if (rec.Form)
        rec.Form->Release();
    rec.Form = nullptr;
    rec.Module.reset();
}

void TIDENotifier::FileNotification(TOTAFileNotification code, const std::string& fileName,
                                    bool& /*cancel*/) {
    IBorlandIDEServices* ide = BorlandIDEServices();
    // Only opening and closing are handled; every other notification code is ignored, and cancel
    // is never set.
    switch (code) {
    case TOTAFileNotification::ofnFileOpened:
        if (ide && ide->ModuleServices()) {
            // A newly opened file clears the server's AppRemoved flag, which Modified would
            // otherwise act on.
            if (TXMLAppServer* server = XMLAppServerIfAlive())
                server->AppRemoved = false;
            AttachNotifiers(fileName);
        }
        break;
    case TOTAFileNotification::ofnFileClosing:
        // Notifiers are detached first; ClosedEvents then looks up the module again in the IDE,
        // which it needs to tell projects from units.
        DetachNotifiers(fileName);
        ClosedEvents(fileName);
        break;
    default:
        break;
    }
}

void TIDENotifier::AttachNotifiers(const std::string& fileName) {
    // A record is added only for a module the IDE knows. A module without a form editor gets a
    // module notifier only and keeps FormNotifierIndex at -1.
    IOTAModule* module = FindModule(fileName);
    if (!module)
        return;
    FNotifierIndexRec rec;
    rec.ModuleFileName = fileName;
    rec.Module = std::make_shared<TModuleNotifier>(fileName, this);
    rec.ModuleNotifierIndex = module->AddNotifier(rec.Module.get());
    IOTAFormEditor* editor = FormEditorOf(module);
    if (editor) {
        // The form notifier is counted by hand: AddRef gives the record one reference, which
        // Release gives back in DetachNotifiers or in the destructor.
        rec.Form = new TFormNotifier(fileName);
        rec.Form->AddRef();
        rec.FormNotifierIndex = editor->AddNotifier(rec.Form);
    }
    FNotifiers.push_back(std::move(rec));
    // The panel is refreshed only when a form editor was attached.
    if (editor)
        UpdateToolPanel();
}

void TIDENotifier::DetachNotifiers(const std::string& fileName) {
    // The first record whose file matches, ignoring ASCII case, is detached; an unknown file
    // returns at once.
    auto it = std::find_if(FNotifiers.begin(), FNotifiers.end(), [&](const FNotifierIndexRec& r) {
        return platform::SameTextAscii(r.ModuleFileName, fileName);
    });
    if (it == FNotifiers.end())
        return;
    if (IOTAModule* module = FindModule(fileName)) {
        if (IOTAFormEditor* editor = FormEditorOf(module); it->FormNotifierIndex != -1 && editor) {
            try {
                editor->RemoveNotifier(it->FormNotifierIndex);
            } catch (...) {
                // a form editor that cannot let go is left as it is
            }
        }
        module->RemoveNotifier(it->ModuleNotifierIndex);
    }
    // The record is moved out and erased before Release, so the vector no longer refers to a form
    // notifier that may delete itself.
    FNotifierIndexRec rec = std::move(*it);
    FNotifiers.erase(it);
    Release(rec);
}

void TIDENotifier::ModuleFileChanged(const std::string& oldFile, const std::string& newFile) {
    // Only the first matching record is renamed.
    for (FNotifierIndexRec& rec : FNotifiers)
        if (platform::SameTextAscii(rec.ModuleFileName, oldFile)) {
            rec.ModuleFileName = newFile;
            break;
        }
}

void TIDENotifier::ClosedEvents(const std::string& fileName) {
    IOTAModule* module = FindModule(fileName);
    // Project groups get no events. A project gets only the project-closed handling, and any other
    // module gets the unit event plus, when it has a form editor, the form event.
    if (!module || module->IsProjectGroup())
        return;
    if (module->IsProject()) {
        TLXIDEWizard::OnProjectClosed(fileName);
        return;
    }
    TLXIDEWizard::OnUnitClosed(fileName);
    if (FormEditorOf(module))
        TLXIDEWizard::OnFormClosed(fileName);
}

// The build embeds "Lexivane.res": the working resource file of the project.
void TIDENotifier::BeforeCompile(IOTAProject* project, bool& /*cancel*/) {
    if (!project)
        return;
    // The project file is remembered because AfterCompile is given no project; it is needed there
    // to find the temporary copy.
    FCompiledProjectFile = project->FileName();
    const std::string working = GetLexivaneResFileName(FCompiledProjectFile, true);
    if (!working.empty() && platform::FileExists(working))
        CopyReplacing(working, GetLexivaneTemporaryResFileName(FCompiledProjectFile));
}

void TIDENotifier::AfterCompile(bool /*succeeded*/) {
    // The temporary copy is removed whether the build succeeded or not. The error_code overload
    // keeps a failed removal silent.
    if (FCompiledProjectFile.empty())
        return;
    const std::string temporary = GetLexivaneTemporaryResFileName(FCompiledProjectFile);
    std::error_code ec;
    if (platform::FileExists(temporary))
        fs::remove(temporary, ec);
}

// --- the module notifier ------------------------------------------------------------

TModuleNotifier::TModuleNotifier(std::string fileName, TIDENotifier* owner)
    : FModuleFileName(std::move(fileName)), FOwner(owner) {
    // When the form's preview setting is on, the preview is loaded as soon as the module is
    // attached.
    if (TXMLForm* form = FormComponent(); form && form->GetPreview())
        form->LoadPreview();
}

TXMLForm* TModuleNotifier::FormComponent() const {
    // The lookup runs afresh on each call with the current FModuleFileName, so it follows a
    // rename.
    IOTAFormEditor* editor = FormEditorOf(FindModule(FModuleFileName));
    return editor ? FormComponentOf(editor->GetRootComponent()) : nullptr;
}

// The form is written with its own texts, not with the previewed ones.
void TModuleNotifier::BeforeSave() {
    if (TXMLForm* form = FormComponent(); form && form->IsPreviewActivated())
        form->RestoreView();
}

void TModuleNotifier::AfterSave() {
    // After the application unit is saved, the resource file is applied. The preview taken off in
    // BeforeSave is then loaded again when it is enabled.
    if (IsApplicationUnit(FModuleFileName))
        Reporting([] { ApplyResFile(); });
    if (TXMLForm* form = FormComponent(); form && form->GetPreview())
        form->LoadPreview();
}

void TModuleNotifier::ModuleRenamed(const std::string& newName) {
    // The old name is kept because FModuleFileName is overwritten below. The module is looked up
    // under its new name to choose between project and unit handling.
    const std::string oldName = FModuleFileName;
    if (IOTAModule* module = FindModule(newName); module && !module->IsProjectGroup()) {
        if (module->IsProject())
            TLXIDEWizard::OnProjectNameChange(oldName, newName);
        else
            TLXIDEWizard::OnUnitNameChange(oldName, newName);
    }
    // Publishing the rename with Pending set lets this module's form notifier, which still holds
    // the old name, switch over in FFileName.
    gChangedModule = {oldName, newName, true};
    FModuleFileName = newName;
    // The IDE notifier's record is renamed too, so that DetachNotifiers finds it under the new
    // name when the file closes.
    if (FOwner)
        FOwner->ModuleFileChanged(oldName, newName);
    TXMLAppServer* server = XMLAppServerIfAlive();
    if (server && server->App())
        Reporting([server] { server->WriteDataToResource(false); });
}

// --- the form notifier --------------------------------------------------------------

TFormNotifier::TFormNotifier(std::string fileName) : FModuleFileName(std::move(fileName)) {}

int TFormNotifier::Release() {
    // The count is atomic. The object deletes itself when the count reaches zero, so nothing may
    // touch it after a call that returns 0.
    const int left = --FRefCount;
    if (left == 0)
        delete this;
    return left;
}

std::string TFormNotifier::FFileName() {
    TChangedModuleRec& rec = gChangedModule;
    // The pending rename is consumed only when its old name matches this notifier's file, ignoring
    // ASCII case; clearing Pending keeps any other notifier from applying it.
    if (rec.Pending && platform::SameTextAscii(rec.OldFileName, FModuleFileName)) {
        FModuleFileName = rec.NewFileName;
        rec.Pending = false;
    }
    return FModuleFileName;
}

void TFormNotifier::HoldNewComponent(QObject* component) {
    // Any earlier component is dropped first, so at most one component waits for the next
    // Modified.
    DropNewComponent();
    FNewComponent = component;
    // The component may be deleted before the form reports its change.
    FRemovalNotice = connect(component, &QObject::destroyed, this, [this](QObject* gone) {
        // The check ignores a destroyed signal from a component that is no longer the one held.
        if (gone == FNewComponent) {
            FNewComponent = nullptr;
            disconnect(FRemovalNotice);
        }
    });
}

void TFormNotifier::DropNewComponent() {
    // Disconnecting first keeps the destroyed handler from running for a component that is no
    // longer held.
    if (FRemovalNotice)
        disconnect(FRemovalNotice);
    FRemovalNotice = {};
    FNewComponent = nullptr;
}

// A component just dropped on the form comes with both names empty.
void TFormNotifier::ComponentRenamed(QObject* component, const std::string& oldName,
                                     const std::string& newName) {
    // A call with either name set is an ordinary rename and is ignored. The component is held only
    // when the form editor finds it.
    if (!oldName.empty() || !newName.empty() || !component)
        return;
    IOTAFormEditor* editor = FormEditorOf(FindModule(FFileName()));
    if (QObject* found = editor ? editor->FindComponent(component) : nullptr)
        HoldNewComponent(found);
}

void TFormNotifier::Modified() {
    TXMLAppServer* server = XMLAppServerIfAlive();
    // When the application was marked as removed, the record's data is cleared if the unit it
    // names still has a form editor. The flag is reset even when that step failed.
    if (server && server->AppRemoved) {
        Reporting([server] {
            TXMLAppData data;
            server->ReadDataFromResource(data);
            if (FormEditorOf(FindModule(data.UnitFileName)))
                server->ClearDataInResource();
        });
        server->AppRemoved = false;
    }
    UpdateToolPanel();
    // The held component is passed on under the possibly renamed file and then dropped, so each
    // dropped component is saved once.
    if (QObject* component = FNewComponent) {
        TLXIDEWizard::OnNewComponent(FFileName(), component);
        DropNewComponent();
    }
}

// --- the tool panel -----------------------------------------------------------------

TXMLAppToolPanel::~TXMLAppToolPanel() {
    // The box is taken off the owner tool bar first; any box still held that was never installed
    // is then deleted.
    UnInstallToolPanel();
    DeleteToolPanel();
}

std::string TXMLAppToolPanel::GetOwnerToolBarName() const {
    return GetToolBar();
}

QToolBar* TXMLAppToolPanel::GetOwnerToolBar() const {
    IBorlandIDEServices* ide = BorlandIDEServices();
    INTAServices* nta = ide ? ide->NTAServices() : nullptr;
    return nta ? nta->GetToolBar(GetOwnerToolBarName()) : nullptr;
}

bool TXMLAppToolPanel::GetVisible() const {
    QToolBar* bar = GetOwnerToolBar();
    // Visible means the owner tool bar has a child combo box carrying the panel's object name; no
    // tool bar reads as hidden.
    return bar && bar->findChild<QComboBox*>(QLatin1String(kPanelName));
}

void TXMLAppToolPanel::SetVisible(bool visible) {
    // Acting only on a change of state keeps repeated calls from installing a second box.
    if (visible == GetVisible())
        return;
    if (visible)
        InstallToolPanel();
    else
        UnInstallToolPanel();
}

void TXMLAppToolPanel::CreateToolPanel() {
    // Any earlier box is deleted first. The activated signal fires only for a user's choice, so
    // filling or selecting items in code does not switch packs.
    DeleteToolPanel();
    auto* combo = new QComboBox;
    combo->setEditable(false);
    combo->setObjectName(QLatin1String(kPanelName));
    combo->setMinimumWidth(113);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(combo, &QComboBox::activated, this, [this](int) { OnComboboxClick(); });
    FControl = combo;
}

void TXMLAppToolPanel::DeleteToolPanel() {
    // FControl is a QPointer, so it is already null once the tool bar has destroyed the box, and
    // this delete then does nothing.
    delete FControl.data();
    FControl = nullptr;
}

void TXMLAppToolPanel::InstallToolPanel() {
    QToolBar* bar = GetOwnerToolBar();
    // Without the configured tool bar no box is created. Otherwise each install makes a fresh box.
    if (!bar)
        return;
    CreateToolPanel();
    bar->addWidget(FControl); // the tool bar's action owns the box from now on
    bar->update();
}

void TXMLAppToolPanel::UnInstallToolPanel() {
    if (QToolBar* bar = GetOwnerToolBar())
        UnInstallFrom(bar);
}

void TXMLAppToolPanel::UnInstallFrom(QToolBar* bar) {
    // Every action whose widget carries the panel name is removed, so any duplicates go too.
    // Removing while looping is allowed because actions() returns a copy of the list.
    for (QAction* action : bar->actions()) {
        QWidget* w = bar->widgetForAction(action);
        if (!w || w->objectName() != QLatin1String(kPanelName))
            continue;
        bar->removeAction(action);
        delete action; // and with it the box
    }
    bar->update();
}

void TXMLAppToolPanel::SetPanelState(bool hasApplication) {
    SetVisible(hasApplication);
    TryUpdateLanguagesList(hasApplication);
}

// Each item shows a pack's language and keeps the pack's file name: that is
// the name the application component switches to.
void TXMLAppToolPanel::TryUpdateLanguagesList(bool hasApplication) {
    // When no box is held, one already on the owner tool bar is adopted by its object name; if
    // none is there, the list is left alone.
    if (!FControl)
        if (QToolBar* bar = GetOwnerToolBar())
            FControl = bar->findChild<QComboBox*>(QLatin1String(kPanelName));
    if (!FControl)
        return;
    // Every change of a form comes here: the packs' languages are read only
    // when the application's packs are others than those listed.
    TXMLAppServer* server = XMLAppServerIfAlive();
    TXMLApp* app = hasApplication && server ? server->App() : nullptr;
    QStringList packs;
    for (int i = 0; app && i < app->GetPacksCount(); ++i)
        packs << QString::fromStdString(app->GetPack(i));
    // Without an application, server or packs, the wanted list is one empty entry, which is shown
    // as the "none" item.
    if (packs.isEmpty())
        packs << QString();
    // The box is rebuilt only when its item data differ from the pack names in count or order. For
    // example, items a,b with packs a,b are kept, but packs b,a rebuild the box.
    bool same = FControl->count() == packs.size();
    for (int i = 0; same && i < FControl->count(); ++i)
        same = FControl->itemData(i).toString() == packs[i];
    if (!same) {
        // While FUpdating is set, OnComboboxClick ignores any selection signal raised as the items
        // change.
        FUpdating = true;
        FControl->clear();
        if (packs.size() == 1 && packs[0].isEmpty())
            FControl->addItem(UserText("sLangauagesNone"), QString());
        else
            for (int i = 0; i < packs.size(); ++i)
                FControl->addItem(
                    QString::fromStdString(TXMLApp::PackDisplayName(app->GetPackPath(i))),
                    packs[i]);
        FUpdating = false;
    }
    // The selection is recomputed from the server's current pack whether or not the list was
    // rebuilt.
    UpdateItemIndex(-1);
}

void TXMLAppToolPanel::UpdateLanguagesList(const std::vector<std::string>& list) {
    if (!FControl)
        return;
    FUpdating = true;
    FControl->clear();
    // Each string is both the text and the data of its item, so the selected item's data is the
    // string itself.
    for (const std::string& s : list)
        FControl->addItem(QString::fromStdString(s), QString::fromStdString(s));
    FUpdating = false;
}

void TXMLAppToolPanel::UpdateItemIndex(int index) {
    if (!FControl)
        return;
    // Any index other than -1 is selected as given; -1 means "find the current pack's item".
    if (index == -1) {
        std::string file;
        std::string name;
        if (TXMLAppServer* server = XMLAppServerIfAlive())
            name = server->GetXMLAppCurrentPackFileName(file);
        // The folder is stripped, so only the pack's file name is matched against item data. For
        // example, packs/de.xml becomes de.xml.
        const QString pack = QString::fromStdString(fs::path(file).filename().string());
        QString key = QString::fromStdString(name).toUpper();
        // The fallback order is the pack's name, then its file name, then the "none" text;
        // upper-casing does not matter because texts are compared ignoring case. If no item
        // matches, index stays -1 and the selection is cleared.
        if (key.isEmpty())
            key = pack.toUpper();
        if (key.isEmpty())
            key = UserText("sLangauagesNone");
        // Two packs of one language are told apart by their files.
        for (int i = 0; i < FControl->count() && index == -1; ++i)
            if (!pack.isEmpty() &&
                FControl->itemData(i).toString().compare(pack, Qt::CaseInsensitive) == 0)
                index = i;
        for (int i = 0; i < FControl->count() && index == -1; ++i)
            if (FControl->itemText(i).compare(key, Qt::CaseInsensitive) == 0)
                index = i;
    }
    FUpdating = true;
    // FUpdating is set even around a programmatic selection, so OnComboboxClick cannot mistake it
    // for a choice.
    if (index != FControl->currentIndex())
        FControl->setCurrentIndex(index);
    FUpdating = false;
}

void TXMLAppToolPanel::OnComboboxClick() {
    // Clicks during updates, or with nothing selected, are ignored.
    if (!FControl || FUpdating || FControl->currentIndex() < 0)
        return;
    const std::string pack = FControl->currentData().toString().toStdString();
    TXMLAppServer* server = XMLAppServerIfAlive();
    // The "none" item carries empty data, so choosing it switches nothing. A successful switch
    // marks the application unit's form modified so that the change is saved.
    if (!server || pack.empty())
        return;
    if (server->ChangeCurentLangPack(pack))
        TLXIDEWizard::MarkXMLAppModified();
}

} // namespace lx::ide
