// Review flags in the cache's package.ini, the review dialog, red marks,
// synchronisation from a model language, and the selection dialog itself.
#include "BrowserTest.h"

#include "editor/uPackCache.h"
#include "editor/uReviewDialog.h"
#include "editor/uReviewFlags.h"
#include "editor/uSynchronize.h"
#include "engine/uIni.h"
#include "platform/IniFile.h"
#include "support/TempDir.h"

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>

using namespace lx;
using namespace lx::editor;
using lx::host::TMsgResult;

namespace {

class ReviewFlags : public test::TempDirTest {
protected:
    std::string File() { return Dir.File("package.ini"); }
    TReviewFlags Flags;
};

class Review : public test::TBrowserTest {
protected:
    void OpenFour() {
        Open({{"DEU", "<LANG>\r  <MAIN>\r    <TITLE>Titel</TITLE>\r  </MAIN>\r</LANG>\r"},
              {"ENG", "<LANG>\r  <A>\r    <X>Hello</X>\r  </A>\r  <B>\r    <Y>own</Y>\r  </B>\r"
                      "  <MAIN>\r    <TITLE>Title</TITLE>\r  </MAIN>\r</LANG>\r"},
              {"FRA", "<LANG>\r  <MAIN>\r    <TITLE>Titre</TITLE>\r  </MAIN>\r</LANG>\r"},
              {"RUS", "<LANG>\r  <B>\r    <Y>своё</Y>\r  </B>\r</LANG>\r"}});
    }
    // Whether the variable's row is painted in red.
    bool PaintedRed(const std::string& path) {
        View()->expandAll();
        QTreeWidgetItem* node = Browser.NodeOf(path);
        if (!node)
            return false;
        const QRect r = View()->visualItemRect(node);
        const QImage image = View()->viewport()->grab(r).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                    return true;
            }
        return false;
    }
};

} // namespace

TEST_F(ReviewFlags, StoredAsTheDesignPackageReadsThem) {
    EXPECT_FALSE(Flags.Get(File(), "DEU", "LANG_MAIN_TITLE")); // no file: no flags
    ASSERT_TRUE(Flags.Set(File(), "DEU", "LANG_MAIN_TITLE", true));
    EXPECT_EQ(ReadStr("lpack_DEU", "needtochange_LANG_MAIN_TITLE", "", File()), "true");
    EXPECT_TRUE(Flags.Get(File(), "deu", "lang_main_title")); // names ignore case
    ASSERT_TRUE(Flags.Set(File(), "DEU", "LANG_MAIN_TITLE", false));
    EXPECT_EQ(ReadStr("lpack_DEU", "needtochange_LANG_MAIN_TITLE", "", File()), "false");
    // Clearing a flag that is not set writes nothing.
    ASSERT_TRUE(Flags.Set(File(), "FRA", "LANG_X", false));
    EXPECT_EQ(ReadStr("lpack_FRA", "needtochange_LANG_X", "missing", File()), "missing");
}

TEST_F(ReviewFlags, ReadsOnlyTrueExactlyAndNoticesChangesOnDisk) {
    struct TCase {
        const char* Value;
        bool Flagged;
    };
    for (const TCase c :
         {TCase{"true", true}, {"\"true\"", true}, {"True", false}, {"yes", false}, {"", false}}) {
        // Each write below is a new file on disk, as a download would leave it.
        Dir.Write("package.ini", std::string("[LPACK_RUS]\r\nNeedToChange_A=") + c.Value +
                                     "\r\n[lpack_rus]\r\nneedtochange_A=true\r\n");
        std::filesystem::last_write_time(File(), std::filesystem::file_time_type::clock::now());
        EXPECT_EQ(Flags.Get(File(), "RUS", "A"), c.Flagged) << c.Value;
        EXPECT_EQ(Flags.Get(File(), "RUS", "A"),
                  ReadStr("lpack_RUS", "needtochange_A", "false", File()) == "true");
    }
}

