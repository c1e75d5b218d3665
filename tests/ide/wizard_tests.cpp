// The page-stepping dialog and the install wizard over the tests' host, on
// real widgets: the button sets per page, the answers kept in the package's
// configuration file, and when the wizard shows itself.
#include "ScriptedHostUI.h"
#include "TestHost.h"
#include "support/TempDir.h"

#include "ide/uDsgProcInit.h"
#include "ide/uDsgVars.h"
#include "ide/uInstallWizard.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>

using namespace lx;
using namespace lx::ide;
using host::TMsgResult;
namespace fs = std::filesystem;

namespace {

// Answers each install wizard that opens with the next action in the queue;
// a wizard nobody expected fails the test and is cancelled, so a test never
// hangs on one.
class TWizardAnswers {
public:
    using TAction = std::function<void(TfWizardWP*)>;
    // Each tick looks at the active modal widget. The timer's timeout is delivered inside the
    // modal loop that a running wizard spins, so the actions run while the wizard under test is
    // open.
    TWizardAnswers() {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* w = qobject_cast<TfWizardWP*>(QApplication::activeModalWidget());
            // FLast skips the wizard whose action is still running, so a tick that fires during
            // the action's clicks does not take a second action for the same wizard.
            if (!w || w == FLast)
                return;
            FLast = w;
            // Shown also counts an unexpected wizard, so tests can compare it with the number of
            // calls they made.
            ++Shown;
            if (FActions.empty()) {
                ADD_FAILURE() << "an install wizard nobody expected opened";
                // Rejecting ends the modal loop, so the call that opened the wizard returns
                // instead of blocking the test.
                w->reject();
                return;
            }
            // The action is taken off the queue before it runs, so a tick that fires during the
            // action already sees the next one at the front.
            TAction act = std::move(FActions.front());
            FActions.pop_front();
            act(w);
            // Cleared after the action, so a later wizard is answered even if it is created at the
            // same address.
            FLast = nullptr;
        });
        FTimer.start();
    }
    ~TWizardAnswers() {
        // Actions still queued mean fewer wizards opened than the test expected.
        EXPECT_TRUE(FActions.empty()) << FActions.size() << " wizards never opened";
    }
    // Actions are used in the order the wizards open, one action for each wizard.
    void Then(TAction act) { FActions.push_back(std::move(act)); }
    int Shown = 0;

private:
    QTimer FTimer;
    std::deque<TAction> FActions;
    TfWizardWP* FLast = nullptr;
};

// On the last page Next reads Finish and accepts. With four pages, Next(w, 4) from page 0 steps
// through 1, 2 and 3 and then confirms.
void Next(TfWizard* w, int times) {
    for (int i = 0; i < times; ++i)
        w->btnNext->click();
}

// Returns the first exact match, or nullptr when there is none. Callers assert on the result
// before clicking it.
QListWidgetItem* Entry(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
}

// Each test gets an IDE rooted in a fresh temp folder. Its lib folder holds LXStd.cfg, and it has
// three palette pages. ResetInstallWizardShown clears the shown flag, so every test starts as if
// the wizard had never appeared.
class WizardTest : public lx::test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fs::create_directories(Dir.File("ide/lib"));
        Ide = std::make_unique<lx::test::TTestIDE>(Dir.File("ide"));
        Ide->Pages = {"Display Widgets", "Input Widgets", "Glotrix"};
        ResetInstallWizardShown();
    }
    void TearDown() override {
        // The IDE is destroyed first, while its folder still exists, and only then is the temp
        // folder torn down.
        Ide.reset();
        TempDirTest::TearDown();
    }
    std::string Cfg() const { return Dir.File("ide/lib/LXStd.cfg"); }
    // The sentinel starts in v, so an absent key cannot pass for a stored empty string such as the
    // one in the "emptied box" case.
    std::string Stored(const char* key) const {
        std::string v = "<missing>";
        platform::TIniFile(Cfg()).Read("Components", key, v);
        return v;
    }
    std::unique_ptr<lx::test::TTestIDE> Ide;
};

// --- the page-stepping dialog ---------------------------------------------------

