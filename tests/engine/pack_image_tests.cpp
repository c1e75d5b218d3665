// Packs read through their compiled images: the same tree as a parse of the
// .lng, whatever state the image is in, and edits on subtrees built lazily.
#include "engine/uEngine.h"
#include "engine/uPackImage.h"
#include "platform/CodePage.h"
#include "platform/Files.h"

#include "support/TempDir.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace lx {
namespace {

using test::TempDir;
using test::TEnv;

constexpr std::int64_t kSecond = 1'000'000'000;

// Turns a UTF-16 text into UTF-8 so that it can be joined into the dump string.
std::string Utf8(std::u16string_view s) {
    return platform::Utf16ToUtf8(s);
}

// Everything a read sets that a caller can see: every node in order with its
// full name, text and flag, the root's file data, and the saved bytes.
std::string Dump(const TXMLTreeItem& tree) {
    // The header line holds the root's file data and its deep item count, so trees whose nodes
    // match but whose encoding, separator, time, ignored tail or modified flag differ still
    // compare unequal.
    std::string r = std::string("encoding=") + EncodingName(tree.GetEncoding()) +
                    " sep=" + tree.GetTreeSeparator() + " file=" + tree.GetFileName() +
                    " time=" + std::to_string(tree.GetFileTime()) +
                    " tail=" + std::to_string(tree.GetIgnoredTailOffset()) +
                    " modified=" + std::to_string(tree.IsModified()) +
                    " count=" + std::to_string(tree.GetItemsCount(true)) + "\n";
    // ForEach gives one line per node with level, full name, text and modified mark, and the dumps
    // are compared as whole strings, so a node out of order counts as a difference too.
    tree.ForEach([&r](TTree* n) {
        const auto* p = static_cast<const TXMLTreeItem*>(n);
        r += std::to_string(n->GetLevel()) + " " + n->GetFullName() + " [" + Utf8(p->GetText()) +
             "] " + (n->GetModified() ? "M" : "-") + "\n";
    });
    // The saved bytes are added so that anything the node lines leave out, such as escaping or the
    // encoding of the output, must also match.
    r += "--- saved:\n" + tree.SaveToBytes();
    return r;
}

// Cache is declared after Dir because members are built in declaration order, and its value is
// built from Dir.Path(); images therefore go under the test's own temporary folder.
class PackImage : public ::testing::Test {
protected:
    TempDir Dir;
    TEnv Cache{"XDG_CACHE_HOME", (Dir.Path() + "/cache").c_str()};

    // A pack file whose time lies in the past, as a pack's does once it is
    // installed (a file changed a moment ago gets no image yet).
    std::string Pack(const std::string& name, std::string_view bytes,
                     std::int64_t age = 3600 * kSecond) {
        // Backdates the written file by age, one hour by default; a Pack call with an age of 0
        // leaves the time at the moment of writing.
        const std::string path = Dir.Write(name, bytes);
        platform::SetFileTime(path, platform::Now() - age);
        return path;
    }

    // The reference result: a plain parse through OpenFromFile, with no image involved.
    static std::string Parsed(const std::string& path) {
        TXMLTreeItem tree;
        tree.OpenFromFile(path);
        return Dump(tree);
    }

    // Loads twice: the first parses and writes the image, the second reads it.
    static std::string ThroughImage(const std::string& path) {
        {
            // The first tree is destroyed at the end of its own scope, before the second load
            // opens the same path.
            TXMLTreeItem first;
            OpenPackCached(first, path);
        }
        TXMLTreeItem tree;
        bool fromImage = false;
        // fromImage reports whether this load was served from the image; after the first load it
        // must be.
        OpenPackCached(tree, path, &fromImage);
        EXPECT_TRUE(fromImage) << path;
        return Dump(tree);
    }

