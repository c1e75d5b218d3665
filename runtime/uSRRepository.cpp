// TSRRepository: resource strings of a project, their text format, the .drc
// map, the source scan, and filling the repository from a built program.
#include "uRepository.h"

#include "engine/uIni.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "uDsgProc.h"
#include "uResUtils.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <map>
#include <set>
#include <stdexcept>

namespace lx {

using platform::SameTextAscii;

namespace {

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Upper(std::string s) {
    return platform::UpperCaseAscii(std::move(s));
}

std::string ModuleKey(const std::string& name) {
    std::string k = Upper(BaseName(name));
    if (k.find('.') == std::string::npos)
        k += ".PAS";
    return k;
}

// Drops the folder and only the last extension: "lib/a.b.pas" gives "a.b".
std::string StemOf(const std::string& file) {
    std::string b = BaseName(file);
    const auto dot = b.find_last_of('.');
    return dot == std::string::npos ? b : b.substr(0, dot);
}

} // namespace

TSRRepositoryModule* TSRRepositoryModules::GetItem(const std::string& name) const {
    const std::string key = ModuleKey(name);
    TSRRepositoryModule* found = nullptr;
    for (const auto& m : FModules)
        if (ModuleKey(m->Name) == key)
            found = m.get();
    return found;
}

// Names with equal keys share one module, so adding "uMain" after "UMAIN.pas" returns that module
// and keeps its first spelling.
TSRRepositoryModule* TSRRepositoryModules::Add(const std::string& name) {
    if (TSRRepositoryModule* m = GetItem(name))
        return m;
    FModules.push_back(std::make_unique<TSRRepositoryModule>(name));
    return FModules.back().get();
}

// The floor is the largest ID in Items and in the copies every module holds.
int TSRRepository::GetNewID() {
    int m = 0;
    for (const auto& r : Items)
        m = std::max(m, r.ID);
    for (int i = 0; i < Modules.Count(); ++i)
        for (const auto& r : Modules.At(i)->Items)
            m = std::max(m, r.ID);
    const std::string dof = DesignServices().GetProjectDofFileName();
    // A stored counter below a number in use (an older or copied options
    // file) must not hand that number out again.
    const int next = std::max(ReadInt("Lexivane", "xmlAutoIncValue", m, dof), m) + 1;
    // Storing the result moves the counter past it even before the caller adds a record: largest
    // ID 7 with stored 5 gives 8, with stored 12 gives 13.
    if (!dof.empty())
        WriteInt("Lexivane", "xmlAutoIncValue", next, dof);
    return next;
}

// Matches ID, not ResID, and returns the record built by {} when none has that ID.
TSRRepositoryItemRec TSRRepository::FindByID(int id) const {
    for (const auto& r : Items)
        if (r.ID == id)
            return r;
    return {};
}

// A true result with `added` false means a matching record already sat in the unit's module;
// otherwise Items gets the record and the module a copy of it.
bool TSRRepository::AddItem(const TVarNameRec& rec, bool& added) {
    added = true;
    std::string unit = BaseName(rec.UnitName);
    if (unit.find('.') == std::string::npos) {
        const std::string project = StemOf(DesignServices().GetProjectDPRFileName());
        // A bare unit name gets .dpr when it equals the project main file's stem, ASCII case
        // ignored, else .pas: with project "Demo.dpr", "demo" becomes "demo.dpr" and "uMain"
        // becomes "uMain.pas".
        unit += !project.empty() && SameTextAscii(unit, project) ? ".dpr" : ".pas";
    }
    TSRRepositoryItems& target = Items;
    // Known already: the module holds the same constant with the same text, or a record with no
    // unit and no name whose text matches.
    if (TSRRepositoryModule* m = Modules.GetItem(unit))
        for (const auto& r : m->Items)
            if ((SameTextAscii(r.Name, rec.Name) && SameTextAscii(r.Value, rec.Value)) ||
                (r.UnitName.empty() && r.Name.empty() && SameTextAscii(r.Value, rec.Value))) {
                added = false;
                return true;
            }
    // A program string no declaration binds that has the same text is adopted, keeping its ResID
    // and ID, rather than getting a second record.
    TSRRepositoryItemRec* unbound = nullptr;
    for (auto& r : target)
        if (r.Name.empty() && r.UnitName.empty() && SameTextAscii(r.Value, rec.Value)) {
            unbound = &r;
            break;
        }
    TSRRepositoryModule* module = Modules.GetItem(unit);
    if (!module) {
        module = Modules.Add(unit);
        if (FEditor)
            FEditor->NewModule(unit);
    }
    std::vector<std::string> changed{unit};
    TSRRepositoryItemRec copy;
    if (!unbound) {
        TSRRepositoryItemRec r;
        r.ResID = 0;
        r.ID = GetNewID();
        r.Value = rec.Value;
        r.UnitName = unit;
        r.Name = rec.Name;
        r.Flag = true;
        target.push_back(r);
        copy = r;
    } else {
        // The adopted record's UnitName is empty, which GetItem keys as ".PAS" just like the
        // module named "", so its copies leave that module by ResID and that module is reported as
        // changed.
        if (TSRRepositoryModule* old = Modules.GetItem(unbound->UnitName); old && old != module) {
            const std::int32_t resID = unbound->ResID;
            std::erase_if(old->Items,
                          [&](const TSRRepositoryItemRec& x) { return x.ResID == resID; });
            changed.push_back(old->Name);
        }
        unbound->UnitName = unit;
        unbound->Name = rec.Name;
        unbound->Flag = true;
        copy = *unbound;
    }
    module->Items.push_back(copy);
    if (FEditor)
        FEditor->UpdateModuleInfo(changed);
    return true;
}

// --- text format -----------------------------------------------------------

std::string TSRRepository::WriteToText() const {
    return WriteSRRepositoryText(Items);
}

void TSRRepository::ReadFromText(const std::string& text) {
    Items = ReadSRRepositoryText(text);
}

// Breaks at CR, LF or CRLF (one break each) and always adds the last piece, so a text ending in a
// break yields a final empty line; breaks occur only where texts hold them.
QStringList TSRRepository::WriteToList() const {
    const QString text = QString::fromStdString(WriteToText());
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << line;
            line.clear();
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            continue;
        }
        line += c;
    }
    lines << line;
    return lines;
}

