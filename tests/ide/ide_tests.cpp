// The design package over the tests' host: the project layer, the resource
// file and its life, the settings and the design-time services.
#include "ScriptedHostUI.h"
#include "TestHost.h"
#include "support/TempDir.h"

#include "ide/uDsgProcInit.h"
#include "ide/uDsgVars.h"
#include "ide/uResourceString.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "runtime/uLexivane.h"

#include <QToolBar>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace lx;
using namespace lx::ide;
using lx::test::TTestIDE;
namespace fs = std::filesystem;

namespace {

class IdeTest : public lx::test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fs::create_directories(Dir.File("ide/lib"));
        fs::create_directories(Dir.File("proj/forms"));
        // The project names the program demo, gives the relative output folder ../out/bin and
        // lists two units, each a form file and a source file; the file name tests below depend on
        // these values.
        Project = Dir.Write("proj/Demo.lxproj", "[Project]\nProgram=demo\nOutputDir=../out/bin\n"
                                                "Build=true\n[Units]\n"
                                                "fMain=forms/fMain.ui;MainWindow.cpp\n"
                                                "fOptions=forms/fOptions.ui;OptionsDialog.cpp\n");
        MainForm = Dir.Write("proj/forms/fMain.ui", "<ui version=\"4.0\"/>\n");
        OptionsForm = Dir.Write("proj/forms/fOptions.ui", "<ui version=\"4.0\"/>\n");
        // The test IDE is rooted at the ide folder, and GetCFGFileName is expected to give
        // lib/LXStd.cfg under it.
        Ide = std::make_unique<TTestIDE>(Dir.File("ide"));
        InstallDesignServices();
    }
    // TearDown undoes SetUp in reverse order: the services are reset before the test IDE is
    // destroyed, and the temporary folder goes last.
    void TearDown() override {
        ResetDesignServices();
        Ide.reset();
        TempDirTest::TearDown();
    }
    // W is the working resource file beside the project and S its saved copy with the tilde
    // extension; GetLexivaneResFileName(true) and (false) are expected to give these two names.
    std::string W() const { return Dir.File("proj/Demo.lxres"); }
    std::string S() const { return Dir.File("proj/Demo.~lxres"); }
    // Every block shares the same pack name and folder and differs only in the unit, so two calls
    // with the same unit compare equal and different units give different bytes, which lets tests
    // tell the working and saved files apart.
    static TXMLAppDataBlock Block(const std::string& unit) {
        TXMLAppData d;
        d.XMLAppExists = true;
        d.CurrentPack = "RUS.lng";
        d.PackFolder = "\\lang\\";
        d.UnitFileName = unit;
        return EncodeXMLAppData(d);
    }
    std::string Project, MainForm, OptionsForm;
    std::unique_ptr<TTestIDE> Ide;
};

