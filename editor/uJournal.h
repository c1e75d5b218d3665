#pragma once
// The journal of unsaved work: typing is stored in the pack trees at once but
// reaches the cache only when the set is saved. So every change is appended
// to a journal beside the cache as it happens, as the state it left (a
// variable's text, or a place of a pack with its subtree): replaying the
// records in order over the cache's packs gives exactly the packs of the
// moment of a crash. A keystroke costs one record of the variable's text,
// written with one system call (it survives the program's end, however it
// ends). Saving compacts the journal to the packs still unsaved; closing the
// set removes it.
//
// File: the line "GLOTRIX-JOURNAL 1", the working folder's line, then
// records of [length, CRC-32, payload]. A record cut short or damaged (a
// crash in the middle of a write, a full disk) ends the reading: the records
// before it count.

#include <cstdint>
#include <string>
#include <vector>

namespace lx::editor {

/// A node with its subtree, as plain data (it outlives the pack it came from).
struct TNodeData {
    std::string Name;
    std::u16string Text;
    std::vector<TNodeData> Children;
    bool operator==(const TNodeData&) const = default;
};

/// One place of one pack: the node at `Top` with its subtree and its position
/// among its siblings, or the absence of any node there.
struct TPlaceState {
    std::string Pack; ///< the pack's file name
    std::string Top;  ///< the place's path, joined with '_'
    bool Exists = false;
    int Index = 0;
    TNodeData Node;
    bool operator==(const TPlaceState&) const = default;
};

struct TJournalRecord {
    enum TKind : std::uint8_t { Text = 1, Places = 2 } Kind = Text;
    // Text: the variable `Path` of pack `Pack` holds `Value`.
    std::string Pack;
    std::string Path;
    std::u16string Value;
    // Places: the states they were left in.
    std::vector<TPlaceState> States;
};

/// Program folder + "cash.journal".
std::string JournalFileName();

class TJournal {
public:
    TJournal() = default;
    ~TJournal();
    TJournal(const TJournal&) = delete;
    TJournal& operator=(const TJournal&) = delete;

    /// The working folder the records belong to (written with the first one).
    void SetWorkDir(const std::string& folder) { FWorkDir = folder; }
    /// Appends a record (creating the file with its header first). False
    /// when it cannot be written; the file then ends with the last whole
    /// record, and the failure is reported once until the next Remove.
    bool Append(const TJournalRecord& record);
    /// Keeps only what concerns the given packs (rewritten atomically);
    /// without any, removes the file.
    void Compact(const std::vector<std::string>& keepPacks);
    /// Takes the records of one pack out of the journal (a pack leaving the
    /// set); appending them again brings them back.
    std::vector<TJournalRecord> Extract(const std::string& pack);
    /// Removes the file.
    void Remove();
    /// Whether the last Append failed.
    bool Failed() const { return FFailed; }

    /// The records of a journal file, and the working folder it names;
    /// empty for a missing file or one of another format. The records
    /// before a damaged or cut record are returned.
    static std::vector<TJournalRecord> Read(const std::string& fileName, std::string& workDir);
    /// The packs (file names) the records of a journal change.
    static std::vector<std::string> PacksOf(const std::vector<TJournalRecord>& records);

    static std::string Encode(const TJournalRecord& record);

private:
    void Close();
    int FFile = -1;
    std::string FWorkDir;
    bool FFailed = false;
};

} // namespace lx::editor
