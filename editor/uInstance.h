#pragma once
// One editor per program folder. The cache, main.ini and packs.cfg of a
// program folder belong to one running editor: it holds an exclusive lock on
// a file in that folder for as long as it runs, and the system frees the lock
// when the process ends in any way (a crash included). A second start on the
// same folder hands its request (folder and variable) to the running editor
// through a local socket named after that editor's process, and ends.

#include <QObject>

#include <functional>
#include <string>

class QLocalServer;

namespace lx::editor {

/// What a second start asks of the running editor.
struct TInstanceRequest {
    bool HasFolder = false; ///< -p was given
    std::string Folder;
    std::string Item; ///< -i
};

/// The program folder's lock file.
std::string InstanceLockFileName();
/// The socket a running editor with this process id listens on.
std::string InstanceSocketName(long long pid);

class TInstanceLock {
public:
    TInstanceLock() = default;
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    /// Takes the lock of the program folder and records our process id in the
    /// file. False when another editor holds it (see Holder()) or the file
    /// cannot be opened (see Error()).
    bool Acquire();
    long long Holder() const { return FHolder; }
    const std::string& Error() const { return FError; }

private:
    int FFd = -1;
    long long FHolder = 0;
    std::string FError;
};

/// Sends the request to the running editor `pid`; true once it confirmed.
/// On failure `error` says why.
bool HandOver(long long pid, const TInstanceRequest& request, std::string& error);

/// The running editor's end: listens on its socket and passes every request
/// to `handler` (on the user-interface thread, never inside a modal dialog).
class TInstanceServer : public QObject {
    Q_OBJECT
public:
    explicit TInstanceServer(std::function<void(const TInstanceRequest&)> handler,
                             QObject* parent = nullptr);
    ~TInstanceServer() override;
    /// False when the socket cannot be created (`error` says why).
    bool Listen(std::string& error);

private:
    void Deliver(const TInstanceRequest& request);
    std::function<void(const TInstanceRequest&)> FHandler;
    QLocalServer* FServer;
};

std::string EncodeInstanceRequest(const TInstanceRequest& request);
bool DecodeInstanceRequest(const std::string& text, TInstanceRequest& request);

} // namespace lx::editor
