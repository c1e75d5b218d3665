// The translator's conveniences of the work area: synchronisation marking
// what it copied, the letter case of typed names, navigation to missing and
// marked variables, the browser's filter, acting on search results, and the
// form in view.
#include "BrowserTest.h"

#include "editor/frames/uVarNameEditor.h"
#include "editor/uLangPacksFrame.h"
#include "editor/uMain.h"
#include "editor/uNameCase.h"
#include "editor/uPackCache.h"
#include "editor/uSynchronize.h"
#include "engine/uIni.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

using namespace lx;
using namespace lx::editor;
using lx::host::TMsgResult;

namespace {

class Work : public test::TBrowserTest {
protected:
    // Chooses the model row and ticks the recipient rows in the dialog.
    static void Synchronise(int model, std::vector<int> recipients) {
        test::AnswerSelection([model, recipients](TfGetSelection& d) {
            auto* box = d.findChild<QComboBox*>("cbxSelect");
            auto* list = d.findChild<QListWidget*>("CheckBox");
            box->setFocus();
            for (int i = 0; i <= model; ++i)
                QTest::keyClick(box, Qt::Key_Down);
            for (int r : recipients)
                test::ToggleRow(list, r);
            test::ClickOk(d);
        });
    }
    void SynchroniseAndCheck(bool marks);
    std::string Flag(const std::string& pack, const std::string& path) {
        return ReadStr("lpack_" + pack, "needtochange_" + path, "", CacheDir() + "package.ini");
    }
};

} // namespace

// Model ENG; DEU gets A_Y and B, RUS gets A_X and A_Y (the folder A is no
// variable): four variables copied, marked for review when the setting says so.
void Work::SynchroniseAndCheck(bool marks) {
    if (!marks)
        WriteStr("synchronize", "fMain.miSyncMarks.Checked", "false", MainIniFileName());
    Open({{"ENG", "<A>\r  <X>Hello</X>\r  <Y>World</Y>\r</A>\r<B>Bee</B>\r"},
          {"DEU", "<A>\r  <X>Hallo</X>\r</A>\r"},
          {"RUS", "<B>Би</B>\r"}});
    Synchronise(1, {0, 2}); // rows in pack order: DEU, ENG, RUS
    UI.Expect(TMsgResult::Ok);
    Browser.SynchronizePacks();
    ASSERT_EQ(UI.Questions().size(), 1u);
    EXPECT_EQ(UI.Questions()[0].Text,
              QString::fromUtf8("Синхронизация: скопировано переменных: 4; помечено для "
                                "проверки: %1.")
                  .arg(marks ? 4 : 0));
    EXPECT_EQ(Text(0, "A_Y"), u"World");
    const char* mark = marks ? "true" : "";
    EXPECT_EQ(Flag("DEU", "A_Y"), mark);
    EXPECT_EQ(Flag("DEU", "B"), mark);
    EXPECT_EQ(Flag("RUS", "A_X"), mark);
    EXPECT_EQ(Flag("RUS", "A_Y"), mark);
    // What the recipients had, the model, and folders stay unmarked.
    EXPECT_EQ(Flag("DEU", "A_X"), "");
    EXPECT_EQ(Flag("RUS", "B"), "");
    EXPECT_EQ(Flag("ENG", "A_X"), "");
    EXPECT_EQ(Flag("RUS", "A"), "");
    EXPECT_EQ(Browser.GetNeedToChange("A_Y", "DEU"), marks); // the browser sees them
}

TEST_F(Work, SynchronisationMarksWhatItCopiedAndSaysHowMany) {
    SynchroniseAndCheck(true);
}

TEST_F(Work, SynchronisationWithoutMarksStillSaysHowMany) {
    SynchroniseAndCheck(false);
}

TEST(ReviewFlagsMany, OneWriteKeepsTheFilesOtherLinesAndReadsAsSingleWrites) {
    test::TempDir dir;
    const std::string file =
        dir.Write("package.ini", "; kept\r\n[lpack_DEU]\r\nneedtochange_A=false\r\nother=1\r\n");
    TReviewFlags flags;
    ASSERT_TRUE(flags.SetMany(file, {{"DEU", "A"}, {"deu", "B"}, {"RUS", "A"}, {"DEU", "b"}}));
    EXPECT_EQ(test::TempDir::Read(file),
              "; kept\r\n[lpack_DEU]\r\nneedtochange_A=true\r\nother=1\r\n"
              "needtochange_B=true\r\n\r\n[lpack_RUS]\r\n"
              "needtochange_A=true\r\n");
    TReviewFlags fresh;
    for (const auto& [pack, path] :
         std::vector<std::pair<std::string, std::string>>{{"DEU", "A"}, {"DEU", "B"}, {"RUS", "A"}})
        EXPECT_TRUE(fresh.Get(file, pack, path)) << pack << path;
    EXPECT_FALSE(fresh.Get(file, "RUS", "B"));
}