    static std::string ReadAll(const std::string& path) { return TempDir::Read(path); }
    static void WriteAll(const std::string& path, std::string_view bytes) {
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before the next line reads or opens the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
    }
};

// Nests a leaf in levels elements; for example, Deep(2) gives
// "<L0><L1><leaf>deep</leaf></L1></L0>", and the closing loop counts from levels-1 down to 0.
std::string Deep(int levels) {
    std::string s;
    for (int i = 0; i < levels; ++i)
        s += "<L" + std::to_string(i) + ">";
    s += "<leaf>deep</leaf>";
    for (int i = levels; i-- > 0;)
        s += "</L" + std::to_string(i) + ">";
    return s;
}

std::string Cp1251(std::u16string_view s) {
    // Encodes in code page 1251 so that the "ansi" pack holds single-byte text, not UTF-8.
    return platform::CodePage(1251).Encode(s);
}

// Made-up packs next to the shipped ones.
std::vector<std::pair<std::string, std::string>> MadeUpPacks() {
    // Edge cases beside the shipped packs: an empty SYSTEM section, a 300-level nesting, non-ASCII
    // names, each pack encoding, entities, compound names, repeated items, a tail after the last
    // element and a pack without SYSTEM.
    return {
        {"empty-system", "<SYSTEM>\r</SYSTEM>\r"},
        {"one-leaf", "<only>x</only>"},
        {"flat", "<A>1</A>\r<B>2</B>\r<C></C>\r"},
        {"deep", "<SYSTEM><ENCODING>UTF8</ENCODING></SYSTEM>" + Deep(300)},
        {"utf8-names",
         "<SYSTEM><ENCODING>UTF8</ENCODING></SYSTEM><Форма><кнопка>Отмена &lt;ок&gt;</кнопка>"
         "<日本>テキスト 😀</日本></Форма>"},
        {"ansi", "<SYSTEM><ENCODING>ANSI</ENCODING><LCID>$0419</LCID></SYSTEM><fMain><btn>" +
                     Cp1251(u"Отмена") + "</btn></fMain>"},
        {"html", "<SYSTEM><ENCODING>HTML</ENCODING></SYSTEM><fMain><btn>&#1054;&#1050; &amp; "
                 "x</btn><lbl>a&lt;b</lbl></fMain>"},
        {"compound", "<fMain_btnOK_Caption>OK</fMain_btnOK_Caption><fMain><x>1</x></fMain>"},
        {"duplicates", "<F><a>1</a><a>2</a></F><F><b>3</b></F>"},
        {"ignored-tail", "<F><a>1</a></F></stray> trailing words"},
        {"no-system", "<fMain><btn><Caption>Go</Caption></btn></fMain>"},
    };
}

TEST_F(PackImage, GivesTheTreeOfTheParsedFile) {
    std::vector<std::string> files;
    // LX_TEST_DATA must be set; the parent of its folder is the top from which each relative path
    // below is resolved.
    const std::string src = std::getenv("LX_TEST_DATA") ? std::getenv("LX_TEST_DATA") : "";
    ASSERT_FALSE(src.empty());
    const std::filesystem::path top = std::filesystem::path(src).parent_path();
    for (const char* rel :
         {"lang/ENU.lng", "lang/RUS.lng", "examples/packs/DEU.lng", "examples/packs/ENU.lng",
          "examples/packs/RUS.lng", "examples/packs/UKR.lng",
          "tests/engine/data/read/ansi-compound/input.lng",
          "tests/engine/data/read/duplicates-merge/input.lng",
          "tests/engine/data/read/html-pack/input.lng",
          "tests/engine/data/read/utf8-pack/input.lng"}) {
        const std::string from = (top / rel).string();
        ASSERT_TRUE(std::filesystem::exists(from)) << from;
        // The copy's name is the file's base name plus the running index; for example,
        // lang/ENU.lng becomes "ENU.lng-0.lng" and examples/packs/ENU.lng becomes "ENU.lng-3.lng",
        // so the two ENU packs do not overwrite each other.
        files.push_back(Pack(std::string(rel).substr(std::string(rel).rfind('/') + 1) + "-" +
                                 std::to_string(files.size()) + ".lng",
                             ReadAll(from)));
    }
    for (const auto& [name, bytes] : MadeUpPacks())
        files.push_back(Pack(name + ".lng", bytes));

    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        std::string parsed;
        // A parse that throws stops the checks for this file only, since SCOPED_TRACE names it.
        ASSERT_NO_THROW(parsed = Parsed(f));
        EXPECT_EQ(ThroughImage(f), parsed);

        // As the application server keeps it: '.' and UTF8 set afterwards.
        TXMLTreeItem a, b;
        // Here a is parsed and b is read through the image. Setting the separator and encoding on
        // the root afterwards must act the same on both, whether or not b's items are built yet.
        a.OpenFromFile(f);
        OpenPackCached(b, f);
        for (TXMLTreeItem* t : {&a, &b}) {
            t->SetTreeSeparator('.');
            t->SetEncoding(TPackEncoding::UTF8);
        }
        // The modified flag is compared on its own so that a mismatch is reported clearly, apart
        // from the full dump.
        EXPECT_EQ(b.IsModified(), a.IsModified());
        EXPECT_EQ(Dump(b), Dump(a));
    }
}

