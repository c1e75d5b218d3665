#pragma once
// The component editors of the package: the verbs a developer finds on the
// context menu of a component in the form designer, the editors of the
// library's own properties (offered as verbs and double-click actions, since
// the designer has no editors per property type), the shared-folder hooks that
// guard every edit of a pack folder, and the steps that keep a form's pack and
// pseudonyms in step when a component is renamed.

#include "engine/uEngine.h"
#include "ide/services/IDEServices.h"
#include "runtime/host/uHost.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace lx {
class TFormRepository;
class TXMLForm;
class TXMLResource;
class TXMLApp;
class TXMLBaseClass;
} // namespace lx

namespace lx::ide {

// --- the shared-folder hooks ----------------------------------------------------

/// The executable written as the holder of a pack folder the package takes.
std::string IDEExecutablePath();
/// True when the folder is free, or held by this IDE.
bool CanAccessToPackage(const std::string& folder);
/// Takes the folder ("DELPHI Editor" as the holder's name); always true.
bool SetEnterPointToPackage(const std::string& folder);
/// Releases the folder; always true.
bool SetExitPointToPackage(const std::string& folder);

// --- operations -------------------------------------------------------------------

/// The first component owned directly by `component` that is a form component.
bool GetXMLFormComp(QObject* component, TXMLForm*& formComp);
/// The form component found from `component` up its owner chain, or null;
/// the search ends at `root` when one is given.
TXMLForm* FindXMLFormUp(QObject* component, const QObject* root = nullptr);

/// Opens the property localisation editor of a form component under the
/// folder's lock and writes the pack when it is confirmed. `newComponent`
/// (may be null) is selected first. `designer` (may be null) receives the
/// values set on the way (the pack file, the pseudonyms).
bool CheckForNewComponents(TXMLForm* formComp, QObject* newComponent,
                           IOTAFormEditor* designer = nullptr);
/// The resource strings editor of a resource component (or, with
/// `refreshOnly`, only its refresh) under the pack folder's lock; writes the
/// pack when it is confirmed. The refreshed repository reaches the form
/// through `designer` (may be null).
bool CheckForNewResources(TXMLResource* resComp, bool refreshOnly,
                          IOTAFormEditor* designer = nullptr);
/// Hands the application's pack folder to the editor program.
bool EditProjectLanguages(TXMLApp* app);

/// The save-file dialog of a component's pack file; true when a file was chosen.
bool SelectPackFile(QString& file);

/// The "Name" steps: `component` has just been renamed from `oldName` to
/// `newName` on a form (`designer` may be null).
void ComponentNameChanged(QObject* component, const std::string& oldName,
                          const std::string& newName, IOTAFormEditor* designer);

/// Watches the forms the IDE opens and runs ComponentNameChanged on every
/// rename. Installed once by the host; removed with UninstallNameEditor.
void InstallNameEditor();
void UninstallNameEditor();

/// Renames a pack item (and everything below it) from one '.' path to
/// another in every pack of `folder`, with the review flags and the
/// "old_" markers of package.ini. Throws on a write error, leaving every
/// pack that was not yet written as it was; false when a pack holds the new
/// path already (nothing is changed then).
bool RenameInPackFolder(const std::string& folder, const std::string& oldPath,
                        const std::string& newPath);

/// The folder of a pack file, with a trailing separator.
std::string PackFolderOf(const std::string& packFile);

// --- pack paths ---------------------------------------------------------------------

/// The path of an object on the form `root` (the root's own name first),
/// with the object's pseudonym from `repository` (may be null). Paths stop at
/// the root: a form designer keeps its forms inside windows of its own.
std::string FormPath(const host::THostObject& obj, const TFormRepository* repository,
                     const QObject* root);

/// A component path as pack files hold it: pack readers split every name at
/// '_', so "fMain.label_2.text" is kept as "fMain.label.2.text".
std::string PackPath(const std::string& componentPath);
/// Reads a pack file into `tree` as a fresh read would (the file's own
/// encoding), then addresses it with '.'. A missing file gives an empty
/// UTF8 tree.
void LoadPackTree(TXMLTreeItem& tree, const std::string& file);
/// Moves the item at `oldPath` (with its subtree) to `newPath`, removing the
/// ancestors it leaves empty. False (nothing changed) when there is no item
/// at oldPath or newPath is taken by another item.
bool MovePackItem(TXMLTreeItem& tree, const std::string& oldPath, const std::string& newPath);
/// Deletes an item and then each ancestor that has become empty.
void DeleteWithEmptyAncestors(TTree* item);

// --- component editors ------------------------------------------------------------

/// One verb of a component's context menu: a command, or a list of choices
/// (Children), each possibly checked or disabled.
struct TVerb {
    TVerb() = default;
    TVerb(QString caption, std::function<void()> run = {}, bool enabled = true)
        : Caption(std::move(caption)), Run(std::move(run)), Enabled(enabled) {}
    QString Caption;
    std::function<void()> Run;
    std::vector<TVerb> Children;
    bool Checked = false;
    bool Enabled = true;
};

/// The component editor of the library's components, and of every other
/// component (the "sAddComponent" verb where a localised form is found).
class TComponentEditor {
public:
    TComponentEditor(QObject* component, IOTAFormEditor* designer)
        : FComponent(component), FDesigner(designer) {}
    virtual ~TComponentEditor() = default;
    virtual int GetVerbCount() const = 0;
    virtual QString GetVerb(int index) const = 0;
    virtual void ExecuteVerb(int index) = 0;
    /// The double-click action: the first verb, unless the editor keeps the
    /// designer's own behaviour (false).
    virtual bool Edit();
    /// The verbs, then the property editors of the component's own
    /// properties, as the context menu shows them.
    virtual std::vector<TVerb> Verbs();

    QObject* Component() const { return FComponent; }

protected:
    void Modified();
    QObject* FComponent;
    IOTAFormEditor* FDesigner;
};

class TLexivaneEditor : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    int GetVerbCount() const override;
    QString GetVerb(int index) const override;
    void ExecuteVerb(int index) override;
    std::vector<TVerb> Verbs() override;
};

class TLexivaneEditorForStdCtrls : public TComponentEditor {
public:
    using TComponentEditor::TComponentEditor;
    int GetVerbCount() const override;
    QString GetVerb(int index) const override;
    void ExecuteVerb(int index) override;
    bool Edit() override { return false; }
};

/// The editor the designer uses for a component.
std::unique_ptr<TComponentEditor> CreateComponentEditor(QObject* component,
                                                        IOTAFormEditor* designer);

/// Gives a dialog of the package its localised form component, which takes
/// the dialog's texts from the package's own pack.
void LocaliseDialog(QWidget* dialog);

/// The about box of the components.
void ShowAboutBox(QWidget* parent = nullptr);

} // namespace lx::ide
