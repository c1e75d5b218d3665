// The options dialog and the pack options dialog on real widgets: the
// project facts, the packs list with add, edit and remove acting on the set,
// the locked page, the name check and the enable rules; and the main
// window's commands and -l start that open them.
#include "ModalDialog.h"
#include "WorkFolderTest.h"
#include "editor/frames/uBrowser.h"
#include "editor/frames/uTextEditor.h"
#include "editor/frames/uVarMemo.h"
#include "editor/uLangPackOptions.h"
#include "editor/uLangPacks.h"
#include "editor/uLangPacksFrame.h"
#include "editor/uMain.h"
#include "editor/uOptions.h"
#include "editor/uPackCache.h"
#include "editor/uVars.h"
#include "engine/uEngine.h"
#include "platform/Locales.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

using namespace lx;
using namespace lx::editor;
using lx::test::TempDir;

namespace {

// Finds a descendant widget by object name and type. A missing one is recorded as a non-fatal
// failure that names the widget, and the null result is still returned to the caller.
template <class T> T* Get(QWidget* w, const char* name) {
    auto* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// findData matches the item data stored for each language entry against the LCID. It returns -1
// when the LCID is not offered, and setCurrentIndex(-1) then clears the selection.
int IndexOfLcid(QComboBox* box, unsigned lcid) {
    return box->findData(lcid);
}

// The press goes through Qt's event delivery, so the button's clicked signal fires as it would for
// a user.
void Click(QWidget* w, const char* name) {
    QTest::mouseClick(Get<QPushButton>(w, name), Qt::LeftButton);
}

// Clicks a row of the packs list as the user does.
void ClickRow(QTreeWidget* list, int row) {
    QCoreApplication::processEvents(); // lays the list out
    // visualItemRect is empty for a row that is not laid out or is scrolled away. The assert stops
    // the click from landing on nothing.
    const QRect r = list->visualItemRect(list->topLevelItem(row));
    ASSERT_FALSE(r.isEmpty()) << row;
    // Clicks 10 pixels in from the row's left edge, at its vertical middle. That point is inside
    // the first column, so the row becomes current.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
}

// Shows a window and lets it be laid out.
void Show(QWidget& w) {
    w.show();
    // Waits until the window is mapped. Without this, rows and tabs have no geometry to click or
    // grab.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
}

// An empty fixture, so the pack dialog tests share one suite name.
class PackOptions : public ::testing::Test {};

} // namespace

TEST_F(PackOptions, LocalesSortedByNameWithTheirIdentifiers) {
    // Arguments are add mode, no name, LCID 0, encoding 0 and no existing pack names.
    TfLangPackOptions d(true, "", 0, 0, {});
    auto* box = Get<QComboBox>(&d, "cbxLanguage");
    // The box lists every locale the platform reports, one item each. The lower bound catches a
    // list that failed to fill.
    ASSERT_EQ(box->count(), static_cast<int>(platform::AvailableLocales().size()));
    ASSERT_GT(box->count(), 50);
    // Compares each neighbouring pair ignoring case, so any pair out of order fails and prints the
    // later name.
    for (int i = 1; i < box->count(); ++i)
        EXPECT_LE(box->itemText(i - 1).compare(box->itemText(i), Qt::CaseInsensitive), 0)
            << box->itemText(i).toStdString();
    const int rus = IndexOfLcid(box, 0x0419);
    ASSERT_GE(rus, 0);
    EXPECT_EQ(box->itemText(rus), "Russian (Russia)");
    // IdentifierRole holds "$" and four upper-case hex digits: 0x0419 gives "$0419", and 0x0C0A
    // shows the letters stay upper case.
    EXPECT_EQ(box->itemData(rus, TfLangPackOptions::IdentifierRole).toString(), "$0419");
    EXPECT_EQ(box->itemData(IndexOfLcid(box, 0x0C0A), TfLangPackOptions::IdentifierRole).toString(),
              "$0C0A");
    // Each row of the drop-down list is 16 pixels high.
    EXPECT_EQ(box->view()->sizeHintForRow(rus), 16);
    EXPECT_EQ(box->currentIndex(), -1); // add mode: none selected
}

// Adding: the ISO3 name of the base language, the duplicate check ignoring
// case, a typed name once the box is unticked.
TEST_F(PackOptions, AddModeNameRules) {
    // The last argument names the packs that already exist. RUS is among them, so choosing Russian
    // must trip the duplicate check.
    TfLangPackOptions d(true, "", 0, 0, {"ENU", "RUS"});
    EXPECT_EQ(d.windowTitle(), "Add new language pack");
    auto* box = Get<QComboBox>(&d, "cbxLanguage");
    auto* name = Get<QLineEdit>(&d, "edtPackName");
    auto* iso3 = Get<QCheckBox>(&d, "chkUseISO3");
    auto* note = Get<QLabel>(&d, "lblNameExists");
    auto* ok = Get<QPushButton>(&d, "btnOk");
    EXPECT_TRUE(iso3->isChecked());
    EXPECT_TRUE(iso3->isEnabled());
    // While the ISO3 box is ticked, the name field is read-only and follows the chosen language.
    EXPECT_FALSE(name->isEnabled());
    EXPECT_FALSE(ok->isEnabled()); // no name yet

    // 0x0419 derives "RUS", which is already taken, so the note shows and Ok stays off. 0x0407
    // then derives "DEU", which is free, so the note hides and Ok comes on.
    box->setCurrentIndex(IndexOfLcid(box, 0x0419));
    EXPECT_EQ(name->text(), "RUS");
    EXPECT_FALSE(note->isHidden());
    EXPECT_FALSE(ok->isEnabled());
    box->setCurrentIndex(IndexOfLcid(box, 0x0407));
    EXPECT_EQ(name->text(), "DEU");
    EXPECT_TRUE(note->isHidden());
    EXPECT_TRUE(ok->isEnabled());
    // Clearing the language also clears the derived name, and an empty name keeps Ok off.
    box->setCurrentIndex(-1);
    EXPECT_EQ(name->text(), "");
    EXPECT_FALSE(ok->isEnabled());

    QTest::mouseClick(iso3, Qt::LeftButton); // untick: the name is the user's
    EXPECT_FALSE(iso3->isChecked());
    EXPECT_TRUE(name->isEnabled());
    auto* invalid = Get<QLabel>(&d, "lblNameInvalid");
    // typed name, duplicate note, invalid note, Ok
    const std::vector<std::tuple<const char*, bool, bool, bool>> typed = {
        {"rus", true, false, false}, {"Enu", true, false, false},  {"MY", false, false, true},
        {"", false, false, false},   {"../x", false, true, false}, {"a/b", false, true, false},
        {"..", false, true, false},  {"a*", false, true, false},   {"my pack", false, false, true}};
    // Each case types a name and checks the duplicate note, the invalid note and Ok. "rus" and
    // "Enu" collide with "RUS" and "ENU" ignoring case. Path separators, "..", "../x" and "*" are
    // invalid. The empty name shows no note but still disables Ok, and a space is allowed.
    for (const auto& [text, shown, bad, okOn] : typed) {
        // Clearing first makes each case start from an empty field. keyClicks then types one
        // character at a time, as a user would.
        name->clear();
        QTest::keyClicks(name, QString::fromLatin1(text));
        EXPECT_EQ(!note->isHidden(), shown) << text;
        EXPECT_EQ(!invalid->isHidden(), bad) << text;
        EXPECT_EQ(ok->isEnabled(), okOn) << text;
    }
    box->setCurrentIndex(IndexOfLcid(box, 0x0409)); // unticked: the language leaves the name
    EXPECT_EQ(name->text(), "my pack");
    name->clear();
    QTest::keyClicks(name, "MY");
    // Ticking again replaces the typed "MY" with the language's "ENU". That name is taken, so Ok
    // goes off again.
    QTest::mouseClick(iso3, Qt::LeftButton); // ticked again: the language's name
    EXPECT_FALSE(name->isEnabled());
    EXPECT_EQ(name->text(), "ENU");
    EXPECT_FALSE(ok->isEnabled());

    box->setCurrentIndex(IndexOfLcid(box, 0x040C));
    // Entry 2 of the encoding box is read back as encoding 2, and the name follows French as
    // "FRA".
    Get<QComboBox>(&d, "cbxEncoding")->setCurrentIndex(2);
    EXPECT_EQ(d.PackName(), "FRA");
    EXPECT_EQ(d.Lcid(), 0x040Cu);
    EXPECT_EQ(d.Encoding(), 2);
}

// A new pack is proposed in UTF8 when the ANSI code page (1251 here) cannot
// write its language's letters.
TEST_F(PackOptions, ANewPackOutsideTheCodePageIsProposedInUTF8) {
    TfLangPackOptions d(true, "", 0, 0, {});
    auto* box = Get<QComboBox>(&d, "cbxLanguage");
    const struct {
        unsigned Lcid;
        int Encoding;
    } cases[] = {{0x040C, 1}, {0x0419, 0}, {0x0409, 0}, {0x0407, 1}, {0x0411, 1}};
    for (const auto& c : cases) {
        box->setCurrentIndex(IndexOfLcid(box, c.Lcid));
        EXPECT_EQ(d.Encoding(), c.Encoding) << std::hex << c.Lcid;
    }
    EXPECT_TRUE(AnsiCoversLanguage(0)); // unknown: nothing to say
}

TEST_F(PackOptions, EditModeKeepsTheName) {
    struct TCase {
        std::string Name;
        unsigned Lcid;
        int Encoding;
        bool Ticked;
        int Shown; // the encoding entry shown
    };
    // "MYPACK" is no ISO3 name, so its box is unticked. "rus" matches Russian's name ignoring
    // case, so it is ticked. Encoding 7 is outside the box, so entry 0 is shown.
    for (const TCase& c : std::vector<TCase>{{"MYPACK", 0x0419, 1, false, 1},
                                             {"rus", 0x0419, 2, true, 2},
                                             {"ENU", 0x0409, 7, true, 0}}) {
        // The edited pack's own name is in the existing-names list, yet Ok must stay enabled.
        TfLangPackOptions d(false, c.Name, c.Lcid, c.Encoding, {c.Name});
        EXPECT_EQ(d.windowTitle(), "Edit language pack options");
        auto* box = Get<QComboBox>(&d, "cbxLanguage");
        auto* iso3 = Get<QCheckBox>(&d, "chkUseISO3");
        EXPECT_EQ(box->currentData().toUInt(), c.Lcid) << c.Name;
        EXPECT_EQ(iso3->isChecked(), c.Ticked) << c.Name;
        // In edit mode both the tick box and the name field are disabled, so the name cannot
        // change here.
        EXPECT_FALSE(iso3->isEnabled()) << c.Name;
        EXPECT_FALSE(Get<QLineEdit>(&d, "edtPackName")->isEnabled()) << c.Name;
        EXPECT_EQ(Get<QComboBox>(&d, "cbxEncoding")->currentIndex(), c.Shown) << c.Name;
        EXPECT_TRUE(Get<QPushButton>(&d, "btnOk")->isEnabled())
            << c.Name; // its own name is no duplicate
        // Changing the language in edit mode changes Lcid but leaves PackName as given.
        box->setCurrentIndex(IndexOfLcid(box, 0x0407));
        EXPECT_EQ(d.PackName(), c.Name) << c.Name;
        EXPECT_EQ(d.Lcid(), 0x0407u);
    }
}

namespace {

// Each test starts with the fixture's working folder opened into a set holding two packs, ENU and
// RUS. A failed open stops the test.
class Options : public test::TWorkFolderTest {
protected:
    void SetUp() override {
        TWorkFolderTest::SetUp();
        ASSERT_TRUE(Set.OpenWorkDir(Work));
    }
    QTreeWidget* List(TfOptions& d) { return Get<QTreeWidget>(&d, "clbPacks"); }
    TLangPackSet Set;
    // Each handler given to Dialogs.On receives the dialog with that object name once it opens,
    // and ends it itself with Ok or Cancel.
    test::TModalScript Dialogs;
};

} // namespace

TEST_F(Options, ProjectPageFacts) {
    // Page -1 locks no page, so the dialog opens on the first one.
    TfOptions d(&Set, -1);
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Настройки"));
    EXPECT_EQ(Get<QTabWidget>(&d, "pcOptions")->currentIndex(), 0);
    EXPECT_EQ(Get<QLineEdit>(&d, "edtProjectDir")->text(), QString::fromStdString(CacheDir()));
    // Counts the two packs of the opened set.
    EXPECT_EQ(Get<QLabel>(&d, "lblLangCountValue")->text(), "2");
    Dir.Write("cash/.hidden.LNG", "12345"); // hidden files and any letter case count too
    Dir.Write("cash/notes.txt", "1234567");
    // Sums only .lng files, in any letter case and including hidden ones. The two packs plus the
    // 5-byte hidden file count; the 7-byte notes.txt does not.
    EXPECT_EQ(TfOptions::PackageSize(CacheDir()), test::kRus.size() + test::kEnu.size() + 5);
    // The size label is filled when the dialog is built, so a second dialog is needed to see the
    // new file.
    TfOptions again(&Set, -1);
    EXPECT_EQ(Get<QLabel>(&again, "lblPackSizeValue")->text(),
              QString::number(test::kRus.size() + test::kEnu.size() + 5) + " B");

    // A set that was never opened shows no folder, no packs and "0 B".
    TLangPackSet none;
    TfOptions empty(&none, -1);
    EXPECT_EQ(Get<QLineEdit>(&empty, "edtProjectDir")->text(), "");
    EXPECT_EQ(Get<QLabel>(&empty, "lblLangCountValue")->text(), "0");
    EXPECT_EQ(Get<QLabel>(&empty, "lblPackSizeValue")->text(), "0 B");
}

TEST_F(Options, PacksListAndItsButtons) {
    TfOptions d(&Set, -1);
    // Shown so that row rectangles exist for ClickRow.
    Show(d);
    Get<QTabWidget>(&d, "pcOptions")->setCurrentIndex(1);
    QTreeWidget* list = List(d);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "ENU");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "English (United States)");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "RUS");
    EXPECT_EQ(list->topLevelItem(1)->text(1), "Russian (Russia)");
    EXPECT_EQ(list->header()->sectionSize(0), 100);
    EXPECT_EQ(list->header()->sectionSize(1), 500);
    EXPECT_TRUE(Get<QPushButton>(&d, "btnAdd")->isEnabled());
    // Edit and Remove stay disabled until a row is selected.
    EXPECT_FALSE(Get<QPushButton>(&d, "btnEdit")->isEnabled());
    EXPECT_FALSE(Get<QPushButton>(&d, "btnRemove")->isEnabled());
    ClickRow(list, 1);
    EXPECT_TRUE(Get<QPushButton>(&d, "btnEdit")->isEnabled());
    EXPECT_TRUE(Get<QPushButton>(&d, "btnRemove")->isEnabled());

    // Remove, declined: nothing changes; confirmed: the list shows what remains.
    UI.Expect(host::TMsgResult::No);
    // The queued No answers the confirmation, so the list and the set keep both packs.
    Click(&d, "btnRemove");
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(Set.GetPackCount(), 2);
    ClickRow(list, 0);
    UI.Expect(host::TMsgResult::Yes);
    Click(&d, "btnRemove");
    EXPECT_EQ(Set.GetPackNames(false), std::vector<std::string>{"RUS"});
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "RUS");
    // The remaining row's UserRole holds its index in the set, renumbered from 1 to 0 after ENU is
    // removed.
    EXPECT_EQ(list->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 0);
    // No row is selected after a removal, so Edit is off again.
    EXPECT_FALSE(Get<QPushButton>(&d, "btnEdit")->isEnabled());
    // Confirmed removal also deletes the pack's file from the cache folder.
    EXPECT_FALSE(std::filesystem::exists(CacheDir() + "ENU.lng"));
}

