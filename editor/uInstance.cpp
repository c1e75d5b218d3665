#include "uInstance.h"

#include "uProgressViewer.h"
#include "uVars.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace lx::editor {

namespace {

constexpr const char* kMagic = "GlotrixEd-request";

std::string ReadHolder(int fd) {
    char buf[32] = {};
    const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// The desktop bus folder: $LX_BUS_DIR, else $XDG_RUNTIME_DIR/glotrix, else a
// folder of the user's own under /tmp.
std::string BusDir() {
    if (const char* d = std::getenv("LX_BUS_DIR"); d && *d)
        return d;
    if (const char* d = std::getenv("XDG_RUNTIME_DIR"); d && *d)
        return std::string(d) + "/glotrix";
    return "/tmp/glotrix-" + std::to_string(getuid());
}

} // namespace

std::string InstanceLockFileName() {
    return GetAppDir() + "GlotrixEd.lock";
}

std::string InstanceSocketName(long long pid) {
    return BusDir() + "/GlotrixEd-" + std::to_string(pid) + ".instance";
}

TInstanceLock::~TInstanceLock() {
    if (FFd >= 0)
        close(FFd); // the system frees the lock with the descriptor
}

bool TInstanceLock::Acquire() {
    FFd = open(InstanceLockFileName().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (FFd < 0) {
        FError = InstanceLockFileName() + ": " + std::strerror(errno);
        return false;
    }
    if (flock(FFd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        // The holder writes its process id right after taking the lock.
        for (int attempt = 0; attempt < 20 && FHolder == 0; ++attempt) {
            FHolder = std::atoll(ReadHolder(FFd).c_str());
            if (FHolder == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (err != EWOULDBLOCK)
            FError = InstanceLockFileName() + ": " + std::strerror(err);
        close(FFd);
        FFd = -1;
        return false;
    }
    const std::string pid = std::to_string(getpid());
    if (ftruncate(FFd, 0) != 0 || pwrite(FFd, pid.data(), pid.size(), 0) < 0) {
        FError = InstanceLockFileName() + ": " + std::strerror(errno);
        // The lock is ours all the same; only a second start cannot find us.
    }
    return true;
}

std::string EncodeInstanceRequest(const TInstanceRequest& r) {
    std::string payload =
        std::string(kMagic) + '\0' + (r.HasFolder ? "1" : "0") + '\0' + r.Folder + '\0' + r.Item;
    return std::to_string(payload.size()) + "\n" + payload;
}

bool DecodeInstanceRequest(const std::string& text, TInstanceRequest& r) {
    const auto nl = text.find('\n');
    if (nl == std::string::npos)
        return false;
    const std::string payload = text.substr(nl + 1);
    if (std::to_string(payload.size()) != text.substr(0, nl))
        return false;
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const auto z = payload.find('\0', from);
        parts.push_back(payload.substr(from, z == std::string::npos ? z : z - from));
        if (z == std::string::npos)
            break;
        from = z + 1;
    }
    if (parts.size() != 4 || parts[0] != kMagic || (parts[1] != "0" && parts[1] != "1"))
        return false;
    r.HasFolder = parts[1] == "1";
    r.Folder = parts[2];
    r.Item = parts[3];
    return true;
}

bool HandOver(long long pid, const TInstanceRequest& request, std::string& error) {
    const QString name = QString::fromStdString(InstanceSocketName(pid));
    QLocalSocket socket;
    // The running editor may be starting up still: it listens once its
    // window exists.
    for (int attempt = 0; attempt < 50; ++attempt) {
        socket.connectToServer(name);
        if (socket.waitForConnected(1000))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (socket.state() != QLocalSocket::ConnectedState) {
        error = socket.errorString().toStdString();
        return false;
    }
    const std::string text = EncodeInstanceRequest(request);
    socket.write(text.data(), static_cast<qint64>(text.size()));
    if (!socket.waitForBytesWritten(10000) ||
        (socket.bytesAvailable() < 2 && !socket.waitForReadyRead(10000))) {
        error = socket.errorString().toStdString();
        return false;
    }
    if (socket.readAll() != "ok") {
        error = "the request was refused";
        return false;
    }
    return true;
}

TInstanceServer::TInstanceServer(std::function<void(const TInstanceRequest&)> handler,
                                 QObject* parent)
    : QObject(parent), FHandler(std::move(handler)), FServer(new QLocalServer(this)) {
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = FServer->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                const QByteArray all = s->peek(s->bytesAvailable());
                TInstanceRequest r;
                if (!DecodeInstanceRequest(all.toStdString(), r))
                    return; // not complete yet
                s->readAll();
                s->write("ok");
                s->flush();
                // Answered first: the other start does not wait for the user.
                QTimer::singleShot(0, this, [this, r] { Deliver(r); });
            });
        }
    });
}

TInstanceServer::~TInstanceServer() {
    FServer->close();
}

bool TInstanceServer::Listen(std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(BusDir(), ec);
    const QString name = QString::fromStdString(InstanceSocketName(getpid()));
    QLocalServer::removeServer(name); // a socket file left by a process of our id that died
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer->listen(name)) {
        error = FServer->errorString().toStdString();
        return false;
    }
    return true;
}

// A request waits while a dialog is open or a long action runs, so that it
// never opens a folder in the middle of another opening or a question.
void TInstanceServer::Deliver(const TInstanceRequest& request) {
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
        !ProgressManager().Actions().empty()) {
        QTimer::singleShot(200, this, [this, request] { Deliver(request); });
        return;
    }
    FHandler(request);
}

} // namespace lx::editor