// A mark changes its own line (or adds one where a write of the INI file
// puts it) and leaves every other byte of the file as it was.
TEST_F(ReviewFlags, AWriteChangesOnlyItsOwnLine) {
    struct TCase {
        const char* Before;
        const char* Pack;
        const char* Path;
        bool Flag;
        const char* After;
    };
    const TCase cases[] = {
        // An existing key, its name as stored and spaces around '=' given up.
        {"; c\r\n[LPACK_DEU]\r\n  NeedToChange_A = false\r\nz = 1\r\n", "deu", "a", true,
         "; c\r\n[LPACK_DEU]\r\nNeedToChange_A=true\r\nz = 1\r\n"},
        // A new key after the section's last key, before its comments and blank lines.
        {"[lpack_DEU]\r\nk=1\r\n; tail\r\n\r\n[lpack_FRA]\r\nk=2\r\n", "DEU", "X", true,
         "[lpack_DEU]\r\nk=1\r\nneedtochange_X=true\r\n; tail\r\n\r\n[lpack_FRA]\r\nk=2\r\n"},
        // Unix line ends, the last line without one.
        {"[lpack_DEU]\nk=1", "DEU", "X", true, "[lpack_DEU]\nk=1\nneedtochange_X=true\n"},
        {"[lpack_DEU]", "DEU", "X", true, "[lpack_DEU]\r\nneedtochange_X=true\r\n"},
        // A new section at the end, after a blank line.
        {"[a]\nk=1\n", "DEU", "X", true, "[a]\nk=1\n\n[lpack_DEU]\nneedtochange_X=true\n"},
        {"[a]\r\nk=1\r\n\r\n", "DEU", "X", true,
         "[a]\r\nk=1\r\n\r\n[lpack_DEU]\r\nneedtochange_X=true\r\n"},
        {"", "DEU", "X", true, "[lpack_DEU]\r\nneedtochange_X=true\r\n"},
        // Only the first section and the first key of a name are read, and written.
        {"[lpack_DEU]\r\na=1\r\n[x]\r\n[LPACK_deu]\r\nneedtochange_X=true\r\n", "DEU", "X", true,
         "[lpack_DEU]\r\na=1\r\nneedtochange_X=true\r\n[x]\r\n[LPACK_deu]\r\n"
         "needtochange_X=true\r\n"},
        {"[lpack_DEU]\r\nneedtochange_X=true\r\nNEEDTOCHANGE_x=true\r\n", "DEU", "x", false,
         "[lpack_DEU]\r\nneedtochange_X=false\r\nNEEDTOCHANGE_x=true\r\n"},
        // Other lines keep their own line ends.
        {"[lpack_DEU]\r\nneedtochange_X=\"true\"\nk=1\r\n", "DEU", "X", false,
         "[lpack_DEU]\r\nneedtochange_X=false\nk=1\r\n"},
    };
    for (const TCase& c : cases) {
        Dir.Write("package.ini", c.Before);
        std::filesystem::last_write_time(File(), std::filesystem::file_time_type::clock::now());
        TReviewFlags flags;
        EXPECT_EQ(flags.Get(File(), c.Pack, c.Path), !c.Flag) << c.Before;
        ASSERT_TRUE(flags.Set(File(), c.Pack, c.Path, c.Flag)) << c.Before;
        EXPECT_EQ(test::TempDir::Read(File()), c.After) << c.Before;
        EXPECT_EQ(flags.Get(File(), c.Pack, c.Path), c.Flag) << c.Before;
        EXPECT_EQ(TReviewFlags().Get(File(), c.Pack, c.Path), c.Flag) << c.Before;
    }
}