TEST(Wizard, ButtonSetsAreSetsOfBits) {
    // The first-page set is the middle set plus bit 8. The last-page set is the middle set plus
    // bit 32.
    EXPECT_EQ(kDialogButtons.Byte(), 1 | 2);
    EXPECT_EQ(kFirstPageButtons.Byte(), 2 | 4 | 8 | 16);
    EXPECT_EQ(kMiddlePageButtons.Byte(), 2 | 4 | 16);
    EXPECT_EQ(kLastPageButtons.Byte(), 2 | 4 | 16 | 32);
    // HasAll is a superset check, as the asymmetric pair of expectations shows.
    EXPECT_TRUE(kFirstPageButtons.HasAll(kMiddlePageButtons));
    EXPECT_FALSE(kMiddlePageButtons.HasAll(kFirstPageButtons));
}

TEST(Wizard, APlainDialogShowsOkAndCancel) {
    TfWizard w;
    w.SetButtonsPos(kDialogButtons);
    w.show();
    // The dialog has a fixed size. Both buttons are 75x23 at y 17, and Cancel sits 5 pixels right
    // of Ok: 327 + 75 + 5 = 407.
    EXPECT_EQ(w.size(), QSize(496, 352));
    EXPECT_TRUE(w.btnOk->isVisible());
    // Ok is the default button, so Enter accepts a plain dialog.
    EXPECT_TRUE(w.btnOk->isDefault());
    EXPECT_FALSE(w.btnNext->isVisible());
    EXPECT_FALSE(w.btnBack->isVisible());
    EXPECT_EQ(w.btnOk->geometry(), QRect(327, 17, 75, 23));
    EXPECT_EQ(w.btnCancel->geometry(), QRect(407, 17, 75, 23));
    w.btnOk->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST(Wizard, StepsThroughThePagesWithTheirButtons) {
    TfWizardWP w;
    std::vector<int> changed;
    w.OnPageChanged = [&](TfWizard* sender, int page) {
        // The handler runs before PageIndex moves, so it still sees the page being left. For the
        // first call, made by InitializeDialog for page 0, PageIndex is already 0.
        EXPECT_EQ(sender->PageIndex, changed.empty() ? 0 : changed.back());
        changed.push_back(page);
        static_cast<TfWizardWP*>(sender)->PageChanged(page);
    };
    // The middle-page set asked for on the first page gives the first-page set.
    w.InitializeDialog(4, kMiddlePageButtons);
    w.show();
    // The button positions stay the same on every page. Next touches Back (247 + 75 + 1 = 323),
    // and Cancel follows after a 10-pixel gap (323 + 75 + 10 = 408).
    auto expectPage = [&](int page, TDlgButtons set, bool backEnabled, const char* next,
                          QWidget* panel) {
        SCOPED_TRACE(page);
        EXPECT_EQ(w.PageIndex, page);
        EXPECT_EQ(w.Buttons, set);
        EXPECT_TRUE(w.btnBack->isVisible());
        EXPECT_EQ(w.btnBack->isEnabled(), backEnabled);
        EXPECT_EQ(w.btnNext->text(), next);
        EXPECT_FALSE(w.btnOk->isVisible());
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(w.btnBack->geometry(), QRect(247, 17, 75, 23));
        EXPECT_EQ(w.btnNext->geometry(), QRect(323, 17, 75, 23));
        EXPECT_EQ(w.btnCancel->geometry(), QRect(408, 17, 75, 23));
    };
    expectPage(0, kFirstPageButtons, false, "&Next >", w.pnlWelcome);
    // No language pack is set here, so the header is the built-in text. The headers test gets
    // English once a pack is chosen.
    EXPECT_EQ(w.Header(), QString::fromUtf8("Добро пожаловать"));
    Next(&w, 1);
    expectPage(1, kMiddlePageButtons, true, "&Next >", w.pnlSelectPalettePage);
    EXPECT_FALSE(w.pnlWelcome->isVisible());
    // Going back to page 0 restores the first-page set, with Back disabled again.
    w.btnBack->click();
    expectPage(0, kFirstPageButtons, false, "&Next >", w.pnlWelcome);
    // Back on the first page goes nowhere.
    w.DoProgress(TDlgButton::dbBack);
    expectPage(0, kFirstPageButtons, false, "&Next >", w.pnlWelcome);
    // Three Nexts from page 0 reach page 3, the last of four. There Next reads "&Finish >" and the
    // last-page set applies.
    Next(&w, 3);
    expectPage(3, kLastPageButtons, true, "&Finish >", w.pnlFinish);
    // The sequence is 0 from the start, then 1, then 0 from Back, then 1, 2, 3. The refused Back
    // on page 0 adds no event.
    EXPECT_EQ(changed, (std::vector<int>{0, 1, 0, 1, 2, 3}));
    EXPECT_TRUE(w.isVisible());
    w.btnNext->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST(Wizard, APageChangingHandlerChoosesTheTargetAndEscapeCancels) {
    TfWizardWP w;
    // The target is passed by reference. Rewriting it jumps from page 0 straight to page 3, and
    // the buttons follow the page actually reached.
    w.OnPageChanging = [](TfWizard*, int oldPage, int& target) {
        if (oldPage == 0 && target == 1)
            target = 3;
    };
    int cancels = 0;
    w.OnCancelClick = [&](TfWizard*) { ++cancels; };
    w.InitializeDialog(4, kFirstPageButtons);
    w.show();
    w.btnNext->click();
    EXPECT_EQ(w.PageIndex, 3);
    EXPECT_EQ(w.Buttons, kLastPageButtons);
    EXPECT_TRUE(w.pnlFinish->isVisible());
    // Escape both calls OnCancelClick once and rejects the dialog.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

// --- the install wizard ------------------------------------------------------------

TEST_F(WizardTest, ConfirmedAnswersAreStoredAsGiven) {
    struct Case {
        const char* name;
        std::function<void(TfWizardWP*)> onPalettePage;
        const char* page;
    };
    // Each case runs on a palette-page action and names the value the confirmed wizard must return
    // and store.
    const Case cases[] = {
        {"typed page not in the list",
         [](TfWizardWP* w) { w->edtPaletePage->setText("My Widgets"); }, "My Widgets"},
        {"emptied box", [](TfWizardWP* w) { w->edtPaletePage->clear(); }, ""},
        {"page picked from the list",
         [](TfWizardWP* w) {
             // The click must land on the list's viewport, the widget that receives its mouse
             // events. Picking an entry replaces the page name.
             QListWidgetItem* item = Entry(w->lbxPaletePages, "Input Widgets");
             ASSERT_NE(item, nullptr);
             const QRect r = w->lbxPaletePages->visualItemRect(item);
             QTest::mouseClick(w->lbxPaletePages->viewport(), Qt::LeftButton, {}, r.center());
         },
         "Input Widgets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWizardAnswers answers;
        // The lambda captures c by reference and runs inside InstallWizardExecute's modal loop,
        // before that call returns.
        answers.Then([&](TfWizardWP* w) {
            // With no configuration file, the box starts at the default "Glotrix", while the list
            // holds all three IDE pages.
            EXPECT_EQ(w->edtPaletePage->text(), "Glotrix");
            EXPECT_EQ(w->lbxPaletePages->count(), 3);
            Next(w, 1);
            c.onPalettePage(w);
            Next(w, 1);
            // The default tool bar is preselected; a click picks another.
            EXPECT_EQ(w->edtToolBar->text(), "edit");
            // The box is read-only, so a tool bar can only be chosen from the list.
            EXPECT_TRUE(w->edtToolBar->isReadOnly());
            QListWidgetItem* tools = Entry(w->lbxToolBars, "tools");
            ASSERT_NE(tools, nullptr);
            QTest::mouseClick(w->lbxToolBars->viewport(), Qt::LeftButton, {},
                              w->lbxToolBars->visualItemRect(tools).center());
            // The box shows the short name, and the stored value adds "ToolBar": "tools" becomes
            // "toolsToolBar", as "edit" stands for "editToolBar".
            EXPECT_EQ(w->edtToolBar->text(), "tools");
            Next(w, 2);
        });
        // The file is removed before each case, so the stored values checked below come from this
        // case alone.
        fs::remove(Cfg());
        TInstallWizardDataRec rec;
        EXPECT_TRUE(InstallWizardExecute(rec, true));
        EXPECT_EQ(rec.PalettePage, c.page);
        EXPECT_EQ(rec.ToolBar, "toolsToolBar");
        // The key is spelled "PalletePage" in the file, and that spelling is what gets read back.
        EXPECT_EQ(Stored("PalletePage"), c.page);
        EXPECT_EQ(Stored("ToolBar"), "toolsToolBar");
    }
}

TEST_F(WizardTest, ACancelledOrUnwritableWizardWritesNothing) {
    // The other section must survive too: the file is compared byte for byte at the end.
    const std::string before = "[Filter]\nprops=Caption\n[Components]\nPalletePage=Mine\n";
    Dir.Write("ide/lib/LXStd.cfg", before);
    {
        TWizardAnswers answers;
        // There are three ways out: Cancel on page 2, Escape on the last page, and closing the
        // window. Each call still fills rec from the stored page "Mine" and the default tool bar.
        answers.Then([](TfWizardWP* w) {
            Next(w, 1);
            w->edtPaletePage->setText("Other");
            Next(w, 1);
            w->btnCancel->click();
        });
        answers.Then([](TfWizardWP* w) {
            Next(w, 3);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        answers.Then([](TfWizardWP* w) { w->close(); });
        for (int i = 0; i < 3; ++i) {
            TInstallWizardDataRec rec;
            EXPECT_FALSE(InstallWizardExecute(rec, true));
            EXPECT_EQ(rec.PalettePage, "Mine");
            EXPECT_EQ(rec.ToolBar, "editToolBar");
        }
        // This inner scope ends here, so the destructor's check that every queued action was used
        // runs before the disk test.
        EXPECT_EQ(answers.Shown, 3);
    }
    EXPECT_EQ(lx::test::TempDir::Read(Cfg()), before);

    // A full disk: the developer is told, and the file stays as it was.
    lx::test::TScriptedHostUI ui;
    // One scripted answer is set up for the single error message the failed write should raise.
    ui.Expect(TMsgResult::Ok);
    std::unique_ptr<lx::test::TFullDisk> full;
    TWizardAnswers answers;
    answers.Then([&](TfWizardWP* w) {
        w->edtPaletePage->setText(QString(200, 'x'));
        Next(w, 3);
        // The disk fills only after the wizard has stepped to the last page, so only the write
        // made on Finish meets it.
        full = std::make_unique<lx::test::TFullDisk>(before.size());
        Next(w, 1);
    });
    TInstallWizardDataRec rec;
    EXPECT_FALSE(InstallWizardExecute(rec, true));
    // The full disk is lifted before the file is read back for comparison.
    full.reset();
    EXPECT_EQ(rec.PalettePage, "Mine");
    ASSERT_EQ(ui.Questions().size(), 1u);
    EXPECT_EQ(ui.Questions()[0].Kind, host::TMsgKind::Error);
    EXPECT_TRUE(ui.Questions()[0].Text.contains(QString::fromStdString(Cfg())));
    EXPECT_EQ(lx::test::TempDir::Read(Cfg()), before);
}

TEST_F(WizardTest, ShowsItselfOnceForLookupsAndAlwaysForTheCommand) {
    TWizardAnswers answers;
    // The first lookup that misses its value asks; the developer cancels.
    answers.Then([](TfWizardWP* w) { w->reject(); });
    // This lookup misses its value, so it opens the wizard. The cancel leaves the default page,
    // and InstallWizardShown is set anyway.
    EXPECT_EQ(GetPalletePage(), "Glotrix");
    EXPECT_EQ(answers.Shown, 1);
    EXPECT_TRUE(InstallWizardShown());
    // Later lookups take the defaults without asking again.
    EXPECT_EQ(GetToolBar(), "editToolBar");
    EXPECT_EQ(DesignServices().GetPalletePage(), "Glotrix");
    TInstallWizardDataRec rec;
    // With false, a wizard that was already shown is not shown again, and the call returns false.
    EXPECT_FALSE(InstallWizardExecute(rec, false));
    EXPECT_EQ(answers.Shown, 1);
    // The cancelled wizard did not create the file.
    EXPECT_FALSE(fs::exists(Cfg()));

    // The settings command shows it every time, starting from the stored values.
    Dir.Write("ide/lib/LXStd.cfg", "[Components]\nPalletePage=Mine\nToolBar=formToolBar\n");
    // The two command calls each take one action. Both start from the stored values, with the tool
    // bar shown by its short name.
    for (int i = 0; i < 2; ++i)
        answers.Then([](TfWizardWP* w) {
            EXPECT_EQ(w->edtPaletePage->text(), "Mine");
            EXPECT_EQ(w->edtToolBar->text(), "form");
            Next(w, 4);
        });
    EXPECT_TRUE(InstallWizardExecute(rec, true));
    EXPECT_TRUE(InstallWizardExecute(rec, true));
    EXPECT_EQ(answers.Shown, 3);
    EXPECT_EQ(rec.PalettePage, "Mine");
    EXPECT_EQ(rec.ToolBar, "formToolBar");
    EXPECT_EQ(Stored("ToolBar"), "formToolBar");
}

TEST_F(WizardTest, ALookupTakesTheWizardsAnswer) {
    TWizardAnswers answers;
    answers.Then([](TfWizardWP* w) {
        Next(w, 1);
        w->edtPaletePage->setText("Localisation");
        Next(w, 3);
    });
    // Resetting and reinstalling the services makes the lookup below the first one, so it is the
    // one that opens the wizard.
    ResetDesignServices();
    InstallDesignServices();
    EXPECT_EQ(DesignServices().GetPalletePage(), "Localisation");
    // Only one action is queued, so a second wizard here would fail the test. The tool bar comes
    // from what the wizard stored.
    EXPECT_EQ(GetToolBar(), "editToolBar");
    EXPECT_EQ(Stored("ToolBar"), "editToolBar");
    // Register places the components on the page the wizard returned.
    Register();
    ASSERT_FALSE(Ide->Registered.empty());
    EXPECT_EQ(Ide->Registered.front().first, "Localisation");
    // The services are reset again, so the answered page does not carry into later tests.
    ResetDesignServices();
}

TEST_F(WizardTest, FewerThanTwoToolBarsPreselectNothing) {
    // The count of tool bars is taken anew for each bar, so deleting stops once keep bars are
    // left.
    auto keepToolBars = [&](int keep) {
        for (QToolBar* bar : Ide->MainWindow.findChildren<QToolBar*>())
            if (Ide->MainWindow.findChildren<QToolBar*>().size() > keep)
                delete bar;
    };
    // Checks that nothing is preselected, then confirms the wizard with four Nexts from page 0.
    auto confirm = [&](int listed) {
        TWizardAnswers answers;
        answers.Then([&](TfWizardWP* w) {
            EXPECT_EQ(w->lbxToolBars->count(), listed);
            EXPECT_EQ(w->lbxToolBars->currentRow(), -1);
            EXPECT_EQ(w->edtToolBar->text(), "");
            Next(w, 4);
        });
        TInstallWizardDataRec rec;
        EXPECT_TRUE(InstallWizardExecute(rec, true));
        return rec.ToolBar;
    };
    // One tool bar: confirming without picking it stores an empty name, and
    // a lookup then falls back to the default without asking again.
    keepToolBars(1);
    EXPECT_EQ(confirm(1), "");
    EXPECT_EQ(Stored("ToolBar"), "");
    // An empty stored name gives the default. No wizard opens, because the confirm above already
    // set the shown flag.
    EXPECT_EQ(GetToolBar(), "editToolBar");
    // None at all (the IDE's main window is not built yet): the question was
    // not asked and the stored tool bar stays.
    keepToolBars(0);
    Dir.Write("ide/lib/LXStd.cfg", "[Components]\nToolBar=formToolBar\n");
    EXPECT_EQ(confirm(0), "formToolBar");
    EXPECT_EQ(Stored("ToolBar"), "formToolBar");
    // The palette page was still written, with its default.
    EXPECT_EQ(Stored("PalletePage"), "Glotrix");
}

TEST_F(WizardTest, HeadersComeFromThePackagesPack) {
    // Selects the test language folder. The shared "lang" registry value then names the pack that
    // supplies the headers.
    SetPackageLangDir(LX_IDE_LANG_DIR);
    platform::TRegistry reg;
    ASSERT_TRUE(reg.WriteString(platform::TRootKey::HKEY_LOCAL_MACHINE, "SOFTWARE\\GLOTRIX\\SHARED",
                                "lang", "ENU.lng"));
    TfWizardWP w;
    w.InitializeDialog(4, kFirstPageButtons);
    w.show();
    EXPECT_EQ(w.Header(), "Welcome");
    // Page 2 is the tool bar page.
    Next(&w, 2);
    EXPECT_EQ(w.Header(), "Tool Bar");
    EXPECT_EQ(w.SubHeader(), "Choose the tool bar of the language box");
    // Clearing the folder afterwards gives later tests the built-in texts again.
    SetPackageLangDir("");
}

} // namespace
