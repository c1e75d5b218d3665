// The search: the walk over the union of the ticked packs with its types and
// criteria, stopping, and the search view in the main window (results, the
// name field and value panel following it, the commands held while it runs).
#include "WorkFolderTest.h"
#include "editor/frames/uBrowser.h"
#include "editor/frames/uSearch.h"
#include "editor/frames/uVarMemo.h"
#include "editor/frames/uVarNameEditor.h"
#include "editor/uLangPacksFrame.h"
#include "editor/uMain.h"
#include "editor/uPackCache.h"
#include "editor/uVars.h"
#include "engine/uEngine.h"
#include "engine/uIni.h"
#include "platform/CodePage.h"
#include "platform/Text.h"
#include "support/TempDir.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace lx;
using namespace lx::editor;

namespace {

std::unique_ptr<TXMLTreeItem> Pack(std::vector<std::pair<std::string, std::u16string>> items) {
    auto pack = std::make_unique<TXMLTreeItem>();
    pack->SetEncoding(TPackEncoding::UTF8);
    for (const auto& [path, text] : items)
        static_cast<TXMLTreeItem*>(pack->AddGlobalItem(path))->SetText(text);
    return pack;
}

std::vector<std::string> Search(const TSearchInput& input, const TSearchCriteria& c) {
    std::vector<std::string> found;
    const std::atomic<bool> stop{false};
    RunSearch(
        input, c, stop, [&](const std::string& p, int) { found.push_back(p); }, [](int) {});
    return found;
}

} // namespace

TEST(SearchWalk, TypesAndCriteria) {
    auto eng =
        Pack({{"LANG_MAIN_TITLE", u"Hello"}, {"LANG_A_X", u"Hello world"}, {"LANG_B_Y", u"Bye"}});
    auto rus = Pack({{"LANG_MAIN_TITLE", u"Заголовок"}, {"LANG_B_Y", u"Привет мир"}});
    using V = std::vector<std::string>;
    struct TCase {
        const char* what;
        std::vector<bool> ticked;
        TSearchCriteria c;
        V expected;
    };
    TSearchCriteria all;
    TSearchCriteria missing; // in the ticked packs
    missing.Type = 2;
    TSearchCriteria missingAll = missing;
    missingAll.Scope = kScopeAll;
    TSearchCriteria missingInRus = missing;
    missingInRus.Scope = 1;
    TSearchCriteria missingInEng = missing;
    missingInEng.Scope = 0;
    TSearchCriteria name;
    name.InName = true;
    name.NameText = "main";
    TSearchCriteria text;
    text.InText = true;
    text.Text = u"привет";
    TSearchCriteria emptyText; // a ticked criterion with no text filters nothing
    emptyText.InText = true;
    TSearchCriteria flagged;
    flagged.Type = 1;
    const TCase cases[] = {
        {"all, in global order, no folders, no SYSTEM items",
         {true, true},
         all,
         V{"LANG_MAIN_TITLE", "LANG_A_X", "LANG_B_Y"}},
        {"only the ticked packs", {false, true}, all, V{"LANG_MAIN_TITLE", "LANG_B_Y"}},
        {"missing somewhere", {true, true}, missing, V{"LANG_A_X"}},
        {"missing in an unticked pack does not count", {true, false}, missing, V{}},
        {"missing in any pack, ticked or not", {true, false}, missingAll, V{"LANG_A_X"}},
        {"missing in one pack", {true, true}, missingInRus, V{"LANG_A_X"}},
        {"missing in one unticked pack", {true, false}, missingInRus, V{"LANG_A_X"}},
        {"missing in a pack that has everything", {false, true}, missingInEng, V{}},
        {"name ignoring case", {true, true}, name, V{"LANG_MAIN_TITLE"}},
        {"text in any pack, Cyrillic case ignored", {true, true}, text, V{"LANG_B_Y"}},
        {"text also in an unticked pack", {true, false}, text, V{"LANG_B_Y"}},
        {"empty text", {true, true}, emptyText, V{"LANG_MAIN_TITLE", "LANG_A_X", "LANG_B_Y"}},
        {"marked for review", {true, true}, flagged, V{"LANG_B_Y"}},
        {"nothing ticked", {false, false}, all, V{}},
    };
    for (const TCase& t : cases) {
        TSearchInput input;
        input.Packs = {eng.get(), rus.get()};
        input.Ticked = t.ticked;
        input.Flagged = {"LANG_B_Y"};
        EXPECT_EQ(Search(input, t.c), t.expected) << t.what;
    }
}

