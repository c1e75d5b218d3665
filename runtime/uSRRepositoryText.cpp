// The stored text of the resource-string repository: the writer and the reader.
#include "uSRRepositoryText.h"

#include <charconv>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

namespace lx {

std::string WriteSRRepositoryText(const TSRRepositoryItems& items) {
    std::string out = std::to_string(items.size()) + "|";
    auto text = [&out](const std::string& s) {
        for (char c : s) {
            out += c;
            if (c == '|')
                out += '|';
        }
        out += '|';
    };
    for (const auto& r : items) {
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
// takes the first in this order: numbers as the writer writes them (decimal
// without leading zeros, the flag 0 or 1) before any other number; a cut that
// reads the whole text before one that leaves text after the last record
// (which is ignored); unit and constant
// names without '|' (as real names are) before names holding '|'; at each '|'
// in a text, the end of the text before a doubled '|'. Whatever the writer produced reads back to a
// list that the writer turns into the same text. The search is a depth-first walk on an explicit
// stack that remembers each state known to lead nowhere, so it needs no recursion and visits each
// (position, field, record) at most once.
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
        // A cut that takes the whole text (up to the line break that joining
        // the stored lines adds) before one that leaves text unread.
        for (bool canonical : {true, false})
            for (bool wholeText : {true, false})
                for (bool barsInNames : {false, true}) {
                    FCanonical = canonical;
                    FWholeText = wholeText;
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

    // A number field from `pos`; `next` is past its closing '|'. In the
    // canonical pass, only as the writer writes it.
    bool Number(std::size_t pos, std::int32_t& v, std::size_t& next, bool flag = false) {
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
        if (FCanonical && flag && v != 0 && v != 1) {
            Fail(pos, "'" + std::string(b, e) + "' is not a flag (0 or 1)");
            return false;
        }
        if (FCanonical && std::string_view(b, static_cast<std::size_t>(e - b)) != std::to_string(v))
            return false;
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
        if (rec == FCount && FWholeText && T.find_first_not_of("\r\n", pos) != std::string::npos)
            return false;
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
                if (choice == 0 && Number(cur.Pos, v, next, cur.Field == Flag)) {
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
    bool FWholeText = true;
    bool FCanonical = true;
    std::vector<TFrame> FStack;
    std::unordered_set<TKey, TKeyHash> FFailed;
    std::string FError;
    std::size_t FErrorAt = 0;
};

} // namespace

TSRRepositoryItems ReadSRRepositoryText(const std::string& text) {
    return TRepositoryReader(text).Read();
}

} // namespace lx
