/*
 * Reads and edits the review-flag INI file (package.ini in the cache) as raw bytes with an index
 * on top. Sync reloads the bytes only when the file's stat stamp changes, and Index records the
 * offset of each key line in the first block of each section plus an open-addressing hash table
 * over those keys. Get and FlaggedPaths answer from that index; Set, SetMany and WriteValues turn
 * changes into byte-range TEdits that Commit or WithEdits splice in, after which offsets are
 * shifted or rebuilt. Writes go through WriteFileAtomic, and a failed write leaves FData as it was
 * so the index still matches the file.
 */
#include "uReviewFlags.h"

#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Text.h"

#include "uPackCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace lx::editor {

namespace {

char LowerAscii(char c) {
    // Only ASCII letters are folded; other bytes, UTF-8 ones included, are compared as they are.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// FNV-1a over the name with a-z folded, mixed with the section's number.
std::size_t HashName(int section, std::string_view name) {
    // The section number goes into the seed, so one name in two sections lands in different slots.
    std::uint64_t h = 1469598103934665603ull ^ static_cast<std::uint64_t>(section);
    for (char c : name) {
        h ^= static_cast<unsigned char>(LowerAscii(c));
        h *= 1099511628211ull;
    }
    // High bits are folded into the low ones because only the low bits, through the mask, pick a
    // slot.
    return static_cast<std::size_t>(h ^ (h >> 29));
}

std::string_view Trimmed(std::string_view s) {
    // Only spaces and tabs count as blanks here.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A value as reads give it: at most kIniValueLimit bytes.
bool ReadsTrue(std::string_view line) {
    // The match with "true" is exact and case-sensitive: "TRUE" or "1" read as not set.
    return platform::ParseIniLine(line).Value.substr(0, platform::kIniValueLimit) == "true";
}

} // namespace

std::string ReviewFlagsFileName() {
    // The same package.ini the cache code counts as unsent work.
    return CacheDir() + "package.ini";
}

TReviewFlags::TStamp TReviewFlags::StampOf(const std::string& fileName) {
    struct stat st {};
    // A file that cannot be stat'ed gives a default TStamp. The inode is part of the stamp, so a
    // file replaced by an atomic rename shows as changed even when its time and size match.
    if (::stat(fileName.c_str(), &st) != 0)
        return {};
    return {static_cast<long long>(st.st_mtim.tv_sec), static_cast<long long>(st.st_mtim.tv_nsec),
            static_cast<long long>(st.st_size), static_cast<long long>(st.st_ino)};
}

void TReviewFlags::Sync(const std::string& fileName) {
    // The stamp is taken before the read: a change while reading shows as
    // a new stamp at the next call and is read then.
    const TStamp now = StampOf(fileName);
    // Same file and unchanged stamp: the bytes and the index already loaded are reused.
    if (FLoaded && fileName == FFileName && now == FStamp)
        return;
    FData.clear();
    FUnreadable = false;
    if (now.Size >= 0) {
        try {
            FData = platform::ReadWholeFile(fileName);
        } catch (const platform::EFileError&) {
            FData.clear();
            FUnreadable = true; // reads as no flags; not overwritten
        }
    }
    // Offsets are kept as uint32, and a file at or above half that range is dropped and flagged,
    // so the edits refuse to write it.
    FTooLarge = FData.size() >= std::numeric_limits<std::uint32_t>::max() / 2;
    if (FTooLarge)
        FData.clear();
    Index();
    FFileName = fileName;
    FStamp = now;
    FLoaded = true;
}

std::string_view TReviewFlags::NameOf(const TKey& k) const {
    // Keys store only offsets, so the name is parsed again from the line on each call.
    return platform::ParseIniLine(LineOf(k)).Name;
}

void TReviewFlags::Index() {
    FKeys.clear();
    FSections.clear();
    FSectionNames.clear();
    const char* data = FData.data();
    const std::size_t size = FData.size();
    // Every line may be a key: the table gets room for twice as many.
    std::size_t lines = 1;
    // Counts newlines; n newlines give n+1 lines.
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(
                                    p, '\n', static_cast<std::size_t>(data + size - p))));
         ++p)
        ++lines;
    // The table is a power of two of at least twice the line count, at least 16: 10 lines need 20,
    // so 32 slots. A power of two lets the mask replace a modulo.
    std::size_t slots = 16;
    while (slots < 2 * lines)
        slots *= 2;
    FSlots.assign(slots, 0);
    FKeys.reserve(lines);

    int section = -1; // the first section of its name that holds the line, or -1
    std::size_t pos = 0;
    while (pos < size) {
        const char* nl = static_cast<const char*>(std::memchr(data + pos, '\n', size - pos));
        const std::size_t end = nl ? static_cast<std::size_t>(nl - data) : size;
        const std::size_t next = nl ? end + 1 : size;
        std::size_t length = end - pos;
        if (length > 0 && data[end - 1] == '\r')
            --length;
        const platform::TIniLine line = platform::ParseIniLine({data + pos, length});
        if (line.Kind == platform::TIniLine::Section) {
            const auto [it, fresh] = FSectionNames.try_emplace(
                platform::LowerCaseAscii(line.Name), static_cast<std::uint32_t>(FSections.size()));
            // A repeated section header sets section to -1, so keys in a later block with an
            // earlier name are not indexed; a new section's Insert starts just after its header
            // line.
            section = fresh ? static_cast<int>(it->second) : -1;
            if (fresh)
                FSections.push_back({static_cast<std::uint32_t>(next)});
        } else if (line.Kind == platform::TIniLine::Key && section >= 0) {
            // Insert follows each key line of the section, so new keys go after the last key line
            // of its first block, duplicates included.
            FSections[static_cast<std::size_t>(section)].Insert = static_cast<std::uint32_t>(next);
            // Only the first line of a key repeated within a section is indexed; keys before the
            // first section are ignored.
            if (FindKey(section, line.Name) < 0) {
                FKeys.push_back({static_cast<std::uint32_t>(pos),
                                 static_cast<std::uint32_t>(length),
                                 static_cast<std::uint32_t>(section)});
                AddToSlots(static_cast<std::uint32_t>(FKeys.size() - 1));
            }
        }
        pos = next;
    }
    FKeys.shrink_to_fit();
}

