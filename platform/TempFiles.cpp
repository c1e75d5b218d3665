/*
 * Keeps up to kSlots paths in fixed buffers. The first path registered installs RemoveAndDie for
 * each termination signal still at its default. The handler unlinks every published path and
 * raises the signal again with its default action. Registering and unregistering run under gLock.
 * The handler takes no lock and reads only the slots whose atomic flag is set, and that flag is
 * stored with release after the path is copied.
 */
#include "TempFiles.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace lx::platform {

namespace {

// The handler may only read what is already in place and call unlink:
// fixed buffers, published by an atomic flag per slot.
constexpr int kSlots = 8;
constexpr std::size_t kPathMax = 4096;
char gPaths[kSlots][kPathMax];
std::atomic<bool> gUsed[kSlots];
std::mutex gLock;
bool gInstalled = false;

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

extern "C" void RemoveAndDie(int sig) {
    for (int i = 0; i < kSlots; ++i)
        if (gUsed[i].load(std::memory_order_acquire))
            unlink(gPaths[i]);
    // With the default action back, raising the signal ends the process as the signal would have,
    // exit status included.
    signal(sig, SIG_DFL);
    raise(sig);
}

void InstallHandlers() {
    for (const int sig : kSignals) {
        struct sigaction old = {};
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL ||
            (old.sa_flags & SA_SIGINFO))
            continue; // the program handles it (or ignores it) itself
        struct sigaction act = {};
        act.sa_handler = RemoveAndDie;
        sigemptyset(&act.sa_mask);
        sigaction(sig, &act, nullptr);
    }
}

} // namespace

void RemoveOnTermination(const std::string& path) {
    // A path that would not fit kPathMax with its terminating zero is ignored, and so is one
    // already watched.
    if (path.empty() || path.size() >= kPathMax)
        return;
    std::lock_guard<std::mutex> guard(gLock);
    for (int i = 0; i < kSlots; ++i)
        if (gUsed[i].load(std::memory_order_relaxed) && path == gPaths[i])
            return;
    // When all eight slots are taken, the path is not watched.
    for (int i = 0; i < kSlots; ++i) {
        if (gUsed[i].load(std::memory_order_relaxed))
            continue;
        std::memcpy(gPaths[i], path.c_str(), path.size() + 1);
        gUsed[i].store(true, std::memory_order_release);
        if (!gInstalled) {
            InstallHandlers();
            gInstalled = true;
        }
        return;
    }
}

void KeepOnTermination(const std::string& path) {
    std::lock_guard<std::mutex> guard(gLock);
    for (int i = 0; i < kSlots; ++i)
        if (gUsed[i].load(std::memory_order_relaxed) && path == gPaths[i])
            gUsed[i].store(false, std::memory_order_release);
}

} // namespace lx::platform
