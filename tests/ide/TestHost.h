#pragma once
// The tests' IDE: every service of ide/services over real files, with the
// IDE's actions (open, close, rename, save, compile) and each notification
// on demand.

#include "ide/services/IDEServices.h"
#include "ide/uLXProject.h"

#include <QMainWindow>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lx::test {

class TTestIDE;

class TTestFormEditor : public ide::IOTAFormEditor {
public:
    explicit TTestFormEditor(const std::string& formName);
    int AddNotifier(ide::TNotifierObject* n) override;
    void RemoveNotifier(int index) override;
    void MarkModified() override { ++ModifiedMarks; }
    /// Sets the property and counts as a modification, as a designer's edit does.
    void SetComponentProperty(QObject* component, const std::string& name,
                              const QVariant& value) override;
    QObject* GetRootComponent() const override { return Form.get(); }
    QObject* FindComponent(const void* handle) const override;

    std::unique_ptr<QWidget> Form;
    std::map<int, ide::TNotifierObject*> Notifiers;
    int NextIndex = 0;
    int ModifiedMarks = 0;
    /// The properties set through the designer, in order ("lxForm.Pseudonymes").
    std::vector<std::string> PropertySets;
};

class TTestModule : public ide::IOTAModule {
public:
    TTestModule(std::string fileName, bool isProject);
    std::string FileName() const override { return FFileName; }
    int AddNotifier(ide::TNotifierObject* n) override;
    void RemoveNotifier(int index) override;
    int GetModuleFileCount() const override { return Editor ? 1 : 0; }
    ide::IOTAFormEditor* GetModuleFileEditor(int index) override;
    bool IsProjectGroup() const override { return false; }
    bool IsProject() const override { return FIsProject; }

    std::string FFileName;
    bool FIsProject;
    std::unique_ptr<TTestFormEditor> Editor;
    std::map<int, ide::TNotifierObject*> Notifiers;
    int NextIndex = 0;
};

class TTestIDE : public ide::IBorlandIDEServices,
                 public ide::IRegistrationServices,
                 public ide::IOTAServices,
                 public ide::INTAServices,
                 public ide::IOTAModuleServices,
                 public ide::IPaletteServices,
                 public ide::IClassIconServices {
public:
    /// Installs itself as the package's host; `rootDir` is the IDE root folder.
    explicit TTestIDE(std::string rootDir);
    ~TTestIDE() override;

    // IBorlandIDEServices
    ide::IRegistrationServices* Registration() override { return this; }
    ide::IOTAServices* Services() override { return this; }
    ide::INTAServices* NTAServices() override { return this; }
    ide::IOTAModuleServices* ModuleServices() override { return this; }
    ide::IPaletteServices* PaletteServices() override { return this; }
    ide::IClassIconServices* ClassIconServices() override { return this; }

    void RegisterComponents(const std::string& page,
                            const std::vector<std::string>& classes) override;
    int AddNotifier(ide::TNotifierObject* n) override;
    void RemoveNotifier(int index) override;
    std::string GetRootDirectory() const override { return FRoot; }
    std::string GetEnvironmentOption(const std::string& name) const override;
    void SetEnvironmentOption(const std::string& name, const std::string& value) override;
    void NotifyBeforeCompile(ide::IOTAProject* project, bool& cancel) override;
    void NotifyAfterCompile(bool succeeded) override;
    QToolBar* GetToolBar(const std::string& name) const override;
    ide::IOTAModule* FindModule(const std::string& fileName) override;
    ide::IOTAProject* GetActiveProject() override { return FActiveProject.get(); }
    int GetPageCount() const override { return static_cast<int>(Pages.size()); }
    std::string GetPageName(int index) const override {
        return Pages.at(static_cast<std::size_t>(index));
    }
    int GetImageIndex(const QObject*) const override { return -1; }

    // The IDE's actions.
    /// Opens a form file (its root named `formName`); the first form of a
    /// project opens the project too. The form becomes the active one.
    void OpenForm(const std::string& file, const std::string& formName);
    void CloseForm(const std::string& file);
    void SaveForm(const std::string& file);
    /// Save As: the file is copied to the new name and the module renamed.
    void RenameForm(const std::string& file, const std::string& newFile);
    bool Compile();
    void FireComponentRenamed(const std::string& file, QObject* component,
                              const std::string& oldName, const std::string& newName);
    void FireModified(const std::string& file);

    std::vector<std::pair<std::string, std::string>> Registered; // page, class
    std::vector<std::string> Pages{"Display Widgets", "Input Widgets"};
    QMainWindow MainWindow;

private:
    void FireFile(ide::TOTAFileNotification code, const std::string& file);
    void UpdateActiveProject();
    std::string FRoot;
    std::map<int, ide::TNotifierObject*> FNotifiers;
    int FNextIndex = 0;
    std::map<std::string, std::string> FOptions;
    std::vector<std::unique_ptr<TTestModule>> FModules; // forms in opening order
    std::string FActiveForm;
    std::unique_ptr<ide::TLXProjectFile> FActiveProject;
};

} // namespace lx::test