TEST_F(PackImage, EmptyAndMissingFilesReadAsBefore) {
    const std::string empty = Pack("empty.lng", "");
    TXMLTreeItem tree;
    // An empty pack and a missing one both make OpenPackCached return false and leave the tree
    // without items.
    EXPECT_FALSE(OpenPackCached(tree, empty));
    EXPECT_EQ(tree.GetCount(), 0);
    TXMLTreeItem missing;
    EXPECT_FALSE(OpenPackCached(missing, Dir.File("none.lng")));
    EXPECT_EQ(missing.GetCount(), 0);
}

TEST_F(PackImage, MalformedFileGivesTheSameErrorAndNoImage) {
    // The elements <b> and <F> are never closed, so the parse must fail.
    const std::string bad = Pack("bad.lng", "<F><a>1</a><b>2");
    std::size_t want = 0;
    try {
        TXMLTreeItem t;
        t.OpenFromFile(bad);
        FAIL() << "the parser accepted it";
    } catch (const EXMLParseError& e) {
        // The error offset from the plain parse is the one the cached open must give.
        want = e.Offset();
    }
    // Two rounds, so that the second shows the first left nothing behind that changes the result.
    for (int i = 0; i < 2; ++i) {
        TXMLTreeItem t;
        try {
            OpenPackCached(t, bad);
            FAIL() << "accepted through the cache";
        } catch (const EXMLParseError& e) {
            EXPECT_EQ(e.Offset(), want);
            EXPECT_STREQ(e.what(), eXMLParseError);
        }
        EXPECT_EQ(t.GetCount(), 0);
    }
    // A failed parse leaves no image at the path PackImagePath gives.
    EXPECT_FALSE(std::filesystem::exists(PackImagePath(bad)));
}

TEST_F(PackImage, LivesInTheCacheFolderNotBesideThePack) {
    const std::string f = Pack("p.lng", "<F><a>1</a></F>");
    ThroughImage(f);
    const std::string image = PackImagePath(f);
    // rfind with start 0 is a prefix test: the image path must begin with the cache folder under
    // Dir.
    EXPECT_EQ(image.rfind(Dir.Path() + "/cache/glotrix/packs/", 0), 0u) << image;
    EXPECT_TRUE(std::filesystem::exists(image));
    std::vector<std::string> beside;
    for (const auto& e : std::filesystem::directory_iterator(Dir.Path()))
        beside.push_back(e.path().filename().string());
    std::sort(beside.begin(), beside.end());
    // The pack's own folder holds only the pack and the cache folder, so nothing was written
    // beside the pack.
    EXPECT_EQ(beside, (std::vector<std::string>{"cache", "p.lng"}));
}

TEST_F(PackImage, AStaleImageGivesTheNewTexts) {
    const std::string f = Pack("p.lng", "<F><a>old</a></F>");
    ThroughImage(f);
    // Same size, newer time, same file (written in place).
    WriteAll(f, "<F><a>new</a></F>");
    // The new time, half an hour ago, is newer than the stamp the image was made from yet still in
    // the past, so the file is old enough to get a new image.
    platform::SetFileTime(f, platform::Now() - 1800 * kSecond);
    TXMLTreeItem tree;
    bool fromImage = true;
    OpenPackCached(tree, f, &fromImage);
    EXPECT_FALSE(fromImage);
    EXPECT_EQ(tree.GetItemValue_("F_a"), u"new");
    // The stale image must have been replaced: a fresh pair of loads through the image now gives
    // the new parse.
    EXPECT_EQ(ThroughImage(f), Parsed(f)); // rewritten
}

