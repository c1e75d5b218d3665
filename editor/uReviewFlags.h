#pragma once
// Review flags: per pack and variable, whether the variable's text there
// needs (re-)translation. They live in the cache's package.ini, section
// "lpack_" + pack name, key "needtochange_" + path, value "true" or "false",
// so they travel with the packs and the design package sees the same flags.
//
// The browser asks for a flag for every painted row and pack, and the value
// panel clears one on every keystroke, while a set of 100 languages carries
// a package.ini of tens of megabytes. So the file's bytes are held as read,
// with an index of the keys that reads see (offsets into the bytes, hashed
// by section and key name). The file is read again only when it changed on
// disk (another writer, a download). A write changes the one line in the
// bytes (or adds one), writes them whole and atomically, and moves the
// offsets after it: no other line is touched, and a write that fails leaves
// both the file and the bytes held as they were. A write that would not
// change what a read gives is left out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace lx::editor {

/// The file the flags of the open set live in.
std::string ReviewFlagsFileName();

/// One key for TReviewFlags::WriteValues: its new value, or none to remove it.
struct TFlagValue {
    std::string Pack, Path;
    std::optional<std::string> Value;
};

class TReviewFlags {
public:
    /// The flag as a read of the file gives it: true only for the value
    /// "true" exactly; a missing key, section or file reads as false.
    bool Get(const std::string& fileName, const std::string& pack, const std::string& path);
    /// Writes "true" or "false". Clearing a flag that does not read "true"
    /// writes nothing (the read is false either way). False when the file
    /// cannot be written; the file and what reads give stay as they were.
    bool Set(const std::string& fileName, const std::string& pack, const std::string& path,
             bool flag);

    /// Sets the flag of every (pack, path) pair in one write of the file.
    /// False when the file cannot be written; nothing changes then.
    bool SetMany(const std::string& fileName,
                 const std::vector<std::pair<std::string, std::string>>& packPaths);

    /// Writes or removes many keys (any value, as read back by undo) in one
    /// write of the file, which ends byte for byte as writing them one by
    /// one in order with WriteStr and DeleteKey would leave it. False when
    /// the file cannot be written (or read); nothing changes then.
    bool WriteValues(const std::string& fileName, const std::vector<TFlagValue>& values);

    /// The paths (upper case) flagged in at least one of the packs.
    std::unordered_set<std::string> FlaggedPaths(const std::string& fileName,
                                                 const std::vector<std::string>& packs);

    static std::string Section(const std::string& pack) { return "lpack_" + pack; }
    static std::string Key(const std::string& path) { return "needtochange_" + path; }

private:
    struct TStamp {
        long long Seconds = -1, Nanos = 0, Size = -1, Inode = -1;
        bool operator==(const TStamp&) const = default;
    };
    // A key line that reads see: the first of its name in the first section
    // of a name. Offsets into FData; the line's length without its break.
    struct TKey {
        std::uint32_t Line, Length, Section;
    };
    // The first section of a name: where a new key of it goes (after its
    // last key line, or after its header when it has none).
    struct TSection {
        std::uint32_t Insert;
    };
    // One change of the bytes: `Length` bytes at `Pos` become `Text`.
    struct TEdit {
        std::size_t Pos, Length;
        std::string Text;
    };

    // Lines to add, grouped by section in the order they were given: to
    // existing sections by number, in new sections by lower-cased name.
    struct TAdditions {
        std::vector<std::pair<int, std::string>> Existing;
        std::vector<std::pair<std::string, std::string>> New; // lower name, header and lines
        std::unordered_map<int, std::size_t> ExistingAt;
        std::unordered_map<std::string, std::size_t> NewAt;
        void Add(int section, const std::string& lowerName, const std::string& name,
                 const std::string& line, const std::string& eol);
        bool Empty() const { return Existing.empty() && New.empty(); }
    };

    static TStamp StampOf(const std::string& fileName);
    // Reads the file again when it is not the one held or changed on disk.
    void Sync(const std::string& fileName);
    // Builds the index of FData.
    void Index();
    std::string_view LineOf(const TKey& k) const { return {FData.data() + k.Line, k.Length}; }
    std::string_view NameOf(const TKey& k) const;
    // The section's number, or -1.
    int FindSection(std::string_view name) const;
    // The key's number in FKeys, or -1.
    int FindKey(int section, std::string_view name) const;
    void AddToSlots(std::uint32_t key);
    // Writes FData with the edits applied (sorted by position) to the file;
    // on success FData holds what was written.
    // `data` with the edits applied, sorted by position first.
    static std::string WithEdits(const std::string& data, std::vector<TEdit>& edits);
    bool Commit(const std::string& fileName, std::vector<TEdit>& edits);
    // Turns the additions into edits: after each section's last key, new
    // sections at the end, as an INI write places them.
    void AddLines(std::vector<TEdit>& edits, TAdditions& additions, const std::string& eol) const;
    std::string LineBreak() const;
    // Whether the file's last line is blank (or there is none).
    bool LastLineBlank() const;

    std::string FFileName;
    TStamp FStamp;
    bool FLoaded = false;
    bool FTooLarge = false;   // offsets are 32-bit: such a file reads as empty and is not written
    bool FUnreadable = false; // it exists but cannot be read: no flags, and it is not overwritten
    std::string FData;        // the file's bytes as read or last written
    std::vector<TKey> FKeys;
    std::vector<TSection> FSections;
    std::unordered_map<std::string, std::uint32_t> FSectionNames; // lower-cased name -> number
    std::vector<std::uint32_t> FSlots; // open addressing: key number + 1, 0 for a free slot
};

} // namespace lx::editor
