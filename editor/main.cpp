// GlotrixEd: the registration switches, then the main window.
#include "engine/uIni.h"
#include "platform/Registry.h"
#include "runtime/host/uHostUI.h"
#include "runtime/uResourceString.h"
#include "uInstance.h"
#include "uMain.h"
#include "uPackCache.h"
#include "uReOpenMenu.h"
#include "uRemote.h"
#include "uSplashForm.h"
#include "uStartUp.h"
#include "uVars.h"

#include <QApplication>
#include <QTimer>

#include <climits>
#include <cstdio>
#include <unistd.h>

namespace {

std::string ExecutablePath() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

LX_RESOURCESTRING(sAlreadyRunning,
                  "Редактор уже работает с папкой программы [%s] (процесс %s), но не принял "
                  "запрос: %s");
LX_RESOURCESTRING(sCannotLockProgramFolder,
                  "Папка программы [%s] не может быть закреплена за этим редактором: %s");

} // namespace

int main(int argc, char** argv) {
    using namespace lx;
    std::vector<std::string> args(argv, argv + argc);
    const editor::TEntryRequest request = editor::ParseEntryRequest(args);
    platform::TRegistry registry;
    const auto HKLM = platform::TRootKey::HKEY_LOCAL_MACHINE;
    if (request.Silent) {
        if (request.Reg &&
            !registry.WriteString(HKLM, "SOFTWARE\\GLOTRIX\\EDITOR", "exe", ExecutablePath())) {
            std::fprintf(stderr, "GlotrixEd: Error creating system registry entry\n");
            return 1;
        }
        if (request.Unreg)
            registry.DeleteKey(HKLM, "SOFTWARE\\GLOTRIX\\EDITOR");
        return 0;
    }
    editor::PackAccessGranted() = false;
    QApplication app(argc, argv);
    // Qt has taken its own options (-platform, -style, ...) out of the
    // command line: the editor's switches are read from what is left.
    args.clear();
    for (const QString& a : QCoreApplication::arguments())
        args.push_back(a.toStdString());
    // A user who started the editor by a double click sees why it stops.
    if (!editor::RegisterEditor(ExecutablePath()))
        return 1;
    // One editor per program folder: a second start hands its request over.
    editor::TInstanceLock instance;
    if (!instance.Acquire()) {
        const auto parsed = [&] {
            editor::TStartUpState state;
            const auto folder = editor::ParseSwitches(args, state);
            return editor::TInstanceRequest{folder.has_value(), folder.value_or(""),
                                            state.StartItem};
        }();
        std::string error = instance.Error();
        if (instance.Holder() > 0 && editor::HandOver(instance.Holder(), parsed, error))
            return 0;
        host::HostUI().ShowError(
            instance.Holder() > 0
                ? editor::FillText(sAlreadyRunning(),
                                   {editor::GetAppDir(), std::to_string(instance.Holder()), error})
                : editor::FillText(sCannotLockProgramFolder(), {editor::GetAppDir(), error}));
        return 1;
    }
    // The splash shows while the start-up runs (and during every later long action).
    const auto requested = editor::ParseSwitches(args, editor::StartUp());
    editor::TFTPService ftp; // the program's FTP clients, until the end
    editor::TfSplash splash;
    editor::ProgressManager().BeginAction("");
    editor::TfMain window;
    splash.SetMainWindow(&window);
    editor::TInstanceServer server([&window](const editor::TInstanceRequest& r) {
        window.OpenRequested(r.HasFolder, r.Folder, r.Item);
    });
    if (std::string error; !server.Listen(error))
        std::fprintf(stderr, "GlotrixEd: a second start cannot reach this one: %s\n",
                     error.c_str());
    std::string folder =
        requested ? *requested : ReadStr("main", "workdir", "", editor::MainIniFileName());
    // A default folder on an FTP server may take long to load: the user chooses.
    if (!requested && editor::IsFTPPath(folder)) {
        editor::TFolderList recent;
        editor::LoadRecentExcept(folder, editor::MainIniFileName(), "menu", recent);
        folder = editor::ChooseStartProject(folder, recent);
    }
    window.OpenWorkingFolder(folder);
    window.SelectStartItem(editor::StartUp().StartItem);
    editor::ProgressManager().EndAction(); // the splash closes
    window.show();
    if (editor::StartUp().ListOnly)
        QTimer::singleShot(0, &window, &editor::TfMain::ListOnlyStart);
    return QApplication::exec();
}