// Many writes on one object, which moves its offsets after every one: what
// it reads stays what a fresh read of the file gives, and the file reads as
// the twin written by the INI file's own writes.
TEST_F(ReviewFlags, ManyWritesReadAsTheIniFileWritesThem) {
    const std::string start = "; head\r\n[lpack_B]\r\nneedtochange_P1=true\r\nother=x\r\n"
                              "; between\r\n\r\n[lpack_A]\r\nNEEDTOCHANGE_p2=false\r\n";
    Dir.Write("package.ini", start);
    const std::string twin = Dir.Write("twin.ini", start);
    const std::vector<std::string> packs = {"A", "b", "C", "d"};
    const std::vector<std::string> paths = {"P1", "p2", "P3_LONG_NAME_X", "p4", "Q"};
    std::mt19937 random(5);
    auto pick = [&](const std::vector<std::string>& v) -> const std::string& {
        return v[random() % v.size()];
    };
    auto chance = [&](unsigned percent) { return random() % 100 < percent; };
    for (int step = 0; step < 400; ++step) {
        const std::string& pack = pick(packs);
        const std::string& path = pick(paths);
        const bool flag = chance(60);
        if (chance(10)) {
            std::vector<std::pair<std::string, std::string>> many;
            for (int i = 0; i < 3; ++i)
                many.emplace_back(pick(packs), pick(paths));
            ASSERT_TRUE(Flags.SetMany(File(), many));
            for (const auto& [p, v] : many)
                WriteStr(TReviewFlags::Section(p), TReviewFlags::Key(v), "true", twin);
        } else {
            ASSERT_TRUE(Flags.Set(File(), pack, path, flag));
            if (flag ||
                ReadStr(TReviewFlags::Section(pack), TReviewFlags::Key(path), "", twin) == "true")
                WriteStr(TReviewFlags::Section(pack), TReviewFlags::Key(path),
                         flag ? "true" : "false", twin);
        }
        TReviewFlags fresh;
        for (const std::string& p : packs)
            for (const std::string& v : paths) {
                const bool expected = ReadStr(TReviewFlags::Section(p), TReviewFlags::Key(v),
                                              "false", File()) == "true";
                ASSERT_EQ(Flags.Get(File(), p, v), expected) << step << p << v;
                ASSERT_EQ(fresh.Get(File(), p, v), expected) << step << p << v;
            }
        const auto mine = platform::TIniFile(File()).ReadAll();
        const auto theirs = platform::TIniFile(twin).ReadAll();
        ASSERT_EQ(mine.size(), theirs.size()) << step;
        for (std::size_t i = 0; i < mine.size(); ++i) {
            ASSERT_EQ(mine[i].Name, theirs[i].Name) << step;
            ASSERT_EQ(mine[i].Keys, theirs[i].Keys) << step;
        }
    }
    EXPECT_EQ(test::TempDir::Read(File()).rfind("; head\r\n[lpack_B]\r\n", 0), 0u);
}

// Another program's write between two marks is read before the next one
// and kept in the file.
TEST_F(ReviewFlags, AnotherWritersChangeIsReadAndKept) {
    ASSERT_TRUE(Flags.Set(File(), "DEU", "A", true));
    // Appended in place by another process: same inode, new size and time.
    ASSERT_EQ(std::system(("printf 'x=1\\r\\n[lpack_FRA]\\r\\nneedtochange_Z=true\\r\\n' >> '" +
                           File() + "'")
                              .c_str()),
              0);
    EXPECT_TRUE(Flags.Get(File(), "FRA", "Z"));
    ASSERT_TRUE(Flags.Set(File(), "DEU", "B", true));
    EXPECT_EQ(test::TempDir::Read(File()),
              "[lpack_DEU]\r\nneedtochange_A=true\r\nx=1\r\nneedtochange_B=true\r\n"
              "[lpack_FRA]\r\nneedtochange_Z=true\r\n");
    // Replaced by a renamed file, as a download leaves it.
    const std::string other = Dir.Write("other.ini", "[lpack_DEU]\r\nneedtochange_C=true\r\n");
    ASSERT_EQ(std::system(("mv '" + other + "' '" + File() + "'").c_str()), 0);
    EXPECT_FALSE(Flags.Get(File(), "DEU", "A"));
    ASSERT_TRUE(Flags.Set(File(), "DEU", "C", false));
    EXPECT_EQ(test::TempDir::Read(File()), "[lpack_DEU]\r\nneedtochange_C=false\r\n");
}