int TReviewFlags::FindSection(std::string_view name) const {
    const auto it = FSectionNames.find(platform::LowerCaseAscii(Trimmed(name)));
    return it == FSectionNames.end() ? -1 : static_cast<int>(it->second);
}

int TReviewFlags::FindKey(int section, std::string_view name) const {
    // An unknown section, or an index built with no table, finds nothing.
    if (section < 0 || FSlots.empty())
        return -1;
    name = Trimmed(name);
    const std::size_t mask = FSlots.size() - 1;
    // Linear probing; a slot holds the key index plus one, so 0 means empty. The table is never
    // full, so the probe always reaches an empty slot.
    for (std::size_t i = HashName(section, name) & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = FSlots[i];
        if (slot == 0)
            return -1;
        const TKey& k = FKeys[slot - 1];
        if (static_cast<int>(k.Section) == section && platform::SameTextAscii(NameOf(k), name))
            return static_cast<int>(slot - 1);
    }
}

void TReviewFlags::AddToSlots(std::uint32_t key) {
    // The load is kept at half or less: when one more key would pass it, the table doubles and
    // every key is placed again.
    if (2 * (FKeys.size() + 1) > FSlots.size()) {
        // Grown: every key goes into a table twice the size.
        std::vector<std::uint32_t> old(FSlots.size() * 2, 0);
        FSlots.swap(old);
        for (std::uint32_t k = 0; k < FKeys.size(); ++k)
            if (k != key) {
                const std::size_t mask = FSlots.size() - 1;
                std::size_t i =
                    HashName(static_cast<int>(FKeys[k].Section), NameOf(FKeys[k])) & mask;
                while (FSlots[i] != 0)
                    i = (i + 1) & mask;
                FSlots[i] = k + 1;
            }
    }
    const std::size_t mask = FSlots.size() - 1;
    std::size_t i = HashName(static_cast<int>(FKeys[key].Section), NameOf(FKeys[key])) & mask;
    while (FSlots[i] != 0)
        i = (i + 1) & mask;
    FSlots[i] = key + 1;
}