TEST_F(PackImage, AFileJustChangedGetsNoImageYet) {
    // Written now: a second change within the same time stamp would go unseen.
    const std::string f = Pack("p.lng", "<F><a>1</a></F>", 0);
    for (int i = 0; i < 2; ++i) {
        TXMLTreeItem tree;
        bool fromImage = true;
        OpenPackCached(tree, f, &fromImage);
        EXPECT_FALSE(fromImage);
        EXPECT_EQ(tree.GetItemValue_("F_a"), u"1");
    }
    // Even after two loads, no image exists for a file this recent.
    EXPECT_FALSE(std::filesystem::exists(PackImagePath(f)));
}

// Each damage is made on a good image; the load must give the parsed tree
// and leave a good image again.
TEST_F(PackImage, DamagedImagesAreRebuilt) {
    using detail::THeader;
    const std::string f =
        Pack("p.lng", "<SYSTEM><ENCODING>UTF8</ENCODING></SYSTEM><F><a>один</a><b><c>2</c></b>"
                      "</F><G><x>3</x></G><T>top</T>");
    const std::string parsed = Parsed(f);
    ThroughImage(f);
    const std::string image = PackImagePath(f);
    const std::string good = ReadAll(image);
    // The image must be longer than the header; otherwise the cuts and record offsets below would
    // not point into real data.
    ASSERT_GT(good.size(), sizeof(THeader));

    // A header field changed and the header's hash made to match, so that
    // the checks behind the hash are the ones that catch it.
    const auto withHeader = [&good](auto change) {
        std::string s = good;
        THeader h;
        std::memcpy(&h, s.data(), sizeof h);
        change(h);
        h.Check = detail::HeaderCheck(h);
        std::memcpy(s.data(), &h, sizeof h);
        return s;
    };
    // Record index lies at NodesAt + index * sizeof(TRec). Only the record changes, and the header
    // and its hash stay valid.
    const auto withRecord = [&good](std::uint32_t index, auto change) {
        std::string s = good;
        THeader h;
        std::memcpy(&h, s.data(), sizeof h);
        detail::TRec r;
        const std::size_t at = h.NodesAt + index * sizeof r;
        std::memcpy(&r, s.data() + at, sizeof r);
        change(r);
        std::memcpy(s.data() + at, &r, sizeof r);
        return s;
    };
    const auto flipped = [&good](std::size_t at) {
        std::string s = good;
        // XOR with the nonzero 0x5A always changes the byte at that offset.
        s[at] = static_cast<char>(s[at] ^ 0x5A);
        return s;
    };
    const std::vector<std::pair<const char*, std::string>> damages = {
        {"zero length", ""},
        {"header cut", good.substr(0, sizeof(THeader) / 2)},
        {"body cut", good.substr(0, good.size() - 8)},
        {"garbage", std::string(good.size(), '\x37')},
        {"magic flipped", flipped(0)},
        {"version flipped", flipped(8)},
        {"stamp flipped", flipped(offsetof(THeader, SourceTimeNs))},
        {"section flipped", flipped(offsetof(THeader, NodesAt))},
        {"other version", withHeader([](THeader& h) { h.Version += 1; })},
        {"nodes out of the file", withHeader([](THeader& h) { h.NodesAt = 1u << 30; })},
        {"too many nodes", withHeader([](THeader& h) { h.NodeCount += 1000; })},
        {"texts out of the file", withHeader([](THeader& h) { h.TextUnits = h.FileBytes; })},
        {"names out of the file", withHeader([](THeader& h) { h.NameBytes += 4096; })},
        {"other code page", withHeader([](THeader& h) { h.CodePage = 1252; })},
        {"children out of range", withRecord(0, [](detail::TRec& r) { r.First = 0xFFFFFFF0u; })},
    };
    // fromImage starts true, so a load that never set it would fail the check below.
    for (const auto& [what, bytes] : damages) {
        SCOPED_TRACE(what);
        WriteAll(image, bytes);
        TXMLTreeItem tree;
        bool fromImage = true;
        OpenPackCached(tree, f, &fromImage);
        EXPECT_FALSE(fromImage);
        EXPECT_EQ(Dump(tree), parsed);
        // The rebuilt image must match the good one byte for byte.
        EXPECT_EQ(ReadAll(image), good); // rebuilt
    }

    // Damage in the top-level records shows when the root's items are first
    // asked for, damage below them when a subtree is built: that part comes
    // from the pack file, and the damaged image goes so that the next load
    // writes a sound one.
    const std::vector<std::pair<const char*, std::string>> deeper = {
        {"child list beyond the nodes", withRecord(0, [](detail::TRec& r) { r.Count += 100; })},
        {"a child its own parent", withRecord(1, [](detail::TRec& r) { r.First = 1; })},
        {"name number out of range", withRecord(2, [](detail::TRec& r) { r.Name = 0x7FFFFFFF; })},
        {"text out of range", withRecord(4,
                                         [](detail::TRec& r) {
                                             // The start lies near the top of the 32-bit range.
                                             // With a length of 0x200, the end passes 2^32 and
                                             // would wrap to 0x100 in 32-bit arithmetic.
                                             r.Text = 0xFFFFFF00u;
                                             r.TextLen = 0x200;
                                         })},
        {"child list beyond its item", withRecord(6, [](detail::TRec& r) { r.Count += 50; })},
        {"child list at the wrong place", withRecord(7, [](detail::TRec& r) { r.First = 5; })},
        {"name out of range", withRecord(7, [](detail::TRec& r) { r.Name = 0x7FFFFFFF; })},
        {"text out of range", withRecord(5, [](detail::TRec& r) { r.TextLen = 0x7FFFFFFF; })},
    };
    for (const auto& [what, bytes] : deeper) {
        SCOPED_TRACE(what);
        WriteAll(image, bytes);
        TXMLTreeItem tree;
        // Here the image is accepted at open, because these damages lie in records read only
        // later, so fromImage is expected true.
        bool fromImage = false;
        OpenPackCached(tree, f, &fromImage);
        EXPECT_TRUE(fromImage);
        EXPECT_EQ(Dump(tree), parsed);
        // Finding the damage removed the image, so the next load parses and writes it again.
        EXPECT_FALSE(std::filesystem::exists(image));
        TXMLTreeItem again;
        OpenPackCached(again, f, &fromImage);
        EXPECT_FALSE(fromImage);
        EXPECT_EQ(Dump(again), parsed);
        EXPECT_EQ(ReadAll(image), good); // rebuilt
    }
}

