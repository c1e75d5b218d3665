// Undo and redo of every kind of change to a set, the journal that brings
// unsaved work back after a crash, and the per-language counts.
#include "BrowserTest.h"
#include "editor/frames/uBrowser.h"
#include "editor/frames/uTextEditor.h"
#include "editor/frames/uVarMemo.h"
#include "editor/uJournal.h"
#include "editor/uLangPacksFrame.h"
#include "editor/uMain.h"
#include "editor/uPackCache.h"
#include "editor/uSynchronize.h"
#include "editor/uUndo.h"
#include "engine/uIni.h"
#include "platform/MessageBus.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

namespace lx::editor {
namespace {

using test::TempDir;

// DEU (index 0), ENU (1), RUS (2): different encodings, nested variables,
// one variable only one pack has, a review mark.
const std::string kDeu = "<SYSTEM>\r  <LCID>$0407</LCID>\r</SYSTEM>\r<LANG>\r<MAIN>\r"
                         "<TITLE>Titel</TITLE>\r</MAIN>\r</LANG>\r";
const std::string kEnu = "<SYSTEM>\r  <LCID>$0409</LCID>\r</SYSTEM>\r<LANG>\r<MAIN>\r"
                         "<TITLE>Title</TITLE>\r<NOTE>note</NOTE>\r</MAIN>\r<EXTRA>\r<Z>zed</Z>\r"
                         "</EXTRA>\r<B>\r<Y>why</Y>\r</B>\r</LANG>\r";
const std::string kRus = "<SYSTEM>\r  <ENCODING>UTF8</ENCODING>\r  <LCID>$0419</LCID>\r</SYSTEM>\r"
                         "<LANG>\r<MAIN>\r<TITLE>Заголовок</TITLE>\r<NOTE>заметка</NOTE>\r</MAIN>\r"
                         "<B>\r<Y>игрек</Y>\r</B>\r</LANG>\r";

// What a set holds: each pack's file bytes (in the set's order), the
// review marks of the variables the tests mark and the marks file's bytes.
struct TSnapshot {
    std::vector<std::pair<std::string, std::string>> Packs;
    std::map<std::string, std::string> Marks;
    std::string MarksFile;
    bool operator==(const TSnapshot&) const = default;
};

void PrintTo(const TSnapshot& s, std::ostream* os) {
    for (const auto& [file, bytes] : s.Packs)
        *os << "\n" << file.substr(file.find_last_of('/') + 1) << ": " << bytes;
    for (const auto& [key, value] : s.Marks)
        *os << "\n" << key << "=" << value;
    *os << "\npackage.ini: " << s.MarksFile;
}

TSnapshot Snap(TLangPackSet& set) {
    TSnapshot s;
    for (int i = 0; i < set.GetPackCount(); ++i)
        s.Packs.emplace_back(set.GetPack(i)->GetFileName(), set.GetPack(i)->SaveToBytes());
    for (const char* pack : {"DEU", "ENU", "RUS"})
        for (const char* path : {"LANG_MAIN_TITLE", "LANG_EXTRA_Z"})
            s.Marks[std::string(pack) + "/" + path] =
                ReadStr(std::string("lpack_") + pack, std::string("needtochange_") + path, "<none>",
                        ReviewFlagsFileName());
    s.MarksFile = test::TempDir::Read(ReviewFlagsFileName());
    return s;
}

class UndoTest : public test::TWorkFolderTest {
protected:
    void SetUp() override {
        TWorkFolderTest::SetUp();
        std::filesystem::remove(Dir.File("work/RUS.lng"));
        std::filesystem::remove(Dir.File("work/ENU.lng"));
        Dir.Write("work/DEU.lng", kDeu);
        Dir.Write("work/ENU.lng", kEnu);
        Dir.Write("work/RUS.lng", kRus);
        // Every language has its section already (a removed mark leaves its
        // section behind, so undo gives the file back byte for byte then).
        Dir.Write("work/package.ini", "[lpack_DEU]\r\nneedtochange_LANG_MAIN_TITLE=true\r\n\r\n"
                                      "[lpack_ENU]\r\n\r\n[lpack_RUS]\r\n");
    }
    static QAction* Action(TfMain& w, const char* name) {
        return w.findChild<QAction*>(QString::fromLatin1(name));
    }
    static QPlainTextEdit* TextOf(TfMain& w, int pack) {
        TfrTextEditor* editor = w.VarMemo()->Editor(pack);
        return editor ? editor->findChild<QPlainTextEdit*>() : nullptr;
    }
};

// Each kind of change, made as the translator makes it: undo gives the packs
// back byte for byte (and the marks), redo the change again; undoing
// everything at the end gives the packs as they were opened.
TEST_F(UndoTest, EveryKindOfChangeIsUndoneAndRedoneExactly) {
    TfMain w;
    w.Browser()->SetRenameWizard({});
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.OpenWorkingFolder(Work);
    TLangPackSet& set = w.LangPacks()->Set();
    ASSERT_EQ(set.GetPackCount(), 3);
    const TSnapshot opened = Snap(set);
    TfrBrowser& browser = *w.Browser();

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"typing, merged per variable and language",
         [&] {
             browser.SelectVar("LANG_MAIN_TITLE");
             QPlainTextEdit* text = TextOf(w, 0);
             ASSERT_NE(text, nullptr);
             text->setFocus();
             QTest::keyClicks(text, "xyz"); // three keystrokes, one step; ends DEU's mark
         }},
        {"review marks",
         [&] {
             browser.SelectVar("LANG_MAIN_TITLE");
             w.VarMemo()->SetSelectSeveral(
                 [](const QString&, const QString&, const std::vector<std::string>&,
                    std::vector<bool>& ticks, const std::vector<std::string>&) {
                     ticks = {false, true, true};
                     return true;
                 });
             w.VarMemo()->AskReviewLanguages(1);
         }},
        {"tick: the variable added to a language",
         [&] {
             browser.SelectVar("LANG_EXTRA_Z");
             ASSERT_NE(w.VarMemo()->Editor(0), nullptr);
             w.VarMemo()->Editor(0)->ClickCheck();
         }},
        {"untick: the variable taken from a language",
         [&] {
             WriteStr("settings", "fMain.miDisableVarTextDeletion.Checked", "false",
                      MainIniFileName());
             browser.SelectVar("LANG_MAIN_TITLE");
             w.VarMemo()->Refresh();
             UI.Expect(host::TMsgResult::Yes);
             w.VarMemo()->Editor(2)->ClickCheck();
         }},
        {"rename",
         [&] {
             browser.SelectVar("LANG_B_Y");
             browser.StartRename();
             auto* edit = browser.findChild<QLineEdit*>("edtCT");
             edit->setText("W");
             QTest::keyClick(edit, Qt::Key_Return);
         }},
        {"move",
         [&] {
             browser.DragStarted(browser.NodeOf("LANG_MAIN_NOTE"));
             UI.Expect(host::TMsgResult::Ok);
             browser.DragDropped(browser.NodeOf("LANG_B"));
         }},
        {"add below a variable, its text moved",
         [&] {
             UI.ExpectInput("LANG_MAIN_MOVED");
             browser.AddVar("LANG_MAIN_TITLE_SUB");
         }},
        {"synchronisation",
         [&] {
             test::AnswerSelection([](TfGetSelection& d) {
                 auto* model = d.findChild<QComboBox*>("cbxSelect");
                 model->setFocus();
                 QTest::keyClick(model, Qt::Key_Down);
                 QTest::keyClick(model, Qt::Key_Down);                      // ENU
                 test::ToggleRow(d.findChild<QListWidget*>("CheckBox"), 0); // DEU
                 test::ClickOk(d);
             });
             UI.Expect(host::TMsgResult::Ok); // the summary; the copies are marked too
             browser.SynchronizePacks();
         }},
        {"synchronisation marking many variables in several packs",
         [&] {
             std::vector<std::pair<std::string, std::string>> marks;
             for (const char* pack : {"DEU", "ENU", "RUS"}) {
                 marks.emplace_back(pack, "LANG_EXTRA_Z");
                 for (int i = 0; i < 300; ++i)
                     marks.emplace_back(pack, "LANG_SYNC_V" + std::to_string(i));
             }
             TSyncChange step(&set, QStringLiteral("sync"), {set.GetPack(0)});
             step.AddMarks(marks);
             ASSERT_TRUE(browser.SetNeedToChangeMany(marks));
         }},
        {"delete a folder",
         [&] {
             UI.Expect(host::TMsgResult::Yes);
             browser.DeleteVar("LANG_MAIN");
         }},
        {"add a language", [&] { ASSERT_NE(set.AddPack("FRA"), nullptr); }},
        {"delete a language",
         [&] {
             UI.Expect(host::TMsgResult::Yes);
             set.DeletePack(1);
         }},
    };
    QUndoStack* stack = set.History()->Stack();
    for (const auto& [kind, change] : changes) {
        SCOPED_TRACE(kind);
        const TSnapshot before = Snap(set);
        const int steps = stack->count();
        change();
        const TSnapshot after = Snap(set);
        ASSERT_NE(after, before);
        EXPECT_EQ(stack->count(), steps + 1);
        EXPECT_TRUE(Action(w, "miUndo")->isEnabled());
        EXPECT_TRUE(Action(w, "miUndo")->text().endsWith(stack->undoText()));
        Action(w, "miUndo")->trigger();
        EXPECT_EQ(Snap(set), before);
        Action(w, "miRedo")->trigger();
        EXPECT_EQ(Snap(set), after);
    }
    EXPECT_EQ(UI.Pending(), 0u);
    while (stack->canUndo())
        Action(w, "miUndo")->trigger();
    EXPECT_EQ(Snap(set), opened);
    EXPECT_TRUE(std::filesystem::exists(CacheDir() + "ENU.lng")); // the deleted language's file

