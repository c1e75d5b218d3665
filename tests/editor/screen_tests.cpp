// The main window over a working folder of 61 languages, on real widgets
// (offscreen) and real events: nothing is lost without a question, every
// script shows as it is written, and a translator reaches the languages and
// variables of a large set without ticking them one by one.
#include "ManyLanguages.h"
#include "WorkFolderTest.h"
#include "editor/frames/uBrowser.h"
#include "editor/frames/uTextEditor.h"
#include "editor/frames/uVarMemo.h"
#include "editor/uInterfaceLanguage.h"
#include "editor/uLangPacksFrame.h"
#include "editor/uMain.h"
#include "editor/uPackCache.h"
#include "engine/uIni.h"
#include "platform/Registry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace lx;
using namespace lx::editor;
using lx::host::TMsgResult;

namespace {

class ManyLanguagesWindow : public test::TWorkFolderTest {
protected:
    void SetUp() override {
        TWorkFolderTest::SetUp();
        Big = Dir.File("big");
        Names = test::WriteManyLanguages(Dir, "big");
    }
    // The index of a pack in the open set.
    static int PackIndex(TfMain& w, const std::string& name) {
        TLangPackSet& set = w.LangPacks()->Set();
        for (int i = 0; i < set.GetPackCount(); ++i)
            if (ExtractFilePackName_(set.GetPack(i)->GetFileName()) == name)
                return i;
        ADD_FAILURE() << "no pack " << name;
        return -1;
    }
    template <class T> static T* Child(TfMain& w, const QString& name) {
        auto* c = w.findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    static void Wheel(QWidget* target, int notches) {
        const QPointF at = QRectF(target->rect()).center();
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel); // as the mouse sends it: it may go up
        QApplication::sendEvent(target, &wheel);
    }
    std::string Big;
    std::vector<std::string> Names;
};

} // namespace

// The wheel over any control of the language list scrolls the list; no
// tick, no encoding changes.
TEST_F(ManyLanguagesWindow, TheWheelOverTheLanguageListChangesNothing) {
    TfMain w;
    w.OpenWorkingFolder(Big);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    TLangPackSet& set = w.LangPacks()->Set();
    ASSERT_EQ(set.GetPackCount(), 61);
    auto* scroll = Child<QScrollArea>(w, "sbxPacks");
    for (int i = 0; i < set.GetPackCount(); ++i) {
        for (const QString& name :
             {QStringLiteral("chkPack%1").arg(i), QStringLiteral("bbtnFont%1").arg(i),
              QStringLiteral("cbxCharset%1").arg(i)}) {
            auto* c = Child<QWidget>(w, name);
            scroll->ensureWidgetVisible(c);
            for (int notches : {-1, 1, 1})
                Wheel(c, notches);
        }
        EXPECT_EQ(set.GetPack(i)->GetEncoding(), TPackEncoding::UTF8) << i;
        EXPECT_EQ(Child<QComboBox>(w, QStringLiteral("cbxCharset%1").arg(i))->currentText(),
                  "UTF-8")
            << i;
        EXPECT_TRUE(set.IsPackChecked(i)) << i;
    }
    EXPECT_FALSE(set.AnyPackModified());
    // The wheel over a box scrolls the list instead.
    scroll->verticalScrollBar()->setValue(0);
    Wheel(Child<QWidget>(w, "cbxCharset0"), -3);
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
}

// Choosing an encoding that cannot hold some texts says how many and which,
// and changes nothing unless the translator agrees.
TEST_F(ManyLanguagesWindow, ALossyEncodingChangeAsksWithTheCount) {
    TfMain w;
    w.OpenWorkingFolder(Big);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    TLangPackSet& set = w.LangPacks()->Set();
    const int ara = PackIndex(w, "ARA");
    auto* box = Child<QComboBox>(w, QStringLiteral("cbxCharset%1").arg(ara));
    box->setFocus();
    UI.Expect(TMsgResult::No);
    QTest::keyClick(box, Qt::Key_Up); // UTF-8 -> ANSI
    ASSERT_EQ(UI.Questions().size(), 1u);
    const QString q = UI.Questions()[0].Text;
    EXPECT_TRUE(q.contains(QStringLiteral("100")) && q.contains(QStringLiteral("ARA")) &&
                q.contains(QStringLiteral("LANG_F0_V0")))
        << q.toStdString();
    EXPECT_EQ(set.GetPack(ara)->GetEncoding(), TPackEncoding::UTF8);
    EXPECT_EQ(box->currentText(), "UTF-8");
    EXPECT_FALSE(set.AnyPackModified());

    // HTML loses nothing: no question.
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(set.GetPack(ara)->GetEncoding(), TPackEncoding::HTML);
    EXPECT_EQ(UI.Questions().size(), 1u);

    // English fits ANSI: no question either; Arabic with Yes changes.
    const int enu = PackIndex(w, "ENU");
    auto* enuBox = Child<QComboBox>(w, QStringLiteral("cbxCharset%1").arg(enu));
    enuBox->setFocus();
    QTest::keyClick(enuBox, Qt::Key_Up);
    EXPECT_EQ(set.GetPack(enu)->GetEncoding(), TPackEncoding::ANSI);
    EXPECT_EQ(UI.Questions().size(), 1u);
    box->setFocus();
    UI.Expect(TMsgResult::Yes);
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(set.GetPack(ara)->GetEncoding(), TPackEncoding::ANSI);
    EXPECT_EQ(UI.Pending(), 0u);
}