TEST_F(PackImage, AnUnwritableCacheFolderOnlyCostsTheImage) {
    const std::string f = Pack("p.lng", "<F><a>1</a></F>");
    // A file where the folder would go: no user, root included, can create it.
    Dir.Write("blocked", "x");
    TEnv blocked("XDG_CACHE_HOME", Dir.File("blocked").c_str());
    for (int i = 0; i < 2; ++i) {
        TXMLTreeItem tree;
        bool fromImage = true;
        // The load still succeeds through the parse, and each round gives the parsed tree.
        EXPECT_TRUE(OpenPackCached(tree, f, &fromImage));
        EXPECT_FALSE(fromImage);
        EXPECT_EQ(Dump(tree), Parsed(f));
    }
    // With both variables unset there is no cache folder at all, and opening still works without
    // one.
    TEnv noCache("XDG_CACHE_HOME", nullptr);
    TEnv noHome("HOME", nullptr);
    EXPECT_EQ(PackImageFolder(), "");
    TXMLTreeItem tree;
    EXPECT_TRUE(OpenPackCached(tree, f));
    EXPECT_EQ(Dump(tree), Parsed(f));
}

// The same edit on a parsed tree and on one read through the image, before
// and after the edited item's subtree was first looked at.
TEST_F(PackImage, EditsOnLazySubtreesMatchEditsOnParsedTrees) {
    // G has a nested y, so its subtree has two levels to build lazily.
    const std::string f =
        Pack("p.lng", "<SYSTEM><ENCODING>UTF8</ENCODING></SYSTEM><F><a>1</a><b><c>2</c></b></F>"
                      "<G><x>3</x><y><z>4</z></y></G><H><h>5</h></H><T>top</T>");
    ThroughImage(f);
    using TEdit = std::function<void(TXMLTreeItem&)>;
    // Finds a top-level item by name. Each edit calls it anew, so it sees the tree that this edit
    // was given.
    const auto top = [](TXMLTreeItem& t, const char* name) {
        return static_cast<TXMLTreeItem*>(t.FindChild(name));
    };
    const std::vector<std::pair<const char*, TEdit>> edits = {
        {"rename", [&](TXMLTreeItem& t) { top(t, "G")->SetName("G2"); }},
        {"set text", [&](TXMLTreeItem& t) { top(t, "G")->SetText(u"own"); }},
        {"add under", [&](TXMLTreeItem& t) { top(t, "G")->AddItem("new"); }},
        {"add path", [&](TXMLTreeItem& t) { t.AddGlobalItem("G_y_w"); }},
        {"move into another item", [&](TXMLTreeItem& t) { top(t, "G")->MoveTo(top(t, "F")); }},
        {"move another item in", [&](TXMLTreeItem& t) { top(t, "H")->MoveTo(top(t, "G")); }},
        {"move with a new name",
         [&](TXMLTreeItem& t) { t.MoveItem(top(t, "G"), top(t, "H"), "moved"); }},
        {"move among siblings", [&](TXMLTreeItem& t) { t.MoveChild(2, 0); }},
        {"delete", [&](TXMLTreeItem& t) { t.DeleteItem(t.IndexOfChild(top(t, "G"))); }},
        {"detach and keep",
         [&](TXMLTreeItem& t) {
             // A detached G keeps its three descendants, x, y and z, along with their texts. The
             // test owns it after Delete and frees it itself.
             TTree* g = top(t, "G");
             g->Delete();
             EXPECT_EQ(g->GetItemsCount(true), 3);
             EXPECT_EQ(static_cast<TXMLTreeItem*>(g->FindRelative("y_z"))->GetText(), u"4");
             delete g;
         }},
        {"clear item", [&](TXMLTreeItem& t) { top(t, "G")->Clear(); }},
        // On the root itself, whose items may not be made yet either.
        {"encoding", [&](TXMLTreeItem& t) { t.SetEncoding(TPackEncoding::HTML); }},
        {"separator", [&](TXMLTreeItem& t) { t.SetTreeSeparator('.'); }},
        {"clear all", [&](TXMLTreeItem& t) { t.Clear(); }},
        {"read again", [&](TXMLTreeItem& t) { t.OpenFromFile(f); }},
        {"find by path", [&](TXMLTreeItem& t) { EXPECT_NE(t.FindRelative("G_y_z"), nullptr); }},
        {"unmodified", [&](TXMLTreeItem& t) { t.SetTreeModified(false); }},
        {"all modified", [&](TXMLTreeItem& t) { t.SetTreeModified(true); }},
        {"expand", [&](TXMLTreeItem& t) { t.ExpandCompoundNames(); }},
        {"duplicates", [&](TXMLTreeItem& t) { t.DeleteDuplicates(); }},
        {"merge in",
         [&](TXMLTreeItem& t) {
             TXMLTreeItem other;
             other.AddGlobalItem("G_y_q");
             other.MergeInto(&t);
         }},
    };
    // Each edit runs twice: once with G's subtree untouched and once after it was built.
    for (const auto& [what, edit] : edits)
        for (const bool builtFirst : {false, true}) {
            SCOPED_TRACE(std::string(what) + (builtFirst ? ", subtree built" : ", subtree lazy"));
            TXMLTreeItem parsed, lazy;
            parsed.OpenFromFile(f);
            bool fromImage = false;
            OpenPackCached(lazy, f, &fromImage);
            ASSERT_TRUE(fromImage);
            if (builtFirst)
                for (TXMLTreeItem* t : {&parsed, &lazy})
                    top(*t, "G")->GetCount();
            edit(parsed);
            edit(lazy);
            EXPECT_EQ(Dump(lazy), Dump(parsed));
        }
}

