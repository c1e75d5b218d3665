// Changes of language on forms whose objects come and go while the program
// runs: pages added after the form was built, widgets renamed, moved to
// another form or deleted between two switches, several instances of one
// sub-form, and windows opened after several switches.
#include "platform/CodePage.h"
#include "runtime/host/uHost.h"
#include "runtime/uLexivane.h"
#include "support/TempDir.h"
#include "support_qt/ScriptedHostUI.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace lx;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

// A reusable sub-form with its own form component: its texts are filed under
// its class name, shared by every instance.
class AddressFrame : public QWidget {
    Q_OBJECT
public:
    explicit AddressFrame(QWidget* parent) : QWidget(parent) {
        Street = new QLabel(QStringLiteral("Street"), this);
        Street->setObjectName(QStringLiteral("lblStreet"));
        (new TLXForm(this))->setObjectName(QStringLiteral("lxAddress"));
    }
    QLabel* Street;
};

// A panel class the program registered as a frame: the paths of its widgets
// pass through it.
class PanelFrame : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

// A tab widget of the program's with a collection of its own, whose items
// have a "text" as the tabs do.
class NotedTabs : public QTabWidget {
    Q_OBJECT
public:
    using QTabWidget::QTabWidget;
    QStringList Notes{QString(), QString()};
};

namespace {

using TVars = std::vector<std::pair<std::string, std::string>>;

void WritePack(const std::string& path, unsigned lcid, const TVars& vars) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    TXMLTreeItem t;
    t.SetEncoding(TPackEncoding::UTF8);
    t.SetLCID(lcid);
    for (const auto& [p, v] : vars)
        static_cast<TXMLTreeItem*>(t.AddGlobalItem(p))->SetText(platform::Utf8ToUtf16(v));
    t.SaveToFile(path);
}

template <class W> W* Make(QWidget* parent, const char* name, const char* text) {
    auto* w = new W(QString::fromUtf8(text), parent);
    w->setObjectName(name);
    if (parent && parent->layout())
        parent->layout()->addWidget(w);
    return w;
}

class Switching : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ResetDesignServices();
        XMLAppServer().AppRemoved = false;
    }
    void TearDown() override {
        ResetDesignServices();
        TempDirTest::TearDown();
    }
    std::string Lang(const std::string& name) const { return Dir.Path() + "/lang/" + name; }
    // Each language's text of a variable ends with its pack's tag.
    void WritePacks(const TVars& vars) {
        for (const auto& [file, lcid, tag] :
             {std::tuple{"EN.lng", 1033u, " EN"}, {"DE.lng", 1031u, " DE"}}) {
            TVars tagged;
            for (const auto& [p, v] : vars)
                tagged.emplace_back(p, v + tag);
            WritePack(Lang(file), lcid, tagged);
        }
    }
    // The main window with its application component, in English.
    TLXApp* MakeApp(QWidget* main) {
        auto* app = new TLXApp(main);
        app->setObjectName("lxApp");
        app->SetPackFolder("\\lang\\");
        app->SetCurrentPack("EN.lng");
        return app;
    }
    test::TScriptedHostUI UI;
};

} // namespace