    // Ctrl+Z in a language editor is the set's undo: typing goes back as a step.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    browser.SelectVar("LANG_MAIN_TITLE");
    QPlainTextEdit* text = TextOf(w, 2);
    text->setFocus();
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, "!!");
    ASSERT_NE(Snap(set), opened);
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Snap(set), opened);
    EXPECT_EQ(text->toPlainText(), QString::fromUtf8("Заголовок"));
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(text->toPlainText(), QString::fromUtf8("Заголовок!!"));
    EXPECT_TRUE(text->hasFocus()); // typing goes on where it was
    QTest::keyClicks(text, "?");
    EXPECT_EQ(text->toPlainText(), QString::fromUtf8("Заголовок!!?"));
}

// A synchronisation that marks what it copied is one step with its marks.
TEST_F(UndoTest, ASynchronisationAndItsMarksAreOneStep) {
    TfMain w;
    w.OpenWorkingFolder(Work);
    TLangPackSet& set = w.LangPacks()->Set();
    const TSnapshot before = Snap(set);
    {
        TSyncChange step(&set, QStringLiteral("sync"), {set.GetPack(0)});
        SynchronizeFromModel(*set.GetPack(1), {set.GetPack(0)});
        step.AddMarks({{"DEU", "LANG_EXTRA_Z"}});
        WriteStr("lpack_DEU", "needtochange_LANG_EXTRA_Z", "true", ReviewFlagsFileName());
    }
    const TSnapshot after = Snap(set);
    ASSERT_EQ(after.Marks.at("DEU/LANG_EXTRA_Z"), "true");
    ASSERT_EQ(set.History()->Stack()->count(), 1);
    Action(w, "miUndo")->trigger();
    EXPECT_EQ(Snap(set), before);
    Action(w, "miRedo")->trigger();
    EXPECT_EQ(Snap(set), after);
}