std::string TReviewFlags::LineBreak() const {
    // As the file's first line ends; a new file gets Windows line ends,
    // which every reader takes.
    const auto lf = FData.find('\n');
    // The first line's ending decides: "a\nb" gives "\n", "a\r\nb" gives "\r\n", and a file
    // without any newline gives "\r\n".
    return (lf != std::string::npos && (lf == 0 || FData[lf - 1] != '\r')) ? "\n" : "\r\n";
}

bool TReviewFlags::LastLineBlank() const {
    // An empty file counts as blank: a first section needs no line before it.
    std::string_view last(FData);
    // One trailing newline is dropped first, so in "x\n" the last line is "x", while in "x\n\n" it
    // is empty and counts as blank.
    if (!last.empty() && last.back() == '\n')
        last.remove_suffix(1);
    if (const auto lf = last.rfind('\n'); lf != std::string_view::npos)
        last.remove_prefix(lf + 1);
    if (!last.empty() && last.back() == '\r')
        last.remove_suffix(1);
    return Trimmed(last).empty();
}

bool TReviewFlags::Get(const std::string& fileName, const std::string& pack,
                       const std::string& path) {
    Sync(fileName);
    // A missing section gives -1, which FindKey answers with -1 too.
    const int k = FindKey(FindSection(Section(pack)), Key(path));
    return k >= 0 && ReadsTrue(LineOf(FKeys[static_cast<std::size_t>(k)]));
}

std::unordered_set<std::string> TReviewFlags::FlaggedPaths(const std::string& fileName,
                                                           const std::vector<std::string>& packs) {
    Sync(fileName);
    std::unordered_set<std::string> flagged;
    // asked marks the sections of the requested packs; only keys of those sections are looked at.
    std::vector<bool> asked(FSections.size(), false);
    for (const std::string& pack : packs)
        if (const int s = FindSection(Section(pack)); s >= 0)
            asked[static_cast<std::size_t>(s)] = true;
    // Only keys whose name begins with Key("") count; the rest of the name is the path,
    // upper-cased to match TPackCounts' keys.
    const std::string prefix = Key("");
    for (const TKey& k : FKeys) {
        if (!asked[k.Section])
            continue;
        const platform::TIniLine line = platform::ParseIniLine(LineOf(k));
        if (line.Value.substr(0, platform::kIniValueLimit) == "true" &&
            line.Name.size() >= prefix.size() &&
            platform::SameTextAscii(line.Name.substr(0, prefix.size()), prefix))
            flagged.insert(platform::UpperCaseAscii(std::string(line.Name.substr(prefix.size()))));
    }
    return flagged;
}

