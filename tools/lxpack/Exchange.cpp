// lxpack export and import: a model pack and a target pack as one bilingual
// file for the tools translators use (gettext PO, XLIFF 1.2 and 2.0, Qt TS),
// and the translations of such a file back into the target pack.
//
// One unit per variable of the model, its path in the '.' form as id (and as
// context), the model's text as source, the target's as translation; the
// review mark of the target (package.ini beside it) is the format's own
// "needs work" state. Every character and line break goes through unchanged.
#include "LxPack.h"

#include "engine/uReviewMarks.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Locales.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

namespace lxpack {

using namespace lx;

namespace {

// One variable as it travels between a pack pair and an exchange file: CmdExport fills it from the
// model and target, the readers fill it from a file, and CmdImport matches it to the target by
// Path.
struct TUnit {
    std::string Path;              // '.' form
    std::u16string Source, Target; // UTF-16 as in the pack
    bool Translated = false;       // a translation is given (Target may still be empty)
    bool Review = false;           // needs (re-)translation
};

std::string Utf8(const std::u16string& s) {
    return platform::Utf16ToUtf8(s);
}

// Gives an empty tag when the LCID is 0 or has no locale name; callers then leave the language
// out, or write "und" for an XLIFF source. Each '_' becomes `sep`, so a name "de_DE" with '-'
// gives "de-DE".
std::string LanguageTag(unsigned lcid, char sep) {
    std::string name = lcid ? platform::LocaleNameOfLCID(lcid) : std::string();
    if (name.empty())
        return {};
    std::replace(name.begin(), name.end(), '_', sep);
    return name;
}

// --- writing -------------------------------------------------------------------

std::string PoQuoted(const std::string& s) {
    // Escapes byte by byte over UTF-8, so bytes of 0x80 and above pass untouched and multibyte
    // characters stay whole.
    std::string r = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '\\':
            r += "\\\\";
            break;
        case '"':
            r += "\\\"";
            break;
        case '\n':
            r += "\\n";
            break;
        case '\r':
            r += "\\r";
            break;
        case '\t':
            r += "\\t";
            break;
        default:
            // Other control bytes become three-digit octal escapes, e.g. byte 0x01 as "\001",
            // which PoUnquote reads back through its octal branch.
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\%03o", c);
                r += buf;
            } else {
                r += static_cast<char>(c);
            }
        }
    }
    return r + "\"";
}

// A PO string, split after each line break the way gettext's tools write it.
std::string PoString(const std::string& keyword, const std::string& s) {
    // Each piece keeps its own trailing '\n': "a\nb" gives "a\n" and "b". A text with one piece or
    // none, including "a\n" and "", stays on the keyword line.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == '\n') {
            lines.push_back(s.substr(start, i + 1 - start));
            start = i + 1;
        }
    if (start < s.size())
        lines.push_back(s.substr(start));
    if (lines.size() <= 1)
        return keyword + " " + PoQuoted(s) + "\n";
    // The multi-line form opens with an empty string; ReadPo appends each following quoted line to
    // the same field.
    std::string r = keyword + " \"\"\n";
    for (const auto& l : lines)
        r += PoQuoted(l) + "\n";
    return r;
}

std::string ExportPo(const std::vector<TUnit>& units, const std::string& language) {
    // The revision date is taken in UTC, which is why the offset is written as a fixed +0000.
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M+0000", &tm);
    std::string header = "Project-Id-Version: language pack\n"
                         "PO-Revision-Date: " +
                         std::string(date) +
                         "\n"
                         "Last-Translator: \n"
                         "Language-Team: \n"
                         "Language: " +
                         language +
                         "\n"
                         "MIME-Version: 1.0\n"
                         "Content-Type: text/plain; charset=UTF-8\n"
                         "Content-Transfer-Encoding: 8bit\n"
                         "X-Generator: lxpack\n";
    // The header is the entry with an empty msgid and no context; ReadPo recognises it that way
    // and checks its charset.
    std::string r = "msgid \"\"\n" + PoString("msgstr", header);
    for (const TUnit& u : units) {
        r += "\n#: " + u.Path + "\n";
        // Only a translated unit gets the fuzzy flag. An untranslated one is written with an empty
        // msgstr, which ReadPo reads back as untranslated.
        if (u.Review && u.Translated)
            r += "#, fuzzy\n";
        // The path goes into msgctxt so that units with the same source text stay apart; ReadPo
        // takes the context as the path when there is one.
        r += PoString("msgctxt", u.Path);
        r += PoString("msgid", Utf8(u.Source));
        r += PoString("msgstr", u.Translated ? Utf8(u.Target) : std::string());
    }
    return r;
}