// The marks one step changes in many packs: every kind of line (set,
// cleared, removed, added to a section or in a new one) in mixed order.
struct TMarkChange {
    std::string Pack, Path;
    std::optional<std::string> Value; // none: the key is removed
};

std::vector<TMarkChange> ManyMarkChanges() {
    std::vector<TMarkChange> changes;
    for (int i = 0; i < 40; ++i) {
        const std::string n = "LANG_SYNC_V" + std::to_string(i);
        changes.push_back({"DEU", n, "true"});
        changes.push_back({i % 2 ? "ENU" : "FRA", n, std::string(i % 3 ? "true" : "false")});
        if (i % 20 == 0) {
            changes.push_back({"DEU", i ? "B" : "A", std::nullopt});
            changes.push_back({"ENU", i ? "C" : "A", std::string(i ? "true" : "false")});
        }
    }
    changes.push_back({"RUS", "A", "true"});
    changes.push_back({"RUS", "GONE", std::nullopt}); // not there: nothing to remove
    return changes;
}

void WriteOneByOne(const std::string& file, const std::vector<TMarkState>& marks) {
    for (const TMarkState& m : marks)
        if (m.Value)
            WriteStr("lpack_" + m.Pack, "needtochange_" + m.Path, *m.Value, file);
        else
            DeleteKey("lpack_" + m.Pack, "needtochange_" + m.Path, file);
}

