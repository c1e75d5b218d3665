// The resource strings editor over the tests' host: the project's build
// around it (a real child process), the unit tree, the list with its sort
// and check rules, and the pack it writes.
#include "../editor/ModalDialog.h"
#include "ScriptedHostUI.h"
#include "TestHost.h"
#include "support/TempDir.h"

#include "ide/uBuildProgress.h"
#include "ide/uDsgProcInit.h"
#include "ide/uLXEditors.h"
#include "ide/uLXResourcesEditor.h"
#include "ide/uResEditorFrame.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "runtime/uLexivane.h"
#include "runtime/uResUtils.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace lx;
using namespace lx::ide;
using host::TMsgButtons;
using host::TMsgKind;
using host::TMsgResult;
using lx::test::TModalScript;
using lx::test::TScriptedHostUI;
using lx::test::TTestIDE;
namespace fs = std::filesystem;
using Col = TfrLXResEditor::TSectionsLst;

namespace {

// Short form of QString::fromUtf8 for the editor's translated texts.
QString U(const char* s) {
    return QString::fromUtf8(s);
}

// The header the tests' packs start with.
const std::string kUtf8 = "<SYSTEM><ENCODING>UTF8</ENCODING></SYSTEM>";

// What the IDE's notifiers hear of a build, and the options in force then.
class TCompileLog : public TNotifierObject {
public:
    void BeforeCompile(IOTAProject* project, bool&) override {
        Events.push_back("before");
        IOTAServices* s = BorlandIDEServices()->Services();
        Progress = s->GetEnvironmentOption("ShowCompilerProgress");
        // Reads the project's MapFile option when there is a project, and stores "" when there is
        // none.
        MapFile = project ? project->ProjectOptions()->GetOptionValue("MapFile") : "";
    }
    void AfterCompile(bool ok) override { Events.push_back(ok ? "after ok" : "after failed"); }
    std::vector<std::string> Events;
    std::string Progress, MapFile;
};

class ResourcesTest : public lx::test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fs::create_directories(Dir.File("ide/lib"));
        fs::create_directories(Dir.File("proj/lang"));
        fs::create_directories(Dir.File("proj/ready"));
        // sNew is declared but missing from the built program's string table. It becomes the row
        // the program lacks.
        Main = Dir.Write("proj/main.cpp", "LX_RESOURCESTRING(sHello, \"Hello\");\n"
                                          "LX_RESOURCESTRING(sBye, \"Bye\");\n"
                                          "LX_RESOURCESTRING(sNew, \"Not built yet\");\n");
        // The leading comment line lets a test check that restoring the options rewrites the file
        // without losing it.
        Project = Dir.Write("proj/Demo.lxproj", "; the tests' project\n[Project]\nProgram=demo\n"
                                                "OutputDir=out\nMapFile=0\nBuild=" +
                                                    std::string(kCopyBuild) +
                                                    "\n[Units]\nfMain=fMain.ui;main.cpp\n");
        FormFile = Dir.Write("proj/fMain.ui", "<ui version=\"4.0\"/>\n");
        // What the build produces: a program with its string table (the
        // bytes are where the tools look for it) and its map beside it.
        const TStringTable table{{1, u"Hello"}, {2, u"Bye"}, {3, u"From a library"}};
        Dir.Write("proj/ready/demo",
                  "\x7f"
                  "ELF..." +
                      WriteStringBlocks(kProgramTableMagic, BlocksOfTable(table)));
        // The map binds IDs 1 and 2 to declarations in main.cpp and ID 3 to a string in lib.cpp.
        Dir.Write("proj/ready/demo.drc", WriteDrcMap({{1, "main.cpp", "sHello"},
                                                      {2, "main.cpp", "sBye"},
                                                      {3, "lib.cpp", "sLib"}}));
        Pack = Dir.File("proj/lang/RUS.lng");
        SetPackageLangDir(LX_IDE_LANG_DIR);
        Ide = std::make_unique<TTestIDE>(Dir.File("ide"));
        // Starts false, so a test can see the build turn it on and then put it back.
        Ide->SetEnvironmentOption("ShowCompilerProgress", "false");
        InstallDesignServices();
        Ide->OpenForm(FormFile, "fMain");
        Editor = static_cast<lx::test::TTestFormEditor*>(
            Ide->FindModule(FormFile)->GetModuleFileEditor(0));
        // Parented to the form the editor shows, as a dropped component would be.
        Res = new TLXResource(Editor->Form.get());
        Res->setObjectName("lxResource");
        Res->SetDesigning(true);
        Res->SetStatus(TXMLBaseClass::csWorkAlone);
        Res->SetFileName(Pack);
        // The index is kept, so TearDown removes the logger before the host is destroyed.
        LogIndex = Ide->AddNotifier(&Log);
    }
    void TearDown() override {
        Ide->RemoveNotifier(LogIndex);
        ResetDesignServices();
        Ide.reset();
        TempDirTest::TearDown();
    }
    // Rewrites the project's Build key. A refresh runs that command line as a child process.
    void SetBuild(const std::string& command) {
        platform::TIniFile(Project).WriteString("Project", "Build", command);
    }
    // Each build appends the 6-byte line "built\n", so the log's size divided by 6 counts builds.
    // For example, 12 bytes means 2 builds.
    int Builds() const {
        const std::string log = Dir.File("proj/builds.log");
        return fs::exists(log) ? static_cast<int>(fs::file_size(log) / 6) : 0; // "built\n"
    }
    // "?" means the key is absent from [Project].
    std::string Option(const std::string& key) const {
        return platform::TIniFile(Project).ReadString("Project", key, "?");
    }
    // Copies the program and its map into out/, then appends one line to builds.log for Builds().
    static constexpr const char* kCopyBuild =
        "mkdir -p out && cp ready/demo out/demo && cp ready/demo.drc out/demo.drc && "
        "echo built >> builds.log";

    std::string Main, Project, FormFile, Pack;
    std::unique_ptr<TTestIDE> Ide;
    lx::test::TTestFormEditor* Editor = nullptr;
    TLXResource* Res = nullptr;
    TCompileLog Log;
    int LogIndex = -1;
};