bool TReviewFlags::Set(const std::string& fileName, const std::string& pack,
                       const std::string& path, bool flag) {
    Sync(fileName);
    const std::string section = Section(pack), key = Key(path);
    const int s = FindSection(section);
    const int k = FindKey(s, key);
    const bool isTrue = k >= 0 && ReadsTrue(LineOf(FKeys[static_cast<std::size_t>(k)]));
    if (flag == isTrue)
        return true; // a clear of a flag that is not set writes nothing
    // An unreadable or oversized file is never written; the change fails with false.
    if (FUnreadable || FTooLarge)
        return false;
    const std::string value = flag ? "true" : "false";
    const std::string eol = LineBreak();
    // A line added at the end of a file whose last line has no break gets one first.
    auto breakBefore = [&](std::size_t pos) {
        return pos == FData.size() && !FData.empty() && FData.back() != '\n' ? eol : std::string();
    };

    TEdit edit;
    std::size_t keyLine = 0; // where the key's line starts after the edit
    if (k >= 0) {
        TKey& old = FKeys[static_cast<std::size_t>(k)];
        // The existing line is rewritten with its name spelt as the file has it and the value
        // replaced.
        edit = {old.Line, old.Length, std::string(NameOf(old)) + "=" + value};
        keyLine = old.Line;
    } else if (s >= 0) {
        const std::size_t pos = FSections[static_cast<std::size_t>(s)].Insert;
        edit = {pos, 0, breakBefore(pos)};
        // keyLine skips the line break that may precede the new key.
        keyLine = pos + edit.Text.size();
        edit.Text += std::string(Trimmed(key)) + "=" + value + eol;
    } else {
        const std::size_t pos = FData.size();
        edit = {pos, 0, breakBefore(pos)};
        // A blank line before the new section, unless the last line is blank.
        if (!LastLineBlank())
            edit.Text += eol;
        edit.Text += "[" + section + "]" + eol;
        keyLine = pos + edit.Text.size();
        edit.Text += std::string(Trimmed(key)) + "=" + value + eol;
    }
    std::vector<TEdit> edits{edit};
    // On a failed write Commit leaves FData as it was and the index is not touched.
    if (!Commit(fileName, edits))
        return false;

    // The offsets after the edit move; a replaced line keeps its start, an
    // inserted one pushes everything from its position on.
    const long long delta =
        static_cast<long long>(edit.Text.size()) - static_cast<long long>(edit.Length);
    auto moves = [&](std::uint32_t offset) {
        // A replaced line keeps its own start, so only offsets after Pos move; an insertion also
        // pushes offsets equal to Pos, which carries the section's Insert past the new key.
        return edit.Length > 0 ? offset > edit.Pos : offset >= edit.Pos;
    };
    for (TKey& key2 : FKeys)
        if (moves(key2.Line))
            key2.Line = static_cast<std::uint32_t>(key2.Line + delta);
    for (TSection& sec : FSections)
        if (moves(sec.Insert))
            sec.Insert = static_cast<std::uint32_t>(sec.Insert + delta);
    const std::uint32_t lineLength = static_cast<std::uint32_t>(
        (k >= 0 ? edit.Text.size() : edit.Text.size() - (keyLine - edit.Pos) - eol.size()));
    if (k >= 0) {
        FKeys[static_cast<std::size_t>(k)].Length = lineLength;
        return true;
    }
    int target = s;
    if (target < 0) {
        target = static_cast<int>(FSections.size());
        FSectionNames.emplace(platform::LowerCaseAscii(Trimmed(section)),
                              static_cast<std::uint32_t>(target));
        // The new section's Insert is the end of the file, just after the key appended with it.
        FSections.push_back({static_cast<std::uint32_t>(FData.size())});
    }
    FKeys.push_back(
        {static_cast<std::uint32_t>(keyLine), lineLength, static_cast<std::uint32_t>(target)});
    AddToSlots(static_cast<std::uint32_t>(FKeys.size() - 1));
    return true;
}

void TReviewFlags::TAdditions::Add(int section, const std::string& lowerName,
                                   const std::string& name, const std::string& line,
                                   const std::string& eol) {
    // Lines for an existing section are gathered in the order its first line arrives; new sections
    // are keyed by lower-cased name, so differently cased spellings share one header, written as
    // first given.
    if (section >= 0) {
        auto [it, fresh] = ExistingAt.try_emplace(section, Existing.size());
        if (fresh)
            Existing.emplace_back(section, std::string());
        Existing[it->second].second += line;
    } else {
        auto [it, fresh] = NewAt.try_emplace(lowerName, New.size());
        if (fresh)
            New.emplace_back(lowerName, "[" + name + "]" + eol);
        New[it->second].second += line;
    }
}

void TReviewFlags::AddLines(std::vector<TEdit>& edits, TAdditions& additions,
                            const std::string& eol) const {
    // A line added at the end of a file whose last line has no break gets one first.
    const bool endOpen = !FData.empty() && FData.back() != '\n';
    bool endBroken = false, addedAtEnd = false;
    for (auto& [s, lines] : additions.Existing) {
        const std::size_t pos = FSections[static_cast<std::size_t>(s)].Insert;
        addedAtEnd = addedAtEnd || pos == FData.size();
        // Only the first insertion at the end of the file gets that break.
        if (pos == FData.size() && endOpen && !endBroken) {
            lines.insert(0, eol);
            endBroken = true;
        }
        edits.push_back({pos, 0, std::move(lines)});
    }
    if (additions.New.empty())
        return;
    std::string text;
    if (endOpen && !endBroken)
        text += eol;
    // A blank line before each new section, unless the file is empty or ends blank.
    bool blank = !addedAtEnd && LastLineBlank();
    for (auto& [lower, lines] : additions.New) {
        if (!blank)
            text += eol;
        blank = false;
        text += lines;
    }
    // All new sections go in one edit at the end; pushed last, the stable sort keeps it after
    // other inserts at the same position.
    edits.push_back({FData.size(), 0, std::move(text)});
}