// Undo and redo of a step that changed many marks in several packs write
// the marks file once, and leave it byte for byte as writing the marks one
// by one leaves it: line ends, a last line without a break, comments,
// blank lines, a repeated section, quoted values, sections left empty.
TEST_F(UndoTest, ManyMarksAreUndoneAsOneByOneWritesWould) {
    TfMain w;
    w.OpenWorkingFolder(Work);
    TLangPackSet& set = w.LangPacks()->Set();
    QUndoStack* stack = set.History()->Stack();
    const std::string file = ReviewFlagsFileName(), scratch = Dir.File("scratch.ini");
    const char* starts[] = {
        "[lpack_DEU]\r\nneedtochange_A=false\r\n; kept\r\nneedtochange_B=true\r\n\r\n"
        "[lpack_ENU]\r\nneedtochange_A=true\r\n",
        "[lpack_DEU]\nneedtochange_A=false\nneedtochange_B=true", // no break at the end
        "",
        "; marks\r\n[Lpack_deu]\r\n\r\nNEEDTOCHANGE_a = 'false'\r\n[lpack_DEU]\r\n"
        "needtochange_B=true\r\n\r\n",
        "[lpack_DEU]\nneedtochange_A=false\r\nneedtochange_B=true\n[lpack_ENU]\r\n", // mixed
    };
    for (const char* start : starts) {
        SCOPED_TRACE(start);
        set.History()->Reset();
        std::ofstream(file, std::ios::binary | std::ios::trunc) << start;
        const std::vector<TMarkChange> changes = ManyMarkChanges();
        std::vector<std::pair<std::string, std::string>> keys;
        for (const TMarkChange& c : changes)
            keys.emplace_back(c.Pack, c.Path);
        std::vector<TMarkState> before, after;
        {
            TSyncChange step(&set, QStringLiteral("sync"), {set.GetPack(0)});
            step.AddMarks(keys);
            for (const TMarkChange& c : changes)
                before.push_back(ReadMark(c.Pack, c.Path));
            std::vector<TMarkState> writes;
            for (const TMarkChange& c : changes)
                writes.push_back({c.Pack, c.Path, c.Value});
            WriteOneByOne(file, writes);
            for (const TMarkChange& c : changes)
                after.push_back(ReadMark(c.Pack, c.Path));
        }
        ASSERT_EQ(stack->count(), 1);
        const std::string changed = test::TempDir::Read(file);

        std::filesystem::copy_file(file, scratch,
                                   std::filesystem::copy_options::overwrite_existing);
        WriteOneByOne(scratch, before);
        const std::string undone = test::TempDir::Read(scratch);
        WriteOneByOne(scratch, after);
        const std::string redone = test::TempDir::Read(scratch);
        ASSERT_NE(undone, changed);

        Action(w, "miUndo")->trigger();
        EXPECT_EQ(test::TempDir::Read(file), undone);
        EXPECT_EQ(stack->index(), 0);
        Action(w, "miRedo")->trigger();
        EXPECT_EQ(test::TempDir::Read(file), redone);
        EXPECT_EQ(stack->index(), 1);
    }
    EXPECT_EQ(UI.Pending(), 0u);
}