// Texts and names compare ignoring case in every script, by Unicode's full
// case folding: a search finds the variable whose text holds the search text
// in any letter case.
TEST(SearchWalk, IgnoresCaseInEveryScript) {
    struct TCase {
        const char16_t* text;
        const char16_t* search;
        bool found;
    } cases[] = {
        {u"Open the file", u"FILE", true}, // ASCII
        {u"Open the file", u"fiel", false},
        {u"Привет мир", u"ПРИВЕТ", true},    // Cyrillic а-я
        {u"ЁЛКА и ёж", u"ёлка", true},       // Ё beyond а-я
        {u"Ёж", u"еж", false},               // Ё is not Е
        {u"Ρυθμίσεις", u"ρυθμίσεις", true},  // Greek
        {u"ΡΥΘΜΊΣΕΙΣ", u"ρυθμίσεις", true},  // final sigma, accent
        {u"Ρυθμίσεις", u"ρυθμισεις", false}, // accents count
        {u"Straße", u"STRASSE", true},       // German ß folds to ss
        {u"STRASSE", u"straße", true},
        {u"GROẞE", u"große", true},       // capital ẞ
        {u"İstanbul", u"istanbul", true}, // Turkish dotted İ
        {u"istanbul", u"İSTANBUL", true},
        {u"IRMAK", u"ırmak", true}, // Turkish dotless ı
        {u"ırmak", u"IRMAK", true},
        {u"Բարեւ", u"բարեւ", true},   // Armenian
        {u"ԵՒ", u"և", true},          // Armenian ligature և
        {u"Zażółć", u"ZAŻÓŁĆ", true}, // Polish
        {u"Příliš", u"PŘÍLIŠ", true}, // Czech
        {u"𐐀", u"𐐨", true},           // Deseret, beyond 16 bits
    };
    for (const TCase& t : cases) {
        auto pack = Pack({{"LANG_A", t.text}});
        TSearchInput input;
        input.Packs = {pack.get()};
        input.Ticked = {true};
        TSearchCriteria c;
        c.InText = true;
        c.Text = t.search;
        EXPECT_EQ(Search(input, c).size(), t.found ? 1u : 0u)
            << platform::Utf16ToUtf8(t.search) << " in " << platform::Utf16ToUtf8(t.text);
    }
    // The name criterion folds the same way (names of other scripts are UTF-8).
    auto pack = Pack({{"LANG_MAIN_TITLE", u"x"}, {"LANG_B", u"y"}});
    TSearchInput input;
    input.Packs = {pack.get()};
    input.Ticked = {true};
    TSearchCriteria c;
    c.InName = true;
    c.NameText = "Main_t";
    EXPECT_EQ(Search(input, c), std::vector<std::string>{"LANG_MAIN_TITLE"});
    EXPECT_EQ(platform::FoldCaseUtf8("ΡΥΘΜΊΣΕΙΣ_İ"), platform::FoldCase(u"ρυθμίσεισ_i"));
}

// Type 3: a variable is found when a ticked pack other than the model holds a
// text that breaks a check against the model's text; a variable the model
// lacks is not.
TEST(SearchWalk, InconsistentWithTheModel) {
    auto eng = Pack({{"LANG_A", u"%1 files"},
                     {"LANG_B", u"&Open"},
                     {"LANG_C", u"Same"},
                     {"LANG_F_G", u"Save "}});
    auto deu = Pack({{"LANG_A", u"Dateien"},
                     {"LANG_B", u"&\u00d6ffnen"},
                     {"LANG_C", u"Gleich"},
                     {"LANG_E", u"nur hier"}});
    auto fra = Pack({{"LANG_B", u"Ouvrir"}, {"LANG_C", u"Pareil"}, {"LANG_F_G", u"Enregistrer "}});
    using V = std::vector<std::string>;
    struct TCase {
        const char* what;
        int model;
        std::vector<bool> ticked;
        V expected;
    } cases[] = {
        {"against the first pack", 0, {true, true, true}, V{"LANG_A", "LANG_B"}},
        {"an unticked pack is not checked", 0, {true, true, false}, V{"LANG_A"}},
        {"the model need not be ticked", 0, {false, false, true}, V{"LANG_B"}},
        {"another model", 1, {true, true, true}, V{"LANG_A", "LANG_B"}},
        {"another model, the first unticked", 1, {false, true, true}, V{"LANG_B"}},
        {"the model alone", 2, {false, false, true}, V{}},
        {"no model", -1, {true, true, true}, V{}},
    };
    TSearchCriteria c;
    c.Type = 3;
    for (const TCase& t : cases) {
        TSearchInput input;
        input.Packs = {eng.get(), deu.get(), fra.get()};
        input.Ticked = t.ticked;
        input.Model = t.model;
        EXPECT_EQ(Search(input, c), t.expected) << t.what;
    }
    // With a name criterion too.
    c.InName = true;
    c.NameText = "_b";
    TSearchInput input;
    input.Packs = {eng.get(), deu.get(), fra.get()};
    input.Ticked = {true, true, true};
    input.Model = 0;
    EXPECT_EQ(Search(input, c), V{"LANG_B"});
}

