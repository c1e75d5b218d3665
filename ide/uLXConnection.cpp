#include "uLXConnection.h"

#include "platform/MessageBus.h"
#include "platform/Registry.h"
#include "platform/SharedBlock.h"
#include "runtime/host/uHostUI.h"
#include "uWait4Editor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QWidget>

#include <climits>
#include <cstdio>
#include <unistd.h>

namespace lx::ide {

namespace {

const char* const kEditorKey = "SOFTWARE\\GLOTRIX\\EDITOR";
constexpr auto HKLM = platform::TRootKey::HKEY_LOCAL_MACHINE;

// What the unit sets up once per process before it is first used: the
// registered message and the shared block.
struct TUnit {
    std::uint32_t Msg = platform::RegisterBusMessage("LX_ILXViewer");
    platform::TSharedBlock Block;
    bool BlockOpen = false;
    TUnit() {
        std::string error;
        BlockOpen = Block.Open("LXParams", error);
        if (!BlockOpen)
            std::fprintf(stderr, "LX_ILXViewer: no shared block: %s\n", error.c_str());
    }
};

TUnit& Unit() {
    static TUnit unit;
    return unit;
}

// The connection of this process.
struct TConnection {
    TLXConnectionType Type = TLXConnectionType::ctClient;
    bool Installed = false;
    platform::TBusHandler Previous;
    TServerProc ServerProc;
    TLXAppHandle Reply = 0;
    QPointer<TfWait4Editor> Wait;
    QPointer<QSocketNotifier> Notifier;
};

TConnection& Connection() {
    static TConnection c;
    return c;
}

// The application window exists for the whole process: the endpoint opens
// once, and the event loop serves it from then on (modal loops included).
void OpenEndpoint() {
    platform::TMessageBus& bus = platform::TMessageBus::Instance();
    std::string error;
    if (!bus.Open(error)) {
        std::fprintf(stderr, "LX_ILXViewer: no bus endpoint: %s\n", error.c_str());
        return;
    }
    TConnection& c = Connection();
    if (c.Notifier || !QCoreApplication::instance())
        return;
    c.Notifier =
        new QSocketNotifier(bus.ListenFd(), QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(c.Notifier, &QSocketNotifier::activated, c.Notifier,
                     [] { platform::TMessageBus::Instance().Serve(); });
}

std::int64_t ConnectionProc(const platform::TBusMessage& m) {
    TConnection& c = Connection();
    if (c.Type == TLXConnectionType::ctClient) {
        if (m.WParam == lxcFree)
            c.Reply = m.LParam;
        else if (m.WParam == lxcClosing && c.Wait)
            c.Wait->tmrCanAccessTimer();
    } else if (c.ServerProc) {
        c.ServerProc(static_cast<std::int32_t>(m.WParam), m.LParam);
    }
    return 0;
}

// The folder of a path: the path without its last component.
std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string ExecutablePath() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// The hand-over to a running editor: the text goes into the shared block
// right before the code that asks the editor to read it.
void HandOver(TLXAppHandle editor, std::int32_t code, const std::string& text) {
    TUnit& u = Unit();
    std::string error;
    if (!u.BlockOpen || !u.Block.Write(text, error))
        return; // no block, no request: the wait dialog still waits for the folder
    SendLXMessage(editor, code);
}

void StartEditor(const QStringList& args) {
    const std::string exe = GetLXServer();
    if (exe.empty() || !QProcess::startDetached(QString::fromStdString(exe), args))
        std::fprintf(stderr, "LX_ILXViewer: the editor \"%s\" could not be started\n", exe.c_str());
}

// Shows the wait dialog until the access check passes.
void WaitForEditor(QWidget* control, const TFolderProc& canAccess, const std::string& packPath) {
    QWidget* ideWindow = control ? control->window() : nullptr;
    {
        TfWait4Editor dialog(canAccess, packPath, ideWindow);
        Connection().Wait = &dialog;
        dialog.exec();
        Connection().Wait = nullptr;
    }
    if (ideWindow && ideWindow->isMinimized())
        ideWindow->showNormal();
}

// The steps around a hand-over: the control disabled, the connection
// installed and the folder given up; afterwards everything put back.
class THandOverScope {
public:
    THandOverScope(QWidget* control, std::string folder, const TFolderProc& enterPoint,
                   const TFolderProc& exitPoint)
        : FControl(control), FFolder(std::move(folder)), FEnter(enterPoint) {
        if (FControl) {
            FWasEnabled = FControl->isEnabled();
            FControl->setEnabled(false);
        }
        InitLXConnection(TLXConnectionType::ctClient);
        if (exitPoint)
            exitPoint(FFolder);
    }
    ~THandOverScope() {
        if (FEnter)
            FEnter(FFolder);
        DoneLXConnection();
        if (FControl)
            FControl->setEnabled(FWasEnabled);
    }
    THandOverScope(const THandOverScope&) = delete;
    THandOverScope& operator=(const THandOverScope&) = delete;

private:
    QPointer<QWidget> FControl;
    std::string FFolder;
    TFolderProc FEnter;
    bool FWasEnabled = true;
};

} // namespace

std::uint32_t GetGlobalMessageId() {
    return Unit().Msg;
}

std::string GetLXParams() {
    TUnit& u = Unit();
    return u.BlockOpen ? u.Block.Read() : std::string();
}

TLXAppHandle GetLXAppHandle() {
    return platform::TMessageBus::Handle();
}

void InitLXConnection(TLXConnectionType type, TServerProc serverProc) {
    TConnection& c = Connection();
    c.Type = type;
    OpenEndpoint();
    if (!c.Installed) {
        c.Previous =
            platform::TMessageBus::Instance().SetHandler(GetGlobalMessageId(), ConnectionProc);
        c.Installed = true;
    }
    if (type == TLXConnectionType::ctServer)
        c.ServerProc = std::move(serverProc);
}

void DoneLXConnection() {
    TConnection& c = Connection();
    if (!c.Installed)
        return;
    platform::TMessageBus::Instance().SetHandler(GetGlobalMessageId(), std::move(c.Previous));
    c.Previous = nullptr;
    c.Installed = false;
}

bool SendLXMessage(TLXAppHandle window, std::int32_t code) {
    if (window <= 0 || window > INT_MAX)
        return false;
    OpenEndpoint(); // the answer may come back to us while we wait
    return platform::TMessageBus::Instance().Send(window, GetGlobalMessageId(), code,
                                                  GetLXAppHandle());
}

TLXAppHandle FindFreeLXEditor() {
    TConnection& c = Connection();
    c.Reply = 0;
    platform::TMessageBus::Instance().Broadcast(GetGlobalMessageId(), lxcQueryFree,
                                                GetLXAppHandle());
    const TLXAppHandle reply = c.Reply; // the last answer wins
    c.Reply = 0;
    return reply;
}

bool GoToLXItem(QWidget* control, const TSaveProc& saveProc, const std::string& packFile,
                const std::string& item, const TFolderProc& canAccess,
                const TFolderProc& enterPoint, const TFolderProc& exitPoint) {
    const std::string text = packFile + '\r' + item;
    if (text.size() + 1 > platform::TSharedBlock::kSize) {
        // Cut, it would name another pack or variable: refused whole.
        host::HostUI().ShowError(
            QString::fromUtf8("Путь пакета и имя переменной (%1 байт) не помещаются в общий "
                              "блок редактора (%2 байт):\n%3")
                .arg(text.size())
                .arg(platform::TSharedBlock::kSize - 1)
                .arg(QString::fromStdString(packFile.substr(0, 200))));
        return false;
    }
    if (!saveProc || !saveProc())
        return false;
    const std::string folder = FolderOf(packFile);
    THandOverScope scope(control, folder, enterPoint, exitPoint);
    if (const TLXAppHandle editor = FindFreeLXEditor())
        HandOver(editor, lxcOpenItem, text);
    else
        StartEditor({QString::fromStdString("-p" + packFile), QString::fromStdString("-i" + item),
                     QStringLiteral("-h%1").arg(GetLXAppHandle()), QStringLiteral("-s0")});
    WaitForEditor(control, canAccess, packFile);
    return true;
}

bool EditAppLanguages(QWidget* control, const std::string& packFolder, const TFolderProc& canAccess,
                      const TFolderProc& enterPoint, const TFolderProc& exitPoint) {
    // The folder itself, with or without its trailing separator (the parent
    // of a folder named without one is another folder).
    std::string folder = packFolder;
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    THandOverScope scope(control, folder, enterPoint, exitPoint);
    if (const TLXAppHandle editor = FindFreeLXEditor())
        HandOver(editor, lxcOpenLanguages, packFolder + '\r');
    else
        StartEditor({QString::fromStdString("-p" + packFolder),
                     QStringLiteral("-h%1").arg(GetLXAppHandle()), QStringLiteral("-s0"),
                     QStringLiteral("-l")});
    WaitForEditor(control, canAccess, packFolder);
    return true;
}

bool RegisterLXServer() {
    return platform::TRegistry().WriteString(HKLM, kEditorKey, "exe", ExecutablePath());
}

void UnRegisterLXServer() {
    platform::TRegistry().DeleteKey(HKLM, kEditorKey);
}

std::string GetLXServer() {
    return platform::TRegistry().ReadString(HKLM, kEditorKey, "exe").value_or("");
}

} // namespace lx::ide
