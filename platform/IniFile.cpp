/*
 * Reads and edits INI files on disk, reading the file again on every call with nothing cached.
 * Reads stream the file through ForEachLine, which hands each line to ParseIniLine and keeps only
 * what the caller collects. WriteString edits the raw bytes around one line. WriteStrings,
 * DeleteKey and DeleteSection turn the file into TLine records with Load, edit that vector and
 * write it back with Store. Every write keeps the line ending found in the file and goes through
 * WriteFileAtomic, so a failed write leaves the old file in place.
 */
#include "IniFile.h"

#include <unordered_map>

#include "Files.h"

namespace lx::platform {

namespace {

// Only spaces and tabs are trimmed, so "  a = 1\t" gives "a = 1"; any other whitespace stays part
// of a name or value.
std::string_view TrimView(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

std::string Trim(const std::string& s) {
    return std::string(TrimView(s));
}

// Calls `fn` with every line of the file as reads see it; stops when `fn`
// returns false. A missing or unreadable file has no lines.
template <class F> void ForEachLine(const std::string& fileName, F fn) {
    std::string data;
    try {
        data = ReadWholeFile(fileName);
    } catch (const EFileError&) {
        return;
    }
    // Splits on '\n' and drops one '\r' before it, so CRLF and LF files read alike; a final break
    // adds no empty line, so "a\nb\n" yields just "a" and "b".
    std::size_t pos = 0;
    while (pos < data.size()) {
        auto end = data.find('\n', pos);
        if (end == std::string::npos)
            end = data.size();
        std::size_t length = end - pos;
        if (length > 0 && data[pos + length - 1] == '\r')
            --length;
        // The views passed to `fn` point into `data` and are valid only during that call; callers
        // copy whatever they keep.
        if (!fn(ParseIniLine(std::string_view(data).substr(pos, length))))
            return;
        pos = end + 1;
    }
}

} // namespace

// The line is trimmed first, so indented headers, keys and ';' comments are recognised; a line
// whose first non-blank character is '[' is a header even when it contains '='.
TIniLine ParseIniLine(std::string_view line) {
    TIniLine l;
    const std::string_view t = TrimView(line);
    if (t.empty() || t[0] == ';')
        return l;
    if (t[0] == '[') {
        // The name runs to the first ']', trimmed, and any text after it is ignored: "[ Foo ] x"
        // names Foo. Without ']' the rest of the line is the name, and "[]" names the empty
        // string.
        const auto close = t.find(']');
        l.Kind = TIniLine::Section;
        l.Name = TrimView(
            t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return l;
    }
    // The first '=' splits name from value, so "a=b=c" is key a with value "b=c"; a line without
    // '=' counts as Other.
    const auto eq = t.find('=');
    if (eq == std::string_view::npos)
        return l;
    l.Kind = TIniLine::Key;
    l.Name = TrimView(t.substr(0, eq));
    std::string_view v = TrimView(t.substr(eq + 1));
    // Strips one pair of matching quotes only: 'x' gives x and "" gives the empty value, while "x'
    // or a lone quote stays as it is.
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        v = v.substr(1, v.size() - 2);
    l.Value = v;
    return l;
}

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}

TIniFile::TLine TIniFile::ParseLine(const std::string& text) {
    TLine l;
    // The text is stored before parsing so the views, and the name and value copied from them,
    // come from this record's own text; the kinds become 1 for a header, 2 for a key and 0 for
    // anything else.
    l.text = text;
    const TIniLine p = ParseIniLine(l.text);
    l.kind = p.Kind == TIniLine::Section ? 1 : p.Kind == TIniLine::Key ? 2 : 0;
    l.name = p.Name;
    l.value = p.Value;
    return l;
}

std::vector<TIniFile::TLine> TIniFile::Load(std::string* eol) const {
    std::vector<TLine> lines;
    std::string data;
    if (eol)
        *eol = "\r\n"; // new files use Windows line ends, which every reader takes
    try {
        data = ReadWholeFile(FFileName);
    } catch (const EFileError&) {
        return lines; // a missing or unreadable file reads as empty
    }
    // The ending is decided by the first '\n' alone: "a=1\nb=2\r\n" keeps "\n", and a file with no
    // '\n' at all keeps the default "\r\n".
    if (eol) {
        const auto lf = data.find('\n');
        *eol = (lf != std::string::npos && (lf == 0 || data[lf - 1] != '\r')) ? "\n" : "\r\n";
    }
    std::size_t pos = 0;
    while (pos < data.size()) {
        auto end = data.find('\n', pos);
        if (end == std::string::npos)
            end = data.size();
        std::string text = data.substr(pos, end - pos);
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        lines.push_back(ParseLine(text));
        pos = end + 1;
    }
    return lines;
}

// Every line, the last one included, gets `eol`, so a file that ended without a break gains one;
// an empty vector writes an empty file.
bool TIniFile::Store(const std::vector<TLine>& lines, const std::string& eol) const {
    std::string data;
    for (const auto& l : lines) {
        data += l.text;
        data += eol;
    }
    try {
        WriteFileAtomic(FFileName, data);
        return true;
    } catch (const EFileError&) {
        return false;
    }
}

// A header repeated after the first is never found here, which is why deletes and batch writes
// only touch the first section of a name.
int TIniFile::FindSection(const std::vector<TLine>& lines, const std::string& section) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == 1 && SameTextAscii(lines[i].name, section))
            return static_cast<int>(i);
    return -1;
}