// An empty list clears Items instead of failing on a missing count; the closing CRLF is accepted
// by the reader after the last record.
void TSRRepository::ReadFromList(const QStringList& list) {
    if (list.isEmpty()) {
        Items.clear();
        return;
    }
    ReadFromText(list.join(QStringLiteral("\r\n")).toStdString() + "\r\n");
}

// --- source scan and map ------------------------------------------------------

// Finds LX_RESOURCESTRING(name, "text" ["more"...]) outside comments and
// reads the C++ escapes of the literal.
std::vector<TVarNameRec> ScanResourceStrings(const std::string& unitName, const std::string& src) {
    std::vector<TVarNameRec> found;
    const std::string macro = "LX_RESOURCESTRING";
    const std::size_t n = src.size();
    std::size_t i = 0;
    auto skipSpace = [&] {
        for (;;) {
            while (i < n && std::isspace(static_cast<unsigned char>(src[i])))
                ++i;
            if (i + 1 < n && src[i] == '/' && src[i + 1] == '/') {
                while (i < n && src[i] != '\n')
                    ++i;
            } else if (i + 1 < n && src[i] == '/' && src[i + 1] == '*') {
                const auto e = src.find("*/", i + 2);
                i = e == std::string::npos ? n : e + 2;
            } else {
                return;
            }
        }
    };
    // Appends the decoded characters of the literal at i and leaves i past its closing quote;
    // false when i is not at a quote or the text ends before one.
    auto literal = [&](std::string& out) {
        if (i >= n || src[i] != '"')
            return false;
        ++i;
        while (i < n && src[i] != '"') {
            char c = src[i++];
            if (c == '\\' && i < n) {
                const char e = src[i++];
                switch (e) {
                case 'n':
                    c = '\n';
                    break;
                case 'r':
                    c = '\r';
                    break;
                case 't':
                    c = '\t';
                    break;
                case '0':
                    c = '\0';
                    break;
                // At most two hex digits, letters lower-cased by OR 32: "\x41z" gives 'A' then
                // 'z', and "\x" with no digit gives a zero byte.
                case 'x': {
                    int v = 0, digits = 0;
                    while (i < n && digits < 2 &&
                           std::isxdigit(static_cast<unsigned char>(src[i]))) {
                        const char h = src[i++];
                        v = v * 16 + (h <= '9' ? h - '0' : (h | 32) - 'a' + 10);
                        ++digits;
                    }
                    c = static_cast<char>(v);
                    break;
                }
                default:
                    c = e; // \" \\ \' and the rest stand for themselves
                }
            }
            out += c;
        }
        if (i >= n)
            return false;
        ++i;
        return true;
    };
    while (i < n) {
        if (src.compare(i, 2, "//") == 0 || src.compare(i, 2, "/*") == 0) {
            skipSpace();
            continue;
        }
        // An unclosed literal ends the scan, since nothing after it can be read.
        if (src[i] == '"') { // skip other string literals
            std::string ignored;
            if (!literal(ignored))
                break;
            continue;
        }
        // Taken only where no letter, digit or '_' stands before it, so "MY_LX_RESOURCESTRING(" is
        // passed over.
        const bool atWord = src.compare(i, macro.size(), macro) == 0 &&
                            (i == 0 || !(std::isalnum(static_cast<unsigned char>(src[i - 1])) ||
                                         src[i - 1] == '_'));
        if (!atWord) {
            ++i;
            continue;
        }
        // "#define LX_RESOURCESTRING" is the macro itself, not a declaration.
        std::size_t line = src.rfind('\n', i);
        line = line == std::string::npos ? 0 : line + 1;
        // Any "#define" between line start and the match marks the line; find gives npos, above
        // any i, when there is none.
        const bool isDefine = src.find("#define", line) < i;
        i += macro.size();
        if (isDefine)
            continue;
        skipSpace();
        if (i >= n || src[i] != '(')
            continue;
        ++i;
        skipSpace();
        // The constant name is the run of letters, digits and '_'; an empty name or a missing ','
        // drops the declaration and the scan goes on from here.
        std::size_t b = i;
        while (i < n && (std::isalnum(static_cast<unsigned char>(src[i])) || src[i] == '_'))
            ++i;
        TVarNameRec r;
        r.UnitName = unitName;
        r.Name = src.substr(b, i - b);
        skipSpace();
        if (r.Name.empty() || i >= n || src[i] != ',')
            continue;
        ++i;
        skipSpace();
        bool ok = false;
        // Adjacent literals join as in C++: (SHi, "Hello, " "world") gives "Hello, world"; with no
        // literal after the comma ok stays false and nothing is kept.
        while (i < n && src[i] == '"') {
            ok = literal(r.Value);
            if (!ok)
                break;
            skipSpace();
        }
        if (ok && i < n && src[i] == ')')
            found.push_back(std::move(r));
    }
    return found;
}