// Refresh replaces the set with the folder's copy: typing not yet saved is
// named in a question first, and No keeps it.
TEST_F(ManyLanguagesWindow, RefreshWithUnsavedTypingAsks) {
    TfMain w;
    w.OpenWorkingFolder(Work);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.Browser()->SelectVar("a");
    QPlainTextEdit* rus = w.VarMemo()->Editor(1)->Memo();
    rus->setFocus();
    rus->moveCursor(QTextCursor::End);
    QTest::keyClicks(rus, "xyz");
    ASSERT_EQ(w.LangPacks()->Set().GetPack(1)->GetItemValue_("a"), u"одинxyz");
    UI.Expect(TMsgResult::No);
    QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(UI.Questions().size(), 1u);
    EXPECT_TRUE(UI.Questions()[0].Text.contains(QStringLiteral("RUS")))
        << UI.Questions()[0].Text.toStdString();
    EXPECT_EQ(w.LangPacks()->Set().GetPack(1)->GetItemValue_("a"), u"одинxyz");
    EXPECT_EQ(rus->toPlainText(), QString::fromUtf8("одинxyz"));
    // Yes: the folder's text is back.
    UI.Expect(TMsgResult::Yes);
    w.findChild<QAction*>("miRefresh")->trigger();
    EXPECT_EQ(w.LangPacks()->Set().GetPack(1)->GetItemValue_("a"), u"один");
}

