// lxpack pseudo: a made-up translation of every text of a pack, so that a
// program's forms can be checked for room before any translator starts.
// Texts grow (short ones more, as real translations do), Latin letters turn
// into accented look-alikes, brackets show where a text was cut, and an RTL
// locale turns the layout around. What the program relies on stays as it is:
// placeholders, accelerators, entities, tags, line breaks, surrounding spaces.
#include "LxPack.h"

#include "engine/uPackCodec.h"
#include "platform/CodePage.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace lxpack {

using namespace lx;

namespace {

struct TPseudoOptions {
    int Expand = 40;
    bool Accents = false, Brackets = false, Rtl = false;
};

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool IsLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x00A0;
}

// Accented look-alikes of the Latin letters (Latin-1 and Latin Extended-A).
char16_t Accented(char16_t c) {
    static const char16_t lower[] = u"àƀçđéƒĝĥîĵķĺɱñöþǫŕšţüṽŵẋýž";
    static const char16_t upper[] = u"ÀßÇĐÉƑĜĤÎĴĶĹṀÑÖÞǪŔŠŢÜṼŴẊÝŽ";
    if (c >= u'a' && c <= u'z')
        return lower[c - u'a'];
    if (c >= u'A' && c <= u'Z')
        return upper[c - u'A'];
    return c;
}

// The length of a protected piece starting at s[i] (0: an ordinary
// character): "%%", placeholders (%1, %s, %.2f, %1$s), braces ({0},
// {name}), accelerators with their letter ("&F"), "&&", entities ("&amp;",
// "&#39;"), tags ("<b>", "</a>", "<br/>").
std::size_t Protected(const std::u16string& s, std::size_t i) {
    const std::size_t n = s.size();
    const char16_t c = s[i];
    if (c == u'%' && i + 1 < n) {
        if (s[i + 1] == u'%')
            return 2;
        // printf conversions, with a position (%1$s) or without.
        std::size_t j = i + 1, d = j;
        while (d < n && IsDigit(s[d]))
            ++d;
        if (d > j && d < n && s[d] == u'$')
            j = d + 1;
        std::size_t k = j;
        while (k < n && std::u16string_view(u"-+ #0'").find(s[k]) != std::u16string::npos)
            ++k;
        while (k < n && (IsDigit(s[k]) || s[k] == u'*'))
            ++k;
        if (k < n && s[k] == u'.') {
            ++k;
            while (k < n && (IsDigit(s[k]) || s[k] == u'*'))
                ++k;
        }
        while (k < n && std::u16string_view(u"hlLqjzt").find(s[k]) != std::u16string::npos)
            ++k;
        if (k < n && std::u16string_view(u"diouxXeEfFgGaAcsp").find(s[k]) != std::u16string::npos)
            return k + 1 - i;
        // %1 to %99.
        if (IsDigit(s[i + 1]) && s[i + 1] != u'0')
            return i + 2 < n && IsDigit(s[i + 2]) ? 3 : 2;
        return 0;
    }
    if (c == u'{') {
        std::size_t k = i + 1;
        while (k < n && (IsDigit(s[k]) || IsLetter(s[k]) || s[k] == u'_'))
            ++k;
        return k > i + 1 && k < n && s[k] == u'}' ? k + 1 - i : 0;
    }
    if (c == u'&' && i + 1 < n) {
        if (s[i + 1] == u'&')
            return 2;
        std::size_t k = i + 1;
        if (s[k] == u'#')
            ++k;
        const std::size_t start = k;
        while (k < n && (IsLetter(s[k]) || IsDigit(s[k])))
            ++k;
        if (k > start && k < n && s[k] == u';')
            return k + 1 - i;
        return IsSpace(s[i + 1]) ? 0 : 2;
    }
    if (c == u'<' && i + 1 < n && (IsLetter(s[i + 1]) || s[i + 1] == u'/')) {
        const std::size_t close = s.find(u'>', i);
        return close == std::u16string::npos ? 0 : close + 1 - i;
    }
    return 0;
}

bool IsTag(const std::u16string& s, std::size_t i) {
    return s[i] == u'<';
}

// Real translations grow most on short texts.
int ExtraChars(std::size_t visible, int expand) {
    if (visible == 0 || expand <= 0)
        return 0;
    const double factor = visible <= 10   ? 2.5
                          : visible <= 20 ? 2.0
                          : visible <= 30 ? 1.5
                          : visible <= 50 ? 1.25
                                          : 1.0;
    return static_cast<int>(std::ceil(static_cast<double>(visible) * expand / 100.0 * factor));
}