std::vector<TDrcEntry> ReadDrcMap(const std::string& text) {
    std::vector<TDrcEntry> entries;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.rfind("#define ", 0) != 0)
            continue;
        const auto sp = line.find(' ', 8);
        if (sp == std::string::npos)
            continue;
        const std::string symbol = line.substr(8, sp - 8);
        std::size_t p = sp + 1;
        std::uint32_t id = 0;
        const auto [q, ec] = std::from_chars(line.data() + p, line.data() + line.size(), id);
        if (ec != std::errc())
            continue;
        TDrcEntry e{id, {}, {}};
        const auto open = line.find("/* ", static_cast<std::size_t>(q - line.data()));
        const auto close = line.rfind(" */");
        if (open != std::string::npos && close != std::string::npos && close > open)
            e.UnitName = line.substr(open + 3, close - open - 3);
        // Without a unit comment the stem is empty and the whole symbol becomes the name;
        // otherwise a leading "<stem>_" is dropped.
        const std::string stem = StemOf(e.UnitName);
        e.Name = !stem.empty() && symbol.rfind(stem + "_", 0) == 0 ? symbol.substr(stem.size() + 1)
                                                                   : symbol;
        entries.push_back(std::move(e));
    }
    return entries;
}

// One line per entry after a header comment, in the layout ReadDrcMap parses.
std::string WriteDrcMap(const std::vector<TDrcEntry>& entries) {
    std::string out = "/* Resource string identifiers of the program: generated by the build. */\n";
    for (const auto& e : entries)
        out += "#define " + StemOf(e.UnitName) + "_" + e.Name + " " + std::to_string(e.ResID) +
               " /* " + e.UnitName + " */\n";
    return out;
}

// --- filling from a built program --------------------------------------------