// A write that fails (the disk full) reports it and leaves the file whole,
// and the marks held stay those of the file: the next write after the disk
// has room gives the same file as if the failed one had never been tried.
TEST_F(ReviewFlags, AFullDiskLosesNothing) {
    const std::string start =
        "[lpack_DEU]\r\nneedtochange_A=true\r\nneedtochange_F=false\r\n; end\r\n";
    struct TCase {
        const char* What;
        std::function<bool(TReviewFlags&)> Write;
    };
    const TCase cases[] = {
        {"a flag cleared", [this](TReviewFlags& f) { return f.Set(File(), "DEU", "A", false); }},
        {"a flag set", [this](TReviewFlags& f) { return f.Set(File(), "DEU", "F", true); }},
        {"a new key",
         [this](TReviewFlags& f) { return f.Set(File(), "DEU", std::string(200, 'B'), true); }},
        {"a new section", [this](TReviewFlags& f) { return f.Set(File(), "RUS", "A", true); }},
        {"many",
         [this](TReviewFlags& f) {
             return f.SetMany(File(), {{"DEU", "F"}, {"RUS", "A"}});
         }},
        {"many values, a key removed",
         [this](TReviewFlags& f) {
             return f.WriteValues(
                 File(), {{"DEU", "A", std::nullopt}, {"DEU", "F", "true"}, {"RUS", "A", "true"}});
         }},
    };
    for (const TCase& c : cases) {
        Dir.Write("package.ini", start);
        std::filesystem::last_write_time(File(), std::filesystem::file_time_type::clock::now());
        TReviewFlags flags;
        EXPECT_TRUE(flags.Get(File(), "DEU", "A"));
        {
            test::TFullDisk full(start.size() / 2);
            EXPECT_FALSE(c.Write(flags)) << c.What;
        }
        EXPECT_EQ(test::TempDir::Read(File()), start) << c.What;
        EXPECT_TRUE(flags.Get(File(), "DEU", "A")) << c.What;
        EXPECT_FALSE(flags.Get(File(), "DEU", "F")) << c.What;
        EXPECT_FALSE(flags.Get(File(), "RUS", "A")) << c.What;
        ASSERT_TRUE(flags.Set(File(), "DEU", "G", true)) << c.What;
        EXPECT_EQ(test::TempDir::Read(File()),
                  "[lpack_DEU]\r\nneedtochange_A=true\r\nneedtochange_F=false\r\n"
                  "needtochange_G=true\r\n; end\r\n")
            << c.What;
    }
    for (const auto& e : std::filesystem::directory_iterator(Dir.Path()))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path(); // no temporary file left
}

TEST_F(Review, MarksShowInRedForTickedPacksOnly) {
    OpenFour();
    EXPECT_FALSE(PaintedRed("LANG_MAIN_TITLE"));
    Browser.SetNeedToChange("DEU", "LANG_MAIN_TITLE");
    Browser.SetNeedToChange("FRA", "LANG_MAIN_TITLE");
    EXPECT_EQ(ReadStr("lpack_FRA", "needtochange_LANG_MAIN_TITLE", "", CacheDir() + "package.ini"),
              "true");
    EXPECT_TRUE(Browser.GetNeedToChange("LANG_MAIN_TITLE", ""));
    EXPECT_TRUE(PaintedRed("LANG_MAIN_TITLE"));
    EXPECT_FALSE(PaintedRed("LANG_A_X"));

    Browser.ClearNeedToChange("DEU", "LANG_MAIN_TITLE"); // typing in DEU
    EXPECT_FALSE(Browser.GetNeedToChange("LANG_MAIN_TITLE", "DEU"));
    EXPECT_TRUE(PaintedRed("LANG_MAIN_TITLE")); // FRA still flagged and ticked

    Set.SetPackChecked(2, false); // FRA unticked
    Browser.Refresh();
    EXPECT_FALSE(Browser.GetNeedToChange("LANG_MAIN_TITLE", ""));
    EXPECT_FALSE(PaintedRed("LANG_MAIN_TITLE"));
    EXPECT_TRUE(Browser.GetNeedToChange("LANG_MAIN_TITLE", "FRA"));
}

TEST_F(Review, AMarkStaysWithThePathNotTheVariable) {
    OpenFour();
    Browser.SetNeedToChange("ENG", "LANG_MAIN_TITLE");
    View()->expandAll();
    auto* edit = Browser.findChild<QLineEdit*>("edtCT");
    for (const char* name : {"HEADER", "TITLE"}) {
        Browser.SelectVar(Browser.GetSelectedVar().empty() ? "LANG_MAIN_TITLE"
                                                           : Browser.GetSelectedVar());
        Browser.StartRename();
        edit->clear();
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(Browser.GetNeedToChange("LANG_MAIN_" + std::string(name), ""),
                  std::string(name) == "TITLE");
    }
}