TEST_F(IdeTest, ResourceFileIsTheFixedHeaderAndTheBlockByteForByte) {
    ASSERT_TRUE(CreateDefResFile(W(), false));
    std::string bytes = lx::test::TempDir::Read(W());
    // The expected size is 1100: a fixed 76-byte header followed by a 1024-byte block, which is
    // all zeros in a fresh file.
    ASSERT_EQ(bytes.size(), 1100u);
    const unsigned char header[76] = {
        0, 0, 0,    0,    32, 0, 0,   0, 0xFF, 0xFF, 0,   0, 0xFF, 0xFF, 0,   0, 0,   0,  0,
        0, 0, 0,    0,    0,  0, 0,   0, 0,    0,    0,   0, 0,    0,    4,   0, 0,   44, 0,
        0, 0, 0xFF, 0xFF, 10, 0, 'L', 0, 'X',  0,    '_', 0, 'A',  0,    'P', 0, 'P', 0,  0,
        0, 0, 0,    0,    0,  0, 0,   0, 0,    0,    0,   0, 0,    0,    0,   0, 0,   0,  0};
    EXPECT_EQ(bytes.substr(0, 76), std::string(reinterpret_cast<const char*>(header), 76));
    EXPECT_EQ(bytes.substr(76), std::string(1024, '\0'));
    // An existing file stays unless asked to overwrite.
    ASSERT_TRUE(WriteToResFile(W(), Block(MainForm)));
    // With overwrite false, an existing file makes the call return false and keeps the block
    // written just before, as the read that follows confirms.
    EXPECT_FALSE(CreateDefResFile(W(), false));
    TXMLAppDataBlock read{};
    ASSERT_TRUE(ReadFromResFile(W(), read));
    EXPECT_EQ(read, Block(MainForm));
    bytes = lx::test::TempDir::Read(W());
    // The block starts at offset 76. With XMLAppExists set, its first byte is expected to be 1. At
    // 78 comes a four-byte count of 7, the length of "RUS.lng", and the pack name itself starts at
    // 82.
    EXPECT_EQ(bytes[76], 1);
    EXPECT_EQ(bytes.substr(78, 4), std::string("\x07\0\0\0", 4));
    EXPECT_EQ(bytes.substr(82, 7), "RUS.lng");
    // With overwrite true, the existing file is replaced and its block is back to zeros.
    EXPECT_TRUE(CreateDefResFile(W(), true));
    EXPECT_EQ(lx::test::TempDir::Read(W()).substr(76), std::string(1024, '\0'));
}

TEST_F(IdeTest, ReadingWithoutFileOrProjectGivesTheDefaultBlockAndAShortFileIsAnError) {
    TXMLAppDataBlock b = Block("x");
    // A failed read does not leave the caller's block untouched: it resets it to the default
    // value.
    EXPECT_FALSE(ReadFromResFile(W(), b));
    EXPECT_EQ(b, TXMLAppDataBlock{});
    // No form is open, so there is no active project: nothing is written.
    b = Block("x");
    // The overloads without a file name go through the active project. With no form open they both
    // fail, the read resets b, and no working file is created.
    EXPECT_FALSE(WriteToResFile(b));
    EXPECT_FALSE(ReadFromResFile(b));
    EXPECT_EQ(b, TXMLAppDataBlock{});
    EXPECT_FALSE(fs::exists(W()));
    Dir.Write("proj/Demo.lxres", "short");
    // A file shorter than 1100 bytes makes the read by file name throw ELXError instead of
    // returning false.
    EXPECT_THROW(ReadFromResFile(W(), b), ELXError);
}

TEST_F(IdeTest, ServicesTableWritesTheRecordIntoTheActiveProjectsWorkingFile) {
    // Opening a form of the project makes Demo.lxproj the active project; the dof and tlng names
    // are the project's name with those extensions.
    Ide->OpenForm(MainForm, "fMain");
    EXPECT_TRUE(DesignServices().DesignState());
    EXPECT_TRUE(DesignServices().ExistsActiveProject());
    EXPECT_EQ(DesignServices().GetProjectDPRFileName(), Project);
    EXPECT_EQ(DesignServices().GetProjectDofFileName(), Dir.File("proj/Demo.dof"));
    EXPECT_EQ(DesignServices().GetBackUpFileName(), Dir.File("proj/Demo.tlng"));
    ASSERT_TRUE(XMLAppServer().WriteResData(true, false, true, MainForm, "\\lang\\", "ENU.lng"));
    TXMLAppData data;
    ASSERT_TRUE(XMLAppServer().ReadDataFromResource(data));
    EXPECT_TRUE(data.XMLAppExists);
    EXPECT_EQ(data.CurrentPack, "ENU.lng");
    EXPECT_EQ(data.UnitFileName, MainForm);
    // The write through the server reuses the fixed layout, so the file stays 1100 bytes.
    EXPECT_EQ(lx::test::TempDir::Read(W()).size(), 1100u);
    // Clearing zeroes the block but keeps the file.
    DesignServices().ClearDataInResFile();
    EXPECT_EQ(lx::test::TempDir::Read(W()).substr(76), std::string(1024, '\0'));
}

