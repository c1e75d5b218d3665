// The main window over a working folder of 61 languages, on real widgets
// (offscreen) and real events: nothing is lost without a question, every
// script shows as it is written, and a translator reaches the languages and
// variables of a large set without ticking them one by one.
#include "ManyLanguages.h"
#include "WorkFolderTest.h"
#include "editor/frames/uBrowser.h"
#include "editor/frames/uTextEditor.h"
#include "editor/frames/uVarMemo.h"
#include "editor/uGetSelection.h"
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
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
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
            const QTextOption option = e->Memo()->document()->defaultTextOption();
            EXPECT_EQ(option.textDirection(), want) << name;
            EXPECT_EQ(option.alignment() & (Qt::AlignLeft | Qt::AlignRight),
                      rtl ? Qt::AlignRight : Qt::AlignLeft)
                << name;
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
        // In sight, with a neighbour below it.
        const QRect row = tree->visualItemRect(tree->currentItem());
        EXPECT_TRUE(row.top() >= 0 && row.bottom() + row.height() < tree->viewport()->height())
            << path;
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

// Which languages are ticked: all, none or a remembered set at once, by a
// filter on their names, and by keyboard.
TEST_F(ManyLanguagesWindow, TheLanguageListTicksManyLanguagesAtOnce) {
    TfMain w;
    w.OpenWorkingFolder(Big);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    TLangPackSet& set = w.LangPacks()->Set();
    const int enu = PackIndex(w, "ENU"), rus = PackIndex(w, "RUS"), ara = PackIndex(w, "ARA");
    auto ticked = [&set] {
        std::vector<std::string> names = set.GetPackNames(true);
        std::sort(names.begin(), names.end());
        return names;
    };
    auto row = [&w](int i) { return w.findChild<QCheckBox*>(QStringLiteral("chkPack%1").arg(i)); };

    Child<QToolButton>(w, "btnPacksNone")->click();
    EXPECT_TRUE(ticked().empty());
    EXPECT_FALSE(w.Browser()->VarExists("LANG_F0_V0"));
    EXPECT_FALSE(row(enu)->isChecked());

    // The filter finds a language by its name or its code; "all" ticks what it shows.
    auto* filter = Child<QLineEdit>(w, "edtPackFilter");
    QTest::keyClicks(filter, "russian");
    EXPECT_TRUE(row(rus)->isVisible());
    EXPECT_FALSE(row(enu)->isVisible());
    Child<QToolButton>(w, "btnPacksAll")->click();
    EXPECT_EQ(ticked(), std::vector<std::string>{"RUS"});
    EXPECT_TRUE(w.Browser()->VarExists("LANG_F0_V0"));
    filter->clear();
    QTest::keyClicks(filter, "enu");
    EXPECT_TRUE(row(enu)->isVisible());
    EXPECT_FALSE(row(rus)->isVisible());

    // From the filter Down goes to the first language shown; Space ticks it.
    QTest::keyClick(filter, Qt::Key_Down);
    EXPECT_TRUE(row(enu)->hasFocus());
    QTest::keyClick(row(enu), Qt::Key_Space);
    EXPECT_EQ(ticked(), (std::vector<std::string>{"ENU", "RUS"}));
    filter->clear();
    // Up and Down walk the rows.
    row(0)->setFocus();
    QTest::keyClick(row(0), Qt::Key_Down);
    QTest::keyClick(row(1), Qt::Key_Down);
    EXPECT_TRUE(row(2)->hasFocus());
    QTest::keyClick(row(2), Qt::Key_Up);
    EXPECT_TRUE(row(1)->hasFocus());

    // "Only these" is remembered and given back in one click.
    w.findChild<QAction*>("miRememberOnly")->trigger();
    EXPECT_EQ(ReadStr("languages", "Only", "", MainIniFileName()), "ENU,RUS");
    Child<QToolButton>(w, "btnPacksAll")->click();
    EXPECT_EQ(ticked().size(), 61u);
    Child<QToolButton>(w, "btnPacksOnly")->click();
    EXPECT_EQ(ticked(), (std::vector<std::string>{"ENU", "RUS"}));
    EXPECT_FALSE(row(ara)->isChecked());
    EXPECT_TRUE(row(rus)->isChecked());
    EXPECT_FALSE(Child<QComboBox>(w, QStringLiteral("cbxCharset%1").arg(ara))->isEnabled());
    EXPECT_TRUE(Child<QComboBox>(w, QStringLiteral("cbxCharset%1").arg(rus))->isEnabled());
}

// Go > Language... reaches any language by typing its name, ticking it when
// it is not.
TEST_F(ManyLanguagesWindow, TheGoMenuReachesAnyLanguageByName) {
    TfMain w;
    w.OpenWorkingFolder(Big);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const int ara = PackIndex(w, "ARA");
    w.findChild<QCheckBox*>(QStringLiteral("chkPack%1").arg(ara))->setChecked(false);
    w.Browser()->SelectVar("LANG_F3_V4");
    QMenu* go = Child<QMenu>(w, "miGo");
    QAction* byName = Child<QAction>(w, "miGoLanguage");
    ASSERT_TRUE(go->actions().contains(byName));
    EXPECT_EQ(byName->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    bool answered = false;
    QTimer::singleShot(0, [&answered] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        auto* field = d->findChild<QLineEdit*>("edtLanguage");
        QTest::keyClicks(field, "arab");
        QTest::keyClick(field, Qt::Key_Return);
        answered = true;
    });
    byName->trigger();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(w.LangPacks()->Set().IsPackChecked(ara));
    TfrTextEditor* e = w.VarMemo()->Editor(ara);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(w.focusWidget(), e->Memo()); // the focus the window gives back
    EXPECT_EQ(e->Memo()->toPlainText(), QString::fromUtf8("الإعدادات 3.4: %1"));
}