TEST_F(Options, AddAndEditActOnTheSet) {
    TfOptions d(&Set, -1);
    Show(d);
    Get<QTabWidget>(&d, "pcOptions")->setCurrentIndex(1);
    // Russian is tried first to check that Ok stays disabled for a taken name. German is then
    // chosen with encoding entry 1.
    Dialogs.On("fLangPackOptions", [](QDialog* p) {
        auto* box = Get<QComboBox>(p, "cbxLanguage");
        box->setCurrentIndex(IndexOfLcid(box, 0x0419));
        EXPECT_FALSE(Get<QPushButton>(p, "btnOk")->isEnabled()); // RUS exists
        box->setCurrentIndex(IndexOfLcid(box, 0x0407));
        Get<QComboBox>(p, "cbxEncoding")->setCurrentIndex(1);
        Click(p, "btnOk");
    });
    Click(&d, "btnAdd");
    ASSERT_EQ(Set.GetPackCount(), 3);
    // The new pack is appended at index 2. Its name is taken from its file name.
    TXMLTreeItem* deu = Set.GetPack(2);
    EXPECT_EQ(ExtractFilePackName_(deu->GetFileName()), "DEU");
    EXPECT_EQ(deu->GetLCID(), 0x0407u);
    EXPECT_EQ(deu->GetEncoding(), TPackEncoding::UTF8);
    QTreeWidget* list = List(d);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(2)->text(1), "German (Germany)");
    EXPECT_EQ(list->topLevelItem(2)->data(0, Qt::UserRole).toInt(), 2);

    // A cancelled add changes nothing.
    Dialogs.On("fLangPackOptions", [](QDialog* p) { Click(p, "btnCancel"); });
    Click(&d, "btnAdd");
    EXPECT_EQ(Set.GetPackCount(), 3);

    // Clears every modified flag, so only the edit below can set one.
    Set.SetPacksModified(false);
    ClickRow(list, 0); // ENU
    Dialogs.On("fLangPackOptions", [](QDialog* p) {
        EXPECT_EQ(Get<QLineEdit>(p, "edtPackName")->text(), "ENU");
        auto* box = Get<QComboBox>(p, "cbxLanguage");
        EXPECT_EQ(box->currentData().toUInt(), 0x0409u);
        // The language moves to 0x0809 and encoding entry 2 maps to HTML. The pack keeps the name
        // ENU.
        box->setCurrentIndex(IndexOfLcid(box, 0x0809));
        Get<QComboBox>(p, "cbxEncoding")->setCurrentIndex(2);
        Click(p, "btnOk");
    });
    Click(&d, "btnEdit");
    TXMLTreeItem* enu = Set.GetPack(0);
    EXPECT_EQ(ExtractFilePackName_(enu->GetFileName()), "ENU"); // the name stays
    EXPECT_EQ(enu->GetLCID(), 0x0809u);
    EXPECT_EQ(enu->GetEncoding(), TPackEncoding::HTML);
    EXPECT_TRUE(enu->IsModified());
    EXPECT_FALSE(Set.GetPack(1)->IsModified());
    // The row's language column is refreshed after the edit.
    EXPECT_EQ(list->topLevelItem(0)->text(1), "English (United Kingdom)");
}

