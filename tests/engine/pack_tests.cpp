// The pack tree and its file: exact bytes written, tolerant reading, encodings,
// the SYSTEM items, and safe writing.
#include "engine/uEngine.h"
#include "engine/uPackCodec.h"
#include "platform/CodePage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace lx;
using lx::test::TempDir;
using lx::test::TempDirTest;

namespace {

TXMLTreeItem* Var(TXMLTreeItem& t, const std::string& path, const std::u16string& value) {
    auto* n = static_cast<TXMLTreeItem*>(t.AddGlobalItem(path));
    n->SetText(value);
    return n;
}

std::u16string U(const std::string& utf8) {
    return platform::Utf8ToUtf16(utf8);
}

// One line per item in global-index order: "<level> <path> = <value>" for a
// leaf, "<level> <path>/" for a folder; values as UTF-8 with CR and LF shown.
std::string Dump(const TXMLTreeItem& t) {
    std::string out;
    t.ForEach([&out](TTree* n) {
        auto* item = static_cast<TXMLTreeItem*>(n);
        out += std::to_string(item->GetLevel()) + " " + item->GetFullName();
        if (item->GetCount() > 0) {
            out += "/\n";
            return;
        }
        out += " = ";
        for (char c : platform::Utf16ToUtf8(item->GetText()))
            out += c == '\r'   ? std::string("\\r")
                   : c == '\n' ? std::string("\\n")
                               : std::string(1, c);
        out += "\n";
    });
    return out;
}

std::unique_ptr<TXMLTreeItem> Read(std::string_view bytes, TPackEncoding e = TPackEncoding::ANSI) {
    auto t = std::make_unique<TXMLTreeItem>();
    t->SetKeepSystemItems(false);
    t->SetEncoding(e);
    t->Clear();
    t->OpenFromBytes(bytes, "");
    return t;
}

long long HeapInUse() {
    const struct mallinfo2 mi = mallinfo2();
    return static_cast<long long>(mi.uordblks + mi.hblkhd);
}

// Where a large pack keeps its SYSTEM items.
enum class TSystemItems { First, Last, None };

// A pack of about two megabytes in UTF8: forms of components with texts of
// Latin, Cyrillic and the marks the format escapes, one text of 300,000
// characters in the middle; with `longLater`, the items of the second half
// hold texts of thousands of characters, unlike the first half's. SYSTEM
// items first or last hold the LCID and ENCODING; None leaves them out.
void FillLargePack(TXMLTreeItem& t, bool longLater, TSystemItems system) {
    if (system == TSystemItems::First)
        t.SetLCID(0x0419);
    const std::u16string words[] = {u"Open", U("Открыть файл"), u"a < b & c", U("Ошибка: %s"),
                                    u"Cancel >"};
    auto text = [&words](std::size_t i, std::size_t length) {
        std::u16string r;
        for (std::size_t w = i; r.size() < length; ++w)
            r += words[w % 5] + u" ";
        r.resize(length);
        return r;
    };
    constexpr std::size_t kForms = 400;
    for (std::size_t f = 0; f < kForms; ++f) {
        const std::string form = "fForm" + std::to_string(f) + "_";
        const bool later = longLater && f >= kForms / 2;
        for (std::size_t c = 0; c < (later ? 2 : 40); ++c) {
            const std::string component =
                form + "btn" + std::to_string(c % 25) + "x" + std::to_string(c) + "_";
            Var(t, component + "Caption", text(f + c, later ? 4000 + c : 5 + (f * c) % 60));
            if (c % 3 == 0)
                Var(t, component + "Hint", text(f * c, 20));
        }
        if (f == kForms / 3)
            Var(t, form + "Help", text(f, 300000));
    }
    if (system == TSystemItems::Last)
        t.SetLCID(0x0419);
}

} // namespace

TEST(PackWrite, ExactBytesOfTheGrammar) {
    TXMLTreeItem t;
    Var(t, "A", u"x");
    Var(t, "B_C", u"y");
    EXPECT_EQ(t.SaveToBytes(), "<A>x</A>\r<B>\r  <C>y</C>\r</B>\r");

    // Deeper levels, an empty leaf, and a folder that also has a value (never written).
    TXMLTreeItem d;
    Var(d, "f_g_h", u"1");
    Var(d, "f_e", u"");
    static_cast<TXMLTreeItem*>(d.GetItem_F("f"))->SetText(u"ignored");
    EXPECT_EQ(d.SaveToBytes(), "<f>\r  <g>\r    <h>1</h>\r  </g>\r  <e></e>\r</f>\r");
    EXPECT_EQ(TXMLTreeItem().SaveToBytes(), "");
}

