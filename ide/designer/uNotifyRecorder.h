#pragma once
// A notifier that writes every notification the package can hear to a file,
// one tab-separated line each. The package is linked into the plug-in, so a
// second plug-in cannot register notifiers with it; the tests switch this one
// on with $LX_DSG_NOTIFY_LOG to watch the notifications of a real Designer.

#include "ide/services/IDEServices.h"

#include <map>
#include <memory>
#include <string>

namespace lx::ide::designer {

class TNotifyRecorder : public TNotifierObject {
public:
    explicit TNotifyRecorder(std::string logFile);
    ~TNotifyRecorder() override;

    /// Registers a recorder with the IDE when $LX_DSG_NOTIFY_LOG is set.
    static void InstallFromEnvironment();

    void FileNotification(TOTAFileNotification code, const std::string& fileName,
                          bool& cancel) override;
    void Write(const std::string& line);

private:
    struct TModuleEntry;
    std::string FLogFile;
    std::map<IOTAModule*, std::unique_ptr<TModuleEntry>> FModules;
    std::string FLast;
};

} // namespace lx::ide::designer