// Subtrees that leave their tree before they were built keep their children.
TEST_F(PackImage, LazySubtreesCopiedOrMovedToOtherTrees) {
    const std::string f = Pack("p.lng", "<F><a>1</a><b><c>2</c></b></F><G><x>3</x></G>");
    ThroughImage(f);
    const std::string parsed = Parsed(f);
    {
        TXMLTreeItem lazy, copy;
        OpenPackCached(lazy, f);
        // Assign on a tree whose subtrees were not yet built must copy as much as Assign on the
        // parsed tree.
        copy.Assign(&lazy);
        TXMLTreeItem reference, referenceCopy;
        reference.OpenFromFile(f);
        referenceCopy.Assign(&reference);
        EXPECT_EQ(Dump(copy), Dump(referenceCopy));
    }
    {
        TXMLTreeItem lazy, other;
        OpenPackCached(lazy, f);
        // F moves before its children were ever asked for, yet its leaf F_b_c arrives with its
        // text.
        ASSERT_TRUE(other.MoveItem(lazy.FindChild("F"), &other, "F"));
        EXPECT_EQ(static_cast<TXMLTreeItem*>(other.GetItem_F("F_b_c"))->GetText(), u"2");
        EXPECT_EQ(lazy.GetItemsCount(true), 4); // SYSTEM, ENCODING, G, x
    }
    {
        auto lazy = std::make_unique<TXMLTreeItem>();
        OpenPackCached(*lazy, f);
        TXMLTreeItem holder;
        // release hands ownership of the whole lazy tree to holder, so the unique_ptr no longer
        // deletes it.
        holder.AddItem("whole", lazy.release()); // the whole tree, its root gone
        EXPECT_EQ(static_cast<TXMLTreeItem*>(holder.GetItem_F("whole_G_x"))->GetText(), u"3");
        EXPECT_EQ(holder.GetItemsCount(true), 9);
    }
}