// Marks that cannot be written (the disk full) on undo or redo: the step
// says so and changes nothing, the packs, the marks file and its place in
// the history stay as they were; once there is room it goes as usual.
TEST_F(UndoTest, MarksThatCannotBeWrittenLeaveTheStepWhereItWas) {
    TfMain w;
    w.OpenWorkingFolder(Work);
    TLangPackSet& set = w.LangPacks()->Set();
    QUndoStack* stack = set.History()->Stack();
    const TSnapshot opened = Snap(set);
    std::vector<std::pair<std::string, std::string>> marks;
    for (const char* pack : {"DEU", "ENU", "RUS"})
        for (int i = 0; i < 100; ++i)
            marks.emplace_back(pack, "LANG_SYNC_V" + std::to_string(i));
    {
        TSyncChange step(&set, QStringLiteral("sync"), {set.GetPack(0)});
        SynchronizeFromModel(*set.GetPack(1), {set.GetPack(0)});
        step.AddMarks(marks);
        ASSERT_TRUE(w.Browser()->SetNeedToChangeMany(marks));
    }
    const TSnapshot synced = Snap(set);
    ASSERT_NE(synced.Packs, opened.Packs);
    ASSERT_EQ(stack->index(), 1);

    auto full = [&](const char* action, const TSnapshot& expected, int index) {
        SCOPED_TRACE(action);
        UI.Forget();
        UI.Expect(host::TMsgResult::Ok);
        {
            test::TFullDisk disk(16); // smaller than any marks file the step writes
            Action(w, action)->trigger();
        }
        EXPECT_EQ(UI.Pending(), 0u);
        ASSERT_EQ(UI.Questions().size(), 1u);
        EXPECT_TRUE(UI.Questions()[0].Text.contains("package.ini"))
            << UI.Questions()[0].Text.toStdString();
        EXPECT_EQ(Snap(set), expected);
        EXPECT_EQ(stack->index(), index);
        EXPECT_EQ(stack->count(), 1);
    };
    full("miUndo", synced, 1);
    Action(w, "miUndo")->trigger();
    EXPECT_EQ(Snap(set), opened);
    EXPECT_EQ(stack->index(), 0);
    full("miRedo", opened, 0);
    Action(w, "miRedo")->trigger();
    EXPECT_EQ(Snap(set), synced);
    EXPECT_EQ(stack->index(), 1);
    for (const auto& e : std::filesystem::directory_iterator(CacheDir()))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path(); // no temporary file left
}

// A name added in the browser lives there until a language takes it: undo
// takes it away, redo brings it back. A new folder or a reload ends the
// history.
TEST_F(UndoTest, AddedNamesAndTheEndOfTheHistory) {
    TfMain w;
    w.OpenWorkingFolder(Work);
    TfrBrowser& browser = *w.Browser();
    browser.AddVar("LANG_NEW");
    ASSERT_TRUE(browser.VarExists("LANG_NEW"));
    Action(w, "miUndo")->trigger();
    EXPECT_FALSE(browser.VarExists("LANG_NEW"));
    Action(w, "miRedo")->trigger();
    EXPECT_TRUE(browser.VarExists("LANG_NEW"));
    EXPECT_TRUE(Action(w, "miUndo")->isEnabled());
    w.RefreshCommand();
    EXPECT_FALSE(Action(w, "miUndo")->isEnabled());
    EXPECT_EQ(w.LangPacks()->Set().History()->Stack()->count(), 0);
}

// A crash with unsaved work of every kind: the cache and the journal as a
// crash leaves them (the window goes without closing the set); the next
// start offers the work and the packs come back exactly.
TEST_F(UndoTest, TheJournalBringsBackUnsavedWorkAfterACrash) {
    TSnapshot expected;
    {
        TfMain w;
        w.Browser()->SetRenameWizard({});
        w.OpenWorkingFolder(Work);
        TLangPackSet& set = w.LangPacks()->Set();
        TfrBrowser& browser = *w.Browser();
        browser.SelectVar("LANG_MAIN_TITLE");
        TextOf(w, 2)->setPlainText(QString::fromUtf8("Новый\r\nзаголовок"));
        UI.Expect(host::TMsgResult::Yes);
        browser.DeleteVar("LANG_B");
        UI.Expect(host::TMsgResult::Ok);
        browser.DragStarted(browser.NodeOf("LANG_MAIN_NOTE"));
        browser.DragDropped(browser.NodeOf("LANG_EXTRA"));
        test::AnswerSelection([](TfGetSelection& d) {
            auto* model = d.findChild<QComboBox*>("cbxSelect");
            model->setFocus();
            QTest::keyClick(model, Qt::Key_Down);
            QTest::keyClick(model, Qt::Key_Down); // ENU
            test::ToggleRow(d.findChild<QListWidget*>("CheckBox"), 0);
            test::ClickOk(d);
        });
        UI.Expect(host::TMsgResult::Ok); // the summary
        browser.SynchronizePacks();
        // An undone step is journalled as undone.
        browser.SelectVar("LANG_EXTRA_Z");
        TextOf(w, 1)->setPlainText("gone");
        w.findChild<QAction*>("miUndo")->trigger();
        expected = Snap(set);
        ASSERT_TRUE(std::filesystem::exists(JournalFileName()));
        EXPECT_EQ(IsChangedSinceDownload(CacheDir() + "RUS.lng"), false); // nothing saved
    }
    TfMain w;
    UI.Expect(host::TMsgResult::Yes); // the recovery question
    w.OpenWorkingFolder(Work);
    ASSERT_FALSE(UI.Questions().empty());
    EXPECT_TRUE(UI.Questions().back().Text.contains("DEU"))
        << UI.Questions().back().Text.toStdString();
    EXPECT_TRUE(UI.Questions().back().Text.contains("RUS"));
    EXPECT_EQ(Snap(w.LangPacks()->Set()), expected);
    EXPECT_TRUE(w.LangPacks()->Set().AnyPackModified());

    // Saving puts the work into the cache (and the folder): the journal goes.
    ASSERT_TRUE(w.SaveCommand());
    EXPECT_FALSE(std::filesystem::exists(JournalFileName()));
    EXPECT_EQ(TempDir::Read(Work + "/RUS.lng"), expected.Packs[2].second);
}

