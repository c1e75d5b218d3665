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
#include <string_view>
#include <unordered_set>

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

TSRRepositoryModule* TSRRepositoryModules::Add(const std::string& name) {
    if (TSRRepositoryModule* m = GetItem(name))
        return m;
    FModules.push_back(std::make_unique<TSRRepositoryModule>(name));
    return FModules.back().get();
}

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
    if (!dof.empty())
        WriteInt("Lexivane", "xmlAutoIncValue", next, dof);
    return next;
}

TSRRepositoryItemRec TSRRepository::FindByID(int id) const {
    for (const auto& r : Items)
        if (r.ID == id)
            return r;
    return {};
}

bool TSRRepository::AddItem(const TVarNameRec& rec, bool& added) {
    added = true;
    std::string unit = BaseName(rec.UnitName);
    if (unit.find('.') == std::string::npos) {
        const std::string project = StemOf(DesignServices().GetProjectDPRFileName());
        unit += !project.empty() && SameTextAscii(unit, project) ? ".dpr" : ".pas";
    }
    TSRRepositoryItems& target = Items;
    if (TSRRepositoryModule* m = Modules.GetItem(unit))
        for (const auto& r : m->Items)
            if ((SameTextAscii(r.Name, rec.Name) && SameTextAscii(r.Value, rec.Value)) ||
                (r.UnitName.empty() && r.Name.empty() && SameTextAscii(r.Value, rec.Value))) {
                added = false;
                return true;
            }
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
    std::string out = std::to_string(Items.size()) + "|";
    auto text = [&out](const std::string& s) {
        for (char c : s) {
            out += c;
            if (c == '|')
                out += '|';
        }
        out += '|';
    };
    for (const auto& r : Items) {
        out += std::to_string(r.ResID) + "|" + std::to_string(r.ID) + "|";
        text(r.Value);
        text(r.UnitName);
        text(r.Name);
        out += r.Flag ? "1|" : "0|";
    }
    return out;
}

namespace {

// Reads the stored text. '|' is doubled inside texts and an empty text is just
// its closing '|', so "|||" after a value may be a '|' at the end of the value
// followed by a unit name, or the end of the value followed by an empty unit
// and an empty name. The whole list decides: the reader looks for a way to cut
// the text into the count of records with numbers where numbers stand, and
// takes the first in this order: unit and constant names without '|' (as real
// names are) before names holding '|'; at each '|' in a text, the end of the
// text before a doubled '|'. Whatever the writer produced reads back to a list
// that the writer turns into the same text. The search is a depth-first walk
// on an explicit stack that remembers each state known to lead nowhere, so it
// needs no recursion and visits each (position, field, record) at most once.
class TRepositoryReader {
public:
    explicit TRepositoryReader(const std::string& t) : T(t) {}

    TSRRepositoryItems Read() {
        std::size_t pos = 0;
        std::int32_t count = 0;
        if (!Number(0, count, pos))
            throw std::runtime_error("SRRepository: " + FError);
        if (count < 0)
            throw std::runtime_error("SRRepository: a negative count");
        FCount = count;
        for (bool barsInNames : {false, true}) {
            FBarsInNames = barsInNames;
            FFailed.clear();
            if (Search(pos))
                return Records();
        }
        throw std::runtime_error("SRRepository: " + FError);
    }

private:
    enum TField : std::uint8_t { ResID, ID, Value, Unit, Name, Flag };
    static bool IsText(TField f) { return f == Value || f == Unit || f == Name; }

    // A state of the walk: in field `Field` of record `Rec` at `Pos`; in a
    // text, Pos is at a '|' and `Start` is where the text began. `Term` is the
    // '|' that ended the field, once a choice has ended it.
    struct TFrame {
        std::size_t Pos;
        std::size_t Start;
        std::int32_t Rec;
        TField Field;
        std::uint8_t Next = 0; // the choice to try next
        std::size_t Term = 0;
    };

    struct TKey {
        std::size_t Pos;
        std::int32_t Rec;
        TField Field;
        bool operator==(const TKey&) const = default;
    };
    struct TKeyHash {
        std::size_t operator()(const TKey& k) const {
            return std::hash<std::size_t>()(k.Pos * 8 + k.Field) ^
                   (static_cast<std::size_t>(k.Rec) * 0x9E3779B97F4A7C15ull);
        }
    };

    // A number field from `pos`; `bar` is its closing '|'.
    bool Number(std::size_t pos, std::int32_t& v, std::size_t& next) {
        const auto bar = T.find('|', pos);
        if (bar == std::string::npos) {
            Fail(T.size(), "the stored list ends inside a field");
            return false;
        }
        const char* b = T.data() + pos;
        const char* e = T.data() + bar;
        const auto [p, ec] = std::from_chars(b, e, v);
        if (b == e || ec != std::errc() || p != e) {
            Fail(pos, "'" + std::string(b, e) + "' is not a valid integer value");
            return false;
        }
        next = bar + 1;
        return true;
    }

    // Keeps the message of the failure farthest into the text.
    void Fail(std::size_t at, std::string message) {
        if (FError.empty() || at >= FErrorAt) {
            FErrorAt = at;
            FError = std::move(message);
        }
    }