// Like the notifier tests' helper, but without the file check. The pack must exist.
std::u16string Value(const std::string& file, const std::string& path) {
    TXMLTreeItem tree;
    LoadPackTree(tree, file);
    TTree* item = tree.GetItem_F(path);
    return item ? std::u16string(static_cast<TXMLTreeItem*>(item)->GetText()) : u"<missing>";
}

TEST_F(ResourcesTest, RefreshBuildsWithTheMapOnlyWhenNeededAndPutsTheOptionsBack) {
    // A map from an earlier session that the repository does not know, and a
    // build that leaves none: the old map is not read.
    const std::string map = Dir.Write("proj/Demo.drc", "#define main_sBye 1 /* main.cpp */\n");
    // This build copies the program but not its map.
    SetBuild("mkdir -p out && cp ready/demo out/demo && echo built >> builds.log");
    TScriptedHostUI ui;
    ui.Expect(TMsgResult::Ok);
    TLexivaneEditor verbs(Res, Editor);
    // Verb 1 refreshes the strings. Each call is given one Ok answer for the message it ends with.
    verbs.ExecuteVerb(1); // refresh only: no dialog
    // The earlier session's map is deleted rather than read.
    EXPECT_FALSE(fs::exists(map));
    EXPECT_EQ(Res->Repository().DrcFileName, "");
    // Bound by its text to its declaration, not to the constant the old map names.
    EXPECT_EQ(Res->Repository().FindByID(1).Name, "sHello");
    EXPECT_EQ(Builds(), 1);

    // With its map, built again: no map was known.
    SetBuild(kCopyBuild);
    // Cleared so that the checks below see only this refresh.
    Log.Events.clear();
    Editor->PropertySets.clear();
    ui.Expect(TMsgResult::Ok);
    verbs.ExecuteVerb(1);
    // One message from each refresh. The second one reports the update.
    ASSERT_EQ(ui.Questions().size(), 2u);
    EXPECT_EQ(ui.Questions()[1].Text, U("Ресурсные строки обновлены."));
    EXPECT_EQ(Builds(), 2);
    EXPECT_EQ(Log.Events, (std::vector<std::string>{"before", "after ok"}));
    // During the build: its window and the detailed map; afterwards the old values.
    EXPECT_EQ(Log.Progress, "true");
    // During the build the map option is "3"; afterwards the project is back to "0" and is not
    // marked modified.
    EXPECT_EQ(Log.MapFile, "3");
    EXPECT_EQ(Ide->GetEnvironmentOption("ShowCompilerProgress"), "false");
    EXPECT_EQ(Option("MapFile"), "0");
    EXPECT_FALSE(Ide->GetActiveProject()->ProjectOptions()->GetModified());
    EXPECT_EQ(lx::test::TempDir::Read(Project).rfind("; the tests' project\n", 0), 0u);
    // The build's map is the project's now, and the repository knows it.
    EXPECT_EQ(Res->Repository().DrcFileName, map);
    EXPECT_EQ(lx::test::TempDir::Read(map),
              lx::test::TempDir::Read(Dir.File("proj/ready/demo.drc")));
    // The refreshed repository reached the form through the designer, and the
    // pack was written once the repository had completed.
    EXPECT_EQ(Editor->PropertySets, (std::vector<std::string>{"lxResource.SRRepository"}));
    // Four entries: the three strings of the program's table and sNew, which the program lacks.
    EXPECT_EQ(Res->Repository().Items.size(), 4u);
    EXPECT_TRUE(fs::exists(Pack));

    // Nothing changed since: the dialog's data comes without a build.
    ui.Expect(TMsgResult::Ok);
    verbs.ExecuteVerb(1);
    EXPECT_EQ(Builds(), 2);
    // A source newer than the program: built again.
    fs::last_write_time(Main,
                        fs::last_write_time(Dir.File("proj/out/demo")) + std::chrono::hours(1));
    ui.Expect(TMsgResult::Ok);
    verbs.ExecuteVerb(1);
    EXPECT_EQ(Builds(), 3);
}