TEST_F(IdeTest, DamagedOrUnwritableResourceFileIsReportedThroughTheServicesAndKept) {
    Ide->OpenForm(MainForm, "fMain");
    // The scripted UI answers each message box with a queued result; the services report errors
    // through it instead of throwing.
    lx::test::TScriptedHostUI ui;
    Dir.Write("proj/Demo.lxres", "short");
    ui.Expect(host::TMsgResult::Ok);
    TXMLAppData data;
    EXPECT_FALSE(XMLAppServer().ReadDataFromResource(data));
    EXPECT_FALSE(data.XMLAppExists);
    // The damaged file is reported and left as it was, not repaired or replaced.
    EXPECT_EQ(lx::test::TempDir::Read(W()), "short");
    // The working file cannot be replaced: its name is taken by a folder.
    fs::remove(W());
    // The working file's name is taken by a folder with content inside, so the write cannot
    // replace it. The failure is reported and the folder survives.
    fs::create_directories(W() + "/x");
    ui.Expect(host::TMsgResult::Ok);
    EXPECT_NO_THROW(DesignServices().WriteDataToResFile(Block(MainForm)));
    EXPECT_TRUE(fs::is_directory(W()));
    // One message is expected per failure, and the first is an error naming the resource file.
    // Pending 0 shows both queued answers were used.
    ASSERT_EQ(ui.Questions().size(), 2u);
    EXPECT_EQ(ui.Questions()[0].Kind, host::TMsgKind::Error);
    EXPECT_TRUE(ui.Questions()[0].Text.contains("Demo.lxres"));
    EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(IdeTest, LifeOfTheResourceFiles) {
    Ide->OpenForm(MainForm, "fMain");
    // Saved: the saved copy equals the working file.
    ASSERT_TRUE(WriteToResFile(Block(MainForm)));
    // Applying copies the working file to the saved copy.
    ApplyResFile();
    EXPECT_EQ(lx::test::TempDir::Read(S()), lx::test::TempDir::Read(W()));
    // Changed, then closed without saving: back to the saved copy.
    const std::string saved = lx::test::TempDir::Read(S());
    ASSERT_TRUE(WriteToResFile(Block(OptionsForm)));
    EXPECT_NE(lx::test::TempDir::Read(W()), saved);
    // Rolling back restores the working file from the saved copy.
    RollBackResFile();
    EXPECT_EQ(lx::test::TempDir::Read(W()), saved);
    // A project whose block names an existing unit keeps its files, also
    // when the unit is named relative to the project.
    ClearUnsetResFile(Project);
    EXPECT_TRUE(fs::exists(W()));
    EXPECT_TRUE(fs::exists(S()));
    // The unit here is relative, "forms/fMain.ui", and it is expected to resolve against the
    // project's folder, so the files are still kept.
    WriteToResFile(W(), Block("forms/fMain.ui"));
    ClearUnsetResFile(Project);
    EXPECT_TRUE(fs::exists(W()));

    struct Case {
        const char* what;
        bool projectExists;
        std::string unit;
    } cases[] = {{"never saved project", false, MainForm},
                 {"no application unit", true, ""},
                 {"application unit gone", true, Dir.File("proj/forms/gone.ui")}};
    // Each case writes both files first and then expects ClearUnsetResFile to delete both: the
    // project file is not on disk, the block names no unit, or the unit it names does not exist.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string project =
            Dir.File(c.projectExists ? "proj/Demo.lxproj" : "proj/New.lxproj");
        WriteToResFile(GetLexivaneResFileName(project, true), Block(c.unit));
        WriteToResFile(GetLexivaneResFileName(project, false), Block(c.unit));
        ClearUnsetResFile(project);
        EXPECT_FALSE(fs::exists(GetLexivaneResFileName(project, true)));
        EXPECT_FALSE(fs::exists(GetLexivaneResFileName(project, false)));
    }
}