// Returns the index of the next header, or lines.size() when the section runs to the end; blank
// lines and comments in between count as part of the section.
std::size_t TIniFile::SectionEnd(const std::vector<TLine>& lines, std::size_t header) {
    std::size_t i = header + 1;
    while (i < lines.size() && lines[i].kind != 1)
        ++i;
    return i;
}

// Reads scan the file's bytes without keeping its lines: a large file costs
// one buffer, not a string per line.
bool TIniFile::Read(const std::string& section, const std::string& key, std::string& value) const {
    // Keys above the first header never match, because inSection starts out false.
    bool inSection = false, found = false;
    ForEachLine(FFileName, [&](const TIniLine& l) {
        if (l.Kind == TIniLine::Section) {
            if (inSection)
                return false; // only the first section of the name is read
            inSection = SameTextAscii(l.Name, section);
        } else if (inSection && l.Kind == TIniLine::Key && SameTextAscii(l.Name, key)) {
            // The first matching key wins and its value is cut to kIniValueLimit bytes; on a miss
            // `value` is left untouched.
            value = l.Value.substr(0, kIniValueLimit);
            found = true;
            return false;
        }
        return true;
    });
    return found;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
    std::string v;
    // An existing key with an empty value returns "", not `def`.
    return Read(section, key, v) ? v : def;
}

