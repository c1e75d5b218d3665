/*
 * Keeps one editor per program folder by holding an flock lock on a file there, and passes a later
 * start's request to the lock holder over the message bus. Acquire takes the lock and writes the
 * process id into the file. When the lock is taken, Acquire reads the holder's id back, which the
 * caller can pass to HandOver. HandOver encodes the request as NUL-separated fields and retries
 * the send until the holder answers. On the holder, ServeInstanceRequests decodes the request,
 * answers 1 at once and queues the handler through DeliverWhenIdle.
 */
#include "uInstance.h"

#include "platform/MessageBus.h"
#include "uProgressViewer.h"
#include "uVars.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lx::editor {

namespace {

constexpr const char* kMagic = "GlotrixEd-request";

// Registered on the first call and cached in a function-local static, so every later call in the
// process returns the same id.
std::uint32_t InstanceMessage() {
    static const std::uint32_t msg = platform::RegisterBusMessage("GlotrixEd-Open");
    return msg;
}

// Reads at most 31 bytes from offset 0 without moving the file position. An empty or failed read
// gives an empty string, which atoll turns into 0.
std::string ReadHolder(int fd) {
    char buf[32] = {};
    const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

} // namespace

std::string InstanceLockFileName() {
    return GetAppDir() + "GlotrixEd.lock";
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
            // Up to 20 tries, 100 ms apart (about two seconds), cover the gap between the holder's
            // flock and its pid write. Text that does not start with digits parses as 0 and counts
            // as not yet written.
            FHolder = std::atoll(ReadHolder(FFd).c_str());
            if (FHolder == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // A lock held elsewhere leaves Error() empty, so the caller can tell it from a real
        // failure even when Holder() is still 0.
        if (err != EWOULDBLOCK)
            FError = InstanceLockFileName() + ": " + std::strerror(err);
        close(FFd);
        FFd = -1;
        return false;
    }
    const std::string pid = std::to_string(getpid());
    // Truncating first stops a shorter id from leaving digits of a longer one behind. Without it,
    // "987" written over "12345" would read back as "98745".
    if (ftruncate(FFd, 0) != 0 || pwrite(FFd, pid.data(), pid.size(), 0) < 0) {
        FError = InstanceLockFileName() + ": " + std::strerror(errno);
        // The lock is ours all the same; only a second start cannot find us.
    }
    return true;
}

std::string EncodeInstanceRequest(const TInstanceRequest& r) {
    // Six fields separated by NUL bytes: magic, folder flag, folder, item, IDE window in decimal,
    // list flag. For example: magic, "1", "/p", "V", "42", "0".
    return std::string(kMagic) + '\0' + (r.HasFolder ? "1" : "0") + '\0' + r.Folder + '\0' +
           r.Item + '\0' + std::to_string(r.IDEWindow) + '\0' + (r.ListOnly ? "1" : "0");
}

bool DecodeInstanceRequest(const std::string& text, TInstanceRequest& r) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        // Splits at every NUL, and the last field runs to the end. A folder or item containing a
        // NUL therefore adds a part, which the count check below rejects.
        const auto z = text.find('\0', from);
        parts.push_back(text.substr(from, z == std::string::npos ? z : z - from));
        if (z == std::string::npos)
            break;
        from = z + 1;
    }
    auto flag = [](const std::string& f) { return f == "0" || f == "1"; };
    if (parts.size() != 6 || parts[0] != kMagic || !flag(parts[1]) || !flag(parts[5]))
        return false;
    char* end = nullptr;
    errno = 0;
    // The window must be a complete non-negative decimal. "42" passes; "", "4x", "-1" and
    // out-of-range values fail.
    const long long window = std::strtoll(parts[4].c_str(), &end, 10);
    if (parts[4].empty() || *end != '\0' || errno != 0 || window < 0)
        return false;
    r.HasFolder = parts[1] == "1";
    r.Folder = parts[2];
    r.Item = parts[3];
    r.IDEWindow = window;
    r.ListOnly = parts[5] == "1";
    return true;
}

bool HandOver(long long pid, const TInstanceRequest& request, std::string& error) {
    platform::TMessageBus& bus = platform::TMessageBus::Instance();
    std::int64_t taken = 0;
    bool sent = false;
    // The running editor may be starting up still: its endpoint opens once
    // its window exists.
    for (int attempt = 0; attempt < 100 && !sent; ++attempt) {
        // Up to 100 tries, 100 ms apart, give the endpoint about ten seconds to open.
        sent =
            bus.Send(pid, InstanceMessage(), 0, 0, EncodeInstanceRequest(request), &taken, &error);
        if (!sent)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!sent)
        return false;
    // The receiving handler answers 1 on acceptance. It answers 0 when its context is gone or the
    // text does not decode.
    if (taken != 1) {
        error = "the request was refused";
        return false;
    }
    return true;
}

void ServeInstanceRequests(QObject* context, std::function<void(const TInstanceRequest&)> handler) {
    // The QPointer turns null when the context object is destroyed, so later messages are refused
    // rather than queued against a dead object.
    QPointer<QObject> guard(context);
    platform::TMessageBus::Instance().SetHandler(
        InstanceMessage(), [guard, handler](const platform::TBusMessage& m) -> std::int64_t {
            TInstanceRequest r;
            if (!guard || !DecodeInstanceRequest(m.Data, r))
                return 0;
            // Taken at once: the other start does not wait for the user.
            DeliverWhenIdle(guard, [handler, r] { handler(r); });
            return 1;
        });
}

void DeliverWhenIdle(QObject* context, std::function<void()> work) {
    // Qt does not invoke a singleShot functor whose context object has been destroyed.
    QTimer::singleShot(0, context, [context, work] {
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
            !ProgressManager().Actions().empty()) {
            // Re-checks every 200 ms while a modal dialog, a popup or a progress action is active.
            QTimer::singleShot(200, context, [context, work] { DeliverWhenIdle(context, work); });
            return;
        }
        work();
    });
}

} // namespace lx::editor