TEST_F(Review, TheReviewDialogTicksTheEditorsPackAndSetsTheChosenFlags) {
    OpenFour();
    Set.SetPackChecked(0, false); // the first pack unticked: rows still list every pack
    std::vector<bool> shown;
    test::AnswerSelection([&](TfGetSelection& d) {
        auto* list = d.findChild<QListWidget*>("CheckBox");
        for (int i = 0; i < list->count(); ++i)
            shown.push_back(list->item(i)->checkState() == Qt::Checked);
        EXPECT_TRUE(d.windowTitle() == QString::fromUtf8("Выбор языков"));
        EXPECT_TRUE(
            d.findChild<QPlainTextEdit*>("memPromt")->toPlainText().contains("[LANG_MAIN_TITLE]"));
        test::ToggleRow(list, 2); // FRA, the editor's own pack: unticked
        test::ToggleRow(list, 2); // and ticked again
        test::ToggleRow(list, 0); // DEU
        test::ClickOk(d);
    });
    EXPECT_TRUE(AskReviewLanguages(Set, Browser, 2, "LANG_MAIN_TITLE"));
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true, false}));
    for (const auto& [pack, flagged] : std::vector<std::pair<std::string, bool>>{
             {"DEU", true}, {"ENG", false}, {"FRA", true}, {"RUS", false}})
        EXPECT_EQ(Browser.GetNeedToChange("LANG_MAIN_TITLE", pack), flagged) << pack;

    test::AnswerSelection([](TfGetSelection& d) { d.reject(); });
    EXPECT_FALSE(AskReviewLanguages(Set, Browser, 3, "LANG_MAIN_TITLE"));
    EXPECT_FALSE(Browser.GetNeedToChange("LANG_MAIN_TITLE", "RUS"));
}

TEST_F(Review, SynchronisationFillsTheTickedRecipientsFromTheModel) {
    OpenFour();
    const std::string engBefore = Pack(1)->SaveToBytes();
    const std::string fraBefore = Pack(2)->SaveToBytes();
    test::AnswerSelection([](TfGetSelection& d) {
        auto* model = d.findChild<QComboBox*>("cbxSelect");
        auto* list = d.findChild<QListWidget*>("CheckBox");
        auto* ok = d.findChild<QPushButton*>("btnOk");
        EXPECT_FALSE(ok->isEnabled()); // no model yet
        model->setFocus();
        QTest::keyClick(model, Qt::Key_Down);
        QTest::keyClick(model, Qt::Key_Down); // ENG
        EXPECT_EQ(model->currentIndex(), 1);
        test::ToggleRow(list, 1); // the model alone is no recipient
        EXPECT_FALSE(ok->isEnabled());
        test::ToggleRow(list, 3); // RUS
        EXPECT_TRUE(ok->isEnabled());
        test::ClickOk(d);
    });
    UI.Expect(TMsgResult::Ok); // the summary
    Browser.SynchronizePacks();
    EXPECT_EQ(Text(3, "LANG_A_X"), u"Hello");
    EXPECT_EQ(Text(3, "LANG_B_Y"), u"своё"); // an existing text stays
    EXPECT_EQ(Text(3, "LANG_MAIN_TITLE"), u"Title");
    EXPECT_EQ(Pack(1)->SaveToBytes(), engBefore); // the model is untouched
    EXPECT_EQ(Pack(2)->SaveToBytes(), fraBefore); // and so is a pack not ticked
    EXPECT_EQ(Memo.Refreshes, 1);

    test::AnswerSelection([](TfGetSelection& d) { d.reject(); });
    const std::string deuBefore = Pack(0)->SaveToBytes();
    Browser.SynchronizePacks();
    EXPECT_EQ(Pack(0)->SaveToBytes(), deuBefore);
    EXPECT_EQ(Memo.Refreshes, 1);
}

TEST(Synchronize, CopiesMissingItemsInModelOrderAndLeavesTheFilesOwnItems) {
    TXMLTreeItem model, recipient;
    model.OpenFromBytes("<SYSTEM>\r  <ENCODING>UTF8</ENCODING>\r  <LCID>$0409</LCID>\r</SYSTEM>\r"
                        "<Z>z</Z>\r<A>\r  <X>Hello</X>\r  <W>w</W>\r</A>\r",
                        "ENG.lng");
    recipient.OpenFromBytes("<A>\r  <W>mine</W>\r</A>\r", "RUS.lng");
    EXPECT_EQ(SynchronizeFromModel(model, {&recipient, &model}), 2);
    std::vector<std::string> order;
    recipient.ForEach([&](TTree* n) {
        if (n->GetFullName().rfind("SYSTEM", 0) != 0) // the reader's own SYSTEM items
            order.push_back(n->GetFullName());
    });
    EXPECT_EQ(order, (std::vector<std::string>{"A", "A_W", "A_X", "Z"}));
    EXPECT_EQ(recipient.GetItemValue_("A_W"), u"mine");
    EXPECT_EQ(recipient.GetItemValue_("A_X"), u"Hello");
    // The recipient keeps its own encoding and language.
    EXPECT_EQ(recipient.GetItem_F("SYSTEM_LCID"), nullptr);
    EXPECT_EQ(recipient.GetEncoding(), TPackEncoding::ANSI);
    // A large folder is filled the same way.
    TXMLTreeItem big, empty;
    for (int i = 0; i < 500; ++i)
        static_cast<TXMLTreeItem*>(big.AddGlobalItem("F_V" + std::to_string(i)))->SetText(u"t");
    static_cast<TXMLTreeItem*>(empty.AddGlobalItem("f_v7"))->SetText(u"own");
    EXPECT_EQ(SynchronizeFromModel(big, {&empty}), 499); // F exists as f, V7 as v7
    EXPECT_EQ(empty.GetItemValue_("f_v7"), u"own");
    EXPECT_EQ(empty.GetItemsCount(true), 501);
}

