/*
 * Carries out the design-time work on the localisation components: filling and refreshing their
 * packs, keeping packs and pseudonyms in step when a component is renamed, and building the
 * component editors' menus. Every operation that writes a pack first takes the pack folder through
 * the share.ini hooks (CanAccessToPackage, SetEnterPointToPackage, SetExitPointToPackage) and
 * gives it back afterwards. Changes to stored properties such as pseudonyms, the resource
 * repository or the file name go through the form designer when one is given, so they can be
 * undone and are saved with the form. Renames reach ComponentNameChanged through a notifier that
 * TNameEditorInstaller attaches to each opened form editor, deferred until the designer's own
 * rename has finished.
 */
#include "uLXEditors.h"

#include "engine/uIni.h"
#include "ide/uDsgProcInit.h"
#include "ide/uDsgVars.h"
#include "ide/uEditPseudonymDialog.h"
#include "ide/uLXConnection.h"
#include "ide/uLXPropEditor.h"
#include "ide/uLXPropFilter.h"
#include "ide/uLXResourcesEditor.h"
#include "ide/uResourceString.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "runtime/ClassRTTI.h"
#include "runtime/host/uHostUI.h"
#include "runtime/uLexivane.h"
#include "runtime/uRepository.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <filesystem>
#include <map>

namespace lx::ide {

namespace fs = std::filesystem;
using host::THostObject;
using host::TMsgButtons;
using host::TMsgKind;
using host::TMsgResult;

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// A user text, or the key itself when the package's pack lacks it (so that a
// missing text is seen, not an empty menu item).
QString Text(const char* key) {
    const QString t = UserText(key);
    return t.isEmpty() ? QString::fromLatin1(key) : t;
}

TMsgResult Ask(TMsgKind kind, const QString& text, TMsgButtons buttons) {
    return host::HostUI().Ask(kind, text, buttons);
}

// Each pack folder keeps its access record in share.ini, section "access".
std::string ShareIni(const std::string& folder) {
    return platform::JoinPath(folder, "share.ini");
}

// Sets a property as the designer's own edits do when a designer is given.
void SetValue(IOTAFormEditor* designer, QObject* component, const char* name,
              const QVariant& value) {
    // Without a designer the property is set directly, which the designer neither records for undo
    // nor marks as modified.
    if (designer)
        designer->SetComponentProperty(component, name, value);
    else
        component->setProperty(name, value);
}

// The pseudonyms of a form component changed in memory since `before`: the
// change goes through the designer, so that it is undoable and saved.
void CommitPseudonyms(TXMLForm* form, const QByteArray& before, IOTAFormEditor* designer) {
    // Without a designer the in-memory change simply stays, unrecorded. With one, the old data is
    // put back first so that the designer sees a change from `before` to `now` and can undo it.
    const QByteArray now = form->GetPseudonymesData();
    if (now == before || !designer)
        return;
    form->SetPseudonymesData(before);
    designer->SetComponentProperty(form, "Pseudonymes", now);
}

} // namespace

// --- the shared-folder hooks ----------------------------------------------------

std::string IDEExecutablePath() {
    // Falls back to the process's own link when there is no application object; on failure it
    // yields an empty path.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath().toStdString();
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).string();
}