TEST(SearchWalk, StopsBeforeTheNextItem) {
    auto pack = Pack({{"A", u"1"}, {"B", u"2"}, {"C", u"3"}, {"D", u"4"}});
    TSearchInput input;
    input.Packs = {pack.get()};
    input.Ticked = {true};
    std::atomic<bool> stop{false};
    std::vector<std::string> found;
    int maximum = -1;
    RunSearch(
        input, {}, stop,
        [&](const std::string& p, int) {
            found.push_back(p);
            if (found.size() == 2)
                stop = true;
        },
        [&](int m) { maximum = m; });
    EXPECT_EQ(found, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(maximum, 5); // the union's items less one: SYSTEM_ENCODING and SYSTEM count too
}

// Progress counts the items looked at, whether they match or not.
TEST(SearchWalk, ReportsTheItemsLookedAt) {
    auto pack = Pack({{"A", u"1"}, {"B", u"2"}, {"C", u"3"}});
    TSearchInput input;
    input.Packs = {pack.get()};
    input.Ticked = {true};
    TSearchCriteria none;
    none.InText = true;
    none.Text = u"nowhere";
    std::atomic<bool> stop{false};
    int walked = 0;
    const int count = RunSearch(
        input, none, stop, [](const std::string&, int) {}, [](int) {}, [&](int n) { walked = n; });
    EXPECT_EQ(walked, count); // nothing matched, everything was looked at
    stop = true;
    RunSearch(
        input, none, stop, [](const std::string&, int) {}, [](int) {}, [&](int n) { walked = n; });
    EXPECT_EQ(walked, 0);
}

namespace {

// What the search gives by its plain definition: every leaf of the union of
// the ticked packs (each merged in turn), in global-index order, SYSTEM items
// left out, whose text holds `search` ignoring case in some pack, ticked or not.
std::vector<std::string> PlainSearch(const std::vector<TXMLTreeItem*>& packs,
                                     const std::vector<bool>& ticked,
                                     const std::u16string& search) {
    TTree all;
    for (std::size_t p = 0; p < packs.size(); ++p)
        if (ticked[p])
            packs[p]->MergeInto(&all);
    const std::u16string folded = platform::FoldCase(search);
    std::vector<std::string> found;
    all.ForEach([&](TTree* n) {
        const std::string path = n->GetFullName();
        if (n->GetCount() > 0 || path.rfind("SYSTEM_", 0) == 0)
            return;
        for (const TXMLTreeItem* pack : packs)
            if (const auto* item = static_cast<const TXMLTreeItem*>(pack->GetItem_F(path));
                item && platform::ContainsFolded(item->GetText(), folded)) {
                found.push_back(path);
                return;
            }
    });
    return found;
}

} // namespace

// Packs of one structure add nothing to the union the first ticked one
// starts; packs that differ from it (more or fewer variables, another order,
// names in another letter case, a variable that is a folder elsewhere) must
// still give the union's full order. Texts are found in any language of a
// variable, the hits in the union's order, whichever pack holds them.
TEST(SearchWalk, PacksOfOtherStructuresAndHitsInLaterLanguages) {
    using P = std::vector<std::pair<std::string, std::u16string>>;
    const P base = {{"LANG_A_X", u"one"},    {"LANG_A_Y", u"two"},  {"LANG_B", u"three"},
                    {"LANG_C_D_E", u"four"}, {"FORM_F_G", u"five"}, {"FORM_F_H", u"six"}};
    auto vary = [&](auto change) {
        P items = base;
        change(items);
        return Pack(items);
    };
    std::vector<std::unique_ptr<TXMLTreeItem>> owned;
    owned.push_back(Pack(base));
    // The same structure, texts only where folding finds them.
    owned.push_back(vary([](P& i) {
        i[1].second = u"STRASSE";
        i[5].second = u"İstanbul";
    }));
    // Another letter case, and one variable more in the middle of a folder.
    owned.push_back(vary([](P& i) {
        i[0].first = "lang_a_x";
        i.insert(i.begin() + 1, {"LANG_A_NEW", u"Straße"});
    }));
    // The same structure again, after a different one.
    owned.push_back(vary([](P& i) { i[3].second = u"ρυθμίσεις"; }));
    // Another order, one variable less, and LANG_B a folder.
    owned.push_back(vary([](P& i) {
        std::reverse(i.begin(), i.end());
        i.erase(i.begin() + 1);
        i[2] = {"LANG_B_INNER", u"ISTANBUL"};
    }));
    // A pack of the same structure as the first, holding only one text that matches.
    owned.push_back(vary([](P& i) { i[4].second = u"ΡΥΘΜΊΣΕΙΣ straße"; }));
    std::vector<TXMLTreeItem*> packs;
    for (const auto& p : owned)
        packs.push_back(p.get());

    const std::vector<std::vector<bool>> ticks = {
        {true, true, true, true, true, true},      {false, true, true, true, true, true},
        {true, true, false, true, false, true},    {false, false, false, false, true, true},
        {true, false, false, false, false, false}, {false, false, true, false, false, false}};
    const std::u16string searches[] = {u"", u"strasse", u"ISTANBUL", u"ρυθμίσεις", u"o"};
    for (const auto& ticked : ticks)
        for (const std::u16string& search : searches) {
            TSearchInput input;
            input.Packs.assign(packs.begin(), packs.end());
            input.Ticked = ticked;
            TSearchCriteria c;
            c.InText = true;
            c.Text = search;
            EXPECT_EQ(Search(input, c), PlainSearch(packs, ticked, search))
                << platform::Utf16ToUtf8(search) << ", ticked " << ::testing::PrintToString(ticked);
        }
    // One case spelled out: the hits come from the second, third and sixth
    // packs, in the union's order (the third pack's new variable joins its
    // folder at the end).
    TSearchInput input;
    input.Packs.assign(packs.begin(), packs.end());
    input.Ticked = std::vector<bool>(packs.size(), true);
    TSearchCriteria c;
    c.InText = true;
    c.Text = u"STRASSE";
    EXPECT_EQ(Search(input, c), (std::vector<std::string>{"LANG_A_Y", "LANG_A_NEW", "FORM_F_G"}));
}

// A stop asked for while results come in ends the search after the result
// at hand, also when the text was found in the packs beforehand.
TEST(SearchWalk, TextSearchStopsBeforeTheNextResult) {
    std::vector<std::unique_ptr<TXMLTreeItem>> owned;
    for (int lang = 0; lang < 8; ++lang) {
        std::vector<std::pair<std::string, std::u16string>> items;
        for (int v = 0; v < 300; ++v)
            items.emplace_back("F" + std::to_string(v % 7) + "_V" + std::to_string(v),
                               lang == 7 ? u"Найди меня" : u"нет");
        owned.push_back(Pack(items));
    }
    TSearchInput input;
    for (const auto& p : owned) {
        input.Packs.push_back(p.get());
        input.Ticked.push_back(true);
    }
    TSearchCriteria c;
    c.InText = true;
    c.Text = u"НАЙДИ";
    std::atomic<bool> stop{false};
    std::vector<std::string> found;
    int maximum = -1;
    int walked = -1;
    RunSearch(
        input, c, stop,
        [&](const std::string& p, int) {
            found.push_back(p);
            if (found.size() == 3)
                stop = true;
        },
        [&](int m) { maximum = m; }, [&](int n) { walked = n; });
    const std::vector<std::string> all = Search(input, c);
    ASSERT_EQ(all.size(), 300u);
    EXPECT_EQ(found, std::vector<std::string>(all.begin(), all.begin() + 3));
    EXPECT_EQ(maximum, 300 + 7 + 2 - 1); // variables, folders, SYSTEM and SYSTEM_ENCODING
    EXPECT_LT(walked, maximum);
}

namespace {

class SearchView : public test::TWorkFolderTest {
protected:
    void SetUp() override {
        TWorkFolderTest::SetUp();
        Dir.Write("work/RUS.lng", "<SYSTEM>\r  <ENCODING>UTF8</ENCODING>\r  <LCID>$0419</LCID>\r"
                                  "</SYSTEM>\r<LANG>\r  <MAIN>\r    <TITLE>Привет мир</TITLE>\r"
                                  "  </MAIN>\r  <B>Пока</B>\r</LANG>\r");
        Dir.Write("work/ENU.lng", "<SYSTEM>\r  <LCID>$0409</LCID>\r</SYSTEM>\r<LANG>\r  <MAIN>\r"
                                  "    <TITLE>Hello world</TITLE>\r  </MAIN>\r</LANG>\r");
    }
    static void WaitIdle(TfrSearch* s) {
        for (int i = 0; i < 500 && s->Searching(); ++i)
            QTest::qWait(10);
        ASSERT_FALSE(s->Searching());
    }
    template <class T> static T* Child(QWidget& w, const char* name) {
        auto* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
};

} // namespace

TEST_F(SearchView, FindsAndHandsTheResultToTheNameFieldAndValuePanel) {
    TfMain w;
    w.OpenWorkingFolder(Work);
    Child<QAction>(w, "tbtnViewFind")->trigger();
    EXPECT_TRUE(w.SearchViewShown());
    EXPECT_TRUE(Child<TfrSearch>(w, "frSearch")->isVisibleTo(&w));
    EXPECT_FALSE(Child<QAction>(w, "miDeleteItem")->isEnabled()); // never in the search view
    EXPECT_EQ(Child<QComboBox>(w, "cbxSearchType")->currentIndex(), -1);

    // Typing ticks the criterion; the search starts and holds the set still.
    auto* text = Child<QLineEdit>(w, "edtSearchInText");
    QTest::keyClicks(text, QStringLiteral("WORLD"));
    EXPECT_TRUE(Child<QCheckBox>(w, "cbxSearchInText")->isChecked());
    auto* action = Child<QPushButton>(w, "btnAction");
    QTest::mouseClick(action, Qt::LeftButton);
    TfrSearch* search = w.Search();
    if (search->Searching()) { // not yet finished on this thread
        EXPECT_EQ(action->text(), QString::fromUtf8("Остановить"));
        EXPECT_FALSE(Child<QAction>(w, "miRefresh")->isEnabled());
        EXPECT_FALSE(Child<QAction>(w, "miSaveAll")->isEnabled());
        EXPECT_FALSE(w.LangPacks()->isEnabled());
        EXPECT_FALSE(text->isEnabled());
        EXPECT_TRUE(action->isEnabled());
    }
    WaitIdle(search);
    EXPECT_EQ(action->text(), QString::fromUtf8("Поиск"));
    EXPECT_FALSE(Child<QProgressBar>(w, "ProgressBar")->isVisible());
    EXPECT_TRUE(Child<QAction>(w, "miSaveAll")->isEnabled());
    EXPECT_TRUE(w.LangPacks()->isEnabled());
    auto* list = Child<QListWidget>(w, "ListBox");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "LANG_MAIN_TITLE");
    // The first result is selected and reported.
    EXPECT_EQ(search->GetSelectedVar(), "LANG_MAIN_TITLE");
    EXPECT_EQ(w.NameEditor()->GetVarName(), "LANG_MAIN_TITLE");
    EXPECT_TRUE(search->VarExists("lang_main_title"));
    EXPECT_TRUE(search->VarExists("LANG_MAIN"));
    EXPECT_FALSE(search->VarExists("LANG_B"));
    ASSERT_NE(search->GetTree()->GetItem_F("LANG_MAIN_TITLE"), nullptr);
    EXPECT_EQ(search->GetVarKind("LANG_MAIN"), 0);
    EXPECT_EQ(search->GetVarKind("LANG_B"), 2);
    EXPECT_FALSE(search->CanAddVar("LANG_NEW"));

    // Type 2: the variable only the Russian pack has.
    text->clear();
    Child<QCheckBox>(w, "cbxSearchInText")->setChecked(false);
    Child<QComboBox>(w, "cbxSearchType")->setCurrentIndex(2);
    QTest::mouseClick(action, Qt::LeftButton);
    WaitIdle(search);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "LANG_B");

    // Back in the browser the results stay; the view switch keeps them.
    Child<QAction>(w, "tbtnViewEdit")->trigger();
    EXPECT_FALSE(w.SearchViewShown());
    EXPECT_EQ(list->count(), 1);
}