std::u16string Filler(int count, bool accents) {
    static const std::u16string_view kWords = u"loremipsumdolorsitamet";
    std::u16string r;
    for (int i = 0; i < count; ++i) {
        const char16_t c = kWords[static_cast<std::size_t>(i) % kWords.size()];
        r += accents ? Accented(c) : c;
    }
    return r;
}

std::u16string Pseudo(const std::u16string& text, const TPseudoOptions& o) {
    // Leading and trailing spaces stay outside everything added.
    std::size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b]))
        ++b;
    while (e > b && IsSpace(text[e - 1]))
        --e;
    if (b == e)
        return text;
    const std::u16string core = text.substr(b, e - b);

    // Pieces: protected ones as they are, ordinary characters one by one.
    struct TPiece {
        std::u16string Text;
        bool Plain;
        bool Tag;
    };
    std::vector<TPiece> pieces;
    for (std::size_t i = 0; i < core.size();) {
        const std::size_t len = Protected(core, i);
        if (len) {
            pieces.push_back({core.substr(i, len), false, IsTag(core, i)});
            i += len;
        } else {
            pieces.push_back({std::u16string(1, core[i]), true, false});
            ++i;
        }
    }
    // The padding of each line goes after its last visible piece; brackets go
    // around the visible text, inside any tags that enclose it.
    std::u16string out;
    std::size_t firstVisible = pieces.size(), lastVisible = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k)
        if (!pieces[k].Tag) {
            if (firstVisible == pieces.size())
                firstVisible = k;
            lastVisible = k;
        }
    std::size_t lineVisible = 0, lineLast = pieces.size();
    std::vector<int> padAfter(pieces.size(), 0);
    auto endLine = [&] {
        if (lineLast < pieces.size())
            padAfter[lineLast] = ExtraChars(lineVisible, o.Expand);
        lineVisible = 0;
        lineLast = pieces.size();
    };
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const char16_t c = pieces[k].Text[0];
        if (pieces[k].Plain && (c == u'\n' || c == u'\r')) {
            endLine();
            continue;
        }
        if (pieces[k].Tag)
            continue;
        lineVisible += pieces[k].Plain ? 1 : 0;
        lineLast = k;
    }
    endLine();
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (o.Brackets && k == firstVisible)
            out += u'[';
        const TPiece& p = pieces[k];
        if (p.Plain && o.Accents)
            out += Accented(p.Text[0]);
        else
            out += p.Text;
        if (padAfter[k])
            out += Filler(padAfter[k], o.Accents);
        if (o.Brackets && k == lastVisible)
            out += u']';
    }
    return text.substr(0, b) + out + text.substr(e);
}

} // namespace

int CmdPseudo(const std::vector<std::string>& a, char sep) {
    // a: pseudo MODEL OUT [--expand N] [--accents] [--brackets] [--rtl]
    TPseudoOptions o;
    std::vector<std::string> files;
    for (std::size_t i = 1; i < a.size(); ++i) {
        if (a[i] == "--expand") {
            if (i + 1 >= a.size() || a[i + 1].empty() ||
                a[i + 1].find_first_not_of("0123456789") != std::string::npos ||
                a[i + 1].size() > 4)
                throw TUsageError{"--expand needs a percentage (0 to 9999)"};
            o.Expand = std::atoi(a[++i].c_str());
        } else if (a[i] == "--accents") {
            o.Accents = true;
        } else if (a[i] == "--brackets") {
            o.Brackets = true;
        } else if (a[i] == "--rtl") {
            o.Rtl = true;
        } else if (a[i].rfind("--", 0) == 0) {
            throw TUsageError{"unknown option '" + a[i] + "'"};
        } else {
            files.push_back(a[i]);
        }
    }
    if (files.size() != 2)
        throw TUsageError{"pseudo needs MODEL and OUT"};
    if (files[0] == files[1])
        throw TUsageError{"pseudo writes OUT beside MODEL, never over it"};
    auto pack = Load(files[0], sep);
    const TTree* system = pack->FindChild("SYSTEM");
    pack->ForEach([&](TTree* n) {
        if (n->GetCount() > 0 || !n->GetParent() || (system && n->IsInSubtreeOf(system)))
            return;
        auto* item = static_cast<TXMLTreeItem*>(n);
        item->SetText(Pseudo(item->GetText(), o));
    });
    // Accented letters need more than most code pages hold.
    pack->SetEncoding(TPackEncoding::UTF8);
    if (auto* enc = static_cast<TXMLTreeItem*>(
            pack->AddGlobalItem(std::string("SYSTEM") + sep + "ENCODING")))
        enc->SetText(platform::Utf8ToUtf16(EncodingName(TPackEncoding::UTF8)));
    // Arabic (Saudi Arabia): a locale written right to left.
    if (o.Rtl)
        pack->SetLCID(0x0401);
    Save(*pack, files[1]);
    return 0;
}

} // namespace lxpack