bool CanAccessToPackage(const std::string& folder) {
    const std::string ini = ShareIni(folder);
    // A missing share.ini or key reads as "false", so an unrecorded folder is free. The value is
    // lowercased, so "FALSE" also means free.
    std::string used = ReadStr("access", "used", "false", ini);
    std::transform(used.begin(), used.end(), used.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (used == "false")
        return true;
    // A folder marked as used is still accessible to this same program, matched by its full
    // executable path, so re-entering one's own hold succeeds.
    return ReadStr("access", "usedby", "", ini) == IDEExecutablePath();
}

bool SetEnterPointToPackage(const std::string& folder) {
    const std::string ini = ShareIni(folder);
    WriteStr("access", "used", "true", ini);
    WriteStr("access", "usedby", IDEExecutablePath(), ini);
    WriteStr("access", "username", "DELPHI Editor", ini);
    return true;
}

bool SetExitPointToPackage(const std::string& folder) {
    const std::string ini = ShareIni(folder);
    // Clearing usedby as well as used leaves no owner behind, so any program passes the check
    // afterwards.
    WriteStr("access", "used", "false", ini);
    WriteStr("access", "usedby", "", ini);
    return true;
}

// --- pack paths and trees -------------------------------------------------------

std::string PackFolderOf(const std::string& packFile) {
    // Example: "/packs/en.lng" gives "/packs/", always with a trailing slash, so callers may
    // append file names directly.
    return platform::IncludeTrailingSlash(fs::path(packFile).parent_path().string());
}

std::string FormPath(const THostObject& obj, const TFormRepository* repository,
                     const QObject* root) {
    // The repository is passed only for the element itself; the recursive calls for ancestors pass
    // nullptr.
    const std::string element = GetObjName(obj, repository);
    // The path stops at the root or at the first form met going up, so a form's own components are
    // named relative to it; example: "Panel1.Button1".
    if (obj.Kind() == THostObject::TKind::Object && obj.Object() == root)
        return element;
    const THostObject parent = PathParent(obj);
    if (parent.IsNull() || (obj.Kind() == THostObject::TKind::Object && host::IsForm(obj.Object())))
        return element;
    return FormPath(parent, nullptr, root) + "." + element;
}

std::string PackPath(const std::string& componentPath) {
    // Example: "Form1_Panel1" becomes "Form1.Panel1". Every underscore is replaced, including any
    // inside a component name.
    std::string p = componentPath;
    std::replace(p.begin(), p.end(), '_', '.');
    return p;
}

void LoadPackTree(TXMLTreeItem& tree, const std::string& file) {
    // The tree is read with '_' as separator and then switched to '.', so pack files keep
    // underscores while all lookups in this file use dotted paths.
    tree.Clear();
    tree.SetTreeSeparator('_');
    tree.SetEncoding(TPackEncoding::ANSI);
    // A missing or unnamed file leaves the tree empty instead of failing; such a pack is marked
    // UTF8, so a pack written for the first time gets that encoding.
    const bool exists = !file.empty() && platform::FileExists(file);
    try {
        if (exists)
            tree.OpenFromFile(file);
    } catch (...) {
        // Even when reading throws, the separator is restored to '.' before the exception goes on
        // to the caller.
        tree.SetTreeSeparator('.');
        throw;
    }
    tree.SetTreeSeparator('.');
    if (!exists)
        tree.SetEncoding(TPackEncoding::UTF8);
}

void DeleteWithEmptyAncestors(TTree* item) {
    // The root (an item with no parent) is never deleted. Example: deleting the only child of
    // "A.B" also removes "B", then "A" if it became empty.
    while (item && item->GetParent()) {
        TTree* parent = item->GetParent();
        item->Delete();
        delete item;
        item = parent->GetCount() == 0 ? parent : nullptr;
    }
}

bool MovePackItem(TXMLTreeItem& tree, const std::string& oldPath, const std::string& newPath) {
    // Refuses, changing nothing, when the old path is missing, the new path is empty or names
    // another existing item, or the target lies above the item.
    TTree* item = tree.GetItem_F(oldPath);
    if (!item)
        return false;
    const std::vector<std::string> names = TTree::SplitPath(newPath, '.');
    if (names.empty())
        return false;
    // Another letter case of the same path is the same item.
    if (TTree* there = tree.GetItem_F(newPath); there && there != item)
        return false;
    // Moving an item under its own ancestor is refused: the loop compares each ancestor with the
    // item at the new path.
    for (TTree* up = item->GetParent(); up; up = up->GetParent())
        if (up == tree.GetItem_F(newPath))
            return false;
    TTree* parent = item->GetParent();
    // The item is only detached, not deleted, because it is reattached below; its ancestors left
    // empty are deleted.
    item->Delete();
    while (parent && parent->GetParent() && parent->GetCount() == 0) {
        TTree* up = parent->GetParent();
        parent->Delete();
        delete parent;
        parent = up;
    }
    // Missing levels of the new path are created on the way down; the last name receives the
    // detached item with its whole subtree.
    TTree* target = &tree;
    for (std::size_t i = 0; i + 1 < names.size(); ++i)
        target = target->AddItem(names[i]);
    target->AddItem(names.back(), item);
    return true;
}

bool RenameInPackFolder(const std::string& folder, const std::string& oldPath,
                        const std::string& newPath) {
    // Each pack of the folder is checked before any is changed: one pack whose new path is taken
    // refuses the whole rename, so the packs never end up half renamed.
    struct TPack {
        std::string File;
        std::unique_ptr<TXMLTreeItem> Tree;
    };
    std::vector<TPack> packs;
    for (const std::string& name : platform::ListFilesWithExtension(folder, ".lng")) {
        TPack p{platform::JoinPath(folder, name), std::make_unique<TXMLTreeItem>()};
        LoadPackTree(*p.Tree, p.File);
        // Packs without the old path are left out and not rewritten.
        if (!p.Tree->GetItem_F(oldPath))
            continue;
        if (TTree* there = p.Tree->GetItem_F(newPath); there && there != p.Tree->GetItem_F(oldPath))
            return false;
        packs.push_back(std::move(p));
    }
    const std::string ini = platform::JoinPath(folder, "package.ini");
    // Flag keys use underscores where pack paths use dots; example: "Form1.Button1" gives
    // "needtochange_Form1_Button1".
    auto key = [](std::string path) {
        std::replace(path.begin(), path.end(), '.', '_');
        return path;
    };
    for (TPack& p : packs) {
        // The review flags follow the variables they mark.
        const std::string section = "lpack_" + ExtractFilePackName_(p.File);
        std::vector<std::pair<std::string, std::string>> flags;
        TTree* old = p.Tree->GetItem_F(oldPath);
        // Only leaves carry flags. Example: oldPath "Form1.Button1", newPath "Form1.Btn" and leaf
        // "Form1.Button1.Caption" give "Form1.Btn.Caption"; this relies on every collected path
        // starting with oldPath.
        auto collect = [&](TTree* node) {
            if (node->GetCount() != 0)
                return;
            const std::string full = node->GetFullName();
            const std::string value = ReadStr(section, "needtochange_" + key(full), "", ini);
            if (!value.empty())
                flags.emplace_back(newPath + full.substr(oldPath.size()), value);
        };
        // The item itself is checked too, since ForEach covers its descendants.
        collect(old);
        old->ForEach(collect);
        // The flags are read before the move, while the old paths still exist, and written after
        // the pack is saved.
        MovePackItem(*p.Tree, oldPath, newPath);
        p.Tree->SaveToFile(p.File);
        for (const auto& [path, value] : flags)
            WriteStr(section, "needtochange_" + key(path), value, ini);
    }
    return true;
}

// --- operations ---------------------------------------------------------------------

bool GetXMLFormComp(QObject* component, TXMLForm*& formComp) {
    formComp = nullptr;
    if (!component)
        return false;
    // Owned components are searched first; direct children are the second chance. The first form
    // component found wins.
    for (QObject* c : host::OwnedComponents(component))
        if (auto* f = qobject_cast<TXMLForm*>(c)) {
            formComp = f;
            return true;
        }
    // A form component is a widget of its form even when the host model
    // counts it as owned by nothing else (the form's direct child).
    for (QObject* c : component->children())
        if (auto* f = qobject_cast<TXMLForm*>(c)) {
            formComp = f;
            return true;
        }
    return false;
}

TXMLForm* FindXMLFormUp(QObject* component, const QObject* root) {
    // Walks up the owner chain and stops after checking `root`, so no form component above the
    // designed root is found.
    for (QObject* c = component; c; c = host::ComponentOwner(c)) {
        TXMLForm* f = nullptr;
        if (GetXMLFormComp(c, f))
            return f;
        if (c == root)
            break;
    }
    return nullptr;
}

// The pack file of a component: often one that the first confirmation of
// the property editor is to create, so a new name is accepted.
bool SelectPackFile(QString& file) {
    // Accepts a file that does not exist yet; the filter offers .lng files first, then all files.
    return host::HostUI().SelectNewFile(Text("sPropFileName"), file, QStringLiteral("*.lng;;*"));
}

namespace {

// The component's pack file. A component working alone without one may get
// one now (`askKey`: whether to choose it); still none says `missingKey` and
// gives an empty name.
std::string PackFileOf(TXMLBaseClass* comp, IOTAFormEditor* designer, const char* askKey,
                       const char* missingKey) {
    std::string file = comp->GetManFileName();
    // Only a component working alone is offered a file; the user's No or a cancelled file choice
    // leaves the name empty and leads to the warning.
    if (file.empty() && comp->IsRealyWorkAlone() &&
        Ask(TMsgKind::Confirmation, Text(askKey), TMsgButtons::YesNo) == TMsgResult::Yes) {
        QString chosen;
        if (SelectPackFile(chosen))
            SetValue(designer, comp, "FileName", chosen);
        file = comp->GetManFileName();
    }
    if (file.empty())
        Ask(TMsgKind::Warning, Text(missingKey), TMsgButtons::OK);
    return file;
}

} // namespace

// Rebuilds the form component's pack from the form, adding `newComponent` when given, and saves
// it. The working tree is cleared first, so the pack written is exactly what SetPropList produced.
// True only when SetPropList succeeded without an exception.
bool CheckForNewComponents(TXMLForm* formComp, QObject* newComponent, IOTAFormEditor* designer) {
    if (!formComp)
        return false;
    const std::string file =
        PackFileOf(formComp, designer, "sXMLFormFNNotAvailableQ", "sXMLFormFNNotAvailable");
    if (file.empty())
        return false;
    // The properties show the form's own values while the editor runs.
    const bool preview = formComp->GetPreview();
    // The restore object puts the preview back on every return from here on, including the early
    // one after a refused folder.
    formComp->SetPreview(false);
    struct TRestore {
        TXMLForm* Form;
        bool Preview;
        ~TRestore() { Form->SetPreview(Preview); }
    } restore{formComp, preview};

    const std::string folder = PackFolderOf(file);
    // With Ignore the run goes on without taking the folder; the exit step at the end is then
    // skipped, because the check still fails and the other holder keeps its record.
    if (CanAccessToPackage(folder))
        SetEnterPointToPackage(folder);
    else if (Ask(TMsgKind::Warning, Text("sAccessViolation"), TMsgButtons::CancelIgnore) !=
             TMsgResult::Ignore)
        return false;
    const std::string packageIni = folder + "package.ini";
    const std::string section = "lpack_" + ExtractFilePackName_(file);
    const QByteArray pseudonymsBefore = formComp->GetPseudonymesData();
    bool result = false;
    bool written = false;
    try {
        formComp->Data().Clear();
        result = SetPropList(&formComp->Data(), formComp->FormOwner(), &formComp->GetRepository(),
                             packageIni, section, newComponent, file);
        if (result) {
            // Access is checked again before saving, as the folder may have been taken meanwhile;
            // the data then stays unwritten and an error is shown.
            if (CanAccessToPackage(folder)) {
                formComp->Data().SaveToFile(file);
                written = true;
            } else {
                Ask(TMsgKind::Error, Text("sWriteViolation"), TMsgButtons::OK);
            }
        }
    } catch (const std::exception& e) {
        QString text = Text("sIOError");
        text.replace(QLatin1String("%s"), QString::fromStdString(file));
        host::HostUI().ShowMessage(text + QLatin1Char('\n') + QString::fromStdString(e.what()));
        result = false;
    }
    // Pseudonyms and the pack belong together: the pseudonyms chosen in the
    // editor stay only when the pack they point into was written.
    if (written)
        CommitPseudonyms(formComp, pseudonymsBefore, designer);
    else
        formComp->SetPseudonymesData(pseudonymsBefore);
    // Releases the folder only while this program may still use it, so another program's hold is
    // never cleared.
    if (CanAccessToPackage(folder))
        SetExitPointToPackage(folder);
    return result;
}

// Same folder handling as CheckForNewComponents. With `refreshOnly` set, SetAppResources is told
// to refresh only. The result does not depend on whether the save was allowed.
bool CheckForNewResources(TXMLResource* resComp, bool refreshOnly, IOTAFormEditor* designer) {
    if (!resComp)
        return false;
    const std::string file =
        PackFileOf(resComp, designer, "sXMLResFNNotAvailableQ", "sXMLResFNNotAvailable");
    if (file.empty())
        return false;
    const std::string folder = PackFolderOf(file);
    if (CanAccessToPackage(folder)) {
        SetEnterPointToPackage(folder);
    } else if (Ask(TMsgKind::Warning, Text("sAccessViolation"), TMsgButtons::CancelIgnore) !=
               TMsgResult::Ignore) {
        return false;
    }
    const QStringList before = resComp->GetSRRepository();
    bool result = false;
    try {
        result = SetAppResources(&resComp->Data(), &resComp->Repository(), refreshOnly, file);
        if (result) {
            if (CanAccessToPackage(folder))
                resComp->Data().SaveToFile(file);
            else
                Ask(TMsgKind::Error, Text("sWriteViolation"), TMsgButtons::OK);
        }
    } catch (const std::exception& e) {
        QString text = Text("sIOError");
        text.replace(QLatin1String("%s"), QString::fromStdString(file));
        host::HostUI().ShowMessage(text + QLatin1Char('\n') + QString::fromStdString(e.what()));
        result = false;
    }
    // The repository is stored with the form: a refreshed one goes through
    // the designer, so that the form is saved with it and the change can be
    // undone; a failed run leaves it as it was.
    const QStringList now = resComp->GetSRRepository();
    // A failed run restores the old repository; a successful one with a designer is put back and
    // then reapplied through it. Without a designer a changed repository stays as it is,
    // unrecorded.
    if (!result) {
        resComp->SetSRRepository(before);
    } else if (now != before && designer) {
        resComp->SetSRRepository(before);
        designer->SetComponentProperty(resComp, "SRRepository", now);
    }
    if (CanAccessToPackage(folder))
        SetExitPointToPackage(folder);
    return result;
}

bool EditProjectLanguages(TXMLApp* app) {
    if (!app)
        return false;
    // Blocks until the editor gives the folder back; the result of EditAppLanguages is not used,
    // so this returns true for any app given.
    EditAppLanguages(nullptr, app->GetCompletePackFolder(), CanAccessToPackage,
                     SetEnterPointToPackage, SetExitPointToPackage);
    // Refresh rereads the app's pack list after the editor may have changed the languages.
    app->Refresh();
    return true;
}

// --- the "Name" steps -----------------------------------------------------------------

void ComponentNameChanged(QObject* component, const std::string& oldName,
                          const std::string& newName, IOTAFormEditor* designer) {
    // Empty, equal or missing names do nothing.
    if (!component || oldName.empty() || newName.empty() || oldName == newName)
        return;
    // The root comes from the designer when there is one, else from the top of the owner chain.
    QObject* top = designer ? designer->GetRootComponent() : nullptr;
    if (!top) {
        top = component;
        while (QObject* up = host::ComponentOwner(top))
            top = up;
    }
    TXMLForm* form = nullptr;
    // Renaming the form component itself touches no pack paths.
    if (!GetXMLFormComp(top, form) || form == component)
        return;
    TXMLTreeItem& tree = form->Data();
    const std::string file = form->GetManFileName();
    // The pack file is read again even when the working tree holds data: the
    // tree may be older than the pack (translators edit the packs meanwhile).
    if (!file.empty()) {
        try {
            LoadPackTree(tree, file);
        } catch (const std::exception& e) {
            host::HostUI().ShowError(QString::fromStdString(e.what()));
            return;
        }
    }
    TFormRepository& repo = form->GetRepository();
    const THostObject owner = PathParent(THostObject(component));
    // The owner's path is empty for the root and for an object without a parent, so the element
    // then stands alone in the pack path.
    const std::string ownerPath =
        owner.IsNull() || component == top ? std::string() : FormPath(owner, nullptr, top);
    auto pathOf = [&](const std::string& element) {
        return PackPath(ownerPath.empty() ? element : ownerPath + "." + element);
    };
    const std::string oldPseudonym = repo.GetPseudonym(oldName);
    const std::string oldPath = pathOf(oldPseudonym.empty() ? oldName : oldPseudonym);
    TTree* item = tree.GetItem_F(oldPath);
    // Only an item with children holds texts; a missing or empty item means there is nothing to
    // move or alias.
    if (!item || item->GetCount() == 0)
        return;
    const QByteArray before = form->GetPseudonymesData();
    // A component that already has a pseudonym keeps it under the new name; its texts stay under
    // the pseudonym.
    if (!oldPseudonym.empty()) {
        repo.ChangeName(oldName, newName);
        CommitPseudonyms(form, before, designer);
        return;
    }
    std::vector<std::string> offered;
    GetAvailablePseudonymes(
        component, owner.IsNull() ? nullptr : tree.GetItem_F(PackPath(ownerPath)), offered);
    std::string pseudonym;
    TPseudonimAction action = TPseudonimAction::paNone;
    // The dialog's return value is not checked: on cancel `pseudonym` stays empty and `action`
    // stays paNone, which returns below.
    EditPseudonymDlg(oldName, newName, component, pseudonym, offered, action);
    // A chosen pseudonym maps the new name to it and nothing in the packs changes.
    if (!pseudonym.empty()) {
        repo.Update(newName, pseudonym);
        CommitPseudonyms(form, before, designer);
        return;
    }
    if (!tree.GetItem_F(oldPath) || action == TPseudonimAction::paNone)
        return;
    // The rename reaches every pack of the folder at once (the translators'
    // texts of all languages move with it); while the folder is held by
    // someone else, or when the new name is taken in a pack, the texts stay
    // where they are and the old name becomes the component's pseudonym, so
    // that nothing is orphaned.
    const std::string newPath = pathOf(newName);
    const std::string folder = PackFolderOf(file);
    bool moved = false;
    // The folder is taken only for the rename and is released even after an exception; the working
    // tree follows only when every pack moved.
    if (action == TPseudonimAction::paChangeData && CanAccessToPackage(folder)) {
        SetEnterPointToPackage(folder);
        try {
            moved = RenameInPackFolder(folder, oldPath, newPath);
        } catch (const std::exception& e) {
            QString text = Text("sIOError");
            text.replace(QLatin1String("%s"), QString::fromStdString(file));
            host::HostUI().ShowMessage(text + QLatin1Char('\n') + QString::fromStdString(e.what()));
        }
        SetExitPointToPackage(folder);
        if (moved)
            MovePackItem(tree, oldPath, newPath);
    } else if (action == TPseudonimAction::paDeleteData) {
        // Offered only for a component that has a pseudonym, which a rename
        // with a pseudonym never reaches; kept for completeness.
        if (TTree* it = tree.GetItem_F(oldPath))
            DeleteWithEmptyAncestors(it);
        return;
    }
    // Covers a refused folder, a taken new name in some pack and an exception: the old name
    // becomes the pseudonym, and the warning names it.
    if (!moved) {
        repo.Update(newName, oldPseudonym.empty() ? oldName : oldPseudonym);
        CommitPseudonyms(form, before, designer);
        QString text = Text("sRenameKeptPseudonym");
        text.replace(QLatin1String("%s"), QString::fromStdString(oldName));
        Ask(TMsgKind::Warning, text, TMsgButtons::OK);
    }
}

namespace {

// Watches one form editor for renames and hands each one on to ComponentNameChanged.
class TFormNameNotifier : public TNotifierObject {
public:
    explicit TFormNameNotifier(IOTAFormEditor* editor) : FEditor(editor) {}
    void ComponentRenamed(QObject* component, const std::string& oldName,
                          const std::string& newName) override {
        if (oldName.empty() || newName.empty())
            return;
        // The designer is still inside its rename command: the steps (which
        // may ask and set properties) run once it has finished.
        QPointer<QObject> guard(component);
        IOTAFormEditor* editor = FEditor;
        QTimer::singleShot(0, [guard, oldName, newName, editor] {
            if (guard)
                ComponentNameChanged(guard, oldName, newName, editor);
        });
    }

private:
    IOTAFormEditor* FEditor;
};

class TNameEditorInstaller : public TNotifierObject {
public:
    // One notifier per form editor: a repeated open notice adds no second one. The index returned
    // by AddNotifier is kept for the removal.
    void FileNotification(TOTAFileNotification code, const std::string& fileName, bool&) override {
        IBorlandIDEServices* ide = BorlandIDEServices();
        IOTAModuleServices* modules = ide ? ide->ModuleServices() : nullptr;
        IOTAModule* module = modules ? modules->FindModule(fileName) : nullptr;
        IOTAFormEditor* editor = module ? module->GetModuleFileEditor(0) : nullptr;
        if (code == TOTAFileNotification::ofnFileOpened && editor && !Forms.count(editor)) {
            auto n = std::make_unique<TFormNameNotifier>(editor);
            const int index = editor->AddNotifier(n.get());
            Forms[editor] = {index, std::move(n)};
        } else if (code == TOTAFileNotification::ofnFileClosing && editor) {
            auto it = Forms.find(editor);
            if (it != Forms.end()) {
                // The editor drops the notifier before the map entry destroys it, so the editor
                // never holds a destroyed object.
                editor->RemoveNotifier(it->second.first);
                Forms.erase(it);
            }
        }
    }
    // Keyed by form editor; each value holds the notifier's registration index and owns the
    // notifier.
    std::map<IOTAFormEditor*, std::pair<int, std::unique_ptr<TFormNameNotifier>>> Forms;
    // The installer's own registration index with the IDE services, used by UninstallNameEditor.
    int Index = -1;
};

std::unique_ptr<TNameEditorInstaller> gNameEditor;

} // namespace

void InstallNameEditor() {
    IBorlandIDEServices* ide = BorlandIDEServices();
    IOTAServices* services = ide ? ide->Services() : nullptr;
    // Does nothing without IDE services, and a second call installs no second installer.
    if (!services || gNameEditor)
        return;
    gNameEditor = std::make_unique<TNameEditorInstaller>();
    gNameEditor->Index = services->AddNotifier(gNameEditor.get());
}

void UninstallNameEditor() {
    if (!gNameEditor)
        return;
    IBorlandIDEServices* ide = BorlandIDEServices();
    if (IOTAServices* services = ide ? ide->Services() : nullptr)
        services->RemoveNotifier(gNameEditor->Index);
    // Destroying the installer also destroys every form notifier still held in Forms, without
    // removing them from their editors.
    gNameEditor.reset();
}

// --- component editors ------------------------------------------------------------------

bool TComponentEditor::Edit() {
    // The default action, such as a double click, is the first verb; with no verbs nothing runs
    // and false is returned.
    if (GetVerbCount() == 0)
        return false;
    ExecuteVerb(0);
    return true;
}

std::vector<TVerb> TComponentEditor::Verbs() {
    std::vector<TVerb> verbs;
    // Each entry captures `this`, so the list stays usable only while this editor lives.
    for (int i = 0; i < GetVerbCount(); ++i)
        verbs.emplace_back(GetVerb(i), [this, i] { ExecuteVerb(i); });
    return verbs;
}

void TComponentEditor::Modified() {
    if (FDesigner)
        FDesigner->MarkModified();
}

int TLexivaneEditor::GetVerbCount() const {
    // Forms and resources have two verbs, apps one, and any other component none.
    if (qobject_cast<TXMLForm*>(FComponent) || qobject_cast<TXMLResource*>(FComponent))
        return 2;
    if (qobject_cast<TXMLApp*>(FComponent))
        return 1;
    return 0;
}

QString TLexivaneEditor::GetVerb(int index) const {
    if (qobject_cast<TXMLForm*>(FComponent))
        return Text(index == 0 ? "sEditFormRes" : "sShowFilter");
    if (qobject_cast<TXMLResource*>(FComponent))
        return Text(index == 0 ? "sEditResource" : "sRefreshResource");
    if (qobject_cast<TXMLApp*>(FComponent))
        return Text("sEditLanguagesList");
    return {};
}

void TLexivaneEditor::ExecuteVerb(int index) {
    if (auto* form = qobject_cast<TXMLForm*>(FComponent)) {
        if (index == 0) {
            if (CheckForNewComponents(form, nullptr, FDesigner))
                Modified();
        } else if (QObject* owner = form->FormOwner()) {
            // The previewed forms are updated only when the filter window reports true.
            if (ShowFilterWindow(owner, GetCFGFileName()))
                XMLAppServer().UpdatePreviewedForms(true);
        }
    } else if (auto* res = qobject_cast<TXMLResource*>(FComponent)) {
        if (index == 0) {
            if (CheckForNewResources(res, false, FDesigner))
                Modified();
        } else if (CheckForNewResources(res, true, FDesigner)) {
            Modified();
            Ask(TMsgKind::Information, Text("sRefreshComplete"), TMsgButtons::OK);
        } else {
            Ask(TMsgKind::Error, Text("sRefreshFalse"), TMsgButtons::OK);
        }
    } else if (auto* app = qobject_cast<TXMLApp*>(FComponent)) {
        if (index == 0 && EditProjectLanguages(app))
            Modified();
    }
}

std::vector<TVerb> TLexivaneEditor::Verbs() {
    std::vector<TVerb> verbs = TComponentEditor::Verbs();
    QObject* c = FComponent;
    IOTAFormEditor* designer = FDesigner;
    if (auto* app = qobject_cast<TXMLApp*>(c)) {
        verbs.emplace_back(Text("sPropPackFolder"), [app, designer] {
            QString folder = app->GetPackFolderQ();
            if (host::HostUI().SelectFolder(Text("sSelectFolder"), folder))
                SetValue(designer, app, "PackFolder", folder);
        });
        TVerb packs(Text("sPropCurrentPack"));
        // The app is refreshed while the menu is built, so the current pack is compared against
        // up-to-date lists.
        app->Refresh();
        // The pack choices come from the server's app when there is one, else from this component;
        // the current pack is checked.
        TXMLApp* serverApp = XMLAppServer().App() ? XMLAppServer().App() : app;
        const std::string current = app->GetCurrentPack();
        for (int i = 0; i < serverApp->GetPacksCount(); ++i) {
            const QString pack = QString::fromStdString(serverApp->GetPack(i));
            TVerb choice(pack,
                         [app, designer, pack] { SetValue(designer, app, "CurrentPack", pack); });
            choice.Checked = pack.toStdString() == current;
            packs.Children.push_back(std::move(choice));
        }
        // An empty list still gets one disabled entry, so the submenu is never empty.
        if (packs.Children.empty())
            packs.Children.emplace_back(Text("sLangauagesNone"), nullptr, false);
        verbs.push_back(std::move(packs));
    }
    if (auto* base = qobject_cast<TXMLBaseClass*>(c)) {
        TVerb file(Text("sPropFileName") + QStringLiteral(": ") + base->GetFileNameQ());
        // The file can be chosen here only by a component working alone; for others the entry
        // shows the name but is disabled.
        if (base->IsRealyWorkAlone())
            file.Run = [base, designer] {
                QString chosen = base->GetFileNameQ();
                if (SelectPackFile(chosen))
                    SetValue(designer, base, "FileName", chosen);
            };
        else
            file.Enabled = false;
        verbs.push_back(std::move(file));
    }
    if (auto* form = qobject_cast<TXMLForm*>(c)) {
        TVerb list(Text("sPropPseudonymes"));
        // A read-only list of "component = pseudonym" pairs; a dash marks an empty repository.
        for (const TPseudonym& p : form->GetRepository().Pseudonymes())
            list.Children.emplace_back(
                QString::fromStdString(p.ComponentName + " = " + p.Pseudonym), nullptr, false);
        if (list.Children.empty())
            list.Children.emplace_back(U("—"), nullptr, false);
        verbs.push_back(std::move(list));
    }
    verbs.emplace_back(Text("sPropAbout"), [] { ShowAboutBox(); });
    return verbs;
}

int TLexivaneEditorForStdCtrls::GetVerbCount() const {
    // One verb only when a form component is found up the owner chain within the designer's root.
    return FindXMLFormUp(FComponent, FDesigner ? FDesigner->GetRootComponent() : nullptr) ? 1 : 0;
}

QString TLexivaneEditorForStdCtrls::GetVerb(int) const {
    return Text("sAddComponent");
}

void TLexivaneEditorForStdCtrls::ExecuteVerb(int) {
    if (TXMLForm* form =
            FindXMLFormUp(FComponent, FDesigner ? FDesigner->GetRootComponent() : nullptr))
        if (CheckForNewComponents(form, FComponent, FDesigner))
            Modified();
}

std::unique_ptr<TComponentEditor> CreateComponentEditor(QObject* component,
                                                        IOTAFormEditor* designer) {
    // Components of type TLXComponent get the full editor; every other component gets the one-verb
    // editor.
    if (qobject_cast<TLXComponent*>(component))
        return std::make_unique<TLexivaneEditor>(component, designer);
    return std::make_unique<TLexivaneEditorForStdCtrls>(component, designer);
}

void LocaliseDialog(QWidget* dialog) {
    // The localising component is a child of the dialog and goes with it. Without a current
    // language file it is created but given no file and no work-alone status.
    auto* lx = new TLXForm(dialog);
    lx->setObjectName(QStringLiteral("lxForm"));
    const std::string pack = GetCurrentLangFileName();
    if (!pack.empty()) {
        lx->SetStatus(TXMLBaseClass::csWorkAlone);
        lx->SetFileName(pack);
    }
}

void ShowAboutBox(QWidget* parent) {
    // The box lives on the stack and runs modally; its labels and button are its children and go
    // with it.
    QDialog box(parent);
    box.setObjectName(QStringLiteral("fLXAbout"));
    box.setWindowTitle(U("О программе"));
    auto* layout = new QVBoxLayout(&box);
    auto* product = new QLabel(QStringLiteral("Glotrix"), &box);
    product->setObjectName(QStringLiteral("lblProduct"));
    QFont f = product->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    product->setFont(f);
    layout->addWidget(product);
    auto* version = new QLabel(QStringLiteral("Version 1.3 (Build 2480)"), &box);
    version->setObjectName(QStringLiteral("lblVersion"));
    layout->addWidget(version);
    auto* close = new QPushButton(U("Закрыть"), &box);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &box, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    // Localised after all named children exist, like the other dialogs of the package.
    LocaliseDialog(&box);
    box.exec();
}

} // namespace lx::ide