TEST_F(SearchView, MarkedForReviewReadsTheFlagsOfTheTickedPacks) {
    TfMain w;
    w.OpenWorkingFolder(Work);
    WriteStr("lpack_ENU", "needtochange_LANG_MAIN_TITLE", "true", CacheDir() + "package.ini");
    WriteStr("lpack_RUS", "needtochange_LANG_B", "false", CacheDir() + "package.ini");
    w.SwitchView(true);
    Child<QComboBox>(w, "cbxSearchType")->setCurrentIndex(1);
    w.Search()->StartSearch();
    WaitIdle(w.Search());
    auto* list = Child<QListWidget>(w, "ListBox");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "LANG_MAIN_TITLE");

    Child<QCheckBox>(w, "chkPack0")->click(); // untick ENU: its flags no longer count
    w.Search()->StartSearch();
    WaitIdle(w.Search());
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(w.Search()->GetSelectedVar(), "");

    // Unless the search looks in ENU itself, or in all languages.
    auto* scope = Child<QComboBox>(w, "cbxSearchScope");
    EXPECT_TRUE(scope->isEnabled());
    for (int s : {0, kScopeAll}) { // ENU is the first pack
        w.Search()->SetScope(s);
        w.Search()->StartSearch();
        WaitIdle(w.Search());
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), "LANG_MAIN_TITLE");
    }
    w.Search()->SetScope(1); // RUS
    w.Search()->StartSearch();
    WaitIdle(w.Search());
    EXPECT_EQ(list->count(), 0);
    Child<QComboBox>(w, "cbxSearchType")->setCurrentIndex(0);
    EXPECT_FALSE(scope->isEnabled()); // all items: no scope
}

