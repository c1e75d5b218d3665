/*
 * Plays the IDE for the tests. TTestIDE owns the modules in opening order. A form module carries
 * one TTestFormEditor, and a project module carries none. The action methods OpenForm, CloseForm,
 * SaveForm and RenameForm update the module list, the active form and the active project, then
 * call the notifiers of the IDE, the module or the editor. Every firing loop iterates over a copy
 * of its notifier map, so a notifier may remove itself during its own callback. The constructor
 * installs the object as the IDE services, and the destructor uninstalls it.
 */
#include "TestHost.h"

#include "platform/Files.h"

#include <QToolBar>
#include <QVariant>

#include <algorithm>

namespace lx::test {

using namespace lx::ide;

TTestFormEditor::TTestFormEditor(const std::string& formName) : Form(std::make_unique<QWidget>()) {
    Form->setObjectName(QString::fromStdString(formName));
}

// Indices only grow and are never reused, so removing one notifier leaves a gap and does not shift
// the others. Erasing an unknown index does nothing.
int TTestFormEditor::AddNotifier(TNotifierObject* n) {
    Notifiers[NextIndex] = n;
    return NextIndex++;
}

void TTestFormEditor::RemoveNotifier(int index) {
    Notifiers.erase(index);
}

void TTestFormEditor::SetComponentProperty(QObject* component, const std::string& name,
                                           const QVariant& value) {
    // The property is set first and recorded afterwards. This also bumps ModifiedMarks, the same
    // counter that MarkModified raises.
    component->setProperty(name.c_str(), value);
    PropertySets.push_back(component->objectName().toStdString() + "." + name);
    ++ModifiedMarks;
}

QObject* TTestFormEditor::FindComponent(const void* handle) const {
    // The root is checked separately because findChildren returns only descendants, never the form
    // itself.
    if (handle == Form.get())
        return Form.get();
    for (QObject* o : Form->findChildren<QObject*>())
        if (o == handle)
            return o;
    return nullptr;
}

TTestModule::TTestModule(std::string fileName, bool isProject)
    : FFileName(std::move(fileName)), FIsProject(isProject) {}

int TTestModule::AddNotifier(TNotifierObject* n) {
    Notifiers[NextIndex] = n;
    return NextIndex++;
}

void TTestModule::RemoveNotifier(int index) {
    Notifiers.erase(index);
}

IOTAFormEditor* TTestModule::GetModuleFileEditor(int index) {
    // Only index 0 yields an editor. A project module has no editor, so it yields null for every
    // index.
    return index == 0 ? Editor.get() : nullptr;
}

TTestIDE::TTestIDE(std::string rootDir) : FRoot(std::move(rootDir)) {
    for (const char* name : {"fileToolBar", "editToolBar", "toolsToolBar", "formToolBar"}) {
        // The toolbar title drops the suffix, so "fileToolBar" is titled "file". The full name
        // becomes the object name, which is the name GetToolBar searches for.
        auto* bar = MainWindow.addToolBar(QString::fromLatin1(name).replace("ToolBar", ""));
        bar->setObjectName(QString::fromLatin1(name));
    }
    SetIDEServices(this);
}

TTestIDE::~TTestIDE() {
    // The services are cleared only while this object is still the installed one, so a host
    // installed later is left in place.
    if (BorlandIDEServices() == this)
        SetIDEServices(nullptr);
}

void TTestIDE::RegisterComponents(const std::string& page,
                                  const std::vector<std::string>& classes) {
    for (const auto& c : classes)
        Registered.emplace_back(page, c);
    // A page is listed once, however many registrations name it, after the two pages listed by
    // default.
    if (std::find(Pages.begin(), Pages.end(), page) == Pages.end())
        Pages.push_back(page);
}

int TTestIDE::AddNotifier(TNotifierObject* n) {
    FNotifiers[FNextIndex] = n;
    return FNextIndex++;
}

void TTestIDE::RemoveNotifier(int index) {
    FNotifiers.erase(index);
}

std::string TTestIDE::GetEnvironmentOption(const std::string& name) const {
    auto it = FOptions.find(name);
    return it == FOptions.end() ? std::string() : it->second;
}

void TTestIDE::SetEnvironmentOption(const std::string& name, const std::string& value) {
    FOptions[name] = value;
}

QToolBar* TTestIDE::GetToolBar(const std::string& name) const {
    return MainWindow.findChild<QToolBar*>(QString::fromStdString(name));
}

IOTAModule* TTestIDE::FindModule(const std::string& fileName) {
    for (auto& m : FModules)
        if (m->FileName() == fileName)
            return m.get();
    return nullptr;
}

void TTestIDE::FireFile(TOTAFileNotification code, const std::string& file) {
    const auto copy = FNotifiers;
    // The cancel flag is local and is dropped after each call, so a file notifier cannot stop the
    // action.
    for (auto& [i, n] : copy) {
        bool cancel = false;
        n->FileNotification(code, file, cancel);
    }
}

void TTestIDE::UpdateActiveProject() {
    // The project follows the active form. With no form or no project file the project is reset.
    // With the same project file, the existing object is kept rather than rebuilt.
    const std::string project = TLXProjectFile::FindProjectFile(FActiveForm);
    if (project.empty())
        FActiveProject.reset();
    else if (!FActiveProject || FActiveProject->FileName() != project)
        FActiveProject = std::make_unique<TLXProjectFile>(project);
}

void TTestIDE::OpenForm(const std::string& file, const std::string& formName) {
    const std::string project = TLXProjectFile::FindProjectFile(file);
    // The project module is added and announced before its first form. FActiveForm is set first so
    // that UpdateActiveProject can find the project file.
    if (!project.empty() && !FindModule(project)) {
        FModules.push_back(std::make_unique<TTestModule>(project, true));
        FActiveForm = file;
        UpdateActiveProject();
        FireFile(TOTAFileNotification::ofnFileOpened, project);
    }
    auto m = std::make_unique<TTestModule>(file, false);
    m->Editor = std::make_unique<TTestFormEditor>(formName);
    FModules.push_back(std::move(m));
    FActiveForm = file;
    UpdateActiveProject();
    FireFile(TOTAFileNotification::ofnFileOpened, file);
}

void TTestIDE::CloseForm(const std::string& file) {
    // The closing notice goes out while the module still exists, so notifiers can still look it
    // up.
    FireFile(TOTAFileNotification::ofnFileClosing, file);
    const std::string project = TLXProjectFile::FindProjectFile(file);
    FModules.erase(std::remove_if(FModules.begin(), FModules.end(),
                                  [&](const auto& m) { return m->FileName() == file; }),
                   FModules.end());
    // The project closes only when no other form of the same project remains. For example, closing
    // a.ui while b.ui of that project stays open keeps the project open.
    bool lastOfProject = !project.empty();
    for (const auto& m : FModules)
        if (!m->IsProject() && TLXProjectFile::FindProjectFile(m->FileName()) == project)
            lastOfProject = false;
    if (lastOfProject) {
        FireFile(TOTAFileNotification::ofnFileClosing, project);
        FModules.erase(std::remove_if(FModules.begin(), FModules.end(),
                                      [&](const auto& m) { return m->FileName() == project; }),
                       FModules.end());
    }
    FActiveForm.clear();
    // The active form becomes the last remaining form in opening order, or empty when none is
    // left.
    for (const auto& m : FModules)
        if (!m->IsProject())
            FActiveForm = m->FileName();
    UpdateActiveProject();
}

void TTestIDE::SaveForm(const std::string& file) {
    // The cast holds because FModules holds only TTestModule objects.
    auto* m = static_cast<TTestModule*>(FindModule(file));
    if (!m)
        return;
    const auto copy = m->Notifiers;
    for (auto& [i, n] : copy)
        n->BeforeSave();
    // A minimal ui file is written only when none exists, so existing content is never
    // overwritten.
    if (!platform::FileExists(file))
        platform::WriteFileAtomic(file, "<ui version=\"4.0\"/>\n");
    for (auto& [i, n] : copy)
        n->AfterSave();
}

void TTestIDE::RenameForm(const std::string& file, const std::string& newFile) {
    auto* m = static_cast<TTestModule*>(FindModule(file));
    if (!m)
        return;
    // The old file is copied, not moved. The project is recomputed because the new name may belong
    // to another project.
    if (platform::FileExists(file))
        platform::WriteFileAtomic(newFile, platform::ReadWholeFile(file));
    m->FFileName = newFile;
    if (FActiveForm == file)
        FActiveForm = newFile;
    const auto copy = m->Notifiers;
    for (auto& [i, n] : copy)
        n->ModuleRenamed(newFile);
    UpdateActiveProject();
}

void TTestIDE::NotifyBeforeCompile(ide::IOTAProject* project, bool& cancel) {
    const auto copy = FNotifiers;
    for (auto& [i, n] : copy)
        n->BeforeCompile(project, cancel);
}

void TTestIDE::NotifyAfterCompile(bool succeeded) {
    const auto copy = FNotifiers;
    for (auto& [i, n] : copy)
        n->AfterCompile(succeeded);
}

bool TTestIDE::Compile() {
    bool cancel = false;
    NotifyBeforeCompile(FActiveProject.get(), cancel);
    // When the save is cancelled or there is no active project, the build is skipped and
    // AfterCompile still fires with false.
    const bool ok = !cancel && FActiveProject && FActiveProject->BuildProject();
    NotifyAfterCompile(ok);
    return ok;
}

void TTestIDE::FireComponentRenamed(const std::string& file, QObject* component,
                                    const std::string& oldName, const std::string& newName) {
    auto* m = static_cast<TTestModule*>(FindModule(file));
    // Project modules have no editor, so nothing fires for them.
    if (!m || !m->Editor)
        return;
    const auto copy = m->Editor->Notifiers;
    for (auto& [i, n] : copy)
        n->ComponentRenamed(component, oldName, newName);
}

void TTestIDE::FireModified(const std::string& file) {
    auto* m = static_cast<TTestModule*>(FindModule(file));
    if (!m || !m->Editor)
        return;
    const auto copy = m->Editor->Notifiers;
    for (auto& [i, n] : copy)
        n->Modified();
}

} // namespace lx::test
