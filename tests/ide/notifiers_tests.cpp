// The package's notifiers and language box over the tests' host: renames,
// saves, closes and builds of a project, dropped components, and the box on
// the configured tool bar.
#include "TestHost.h"
#include "support/TempDir.h"

#include "ide/uDsgProcInit.h"
#include "ide/uDsgVars.h"
#include "ide/uLXEditors.h"
#include "ide/uLXWizards.h"
#include "platform/Files.h"
#include "runtime/uLexivane.h"

#include <QComboBox>
#include <QLabel>
#include <QToolBar>

#include <gtest/gtest.h>

#include <filesystem>

using namespace lx;
using namespace lx::ide;
using lx::test::TTestIDE;
namespace fs = std::filesystem;

namespace {

// Returns the text at a dotted path such as "fMain.lblKept.text" in a pack file. The file is
// checked first, so a backup that was never written reads as "<no file>" and an absent entry reads
// as "<missing>", and tests can tell the two apart.
std::u16string PackValue(const std::string& file, const std::string& path) {
    if (!fs::exists(file))
        return u"<no file>";
    TXMLTreeItem tree;
    LoadPackTree(tree, file);
    TTree* item = tree.GetItem_F(path);
    return item ? std::u16string(static_cast<TXMLTreeItem*>(item)->GetText()) : u"<missing>";
}

// Each test gets a temporary folder holding the IDE's lib configuration and a project with two
// form units, fMain and fAbout. SetUp brings up the language folder, the host, the design
// services, the package and then the wizard, in that order. TearDown undoes them in reverse.
class NotifiersTest : public lx::test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fs::create_directories(Dir.File("ide/lib"));
        // The install wizard's answers, which it would otherwise ask for.
        Dir.Write("ide/lib/LXStd.cfg", "[Components]\nPalletePage=Glotrix\nToolBar=editToolBar\n");
        fs::create_directories(Dir.File("proj/lang"));
        // The Build command copies Lexivane.res to built.res. The closing-and-build test reads
        // built.res to see what Lexivane.res held while the build ran, because the file is gone
        // again afterwards.
        Project = Dir.Write("proj/Demo.lxproj",
                            "[Project]\nProgram=demo\nBuild=cp Lexivane.res built.res\n"
                            "[Units]\nfMain=fMain.ui;Main.cpp\n"
                            "fAbout=fAbout.ui;About.cpp\n");
        MainForm = Dir.Write("proj/fMain.ui", "<ui version=\"4.0\"/>\n");
        AboutForm = Dir.Write("proj/fAbout.ui", "<ui version=\"4.0\"/>\n");
        SetPackageLangDir(LX_IDE_LANG_DIR);
        Ide = std::make_unique<TTestIDE>(Dir.File("ide"));
        InstallDesignServices();
        PackageStart();
        // The wizard is made only after the host and the services exist.
        // TheWizardAndItsNotifierRecords shows that a wizard made without the host registers no
        // notifier.
        Wizard = std::make_unique<TLXIDEWizard>();
    }
    // The wizard goes first and the host last, the reverse of SetUp.
    void TearDown() override {
        Wizard.reset();
        PackageEnd();
        ResetDesignServices();
        Ide.reset();
        TempDirTest::TearDown();
    }
    // Valid only after OpenForm for that file, because the FindModule result is dereferenced
    // unchecked. The cast relies on the host's form editors being TTestFormEditor.
    lx::test::TTestFormEditor* Editor(const std::string& file) {
        return static_cast<lx::test::TTestFormEditor*>(
            Ide->FindModule(file)->GetModuleFileEditor(0));
    }
    // Encodes a record that marks the application as present, with ENU.lng in lang/ and `unit` as
    // the application unit. Tests write different units into different files, so the decoded
    // UnitFileName shows which copy a step left in place.
    static TXMLAppDataBlock Block(const std::string& unit) {
        TXMLAppData d;
        d.XMLAppExists = true;
        d.CurrentPack = "ENU.lng";
        d.PackFolder = "lang/";
        d.UnitFileName = unit;
        return EncodeXMLAppData(d);
    }
    // The EXPECT names the file on a failed read, but the zero-initialised block is still decoded
    // and returned, so the caller's checks also run.
    static TXMLAppData Record(const std::string& file) {
        TXMLAppDataBlock block{};
        EXPECT_TRUE(ReadFromResFile(file, block)) << file;
        return DecodeXMLAppData(block);
    }
    // W is the project's .lxres and S its .~lxres. Backup is the .tlng that dropped components are
    // written to.
    std::string W() const { return Dir.File("proj/Demo.lxres"); }
    std::string S() const { return Dir.File("proj/Demo.~lxres"); }
    std::string Backup() const { return Dir.File("proj/Demo.tlng"); }
    // A designed form component on a form, previewing `pack`.
    TLXForm* AddFormComponent(QWidget* form, const std::string& pack, bool preview) {
        auto* lx = new TLXForm(form);
        lx->setObjectName("lxForm");
        lx->SetDesigning(true);
        lx->SetStatus(TXMLBaseClass::csWorkAlone);
        lx->SetPreview(preview);
        lx->SetFileName(pack);
        // The saving test expects the pack's text to show on the form as soon as this returns with
        // preview on.
        lx->EnsureLoaded();
        return lx;
    }
    // Bar finds a tool bar in the host's main window by object name, and Box finds the language
    // box on it. Both give null when absent, which the language-box test uses to check which bar
    // holds the box.
    QToolBar* Bar(const char* name) const { return Ide->MainWindow.findChild<QToolBar*>(name); }
    static QComboBox* Box(QToolBar* bar) { return bar->findChild<QComboBox*>("XMLAppToolPanel"); }

    std::string Project, MainForm, AboutForm;
    std::unique_ptr<TTestIDE> Ide;
    std::unique_ptr<TLXIDEWizard> Wizard;
};