// The fourth kind checks every ticked language against the model: the first
// ticked pack, or the one chosen in the options.
TEST_F(SearchView, InconsistentWithTheModelFindsExactlyTheBrokenTexts) {
    Dir.Write("work/ENU.lng", "<SYSTEM>\r  <LCID>$0409</LCID>\r</SYSTEM>\r<LANG>\r  <MAIN>\r"
                              "    <TITLE>Hello %1</TITLE>\r  </MAIN>\r  <B>Bye</B>\r</LANG>\r");
    TfMain w;
    w.OpenWorkingFolder(Work);
    w.SwitchView(true);
    auto* type = Child<QComboBox>(w, "cbxSearchType");
    ASSERT_EQ(type->count(), 4);
    EXPECT_EQ(type->itemText(3), QString::fromUtf8("Переменные, не согласующиеся с образцом"));
    type->setCurrentIndex(3);
    auto* list = Child<QListWidget>(w, "ListBox");
    const auto results = [&] {
        w.Search()->StartSearch();
        WaitIdle(w.Search());
        QStringList r;
        for (int i = 0; i < list->count(); ++i)
            r << list->item(i)->text();
        return r;
    };
    // ENU is the model: RUS dropped the %1 of the title; "Пока" keeps "Bye".
    EXPECT_EQ(results(), QStringList{"LANG_MAIN_TITLE"});
    // The chosen model need not be ticked.
    ASSERT_TRUE(SetConsistencyModelPack("RUS"));
    Child<QCheckBox>(w, "chkPack1")->click();
    EXPECT_EQ(results(), QStringList{"LANG_MAIN_TITLE"});
    // Only the model ticked: nothing to check against it.
    ASSERT_TRUE(SetConsistencyModelPack(""));
    Child<QCheckBox>(w, "chkPack1")->click();
    Child<QCheckBox>(w, "chkPack0")->click();
    EXPECT_EQ(results(), QStringList{});
}

