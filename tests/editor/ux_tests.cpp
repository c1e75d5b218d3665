// The translator's conveniences of the work area: synchronisation marking
// what it copied, the letter case of typed names, navigation to missing and
// marked variables, the browser's filter, acting on search results, and the
// form in view.
#include "BrowserTest.h"

#include "editor/frames/uBrowser.h"
#include "editor/frames/uFormView.h"
#include "editor/frames/uSearch.h"
#include "editor/frames/uTextEditor.h"
#include "editor/frames/uVarMemo.h"
#include "editor/frames/uVarNameEditor.h"
#include "editor/uLangPacksFrame.h"
#include "editor/uMain.h"
#include "editor/uNameCase.h"
#include "editor/uPackCache.h"
#include "editor/uSynchronize.h"
#include "engine/uIni.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <tuple>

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

namespace {

// DEU, ENU, RUS; the view shows A/X, A/Y, B/Z, C, D (D in every language).
// Marked: RUS A_X; DEU B_Z, C.
class Steps : public MainWork {
protected:
    void SetUp() override {
        MainWork::SetUp();
        std::filesystem::remove(Dir.File("work/RUS.lng"));
        std::filesystem::remove(Dir.File("work/ENU.lng"));
        const std::string head = "<SYSTEM>\r  <ENCODING>UTF8</ENCODING>\r</SYSTEM>\r";
        Dir.Write("work/DEU.lng", head + "<A>\r  <X>x-de</X>\r  <Y>y-de</Y>\r</A>\r"
                                         "<B>\r  <Z>z-de</Z>\r</B>\r<D>d</D>\r");
        Dir.Write("work/ENU.lng", head + "<A>\r  <X>x-en</X>\r</A>\r<B>\r  <Z>Zebra</Z>\r</B>\r"
                                         "<C>c-en</C>\r<D>d</D>\r");
        Dir.Write("work/RUS.lng", head + "<A>\r  <Y>y-ru</Y>\r</A>\r<C>c-ru</C>\r<D>d</D>\r");
        W.show();
        QApplication::setActiveWindow(&W);
        W.OpenWorkingFolder(Work);
        W.Browser()->SetNeedToChange("RUS", "A_X");
        W.Browser()->SetNeedToChange("DEU", "B_Z");
        W.Browser()->SetNeedToChange("DEU", "C");
    }
    void TearDown() override {
        W.LangPacks()->Set().SetPacksModified(false); // no question at the close
        MainWork::TearDown();
    }
    QAction* Action(const char* name) {
        auto* a = W.findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // Makes pack `pack` the language being worked on: its editor takes the
    // focus (on a variable every pack holds, so nothing is added).
    void WorkOn(int pack) {
        W.Browser()->SelectVar("D");
        W.VarMemo()->FocusPack(pack);
        ASSERT_EQ(W.VarMemo()->CurrentPack(), pack);
    }
    TfMain W;
};

} // namespace

TEST_F(Steps, GoMenuStepsToMissingAndMarkedVariablesInViewOrder) {
    struct TCase {
        const char* from; // selected first ("" none)
        int language;     // the language worked on (-1: none focused yet)
        const char* command;
        const char* to; // selected after the step
    } cases[] = {
        {"", -1, "miNextMissing", "C"},        // no language focused: the first ticked (DEU)
        {"A_X", 2, "miNextMissing", "B_Z"},    // RUS lacks A_X and B_Z
        {"B_Z", 2, "miNextMissing", "A_X"},    // wraps around the end
        {"A_X", 2, "miPrevMissing", "B_Z"},    // and around the start
        {"C", 1, "miNextMissing", "A_Y"},      // ENU lacks A_Y only
        {"A_Y", 1, "miNextMissing", "A_Y"},    // the only one: the selection stays
        {"A_X", 0, "miNextMarked", "B_Z"},     // DEU: B_Z, C
        {"C", 0, "miPrevMarked", "B_Z"},       //
        {"B_Z", 2, "miNextMarked", "A_X"},     // RUS: A_X
        {"A_X", 1, "miNextMissingAny", "A_Y"}, // every variable lacks some language
        {"C", 1, "miNextMissingAny", "A_X"},   //
        {"A_X", 1, "miNextMarkedAny", "B_Z"},  // A_X, B_Z, C
        {"A_X", 1, "miPrevMarkedAny", "C"},    //
        {"C", 1, "miNextMarkedAny", "A_X"},    //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.command);
        if (c.language >= 0)
            WorkOn(c.language);
        if (*c.from)
            W.Browser()->SelectVar(c.from);
        Action(c.command)->trigger();
        EXPECT_EQ(W.Browser()->GetSelectedVar(), c.to);
        EXPECT_EQ(W.VarMemo()->GetVarPath(), c.to); // the value panel follows
    }
    // Nothing added anywhere on the way.
    EXPECT_FALSE(W.LangPacks()->Set().GetPack(2)->GetItem_F("A_X"));

    // The steps are in the Go menu with their keys, and the keys work.
    QMenu* go = W.findChild<QMenu*>("miGo");
    EXPECT_TRUE(go->actions().contains(Action("miNextMissing")));
    EXPECT_EQ(Action("miPrevMarkedAny")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F7));
    W.findChild<QCheckBox*>("chkPack1")->setChecked(false); // the menu is built again
    EXPECT_TRUE(go->actions().contains(Action("miNextMissing")));
    WorkOn(0);
    W.Browser()->SelectVar("A_X");
    QTest::keyClick(W.focusWidget(), Qt::Key_F6);
    EXPECT_EQ(W.Browser()->GetSelectedVar(), "C");
}