// A journal cut in the middle of a record, or damaged, or not a journal at
// all: the records before the damage count, nothing else is read.
TEST(Journal, ReadsTheWholeRecordsBeforeDamage) {
    test::TempDir dir;
    TJournalRecord text;
    text.Pack = "/c/RUS.lng";
    text.Path = "LANG_A";
    text.Value = u"привет";
    TJournalRecord places;
    places.Kind = TJournalRecord::Places;
    places.States = {{"/c/DEU.lng", "LANG_B", true, 2, {"B", u"", {{"X", u"x", {}}}}},
                     {"/c/ENU.lng", "LANG_C", false, 0, {}}};
    const std::string whole = std::string("GLOTRIX-JOURNAL 1\n/work\n") + TJournal::Encode(text) +
                              TJournal::Encode(places);
    std::string folder;
    const std::string file = dir.File("j");
    struct TCase {
        const char* what;
        std::string bytes;
        std::size_t records;
    };
    std::string damaged = whole;
    damaged[damaged.size() - 3] ^= 0x40;
    for (const TCase& c :
         std::vector<TCase>{{"whole", whole, 2},
                            {"cut in the last record", whole.substr(0, whole.size() - 5), 1},
                            {"damaged last record", damaged, 1},
                            {"a header only", whole.substr(0, 24), 0},
                            {"not a journal", "<LANG>x</LANG>", 0}}) {
        SCOPED_TRACE(c.what);
        dir.Write("j", c.bytes);
        const auto records = TJournal::Read(file, folder);
        ASSERT_EQ(records.size(), c.records);
        if (c.records >= 1) {
            EXPECT_EQ(folder, "/work");
            EXPECT_EQ(records[0].Value, u"привет");
        }
        if (c.records == 2) {
            EXPECT_EQ(records[1].States, places.States);
        }
    }
}

// The state on screen: per language the variables it holds of the set's,
// the marks to review, unsaved work in the pack list and the caption;
// following the work.
TEST_F(UndoTest, TheCountsFollowTheWork) {
    TfMain w;
    w.OpenWorkingFolder(Work);
    auto state = [&w](int i) {
        QApplication::processEvents(); // the labels follow once per burst
        return w.findChild<QCheckBox*>(QStringLiteral("chkPack%1").arg(i))
            ->property("packState")
            .toString();
    };
    // Five variables in the set: TITLE, NOTE, EXTRA_Z, B_Y (and DEU's mark).
    EXPECT_EQ(state(0), "1/4, на проверку 1");
    EXPECT_EQ(state(1), "4/4");
    EXPECT_EQ(state(2), "3/4");
    EXPECT_FALSE(w.windowTitle().contains("DEU"));

    TfrBrowser& browser = *w.Browser();
    browser.SelectVar("LANG_MAIN_TITLE");
    TextOf(w, 0)->setPlainText("Neu"); // typing ends DEU's mark
    EXPECT_EQ(state(0), "1/4 *");
    EXPECT_TRUE(w.windowTitle().contains(QString::fromUtf8("не сохранены: DEU")))
        << w.windowTitle().toStdString();

    browser.SelectVar("LANG_EXTRA_Z");
    w.VarMemo()->Editor(2)->ClickCheck(); // RUS takes the variable
    EXPECT_EQ(state(2), "4/4 *");
    EXPECT_EQ(state(0), "1/4 *");

    browser.AddVar("LANG_D_NEW");
    browser.SelectVar("LANG_D_NEW");
    w.VarMemo()->Editor(0)->ClickCheck(); // a new variable: the others lack it now
    EXPECT_EQ(state(1), "4/5");
    EXPECT_EQ(state(0), "2/5 *");

    UI.Expect(host::TMsgResult::Yes);
    browser.DeleteVar("LANG_MAIN");
    EXPECT_EQ(state(0), "1/3 *");
    EXPECT_EQ(state(1), "2/3 *");
    EXPECT_EQ(state(2), "2/3 *");

    ASSERT_TRUE(w.SaveCommand());
    EXPECT_EQ(state(1), "2/3");
    EXPECT_FALSE(w.windowTitle().contains(QString::fromUtf8("не сохранены")));
}