// XML text: what XML 1.0 cannot hold raises; a carriage return is written as a
// reference, since a reader turns a literal one into a line feed. `bytes`
// writes the other control characters as Qt's <byte> elements instead.
std::string XmlText(const std::u16string& text, const std::string& path, bool bytes) {
    // Only ASCII characters are escaped. Bytes of 0x80 and above are copied, so multibyte UTF-8
    // sequences come through whole.
    std::string r;
    for (char c : Utf8(text)) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '&':
            r += "&amp;";
            break;
        case '<':
            r += "&lt;";
            break;
        case '>':
            r += "&gt;";
            break;
        // The double quote is escaped as well, so one function serves both element text and
        // attribute values.
        case '"':
            r += "&quot;";
            break;
        case '\r':
            r += "&#13;";
            break;
        default:
            // Tab and line feed may stand literally. In TS mode 0x07, for instance, becomes <byte
            // value="x7"/>, which PlainText turns back into the byte through its hex branch.
            if (u < 0x20 && c != '\n' && c != '\t') {
                if (!bytes)
                    throw TFailure{path + ": holds a control character XML cannot carry"};
                char buf[32];
                std::snprintf(buf, sizeof buf, "<byte value=\"x%x\"/>", u);
                r += buf;
            } else {
                r += c;
            }
        }
    }
    return r;
}

// An attribute goes through XmlText with the value itself as the path of any error; since `bytes`
// is false, a control character raises.
std::string XmlAttr(const std::string& s) {
    return XmlText(platform::Utf8ToUtf16(s), s, false);
}

// Each unit gets a group of its own, and the trans-unit id and resname both carry the path that
// ReadXliff takes back from the id.
std::string ExportXliff12(const std::vector<TUnit>& units, const std::string& original,
                          const std::string& srcLang, const std::string& trgLang) {
    std::string r = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
                    "  <file original=\"" +
                    XmlAttr(original) + "\" datatype=\"plaintext\"" + " source-language=\"" +
                    XmlAttr(srcLang.empty() ? "und" : srcLang) + "\"" +
                    (trgLang.empty() ? "" : " target-language=\"" + XmlAttr(trgLang) + "\"") +
                    ">\n    <body>\n";
    for (const TUnit& u : units) {
        // The group names the context for tools that sort units by it (Qt's).
        r += "      <group restype=\"x-trolltech-linguist-context\" resname=\"" + XmlAttr(u.Path) +
             "\">\n";
        // approved="yes" is what Qt's tools read as finished.
        r += "        <trans-unit id=\"" + XmlAttr(u.Path) + "\" resname=\"" + XmlAttr(u.Path) +
             "\"" + (u.Translated && !u.Review ? " approved=\"yes\"" : "") +
             " xml:space=\"preserve\">\n";
        r += "          <source>" + XmlText(u.Source, u.Path, false) + "</source>\n";
        // No target element means untranslated. The state tells review from done; ReadXliff reads
        // a state beginning with "needs-" back as Review.
        if (u.Translated)
            r += std::string("          <target state=\"") +
                 (u.Review ? "needs-review-translation" : "translated") + "\">" +
                 XmlText(u.Target, u.Path, false) + "</target>\n";
        r += "        </trans-unit>\n      </group>\n";
    }
    return r + "    </body>\n  </file>\n</xliff>\n";
}

// Unit ids are counted u1, u2 and so on, and the path goes into name, which ReadXliff prefers over
// id.
std::string ExportXliff20(const std::vector<TUnit>& units, const std::string& original,
                          const std::string& srcLang, const std::string& trgLang) {
    std::string r = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\"" +
                    std::string(" srcLang=\"") + XmlAttr(srcLang.empty() ? "und" : srcLang) + "\"" +
                    (trgLang.empty() ? "" : " trgLang=\"" + XmlAttr(trgLang) + "\"") +
                    ">\n  <file id=\"f1\" original=\"" + XmlAttr(original) + "\">\n";
    int n = 0;
    for (const TUnit& u : units) {
        // Unit ids are NMTOKENs; the path goes into the name.
        r += "    <unit id=\"u" + std::to_string(++n) + "\" name=\"" + XmlAttr(u.Path) + "\">\n";
        // "initial" covers both untranslated and review units; the reader counts a unit as under
        // review only when it also has a non-empty target.
        r += std::string("      <segment state=\"") +
             (!u.Translated || u.Review ? "initial" : "translated") + "\">\n";
        r += "        <source xml:space=\"preserve\">" + XmlText(u.Source, u.Path, false) +
             "</source>\n";
        if (u.Translated)
            r += "        <target xml:space=\"preserve\">" + XmlText(u.Target, u.Path, false) +
                 "</target>\n";
        r += "      </segment>\n    </unit>\n";
    }
    return r + "  </file>\n</xliff>\n";
}

// One context per unit, named by the path, and the message id repeats it; ReadTs prefers the id
// and falls back to the context name.
std::string ExportTs(const std::vector<TUnit>& units, const std::string& srcLang,
                     const std::string& trgLang) {
    std::string r =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\"";
    if (!trgLang.empty())
        r += " language=\"" + XmlAttr(trgLang) + "\"";
    if (!srcLang.empty())
        r += " sourcelanguage=\"" + XmlAttr(srcLang) + "\"";
    r += ">\n";
    for (const TUnit& u : units) {
        r += "<context>\n    <name>" + XmlAttr(u.Path) + "</name>\n";
        r += "    <message id=\"" + XmlAttr(u.Path) + "\">\n";
        // Here `bytes` is true, so control characters go out as <byte> elements rather than
        // raising as in XLIFF.
        r += "        <source>" + XmlText(u.Source, u.Path, true) + "</source>\n";
        r += "        <translation";
        // "unfinished" marks both untranslated and review units. ReadTs tells them apart by
        // whether the translation text is empty, and export only calls a unit translated when its
        // text is non-empty.
        if (!u.Translated || u.Review)
            r += " type=\"unfinished\"";
        r += ">" + (u.Translated ? XmlText(u.Target, u.Path, true) : std::string()) +
             "</translation>\n    </message>\n</context>\n";
    }
    return r + "</TS>\n";
}