void TSRRepository::LoadResources(const std::string& exeFileName, const std::string& drcFileName,
                                  const std::vector<std::string>& sources) {
    DrcFileName = drcFileName;
    const TStringTable table =
        TableOfBlocks(FindStringBlocks(kProgramTableMagic, platform::ReadWholeFile(exeFileName)));
    // Keyed by ResID, so a later map line with the same number replaces an earlier one; without a
    // map file it stays empty.
    std::map<std::uint32_t, TDrcEntry> map;
    if (platform::FileExists(drcFileName))
        for (auto& e : ReadDrcMap(platform::ReadWholeFile(drcFileName)))
            map[e.ResID] = std::move(e);

    // Upper-cased file names of the scanned sources; a record whose unit is not among them lands
    // in $Share.
    std::set<std::string> scanned;
    for (const auto& s : sources)
        scanned.insert(Upper(BaseName(s)));
    const std::string project = Upper(BaseName(FProjectFileName));

    // Every string of the program, bound to its stored record where there is one.
    for (auto& r : Items)
        r.ResID = 0;
    for (const auto& [id, text] : table) {
        const std::string value = platform::Utf16ToUtf8(text);
        const auto m = map.find(id);
        TSRRepositoryItemRec* rec = nullptr;
        // Only records still at ResID 0 are candidates; among several matching the map's constant
        // and unit (folders ignored) the last one wins.
        if (m != map.end())
            for (auto& r : Items)
                if (SameTextAscii(r.Name, m->second.Name) &&
                    SameTextAscii(BaseName(r.UnitName), BaseName(m->second.UnitName)) &&
                    r.ResID == 0)
                    rec = &r;
        // Else the first unbound record with exactly the same text, but a named one only when the
        // map has no entry for this number.
        if (!rec)
            for (auto& r : Items)
                if (r.ResID == 0 && r.Value == value && (r.Name.empty() || m == map.end())) {
                    rec = &r;
                    break;
                }
        if (!rec) {
            TSRRepositoryItemRec r;
            r.ID = GetNewID();
            Items.push_back(r);
            rec = &Items.back();
        }
        rec->ResID = static_cast<std::int32_t>(id);
        rec->Value = value;
        // With a map entry the record takes its unit without folder and its constant and Flag is
        // set; without one it keeps its unit and name.
        if (m != map.end()) {
            rec->UnitName = BaseName(m->second.UnitName);
            rec->Name = m->second.Name;
            rec->Flag = true;
        }
    }
    // A record neither compiled in nor declared anywhere is gone.
    std::erase_if(Items,
                  [](const TSRRepositoryItemRec& r) { return r.ResID == 0 && r.Name.empty(); });

    Modules.Clear();
    // NewModule is sent only when Add created a module, not when the name matched an existing one.
    auto newModule = [this](const std::string& name) {
        const int before = Modules.Count();
        TSRRepositoryModule* mod = Modules.Add(name);
        if (Modules.Count() != before && FEditor)
            FEditor->NewModule(name);
        return mod;
    };
    // GetItem gives names without a dot ".PAS", so the special modules are
    // kept by pointer rather than looked up.
    TSRRepositoryModule* projectModule = newModule("$Project");
    TSRRepositoryModule* shareModule = newModule("$Share");
    TSRRepositoryModule* unbound = newModule("");
    // With sources "uMain.pas" and "Demo.dpr" and project "Demo.dpr": a record of "Demo.dpr" goes
    // to that module and to $Project, one of "System.pas" to $Share, one with no unit to the
    // module named "".
    for (const auto& r : Items) {
        if (r.UnitName.empty()) {
            unbound->Items.push_back(r);
        } else if (scanned.count(Upper(r.UnitName))) {
            newModule(r.UnitName)->Items.push_back(r);
            if (!project.empty() && Upper(r.UnitName) == project)
                projectModule->Items.push_back(r);
        } else {
            shareModule->Items.push_back(r);
        }
    }
    // Declarations the build has not compiled yet join as new strings.
    for (const auto& src : sources) {
        if (!platform::FileExists(src))
            continue;
        // Declarations already in their unit's module add nothing, one whose text matches an
        // unbound string adopts it, and any other gets a new record and ID.
        for (const auto& decl : ScanResourceStrings(BaseName(src), platform::ReadWholeFile(src))) {
            bool added = false;
            AddItem(decl, added);
        }
    }
    // The editor hears every module name once all are filled, then completion.
    if (FEditor) {
        std::vector<std::string> all;
        for (int i = 0; i < Modules.Count(); ++i)
            all.push_back(Modules.At(i)->Name);
        FEditor->UpdateModuleInfo(all);
        FEditor->OnComplete();
    }
}

} // namespace lx