TEST_F(IdeTest, ProjectFileNamesAndTheProgramItBuilds) {
    // With no form open there is no active project, and the program name is empty.
    EXPECT_EQ(GetProjectExeFileName(), "");
    Ide->OpenForm(MainForm, "fMain");
    EXPECT_EQ(GetLexivaneResFileName(true), W());
    EXPECT_EQ(GetLexivaneResFileName(false), S());
    // The temporary resource file has the fixed name Lexivane.res in the project's folder, not a
    // name taken from the project.
    EXPECT_EQ(GetLexivaneTemporaryResFileName(Project), Dir.File("proj/Lexivane.res"));
    // A relative output folder is taken from the project's folder and made full.
    EXPECT_EQ(GetProjectExeFileName(), Dir.File("out/bin/demo"));
    Ide->GetActiveProject()->ProjectOptions()->SetOptionValue("OutputDir", "");
    // Setting an option marks the options modified. An empty output folder falls back to the
    // project's own folder.
    EXPECT_TRUE(Ide->GetActiveProject()->ProjectOptions()->GetModified());
    EXPECT_EQ(GetProjectExeFileName(), Dir.File("proj/demo"));
    // An absolute output folder is used as it is.
    Ide->GetActiveProject()->ProjectOptions()->SetOptionValue("OutputDir", Dir.File("abs"));
    EXPECT_EQ(DesignServices().GetProjectExeFileName(), Dir.File("abs/demo"));
}

TEST_F(IdeTest, ProjectStructure) {
    std::vector<std::string> units{"stale"};
    // With no project, the stale entry is cleared and the vector is left empty. The two relation
    // queries then return 1, the value they also give for files outside an open project.
    GetProjectUnits(units);
    EXPECT_TRUE(units.empty());
    EXPECT_EQ(GetUnitRelation(Project), 1);
    EXPECT_EQ(GetModuleOwn(MainForm), 1);

    Ide->OpenForm(OptionsForm, "fOptions");
    GetProjectUnits(units);
    // The list is the project file, then every form in project order, though only fOptions was
    // opened.
    EXPECT_THAT(units, testing::ElementsAre(Project, MainForm, OptionsForm));
    std::string upper = Project;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // GetUnitRelation compares full paths without regard to letter case: the upper-cased project
    // path still gives 0, while the same file name in another folder gives 1.
    EXPECT_EQ(GetUnitRelation(upper), 0);
    EXPECT_EQ(DesignServices().GetUnitRelation(MainForm), 0);
    EXPECT_EQ(GetUnitRelation(Dir.File("elsewhere/fMain.ui")), 1);
    // GetModuleOwn compares names without folder, letter case significant.
    EXPECT_EQ(DesignServices().GetModuleOwn(Dir.File("elsewhere/fMain.ui")), 0);
    EXPECT_EQ(GetModuleOwn("FMAIN.UI"), 1);
    QObject form;
    form.setObjectName("FMAIN");
    // Matching a form object to its unit ignores case: the object name FMAIN finds fMain's form
    // file.
    EXPECT_EQ(DesignServices().GetUnitFileName(&form), MainForm);
    // A component on the form: the unit of its form.
    QObject component(&form);
    component.setObjectName("lxApp");
    EXPECT_EQ(GetUnitFileName(&component), MainForm);
    // The component's unit follows its parent form. Once the form's name matches no unit in the
    // project, the result is empty.
    form.setObjectName("fOther");
    EXPECT_EQ(GetUnitFileName(&component), "");
}