TEST_F(NotifiersTest, TheWizardAndItsNotifierRecords) {
    EXPECT_EQ(TLXIDEWizard::GetMenuText(), "Glotrix settings...");
    EXPECT_EQ(TLXIDEWizard::GetIDString(), "QUORVEX.LXIDE.EXPERT");
    EXPECT_EQ(TLXIDEWizard::GetName(), "Glotrix IDE Expert");
    // An ASSERT, because the next line dereferences Notifier().
    ASSERT_NE(Wizard->NotifierIndex(), -1);
    const TIDENotifier& n = *Wizard->Notifier();

    Ide->OpenForm(MainForm, "fMain");
    Ide->OpenForm(AboutForm, "fAbout");
    // The project itself is entry 0, so two opened forms give three entries.
    ASSERT_EQ(n.Notifiers().size(), 3u);
    EXPECT_EQ(n.Notifiers()[0].ModuleFileName, Project);
    EXPECT_EQ(n.Notifiers()[0].FormNotifierIndex, -1) << "a project has no form editor";
    EXPECT_EQ(n.Notifiers()[1].ModuleFileName, MainForm);
    EXPECT_NE(n.Notifiers()[1].FormNotifierIndex, -1);
    EXPECT_EQ(Editor(MainForm)->Notifiers.size(), 1u);
    // The record's form notifier is expected to have a reference count of 1.
    EXPECT_EQ(n.Notifiers()[1].Form->RefCount(), 1);

    // A form saved under another name is still detached when it closes.
    const std::string renamed = Dir.File("proj/fMain2.ui");
    Ide->RenameForm(MainForm, renamed);
    Ide->CloseForm(renamed);
    // The closed form's entry is removed and the list closes up, so fAbout moves from index 2 to
    // index 1.
    ASSERT_EQ(n.Notifiers().size(), 2u);
    EXPECT_EQ(n.Notifiers()[1].ModuleFileName, AboutForm);
    Ide->CloseForm(AboutForm);
    // Closing the last form empties the list entirely, the project's entry included.
    EXPECT_TRUE(n.Notifiers().empty());

    // Without the IDE's services the wizard adds no notifier.
    Ide.reset();
    TLXIDEWizard alone;
    EXPECT_EQ(alone.NotifierIndex(), -1);
    EXPECT_EQ(alone.Notifier(), nullptr);
}