TEST_F(Switching, ObjectsThatCameRenamedMovedOrWentBetweenTwoSwitches) {
    WritePacks({{"fMain_btnOK_text", "OK"},
                {"fMain_tabs_Tabs_0_text", "General"},
                {"fMain_lblLate_text", "late"},
                {"fMain_lblOld_text", "old"},
                {"fMain_lblNew_text", "new"},
                {"fMain_lblMoved_text", "moved here"},
                {"fDialog_lblMoved_text", "moved there"},
                {"fMain_lblGone_text", "gone"}});
    QWidget main;
    main.setObjectName("fMain");
    new QVBoxLayout(&main);
    auto* app = MakeApp(&main);
    auto* ok = Make<QPushButton>(&main, "btnOK", "OK");
    auto* tabs = new QTabWidget(&main);
    tabs->setObjectName("tabs");
    tabs->addTab(new QWidget, "General");
    auto* renamed = Make<QLabel>(&main, "lblOld", "old");
    auto* moved = Make<QLabel>(&main, "lblMoved", "moved");
    auto* gone = Make<QLabel>(&main, "lblGone", "gone");
    (new TLXForm(&main))->setObjectName("lxMain");
    QWidget dialog;
    dialog.setObjectName("fDialog");
    (new TLXForm(&dialog))->setObjectName("lxDialog");
    main.show();
    dialog.show();
    EXPECT_EQ(ok->text(), "OK EN");
    EXPECT_EQ(renamed->text(), "old EN");
    EXPECT_EQ(moved->text(), "moved here EN");

    // A page with a label of its own comes after the form was built and shown.
    auto* page = new QWidget;
    auto* late = Make<QLabel>(page, "lblLate", "late");
    tabs->addTab(page, "Later");
    renamed->setObjectName("lblNew");
    moved->setParent(&dialog);
    delete gone;
    // An object of the same class, perhaps where the deleted one lived, with
    // no text in the packs: it keeps its own.
    auto* newcomer = Make<QLabel>(&main, "lblNewcomer", "mine");

    app->SetCurrentPack("DE.lng");
    EXPECT_EQ(ok->text(), "OK DE");
    EXPECT_EQ(tabs->tabText(0), "General DE");
    EXPECT_EQ(late->text(), "late DE");
    EXPECT_EQ(renamed->text(), "new DE");
    EXPECT_EQ(moved->text(), "moved there DE");
    EXPECT_EQ(newcomer->text(), "mine");

    // Back again, and a page removed: what is left follows.
    delete tabs->widget(1);
    app->SetCurrentPack("EN.lng");
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "General EN");
    EXPECT_EQ(renamed->text(), "new EN");
    EXPECT_EQ(moved->text(), "moved there EN");
    EXPECT_EQ(newcomer->text(), "mine");
    EXPECT_TRUE(UI.Questions().empty());
}

// Widgets inside a frame that has no form component of its own are the
// form's: when they come, go or are renamed between switches, the form finds
// them as it finds its own, even after switches that reused what was found.
TEST_F(Switching, ObjectsInsideAFrameOfTheFormComeAndGo) {
    host::RegisterFrameClass(&PanelFrame::staticMetaObject);
    WritePacks({{"fMain_panel_lblA_text", "A"},
                {"fMain_panel_lblB_text", "B"},
                {"fMain_panel_lblLate_text", "late"}});
    QWidget main;
    main.setObjectName("fMain");
    new QVBoxLayout(&main);
    auto* app = MakeApp(&main);
    auto* panel = new PanelFrame(&main);
    panel->setObjectName("panel");
    main.layout()->addWidget(panel);
    new QVBoxLayout(panel);
    auto* a = Make<QLabel>(panel, "lblA", "A");
    auto* b = Make<QLabel>(panel, "lblX", "B");
    (new TLXForm(&main))->setObjectName("lxMain");
    main.show();
    app->SetCurrentPack("DE.lng");
    app->SetCurrentPack("EN.lng");
    EXPECT_EQ(a->text(), "A EN");
    EXPECT_EQ(b->text(), "B");

    // Each change on its own, a switch after each.
    b->setObjectName("lblB");
    app->SetCurrentPack("DE.lng");
    EXPECT_EQ(b->text(), "B DE");
    auto* late = Make<QLabel>(panel, "lblLate", "late");
    app->SetCurrentPack("EN.lng");
    EXPECT_EQ(late->text(), "late EN");
    delete a;
    app->SetCurrentPack("DE.lng");
    EXPECT_EQ(late->text(), "late DE");

    // Back to a name the packs do not know: it gets its designed text again.
    b->setObjectName("lblX");
    app->SetCurrentPack("EN.lng");
    EXPECT_EQ(b->text(), "B");
    EXPECT_TRUE(UI.Questions().empty());
}