// A real editor killed (SIGKILL) while the translator types: the next start
// recovers exactly what was typed, from the journal.
TEST_F(UndoTest, AKilledEditorsTypingIsRecovered) {
    test::TEnv bus("LX_BUS_DIR", Dir.File("bus").c_str());
    QProcess editor;
    editor.start(LX_DRIVEN_EDITOR, {QString::fromStdString("-p" + Work), "-s0"});
    ASSERT_TRUE(editor.waitForStarted());
    const std::int64_t pid = editor.processId();
    auto drive = [pid](const std::string& command) {
        std::int64_t result = 0;
        return platform::TMessageBus::Instance().Send(
                   pid, platform::RegisterBusMessage("GlotrixEd-TestDriver"), 0, 0, command,
                   &result) &&
               result == 1;
    };
    const std::string state = Dir.File("state");
    bool open = false;
    for (int i = 0; i < 600 && !open; ++i) {
        QTest::qWait(50);
        open = drive("state " + state) &&
               TempDir::Read(state).find("workdir=" + Work + "\n") != std::string::npos;
    }
    ASSERT_TRUE(open);
    EXPECT_TRUE(drive("type 2 LANG_MAIN_TITLE Заголовок"));
    EXPECT_TRUE(drive("type 2 LANG_MAIN_TITLE Заголовок окна"));
    EXPECT_TRUE(drive("type 0 LANG_MAIN_TITLE Fenstertitel"));
    EXPECT_TRUE(drive("type 1 LANG_B_Y why not"));
    editor.kill();
    ASSERT_TRUE(editor.waitForFinished(30000));

    TfMain w;
    UI.Expect(host::TMsgResult::Yes); // the recovery question
    w.OpenWorkingFolder(Work);
    TLangPackSet& set = w.LangPacks()->Set();
    ASSERT_EQ(set.GetPackCount(), 3);
    TXMLTreeItem expectedDeu, expectedEnu, expectedRus;
    expectedDeu.OpenFromBytes(kDeu, "");
    expectedEnu.OpenFromBytes(kEnu, "");
    expectedRus.OpenFromBytes(kRus, "");
    expectedDeu.SetTreeSeparator('_');
    expectedEnu.SetTreeSeparator('_');
    expectedRus.SetTreeSeparator('_');
    static_cast<TXMLTreeItem*>(expectedDeu.GetItem_F("LANG_MAIN_TITLE"))->SetText(u"Fenstertitel");
    static_cast<TXMLTreeItem*>(expectedEnu.GetItem_F("LANG_B_Y"))->SetText(u"why not");
    static_cast<TXMLTreeItem*>(expectedRus.GetItem_F("LANG_MAIN_TITLE"))
        ->SetText(u"Заголовок окна");
    EXPECT_EQ(set.GetPack(0)->SaveToBytes(), expectedDeu.SaveToBytes());
    EXPECT_EQ(set.GetPack(1)->SaveToBytes(), expectedEnu.SaveToBytes());
    EXPECT_EQ(set.GetPack(2)->SaveToBytes(), expectedRus.SaveToBytes());
}

} // namespace
} // namespace lx::editor