// --- reading XML ---------------------------------------------------------------

// A small XML reader for the exchange files: elements, attributes, text,
// CDATA, character and the predefined entity references; comments,
// processing instructions and the document type are skipped.
struct TXml {
    std::string Name; // local name (prefix removed); empty for a text node
    std::string Text; // of a text node
    // Attributes are kept in document order under their local names; a duplicate is kept as well,
    // and Attr returns the first.
    std::vector<std::pair<std::string, std::string>> Attrs;
    std::vector<TXml> Children;

    // Returns a pointer into Attrs, valid only as long as this node lives, or nullptr when the
    // attribute is absent.
    const std::string* Attr(const std::string& name) const {
        for (const auto& [k, v] : Attrs)
            if (k == name)
                return &v;
        return nullptr;
    }
    // Only direct children are searched, first match wins; text nodes have an empty name and never
    // match a real one.
    const TXml* Child(const std::string& name) const {
        for (const auto& c : Children)
            if (c.Name == name)
                return &c;
        return nullptr;
    }
};

// A recursive-descent reader with a single cursor P into S. It keeps references to the text and
// the file name, so both must outlive it; Document is the entry point.
class TXmlReader {
public:
    TXmlReader(const std::string& s, const std::string& file) : S(s), File(file) {}

    // A UTF-8 byte order mark is skipped, then the prolog. Exactly one root element is read, and
    // only comments, processing instructions and space may follow it.
    TXml Document() {
        if (S.compare(0, 3, "\xEF\xBB\xBF") == 0)
            P = 3;
        SkipMisc();
        if (P >= S.size() || S[P] != '<')
            Fail("no root element");
        TXml root = Element();
        SkipMisc();
        if (P < S.size())
            Fail("text after the root element");
        return root;
    }

private:
    // Every parse error names the file and the byte offset P where reading stopped.
    [[noreturn]] void Fail(const std::string& why) const {
        throw TFailure{File + ": not well-formed XML (" + why + ") at byte " + std::to_string(P)};
    }
    bool At(const char* t) const { return S.compare(P, std::char_traits<char>::length(t), t) == 0; }
    // Moves P just past the next `end`, or fails when there is none.
    void SkipTo(const char* end) {
        const std::size_t at = S.find(end, P);
        if (at == std::string::npos)
            Fail(std::string("no closing ") + end);
        P = at + std::char_traits<char>::length(end);
    }
    void SkipSpace() {
        while (P < S.size() && (S[P] == ' ' || S[P] == '\t' || S[P] == '\n' || S[P] == '\r'))
            ++P;
    }
    // Comments, processing instructions, the document type and white space.
    void SkipMisc() {
        for (;;) {
            SkipSpace();
            if (At("<?"))
                SkipTo("?>");
            else if (At("<!--"))
                SkipTo("-->");
            else if (At("<!DOCTYPE")) {
                // An internal subset is skipped only when a '[' comes before the first '>'.
                // "<!DOCTYPE TS>" has none, so it is skipped straight to '>'.
                const std::size_t open = S.find('[', P), close = S.find('>', P);
                if (open != std::string::npos && open < close)
                    P = open, SkipTo("]");
                SkipTo(">");
            } else
                return;
        }
    }
    // The prefix is dropped at the first colon, so "x:target" is read as "target". Names starting
    // with "xml:" keep theirs, so xml:space stays distinct from any other "space".
    static std::string Local(const std::string& name) {
        if (name.rfind("xml:", 0) == 0)
            return name;
        const std::size_t colon = name.find(':');
        return colon == std::string::npos ? name : name.substr(colon + 1);
    }
    // Reads up to the next delimiter without checking which characters a name may hold, and fails
    // on an empty name.
    std::string NameToken() {
        const std::size_t start = P;
        while (P < S.size() && !std::strchr(" \t\r\n/>=<\"'", S[P]))
            ++P;
        if (P == start)
            Fail("a name expected");
        return S.substr(start, P - start);
    }
    // The caller keeps cp at or below 0x10FFFF and outside the surrogates. For example 0xE9 takes
    // the two-byte branch and gives C3 A9.
    static void AppendUtf8(std::string& out, unsigned long cp) {
        char buf[8];
        std::size_t n = 0;
        if (cp < 0x80)
            buf[n++] = static_cast<char>(cp);
        else if (cp < 0x800) {
            buf[n++] = static_cast<char>(0xC0 | (cp >> 6));
            buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            buf[n++] = static_cast<char>(0xE0 | (cp >> 12));
            buf[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            buf[n++] = static_cast<char>(0xF0 | (cp >> 18));
            buf[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            buf[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
        out.append(buf, n);
    }
    // Text up to `stop`, with references replaced and line ends normalised.
    std::string CharData(char stop) {
        std::string r;
        while (P < S.size() && S[P] != stop && (stop != '<' || S[P] != '<')) {
            const char c = S[P];
            if (c == '&') {
                // A reference must close with ';' within 12 bytes of the '&', or it fails.
                const std::size_t semi = S.find(';', P);
                if (semi == std::string::npos || semi - P > 12)
                    Fail("a bad reference");
                const std::string ref = S.substr(P + 1, semi - P - 1);
                static const std::map<std::string, char> named{
                    {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
                if (auto it = named.find(ref); it != named.end())
                    r += it->second;
                else if (ref.size() > 1 && ref[0] == '#') {
                    char* end = nullptr;
                    const bool hex = ref[1] == 'x';
                    const unsigned long cp =
                        std::strtoul(ref.c_str() + (hex ? 2 : 1), &end, hex ? 16 : 10);
                    // strtoul must use up the whole reference; zero, values past 0x10FFFF and
                    // surrogates are refused. "&#13;" gives a carriage return that stays one,
                    // because only literal ones are normalised below.
                    if (*end || cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
                        Fail("a bad character reference");
                    AppendUtf8(r, cp);
                } else
                    Fail("an unknown entity &" + ref + ";");
                P = semi + 1;
            } else if (c == '\r') {
                r += '\n';
                ++P;
                if (P < S.size() && S[P] == '\n')
                    ++P;
            } else {
                r += c;
                ++P;
            }
        }
        return r;
    }
    // Called with P on '<'. Attributes are read until '>' or '/>', then the content until an end
    // tag with the same name as written.
    TXml Element() {
        ++P; // '<'
        TXml e;
        const std::string raw = NameToken();
        e.Name = Local(raw);
        for (;;) {
            SkipSpace();
            if (P >= S.size())
                Fail("unclosed start tag");
            if (S[P] == '/') {
                if (!At("/>"))
                    Fail("'/>' expected");
                P += 2;
                return e;
            }
            if (S[P] == '>') {
                ++P;
                break;
            }
            const std::string key = NameToken();
            SkipSpace();
            if (P >= S.size() || S[P] != '=')
                Fail("'=' expected");
            ++P;
            SkipSpace();
            if (P >= S.size() || (S[P] != '"' && S[P] != '\''))
                Fail("a quoted value expected");
            const char q = S[P++];
            std::string v = CharData(q);
            if (P >= S.size())
                Fail("unclosed attribute value");
            ++P;
            // The attribute value has its references resolved by CharData, stopped by the quote
            // that opened it.
            e.Attrs.emplace_back(Local(key), v);
        }
        for (;;) {
            if (P >= S.size())
                Fail("</" + raw + "> missing");
            if (At("</")) {
                P += 2;
                // The end tag is compared with the raw name, prefix included, so the two tags must
                // match as written.
                if (NameToken() != raw)
                    Fail("</" + raw + "> expected");
                SkipSpace();
                if (P >= S.size() || S[P] != '>')
                    Fail("'>' expected");
                ++P;
                return e;
            }
            if (At("<!--")) {
                SkipTo("-->");
            } else if (At("<![CDATA[")) {
                // 9 is the length of "<![CDATA[". The section becomes a text node of its own; line
                // ends are normalised, and references are left as they stand.
                P += 9;
                const std::size_t end = S.find("]]>", P);
                if (end == std::string::npos)
                    Fail("unclosed CDATA");
                TXml t;
                for (std::size_t i = P; i < end; ++i)
                    if (S[i] == '\r') {
                        t.Text += '\n';
                        if (i + 1 < end && S[i + 1] == '\n')
                            ++i;
                    } else
                        t.Text += S[i];
                e.Children.push_back(std::move(t));
                P = end + 3;
            } else if (At("<?")) {
                SkipTo("?>");
            } else if (S[P] == '<') {
                e.Children.push_back(Element());
            } else {
                TXml t;
                t.Text = CharData('<');
                e.Children.push_back(std::move(t));
            }
        }
    }

    const std::string& S;
    const std::string& File;
    std::size_t P = 0;
};

// The text of an element that holds plain text only; Qt's <byte value="xN"/>
// stands for a control character.
std::u16string PlainText(const TXml& e, const std::string& file, const std::string& path) {
    // Text children are joined as UTF-8 and converted to UTF-16 once, at the end. A <byte> value
    // may be hex with an 'x' prefix or decimal, and must lie in 1 to 0x7F. Any other element
    // raises.
    std::string r;
    for (const TXml& c : e.Children) {
        if (c.Name.empty()) {
            r += c.Text;
        } else if (c.Name == "byte" && c.Attr("value")) {
            const std::string& v = *c.Attr("value");
            char* end = nullptr;
            const bool hex = !v.empty() && v[0] == 'x';
            const unsigned long code = std::strtoul(v.c_str() + (hex ? 1 : 0), &end, hex ? 16 : 10);
            if (v.empty() || *end || code == 0 || code > 0x7F)
                throw TFailure{file + ": " + path + ": a bad <byte> value \"" + v + "\""};
            r += static_cast<char>(code);
        } else {
            throw TFailure{file + ": " + path + ": <" + c.Name +
                           "> inside a text; inline markup is not taken into a pack"};
        }
    }
    return platform::Utf8ToUtf16(r);
}

// Depth-first search that does not look inside an element once it matches; text nodes are skipped.
void FindAll(const TXml& e, const std::string& name, std::vector<const TXml*>& out) {
    for (const TXml& c : e.Children) {
        if (c.Name == name)
            out.push_back(&c);
        else if (!c.Name.empty())
            FindAll(c, name, out);
    }
}

// The version attribute picks the layout. In 2.0, units are found at any depth, and the sources
// and targets of their segment and ignorable parts are joined in order. The path comes from name,
// then id, and is otherwise empty.
std::vector<TUnit> ReadXliff(const TXml& root, const std::string& file) {
    const std::string* version = root.Attr("version");
    std::vector<TUnit> units;
    if (version && *version == "2.0") {
        std::vector<const TXml*> list;
        FindAll(root, "unit", list);
        for (const TXml* x : list) {
            TUnit u;
            const std::string* name = x->Attr("name");
            const std::string* id = x->Attr("id");
            u.Path = name ? *name : id ? *id : std::string();
            bool initial = false;
            for (const TXml& part : x->Children) {
                if (part.Name != "segment" && part.Name != "ignorable")
                    continue;
                if (const TXml* s = part.Child("source"))
                    u.Source += PlainText(*s, file, u.Path);
                if (const TXml* t = part.Child("target")) {
                    u.Target += PlainText(*t, file, u.Path);
                    u.Translated = true;
                }
                // A single "initial" segment is enough to put the whole unit under review.
                if (const std::string* st = part.Attr("state"); st && *st == "initial")
                    initial = true;
            }
            // An empty target is no translation (a pack keeps no empty texts apart).
            u.Translated = u.Translated && !u.Target.empty();
            u.Review = u.Translated && initial;
            units.push_back(std::move(u));
        }
        return units;
    }
    if (!version || *version != "1.2")
        throw TFailure{file + ": XLIFF version " + (version ? *version : "unknown") +
                       " (1.2 and 2.0 are read)"};
    std::vector<const TXml*> list;
    FindAll(root, "trans-unit", list);
    for (const TXml* x : list) {
        TUnit u;
        const std::string* id = x->Attr("id");
        // In 1.2 the id is the path, and source and target are looked for only among the
        // trans-unit's direct children.
        u.Path = id ? *id : std::string();
        if (const TXml* s = x->Child("source"))
            u.Source = PlainText(*s, file, u.Path);
        if (const TXml* t = x->Child("target")) {
            u.Target = PlainText(*t, file, u.Path);
            u.Translated = !u.Target.empty();
            const std::string* state = t->Attr("state");
            // Review is set by a state beginning with "needs-", such as the
            // "needs-review-translation" that export writes, or by "new"; "translated" and any
            // other state leave it clear.
            u.Review = u.Translated && state && (state->rfind("needs-", 0) == 0 || *state == "new");
        }
        units.push_back(std::move(u));
    }
    return units;
}

// Contexts are looked for only as direct children of the root, and messages only as direct
// children of a context.
std::vector<TUnit> ReadTs(const TXml& root, const std::string& file) {
    std::vector<TUnit> units;
    for (const TXml& context : root.Children) {
        if (context.Name != "context")
            continue;
        const TXml* name = context.Child("name");
        // "context" stands in as the path in any error raised while reading the name.
        const std::string contextName = name ? Utf8(PlainText(*name, file, "context")) : "";
        for (const TXml& m : context.Children) {
            if (m.Name != "message")
                continue;
            TUnit u;
            const std::string* id = m.Attr("id");
            u.Path = id && !id->empty() ? *id : contextName;
            if (const std::string* numerus = m.Attr("numerus"); numerus && *numerus == "yes")
                throw TFailure{file + ": " + u.Path + ": plural forms are not taken into a pack"};
            if (const TXml* s = m.Child("source"))
                u.Source = PlainText(*s, file, u.Path);
            if (const TXml* t = m.Child("translation")) {
                const std::string* type = t->Attr("type");
                // Vanished and obsolete messages are dropped whole; no unit is made for them.
                if (type && (*type == "vanished" || *type == "obsolete"))
                    continue;
                u.Target = PlainText(*t, file, u.Path);
                const bool unfinished = type && *type == "unfinished";
                // An unfinished message without a text is untranslated.
                u.Translated = !(unfinished && u.Target.empty());
                u.Review = unfinished && u.Translated;
            }
            units.push_back(std::move(u));
        }
    }
    return units;
}

// --- reading PO ----------------------------------------------------------------

std::string PoUnquote(const std::string& line, const std::string& file, int lineNo) {
    // Takes what lies between the first and the last quote on the line and resolves C-style
    // escapes in it.
    const std::size_t open = line.find('"'), close = line.rfind('"');
    if (open == std::string::npos || close == open)
        throw TFailure{file + ":" + std::to_string(lineNo) + ": a quoted string expected"};
    std::string r;
    for (std::size_t i = open + 1; i < close; ++i) {
        char c = line[i];
        if (c != '\\') {
            r += c;
            continue;
        }
        // A backslash right before the closing quote leaves the escape without its character.
        if (++i >= close)
            throw TFailure{file + ":" + std::to_string(lineNo) + ": a broken escape"};
        c = line[i];
        switch (c) {
        case 'n':
            r += '\n';
            break;
        case 't':
            r += '\t';
            break;
        case 'r':
            r += '\r';
            break;
        case 'a':
            r += '\a';
            break;
        case 'b':
            r += '\b';
            break;
        case 'f':
            r += '\f';
            break;
        case 'v':
            r += '\v';
            break;
        case '\\':
        case '"':
        case '\'':
        case '?':
            r += c;
            break;
        case 'x': {
            // At most two hex digits are taken, e.g. "\x41" gives 'A'; `h | 0x20` makes A-F lower
            // case before the subtraction.
            int v = 0, n = 0;
            while (i + 1 < close && std::isxdigit(static_cast<unsigned char>(line[i + 1])) &&
                   n < 2) {
                const char h = line[++i];
                v = v * 16 +
                    (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (h | 0x20) - 'a' + 10);
                ++n;
            }
            r += static_cast<char>(v);
            break;
        }
        default:
            if (c >= '0' && c <= '7') {
                // At most three octal digits are taken, the same width PoQuoted writes, so "\001"
                // gives byte 1.
                int v = c - '0', n = 1;
                while (n < 3 && i + 1 < close && line[i + 1] >= '0' && line[i + 1] <= '7')
                    v = v * 8 + (line[++i] - '0'), ++n;
                r += static_cast<char>(v);
            } else {
                throw TFailure{file + ":" + std::to_string(lineNo) + ": unknown escape \\" + c};
            }
        }
    }
    return r;
}

// A line-based state machine. `cur` gathers one entry, `field` points at the string that
// continuation lines extend, and `flush` turns the finished entry into a unit when the next entry
// begins, and once more at the end.
std::vector<TUnit> ReadPo(const std::string& text, const std::string& file) {
    std::vector<TUnit> units;
    struct TEntry {
        std::string Ctx, Id, Str;
        bool HasCtx = false, HasId = false, Fuzzy = false, Plural = false;
    } cur;
    std::string* field = nullptr;
    bool obsolete = false, qtContexts = false;
    // An entry with a context or a non-empty msgid becomes a unit, and a plural entry raises. An
    // entry with neither a context nor a msgid text is taken as the header when it mentions
    // charset=.
    auto flush = [&]() {
        if (cur.HasId && !obsolete) {
            if (cur.Plural)
                throw TFailure{file + ": " + (cur.HasCtx ? cur.Ctx : cur.Id) +
                               ": plural forms are not taken into a pack"};
            if (cur.HasCtx || !cur.Id.empty()) {
                TUnit u;
                u.Path = cur.HasCtx ? cur.Ctx : cur.Id;
                // Qt's tools write the context as "context|comment".
                if (qtContexts && cur.HasCtx)
                    u.Path = u.Path.substr(0, u.Path.rfind('|'));
                u.Source = platform::Utf8ToUtf16(cur.Id);
                u.Target = platform::Utf8ToUtf16(cur.Str);
                // An empty msgstr is untranslated; the fuzzy flag counts only once there is a
                // translation.
                u.Translated = !cur.Str.empty();
                u.Review = u.Translated && cur.Fuzzy;
                units.push_back(std::move(u));
            } else if (cur.Str.find("charset=") != std::string::npos) {
                qtContexts = cur.Str.find("X-Qt-Contexts: true") != std::string::npos;
                // The header: the file must be UTF-8 (or plain ASCII).
                std::string cs = cur.Str.substr(cur.Str.find("charset=") + 8);
                cs = cs.substr(0, cs.find_first_of(" \n;"));
                std::transform(cs.begin(), cs.end(), cs.begin(),
                               [](unsigned char c) { return std::tolower(c); });
                if (cs != "utf-8" && cs != "utf8" && cs != "ascii" && cs != "charset")
                    throw TFailure{file + ": charset " + cs + " (UTF-8 is read)"};
            }
        }
        // The reset also clears `field` and the obsolete flag, so the next entry starts with
        // nothing.
        cur = TEntry{};
        field = nullptr;
        obsolete = false;
    };
    int lineNo = 0;
    // The loop runs while pos is at most the size, so a last line without a line break is still
    // read. The empty piece after a final '\n' is skipped as blank.
    std::size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) {
            continue;
        }
        line = line.substr(first);
        // A comment after an entry that already has a msgid and a field ends that entry, so the
        // next entry's flags land on the new one. A line beginning with #~ is never read for
        // keywords; it flushes any pending live entry, then sets obsolete, which makes the next
        // flush drop its entry.
        if (line[0] == '#') {
            if (cur.HasId && field && line.rfind("#~", 0) != 0)
                flush();
            if (line.rfind("#,", 0) == 0 && line.find("fuzzy") != std::string::npos)
                cur.Fuzzy = true;
            if (line.rfind("#~", 0) == 0) {
                if (cur.HasId && !obsolete)
                    flush();
                obsolete = true;
            }
            continue;
        }
        // The keyword must be followed by a space, a tab or a quote, so "msgid" does not match
        // "msgid_plural"; that is why msgid can be tested first.
        auto keyword = [&](const char* k) {
            const std::size_t n = std::char_traits<char>::length(k);
            return line.compare(0, n, k) == 0 && line.size() > n &&
                   (line[n] == ' ' || line[n] == '\t' || line[n] == '"');
        };
        // A continuation line extends the field of the last keyword, and fails when no keyword has
        // opened one.
        if (line[0] == '"') {
            if (!field)
                throw TFailure{file + ":" + std::to_string(lineNo) + ": a string outside an entry"};
            *field += PoUnquote(line, file, lineNo);
        } else if (keyword("msgctxt")) {
            // A msgctxt begins a new entry, so an entry that already has its msgid is flushed
            // first.
            if (cur.HasId)
                flush();
            cur.HasCtx = true;
            field = &cur.Ctx;
            *field = PoUnquote(line, file, lineNo);
        } else if (keyword("msgid")) {
            // A msgid after a msgctxt of the same entry flushes nothing, because HasId is still
            // false.
            if (cur.HasId)
                flush();
            cur.HasId = true;
            field = &cur.Id;
            *field = PoUnquote(line, file, lineNo);
        } else if (keyword("msgid_plural")) {
            // The plural text goes into a discarded string so that its continuation lines have
            // somewhere to go; the entry itself raises when it is flushed.
            cur.Plural = true;
            field = nullptr;
            static std::string ignored;
            ignored.clear();
            field = &ignored;
        } else if (keyword("msgstr")) {
            // A later msgstr replaces the text, and continuation lines then extend it.
            field = &cur.Str;
            *field = PoUnquote(line, file, lineNo);
        } else if (line.rfind("msgstr[", 0) == 0) {
            cur.Plural = true;
            static std::string ignored;
            field = &ignored;
        } else {
            throw TFailure{file + ":" + std::to_string(lineNo) + ": not PO: " + line};
        }
    }
    flush();
    return units;
}

// The format is chosen by content. If the first character after the byte order mark and space is
// '<', the file is read as XML and the root's name decides between XLIFF and TS; anything else is
// read as PO. A failure to read the file becomes a TFailure.
std::vector<TUnit> ReadExchange(const std::string& file) {
    std::string text;
    try {
        text = platform::ReadWholeFile(file);
    } catch (const std::exception& e) {
        throw TFailure{e.what()};
    }
    std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    start = text.find_first_not_of(" \t\r\n", start);
    if (start != std::string::npos && text[start] == '<') {
        const TXml root = TXmlReader(text, file).Document();
        if (root.Name == "xliff")
            return ReadXliff(root, file);
        if (root.Name == "TS")
            return ReadTs(root, file);
        throw TFailure{file + ": <" + root.Name + "> is neither XLIFF nor TS"};
    }
    return ReadPo(text, file);
}

// Paths as the reader files a pack's items: an element holding '_' is split there.
std::string PackPath(std::string path) {
    std::replace(path.begin(), path.end(), '_', '.');
    return path;
}

// True only for items inside the pack's top-level SYSTEM child; a pack without one has no system
// items.
bool IsSystem(const TXMLTreeItem& pack, const TTree* item) {
    const TTree* system = pack.FindChild("SYSTEM");
    return system && item->IsInSubtreeOf(system);
}

} // namespace

// Options may come in any order. The first argument that does not start with '-' is the target,
// and any further such argument is refused.
int CmdExport(const std::vector<std::string>& a) {
    std::string format, modelFile, targetFile, output;
    for (std::size_t i = 1; i < a.size(); ++i) {
        if (a[i] == "--format" && i + 1 < a.size())
            format = a[++i];
        else if (a[i] == "--source" && i + 1 < a.size())
            modelFile = a[++i];
        else if (a[i] == "-o" && i + 1 < a.size())
            output = a[++i];
        else if (targetFile.empty() && a[i].rfind("-", 0) != 0)
            targetFile = a[i];
        else
            throw TUsageError{"unexpected argument '" + a[i] + "'"};
    }
    if (format.empty() || modelFile.empty() || targetFile.empty())
        throw TUsageError{"export needs --format F, --source MODEL and TARGET"};
    if (format != "po" && format != "xliff12" && format != "xliff20" && format != "ts")
        throw TUsageError{"unknown format '" + format + "' (po, xliff12, xliff20 or ts)"};
    auto model = Load(modelFile, '.');
    auto target = Load(targetFile, '.');
    std::vector<TUnit> units;
    // Every leaf of the model outside SYSTEM gives a unit, translated or not. The target's text is
    // taken only when the same path there is a leaf with non-empty text.
    model->ForEach([&](TTree* n) {
        if (n->GetCount() > 0 || IsSystem(*model, n))
            return;
        TUnit u;
        u.Path = n->GetFullName();
        u.Source = static_cast<TXMLTreeItem*>(n)->GetText();
        const auto* t = static_cast<const TXMLTreeItem*>(target->GetItem_F(u.Path));
        if (t && t->GetCount() == 0 && !t->GetText().empty()) {
            u.Target = t->GetText();
            u.Translated = true;
            // The review mark is read for this path from the target pack's marks.
            u.Review = IsMarkedForReview(targetFile, u.Path);
        }
        units.push_back(std::move(u));
    });
    // PO and TS write the target language with '_', and XLIFF writes both tags with '-'.
    const unsigned srcLcid = model->GetLCID(), trgLcid = target->GetLCID();
    std::string out;
    try {
        if (format == "po")
            out = ExportPo(units, LanguageTag(trgLcid, '_'));
        else if (format == "xliff12")
            out = ExportXliff12(units, modelFile, LanguageTag(srcLcid, '-'),
                                LanguageTag(trgLcid, '-'));
        else if (format == "xliff20")
            out = ExportXliff20(units, modelFile, LanguageTag(srcLcid, '-'),
                                LanguageTag(trgLcid, '-'));
        else
            out = ExportTs(units, LanguageTag(srcLcid, '_'), LanguageTag(trgLcid, '_'));
    } catch (const TFailure& f) {
        // A failure while writing, such as a control character XML cannot carry, is reported with
        // both pack names.
        throw TFailure{modelFile + " / " + targetFile + ": " + f.text};
    }
    // Without -o, or with "-", the result goes to standard output; otherwise it is written to the
    // file with WriteFileAtomic.
    if (output.empty() || output == "-") {
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 0;
    }
    try {
        platform::WriteFileAtomic(output, out);
    } catch (const std::exception& e) {
        throw TFailure{e.what()};
    }
    return 0;
}

// --force may stand anywhere; the two other arguments are the exchange file first and the target
// pack second.
int CmdImport(const std::vector<std::string>& a, bool force) {
    std::vector<std::string> args;
    for (std::size_t i = 1; i < a.size(); ++i) {
        if (a[i] == "--force")
            force = true;
        else
            args.push_back(a[i]);
    }
    if (args.size() != 2)
        throw TUsageError{"import needs FILE and TARGET"};
    const std::string& file = args[0];
    const std::string& targetFile = args[1];
    const std::vector<TUnit> units = ReadExchange(file);
    auto target = Load(targetFile, '.');

    // A unit names a variable of the pack, or one the model has and the pack
    // still lacks (the export lists those untranslated): a translation of it
    // creates it. A path onto a folder or through a variable, the SYSTEM items,
    // or a file sharing no variable with the pack are refused, changing nothing.
    std::vector<std::pair<TXMLTreeItem*, const TUnit*>> matched;
    std::string foreign;
    std::size_t known = 0;
    for (const TUnit& u : units) {
        const std::string path = PackPath(u.Path);
        // A unit without a path is never looked up, so it can only end up in the foreign list.
        auto* item = u.Path.empty() ? nullptr : static_cast<TXMLTreeItem*>(target->GetItem_F(path));
        if (item && item->GetCount() == 0 && !IsSystem(*target, item)) {
            matched.emplace_back(item, &u);
            ++known;
            continue;
        }
        // A path the pack lacks, outside SYSTEM: an untranslated unit is passed over, and a
        // translated one is created through AddPath. If AddPath raises, the unit is listed as
        // foreign.
        if (!item && !u.Path.empty() && u.Path.rfind("SYSTEM.", 0) != 0) {
            if (!u.Translated)
                continue;
            try {
                matched.emplace_back(AddPath(*target, targetFile, path), &u);
                continue;
            } catch (const TFailure&) {
            }
        }
        // A unit without an id is listed by its source text, since it has no path to show.
        foreign += "\n  " + (u.Path.empty() ? "(a unit without id) " + Utf8(u.Source) : u.Path);
    }
    if (!foreign.empty())
        throw TFailure{file + ": not variables of " + targetFile + "; nothing imported:" + foreign};
    // `known` counts only variables that already existed; created ones do not count. A file whose
    // every unit is new is therefore refused, while an empty file passes.
    if (known == 0 && !units.empty())
        throw TFailure{file + ": shares no variable with " + targetFile + "; nothing imported"};

    // Texts are changed in memory first. RefuseLosses is given the changed items before Save, so
    // the pack is written only after it returns.
    std::vector<const TXMLTreeItem*> changed;
    for (auto& [item, u] : matched)
        if (u->Translated && item->GetText() != u->Target) {
            item->SetText(u->Target);
            changed.push_back(item);
        }
    RefuseLosses(targetFile, target->GetEncoding(), changed, force);
    if (!changed.empty())
        Save(*target, targetFile);
    // Review marks are written after the texts are saved, and only for translated units whose mark
    // differs from the one the pack already has.
    int marked = 0, cleared = 0;
    for (auto& [item, u] : matched) {
        if (!u->Translated)
            continue;
        const std::string path = item->GetFullName();
        const bool was = IsMarkedForReview(targetFile, path);
        if (was == u->Review)
            continue;
        // If the marks cannot be written, the message says how many texts have already been saved.
        if (!SetReviewMark(targetFile, path, u->Review))
            throw TFailure{ReviewMarksFile(targetFile) + ": cannot write the review marks (" +
                           std::to_string(changed.size()) + " texts were changed)"};
        ++(u->Review ? marked : cleared);
    }
    std::printf("%s: %zu texts changed, %d marked for review, %d review marks cleared\n",
                targetFile.c_str(), changed.size(), marked, cleared);
    return 0;
}

} // namespace lxpack