TEST_F(SearchView, StoppingKeepsTheResultsAndClosingWaitsForTheWorker) {
    std::string big = "<SYSTEM>\r  <LCID>$0409</LCID>\r</SYSTEM>\r";
    for (int f = 0; f < 200; ++f) {
        big += "<F" + std::to_string(f) + ">\r";
        for (int i = 0; i < 100; ++i)
            big += "<V" + std::to_string(i) + ">x</V" + std::to_string(i) + ">\r";
        big += "</F" + std::to_string(f) + ">\r";
    }
    Dir.Write("work/ENU.lng", big);
    TfMain w;
    w.OpenWorkingFolder(Work);
    w.SwitchView(true);
    TfrSearch* search = w.Search();
    auto* list = Child<QListWidget>(w, "ListBox");
    search->StartSearch();
    WaitIdle(search);
    std::vector<QString> complete;
    for (int i = 0; i < list->count(); ++i)
        complete.push_back(list->item(i)->text());
    ASSERT_EQ(complete.size(), 20002u);
    auto* status = Child<QLabel>(w, "lblSearchStatus");
    EXPECT_TRUE(status->text().startsWith(QString::fromUtf8("Найдено: 20002 (")))
        << status->text().toStdString();

    search->StartSearch();
    for (int i = 0; i < 500 && list->count() == 0; ++i)
        QTest::qWait(2); // the first results are in
    search->StopAndWait();
    EXPECT_FALSE(search->Searching());
    EXPECT_EQ(Child<QPushButton>(w, "btnAction")->text(), QString::fromUtf8("Поиск"));
    EXPECT_TRUE(Child<QAction>(w, "miSaveAll")->isEnabled());
    EXPECT_FALSE(Child<QAction>(w, "miRefresh")->isEnabled()); // never in the search view
    // What was found before the stop is the start of the complete list.
    ASSERT_LE(static_cast<std::size_t>(list->count()), complete.size());
    for (int i = 0; i < list->count(); ++i)
        ASSERT_EQ(list->item(i)->text(), complete[static_cast<std::size_t>(i)]) << i;
    ASSERT_GT(list->count(), 0);
    EXPECT_EQ(search->GetSelectedVar(), complete[0].toStdString());
    // A stopped search does not look complete.
    if (static_cast<std::size_t>(list->count()) < complete.size()) {
        EXPECT_TRUE(status->text().startsWith(QString::fromUtf8("Поиск остановлен")))
            << status->text().toStdString();
    }

    // Closing the window with a search running stops it before the set goes.
    search->StartSearch();
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(search->Searching());
    EXPECT_TRUE(w.LangPacks()->WorkDir().empty());
}

