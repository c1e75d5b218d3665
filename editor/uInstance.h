#pragma once
// One editor per program folder. The cache, main.ini and packs.cfg of a
// program folder belong to one running editor: it holds an exclusive lock on
// a file in that folder for as long as it runs, and the system frees the lock
// when the process ends in any way (a crash included). A second start on the
// same folder hands its request (folder, variable, and the IDE it serves) to
// the running editor over the desktop message bus, and ends.

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>

namespace lx::editor {

/// What a second start asks of the running editor.
struct TInstanceRequest {
    bool HasFolder = false; ///< -p was given
    std::string Folder;
    std::string Item;           ///< -i
    std::int64_t IDEWindow = 0; ///< -h: the start was an IDE's hand-over
    bool ListOnly = false;      ///< -l
};

/// The program folder's lock file.
std::string InstanceLockFileName();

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

/// Sends the request to the running editor `pid` (its bus address); true once
/// it took it. On failure `error` says why.
bool HandOver(long long pid, const TInstanceRequest& request, std::string& error);

/// The running editor's end: every request that arrives at this process's bus
/// endpoint goes to `handler` once the editor is idle (see DeliverWhenIdle).
/// The endpoint must be open (the IDE connection opens it).
void ServeInstanceRequests(QObject* context, std::function<void(const TInstanceRequest&)> handler);

/// Runs `work` on the user-interface thread as soon as no dialog is open and
/// no long action runs, so that a request never opens a folder in the middle
/// of another opening or a question. Nothing runs once `context` is gone.
void DeliverWhenIdle(QObject* context, std::function<void()> work);

std::string EncodeInstanceRequest(const TInstanceRequest& request);
bool DecodeInstanceRequest(const std::string& text, TInstanceRequest& request);

} // namespace lx::editor
