/*
 * Maps one page of POSIX shared memory, named per user and bus folder, and moves a zero-terminated
 * text in and out of it. Open creates or reuses the object, grows it to kSize when it is smaller,
 * and keeps only the mapping. The destructor unmaps the page, while Remove unlinks the name. Read
 * and Write act only after a successful Open.
 */
#include "SharedBlock.h"

#include "MessageBus.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lx::platform {

TSharedBlock::~TSharedBlock() {
    if (FData)
        ::munmap(FData, kSize);
}

std::string TSharedBlock::SystemName(const std::string& name) {
    // FNV-1a of the bus folder: short, and the same in every process.
    std::uint64_t hash = 1469598103934665603ull;
    for (const unsigned char c : BusDir()) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char tail[24];
    std::snprintf(tail, sizeof tail, "%016llx", static_cast<unsigned long long>(hash));
    // The hash is printed as 16 hex digits, so for user 1000 the name reads
    // "/glotrix-1000-LXParams-" followed by those digits.
    return "/glotrix-" + std::to_string(::getuid()) + "-" + name + "-" + tail;
}

bool TSharedBlock::Open(const std::string& name, std::string& error) {
    // A second call answers true without reopening, even when given another name.
    if (FData)
        return true;
    const std::string sys = SystemName(name);
    const int fd = ::shm_open(sys.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = sys + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // A new object has size 0 and is grown to kSize, reading as zeros. One that already has at
    // least kSize bytes is left as it is.
    if (::fstat(fd, &st) != 0 ||
        (st.st_size < static_cast<off_t>(kSize) && ::ftruncate(fd, kSize) != 0)) {
        error = sys + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    void* p = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) {
        error = sys + ": " + std::strerror(errno);
        return false;
    }
    FData = static_cast<char*>(p);
    return true;
}

std::string TSharedBlock::Read() const {
    if (!FData)
        return {};
    // strnlen stops at kSize, so a page holding no zero is read whole.
    return std::string(FData, ::strnlen(FData, kSize));
}

bool TSharedBlock::Write(const std::string& text, std::string& error) {
    if (!FData) {
        error = "the shared block is not open";
        return false;
    }
    // With its terminating zero, a text of 4095 bytes fits and one of 4096 is refused.
    if (text.size() + 1 > kSize) {
        error = "the text (" + std::to_string(text.size()) + " bytes) does not fit the shared " +
                "block of " + std::to_string(kSize) + " bytes with its terminating zero";
        return false;
    }
    std::memcpy(FData, text.c_str(), text.size() + 1);
    return true;
}

bool TSharedBlock::Remove(const std::string& name) {
    return ::shm_unlink(SystemName(name).c_str()) == 0;
}

} // namespace lx::platform