// One key changes one line of the file's bytes (or adds one); every other
// line is written back byte for byte, so a large file costs one buffer.
bool TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    std::string data;
    try {
        data = ReadWholeFile(FFileName);
    } catch (const EFileError&) {
        data.clear(); // a missing or unreadable file reads as empty
    }
    // Same rule as Load: the first '\n' decides, and a missing file or a one-line file gets
    // "\r\n".
    const auto lf = data.find('\n');
    const std::string eol =
        (lf != std::string::npos && (lf == 0 || data[lf - 1] != '\r')) ? "\n" : "\r\n";
    // Line breaks inside a value would split it into separate lines.
    std::string clean;
    for (char c : value)
        if (c != '\r' && c != '\n')
            clean += c;
    // The place to change: a key's line [at, at + length), or a position to
    // insert at (length npos) -- after the section's last key, or after its
    // header when it has none.
    std::size_t at = std::string::npos, length = std::string::npos;
    std::string keyName;
    bool inSection = false, blankLast = true;
    std::size_t pos = 0;
    while (pos < data.size()) {
        auto end = data.find('\n', pos);
        const std::size_t next = end == std::string::npos ? data.size() : end + 1;
        if (end == std::string::npos)
            end = data.size();
        std::size_t len = end - pos;
        if (len > 0 && data[pos + len - 1] == '\r')
            --len;
        const std::string_view text = std::string_view(data).substr(pos, len);
        const TIniLine l = ParseIniLine(text);
        // When the section is absent the scan runs to the end, so blankLast then describes the
        // file's last line; it decides whether a blank line goes before a new section.
        blankLast = TrimView(text).empty();
        if (l.Kind == TIniLine::Section) {
            // The next header after the wanted section ends the scan, so later sections of the
            // same name are never looked at.
            if (inSection)
                break;
            inSection = SameTextAscii(l.Name, section);
            if (inSection)
                at = next;
        } else if (inSection && l.Kind == TIniLine::Key) {
            if (SameTextAscii(l.Name, key)) {
                // The stored value is trimmed and unquoted, so `k = "v"` already matches a write
                // of v and nothing is written, while a write of " v" differs and rewrites the
                // line.
                if (l.Value == clean)
                    return true;
                // The existing spelling of the name is kept, and only [pos, pos + len) is
                // replaced, which leaves that line's own line break in place.
                keyName = l.Name;
                at = pos;
                length = len;
                break;
            }
            // Each key of the section moves the insertion point past itself, so a new key lands
            // after the last key, ahead of any blank or comment lines that follow it.
            at = next;
        }
        pos = next;
    }
    // A line added at the end of a file whose last line has no break gets one first.
    auto breakBefore = [&](std::size_t p) {
        // For "[s]\na=1" with no final break, writing b=2 inserts at the end: the extra "\n"
        // first, then "b=2\n", giving "[s]\na=1\nb=2\n".
        return p == data.size() && !data.empty() && data.back() != '\n' ? eol : std::string();
    };
    if (length != std::string::npos) {
        data.replace(at, length, keyName + "=" + clean);
    } else if (at != std::string::npos) {
        data.insert(at, breakBefore(at) + Trim(key) + "=" + clean + eol);
    } else {
        // For "x=1" with no break, adding [s] with k=v appends "\r\n\r\n[s]\r\nk=v\r\n", one break
        // to end the line and one blank line; an empty file gets only the section. The section
        // name is written as given, while the key is trimmed.
        std::string text = breakBefore(data.size());
        if (!data.empty() && !blankLast)
            text += eol;
        data += text + "[" + section + "]" + eol + Trim(key) + "=" + clean + eol;
    }
    try {
        WriteFileAtomic(FFileName, data);
        return true;
    } catch (const EFileError&) {
        return false;
    }
}

// Each section is taken once: its keys are indexed (first match, as reads
// see them) so that thousands of keys cost one pass, and new keys go after
// its last key in the order given.
bool TIniFile::WriteStrings(const std::vector<TIniWrite>& writes) {
    // No writes: nothing is read or written.
    if (writes.empty())
        return true;
    std::string eol;
    auto lines = Load(&eol);
    bool changed = false;
    std::vector<bool> done(writes.size(), false);
    // Lower-cases ASCII letters so that map lookups ignore case, as the name comparisons elsewhere
    // do.
    auto lower = [](std::string t) {
        for (char& c : t)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return t;
    };
    auto clean = [](const std::string& value) {
        std::string r;
        for (char c : value)
            if (c != '\r' && c != '\n')
                r += c;
        return r;
    };
    for (std::size_t w = 0; w < writes.size(); ++w) {
        if (done[w])
            continue;
        const std::string& section = writes[w].Section;
        int s = FindSection(lines, section);
        // A missing section is appended at the end, after a blank line when the last line is not
        // blank, as WriteString does.
        if (s < 0) {
            if (!lines.empty() && !Trim(lines.back().text).empty())
                lines.push_back(ParseLine(""));
            lines.push_back(ParseLine("[" + section + "]"));
            s = static_cast<int>(lines.size()) - 1;
            changed = true;
        }
        const std::size_t end = SectionEnd(lines, static_cast<std::size_t>(s));
        std::unordered_map<std::string, std::size_t> keys;
        // lastKey starts at the header, so in a section without keys new keys go right after it.
        std::size_t lastKey = static_cast<std::size_t>(s);
        for (std::size_t i = static_cast<std::size_t>(s) + 1; i < end; ++i)
            if (lines[i].kind == 2) {
                // try_emplace keeps the first line of a repeated key, the one Read returns.
                keys.try_emplace(lower(lines[i].name), i);
                lastKey = i;
            }
        std::vector<TLine> added;
        std::unordered_map<std::string, std::size_t> addedKeys;
        // Every later write to the same section is handled in this pass and marked done, so each
        // section is searched and indexed once. For {s,a,1},{t,b,2},{s,a,3}, both writes to s are
        // handled first and a ends as 3.
        for (std::size_t v = w; v < writes.size(); ++v) {
            if (done[v] || !SameTextAscii(writes[v].Section, section))
                continue;
            done[v] = true;
            const std::string value = clean(writes[v].Value);
            const std::string key = lower(Trim(writes[v].Key));
            if (const auto it = keys.find(key); it != keys.end()) {
                TLine& line = lines[it->second];
                // Comparing with the parsed value skips unchanged keys; a rewritten line keeps the
                // stored name's spelling but drops any quotes or spacing it had.
                if (line.value != value) {
                    line = ParseLine(line.name + "=" + value);
                    changed = true;
                }
            } else if (const auto a = addedKeys.find(key); a != addedKeys.end()) {
                // A key added earlier in this batch is overwritten in place, so it appears once
                // with the last value.
                added[a->second] = ParseLine(added[a->second].name + "=" + value);
            } else {
                addedKeys.emplace(key, added.size());
                added.push_back(ParseLine(Trim(writes[v].Key) + "=" + value));
            }
        }
        if (!added.empty()) {
            // The insert shifts later indices, but the next section is looked up again with
            // FindSection, so no stale index is used.
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastKey + 1), added.begin(),
                         added.end());
            changed = true;
        }
    }
    // The file is rewritten only when something changed.
    return !changed || Store(lines, eol);
}

