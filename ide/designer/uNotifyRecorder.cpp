/*
 * Records IDE and module notifications as tab-separated lines appended to a log file. The recorder
 * installed from the environment hears the IDE's file notifications. When a file that has a module
 * opens, it attaches a per-module TModuleRecorder that writes back through the shared Write, and
 * it detaches and destroys that recorder when the file is closing. FModules maps each module to
 * its recorder and to the index AddNotifier returned, which RemoveNotifier needs later. A run of
 * identical "modified" lines collapses into one.
 */
#include "uNotifyRecorder.h"

#include <QObject>

#include <cstdlib>
#include <fstream>

namespace lx::ide::designer {

namespace {

// One module's notifications, labelled with the module's file as it was opened.
class TModuleRecorder : public TNotifierObject {
public:
    // FFile is the name given when the file opened, so later lines keep it even after a rename
    // reports a new name.
    TModuleRecorder(TNotifyRecorder& log, std::string file) : FLog(log), FFile(std::move(file)) {}
    void ModuleRenamed(const std::string& newName) override {
        FLog.Write("renamed\t" + FFile + "\t" + newName);
    }
    void BeforeSave() override { FLog.Write("beforesave\t" + FFile); }
    void AfterSave() override { FLog.Write("aftersave\t" + FFile); }
    void ComponentRenamed(QObject* component, const std::string& oldName,
                          const std::string& newName) override {
        // Fields: kind, file, the component's class, its current object name, then the old and new
        // names.
        FLog.Write("component\t" + FFile + "\t" + component->metaObject()->className() + "\t" +
                   component->objectName().toStdString() + "\t" + oldName + "\t" + newName);
    }
    void Modified() override { FLog.Write("modified\t" + FFile); }

private:
    TNotifyRecorder& FLog;
    std::string FFile;
};

} // namespace

// Owns the recorder so it outlives its registration with the module; Index holds what AddNotifier
// returned and stays -1 until then.
struct TNotifyRecorder::TModuleEntry {
    std::unique_ptr<TModuleRecorder> Recorder;
    int Index = -1;
};

TNotifyRecorder::TNotifyRecorder(std::string logFile) : FLogFile(std::move(logFile)) {}

TNotifyRecorder::~TNotifyRecorder() = default;

void TNotifyRecorder::InstallFromEnvironment() {
    const char* log = std::getenv("LX_DSG_NOTIFY_LOG");
    IBorlandIDEServices* ide = BorlandIDEServices();
    // Without a non-empty log path, a host, or its IDE services, nothing is installed.
    if (!log || !*log || !ide || !ide->Services())
        return;
    // A function-local static, so the notifier the services point at lives until the program
    // exits; its log path comes from the first call that reaches here.
    static TNotifyRecorder recorder(log); // lives as long as Designer
    ide->Services()->AddNotifier(&recorder);
}

void TNotifyRecorder::Write(const std::string& line) {
    // Designer reports a change many times over; one line per run of them.
    if (line == FLast && line.rfind("modified\t", 0) == 0)
        return;
    FLast = line;
    // Opening in append mode for each line keeps earlier runs' lines and flushes each line before
    // the next notification.
    std::ofstream out(FLogFile, std::ios::app);
    out << line << '\n';
}

void TNotifyRecorder::FileNotification(TOTAFileNotification code, const std::string& fileName,
                                       bool& /*cancel*/) {
    IBorlandIDEServices* ide = BorlandIDEServices();
    // Null when the host has no module services or the file is not open as a module; the opened
    // and closing lines are written even then.
    IOTAModule* module =
        ide && ide->ModuleServices() ? ide->ModuleServices()->FindModule(fileName) : nullptr;
    if (code == TOTAFileNotification::ofnFileOpened) {
        Write("opened\t" + fileName);
        // The count check keeps one recorder per module when the same module is reported opened
        // twice.
        if (module && !FModules.count(module)) {
            auto entry = std::make_unique<TModuleEntry>();
            entry->Recorder = std::make_unique<TModuleRecorder>(*this, fileName);
            entry->Index = module->AddNotifier(entry->Recorder.get());
            FModules[module] = std::move(entry);
        }
    } else if (code == TOTAFileNotification::ofnFileClosing) {
        Write("closing\t" + fileName);
        auto it = module ? FModules.find(module) : FModules.end();
        if (it != FModules.end()) {
            // The notifier is removed before erase, because erase destroys the recorder that the
            // module still holds.
            module->RemoveNotifier(it->second->Index);
            FModules.erase(it);
        }
    }
}

} // namespace lx::ide::designer