TEST_F(PackImage, ReadersOnSeveralThreadsBuildOnce) {
    // Each of the 200 top items, F0 to F199, holds 20 leaves v0 to v19 with the text "t" followed
    // by i*j, which gives the threads many subtrees to build at the same time.
    std::string bytes = "<SYSTEM><ENCODING>UTF8</ENCODING></SYSTEM>";
    for (int i = 0; i < 200; ++i) {
        bytes += "<F" + std::to_string(i) + ">";
        for (int j = 0; j < 20; ++j)
            bytes += "<v" + std::to_string(j) + ">t" + std::to_string(i * j) + "</v" +
                     std::to_string(j) + ">";
        bytes += "</F" + std::to_string(i) + ">";
    }
    const std::string f = Pack("p.lng", bytes);
    ThroughImage(f);
    const std::string parsed = Parsed(f);
    TXMLTreeItem lazy;
    OpenPackCached(lazy, f);
    // The threads reach the tree only through this const reference, so they only read it, and
    // building happens as a side effect of reading.
    const TXMLTreeItem& shared = lazy;
    std::vector<std::string> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < seen.size(); ++k)
        threads.emplace_back([&shared, &seen, k] {
            std::string s;
            // Each thread starts at another item, so that they meet.
            const int n = shared.GetCount();
            for (int i = 0; i < n; ++i) {
                // Thread k starts at item k*50, taken modulo n; for example, thread 1 begins at
                // F50 and wraps back to F0 after F199.
                const TTree* item = shared.GetItem_((i + static_cast<int>(k) * 50) % n);
                for (int j = 0; j < item->GetCount(); ++j)
                    s += item->GetItem_(j)->GetName();
            }
            // The length of all child names joined together; equal lengths across threads show
            // that each thread saw the same children.
            seen[k] = std::to_string(s.size());
        });
    for (auto& t : threads)
        t.join();
    for (const std::string& s : seen)
        EXPECT_EQ(s, seen[0]);
    // After the concurrent reads, the tree still equals the parse, with every subtree built once
    // and complete.
    EXPECT_EQ(Dump(lazy), parsed);
}

} // namespace
} // namespace lx