    // Pushes the state of field `f` of record `rec` at `pos` (for a text: its
    // next '|'), unless it is known to lead nowhere.
    bool Enter(std::size_t pos, std::size_t start, std::int32_t rec, TField f) {
        if (rec < FCount && IsText(f)) {
            pos = T.find('|', pos);
            if (pos == std::string::npos) {
                Fail(T.size(), "the stored list ends inside a field");
                return false;
            }
        }
        if (FFailed.count({pos, rec, f}))
            return false;
        FStack.push_back({pos, start, rec, f});
        return true;
    }

    // Enters the field after `f`, which ended with the '|' before `pos`.
    bool EnterNext(std::size_t pos, std::int32_t rec, TField f) {
        if (f == Flag)
            return Enter(pos, pos, rec + 1, ResID);
        return Enter(pos, pos, rec, static_cast<TField>(f + 1));
    }

    bool Search(std::size_t pos) {
        FStack.clear();
        if (!Enter(pos, pos, 0, ResID))
            return false;
        while (!FStack.empty()) {
            TFrame& top = FStack.back();
            if (top.Rec == FCount)
                return true;
            const TFrame cur = top;
            const std::uint8_t choice = top.Next++;
            bool entered = false;
            if (!IsText(cur.Field)) {
                std::int32_t v = 0;
                std::size_t next = 0;
                if (choice == 0 && Number(cur.Pos, v, next)) {
                    top.Term = next - 1;
                    entered = EnterNext(next, cur.Rec, cur.Field);
                }
            } else if (choice == 0) {
                // This '|' ends the text.
                top.Term = cur.Pos;
                entered = EnterNext(cur.Pos + 1, cur.Rec, cur.Field);
            } else if (choice == 1 && (cur.Field == Value || FBarsInNames) &&
                       cur.Pos + 1 < T.size() && T[cur.Pos + 1] == '|') {
                // A doubled '|' inside the text, which goes on.
                entered = Enter(cur.Pos + 2, cur.Start, cur.Rec, cur.Field);
            }
            if (entered)
                continue;
            if (choice + 1 >= (IsText(cur.Field) ? 2 : 1)) {
                FFailed.insert({cur.Pos, cur.Rec, cur.Field});
                FStack.pop_back();
            }
        }
        return false;
    }

    // The records along the stack: each field from its start to its '|'.
    TSRRepositoryItems Records() const {
        TSRRepositoryItems items(static_cast<std::size_t>(FCount));
        for (std::size_t i = 0; i + 1 < FStack.size(); ++i) {
            const TFrame& f = FStack[i];
            const TFrame& n = FStack[i + 1];
            if (n.Field == f.Field && n.Rec == f.Rec)
                continue; // a doubled '|': the text goes on
            TSRRepositoryItemRec& r = items[static_cast<std::size_t>(f.Rec)];
            const std::string_view raw(T.data() + f.Start, f.Term - f.Start);
            std::int32_t v = 0;
            switch (f.Field) {
            case ResID:
            case ID:
            case Flag:
                std::from_chars(raw.data(), raw.data() + raw.size(), v);
                if (f.Field == ResID)
                    r.ResID = v;
                else if (f.Field == ID)
                    r.ID = v;
                else
                    r.Flag = v != 0;
                break;
            case Value:
                r.Value = Unbar(raw);
                break;
            case Unit:
                r.UnitName = Unbar(raw);
                break;
            case Name:
                r.Name = Unbar(raw);
                break;
            }
        }
        return items;
    }

    static std::string Unbar(std::string_view raw) {
        std::string s;
        s.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            s += raw[i];
            if (raw[i] == '|')
                ++i; // the second of a doubled '|'
        }
        return s;
    }

    const std::string& T;
    std::int32_t FCount = 0;
    bool FBarsInNames = false;
    std::vector<TFrame> FStack;
    std::unordered_set<TKey, TKeyHash> FFailed;
    std::string FError;
    std::size_t FErrorAt = 0;
};

} // namespace

void TSRRepository::ReadFromText(const std::string& text) {
    Items = TRepositoryReader(text).Read();
}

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
        if (src[i] == '"') { // skip other string literals
            std::string ignored;
            if (!literal(ignored))
                break;
            continue;
        }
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
        const bool isDefine = src.find("#define", line) < i;
        i += macro.size();
        if (isDefine)
            continue;
        skipSpace();
        if (i >= n || src[i] != '(')
            continue;
        ++i;
        skipSpace();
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
        const std::string stem = StemOf(e.UnitName);
        e.Name = !stem.empty() && symbol.rfind(stem + "_", 0) == 0 ? symbol.substr(stem.size() + 1)
                                                                   : symbol;
        entries.push_back(std::move(e));
    }
    return entries;
}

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
    std::map<std::uint32_t, TDrcEntry> map;
    if (platform::FileExists(drcFileName))
        for (auto& e : ReadDrcMap(platform::ReadWholeFile(drcFileName)))
            map[e.ResID] = std::move(e);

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
        if (m != map.end())
            for (auto& r : Items)
                if (SameTextAscii(r.Name, m->second.Name) &&
                    SameTextAscii(BaseName(r.UnitName), BaseName(m->second.UnitName)) &&
                    r.ResID == 0)
                    rec = &r;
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
        for (const auto& decl : ScanResourceStrings(BaseName(src), platform::ReadWholeFile(src))) {
            bool added = false;
            AddItem(decl, added);
        }
    }
    if (FEditor) {
        std::vector<std::string> all;
        for (int i = 0; i < Modules.Count(); ++i)
            all.push_back(Modules.At(i)->Name);
        FEditor->UpdateModuleInfo(all);
        FEditor->OnComplete();
    }
}

} // namespace lx