bool TReviewFlags::SetMany(const std::string& fileName,
                           const std::vector<std::pair<std::string, std::string>>& packPaths) {
    Sync(fileName);
    const std::string eol = LineBreak();
    std::vector<TEdit> edits;
    TAdditions additions;
    std::unordered_set<std::string> seen; // lower-cased "section\nkey"
    for (const auto& [pack, path] : packPaths) {
        const std::string section = Section(pack), key = Key(path);
        // A pair repeated, without regard to case, is handled once.
        if (!seen.insert(platform::LowerCaseAscii(section) + '\n' + platform::LowerCaseAscii(key))
                 .second)
            continue;
        const int s = FindSection(section);
        const int k = FindKey(s, key);
        if (k >= 0) {
            const TKey& old = FKeys[static_cast<std::size_t>(k)];
            // An existing key that does not read as true is rewritten to true in place; one
            // already true needs no edit.
            if (!ReadsTrue(LineOf(old)))
                edits.push_back({old.Line, old.Length, std::string(NameOf(old)) + "=true"});
            continue;
        }
        additions.Add(s, platform::LowerCaseAscii(Trimmed(section)), section,
                      std::string(Trimmed(key)) + "=true" + eol, eol);
    }
    if (edits.empty() && additions.Empty())
        return true;
    // Checked only once there is something to write, so a call that changes nothing succeeds even
    // on an unreadable file.
    if (FUnreadable || FTooLarge)
        return false;
    AddLines(edits, additions, eol);
    if (!Commit(fileName, edits))
        return false;
    // Many offsets may have moved, so the index is rebuilt from the new bytes.
    Index();
    return true;
}

namespace {

// The bytes as a rewrite of every line gives them: each line ends with
// `eol`, the last one too.
std::string EveryLineEnded(const std::string& data, const std::string& eol) {
    // Each line gets eol, the last one too: "a\r\nb" with "\n" gives "a\nb\n"; empty data stays
    // empty.
    std::string out;
    out.reserve(data.size() + data.size() / 32 + eol.size());
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::size_t end = data.find('\n', pos);
        if (end == std::string::npos)
            end = data.size();
        std::size_t length = end - pos;
        if (length > 0 && data[pos + length - 1] == '\r')
            --length;
        out.append(data, pos, length);
        out += eol;
        pos = end + 1;
    }
    return out;
}

} // namespace