TEST_F(Work, TypedNamesKeepTheirCaseAsTheSettingOrTheFolderSays) {
    struct TCase {
        const char* setting; // main.ini [names] LetterCase; "" unset
        bool qtFolder;       // the folder's variables in mixed case
        const char* typed;
        const char* name;
    } cases[] = {
        {"", true, "fMain_lblX", "fMain_lblX"},   {"", false, "fMain_lblX", "FMAIN_LBLX"},
        {"keep", false, "lbl_Ok", "lbl_Ok"},      {"keep", true, "lbl_Ok", "lbl_Ok"},
        {"upper", true, "fMain_x", "FMAIN_X"},    {"upper", false, "fMain_x", "FMAIN_X"},
        {"nonsense", true, "fMain_x", "fMain_x"}, // an unknown value follows the folder
    };
    TfrVarNameEditor field;
    auto* combo = field.findChild<QComboBox*>("edtVarName");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + (c.qtFolder ? " qt " : " web ") + c.typed);
        WriteStr("names", "LetterCase", c.setting, MainIniFileName());
        Open({{"ENU", c.qtFolder ? "<fMain>\r  <btnOK>\r    <text>OK</text>\r  </btnOK>\r</fMain>\r"
                                 : "<LANG>\r  <OK>OK</OK>\r</LANG>\r"}});
        field.SetBrowser(&Browser);
        combo->clearEditText();
        QTest::keyClicks(combo, QString::fromLatin1(c.typed));
        combo->hidePopup();
        EXPECT_EQ(field.GetVarName(), c.name);

        // The inline rename (F2) follows the same rule.
        View()->expandAll();
        Browser.SelectVar(c.qtFolder ? "fMain_btnOK_text" : "LANG_OK");
        QTest::keyClick(View(), Qt::Key_F2);
        auto* edit = Browser.findChild<QLineEdit*>("edtCT");
        ASSERT_TRUE(edit->isVisible());
        edit->clear();
        QTest::keyClicks(edit, "toolTip");
        EXPECT_EQ(edit->text(), std::string(c.name) == c.typed ? "toolTip" : "TOOLTIP");
        QTest::keyClick(edit, Qt::Key_Escape);
        field.SetBrowser(nullptr);
        Browser.SetLangPack(nullptr);
        Set.OpenWorkDir("");
    }
}

namespace {

class MainWork : public test::TWorkFolderTest {
protected:
    // The pack each key Ctrl+1 ... Ctrl+9 goes to ("" for none).
    static std::vector<std::string> GoKeys(TfMain& w) {
        std::vector<std::string> keys(9);
        for (QAction* a : test::GoPackItems(w.findChild<QMenu*>("miGo")))
            for (int k = 0; k < 9; ++k)
                if (a->shortcut() == QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + k)))
                    keys[static_cast<std::size_t>(k)] = ExtractFilePackName_(
                        w.LangPacks()->Set().GetPack(a->data().toInt())->GetFileName());
        keys.erase(
            std::find_if(keys.rbegin(), keys.rend(), [](auto& k) { return !k.empty(); }).base(),
            keys.end());
        return keys;
    }
};

} // namespace

TEST_F(MainWork, CtrlDigitsKeepTheirLanguagesThroughReloadsAndTicks) {
    using V = std::vector<std::string>;
    TfMain w;
    w.OpenWorkingFolder(Work);
    EXPECT_EQ(GoKeys(w), (V{"ENU", "RUS"}));
    // A colleague adds a language that sorts first; the refresh brings it.
    Dir.Write("work/DEU.lng", "<SYSTEM>\r  <ENCODING>UTF8</ENCODING>\r</SYSTEM>\r<a>eins</a>\r");
    w.RefreshCommand();
    ASSERT_EQ(w.LangPacks()->Set().GetPackCount(), 3);
    EXPECT_EQ(GoKeys(w), (V{"ENU", "RUS", "DEU"}));
    // Unticking frees a key without moving the others; the next tick takes it.
    w.findChild<QCheckBox*>("chkPack1")->setChecked(false); // ENU
    EXPECT_EQ(GoKeys(w), (V{"", "RUS", "DEU"}));
    w.findChild<QCheckBox*>("chkPack1")->setChecked(true);
    EXPECT_EQ(GoKeys(w), (V{"ENU", "RUS", "DEU"}));
    w.LangPacks()->Set().ReloadPacks();
    EXPECT_EQ(GoKeys(w), (V{"ENU", "RUS", "DEU"}));
    // Another folder numbers its ticked languages afresh, in order.
    w.OpenWorkingFolder("");
    const std::string other = Dir.File("other");
    Dir.Write("other/DEU.lng", "<a>eins</a>\r");
    Dir.Write("other/ENU.lng", "<a>one</a>\r");
    w.OpenWorkingFolder(other);
    EXPECT_EQ(GoKeys(w), (V{"DEU", "ENU"}));
}