TEST(PackWrite, TheUtf8ExamplePackByteForByte) {
    TXMLTreeItem t;
    t.SetEncoding(TPackEncoding::UTF8);
    t.SetLCID(1049);
    Var(t, "fMain_Caption", U("Главное окно"));
    Var(t, "fMain_btnOK_Caption", u"OK");
    Var(t, "fMain_lblInfo_Caption", u"a < b");
    Var(t, "resourcestring_1", U("Имя файла"));
    const std::string expected = "<SYSTEM>\r"
                                 "  <ENCODING>UTF8</ENCODING>\r"
                                 "  <LCID>$0419</LCID>\r"
                                 "</SYSTEM>\r"
                                 "<fMain>\r"
                                 "  <Caption>Главное окно</Caption>\r"
                                 "  <btnOK>\r"
                                 "    <Caption>OK</Caption>\r"
                                 "  </btnOK>\r"
                                 "  <lblInfo>\r"
                                 "    <Caption>a &lt; b</Caption>\r"
                                 "  </lblInfo>\r"
                                 "</fMain>\r"
                                 "<resourcestring>\r"
                                 "  <1>Имя файла</1>\r"
                                 "</resourcestring>\r";
    EXPECT_EQ(t.SaveToBytes(), expected);

    TXMLTreeItem back;
    back.OpenFromBytes(expected, "");
    EXPECT_EQ(back.GetEncoding(), TPackEncoding::UTF8);
    EXPECT_EQ(back.GetLCID(), 1049u);
    EXPECT_EQ(back.GetItemValue_("fMain_Caption"), U("Главное окно"));
    EXPECT_EQ(back.SaveToBytes(), expected);
}