TEST_F(ResourcesTest, AFailedOrCancelledBuildSaysWhyAndChangesNothing) {
    Dir.Write("proj/lang/RUS.lng", kUtf8 + "<resourcestring><1>Привет</1></resourcestring>");
    // The repository holds one item before each case. The snapshots below must survive all three
    // failures unchanged.
    Res->Repository().ReadFromText("1|7|1|Hello|main.cpp|sHello|1|");
    const QStringList repositoryBefore = Res->GetSRRepository();
    const std::string packBefore = lx::test::TempDir::Read(Pack);
    struct Case {
        const char* name;
        std::string command;
        bool cancel;
        const char* says;
    } cases[] = {
        {"a failing build", "echo compiling; echo 'main.cpp:3: error: no sHello'; exit 2", false,
         "main.cpp:3: error: no sHello"},
        {"a build cancelled in its window", "sleep 600 & echo $! > child.pid; echo started; wait",
         true, "The build was cancelled."},
        {"no build command", "", false, "names no build command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBuild(c.command);
        Log.Events.clear();
        // Reset in every case, so a case that restored the option wrongly cannot pass because an
        // earlier case set it.
        Ide->SetEnvironmentOption("ShowCompilerProgress", "false");
        TScriptedHostUI ui;
        ui.Expect(TMsgResult::Ok);
        TModalScript script;
        // Polls the build window's output every 20 ms and clicks Cancel only after "started"
        // appears, so the cancel hits a running build. The timer is parented to the dialog and
        // goes when the dialog does.
        if (c.cancel)
            script.On("fBuildProgress", [](QDialog* d) {
                // Cancel once the build is seen running.
                auto* out = d->findChild<QPlainTextEdit*>("memOutput");
                auto* poll = new QTimer(d);
                QObject::connect(poll, &QTimer::timeout, d, [out, d] {
                    if (out->toPlainText().contains("started"))
                        d->findChild<QPushButton*>("btnCancel")->click();
                });
                poll->start(20);
            });
        // false means the repository and the pack were left untouched. The single error message
        // carries the reason.
        EXPECT_FALSE(CheckForNewResources(Res, false, Editor));
        ASSERT_EQ(ui.Questions().size(), 1u);
        EXPECT_EQ(ui.Questions()[0].Kind, TMsgKind::Error);
        EXPECT_TRUE(ui.Questions()[0].Text.startsWith(
            U("Проект не собран, ничего не изменено. Сборка сообщила:")));
        EXPECT_TRUE(ui.Questions()[0].Text.contains(QString::fromUtf8(c.says)))
            << ui.Questions()[0].Text.toStdString();
        EXPECT_EQ(Log.Events, (std::vector<std::string>{"before", "after failed"}));
        EXPECT_EQ(Ide->GetEnvironmentOption("ShowCompilerProgress"), "false");
        EXPECT_EQ(Option("MapFile"), "0");
        EXPECT_EQ(lx::test::TempDir::Read(Pack), packBefore);
        EXPECT_EQ(Res->GetSRRepository(), repositoryBefore);
        EXPECT_TRUE(Editor->PropertySets.empty());
        // The folder is free again.
        EXPECT_TRUE(CanAccessToPackage(Dir.File("proj/lang/")));
        if (c.cancel) {
            // What the build started ended with it.
            std::string pid = lx::test::TempDir::Read(Dir.File("proj/child.pid"));
            pid = pid.substr(0, pid.find('\n'));
            // Reads /proc/<pid>/stat. The state letter sits two characters after the last ')',
            // because the command name in parentheses may itself contain ')'. A missing file gives
            // empty text, which counts as not running, and 'Z' (a zombie) counts as ended.
            auto running = [&] {
                std::ifstream in("/proc/" + pid + "/stat");
                const std::string text{std::istreambuf_iterator<char>(in), {}};
                const auto close = text.rfind(')');
                return close != std::string::npos && close + 2 < text.size() &&
                       text[close + 2] != 'Z';
            };
            // Waits at most 100 × 50 ms, or 5 s, for the child to end.
            for (int i = 0; i < 100 && running(); ++i)
                QTest::qWait(50);
            EXPECT_FALSE(running()) << "the build's child " << pid << " survived the cancel";
        }
    }
}

TEST_F(ResourcesTest, TheUnitTreeListsTheProjectFileFirstAndEachUnitOnce) {
    TfResourcesEditor d;
    d.FillImageList();
    d.BuildComponentTree();
    // Seven names in: two main.cpp, two lib.cpp paths, an empty name, "$Project" and a project
    // path in another folder. The expected tree below holds one row each for Demo.lxproj, main.cpp
    // and lib.cpp, plus <Unknown> for the empty name.
    for (const char* unit : {"main.cpp", "lib.cpp", "$Project", "", "/elsewhere/Demo.lxproj",
                             "main.cpp", "/other/folder/lib.cpp"})
        d.NewModule(unit);
    // Pairs each child's text with the image index stored under Qt::UserRole: 2 for the project
    // file, 1 for a unit, 0 for <Unknown>.
    auto children = [](QTreeWidgetItem* node) {
        std::vector<std::pair<std::string, int>> list;
        for (int i = 0; i < node->childCount(); ++i)
            list.emplace_back(node->child(i)->text(0).toStdString(),
                              node->child(i)->data(0, Qt::UserRole).toInt());
        return list;
    };
    using L = std::vector<std::pair<std::string, int>>;
    ASSERT_EQ(d.tvUnits->topLevelItemCount(), 2);
    EXPECT_EQ(d.ProjectNode->text(0), "Project");
    EXPECT_EQ(children(d.ProjectNode), (L{{"Demo.lxproj", 2}, {"main.cpp", 1}}));
    EXPECT_EQ(children(d.ShareNode), (L{{"<Unknown>", 0}, {"lib.cpp", 1}}));
    EXPECT_EQ(d.ImageList.size(), 3u);
}

// The rows of a unit, as the list shows them: column -> text.
std::vector<std::string> Column(TfrLXResEditor* f, Col c) {
    std::vector<std::string> texts;
    for (int i = 0; i < f->lbxResources->topLevelItemCount(); ++i)
        texts.push_back(f->lbxResources->topLevelItem(i)->text(c).toStdString());
    return texts;
}

// Gives the index of the named item in the frame's Module. The test uses that index as the row for
// CellText, IsRowChecked and lbxResourcesCheck. A missing name records a failure and returns -1.
int RowOf(TfrLXResEditor* f, const std::string& name) {
    for (int i = 0; i < f->Module.GetCount(); ++i)
        if (f->Module.GetItem(i).Name == name)
            return i;
    ADD_FAILURE() << "no row " << name;
    return -1;
}

TEST_F(ResourcesTest, TheDialogListsAUnitsStringsSortsAndChecksThemAndWritesThePack) {
    Dir.Write("proj/lang/RUS.lng", kUtf8 + "<resourcestring><1>Привет</1></resourcestring>");
    TScriptedHostUI ui;
    TModalScript script;
    // Runs while the editor dialog is shown modally. The test's whole interaction with the list
    // happens in here.
    script.On("fResourcesEditor", [&](QDialog* dlg) {
        auto* d = qobject_cast<TfResourcesEditor*>(dlg);
        TfrLXResEditor* f = d->frLXResEditor;
        QHeaderView* header = f->lbxResources->header();
        EXPECT_EQ(f->lbxResources->headerItem()->text(Col::clRSIndex), U("Номер ресурса"));
        // The unbound library string is under "Share", the program's own under "main.cpp".
        d->tvUnits->setCurrentItem(d->ShareNode);
        EXPECT_EQ(Column(f, Col::clValue), (std::vector<std::string>{"From a library"}));
        d->tvUnits->setCurrentItem(d->ProjectNode->child(0));
        ASSERT_EQ(d->ProjectNode->child(0)->text(0), "main.cpp");
        // By resource number: the declaration the program lacks (0) first,
        // with an empty number, in grey.
        EXPECT_EQ(Column(f, Col::clRSIndex), (std::vector<std::string>{"", "1", "2"}));
        EXPECT_EQ(Column(f, Col::clVarName), (std::vector<std::string>{"sNew", "sHello", "sBye"}));
        EXPECT_EQ(f->lbxResources->topLevelItem(0)->foreground(Col::clValue).color(),
                  QColor(128, 128, 128));
        EXPECT_NE(f->lbxResources->topLevelItem(1)->foreground(Col::clValue).color(),
                  QColor(128, 128, 128));
        // Sorting by the pack's text keeps the order; a second click on a
        // column reverses it.
        header->sectionClicked(Col::clPackValue);
        EXPECT_EQ(Column(f, Col::clVarName), (std::vector<std::string>{"sNew", "sHello", "sBye"}));
        header->sectionClicked(Col::clValue);
        EXPECT_EQ(Column(f, Col::clValue),
                  (std::vector<std::string>{"Bye", "Hello", "Not built yet"}));
        header->sectionClicked(Col::clValue);
        EXPECT_EQ(Column(f, Col::clValue),
                  (std::vector<std::string>{"Not built yet", "Hello", "Bye"}));
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // Unchecking a string of the pack asks; one checked here goes silently.
        const int hello = RowOf(f, "sHello");
        // sHello is already in the pack, so its pack column shows the pack's text.
        EXPECT_EQ(f->CellText(hello, Col::clPackValue), U("Привет"));
        ui.Expect(TMsgResult::No);
        // Answering No to the question keeps sHello checked.
        f->lbxResourcesCheck(hello, true, 0);
        EXPECT_TRUE(f->IsRowChecked(hello));
        // sBye, not in the pack, is checked without a question and gets its own value as the pack
        // text. The second call unchecks it, again silently.
        f->lbxResourcesCheck(RowOf(f, "sBye"), true, -1);
        EXPECT_EQ(f->CellText(RowOf(f, "sBye"), Col::clPackValue), "Bye");
        f->lbxResourcesCheck(RowOf(f, "sBye"), true, -1);
        EXPECT_FALSE(f->IsRowChecked(RowOf(f, "sBye")));
        // The new string checked with a click on its check box.
        const QRect r =
            f->lbxResources->visualItemRect(f->lbxResources->topLevelItem(RowOf(f, "sNew")));
        // Clicks at x = 5 on the row's centre line, where the row's check box is drawn, as a user
        // would.
        QTest::mouseClick(f->lbxResources->viewport(), Qt::LeftButton, {},
                          QPoint(5, r.center().y()));
        EXPECT_TRUE(f->IsRowChecked(RowOf(f, "sNew")));
        // "Edit item" saves, hands the string to the editor program under its
        // pack name, and shows the pack as the editor left it.
        std::vector<std::string> handed;
        // Replaced so that no editor program is started. It records the pack path and item name it
        // was handed, then saves as the real hand-over does.
        f->HandOver = [&](TfrLXResEditor* frame, const std::string& pack, const std::string& item) {
            handed = {pack, item};
            return frame->SaveProc();
        };
        f->lbxResources->clearSelection();
        f->lbxResources->topLevelItem(RowOf(f, "sBye"))->setSelected(true);
        f->miEditItem->trigger();
        // The item name is the section and the resource number, here 2 for sBye.
        EXPECT_EQ(handed, (std::vector<std::string>{Pack, "resourcestring_2"}));
        EXPECT_EQ(Value(Pack, "resourcestring.2"), u"Bye");
        // sBye is checked again after the edit, although it was unchecked above.
        EXPECT_TRUE(f->IsRowChecked(RowOf(f, "sBye")));
        EXPECT_TRUE(f->IsRowChecked(RowOf(f, "sNew")));
        d->btnOk->click();
    });
    // OK confirms the dialog, so this call returns true and the pack is written.
    ASSERT_TRUE(CheckForNewResources(Res, false, Editor));
    ASSERT_EQ(ui.Questions().size(), 1u);
    // The only question asked was the one about unchecking sHello.
    EXPECT_EQ(ui.Questions()[0].Text, U("Удалить переменную из языкового пакета?"));
    // sNew had no number in the program. After the dialog it has a non-zero ID and is written to
    // the pack under that ID.
    const TSRRepositoryItemRec fresh = [&] {
        for (const auto& r : Res->Repository().Items)
            if (r.Name == "sNew")
                return r;
        return TSRRepositoryItemRec{};
    }();
    ASSERT_NE(fresh.ID, 0);
    EXPECT_EQ(Value(Pack, "resourcestring.1"), u"Привет");
    EXPECT_EQ(Value(Pack, "resourcestring." + std::to_string(fresh.ID)), u"Not built yet");
    EXPECT_EQ(Value(Pack, "resourcestring.2"), u"Bye");
}

TEST(BuildOutput, TheLastLinesLeaveOutBlankOnes) {
    // Blank and whitespace-only lines are skipped and "\r" is dropped. With a count of 2,
    // "a\n\nb\r\nc\n  \n" keeps "b" and "c". A count above the number of lines returns them all.
    EXPECT_EQ(LastLines("a\n\nb\r\nc\n  \n", 2), "b\nc");
    EXPECT_EQ(LastLines("only\n", 15), "only");
    EXPECT_EQ(LastLines("", 3), "");
}

} // namespace