TEST_F(Switching, SubFormInstancesAndWindowsOpenedAfterSeveralSwitches) {
    WritePacks({{"fMain_btnOK_text", "OK"},
                {"AddressFrame_lblStreet_text", "Street"},
                {"fDialog_btnClose_text", "Close"}});
    QWidget main;
    main.setObjectName("fMain");
    new QVBoxLayout(&main);
    auto* app = MakeApp(&main);
    auto* ok = Make<QPushButton>(&main, "btnOK", "OK");
    auto* home = new AddressFrame(&main);
    home->setObjectName("addrHome");
    auto* work = new AddressFrame(&main);
    work->setObjectName("addrWork");
    (new TLXForm(&main))->setObjectName("lxMain");
    main.show();
    EXPECT_EQ(ok->text(), "OK EN");
    EXPECT_EQ(home->Street->text(), "Street EN");
    EXPECT_EQ(work->Street->text(), "Street EN");

    for (const char* pack : {"DE.lng", "EN.lng", "DE.lng"})
        app->SetCurrentPack(pack);
    EXPECT_EQ(ok->text(), "OK DE");
    EXPECT_EQ(home->Street->text(), "Street DE");
    EXPECT_EQ(work->Street->text(), "Street DE");

    // A dialog opened now, with a third instance of the sub-form, starts in
    // the current language.
    QWidget dialog;
    dialog.setObjectName("fDialog");
    auto* close = Make<QPushButton>(&dialog, "btnClose", "Close");
    auto* third = new AddressFrame(&dialog);
    third->setObjectName("addrOther");
    (new TLXForm(&dialog))->setObjectName("lxDialog");
    dialog.show();
    EXPECT_EQ(close->text(), "Close DE");
    EXPECT_EQ(third->Street->text(), "Street DE");

    app->SetCurrentPack("EN.lng");
    for (auto* frame : {home, work, third})
        EXPECT_EQ(frame->Street->text(), "Street EN") << frame->objectName().toStdString();
    EXPECT_EQ(close->text(), "Close EN");
    EXPECT_TRUE(UI.Questions().empty());
}

// Switching back and forth among packs the form has shown reuses what earlier
// switches found; whatever the program does in between, or while a text is
// being set, is followed as on the first switch.
TEST_F(Switching, RepeatedSwitchesFollowWhatTheProgramDoesMeanwhile) {
    WritePacks({{"fMain_actSave_text", "Save"},
                {"fMain_lblVictim_text", "victim"},
                {"fMain_lblRenamed_text", "renamed"},
                {"fMain_lblSwapped_text", "swapped"},
                {"fMain_lblMine_text", "mine"},
                {"fMain_cbxKind_Items_1_text", "second"}});
    QWidget main;
    main.setObjectName("fMain");
    new QVBoxLayout(&main);
    auto* app = MakeApp(&main);
    auto* save = new QAction("Save", &main);
    save->setObjectName("actSave");
    QPointer<QLabel> victim = Make<QLabel>(&main, "lblVictim", "victim");
    auto* swapped = Make<QLabel>(&main, "lblSwapped", "swapped");
    auto* other = Make<QLabel>(&main, "lblOther", "other");
    auto* mine = Make<QLabel>(&main, "lblMine", "mine");
    auto* combo = new QComboBox(&main);
    combo->setObjectName("cbxKind");
    combo->addItems({"first", "second"});
    (new TLXForm(&main))->setObjectName("lxMain");
    main.show();
    for (const char* pack : {"DE.lng", "EN.lng", "DE.lng", "EN.lng"})
        app->SetCurrentPack(pack);
    EXPECT_EQ(save->text(), "Save EN");
    EXPECT_EQ(victim->text(), "victim EN");
    EXPECT_EQ(combo->itemText(1), "second EN");

    // Items that go without any object going: an index out of range stops
    // the form's texts with the message, as it does the first time.
    combo->clear();
    combo->addItem("only");
    UI.Expect(host::TMsgResult::Ok);
    app->SetCurrentPack("DE.lng");
    ASSERT_EQ(UI.Questions().size(), 1u);
    EXPECT_TRUE(UI.Questions()[0].Text.startsWith("I/O error."));
    EXPECT_EQ(mine->text(), "mine DE");
    EXPECT_EQ(combo->itemText(0), "only");
    UI.Forget();
    combo->addItems({"two", "three"});
    app->SetCurrentPack("EN.lng");
    EXPECT_EQ(combo->itemText(0), "only");
    EXPECT_EQ(combo->itemText(1), "two"); // the program's own item now

    // Renamed, replaced under the same name, changed by the program.
    other->setObjectName("lblRenamed");
    delete swapped;
    swapped = Make<QLabel>(&main, "lblSwapped", "new one");
    mine->setText("set by the program");
    app->SetCurrentPack("DE.lng");
    EXPECT_EQ(other->text(), "renamed DE");
    EXPECT_EQ(swapped->text(), "swapped DE");
    EXPECT_EQ(mine->text(), "set by the program");

    // The program deletes a label when the action's text changes, in the
    // middle of a switch: the label is not touched, the texts after it are set.
    QObject::connect(save, &QAction::changed, &main, [&victim] { delete victim.data(); });
    app->SetCurrentPack("EN.lng");
    EXPECT_TRUE(victim.isNull());
    EXPECT_EQ(save->text(), "Save EN");
    EXPECT_EQ(other->text(), "renamed EN");
    EXPECT_EQ(swapped->text(), "swapped EN");
    EXPECT_EQ(combo->itemText(1), "two");
    app->SetCurrentPack("DE.lng");
    EXPECT_EQ(swapped->text(), "swapped DE");
    EXPECT_TRUE(UI.Questions().empty());
}