TEST_F(Options, APageGivenCannotBeLeft) {
    // -1 leaves all tabs usable; page 1 locks the dialog on the packs page.
    for (int page : {-1, 1}) {
        TfOptions d(&Set, page);
        Show(d);
        auto* pages = Get<QTabWidget>(&d, "pcOptions");
        EXPECT_EQ(pages->currentIndex(), page < 0 ? 0 : page);
        QTabBar* bar = pages->tabBar();
        // Clicking the third tab switches pages only when no page is locked.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        EXPECT_EQ(pages->currentIndex(), page < 0 ? 2 : 1) << page;
        // Ctrl+Tab wraps from the last of the three tabs to the first when unlocked. When locked,
        // the dialog stays on page 1.
        QTest::keyClick(pages, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(pages->currentIndex(), page < 0 ? 0 : 1) << page;
    }
}

// The language the others are checked against: "the first ticked" or a pack
// of the set, kept in main.ini on Ok only.
TEST_F(Options, ModelLanguageIsKeptOnOk) {
    const auto items = [](QComboBox* box) {
        QStringList r;
        for (int i = 0; i < box->count(); ++i)
            r << box->itemText(i);
        return r;
    };
    const QString first = QString::fromUtf8("первый отмеченный язык");
    {
        TfOptions d(&Set, 1);
        Show(d);
        auto* box = Get<QComboBox>(&d, "cbxModelPack");
        // The first entry stands for "the first ticked pack", followed by the set's pack names in
        // set order.
        EXPECT_EQ(items(box), (QStringList{first, "ENU", "RUS"}));
        EXPECT_EQ(box->currentIndex(), 0);
        box->setCurrentIndex(2);
        // Cancel stores nothing. The same dialog object is then used for Ok, which stores the
        // choice.
        Click(&d, "btnCancel");
        EXPECT_EQ(ConsistencyModelPack(), "");
        box->setCurrentIndex(2);
        Click(&d, "btnOk");
    }
    EXPECT_EQ(ConsistencyModelPack(), "RUS");
    EXPECT_NE(TempDir::Read(MainIniFileName()).find("ConsistencyModelPack=RUS"), std::string::npos);
    // ConsistencyModelIndex maps the stored name "RUS" to its set index, 1.
    EXPECT_EQ(ConsistencyModelIndex(Set), 1);
    {
        // A chosen pack the set lacks stays offered and chosen.
        ASSERT_TRUE(SetConsistencyModelPack("ITA"));
        TfOptions d(&Set, 1);
        auto* box = Get<QComboBox>(&d, "cbxModelPack");
        // ITA is not in the set, so it is appended after the set's packs and selected.
        EXPECT_EQ(items(box), (QStringList{first, "ENU", "RUS", "ITA"}));
        EXPECT_EQ(box->currentText(), "ITA");
        Click(&d, "btnOk");
        EXPECT_EQ(ConsistencyModelPack(), "ITA");
        // With the stored pack absent from the set, the index falls back to 0, the first ticked
        // pack.
        EXPECT_EQ(ConsistencyModelIndex(Set), 0); // the first ticked pack meanwhile
    }
    {
        // Removing the chosen pack keeps the choice; back to the first ticked.
        ASSERT_TRUE(SetConsistencyModelPack("enu"));
        TfOptions d(&Set, 1);
        Show(d);
        auto* box = Get<QComboBox>(&d, "cbxModelPack");
        EXPECT_EQ(box->currentText(), "ENU");
        ClickRow(List(d), 0);
        UI.Expect(host::TMsgResult::Yes);
        Click(&d, "btnRemove");
        // After ENU is removed it is kept at the end of the list, after RUS, and stays selected.
        EXPECT_EQ(items(box), (QStringList{first, "RUS", "ENU"}));
        EXPECT_EQ(box->currentText(), "ENU");
        // Choosing the first entry and pressing Ok stores an empty name.
        box->setCurrentIndex(0);
        Click(&d, "btnOk");
    }
    EXPECT_EQ(ConsistencyModelPack(), "");
}

TEST_F(Options, IntegrationPageEnablesItsFields) {
    TfOptions d(&Set, 2);
    Show(d);
    auto* on = Get<QCheckBox>(&d, "chkIntegrate");
    const char* const fields[] = {"lblHostApp", "edtHostApp", "btnBrowse"};
    for (const char* f : fields)
        EXPECT_FALSE(d.findChild<QWidget*>(f)->isEnabled()) << f;
    on->setChecked(true);
    for (const char* f : fields)
        EXPECT_TRUE(d.findChild<QWidget*>(f)->isEnabled()) << f;
    // Answers the file chooser with this path, which Browse then copies into the host field.
    UI.ExpectPath("/opt/ide/bin/ide");
    Click(&d, "btnBrowse");
    EXPECT_EQ(Get<QLineEdit>(&d, "edtHostApp")->text(), "/opt/ide/bin/ide");
}

namespace {

class MainDialogs : public test::TWorkFolderTest {
protected:
    test::TModalScript Dialogs;
    void TearDown() override {
        // Resets the shared start-up state, so the IDE window set by ListOnlyStart does not carry
        // over to later tests.
        StartUp() = TStartUpState();
        TWorkFolderTest::TearDown();
    }
};

} // namespace

TEST_F(MainDialogs, NewPackCommandAddsThePackWithItsLanguage) {
    TfMain w;
    w.OpenWorkingFolder(Work);
    Dialogs.On("fLangPackOptions", [](QDialog* p) {
        auto* box = Get<QComboBox>(p, "cbxLanguage");
        box->setCurrentIndex(IndexOfLcid(box, 0x0407));
        Click(p, "btnOk");
    });
    // The command opens the pack dialog in add mode. Its result is appended as the third pack,
    // with its own check box row chkPack2.
    w.findChild<QAction*>("miNewPack")->trigger();
    TLangPackSet& set = w.LangPacks()->Set();
    ASSERT_EQ(set.GetPackCount(), 3);
    EXPECT_EQ(set.GetPack(2)->GetLCID(), 0x0407u);
    auto* row = w.findChild<QCheckBox*>("chkPack2");
    ASSERT_NE(row, nullptr);
    // None of the set's variable yet; its new file is not in the working folder.
    EXPECT_EQ(row->text(), QString::fromUtf8("DEU 0/1 \u2191 - German (Germany)"));
}

// A model language chosen in the options takes effect in the value panel at
// once: the other language's editor names what its text breaks.
TEST_F(MainDialogs, OptionsModelLanguageReachesTheValuePanel) {
    // Rewrites ENU so that "a" holds a %1 placeholder the Russian text lacks. The folder is opened
    // after this, so the window reads the rewritten file.
    Dir.Write("work/ENU.lng", "<SYSTEM>\r  <LCID>$0409</LCID>\r</SYSTEM>\r<a>%1 one</a>\r");
    TfMain w;
    w.OpenWorkingFolder(Work);
    w.Browser()->SelectVar("a");
    TfrVarMemo* memo = w.VarMemo();
    // Editor 0 belongs to ENU and editor 1 to RUS, in set order.
    ASSERT_NE(memo->Editor(0), nullptr);
    ASSERT_NE(memo->Editor(1), nullptr);
    // ENU, the first ticked, is the model: the Russian text lacks its %1.
    EXPECT_TRUE(memo->Editor(0)->InconsistencyWarning().isEmpty());
    EXPECT_TRUE(memo->Editor(1)->InconsistencyWarning().contains("placeholders differ"));
    Dialogs.On("fOptions", [](QDialog* d) {
        // Selects the RUS entry by its text. After Ok, the warning moves to the ENU editor and
        // names RUS.
        Get<QComboBox>(d, "cbxModelPack")->setCurrentText("RUS");
        Click(d, "btnOk");
    });
    w.findChild<QAction*>("miOptions")->trigger();
    EXPECT_EQ(ConsistencyModelPack(), "RUS");
    const QString warning = memo->Editor(0)->InconsistencyWarning();
    EXPECT_TRUE(warning.contains("RUS") && warning.contains("placeholders differ"))
        << warning.toStdString();
    EXPECT_TRUE(memo->Editor(1)->InconsistencyWarning().isEmpty());
}

TEST_F(MainDialogs, OptionsCommandRepaintsThePackList) {
    TfMain w;
    w.OpenWorkingFolder(Work);
    for (bool ok : {false, true}) {
        // Both LCIDs differ from ENU's own, so each round's edit is visible on the row.
        const unsigned lcid = ok ? 0x0C09 : 0x0809;
        // The inner handler for the pack dialog is installed from inside the options handler,
        // since that dialog opens only when Edit is clicked. Capturing this reaches Dialogs.
        Dialogs.On("fOptions", [this, ok, lcid](QDialog* d) {
            auto* pages = Get<QTabWidget>(d, "pcOptions");
            // Opened from the menu, the dialog has no locked page: it starts on the first page and
            // every tab is enabled.
            EXPECT_EQ(pages->currentIndex(), 0);
            for (int i = 0; i < pages->count(); ++i)
                EXPECT_TRUE(pages->isTabEnabled(i));
            pages->setCurrentIndex(1);
            ClickRow(Get<QTreeWidget>(d, "clbPacks"), 0);
            Dialogs.On("fLangPackOptions", [lcid](QDialog* p) {
                auto* box = Get<QComboBox>(p, "cbxLanguage");
                box->setCurrentIndex(IndexOfLcid(box, lcid));
                Click(p, "btnOk");
            });
            Click(d, "btnEdit");
            // The first round cancels and the second confirms. The check below passes either way,
            // since the edit has already acted on the set.
            Click(d, ok ? "btnOk" : "btnCancel");
        });
        w.findChild<QAction*>("miOptions")->trigger();
        // The edit is made in the dialog, so the list shows it either way.
        EXPECT_EQ(w.findChild<QCheckBox*>("chkPack0")
                      ->toolTip()
                      .section(QLatin1Char('\n'), 0, 0)
                      .toStdString(),
                  "ENU - " + platform::EnglishDisplayNameOfLCID(lcid));
    }
}

// The -l start: the packs page only; then the packs are saved and written
// back, the set closes, and an editor started for the IDE (-h) closes too.
TEST_F(MainDialogs, ListOnlyStart) {
    // 0 is a normal start; a nonzero window handle is a start on behalf of the IDE, which also
    // sets ModalStart.
    for (std::int64_t ide : {0, 4242}) {
        TfMain w;
        w.show();
        w.OpenWorkingFolder(Work);
        StartUp().IDEWindow = ide;
        w.ModalStart = ide != 0;
        // Changes pack 0's "a" in memory, with different text each round, so a write left by the
        // first round cannot satisfy the second.
        static_cast<TXMLTreeItem*>(w.LangPacks()->Set().GetPack(0)->GetItem_F("a"))
            ->SetText(ide ? u"two" : u"three");
        Dialogs.On("fOptions", [](QDialog* d) {
            auto* pages = Get<QTabWidget>(d, "pcOptions");
            // The -l start opens on the packs page with the other two tabs disabled.
            EXPECT_EQ(pages->currentIndex(), 1);
            EXPECT_FALSE(pages->isTabEnabled(0));
            EXPECT_FALSE(pages->isTabEnabled(2));
            // Even after Cancel, the test expects the packs to be saved and the set closed.
            Click(d, "btnCancel");
        });
        w.ListOnlyStart();
        EXPECT_EQ(w.LangPacks()->WorkDir(), "") << ide;
        // A fresh tree reads the file on disk, which shows the changed text was written back.
        TXMLTreeItem back;
        back.OpenFromFile(Work + "/ENU.lng");
        EXPECT_EQ(back.GetItemValue_("a"), ide ? u"two" : u"three") << ide;
        // The window stays visible only for a normal start; an IDE start closes it.
        EXPECT_EQ(w.isVisible(), ide == 0) << ide;
    }
}
