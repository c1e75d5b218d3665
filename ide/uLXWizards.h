#pragma once
// The package's life in the IDE: the settings command, the notifiers that
// follow every module the IDE opens (renames, saves, closes and builds keep
// the project's resource files and backup language file in step; the
// design-time preview stays out of saved forms; dropped components are
// recorded), and the language box on an IDE tool bar.

#include "ide/services/IDEServices.h"

#include <QComboBox>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class QToolBar;

namespace lx {
class TXMLForm;
}

namespace lx::ide {

/// The last rename of a module, for the form notifiers to pick up.
struct TChangedModuleRec {
    std::string OldFileName;
    std::string NewFileName;
    bool Pending = false;
};
TChangedModuleRec& ChangedModuleRec();

/// The package is loaded: the tool panel object exists, the rename record is clear.
void PackageStart();
/// The package is unloaded: the tool panel goes, the rename record is cleared.
void PackageEnd();

class TIDENotifier;

/// The package's wizard: the settings command and the IDE notifier.
class TLXIDEWizard : public TNotifierObject {
public:
    TLXIDEWizard();
    ~TLXIDEWizard() override;

    static std::string GetMenuText() { return "Glotrix settings..."; }
    static std::string GetIDString() { return "QUORVEX.LXIDE.EXPERT"; }
    static std::string GetName() { return "Glotrix IDE Expert"; }
    static bool GetState() { return true; }
    /// The settings command: the install wizard, shown whatever was chosen before.
    void Execute();

    /// The index of the IDE notifier with the IDE (-1: none was added).
    int NotifierIndex() const { return FNotifierIndex; }
    TIDENotifier* Notifier() const { return FNotifier.get(); }

    // Handlers; file names are full paths.
    static void OnProjectNameChange(const std::string& oldFile, const std::string& newFile);
    static void OnUnitNameChange(const std::string& oldFile, const std::string& newFile);
    static void OnProjectClosed(const std::string& projectFile);
    static void OnUnitClosed(const std::string& /*unitFile*/) {}
    static void OnFormClosed(const std::string& unitFile);
    static void OnNewComponent(const std::string& unitFile, QObject* component);
    static void MarkXMLAppModified();

private:
    std::unique_ptr<TIDENotifier> FNotifier;
    int FNotifierIndex = -1;
};

/// Whether the active project holds an application component.
bool IsCurrentProjectHasXMLApp();
/// The application unit: the unit file the project's record names; false
/// when the record cannot be read.
bool IsApplicationUnit(const std::string& file);
/// The form component of a form: the first component owned directly by the
/// form that is a localised form component; null when there is none.
TXMLForm* FormComponentOf(QObject* form);

class TModuleNotifier;
class TFormNotifier;

/// Follows every file the IDE opens and closes, and the project's builds.
class TIDENotifier : public TNotifierObject {
public:
    struct FNotifierIndexRec {
        int ModuleNotifierIndex = -1;
        int FormNotifierIndex = -1;
        std::string ModuleFileName;
        std::shared_ptr<TModuleNotifier> Module; // shared: records move in the array
        TFormNotifier* Form = nullptr;           // one reference held while attached
    };

    TIDENotifier() = default;
    ~TIDENotifier() override;

    void FileNotification(TOTAFileNotification code, const std::string& fileName,
                          bool& cancel) override;
    void BeforeCompile(IOTAProject* project, bool& cancel) override;
    void AfterCompile(bool succeeded) override;

    const std::vector<FNotifierIndexRec>& Notifiers() const { return FNotifiers; }
    const std::string& CompiledProjectFile() const { return FCompiledProjectFile; }

    /// A module's file was renamed (Save As): its record follows, so that
    /// closing the module under its new name detaches its notifiers.
    void ModuleFileChanged(const std::string& oldFile, const std::string& newFile);

private:
    void AttachNotifiers(const std::string& fileName);
    void DetachNotifiers(const std::string& fileName);
    void ClosedEvents(const std::string& fileName);
    static void Release(FNotifierIndexRec& rec);

    std::vector<FNotifierIndexRec> FNotifiers;
    std::string FCompiledProjectFile;
};

/// A module's notifier: keeps the preview out of the saved form.
class TModuleNotifier : public TNotifierObject {
public:
    TModuleNotifier(std::string fileName, TIDENotifier* owner);
    const std::string& ModuleFileName() const { return FModuleFileName; }

    void ModuleRenamed(const std::string& newName) override;
    void BeforeSave() override;
    void AfterSave() override;
    bool CheckOverwrite() override { return true; }

private:
    TXMLForm* FormComponent() const;
    std::string FModuleFileName;
    TIDENotifier* FOwner;
};

/// A form's notifier: records dropped components, follows the form's changes.
class TFormNotifier : public QObject, public TNotifierObject {
    Q_OBJECT
public:
    explicit TFormNotifier(std::string fileName);

    int AddRef() { return ++FRefCount; }
    /// Destroys the notifier when the last reference goes.
    int Release();
    int RefCount() const { return FRefCount; }

    /// The module's file, following a pending rename of it.
    std::string FFileName();
    QObject* NewComponent() const { return FNewComponent; }

    void ComponentRenamed(QObject* component, const std::string& oldName,
                          const std::string& newName) override;
    void Modified() override;

private:
    void HoldNewComponent(QObject* component);
    void DropNewComponent();

    std::string FModuleFileName;
    QObject* FNewComponent = nullptr;
    QMetaObject::Connection FRemovalNotice;
    std::atomic<int> FRefCount{0};
};

/// The language box on the configured tool bar.
class TXMLAppToolPanel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPanelName = "XMLAppToolPanel";

    std::string GetOwnerToolBarName() const;
    QToolBar* GetOwnerToolBar() const;
    bool GetVisible() const;
    void SetVisible(bool visible);
    void InstallToolPanel();
    void UnInstallToolPanel();
    /// Removes every language box from a tool bar.
    static void UnInstallFrom(QToolBar* bar);
    void CreateToolPanel();
    void DeleteToolPanel();
    void SetPanelState(bool hasApplication);
    void TryUpdateLanguagesList(bool hasApplication);
    void UpdateLanguagesList(const std::vector<std::string>& list);
    void UpdateItemIndex(int index);
    void OnComboboxClick();

    QComboBox* ComboBox() const { return FControl; }

    ~TXMLAppToolPanel() override;

private:
    QPointer<QComboBox> FControl;
    bool FUpdating = false;
};

/// The one tool panel between PackageStart and PackageEnd, else null.
TXMLAppToolPanel* XMLAppToolPanel();

} // namespace lx::ide