// A switch among packs the form has shown finds most texts still holding the
// string the last one gave them. What the program set meanwhile stays the
// program's, even a string some pack gave (another label's, or this label's
// from an earlier language); a copy of the very text it holds is no change.
TEST_F(Switching, TextsTheProgramSetBetweenSwitchesAmongShownPacks) {
    WritePacks({{"fMain_lblOwn_text", "own"},
                {"fMain_lblSame_text", "same"},
                {"fMain_lblCopy_text", "copy"},
                {"fMain_lblOld_text", "old"},
                {"fMain_lblSource_text", "source"}});
    QWidget main;
    main.setObjectName("fMain");
    new QVBoxLayout(&main);
    auto* app = MakeApp(&main);
    auto* own = Make<QLabel>(&main, "lblOwn", "own");
    auto* same = Make<QLabel>(&main, "lblSame", "same");
    auto* copy = Make<QLabel>(&main, "lblCopy", "copy");
    auto* old = Make<QLabel>(&main, "lblOld", "old");
    auto* source = Make<QLabel>(&main, "lblSource", "source");
    (new TLXForm(&main))->setObjectName("lxMain");
    main.show();
    for (const char* pack : {"DE.lng", "EN.lng", "DE.lng"})
        app->SetCurrentPack(pack);
    ASSERT_EQ(old->text(), "old DE");
    const QString oldGerman = old->text();
    app->SetCurrentPack("EN.lng");
    ASSERT_EQ(same->text(), "same EN");

    own->setText("the program's");
    const QString held = same->text();
    same->setText(QString(held.constData(), held.size())); // equal, not shared
    copy->setText(source->text());
    old->setText(oldGerman);
    for (const char* pack : {"DE.lng", "EN.lng"}) {
        app->SetCurrentPack(pack);
        const QString tag = QString::fromLatin1(pack).left(2);
        EXPECT_EQ(own->text(), "the program's") << pack;
        EXPECT_EQ(same->text(), "same " + tag) << pack;
        EXPECT_EQ(copy->text(), "source EN") << pack;
        EXPECT_EQ(old->text(), "old DE") << pack;
        EXPECT_EQ(source->text(), "source " + tag) << pack;
    }
}