TEST_F(SearchView, TheNameFieldSelectsResultsAndCannotAdd) {
    TfMain w;
    w.OpenWorkingFolder(Work);
    w.SwitchView(true);
    w.Search()->StartSearch(); // all variables: LANG_MAIN_TITLE and LANG_B
    WaitIdle(w.Search());
    auto* list = Child<QListWidget>(w, "ListBox");
    ASSERT_EQ(list->count(), 2);

    auto* name = Child<QComboBox>(w, "edtVarName");
    auto* note = Child<QLabel>(w, "lblNote");
    auto* add = Child<QWidget>(w, "btnAdd");
    name->setFocus();
    name->lineEdit()->selectAll();
    QTest::keyClicks(name->lineEdit(), QStringLiteral("LANG_NEW"));
    EXPECT_EQ(
        note->text(),
        QString::fromUtf8("Внимание! В данном режиме эта переменная не может быть добавлена"));
    EXPECT_FALSE(add->isVisibleTo(&w));
    EXPECT_EQ(list->count(), 2); // nothing was added anywhere

    name->lineEdit()->selectAll();
    QTest::keyClicks(name->lineEdit(), QStringLiteral("LANG_B"));
    EXPECT_EQ(w.Search()->GetSelectedVar(), "LANG_B");
    EXPECT_EQ(w.VarMemo()->GetVarPath(), "LANG_B");
}

TEST_F(SearchView, AFinishedSearchLeavesTheBrowserItsVariable) {
    TfMain w;
    w.OpenWorkingFolder(Work);
    w.SwitchView(true);
    w.Search()->StartSearch();
    w.SwitchView(false); // back to the browser while the search runs
    w.Browser()->SelectVar("LANG_B");
    WaitIdle(w.Search());
    EXPECT_EQ(w.NameEditor()->GetVarName(), "LANG_B");
    EXPECT_EQ(w.VarMemo()->GetVarPath(), "LANG_B");
}