TEST_F(NotifiersTest, RenamingAUnitRewritesTheRecordOnlyForTheApplicationUnit) {
    const std::string moved = Dir.File("proj/fMoved.ui");
    struct Case {
        const char* what;
        std::string renamed;
        std::string unitAfter;
    } cases[] = {
        {"another unit", AboutForm, MainForm},
        {"the application unit", MainForm, moved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new host and wizard, so no notifier records carry over. The
        // wizard is dropped before the host and made after it, as in SetUp.
        Wizard.reset();
        Ide.reset();
        Ide = std::make_unique<TTestIDE>(Dir.File("ide"));
        Wizard = std::make_unique<TLXIDEWizard>();
        // The record names MainForm before any form is open. Only renaming that unit should change
        // it; renaming fAbout should leave it as is.
        WriteToResFile(W(), Block(MainForm));
        Ide->OpenForm(MainForm, "fMain");
        Ide->OpenForm(AboutForm, "fAbout");
        Ide->RenameForm(c.renamed, moved);
        const TXMLAppData d = Record(W());
        EXPECT_EQ(d.UnitFileName, c.unitAfter);
        EXPECT_TRUE(d.XMLAppExists);
        EXPECT_FALSE(d.ForcedUseXMLApp);
        EXPECT_EQ(d.CurrentPack, "ENU.lng");
        EXPECT_EQ(d.PackFolder, "lang/");
        // The next case renames to the same path.
        fs::remove(moved);
    }
}

TEST_F(NotifiersTest, RenamingTheProjectCopiesItsThreeCompanionFilesAndKeepsTheOldOnes) {
    WriteToResFile(W(), Block(MainForm));
    WriteToResFile(S(), Block(AboutForm));
    Dir.Write("proj/Demo.tlng", "backup");
    // A stale New.lxres already exists, so the loop below also shows that the copy replaces it.
    Dir.Write("proj/New.lxres", "stale");
    Ide->OpenForm(MainForm, "fMain");
    Ide->RenameForm(Project, Dir.File("proj/New.lxproj"));
    // Each of the three new files must equal its old counterpart byte for byte.
    for (const char* ext : {".lxres", ".~lxres", ".tlng"}) {
        SCOPED_TRACE(ext);
        const std::string old = lx::test::TempDir::Read(Dir.File(std::string("proj/Demo") + ext));
        EXPECT_EQ(lx::test::TempDir::Read(Dir.File(std::string("proj/New") + ext)), old);
    }
    EXPECT_EQ(Record(W()).UnitFileName, MainForm) << "the old files stay";
    EXPECT_EQ(Record(S()).UnitFileName, AboutForm);
    // ChangedModuleRec keeps the old and new names of the last rename.
    const TChangedModuleRec& rec = ChangedModuleRec();
    EXPECT_EQ(rec.OldFileName, Project);
    EXPECT_EQ(rec.NewFileName, Dir.File("proj/New.lxproj"));
}

TEST_F(NotifiersTest, TheFirstFormNotifierToReadTheRenameTakesTheNewName) {
    Ide->OpenForm(MainForm, "fMain");
    auto* first = new TFormNotifier(MainForm);
    auto* second = new TFormNotifier(MainForm);
    first->AddRef();
    second->AddRef();
    const std::string renamed = Dir.File("proj/fRenamed.ui");
    // Both notifiers watch MainForm when the rename arrives, and the rename leaves
    // ChangedModuleRec pending.
    Ide->RenameForm(MainForm, renamed);
    EXPECT_TRUE(ChangedModuleRec().Pending);
    // The first read takes the new name and clears Pending. The order of these reads matters,
    // because the second notifier then still sees the old name.
    EXPECT_EQ(first->FFileName(), renamed);
    EXPECT_FALSE(ChangedModuleRec().Pending);
    EXPECT_EQ(second->FFileName(), MainForm);
    EXPECT_EQ(first->FFileName(), renamed);
    // Each notifier had one AddRef, so one Release brings its count to 0.
    EXPECT_EQ(first->Release(), 0);
    EXPECT_EQ(second->Release(), 0);
}

TEST_F(NotifiersTest, ADroppedComponentIsRecordedInTheBackupUnlessItWasDeletedFirst) {
    Ide->OpenForm(MainForm, "fMain");
    QWidget* form = Editor(MainForm)->Form.get();
    AddFormComponent(form, Dir.File("proj/lang/RUS.lng"), false);

    auto* gone = new QLabel("Gone", form);
    gone->setObjectName("lblGone");
    // Empty old and new names mark a dropped component. The label is deleted before FireModified,
    // so nothing is written and not even the backup file is created.
    Ide->FireComponentRenamed(MainForm, gone, "", "");
    delete gone;
    Ide->FireModified(MainForm);
    EXPECT_FALSE(fs::exists(Backup()));

    auto* kept = new QLabel("Kept", form);
    kept->setObjectName("lblKept");
    Ide->FireComponentRenamed(MainForm, kept, "", "");
    // A rename of an existing component holds nothing.
    auto* other = new QLabel("Other", form);
    other->setObjectName("lblOther");
    // A non-empty old name marks the rename of an existing component, which is not recorded.
    Ide->FireComponentRenamed(MainForm, other, "lblOld", "lblOther");
    Ide->FireModified(MainForm);
    // Only lblKept is written, under the form's name, with its designed text.
    EXPECT_EQ(PackValue(Backup(), "fMain.lblKept.text"), u"Kept");
    EXPECT_EQ(PackValue(Backup(), "fMain.lblOther.text"), u"<missing>");
    EXPECT_EQ(PackValue(Backup(), "fMain.lblGone.text"), u"<missing>");
}

TEST_F(NotifiersTest, SavingWritesTheDesignedTextsAndTheApplicationUnitAppliesItsRecord) {
    const std::string pack = Dir.Write(
        "proj/lang/RUS.lng", "<SYSTEM><ENCODING>UTF8</ENCODING></SYSTEM><fMain><lblHello><text>"
                             "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82</text></lblHello>"
                             "</fMain>");
    WriteToResFile(W(), Block(MainForm));
    // S is blanked, so that its UnitFileName after the save shows the working record was applied.
    WriteToResFile(S(), TXMLAppDataBlock{});
    Ide->OpenForm(MainForm, "fMain");
    QWidget* form = Editor(MainForm)->Form.get();
    auto* hello = new QLabel("Hello", form);
    hello->setObjectName("lblHello");
    TLXForm* lx = AddFormComponent(form, pack, true);
    ASSERT_TRUE(lx->IsPreviewActivated());
    ASSERT_EQ(hello->text(), QString::fromUtf8("Привет"));

    // What the form holds while the designer writes it.
    struct TWatch : TNotifierObject {
        QLabel* Label;
        QString Seen;
        explicit TWatch(QLabel* l) : Label(l) {}
        void BeforeSave() override { Seen = Label->text(); }
    } watch(hello);
    auto* module = static_cast<lx::test::TTestModule*>(Ide->FindModule(MainForm));
    module->AddNotifier(&watch);
    Ide->SaveForm(MainForm);
    EXPECT_EQ(watch.Seen, "Hello");
    EXPECT_EQ(hello->text(), QString::fromUtf8("Привет")) << "the preview is back after the save";
    EXPECT_EQ(Record(S()).UnitFileName, MainForm) << "the working record was applied";

    // Another unit's save leaves the saved record alone.
    WriteToResFile(S(), TXMLAppDataBlock{});
    Ide->OpenForm(AboutForm, "fAbout");
    Ide->SaveForm(AboutForm);
    // S was blanked again before fAbout's save and still decodes as an empty record.
    EXPECT_FALSE(Record(S()).XMLAppExists);
}

TEST_F(NotifiersTest, ClosingRollsBackAndABuildSeesTheTemporaryResourceFile) {
    WriteToResFile(W(), Block(MainForm));
    WriteToResFile(S(), Block(AboutForm));
    // The backup exists before anything closes, so its removal can be seen.
    Dir.Write("proj/Demo.tlng", "<SYSTEM><ENCODING>UTF8</ENCODING></SYSTEM>");
    Ide->OpenForm(MainForm, "fMain");
    Ide->OpenForm(AboutForm, "fAbout");

    ASSERT_TRUE(Ide->Compile());
    EXPECT_EQ(Wizard->Notifier()->CompiledProjectFile(), Project);
    // built.res equals W, so Lexivane.res held the working record while the build ran. It no
    // longer exists afterwards.
    EXPECT_EQ(lx::test::TempDir::Read(Dir.File("proj/built.res")), lx::test::TempDir::Read(W()));
    EXPECT_FALSE(fs::exists(Dir.File("proj/Lexivane.res")));

    // The application unit closes: back to the saved record.
    Ide->CloseForm(MainForm);
    // Closing the application unit copies the saved record from S back into W, so W now names
    // fAbout.
    EXPECT_EQ(Record(W()).UnitFileName, AboutForm);
    // The backup survives a form's close and goes only when the project closes.
    EXPECT_TRUE(fs::exists(Backup()));
    Ide->CloseForm(AboutForm);
    EXPECT_FALSE(fs::exists(Backup())) << "the project's close deletes its backup file";
    EXPECT_EQ(Record(W()).UnitFileName, AboutForm);
}

TEST_F(NotifiersTest, TheLanguageBoxFollowsTheApplicationComponentAndSwitchesThePack) {
    // Written after SetUp has started the host. The box still lands on formToolBar and not on
    // editToolBar, so the setting is read when the box is made.
    Dir.Write("ide/lib/LXStd.cfg", "[Components]\nToolBar=formToolBar\n");
    WriteToResFile(W(), Block(MainForm));
    Ide->OpenForm(MainForm, "fMain");
    QWidget* form = Editor(MainForm)->Form.get();
    auto* app = new TLXApp(form);
    app->setObjectName("lxApp");
    app->SetPackFolder(Dir.File("proj/lang/"));
    app->EnsureLoaded();
    // FireModified is what makes the package build or update the box.
    Ide->FireModified(MainForm);

    // Without languages: one entry saying so, selected.
    QComboBox* box = Box(Bar("formToolBar"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Box(Bar("editToolBar")), nullptr);
    ASSERT_EQ(box->count(), 1);
    EXPECT_EQ(box->itemText(0), QString::fromUtf8("(нет языков)"));
    EXPECT_EQ(box->currentIndex(), 0);

    Dir.Write("proj/lang/ENU.lng", "<SYSTEM><ENCODING>UTF8</ENCODING><LCID>$0409</LCID></SYSTEM>");
    Dir.Write("proj/lang/RUS.lng", "<SYSTEM><ENCODING>UTF8</ENCODING><LCID>$0419</LCID></SYSTEM>");
    app->RefreshPacks();
    app->SetCurrentPack("RUS.lng");
    Ide->FireModified(MainForm);
    // The same box object is kept; only its items are refilled.
    EXPECT_EQ(Box(Bar("formToolBar")), box) << "the box stays; its items change";
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), "English");
    EXPECT_EQ(box->itemText(1), "Russian");
    // The entries follow the packs in folder order, with RUS.lng, the current pack, selected.
    EXPECT_EQ(box->currentIndex(), 1);

    const int marks = Editor(MainForm)->ModifiedMarks;
    box->setCurrentIndex(0);
    // QComboBox emits activated only on user interaction, so the test emits it itself, as a user's
    // choice would.
    emit box->activated(0);
    EXPECT_EQ(app->GetCurrentPack(), "ENU.lng");
    // Choosing a pack marks the application's form as modified, so it is saved.
    EXPECT_GT(Editor(MainForm)->ModifiedMarks, marks) << "the application's form is to be saved";

    // The application component is deleted: the record is cleared and the box goes.
    delete app;
    Ide->FireModified(MainForm);
    EXPECT_EQ(Box(Bar("formToolBar")), nullptr);
    // Deleting the application component clears the working record and removes the box.
    EXPECT_FALSE(Record(W()).XMLAppExists);
}

} // namespace