// Source beside target: the pinned model stays above the language being
// edited, and compact editors show one line of every other language.
TEST_F(ManyLanguagesWindow, ThePinnedModelStaysAboveTheLanguageEdited) {
    TfMain w;
    w.OpenWorkingFolder(Big);
    w.resize(1000, 900);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    TfrVarMemo* memo = w.VarMemo();
    const int enu = PackIndex(w, "ENU"), rus = PackIndex(w, "RUS"), ara = PackIndex(w, "ARA");
    w.Browser()->SelectVar("LANG_F2_V5");
    ASSERT_EQ(memo->Editor(rus)->height(), kEditorExpandedHeight); // as designed by default

    // Pinned in the language list, unticked, and compact in the options.
    SetCompactEditors(true);
    w.LangPacks()->PinModel(enu);
    w.findChild<QCheckBox*>(QStringLiteral("chkPack%1").arg(enu))->setChecked(false);
    EXPECT_EQ(ReadStr("model", "Pinned", "", MainIniFileName()), "ENU");
    TfrTextEditor* model = memo->Editor(enu);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->isVisible());
    EXPECT_EQ(model->Memo()->toPlainText(), "Settings 2.5: %1");

    memo->FocusPack(rus);
    TfrTextEditor* target = memo->Editor(rus);
    const QRect modelAt(model->mapTo(memo, QPoint(0, 0)), model->size());
    const QRect targetAt(target->mapTo(memo, QPoint(0, 0)), target->size());
    EXPECT_EQ(targetAt.top(), modelAt.bottom() + 1); // directly under the model
    EXPECT_EQ(w.focusWidget(), target->Memo());
    // The language edited and the model show their text; the others one line.
    TfrTextEditor* other = memo->Editor(ara);
    EXPECT_GT(target->height(), other->height() + 2 * other->Memo()->fontMetrics().lineSpacing());
    EXPECT_EQ(model->height(), target->height());
    EXPECT_TRUE(other->IsExpanded());
    auto inSight = [&] {
        int n = 0;
        const QRect view = memo->viewport()->rect();
        for (int i = 0; i < w.LangPacks()->Set().GetPackCount(); ++i)
            if (TfrTextEditor* e = memo->Editor(i);
                e && e->isVisible() && e->parentWidget() != memo &&
                view.contains(QRect(e->mapTo(memo->viewport(), QPoint(0, 0)), e->size())))
                ++n;
        return n;
    };
    const int compact = inSight();
    SetCompactEditors(false);
    memo->Refresh();
    EXPECT_GE(compact, 2 * inSight()); // twice as many languages in sight at least
    SetCompactEditors(true);
    memo->Refresh();
    // Going to another language opens that one instead.
    memo->FocusPack(ara);
    EXPECT_GT(other->height(), target->height());
    // Unpinned: the model goes back among the others (unticked: hidden).
    w.LangPacks()->PinModel(-1);
    EXPECT_FALSE(model->isVisible());
    EXPECT_EQ(ReadStr("model", "Pinned", "x", MainIniFileName()), "");
}

// The review and synchronisation dialogs show as many languages as the screen
// holds, and can be resized.
TEST(SelectionDialogSize, GrowsWithTheLanguagesUpToTheScreen) {
    std::vector<std::string> many, few = {"ENU - English\x01"
                                          "ENU.lng",
                                          "RUS - Russian\x01"
                                          "RUS.lng"};
    for (int i = 0; i < 61; ++i)
        many.push_back("L" + std::to_string(i) + " - Language\x01L.lng");
    std::vector<bool> ticks(many.size(), false);
    TfGetSelection small, large;
    std::vector<bool> fewTicks(few.size(), false);
    small.Fill("Caption", "Prompt", few, {"Language", "File Name"}, 0, true, -1, &fewTicks);
    large.Fill("Caption", "Prompt", many, {"Language", "File Name"}, 0, true, -1, &ticks);
    EXPECT_GT(large.height(), small.height() + 200);
    EXPECT_LE(large.height(), large.screen()->availableGeometry().height());
    EXPECT_NE(large.minimumSize(), large.maximumSize()); // the user may resize it
    large.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&large));
    auto* list = large.findChild<QListWidget*>("CheckBox");
    ASSERT_NE(list, nullptr);
    const int rowsInSight = list->viewport()->height() / std::max(1, list->sizeHintForRow(0));
    EXPECT_GE(rowsInSight, 15); // a dialog of fixed size showed 7
}

// The browser shows the model language's text beside each name.
TEST_F(ManyLanguagesWindow, TheTreeShowsTheModelTextBesideTheName) {
    TfMain w;
    w.OpenWorkingFolder(Big);
    w.LangPacks()->PinModel(PackIndex(w, "ELL"));
    auto* tree = Child<QTreeWidget>(w, "TreeView");
    EXPECT_EQ(tree->headerItem()->text(1), "ELL");
    w.Browser()->SelectVar("LANG_F4_V7");
    QTreeWidgetItem* node = tree->currentItem();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), "V7");
    EXPECT_EQ(node->text(1), QString::fromUtf8("Ρυθμίσεις 4.7: %1"));
    EXPECT_EQ(node->toolTip(0), node->text(1));
    EXPECT_TRUE(node->parent()->text(1).isEmpty()); // a folder has no text
}