TEST_F(IdeTest, HostNotifiesTheProjectAroundItsFirstAndLastForm) {
    struct Recorder : TNotifierObject {
        std::vector<std::string> events;
        // Each event is logged as the numeric notification code and the file name without its
        // folder.
        void FileNotification(TOTAFileNotification code, const std::string& f, bool&) override {
            events.push_back(std::to_string(static_cast<int>(code)) + " " +
                             fs::path(f).filename().string());
        }
    } rec;
    const int index = Ide->AddNotifier(&rec);
    Ide->OpenForm(MainForm, "fMain");
    Ide->OpenForm(OptionsForm, "fOptions");
    Ide->CloseForm(MainForm);
    Ide->CloseForm(OptionsForm);
    // Code 1 is expected on opening and 2 on closing. The project is opened before its first form
    // and closed after its last, and afterwards there is no active project.
    EXPECT_THAT(rec.events, testing::ElementsAre("1 Demo.lxproj", "1 fMain.ui", "1 fOptions.ui",
                                                 "2 fMain.ui", "2 fOptions.ui", "2 Demo.lxproj"));
    EXPECT_EQ(Ide->GetActiveProject(), nullptr);
    // The notifier is removed by the index AddNotifier returned, before the recorder on the stack
    // goes out of scope.
    Ide->RemoveNotifier(index);
}

TEST_F(IdeTest, AllowedPropertyNamesFromTheConfigurationFile) {
    EXPECT_EQ(GetCFGFileName(), Dir.File("ide/lib/LXStd.cfg"));
    std::vector<std::string> names;
    // With no configuration file written yet, the call returns 1 and fills in the default names,
    // more than ten of them, beginning with Caption.
    EXPECT_EQ(DesignServices().UseAllowedPropNamesList(names), 1);
    EXPECT_GT(names.size(), 10u);
    EXPECT_EQ(names.front(), "Caption");
    // The install wizard's answers alone keep the default names.
    const std::vector<std::string> defaults = names;
    // A file holding only the Components section has no filter, so the defaults are kept.
    Dir.Write("ide/lib/LXStd.cfg", "[Components]\nPalletePage=Glotrix\nToolBar=editToolBar\n");
    UseAllowedPropNamesList(names);
    EXPECT_EQ(names, defaults);
    // An empty props entry still succeeds and gives an empty list, unlike a missing section.
    Dir.Write("ide/lib/LXStd.cfg", "[Filter]\nprops=\n");
    EXPECT_TRUE(UseAllowedPropNamesList(names));
    EXPECT_TRUE(names.empty());
    // A comma-separated list gives the names in order, without the separators.
    Dir.Write("ide/lib/LXStd.cfg", "[Filter]\nprops=text,windowTitle\n");
    UseAllowedPropNamesList(names);
    EXPECT_THAT(names, testing::ElementsAre("text", "windowTitle"));
}

TEST_F(IdeTest, RegistrationPalettePagesAndToolBars) {
    Dir.Write("ide/lib/LXStd.cfg", "[Components]\nPalletePage=Glotrix\n");
    // The four component classes are registered on the page named in the configuration file, in
    // this order.
    Register();
    using P = std::pair<std::string, std::string>;
    EXPECT_THAT(Ide->Registered,
                testing::ElementsAre(P{"Glotrix", "TLXApp"}, P{"Glotrix", "TLXForm"},
                                     P{"Glotrix", "TLXResource"}, P{"Glotrix", "TLXWebApp"}));
    std::vector<std::string> pages;
    ASSERT_TRUE(GetPalettePages(pages));
    EXPECT_THAT(pages, testing::Contains("Glotrix"));
    Dir.Write("ide/lib/LXStd.cfg", "[Components]\nPalletePage=Mine\nToolBar=formToolBar\n");
    // After the file is rewritten, the new page and tool bar names come back without calling
    // Register again.
    EXPECT_EQ(DesignServices().GetPalletePage(), "Mine");
    EXPECT_EQ(GetToolBar(), "formToolBar");

    // With toolsToolBar hidden, GetToolBars is expected to return false, clear canAdd and set the
    // default index to 1. It gives four names: the first is "file" and the third starts with
    // "tools - ".
    Ide->GetToolBar("toolsToolBar")->hide();
    std::vector<std::string> bars;
    bool canAdd = true;
    int def = -1;
    EXPECT_FALSE(GetToolBars(bars, canAdd, def));
    EXPECT_FALSE(canAdd);
    EXPECT_EQ(def, 1);
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[0], "file");
    EXPECT_THAT(bars[2], testing::StartsWith("tools - "));
    // Index 3 gives the tool bar named in the configuration file; an index past the last gives an
    // empty name.
    EXPECT_EQ(GetToolBarNameByIndex(3), "formToolBar");
    EXPECT_EQ(GetToolBarNameByIndex(4), "");
}