bool TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    std::string eol;
    auto lines = Load(&eol);
    const int s = FindSection(lines, section);
    // A missing section or key counts as success and writes nothing.
    if (s < 0)
        return true;
    const std::size_t end = SectionEnd(lines, static_cast<std::size_t>(s));
    for (std::size_t i = static_cast<std::size_t>(s) + 1; i < end; ++i)
        if (lines[i].kind == 2 && SameTextAscii(lines[i].name, key)) {
            // Only the first matching key of the first matching section is removed.
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            return Store(lines, eol);
        }
    return true;
}

bool TIniFile::DeleteSection(const std::string& section) {
    std::string eol;
    auto lines = Load(&eol);
    const int s = FindSection(lines, section);
    if (s < 0)
        return true;
    const std::size_t end = SectionEnd(lines, static_cast<std::size_t>(s));
    // Removes the header and every line up to the next header, comments and blank lines inside the
    // section included.
    lines.erase(lines.begin() + s, lines.begin() + static_cast<std::ptrdiff_t>(end));
    return Store(lines, eol);
}

std::vector<std::string> TIniFile::SectionNames() const {
    std::vector<std::string> names;
    ForEachLine(FFileName, [&](const TIniLine& l) {
        // Every header is listed in file order, repeated names included.
        if (l.Kind == TIniLine::Section)
            names.emplace_back(l.Name);
        return true;
    });
    return names;
}

std::vector<std::string> TIniFile::KeyNames(const std::string& section) const {
    std::vector<std::string> names;
    bool inSection = false;
    ForEachLine(FFileName, [&](const TIniLine& l) {
        if (l.Kind == TIniLine::Section) {
            // Stops at the header after the first matching section; a key repeated inside it is
            // listed each time.
            if (inSection)
                return false;
            inSection = SameTextAscii(l.Name, section);
        } else if (inSection && l.Kind == TIniLine::Key) {
            names.emplace_back(l.Name);
        }
        return true;
    });
    return names;
}

bool TIniFile::SectionExists(const std::string& section) const {
    bool found = false;
    ForEachLine(FFileName, [&](const TIniLine& l) {
        // found is set again for every line, but the scan stops at the first match, so it stays
        // true only when a header matched.
        found = l.Kind == TIniLine::Section && SameTextAscii(l.Name, section);
        return !found;
    });
    return found;
}

std::vector<TIniSection> TIniFile::ReadAll() const {
    std::vector<TIniSection> sections;
    ForEachLine(FFileName, [&](const TIniLine& l) {
        // Keys above the first header have no section to join and are dropped; values are cut as
        // Read cuts them.
        if (l.Kind == TIniLine::Section)
            sections.push_back({std::string(l.Name), {}});
        else if (l.Kind == TIniLine::Key && !sections.empty())
            sections.back().Keys.emplace_back(std::string(l.Name),
                                              std::string(l.Value.substr(0, kIniValueLimit)));
        return true;
    });
    return sections;
}

} // namespace lx::platform
