#pragma once
// The IDE services the design package needs, as plain interfaces. A host
// (the Qt Designer adapter, or the tests' host) implements them and installs
// itself with SetIDEServices; the package asks for each service and skips its
// work when the service is missing (a null pointer).

#include <memory>
#include <string>
#include <vector>

class QObject;
class QToolBar;
class QVariant;

namespace lx::ide {

// --- notifiers ----------------------------------------------------------------

/// The file notifications of the IDE notifier (values as the package expects).
enum class TOTAFileNotification { ofnOther = 0, ofnFileOpened = 1, ofnFileClosing = 2 };

class IOTAProject;

/// The base of every notifier: all callbacks do nothing.
class TNotifierObject {
public:
    virtual ~TNotifierObject() = default;
    // IDE notifier
    virtual void FileNotification(TOTAFileNotification /*code*/, const std::string& /*fileName*/,
                                  bool& /*cancel*/) {}
    virtual void BeforeCompile(IOTAProject* /*project*/, bool& /*cancel*/) {}
    virtual void AfterCompile(bool /*succeeded*/) {}
    // module notifier
    virtual void ModuleRenamed(const std::string& /*newName*/) {}
    virtual void BeforeSave() {}
    virtual void AfterSave() {}
    virtual bool CheckOverwrite() { return true; }
    // form notifier
    virtual void ComponentRenamed(QObject* /*component*/, const std::string& /*oldName*/,
                                  const std::string& /*newName*/) {}
    virtual void Modified() {}
};

// --- projects and modules -------------------------------------------------------

/// One unit of a project: a form file and the name of its root object.
struct IOTAModuleInfo {
    std::string FileName;
    std::string FormName;
};

class IOTAProjectOptions {
public:
    virtual ~IOTAProjectOptions() = default;
    virtual bool GetModified() const = 0;
    /// A value by name ("OutputDir", "MapFile"); empty when unknown.
    virtual std::string GetOptionValue(const std::string& name) const = 0;
    virtual void SetOptionValue(const std::string& name, const std::string& value) = 0;
};

class IOTAProjectBuilder {
public:
    virtual ~IOTAProjectBuilder() = default;
    virtual bool ShouldBuild() const = 0;
    /// Builds the project (make, do not wait for a key press); true on success.
    virtual bool BuildProject() = 0;
    /// What the last build printed (empty when the builder keeps nothing).
    virtual std::string BuildOutput() const { return {}; }
};

class IOTAProject {
public:
    virtual ~IOTAProject() = default;
    /// The project file; empty for a project never saved.
    virtual std::string FileName() const = 0;
    virtual int GetModuleCount() const = 0;
    virtual IOTAModuleInfo GetModule(int index) const = 0;
    virtual IOTAProjectOptions* ProjectOptions() = 0;
    virtual IOTAProjectBuilder* ProjectBuilder() = 0;
};

class IOTAFormEditor {
public:
    virtual ~IOTAFormEditor() = default;
    virtual int AddNotifier(TNotifierObject* notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    virtual void MarkModified() = 0;
    /// Sets a property of a component of the form as the designer's own edits
    /// do: undoable, and the form is marked modified.
    virtual void SetComponentProperty(QObject* component, const std::string& name,
                                      const QVariant& value) = 0;
    /// The form itself.
    virtual QObject* GetRootComponent() const = 0;
    /// The component a handle stands for (the handle is the object itself), or null.
    virtual QObject* FindComponent(const void* handle) const = 0;
};

class IOTAModule {
public:
    virtual ~IOTAModule() = default;
    virtual std::string FileName() const = 0;
    virtual int AddNotifier(TNotifierObject* notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    virtual int GetModuleFileCount() const = 0;
    /// The form editor of the module (index 0), or null.
    virtual IOTAFormEditor* GetModuleFileEditor(int index) = 0;
    virtual bool IsProjectGroup() const = 0;
    virtual bool IsProject() const = 0;
};

// --- IDE-wide services ------------------------------------------------------------

/// Registration of the package's parts.
class IRegistrationServices {
public:
    virtual ~IRegistrationServices() = default;
    /// The classes (by class name) appear on that palette page.
    virtual void RegisterComponents(const std::string& page,
                                    const std::vector<std::string>& classNames) = 0;
};

class IOTAServices {
public:
    virtual ~IOTAServices() = default;
    virtual int AddNotifier(TNotifierObject* notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    /// The IDE's root folder.
    virtual std::string GetRootDirectory() const = 0;
    virtual std::string GetEnvironmentOption(const std::string& name) const = 0;
    virtual void SetEnvironmentOption(const std::string& name, const std::string& value) = 0;
    /// The package is about to build a project: every IDE notifier hears
    /// BeforeCompile (any of them may cancel), then, once the build is over,
    /// AfterCompile.
    virtual void NotifyBeforeCompile(IOTAProject* project, bool& cancel) = 0;
    virtual void NotifyAfterCompile(bool succeeded) = 0;
};

class INTAServices {
public:
    virtual ~INTAServices() = default;
    /// A tool bar by its component name, or null.
    virtual QToolBar* GetToolBar(const std::string& name) const = 0;
};

class IOTAModuleServices {
public:
    virtual ~IOTAModuleServices() = default;
    /// The open module of a file, or null.
    virtual IOTAModule* FindModule(const std::string& fileName) = 0;
    /// The active project, or null.
    virtual IOTAProject* GetActiveProject() = 0;
};

class IPaletteServices {
public:
    virtual ~IPaletteServices() = default;
    virtual int GetPageCount() const = 0;
    virtual std::string GetPageName(int index) const = 0;
};

/// A class's picture in the IDE's views (the structure view's icon index).
class IClassIconServices {
public:
    virtual ~IClassIconServices() = default;
    /// The icon index of a component, or -1 when the IDE has none.
    virtual int GetImageIndex(const QObject* component) const = 0;
};

/// The IDE as a whole: each service, or null when the host lacks it.
class IBorlandIDEServices {
public:
    virtual ~IBorlandIDEServices() = default;
    virtual IRegistrationServices* Registration() = 0;
    virtual IOTAServices* Services() = 0;
    virtual INTAServices* NTAServices() = 0;
    virtual IOTAModuleServices* ModuleServices() = 0;
    virtual IPaletteServices* PaletteServices() = 0;
    virtual IClassIconServices* ClassIconServices() = 0;
};

/// The host the package runs in, or null outside every IDE.
IBorlandIDEServices* BorlandIDEServices();
/// Installs a host (null removes it). The host stays owned by the caller.
void SetIDEServices(IBorlandIDEServices* services);

/// The active project of the IDE, or null.
IOTAProject* GetActiveProject();

} // namespace lx::ide