TEST_F(IdeTest, UserTextsInBothLanguages) {
    // The language packs are found next to the test data folder named by LX_TEST_DATA.
    const std::string langDir = std::string(std::getenv("LX_TEST_DATA")) + "/../ide/lang";
    platform::TRegistry reg;
    // Before lang_dir is set in the registry, even a known key gives an empty text.
    EXPECT_EQ(GetUserVariable("sEditFormRes"), "");
    ASSERT_TRUE(reg.WriteString(platform::TRootKey::HKEY_LOCAL_MACHINE,
                                "SOFTWARE\\GLOTRIX\\COMPONENTS", "lang_dir", langDir));
    // With no language chosen under the shared key, the RUS.lng pack in lang_dir is used.
    EXPECT_EQ(DesignServices().GetLXCompLangName(), langDir + "/RUS.lng");
    EXPECT_EQ(GetUserVariable("sEditFormRes"), "Локализовать свойства формы...");
    // Writing ENU.lng under the shared key switches the texts to that pack, and an unknown key
    // still gives an empty text.
    ASSERT_TRUE(reg.WriteString(platform::TRootKey::HKEY_LOCAL_MACHINE, "SOFTWARE\\GLOTRIX\\SHARED",
                                "lang", "ENU.lng"));
    EXPECT_EQ(GetUserVariable("sEditFormRes"), "Localise Form Properties...");
    EXPECT_EQ(GetUserVariable("noSuchKey"), "");
    // Every key the package's parts name is in both packs.
    for (const char* lang : {"RUS.lng", "ENU.lng"}) {
        reg.WriteString(platform::TRootKey::HKEY_LOCAL_MACHINE, "SOFTWARE\\GLOTRIX\\SHARED", "lang",
                        lang);
        for (const char* key : {"sEditFormRes",
                                "sShowFilter",
                                "sEditResource",
                                "sRefreshResource",
                                "sRefreshComplete",
                                "sRefreshFalse",
                                "sEditLanguagesList",
                                "sAddComponent",
                                "sSelectFolder",
                                "sXMLFormFNNotAvailableQ",
                                "sXMLFormFNNotAvailable",
                                "sXMLResFNNotAvailableQ",
                                "sXMLResFNNotAvailable",
                                "sAccessViolation",
                                "sWriteViolation",
                                "sIOError",
                                "sLangauagesNone",
                                "rsHiddenMark",
                                "rsDeletePropQ",
                                "rsFilterProgress",
                                "rsPropName",
                                "rsVarName",
                                "rsPseudonym",
                                "rsPropType",
                                "rsDefValue",
                                "rsPackValue",
                                "rsRSIndex",
                                "rsXMLIndex",
                                "rsUnitName",
                                "msdComponentNameChanged",
                                "sBuildFailed",
                                "sResLoadError",
                                "sPropPackFolder",
                                "sPropCurrentPack",
                                "sPropFileName",
                                "sPropPseudonymes",
                                "sPropAbout",
                                "sRenameKeptPseudonym",
                                "rsIWHeader1",
                                "rsIWSubHeader1",
                                "rsIWHeader2",
                                "rsIWSubHeader2",
                                "rsIWHeader3",
                                "rsIWSubHeader3",
                                "rsIWHeader4",
                                "rsIWSubHeader4"})
            EXPECT_NE(GetUserVariable(key), "") << lang << " " << key;
    }
}

} // namespace
