#pragma once
// A named block of shared memory, one page, that the programs of one user's
// desktop read and write: the IDE puts a text there right before it asks the
// editor to open it ("LXParams"). POSIX shared memory, named per user (and
// per bus folder, so that separate buses, as in tests, have separate blocks).

#include <cstddef>
#include <string>

namespace lx::platform {

class TSharedBlock {
public:
    static constexpr std::size_t kSize = 4096;

    TSharedBlock() = default;
    ~TSharedBlock();
    TSharedBlock(const TSharedBlock&) = delete;
    TSharedBlock& operator=(const TSharedBlock&) = delete;

    /// The system name of the block called `name` for this user and bus folder.
    static std::string SystemName(const std::string& name);
    /// Creates the block or opens the existing one, and maps it for writing.
    bool Open(const std::string& name, std::string& error);
    bool IsOpen() const { return FData != nullptr; }
    /// The text in the block: its bytes up to the first zero (the whole page
    /// when it holds none). Empty when the block is not open.
    std::string Read() const;
    /// Writes the text with its terminating zero. A text that does not fit
    /// the page is refused (never cut): false with `error`, the block unchanged.
    bool Write(const std::string& text, std::string& error);
    /// Removes the named block from the system (the open mappings stay valid).
    static bool Remove(const std::string& name);

private:
    char* FData = nullptr;
};

} // namespace lx::platform