// The selection dialog's entry points, driven as a user would.
TEST(SelectionDialog, OkRuleAndAnswers) {
    const std::vector<std::string> rows = {"ENG - English\x01"
                                           "ENG.lng",
                                           "RUS - Russian\x01"
                                           "RUS.lng"};
    const std::vector<std::string> header = {"Language", "File Name"};
    int index = 1;
    test::AnswerSelection([](TfGetSelection& d) {
        auto* list = d.findChild<QListWidget*>("ListBox");
        EXPECT_TRUE(list->isVisible());
        EXPECT_FALSE(d.findChild<QListWidget*>("CheckBox")->isVisible());
        EXPECT_EQ(list->currentRow(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
        test::ClickOk(d);
    });
    EXPECT_TRUE(SelectOne("c", "p", rows, index, header));
    EXPECT_EQ(index, 0);

    std::vector<bool> ticks;
    test::AnswerSelection([](TfGetSelection& d) {
        auto* ok = d.findChild<QPushButton*>("btnOk");
        EXPECT_FALSE(ok->isEnabled()); // no tick
        test::ToggleRow(d.findChild<QListWidget*>("CheckBox"), 1);
        test::ClickOk(d);
    });
    EXPECT_TRUE(SelectSeveral("c", "p", rows, ticks, header));
    EXPECT_EQ(ticks, (std::vector<bool>{false, true}));

    // Cancel leaves the in/out arguments as they were.
    int model = 7;
    ticks = {true};
    test::AnswerSelection([](TfGetSelection& d) {
        QTest::mouseClick(d.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    });
    EXPECT_FALSE(SelectModelAndTargets("c", "p", rows, model, ticks, header));
    EXPECT_EQ(model, 7);
    EXPECT_EQ(ticks, std::vector<bool>{true});
}

TEST(SelectionDialog, HeaderColumnsAndPromptHeight) {
    TfGetSelection d;
    const std::vector<std::string> rows = {"RUS - Russian\x01"
                                           "RUS.lng"};
    std::vector<bool> ticks;
    d.Fill("c", "one", rows, {"Language", "File Name"}, TfGetSelection::kNeedTick, false, -1,
           &ticks);
    d.show();
    auto* header = d.findChild<QHeaderView*>("HeaderControl");
    ASSERT_TRUE(header->isVisible());
    ASSERT_EQ(header->count(), 2);
    EXPECT_EQ(header->sectionSize(1), 10000);
    // The row is drawn in two parts: the file name starts under the second header.
    auto* list = d.findChild<QListWidget*>("CheckBox");
    const QRect row = list->visualItemRect(list->item(0));
    const QImage image = list->viewport()->grab(row).toImage();
    auto inkIn = [&](int from, int to) {
        for (int x = std::max(0, from); x < std::min(image.width(), to); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 100)
                    return true;
        return false;
    };
    const int second = header->sectionViewportPosition(1);
    EXPECT_TRUE(inkIn(second + 2, second + 40)); // "RUS.lng"
    EXPECT_FALSE(inkIn(second - 6, second + 1)); // the first column is clipped before it
    const int one = d.height();
    d.Fill("c", "one\ntwo\nthree", rows, {}, TfGetSelection::kNeedTick, false, -1, &ticks);
    const int three = d.height();
    d.Fill("c", "one\ntwo", rows, {}, TfGetSelection::kNeedTick, false, -1, &ticks);
    EXPECT_GE(three - one, 28);
    EXPECT_EQ(three - one, 2 * (d.height() - one));
    EXPECT_FALSE(header->isVisible()); // no headers given
}