// The same pack applied again to a form that shows it: what changed since
// (a pseudonym, the pack's file) still reaches the form.
TEST_F(Switching, TheSamePackAgainAfterThePseudonymsOrTheFileChanged) {
    WritePack(Lang("EN.lng"), 1033,
              {{"fMain_btnOK_text", "OK"},
               {"fMain_btnYes_text", "Yes"},
               {"fMain_lblMine_text", "designed"}});
    QWidget main;
    main.setObjectName("fMain");
    auto* ok = Make<QPushButton>(&main, "btnOK", "ok");
    auto* mine = Make<QLabel>(&main, "lblMine", "designed");
    auto* lx = new TLXForm(&main);
    lx->SetStatus(TXMLBaseClass::csWorkAlone);
    lx->SetFileName(Lang("EN.lng"));
    main.show();
    EXPECT_EQ(ok->text(), "OK");

    mine->setText("set by the program");
    EXPECT_TRUE(lx->LoadAndApply(Lang("EN.lng")));
    EXPECT_EQ(mine->text(), "set by the program");

    lx->GetRepository().Update("btnOK", "btnYes");
    EXPECT_TRUE(lx->LoadAndApply(Lang("EN.lng")));
    EXPECT_EQ(ok->text(), "Yes");

    WritePack(Lang("EN.lng"), 1033, {{"fMain_btnYes_text", "Yes, rewritten"}});
    std::filesystem::last_write_time(Lang("EN.lng"), std::filesystem::file_time_type::clock::now() +
                                                         std::chrono::seconds(5));
    EXPECT_TRUE(lx->LoadAndApply(Lang("EN.lng")));
    EXPECT_EQ(ok->text(), "Yes, rewritten");
}