// Each value in each encoding: the bytes written, and the value read back.
TEST(PackValues, EncodeAndDecodeInEveryEncoding) {
    struct TCase {
        TPackEncoding enc;
        std::u16string value;
        std::string bytes;
    } cases[] = {
        {TPackEncoding::ANSI, u"a<b>", "a&lt;b&gt;"},
        {TPackEncoding::UTF8, u"a<b>", "a&lt;b&gt;"},
        {TPackEncoding::HTML, u"a<b>", "a&lt;b&gt;"},
        {TPackEncoding::ANSI, U("Привет"), "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {TPackEncoding::UTF8, U("Привет"), "Привет"},
        {TPackEncoding::HTML, u"\u0416", "&#1046;"},
        {TPackEncoding::HTML, u"\u4E2D", "&#20013;"},
        {TPackEncoding::HTML, u"x\u0416y", "x&#1046;y"},
        {TPackEncoding::ANSI, u"  lead\r\nline", "  lead\r\nline"},
        {TPackEncoding::UTF8, u"a & b", "a & b"}, // '&' itself is not escaped
        {TPackEncoding::UTF8, u"\U0001F600", "\xF0\x9F\x98\x80"},
        {TPackEncoding::HTML, u"\U0001F600", "&#55357;&#56832;"},
        // In HTML a literal "&#" is written with its '&' as a reference.
        {TPackEncoding::HTML, u"&#65; & #", "&#38;#65; & #"},
        {TPackEncoding::UTF8, u"&#65;", "&#65;"},
        // In HTML what the code page (1251) lacks is a reference, not '?'.
        {TPackEncoding::HTML, U("Größe"), "Gr&#246;&#223;e"},
        {TPackEncoding::HTML, U("Größe Ж «"), "Gr&#246;&#223;e &#1046; \xAB"},
        // A literal escape mark keeps its '&' as a reference; any other '&' stays.
        {TPackEncoding::HTML, u"{TIME:&lt;format&gt;}", "{TIME:&#38;lt;format&#38;gt;}"},
        {TPackEncoding::HTML, u"&File &amp; &lt &l<", "&File &amp; &lt &l&lt;"},
        {TPackEncoding::HTML, u"a<&lt;>", "a&lt;&#38;lt;&gt;"},
    };
    for (const auto& c : cases) {
        TXMLTreeItem t;
        t.SetEncoding(c.enc);
        t.Clear();
        Var(t, "v", c.value);
        const std::string file = t.SaveToBytes();
        EXPECT_EQ(file, "<v>" + c.bytes + "</v>\r") << EncodingName(c.enc);
        auto back = Read(file, c.enc);
        EXPECT_EQ(back->GetItemValue_("v"), c.value) << EncodingName(c.enc) << " " << c.bytes;
    }
}

// What each encoding cannot store, as the editor and lxpack report it before
// a save: the distinct characters that would come back as others.
TEST(PackValues, UnstorableCharactersPerEncoding) {
    struct TCase {
        TPackEncoding enc;
        std::u16string text;
        std::u16string lost;
    } cases[] = {
        {TPackEncoding::ANSI, U("Größe, größer"), U("öß")},
        {TPackEncoding::ANSI, U("Привет, <b> & \"x\""), u""},
        {TPackEncoding::ANSI, U("ü😀ü"), U("ü😀")},
        {TPackEncoding::ANSI, U("مرحبا مرحبا"), U("مرحبا")},
        {TPackEncoding::UTF8, U("Größe 😀 مرحبا"), u""},
        {TPackEncoding::UTF8, std::u16string(u"a") + char16_t(0xD800) + u"b",
         std::u16string(1, char16_t(0xD800))},
        {TPackEncoding::HTML, U("Größe 😀 مرحبا"), u""},
        {TPackEncoding::HTML, std::u16string(1, char16_t(0xDC00)), u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnstorableChars(c.text, c.enc), c.lost)
            << EncodingName(c.enc) << " " << platform::Utf16ToUtf8(c.text);
        EXPECT_EQ(IsStorable(c.text, c.enc), c.lost.empty()) << EncodingName(c.enc);
    }
    EXPECT_FALSE(HasUnstorableEscapes(u"{TIME:&lt;format&gt;}", TPackEncoding::HTML));
    EXPECT_TRUE(IsStorable(u"{TIME:&lt;format&gt;} &#60; &", TPackEncoding::HTML));
    // A literal escape mark comes back as '<' / '>' in ANSI and UTF8.
    for (TPackEncoding e : {TPackEncoding::ANSI, TPackEncoding::UTF8}) {
        EXPECT_TRUE(HasUnstorableEscapes(u"{TIME:&lt;format&gt;}", e));
        EXPECT_TRUE(HasUnstorableEscapes(u"a &gt; b", e));
        EXPECT_FALSE(IsStorable(u"a &gt; b", e));
        EXPECT_FALSE(HasUnstorableEscapes(u"&File &amp; <b> &#60; &lt", e));
        EXPECT_TRUE(IsStorable(u"&File &amp; <b> &lt", e));
    }
}

// A multi-byte ANSI code page (932, Shift-JIS): a character below 256 that it
// holds stays bytes, one it lacks becomes a reference in HTML and is reported
// for ANSI.
TEST(PackValues, MultiByteCodePageKeepsWhatItCannotHoldInHtml) {
    const char* old = std::getenv("LX_ANSI_CODEPAGE");
    const std::string saved = old ? old : "";
    setenv("LX_ANSI_CODEPAGE", "932", 1);
    const std::u16string text = U("°ö 日 &lt;");
    std::string html;
    EncodeValueAppend(text, TPackEncoding::HTML, html);
    EXPECT_EQ(html, "\x81\x8B&#246; &#26085; &#38;lt;");
    EXPECT_EQ(DecodeValue(html, TPackEncoding::HTML), text);
    EXPECT_EQ(UnstorableChars(text, TPackEncoding::ANSI), U("ö"));
    EXPECT_EQ(UnstorableChars(text, TPackEncoding::HTML), u"");
    if (old)
        setenv("LX_ANSI_CODEPAGE", saved.c_str(), 1);
    else
        unsetenv("LX_ANSI_CODEPAGE");
}

TEST(PackValues, ReaderDecodingRules) {
    struct TCase {
        TPackEncoding enc;
        std::string bytes;
        std::u16string value;
    } cases[] = {
        {TPackEncoding::ANSI, "&lt;", u"<"}, // the text "&lt;" always comes back as '<'
        {TPackEncoding::UTF8, "&lt;b&gt;&amp;", u"<b>&amp;"},
        {TPackEncoding::HTML, "&#65;", u"A"},   // at the very end: five bytes remain
        {TPackEncoding::HTML, "&#9;", u"&#9;"}, // only four remain: kept as text
        {TPackEncoding::HTML, "x&#9;", u"x&#9;"},
        {TPackEncoding::HTML, "&#9;x", u"\tx"},
        {TPackEncoding::HTML, "&#12345678;", u"&#12345678;"}, // ';' too far
        {TPackEncoding::HTML, "&#abc;x", u"&#abc;x"},         // not a number: literal
        // Escape marks are read only where the bytes hold them: a '&' that a
        // reference gives is a character of the text.
        {TPackEncoding::HTML, "&#38;lt;", u"&lt;"},
        {TPackEncoding::HTML, "&#38;gt;&lt;&gt;x&#38;#60;", u"&gt;<>x&#60;"},
        {TPackEncoding::HTML, "&l&#116;;", u"&lt;"},
        {TPackEncoding::HTML, "&#65601;", u"A"}, // low 16 bits
        {TPackEncoding::HTML, "\xC0&#1046;", u"\u0410\u0416"},
        {TPackEncoding::ANSI, "\xE0\xE1", u"\u0430\u0431"},
        // Invalid UTF-8: one U+FFFD per maximal invalid subsequence.
        {TPackEncoding::UTF8,
         "a\xFF"
         "b",
         u"a\uFFFDb"},
        {TPackEncoding::UTF8, "\xE2\x82", u"\uFFFD"}, // truncated sequence
        {TPackEncoding::UTF8, "\xE2\x82x", u"\uFFFDx"},
        {TPackEncoding::UTF8, "\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong form
        {TPackEncoding::UTF8, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
        {TPackEncoding::UTF8, "\x80\x80", u"\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeValue(c.bytes, c.enc), c.value) << EncodingName(c.enc) << " " << c.bytes;
        auto t = Read("<v>" + c.bytes + "</v>\r", c.enc);
        EXPECT_EQ(t->GetItemValue_("v"), c.value) << c.bytes;
    }
}

// The writer and reader take runs of plain characters several at a time: a
// character that needs care at every position of a longer value, against the
// encoding rules applied one character at a time.
TEST(PackValues, EveryPositionOfALongValue) {
    const platform::TCodePage& cp = platform::AnsiCodePage();
    auto escape = [](const std::string& b) {
        std::string r;
        for (char c : b)
            r += c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
        return r;
    };
    auto unescape = [](std::u16string t) {
        for (const auto& [mark, c] : {std::pair{u"&lt;", u"<"}, std::pair{u"&gt;", u">"}})
            for (std::size_t at; (at = t.find(mark)) != std::u16string::npos;)
                t.replace(at, 4, c);
        return t;
    };
    auto html = [&](const std::u16string& v) {
        std::string r;
        for (std::size_t i = 0; i < v.size(); ++i) {
            const char16_t c = v[i];
            const std::u16string_view rest = std::u16string_view(v).substr(i + 1);
            char b = 0;
            if (c >= 256 || !cp.EncodeChar(c, b) ||
                (c == u'&' &&
                 (rest.starts_with(u"#") || rest.starts_with(u"lt;") || rest.starts_with(u"gt;"))))
                r += "&#" + std::to_string(unsigned(c)) + ";";
            else
                r += escape(std::string(1, b));
        }
        return r;
    };
    const std::u16string fillers[] = {
        u"abcdefghijklmnopqrstuvwxyz0123456789",
        U("ЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзий"),
        U("a Жb Зc Иd Йe Кf Лg Мh Нi Оj Пk Рl С"),
    };
    const std::u16string specials[] = {u"<",   u">",    u"&",   u"&lt;", u"&gt",  u"&#",
                                       U("ü"), U("中"), U("😀"), u"\r\n", U("«Ж»")};
    for (const std::u16string& filler : fillers)
        for (const std::u16string& special : specials)
            for (std::size_t at = 0; at <= 20; ++at) {
                const std::u16string value = filler.substr(0, at) + special + filler.substr(at);
                const std::string expected[] = {escape(cp.Encode(value)),
                                                escape(platform::Utf16ToUtf8(value)), html(value)};
                for (TPackEncoding e :
                     {TPackEncoding::ANSI, TPackEncoding::UTF8, TPackEncoding::HTML}) {
                    const std::string& bytes = expected[static_cast<int>(e)];
                    TXMLTreeItem t;
                    t.SetKeepSystemItems(false);
                    t.SetEncoding(e);
                    t.Clear();
                    Var(t, "v", value);
                    const std::string file = t.SaveToBytes();
                    ASSERT_EQ(file, "<v>" + bytes + "</v>\r")
                        << EncodingName(e) << " at " << at << " " << platform::Utf16ToUtf8(value);
                    const std::u16string back = e == TPackEncoding::HTML ? value
                                                : e == TPackEncoding::UTF8
                                                    ? unescape(platform::Utf8ToUtf16(bytes))
                                                    : unescape(cp.Decode(bytes));
                    ASSERT_EQ(Read(file, e)->GetItemValue_("v"), back)
                        << EncodingName(e) << " at " << at << " " << platform::Utf16ToUtf8(value);
                }
            }
}

TEST(PackValues, AnsiBytesSurviveAReadAndWrite) {
    // Every byte but the three the format uses, including 0x98, which the
    // Cyrillic code page leaves undefined.
    std::string value;
    for (int b = 1; b < 256; ++b)
        if (b != '<' && b != '>' && b != '&')
            value += static_cast<char>(b);
    const std::string file = "<v>" + value + "</v>\r";
    auto t = Read(file, TPackEncoding::ANSI);
    EXPECT_EQ(t->SaveToBytes(), file);
}

// Same-named siblings keep only their last, at every level, and names that
// differ in any one byte (or only in length) stay apart.
TEST(PackRead, DuplicateSiblingsAndNamesThatDifferLate) {
    const std::string names[] = {"a",
                                 "ab",
                                 "abc",
                                 "abd",
                                 "abcd",
                                 "abce",
                                 "abcdefgh",
                                 "abcdefgi",
                                 "abcdefghijklmnop",
                                 "abcdefghijklmnoq",
                                 "Xbcdefghijklmnop",
                                 "abcdefghijklmnopqrstu",
                                 "abcdefghijklmnopqrstv",
                                 std::string("ab\0", 3),
                                 std::string("a\0b", 3)};
    std::string file = "<f>";
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < std::size(names); ++i)
            file += "<" + names[i] + ">" + std::to_string(pass * 100 + i) + "</" + names[i] + ">";
    file += "<g><x>1</x><y>2</y><x>3</x></g></f><f><h>4</h></f>";
    auto t = Read(file);
    ASSERT_EQ(t->GetCount(), 1);
    const TXMLTreeItem* f = t->Item(0);
    ASSERT_EQ(f->GetCount(), 1); // the second <f> replaced the first
    EXPECT_EQ(f->Item(0)->GetName(), "h");

    std::string inner;
    for (std::size_t i = 0; i < std::size(names); ++i)
        inner += "<" + names[i] + ">" + std::to_string(i) + "</" + names[i] + ">";
    auto u = Read("<f>" + inner + inner + "<g><x>1</x><y>2</y><x>3</x></g></f>");
    const TXMLTreeItem* g = u->Item(0);
    ASSERT_EQ(static_cast<std::size_t>(g->GetCount()), std::size(names) + 1);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(g->Item(static_cast<int>(i))->GetName(), names[i]);
        EXPECT_EQ(std::u16string(g->Item(static_cast<int>(i))->GetText()), U(std::to_string(i)));
    }
    const TXMLTreeItem* inner2 = g->Item(static_cast<int>(std::size(names)));
    ASSERT_EQ(inner2->GetCount(), 2);
    EXPECT_EQ(inner2->Item(0)->GetName(), "y");
    EXPECT_EQ(std::u16string(inner2->Item(1)->GetText()), u"3");
}

TEST(PackRead, TolerantStructure) {
    struct TCase {
        std::string file;
        std::string dump;
    } cases[] = {
        {"<a><b>1</b><b>2</b></a>", "1 a/\n2 a_b = 2\n"},
        {"<x_y>v</x_y>\r", "1 x/\n2 x_y = v\n"},
        // Whitespace and text between tags of an element with children are ignored.
        {"junk<a>\r\n  text <b>1</b>\n\n</a>\r\ntrailing", "1 a/\n2 a_b = 1\n"},
        // The end tag's name is not compared with the start tag's.
        {"<a>1</zzz><b>2</b>", "1 a = 1\n1 b = 2\n"},
        // Everything up to the next '<' is the value, line breaks included.
        {"<a> x \r\n y\n</a>", "1 a =  x \\r\\n y\\n\n"},
        // A stray end tag ends the file.
        {"<a>1</a></b><c>2</c>", "1 a = 1\n"},
        {"<a></a>", "1 a = \n"},
        // Spaces belong to the name.
        {"< a b >1</ a b >", "1  a b  = 1\n"},
        // Same-named siblings are resolved before compound names are expanded,
        // so an item moved into a folder is not deleted with a duplicate of it.
        {"<a></a>\r<a></a>\r<a_n>x</a_n>\r<a_n>y</a_n>\r", "1 a/\n2 a_n = y\n"},
        // A part starting with '/' is never split off (it would be written as an end tag).
        {"<a_/b>x</a_/b>\r", "1 a_/b = x\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dump(*Read(c.file)), c.dump) << c.file;
}

TEST(PackRead, MalformedFilesRaiseTheParseErrorWithAnOffset) {
    struct TCase {
        std::string file;
        std::size_t offset;
    } cases[] = {
        {"<a>text", 0},         // no '<' after the start tag
        {"<a", 0},              // no '>' after the start tag
        {"<", 0},               // ends right after '<'
        {"<a>1<", 0},           // fewer than two bytes after the next '<'
        {"<a><b>1</b>", 11},    // ends while an element with children is open
        {"<a><b>1</b></a", 11}, // the end tag lacks its '>'
        {"<a>1</a", 4},
        {"just text", 9},
        {"\r\n", 2},
        {"<a</b>\r<c>y</c>\r", 0}, // a '<' inside a start tag
        {"<f>\r  <a<b>1</b>\r</f>", 6},
        // A stray end tag before the first element: read as an empty pack,
        // the next save would delete every item that follows it.
        {"</a>x</b>", 0},
        {"\r\n </x>\r<a>1</a>\r<b>2</b>\r", 3},
    };
    for (const auto& c : cases) {
        TXMLTreeItem t;
        t.SetKeepSystemItems(false);
        try {
            t.OpenFromBytes(c.file, "");
            ADD_FAILURE() << "accepted " << c.file;
        } catch (const EXMLParseError& e) {
            EXPECT_STREQ(e.what(), "XML parse error!");
            EXPECT_EQ(e.Offset(), c.offset) << c.file;
        }
    }
}

// A stray end tag after the first element ends the top level (the reader is
// tolerant); the offset of one that hides more than blanks is kept, so that a
// tool can report the items the next save would lose.
TEST(PackRead, IgnoredTextAfterAStrayEndTagIsReported) {
    const std::size_t none = TXMLTreeItem::npos;
    struct TCase {
        std::string file;
        std::size_t ignored;
    } cases[] = {
        {"<a>1</a></b><c>2</c>", 8},
        {"<a>1</a>\r<x>\r  <b>1</b>\r</x>\r</y>\rtext", 29},
        {"<a>1</a>\r</b>\r\n \t", none},
        {"<a>1</a>\r", none},
        {"<a>1</a></b", none},
        {"<a>1</a></b x", none}, // an unfinished end tag hides nothing
    };
    for (const auto& c : cases)
        for (bool keepSystem : {false, true}) {
            TXMLTreeItem t;
            t.SetKeepSystemItems(keepSystem);
            t.OpenFromBytes(c.file, "");
            EXPECT_EQ(t.GetIgnoredTailOffset(), c.ignored) << c.file;
            EXPECT_EQ(t.GetItemValue_("a"), u"1") << c.file;
            // A clean read clears it.
            t.OpenFromBytes("<a>1</a>", "");
            EXPECT_EQ(t.GetIgnoredTailOffset(), none) << c.file;
        }
}

TEST(PackRead, AfterAParseErrorTheTreeKeepsWhatWasRead) {
    // Without the SYSTEM items the tree keeps the items read before the error.
    TXMLTreeItem t;
    t.SetKeepSystemItems(false);
    EXPECT_THROW(t.OpenFromBytes("<a>1</a><b><c>2</c>", "x.lng"), EXMLParseError);
    EXPECT_EQ(t.GetItemValue_("a"), u"1");
    EXPECT_EQ(t.GetItemValue_("b_c"), u"2");
    EXPECT_EQ(t.GetFileName(), ""); // the read did not complete

    // With them, the encoding probe fails first and the tree is untouched.
    TXMLTreeItem k;
    Var(k, "old", u"kept");
    EXPECT_THROW(k.OpenFromBytes("<a>1</a><b><c>2</c>", "x.lng"), EXMLParseError);
    EXPECT_EQ(Dump(k), "1 old = kept\n");

    // A fresh tree read in one pass: an error inside a tag, after same-named
    // siblings were read at two levels, leaves it empty.
    TXMLTreeItem f;
    EXPECT_THROW(f.OpenFromBytes("<a>1</a><a>2</a><b><c>3</c><c>4</c><d", "x.lng"), EXMLParseError);
    EXPECT_EQ(f.GetCount(), 0);
}

// Large packs: the reader sizes the rest of the tree from what it has read.
// In every encoding, with the SYSTEM items first, last or missing, with a
// first part like or unlike the rest, the pack comes back whole, the tree
// takes about the memory of a copy made item by item (no block reserved far
// beyond what the texts need, none left behind half used), reading into a
// tree that holds items keeps them, and a file cut short is refused.
TEST(PackRead, LargePacksReadWholeInTheMemoryTheyNeed) {
    struct TCase {
        bool LongLater;
        TSystemItems System;
        const char* Shape;
    };
    const TCase cases[] = {{false, TSystemItems::First, "even, SYSTEM first"},
                           {false, TSystemItems::Last, "even, SYSTEM last"},
                           {false, TSystemItems::None, "even, no SYSTEM"},
                           {true, TSystemItems::First, "long texts later, SYSTEM first"},
                           {true, TSystemItems::Last, "long texts later, SYSTEM last"}};
    for (const TCase& c : cases) {
        TXMLTreeItem source;
        FillLargePack(source, c.LongLater, c.System);
        const auto encodings =
            c.System == TSystemItems::None
                ? std::vector<TPackEncoding>{TPackEncoding::ANSI}
                : std::vector<TPackEncoding>{TPackEncoding::UTF8, TPackEncoding::HTML,
                                             TPackEncoding::ANSI};
        for (TPackEncoding e : encodings) {
            source.SetEncoding(e);
            const std::string bytes = source.SaveToBytes();
            const std::string shape = std::string(EncodingName(e)) + ", " + c.Shape;
            ASSERT_GT(bytes.size(), std::size_t{1} << 20) << shape;

            const long long before = HeapInUse();
            auto read = std::make_unique<TXMLTreeItem>();
            read->OpenFromBytes(bytes, "");
            const long long readBytes = HeapInUse() - before;
            // (A pack without SYSTEM items gains the ENCODING item.)
            const std::string expected =
                c.System == TSystemItems::None
                    ? bytes + "<SYSTEM>\r  <ENCODING>ANSI</ENCODING>\r</SYSTEM>\r"
                    : bytes;
            EXPECT_TRUE(read->SaveToBytes() == expected) << shape;
            EXPECT_EQ(read->GetEncoding(), e) << shape;

            const long long beforeCopy = HeapInUse();
            auto copy = std::make_unique<TXMLTreeItem>();
            copy->Assign(read.get());
            const long long copyBytes = HeapInUse() - beforeCopy;
            // The reader sizes its blocks by an estimate: a quarter more at most.
            EXPECT_LE(readBytes, copyBytes + copyBytes / 4) << shape;

            TXMLTreeItem merged;
            Var(merged, "zzz_keep", u"kept");
            merged.OpenFromBytes(bytes, "");
            EXPECT_EQ(merged.GetItemValue_("zzz_keep"), u"kept") << shape;
            EXPECT_EQ(merged.GetItemsCount(true), read->GetItemsCount(true) + 2) << shape;
            EXPECT_TRUE(merged.GetItemValue_("fForm133_Help") ==
                        read->GetItemValue_("fForm133_Help"))
                << shape;

            TXMLTreeItem cut;
            EXPECT_THROW(cut.OpenFromBytes(bytes.substr(0, bytes.size() * 3 / 4), ""),
                         EXMLParseError)
                << shape;
            EXPECT_EQ(cut.GetCount(), 0) << shape;
        }
    }
}

TEST(PackRead, ReadingIntoATreeMergesByName) {
    TXMLTreeItem t;
    t.SetKeepSystemItems(false);
    Var(t, "A_x", u"old");
    Var(t, "B", u"keep");
    t.OpenFromBytes("<A>\r  <y>new</y>\r</A>\r", "");
    // The file's A replaces the tree's A as a whole; B stays.
    EXPECT_EQ(Dump(t), "1 B = keep\n1 A/\n2 A_y = new\n");
    EXPECT_FALSE(t.IsModified());
}

TEST(PackRead, EncodingDetectionAndSystemItems) {
    struct TCase {
        std::string file;
        TPackEncoding encoding;
        std::u16string caption;
        std::u16string encodingItem;
    } cases[] = {
        {"<SYSTEM>\r  <ENCODING>UTF8</ENCODING>\r</SYSTEM>\r<c>Привет</c>\r", TPackEncoding::UTF8,
         U("Привет"), u"UTF8"},
        {"<SYSTEM>\r  <ENCODING>HTML</ENCODING>\r</SYSTEM>\r<c>&#1046;</c>\r", TPackEncoding::HTML,
         u"\u0416", u"HTML"},
        // A compound name is expanded before the lookup.
        {"<SYSTEM_ENCODING>UTF8</SYSTEM_ENCODING>\r<c>\xC3\xA9</c>\r", TPackEncoding::UTF8,
         u"\u00E9", u"UTF8"},
        // An unknown name leaves the encoding, and the item holds what the file says.
        {"<SYSTEM>\r  <ENCODING>utf8</ENCODING>\r</SYSTEM>\r<c>\xE0</c>\r", TPackEncoding::ANSI,
         u"\u0430", u"utf8"},
        // The name is matched on the exact bytes: a letter of the code page
        // whose low byte is an ASCII letter ("ѕ" U+0455, "ш" U+0448) is no match.
        {"<SYSTEM>\r  <ENCODING>\xBETF8</ENCODING>\r</SYSTEM>\r<c>\xE0</c>\r", TPackEncoding::ANSI,
         u"\u0430", U("ѕTF8")},
        {"<SYSTEM>\r  <ENCODING>\xF8TML</ENCODING>\r</SYSTEM>\r<c>&#1046;</c>\r",
         TPackEncoding::ANSI, u"&#1046;", U("шTML")},
        // No SYSTEM item: ANSI, and the item is created with the current name.
        {"<c>\xE0</c>\r", TPackEncoding::ANSI, u"\u0430", u"ANSI"},
    };
    for (const auto& c : cases) {
        TXMLTreeItem t;
        ASSERT_TRUE(t.OpenFromBytes(c.file, "")) << c.file;
        EXPECT_EQ(t.GetEncoding(), c.encoding) << c.file;
        EXPECT_EQ(t.GetItemValue_("c"), c.caption) << c.file;
        EXPECT_EQ(t.GetItemValue_("SYSTEM_ENCODING"), c.encodingItem) << c.file;
        EXPECT_FALSE(t.IsModified());
    }

    // A tree that already holds items and uses '.' detects from the file the same way.
    TXMLTreeItem dot;
    Var(dot, "keep", u"1");
    dot.SetTreeSeparator('.');
    dot.OpenFromBytes("<SYSTEM>\r  <ENCODING>UTF8</ENCODING>\r</SYSTEM>\r<c>\xC3\xA9</c>\r", "");
    // With '.', "SYSTEM.ENCODING" is not a path of the '_' probe tree: the
    // encoding stays, as the run-time components rely on.
    EXPECT_EQ(dot.GetEncoding(), TPackEncoding::ANSI);
    EXPECT_EQ(dot.GetItemValue_("keep"), u"1");
}

TEST(PackSystemItems, LcidAndEncoding) {
    TXMLTreeItem t;
    t.SetLCID(1049);
    EXPECT_EQ(t.GetItemValue_("SYSTEM_LCID"), u"$0419");
    EXPECT_EQ(t.GetLCID(), 1049u);
    t.SetLCID(0x12345);
    EXPECT_EQ(t.GetItemValue_("SYSTEM_LCID"), u"$12345");
    EXPECT_EQ(t.GetLCID(), 0x2345u); // the low 16 bits

    struct TCase {
        std::u16string text;
        unsigned lcid;
    } cases[] = {{u"", 0},           {u"$", 0},          {u"0419", 0},      {u"$0409", 1033},
                 {u"$04x9", 0x0409}, {u"$04a9", 0x0409}, {u"$FFFF", 0xFFFF}};
    for (const auto& c : cases) {
        static_cast<TXMLTreeItem*>(t.GetItem_F("SYSTEM_LCID"))->SetText(c.text);
        EXPECT_EQ(t.GetLCID(), c.lcid);
    }

    TXMLTreeItem e;
    e.SetTreeModified(false);
    e.SetEncoding(TPackEncoding::ANSI); // the current one: nothing happens
    EXPECT_EQ(e.GetCount(), 0);
    Var(e, "x", u"1");
    e.SetTreeModified(false);
    e.SetEncoding(TPackEncoding::HTML);
    EXPECT_EQ(e.GetItemValue_("SYSTEM_ENCODING"), u"HTML");
    bool all = true;
    e.ForEach([&all](TTree* n) { all = all && n->GetModified(); });
    EXPECT_TRUE(all); // every value will be written differently
}

TEST_F(TempDirTest, OpenAndSaveFiles) {
    const std::string path = Dir.File("RUS.lng");
    TXMLTreeItem missing;
    EXPECT_FALSE(missing.OpenFromFile(path)); // missing: false, nothing changes
    EXPECT_EQ(missing.GetFileName(), "");

    Dir.Write("empty.lng", "");
    TXMLTreeItem empty;
    EXPECT_FALSE(empty.OpenFromFile(Dir.File("empty.lng")));
    EXPECT_EQ(empty.GetFileName(), Dir.File("empty.lng"));
    EXPECT_EQ(empty.GetCount(), 0);

    TXMLTreeItem t;
    t.SetEncoding(TPackEncoding::UTF8);
    Var(t, "f_c", U("Ёж"));
    t.SaveToFile(path);
    EXPECT_FALSE(t.IsModified());
    EXPECT_EQ(t.GetFileName(), ""); // SaveToFile does not rename the tree
    EXPECT_EQ(TempDir::Read(path),
              "<SYSTEM>\r  <ENCODING>UTF8</ENCODING>\r</SYSTEM>\r<f>\r  <c>Ёж</c>\r</f>\r");

    TXMLTreeItem back;
    EXPECT_TRUE(back.OpenFromFile(path));
    EXPECT_EQ(back.GetFileName(), path);
    EXPECT_EQ(back.GetItemValue_("f_c"), U("Ёж"));
    EXPECT_EQ(back.GetFileTime(), platform::GetFileTime(path).value());

    static_cast<TXMLTreeItem*>(back.GetItem_F("f_c"))->SetText(u"new");
    back.Save();
    TXMLTreeItem again(path);
    EXPECT_EQ(again.GetFileName(), path);
    again.OpenFromFile(again.GetFileName());
    EXPECT_EQ(again.GetItemValue_("f_c"), u"new");

    EXPECT_EQ(TXMLTreeItem::ReadItemValueFromFile("f_c", u"def", path, '_'), u"new");
    EXPECT_EQ(TXMLTreeItem::ReadItemValueFromFile("f_x", u"def", path, '_'), u"def");
    EXPECT_EQ(TXMLTreeItem::ReadItemValueFromFile("f.c", u"def", path, '.'), u"new");
    EXPECT_EQ(TXMLTreeItem::ReadItemValueFromFile("f_c", u"def", Dir.File("no.lng"), '_'), u"def");
}

TEST_F(TempDirTest, FailedSaveKeepsTheOldFileAndTheTreeModified) {
    const std::string folder = Dir.File("ro");
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/p.lng";
    Dir.Write("ro/p.lng", "<a>old</a>\r");
    chmod(folder.c_str(), 0555);
    if (access(folder.c_str(), W_OK) == 0)
        GTEST_SKIP() << "running with permissions that ignore a read-only folder";

    TXMLTreeItem t;
    t.OpenFromFile(path);
    static_cast<TXMLTreeItem*>(t.GetItem_F("a"))->SetText(u"new");
    try {
        t.SaveToFile(path);
        ADD_FAILURE() << "saved into a read-only folder";
    } catch (const platform::EFileError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_TRUE(t.IsModified());
    EXPECT_EQ(TempDir::Read(path), "<a>old</a>\r");
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1); // no temporary file left behind
}

// A full disk, simulated with a file size limit (which also binds root):
// the write fails midway, and the old file and the tree's state survive.
TEST_F(TempDirTest, SaveOnAFullDiskKeepsTheOldFile) {
    const std::string path = Dir.Write("p.lng", "<a>old</a>\r");
    TXMLTreeItem t;
    t.OpenFromFile(path);
    static_cast<TXMLTreeItem*>(t.GetItem_F("a"))->SetText(std::u16string(5000, u'x'));

    bool threw = false;
    try {
        lx::test::TFullDisk full(1024);
        t.SaveToFile(path);
    } catch (const platform::EFileError& e) {
        threw = true;
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }

    EXPECT_TRUE(threw);
    EXPECT_TRUE(t.IsModified());
    EXPECT_EQ(TempDir::Read(path), "<a>old</a>\r");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()),
                            std::filesystem::directory_iterator()),
              1); // no temporary file left behind
}

TEST_F(TempDirTest, ReloadIfChangedRereadsANewerFile) {
    const std::string path = Dir.Write("p.lng", "<a>1</a>\r<b>2</b>\r");
    TXMLTreeItem t;
    t.SetKeepSystemItems(false);
    t.OpenFromFile(path);
    Dir.Write("p.lng", "<a>changed</a>\r");
    platform::SetFileTime(path, t.GetFileTime() - 1000000000LL); // older: ignored
    t.ReloadIfChanged();
    EXPECT_EQ(t.GetItemValue_("a"), u"1");
    platform::SetFileTime(path, t.GetFileTime() + 1000000000LL);
    t.ReloadIfChanged();
    EXPECT_EQ(t.GetItemValue_("a"), u"changed");
    EXPECT_EQ(t.GetItemValue_("b"), u"2"); // merged into the tree as it was
}

TEST(PackSave, PartialEditorSaveStep) {
    TXMLTreeItem pack;
    Var(pack, "f_a", u"pack-a");
    Var(pack, "f_gone", u"pack-gone");
    Var(pack, "f_hidden", u"pack-hidden"); // never shown by the editor
    Var(pack, "g", u"pack-g");
    TXMLTreeItem unchanged;
    Var(unchanged, "f_a", u"pack-a");
    Var(unchanged, "f_gone", u"pack-gone");
    TXMLTreeItem edited;
    Var(edited, "f_a", u"edited-a");
    Var(edited, "f_added", u"added");

    edited.CopyValuesForExistsItems(unchanged);
    edited.MergeInto(&pack);
    pack.DeleteOldItems(unchanged, edited);

    EXPECT_EQ(pack.GetItemValue_("f_a"), u"edited-a");
    EXPECT_EQ(pack.GetItemValue_("f_added"), u"added");
    EXPECT_EQ(pack.GetItem_F("f_gone"), nullptr);
    EXPECT_EQ(pack.GetItemValue_("f_hidden"), u"pack-hidden");
    EXPECT_EQ(pack.GetItemValue_("g"), u"pack-g");
}

TEST(PackTree, ModifiedFlagAndFactory) {
    TXMLTreeItem t("a.lng");
    auto* n = Var(t, "x_y", u"v");
    EXPECT_NE(dynamic_cast<TXMLTreeItem*>(t.GetItem_F("x")), nullptr);
    t.SetTreeModified(false);
    n->SetText(u"v");
    EXPECT_FALSE(t.IsModified()); // the same value: no change
    n->SetText(u"w");
    EXPECT_TRUE(n->GetModified());
    t.SetTreeModified(false);
    t.SetFileName("b.lng");
    EXPECT_TRUE(t.GetModified());
    EXPECT_EQ(n->GetFileName(), "b.lng"); // read through any node
}

// Format cases kept as folders: data/read/<case>/input.lng and expected.txt
// (the Dump of the tree after reading with SYSTEM items kept).
TEST(PackRead, DataFolderCases) {
    const char* root = std::getenv("LX_TEST_DATA");
    ASSERT_NE(root, nullptr);
    const std::filesystem::path dir = std::filesystem::path(root) / "engine" / "data" / "read";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string input = TempDir::Read((entry.path() / "input.lng").string());
        const std::string expected = TempDir::Read((entry.path() / "expected.txt").string());
        TXMLTreeItem t;
        t.OpenFromBytes(input, "");
        EXPECT_EQ(Dump(t), expected) << entry.path().filename();
        // Writing what was read and reading it again gives the same tree.
        TXMLTreeItem again;
        again.OpenFromBytes(t.SaveToBytes(), "");
        EXPECT_EQ(Dump(again), expected) << entry.path().filename();
        ++count;
    }
    EXPECT_GT(count, 0);
}