TEST_F(Steps, TheFilterShowsWhatNamesOrTextsHold) {
    auto* filter = W.Browser()->findChild<QLineEdit*>("edtFilter");
    ASSERT_NE(filter, nullptr);
    auto shown = [this] {
        std::vector<std::string> paths;
        auto* view = W.Browser()->findChild<QTreeWidget*>("TreeView");
        for (QTreeWidgetItemIterator it(view, QTreeWidgetItemIterator::NotHidden); *it; ++it) {
            if ((*it)->childCount() > 0)
                continue;
            const QTreeWidgetItem* up = (*it)->parent();
            paths.push_back((up ? up->text(0) + "_" : QString()).toStdString() +
                            (*it)->text(0).toStdString());
        }
        return paths;
    };
    using V = std::vector<std::string>;
    struct TCase {
        const char* typed;
        V shown;
    } cases[] = {
        {"x", {"A_X"}},    // a name
        {"zEBR", {"B_Z"}}, // a text, any letter case
        {"y-", {"A_Y"}},   // texts of two languages, one variable
        {"c-ru", {"C"}},   //
        {"nothing", {}},   //
        {"", {"A_X", "A_Y", "B_Z", "C", "D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        filter->clear();
        QTest::keyClicks(filter, QString::fromLatin1(c.typed));
        EXPECT_EQ(shown(), c.shown);
    }
    // A text only an unticked language holds does not count; the selection
    // moves to what is shown.
    W.findChild<QCheckBox*>("chkPack2")->setChecked(false); // RUS
    QTest::keyClicks(filter, "c-ru");
    EXPECT_EQ(shown(), V{});
    filter->clear();
    QTest::keyClicks(filter, "zebra");
    EXPECT_EQ(W.Browser()->GetSelectedVar(), "B_Z");
    // A step goes only to what the filter shows.
    W.Browser()->SelectVar("B_Z");
    Action("miNextMissingAny")->trigger();
    EXPECT_EQ(W.Browser()->GetSelectedVar(), "B_Z");
}

TEST_F(Steps, SearchResultsCanBeMarkedForReviewOrDeletedAtOnce) {
    W.SwitchView(true);
    TfrSearch* search = W.Search();
    std::vector<bool> offered;
    search->SetSelectSeveral([&offered](const QString&, const QString& prompt,
                                        const std::vector<std::string>&, std::vector<bool>& ticks,
                                        const std::vector<std::string>&) {
        EXPECT_TRUE(prompt.contains("(2)"));
        offered = ticks;
        ticks = {true, false, true}; // DEU and RUS
        return true;
    });
    search->findChild<QCheckBox*>("cbxSearchInVariables")->setChecked(true);
    search->findChild<QLineEdit*>("edtSearchInVariables")->setText("A_");
    search->StartSearch();
    for (int i = 0; i < 500 && search->Searching(); ++i) // the worker's results arrive queued
        QTest::qWait(10);
    ASSERT_FALSE(search->Searching());
    auto* status = search->findChild<QLabel*>("lblSearchStatus");
    EXPECT_TRUE(status->text().startsWith(QString::fromUtf8("Найдено: 2")))
        << status->text().toStdString();
    auto* mark = search->findChild<QAction*>("actMarkResults");
    search->findChild<QListWidget*>("ListBox")->clearSelection();
    EXPECT_FALSE(mark->isEnabled()); // nothing selected
    search->findChild<QAction*>("actSelectAllResults")->trigger();
    EXPECT_EQ(search->SelectedResults(), (std::vector<std::string>{"A_X", "A_Y"}));
    ASSERT_TRUE(mark->isEnabled());
    mark->trigger();
    EXPECT_EQ(offered, (std::vector<bool>{true, true, true})); // the ticked languages
    for (const auto& [pack, path, flagged] :
         std::vector<std::tuple<std::string, std::string, bool>>{{"DEU", "A_X", true},
                                                                 {"DEU", "A_Y", true},
                                                                 {"RUS", "A_Y", true},
                                                                 {"ENU", "A_X", false},
                                                                 {"ENU", "A_Y", false}})
        EXPECT_EQ(W.Browser()->GetNeedToChange(path, pack), flagged) << pack << path;
    // The marks are one step of the history.
    Action("miUndo")->trigger();
    EXPECT_FALSE(W.Browser()->GetNeedToChange("A_Y", "RUS"));
    EXPECT_FALSE(W.Browser()->GetNeedToChange("A_X", "DEU"));
    Action("miRedo")->trigger();
    EXPECT_TRUE(W.Browser()->GetNeedToChange("A_Y", "RUS"));

    // Deleting asks first; No keeps everything.
    auto* remove = search->findChild<QAction*>("actDeleteResults");
    UI.Expect(TMsgResult::No);
    remove->trigger();
    ASSERT_EQ(UI.Questions().size(), 1u);
    EXPECT_TRUE(UI.Questions()[0].Text.contains("(2)"));
    EXPECT_TRUE(W.LangPacks()->Set().GetPack(0)->GetItem_F("A_X"));
    // Yes deletes the selected results in every language, the browser follows.
    auto* list = search->findChild<QListWidget*>("ListBox");
    list->clearSelection();
    list->item(0)->setSelected(true); // A_X
    std::vector<bool> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(W.LangPacks()->Set().GetPack(i)->GetItem_F("A_X") != nullptr);
    UI.Expect(TMsgResult::Yes);
    remove->trigger();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(W.LangPacks()->Set().GetPack(i)->GetItem_F("A_X")) << i;
    EXPECT_TRUE(W.LangPacks()->Set().GetPack(0)->GetItem_F("A_Y"));
    EXPECT_EQ(list->count(), 1);
    EXPECT_TRUE(status->text().startsWith(QString::fromUtf8("Найдено: 1")));
    EXPECT_FALSE(W.Browser()->VarExists("A_X"));
    EXPECT_TRUE(W.Browser()->VarExists("A_Y"));
    // The deletion is one step: undo brings the variable back in every pack.
    Action("miUndo")->trigger();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(W.LangPacks()->Set().GetPack(i)->GetItem_F("A_X") != nullptr, held[i]) << i;
    EXPECT_EQ(held, (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(W.Browser()->VarExists("A_X"));
}

namespace {

const char* const kForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>fMain</class>
 <widget class="QWidget" name="fMain">
  <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>200</height></rect></property>
  <widget class="QPushButton" name="btnOK">
   <property name="geometry"><rect><x>10</x><y>150</y><width>80</width><height>30</height></rect></property>
   <property name="text"><string>OK</string></property>
  </widget>
  <widget class="QTabWidget" name="tabs">
   <property name="geometry"><rect><x>10</x><y>10</y><width>280</width><height>130</height></rect></property>
   <widget class="QWidget" name="tabOne">
    <attribute name="title"><string>One</string></attribute>
   </widget>
   <widget class="QWidget" name="tabTwo">
    <attribute name="title"><string>Two</string></attribute>
    <widget class="QLabel" name="lblTwo">
     <property name="geometry"><rect><x>5</x><y>5</y><width>100</width><height>20</height></rect></property>
     <property name="text"><string>second</string></property>
    </widget>
   </widget>
  </widget>
 </widget>
</ui>
)";

} // namespace

// The program's sources hold the form; its packs lie in lang/ beside it.
TEST_F(MainWork, TheFormInViewShowsTheLanguageWorkedOnAndFollowsTyping) {
    const std::string head = "<SYSTEM>\r  <ENCODING>UTF8</ENCODING>\r</SYSTEM>\r";
    Dir.Write("prog/fMain.ui", kForm);
    Dir.Write("prog/Other.ui", "not a form");
    Dir.Write("prog/lang/DEU.lng", head + "<fMain>\r  <btnOK>\r    <text>Gut</text>\r  </btnOK>\r"
                                          "  <lblTwo>\r    <text>Zweite</text>\r  </lblTwo>\r"
                                          "</fMain>\r<LANG>\r  <X>x</X>\r</LANG>\r");
    Dir.Write("prog/lang/ENU.lng", head + "<fMain>\r  <btnOK>\r    <text>OK</text>\r  </btnOK>\r"
                                          "</fMain>\r<LANG>\r  <X>x</X>\r</LANG>\r");
    TfMain w;
    w.show();
    QApplication::setActiveWindow(&w);
    w.OpenWorkingFolder(Dir.File("prog/lang"));
    TfrFormView* view = w.FormView();
    ASSERT_TRUE(view->isVisible());
    auto button = [view] { return view->Form()->findChild<QPushButton*>("btnOK"); };

    w.Browser()->SelectVar("fMain_btnOK_text");
    ASSERT_NE(view->Form(), nullptr);
    EXPECT_TRUE(view->FormFile().endsWith("prog/fMain.ui"));
    EXPECT_EQ(button()->text(), "Gut"); // no language focused yet: the first ticked
    EXPECT_EQ(view->Highlight(), QRect(10, 150, 80, 30));

    // The label on the second tab: the tab comes to the front, outlined.
    w.Browser()->SelectVar("fMain_lblTwo_text");
    auto* tabs = view->Form()->findChild<QTabWidget*>("tabs");
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(view->Highlight().size(), QSize(100, 20));
    EXPECT_EQ(view->Form()->findChild<QLabel*>("lblTwo")->text(), "Zweite");

    // English: its texts; a text English lacks keeps the designed one.
    w.Browser()->SelectVar("fMain_btnOK_text");
    w.VarMemo()->FocusPack(1);
    EXPECT_EQ(button()->text(), "OK");
    EXPECT_EQ(view->Form()->findChild<QLabel*>("lblTwo")->text(), "second");
    // Typing shows at once.
    QTest::keyClicks(w.VarMemo()->Editor(1)->Memo(), " now");
    const std::u16string typed =
        static_cast<TXMLTreeItem*>(w.LangPacks()->Set().GetPack(1)->GetItem_F("fMain_btnOK_text"))
            ->GetText();
    EXPECT_NE(typed, u"OK");
    EXPECT_EQ(button()->text().toStdU16String(), typed);

    // A variable of no form shows none; a hidden panel does nothing.
    w.Browser()->SelectVar("LANG_X");
    EXPECT_EQ(view->Form(), nullptr);
    w.findChild<QAction*>("miFormView")->trigger();
    EXPECT_FALSE(view->isVisible());
    w.Browser()->SelectVar("fMain_btnOK_text");
    EXPECT_EQ(view->Form(), nullptr);
    w.findChild<QAction*>("miFormView")->trigger(); // shown again: it catches up
    ASSERT_NE(view->Form(), nullptr);
    EXPECT_EQ(button()->text().toStdU16String(), typed);
    w.LangPacks()->Set().SetPacksModified(false);
}

namespace {

// A dialog whose button, tab widget and combo box keep their designed widths
// whatever their texts.
const char* const kFitForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>fFit</class>
 <widget class="QDialog" name="fFit">
  <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>220</height></rect></property>
  <layout class="QVBoxLayout" name="lay">
   <item>
    <widget class="QTabWidget" name="tabs">
     <property name="minimumSize"><size><width>200</width><height>80</height></size></property>
     <property name="maximumSize"><size><width>200</width><height>16777215</height></size></property>
     <widget class="QWidget" name="tabOne">
      <attribute name="title"><string>One</string></attribute>
     </widget>
     <widget class="QWidget" name="tabTwo">
      <attribute name="title"><string>Two</string></attribute>
     </widget>
    </widget>
   </item>
   <item>
    <widget class="QComboBox" name="cbxKind">
     <property name="minimumSize"><size><width>110</width><height>0</height></size></property>
     <property name="maximumSize"><size><width>110</width><height>16777215</height></size></property>
     <item><property name="text"><string>Private</string></property></item>
     <item><property name="text"><string>Company</string></property></item>
    </widget>
   </item>
   <item>
    <widget class="QPushButton" name="btnApply">
     <property name="minimumSize"><size><width>90</width><height>0</height></size></property>
     <property name="maximumSize"><size><width>90</width><height>16777215</height></size></property>
     <property name="text"><string>Apply</string></property>
    </widget>
   </item>
   <item>
    <widget class="QLabel" name="lblNote">
     <property name="text"><string>Note</string></property>
    </widget>
   </item>
  </layout>
 </widget>
</ui>
)";

// A window whose tool bar has room for short actions only.
const char* const kFitBar = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>fBar</class>
 <widget class="QMainWindow" name="fBar">
  <property name="geometry"><rect><x>0</x><y>0</y><width>220</width><height>120</height></rect></property>
  <widget class="QWidget" name="central"/>
  <widget class="QToolBar" name="toolBar">
   <attribute name="toolBarArea"><enum>TopToolBarArea</enum></attribute>
   <attribute name="toolBarBreak"><bool>false</bool></attribute>
   <addaction name="actOne"/>
   <addaction name="actTwo"/>
  </widget>
  <action name="actOne"><property name="text"><string>One</string></property></action>
  <action name="actTwo"><property name="text"><string>Two</string></property></action>
 </widget>
</ui>
)";

// The check runs once the typing pauses; the test waits for that moment.
bool FitChecked(const TfrFormView* view) {
    return QTest::qWaitFor([view] { return !view->FitCheckPending(); }, 5000);
}

// Whether the picture in the panel is red where the form's point `at` is.
bool RedAt(const TfrFormView* view, QPoint at) {
    const QImage picture = view->findChild<QLabel*>("imgForm")->pixmap().toImage();
    if (picture.isNull() || !view->Form())
        return false;
    const double scale = double(picture.width()) / view->Form()->width();
    const QColor c = picture.pixelColor(int(at.x() * scale), int(at.y() * scale));
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

} // namespace

// German runs longer than the model's English: the fixed-width button is
// marked in German only, and a shorter text typed in takes the mark away.
TEST_F(MainWork, TheFormInViewMarksTheSelectedTextThatDoesNotFit) {
    const std::string head = "<SYSTEM>\r  <ENCODING>UTF8</ENCODING>\r</SYSTEM>\r";
    Dir.Write("prog/fFit.ui", kFitForm);
    Dir.Write("prog/fBar.ui", kFitBar);
    Dir.Write("prog/lang/DEU.lng",
              head +
                  "<fFit>\r  <btnApply>\r    <text>Übernehmen und Fenster schließen</text>\r"
                  "  </btnApply>\r  <lblNote>\r    <text>Notiz</text>\r  </lblNote>\r"
                  "  <tabs>\r    <Tabs>\r      <0>\r        <text>Eins</text>\r      </0>\r"
                  "      <1>\r        <text>Zweite Registerkarte mit viel zu langem Titel</text>\r"
                  "      </1>\r    </Tabs>\r  </tabs>\r"
                  "  <cbxKind>\r    <Items>\r      <0>\r        <text>Privat</text>\r      </0>\r"
                  "      <1>\r        <text>Gesellschaft mit beschränkter Haftung</text>\r"
                  "      </1>\r    </Items>\r  </cbxKind>\r</fFit>\r"
                  "<fBar>\r  <actOne>\r    <text>Eins</text>\r  </actOne>\r  <actTwo>\r"
                  "    <text>Zweite Aktion mit einem viel zu langen Text</text>\r  </actTwo>\r"
                  "</fBar>\r");
    Dir.Write("prog/lang/ENU.lng",
              head + "<fFit>\r  <btnApply>\r    <text>Apply</text>\r  </btnApply>\r"
                     "  <lblNote>\r    <text>Note</text>\r  </lblNote>\r</fFit>\r");
    TfMain w;
    w.show();
    QApplication::setActiveWindow(&w);
    w.OpenWorkingFolder(Dir.File("prog/lang"));
    TfrFormView* view = w.FormView();
    ASSERT_TRUE(view->isVisible());
    auto* line = view->findChild<QLabel*>("lblFormFit");
    ASSERT_NE(line, nullptr);

    // German (the first ticked): the button's frame is red, the line says
    // by how much; the label beside it fits and shows nothing.
    w.Browser()->SelectVar("fFit_btnApply_text");
    ASSERT_TRUE(FitChecked(view));
    ASSERT_TRUE(view->FitMark().isValid());
    EXPECT_EQ(view->FitMark(), view->Highlight());
    EXPECT_EQ(view->Highlight().width(), 90);
    EXPECT_TRUE(line->isVisibleTo(view));
    EXPECT_TRUE(line->text().contains(QString::fromUtf8("нужно ещё ")))
        << line->text().toStdString();
    EXPECT_TRUE(RedAt(view, view->FitMark().topLeft() + QPoint(1, view->FitMark().height() / 2)));
    // The form shown keeps the designed width of its button.
    EXPECT_EQ(view->Form()->findChild<QPushButton*>("btnApply")->width(), 90);

    // The item of a widget is marked when it is the one selected: the label
    // fits, and of the tabs, combo box items and tool bar actions only the
    // long second ones do not.
    const struct {
        const char* path;
        bool marked;
    } items[] = {{"fFit_lblNote_text", false},        {"fFit_tabs_Tabs_0_text", false},
                 {"fFit_tabs_Tabs_1_text", true},     {"fFit_cbxKind_Items_0_text", false},
                 {"fFit_cbxKind_Items_1_text", true}, {"fBar_actOne_text", false},
                 {"fBar_actTwo_text", true}};
    for (const auto& c : items) {
        w.Browser()->SelectVar(c.path);
        ASSERT_TRUE(FitChecked(view)) << c.path;
        EXPECT_EQ(view->FitMark().isValid(), c.marked) << c.path;
        EXPECT_EQ(line->isVisibleTo(view), c.marked) << c.path;
        // The mark lies within the widget outlined.
        if (c.marked) {
            EXPECT_TRUE(view->Highlight().contains(view->FitMark())) << c.path;
        }
    }

    // The model language: nothing marked.
    w.Browser()->SelectVar("fFit_btnApply_text");
    w.VarMemo()->FocusPack(1);
    ASSERT_TRUE(FitChecked(view));
    EXPECT_EQ(view->Form()->findChild<QPushButton*>("btnApply")->text(), "Apply");
    EXPECT_FALSE(view->FitMark().isValid());
    EXPECT_FALSE(line->isVisibleTo(view));
    EXPECT_FALSE(
        RedAt(view, view->Highlight().topLeft() + QPoint(1, view->Highlight().height() / 2)));

    // Back in German, a shorter text typed in fits: the mark goes; the typing
    // stays in the editor all along.
    w.VarMemo()->FocusPack(0);
    ASSERT_TRUE(FitChecked(view));
    ASSERT_TRUE(view->FitMark().isValid());
    QWidget* memo = w.VarMemo()->Editor(0)->Memo();
    ASSERT_EQ(QApplication::focusWidget(), memo);
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(memo, "Gut");
    ASSERT_TRUE(FitChecked(view));
    EXPECT_FALSE(view->FitMark().isValid());
    EXPECT_FALSE(line->isVisibleTo(view));
    EXPECT_EQ(QApplication::focusWidget(), memo);
    // Longer again: marked again, and the keys typed after the check still
    // land in the editor.
    QTest::keyClicks(memo, " und Fenster schließen");
    ASSERT_TRUE(FitChecked(view));
    EXPECT_TRUE(view->FitMark().isValid());
    QTest::keyClicks(memo, "!");
    auto text = [&w] {
        return static_cast<TXMLTreeItem*>(
                   w.LangPacks()->Set().GetPack(0)->GetItem_F("fFit_btnApply_text"))
            ->GetText();
    };
    EXPECT_EQ(text(), u"Gut und Fenster schließen!");
    EXPECT_EQ(view->Form()->findChild<QPushButton*>("btnApply")->text().toStdU16String(), text());
    w.LangPacks()->Set().SetPacksModified(false);
}