bool TReviewFlags::WriteValues(const std::string& fileName, const std::vector<TFlagValue>& values) {
    Sync(fileName);
    // The values are taken in rounds: the edits of one round are found in
    // the bytes as the round starts, and give what writing them one by one
    // would. A key given again, or an added line after a removed one (or
    // the other way round: positions and the file's last line would differ)
    // starts the next round. Only the last round's bytes are written.
    const std::string original = FData;
    bool changed = false;
    std::size_t next = 0;
    while (next < values.size()) {
        const std::string eol = LineBreak();
        std::vector<TEdit> edits;
        TAdditions additions;
        std::unordered_set<std::string> touched; // lower-cased "section\nkey"
        bool removing = false, adding = false;
        for (; next < values.size(); ++next) {
            const TFlagValue& v = values[next];
            const std::string section = Section(v.Pack), key = Key(v.Path);
            const std::string lowerSection = platform::LowerCaseAscii(Trimmed(section));
            // A key already touched in this round ends the round; the next one sees the bytes as
            // this round left them.
            if (touched.contains(lowerSection + '\n' + platform::LowerCaseAscii(Trimmed(key))))
                break;
            const int s = FindSection(section);
            const int k = FindKey(s, key);
            if (!v.Value) {
                // Removing a key that is not there is no change.
                if (k < 0)
                    continue; // nothing to remove
                if (adding)
                    break;
                const TKey& old = FKeys[static_cast<std::size_t>(k)];
                const std::size_t lf = FData.find('\n', old.Line);
                // The removal takes the whole line with its newline, or up to the end of the file
                // for a last line without one.
                edits.push_back(
                    {old.Line, (lf == std::string::npos ? FData.size() : lf + 1) - old.Line, {}});
                removing = true;
            } else {
                // Line breaks inside a value would split it into separate lines.
                std::string value;
                for (char c : *v.Value)
                    if (c != '\r' && c != '\n')
                        value += c;
                if (k >= 0) {
                    const TKey& old = FKeys[static_cast<std::size_t>(k)];
                    // A value equal to the one in the file gives no edit.
                    if (platform::ParseIniLine(LineOf(old)).Value != value)
                        edits.push_back(
                            {old.Line, old.Length, std::string(NameOf(old)) + "=" + value});
                } else {
                    if (removing)
                        break;
                    adding = true;
                    additions.Add(s, lowerSection, section,
                                  std::string(Trimmed(key)) + "=" + value + eol, eol);
                }
            }
            touched.insert(lowerSection + '\n' + platform::LowerCaseAscii(Trimmed(key)));
        }
        // A round with nothing to change writes nothing; the loop ends or starts the next round.
        if (edits.empty() && additions.Empty())
            continue;
        if (FUnreadable || FTooLarge)
            return false;
        AddLines(edits, additions, eol);
        // Edits go into FData only; the file is written once, after the last round.
        std::string data = WithEdits(FData, edits);
        // A removed key rewrites every line, as DeleteKey does.
        FData = removing ? EveryLineEnded(data, eol) : std::move(data);
        // Re-indexing gives the next round offsets that match the new bytes.
        Index();
        changed = true;
    }
    if (!changed)
        return true;
    try {
        platform::WriteFileAtomic(fileName, FData);
    } catch (const platform::EFileError&) {
        // A failed write restores the bytes from before the first round and rebuilds their index.
        FData = original;
        Index();
        return false;
    }
    // Taking the stamp of the file just written keeps the next Sync from reading it again.
    FStamp = StampOf(fileName);
    return true;
}

std::string TReviewFlags::WithEdits(const std::string& data, std::vector<TEdit>& edits) {
    // The stable sort keeps edits at one position in the order they were pushed; the text between
    // edits is copied unchanged.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const TEdit& a, const TEdit& b) { return a.Pos < b.Pos; });
    std::size_t size = data.size();
    for (const TEdit& e : edits)
        size += e.Text.size() - e.Length;
    std::string result;
    result.reserve(size);
    std::size_t from = 0;
    for (const TEdit& e : edits) {
        result.append(data, from, e.Pos - from);
        result += e.Text;
        from = e.Pos + e.Length;
    }
    result.append(data, from, std::string::npos);
    return result;
}

bool TReviewFlags::Commit(const std::string& fileName, std::vector<TEdit>& edits) {
    std::stable_sort(edits.begin(), edits.end(),
                     [](const TEdit& a, const TEdit& b) { return a.Pos < b.Pos; });
    // A single edit is applied to FData in place, avoiding a full copy.
    if (edits.size() == 1) {
        // One line changed in place (the bytes after it move); taken back
        // when the file cannot be written.
        const TEdit& e = edits.front();
        const std::string old = FData.substr(e.Pos, e.Length);
        FData.replace(e.Pos, e.Length, e.Text);
        try {
            platform::WriteFileAtomic(fileName, FData);
        } catch (const platform::EFileError&) {
            // The write failed, so the inserted text is replaced by the old bytes, restoring
            // FData.
            FData.replace(e.Pos, e.Text.size(), old);
            return false;
        }
    } else {
        std::string data = WithEdits(FData, edits);
        try {
            platform::WriteFileAtomic(fileName, data);
        } catch (const platform::EFileError&) {
            return false;
        }
        // Several edits are built into a copy, which takes FData's place only after the write
        // succeeds.
        FData.swap(data);
    }
    // The new stamp keeps the next Sync from reading back this write.
    FStamp = StampOf(fileName);
    return true;
}

} // namespace lx::editor