// The titles of a shown tab widget are set as a run and the bar is laid out
// once: the tabs end as one-by-one setTabText calls leave them (titles, tool
// tips, sizes and places, at once and after the events), whatever comes
// between two tab widgets' titles.
TEST_F(Switching, TabTitlesOfShownTabWidgetsEndAsSetOneByOne) {
    const TVars english{{"fMain_tabs_Tabs_0_text", "Gen"},  {"fMain_tabs_Tabs_1_text", "Page"},
                        {"fMain_tabs_Tabs_2_text", "&Net"}, {"fMain_lblBetween_text", "between"},
                        {"fMain_more_Tabs_1_text", "Two"},  {"fMain_more_Tabs_0_text", "One"}};
    const TVars german{{"fMain_tabs_Tabs_0_text", "Allgemeine Einstellungen"},
                       {"fMain_tabs_Tabs_0_toolTip", "alles Allgemeine"},
                       {"fMain_tabs_Tabs_1_text", "Eine viel längere Überschrift"},
                       {"fMain_tabs_Tabs_2_text", "&Netzwerk und Verbindungen"},
                       {"fMain_lblBetween_text", "dazwischen"},
                       {"fMain_more_Tabs_1_text", "Zweite Seite der anderen"},
                       {"fMain_more_Tabs_0_text", "Erste"}};
    WritePack(Lang("EN.lng"), 1033, english);
    WritePack(Lang("DE.lng"), 1031, german);
    // The same window twice: one localised, one whose titles the test sets
    // one by one, as retranslateUi does.
    const auto build = [](QWidget& w, std::vector<QTabWidget*>& tabs) {
        w.setObjectName("fMain");
        new QVBoxLayout(&w);
        for (const auto& [name, count] : {std::pair{"tabs", 3}, {"more", 2}}) {
            auto* t = new QTabWidget(&w);
            t->setObjectName(name);
            for (int i = 0; i < count; ++i)
                t->addTab(new QWidget, QStringLiteral("Tab %1").arg(i));
            w.layout()->addWidget(t);
            tabs.push_back(t);
        }
        Make<QLabel>(&w, "lblBetween", "between");
    };
    QWidget main, plain;
    std::vector<QTabWidget*> ours, theirs;
    build(main, ours);
    build(plain, theirs);
    auto* app = MakeApp(&main);
    (new TLXForm(&main))->setObjectName("lxMain");
    main.show();
    plain.show();
    for (const auto& [path, text] : english)
        if (const QString p = QString::fromStdString(path); p.contains("_Tabs_"))
            theirs[p.contains("_more_") ? 1 : 0]->setTabText(p.section('_', 3, 3).toInt(),
                                                             QString::fromStdString(text));
    QCoreApplication::processEvents();
    ASSERT_EQ(ours[0]->tabText(1), "Page");

    app->SetCurrentPack("DE.lng");
    for (const auto& [path, text] : german) {
        const QString p = QString::fromStdString(path);
        if (!p.contains("_Tabs_"))
            continue;
        QTabWidget* t = theirs[p.contains("_more_") ? 1 : 0];
        const int i = p.section('_', 3, 3).toInt();
        if (p.endsWith("_text"))
            t->setTabText(i, QString::fromStdString(text));
        else
            t->setTabToolTip(i, QString::fromStdString(text));
    }
    for (const char* when : {"at once", "after the events"}) {
        for (std::size_t k = 0; k < ours.size(); ++k) {
            QTabBar* a = ours[k]->tabBar();
            QTabBar* b = theirs[k]->tabBar();
            EXPECT_TRUE(a->isVisible());
            EXPECT_EQ(a->geometry(), b->geometry()) << when << ' ' << k;
            EXPECT_EQ(ours[k]->currentWidget()->geometry(), theirs[k]->currentWidget()->geometry())
                << when;
            for (int i = 0; i < a->count(); ++i) {
                EXPECT_EQ(a->tabText(i), b->tabText(i));
                EXPECT_EQ(a->tabToolTip(i), b->tabToolTip(i));
                EXPECT_EQ(a->tabRect(i), b->tabRect(i)) << when << ' ' << k << ' ' << i;
            }
        }
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(ours[0]->tabText(2), "&Netzwerk und Verbindungen");
    EXPECT_EQ(ours[0]->tabToolTip(0), "alles Allgemeine");
    EXPECT_EQ(main.findChild<QLabel*>("lblBetween")->text(), "dazwischen");
}

// A collection the program registered for its own tab widget class is set
// through its own setter, not taken for the tab titles.
TEST_F(Switching, AProgramsOwnCollectionOfATabWidgetIsNoTabTitle) {
    host::RegisterCollectionType(
        {&NotedTabs::staticMetaObject,
         "Notes",
         "TNotes",
         [](QObject* o) { return static_cast<int>(static_cast<NotedTabs*>(o)->Notes.size()); },
         {{"text", [](QObject* o, int i) { return static_cast<NotedTabs*>(o)->Notes[i]; },
           [](QObject* o, int i, const QString& v) {
               static_cast<NotedTabs*>(o)->Notes[i] = v;
           }}}});
    WritePacks({{"fMain_tabs_Tabs_0_text", "First"},
                {"fMain_tabs_Notes_0_text", "note"},
                {"fMain_tabs_Notes_1_text", "other note"},
                {"fMain_tabs_Tabs_1_text", "Second"}});
    QWidget main;
    main.setObjectName("fMain");
    new QVBoxLayout(&main);
    auto* app = MakeApp(&main);
    auto* tabs = new NotedTabs(&main);
    tabs->setObjectName("tabs");
    tabs->addTab(new QWidget, "First");
    tabs->addTab(new QWidget, "Second");
    main.layout()->addWidget(tabs);
    (new TLXForm(&main))->setObjectName("lxMain");
    main.show();
    for (const char* tag : {"EN", "DE"}) {
        app->SetCurrentPack(std::string(tag) + ".lng");
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("First %1").arg(tag));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("Second %1").arg(tag));
        EXPECT_EQ(tabs->Notes, (QStringList{QStringLiteral("note %1").arg(tag),
                                            QStringLiteral("other note %1").arg(tag)}));
    }
}

#include "switch_tests.moc"