// The editors of right-to-left languages write from the right, whatever the
// direction of the interface; the others from the left.
TEST_F(ManyLanguagesWindow, EachEditorTakesItsLanguagesDirection) {
    TfMain w;
    w.OpenWorkingFolder(Big);
    w.Browser()->SelectVar("LANG_F0_V0");
    for (Qt::LayoutDirection ui : {Qt::LeftToRight, Qt::RightToLeft}) {
        QGuiApplication::setLayoutDirection(ui);
        w.VarMemo()->Refresh();
        for (const auto& [name, rtl] : std::vector<std::pair<std::string, bool>>{{"ARA", true},
                                                                                 {"HEB", true},
                                                                                 {"FAR", true},
                                                                                 {"URD", true},
                                                                                 {"ENU", false},
                                                                                 {"RUS", false},
                                                                                 {"ELL", false}}) {
            TfrTextEditor* e = w.VarMemo()->Editor(PackIndex(w, name));
            ASSERT_NE(e, nullptr) << name;
            const Qt::LayoutDirection want = rtl ? Qt::RightToLeft : Qt::LeftToRight;
            EXPECT_EQ(e->Memo()->layoutDirection(), want) << name;
            EXPECT_EQ(e->Memo()->document()->defaultTextOption().textDirection(), want) << name;
        }
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// A '&' in a language's name is shown, not taken for a key mark.
TEST_F(ManyLanguagesWindow, AnAmpersandInALanguageNameIsShown) {
    TfMain w;
    w.OpenWorkingFolder(Big);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    bool seen = false;
    for (int i = 0; i < w.LangPacks()->Set().GetPackCount(); ++i) {
        auto* tick = Child<QCheckBox>(w, QStringLiteral("chkPack%1").arg(i));
        EXPECT_TRUE(QKeySequence::mnemonic(tick->text()).isEmpty()) << tick->text().toStdString();
        if (tick->toolTip().contains(QStringLiteral("Bosnia & Herzegovina"))) {
            seen = true;
            w.resize(1600, w.height()); // room for the whole name
            w.findChild<QSplitter*>("splMain")->setSizes({1200, 400});
            QApplication::processEvents();
            EXPECT_TRUE(tick->text().contains(QStringLiteral("Bosnia && Herzegovina")))
                << tick->text().toStdString();
        }
    }
    EXPECT_TRUE(seen);
}

// Typing a variable's name selects it and brings its row into sight.
TEST_F(ManyLanguagesWindow, TheVariableChosenByNameIsScrolledIntoView) {
    test::WriteManyLanguages(Dir, "flat", 2, 300);
    TfMain w;
    w.OpenWorkingFolder(Dir.File("flat"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* tree = Child<QTreeWidget>(w, "TreeView");
    auto* name = Child<QComboBox>(w, "edtVarName");
    for (const char* path : {"LANG_F1_V299", "LANG_F0_V1", "LANG_F0_V250", "LANG_F1_V3"}) {
        name->clearEditText();
        QTest::keyClicks(name, path);
        name->hidePopup();
        ASSERT_EQ(w.Browser()->GetSelectedVar(), path);
        QApplication::processEvents();
        const QRect row = tree->visualItemRect(tree->currentItem());
        EXPECT_TRUE(tree->viewport()->rect().contains(row)) << path;
    }
}

// With no saved choice the interface speaks the system's language when
// there is a pack for it, else English; a saved choice always wins.
TEST(InterfaceLanguage, FollowsTheSystemLocaleUntilAChoiceIsSaved) {
    const std::vector<TInterfacePack> packs = {{"DEU.lng", "de_DE"},
                                               {"ENU.lng", "en_US"},
                                               {"PTB.lng", "pt_BR"},
                                               {"PTG.lng", "pt_PT"},
                                               {"RUS.lng", "ru_RU"}};
    struct TCase {
        const char *LcAll, *LcMessages, *Lang, *Saved, *Want;
    };
    for (const TCase& c : std::vector<TCase>{
             {nullptr, nullptr, "en_US.UTF-8", "", "ENU.lng"},
             {nullptr, nullptr, "ru_RU.UTF-8", "", "RUS.lng"},
             {nullptr, nullptr, "ru_UA.UTF-8", "", "RUS.lng"}, // the language, another country
             {nullptr, nullptr, "pt_PT.UTF-8", "", "PTG.lng"}, // the country decides
             {nullptr, nullptr, "pt", "", "PTB.lng"},
             {nullptr, "de_AT.UTF-8", "ru_RU.UTF-8", "", "DEU.lng"},
             {"fr_FR.UTF-8", "de_DE", "ru_RU", "", "ENU.lng"}, // no French pack: English
             {"", "", "C.UTF-8", "", "ENU.lng"},
             {nullptr, nullptr, nullptr, "", "ENU.lng"},
             {nullptr, nullptr, "en_US.UTF-8", "rus.lng", "RUS.lng"},
             {nullptr, nullptr, "en_US.UTF-8", "GONE.lng", "ENU.lng"},
         }) {
        std::map<std::string, std::string> env;
        if (c.LcAll)
            env["LC_ALL"] = c.LcAll;
        if (c.LcMessages)
            env["LC_MESSAGES"] = c.LcMessages;
        if (c.Lang)
            env["LANG"] = c.Lang;
        const int at = ChooseInterfacePack(packs, c.Saved, SystemLanguageOf(env));
        EXPECT_EQ(at >= 0 ? packs[static_cast<std::size_t>(at)].File : "", c.Want)
            << (c.Lang ? c.Lang : "-") << " saved " << c.Saved;
    }
    EXPECT_EQ(ChooseInterfacePack({{"RUS.lng", "ru_RU"}}, "", "fr_FR"), -1); // no English either
}

TEST_F(ManyLanguagesWindow, TheFirstStartSpeaksTheUsersLanguage) {
    const std::string source = std::string(std::getenv("LX_TEST_DATA")) + "/../lang";
    std::filesystem::create_directories(Dir.File("lang"));
    for (const char* f : {"RUS.lng", "ENU.lng"})
        std::filesystem::copy_file(source + "/" + f, Dir.File("lang") + "/" + f);
    test::TEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr),
        lang("LANG", "en_GB.UTF-8");
    {
        TfMain w;
        EXPECT_EQ(w.findChild<QMenu*>("miFile")->title(), "&File");
    }
    // Chosen once, it stays, whatever the system says.
    platform::TRegistry().WriteString(platform::TRootKey::HKEY_LOCAL_MACHINE,
                                      "SOFTWARE\\GLOTRIX\\SHARED", "lang", "RUS.lng");
    TfMain again;
    EXPECT_EQ(again.findChild<QMenu*>("miFile")->title(), QString::fromUtf8("&Файл"));
}
