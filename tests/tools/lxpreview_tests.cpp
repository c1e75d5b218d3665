// lxpreview from the outside: every test starts the built executable on the
// offscreen platform, with the program folder in its own temporary folder, and
// looks at exit status, standard output, standard error and the files it writes.

#include "engine/uEngine.h"
#include "platform/CodePage.h"
#include "support/TempDir.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using lx::test::TempDir;
namespace fs = std::filesystem;

struct TResult {
    int Code = -1;
    std::string Out, Err;
};

// Runs lxpreview with `args`; standard output and error go to files in `dir`,
// standard input is /dev/null. The program folder is `dir` (no lang/ folder,
// so an application component on a form finds no packs), and the platform is
// offscreen.
TResult RunProgram(const TempDir& dir, const std::string& program,
                   const std::vector<std::string>& args) {
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string_view v(*e);
        if (v.rfind("LX_APP_DIR=", 0) != 0 && v.rfind("QT_QPA_PLATFORM=", 0) != 0)
            envStore.emplace_back(v);
    }
    envStore.push_back("LX_APP_DIR=" + dir.Path() + "/");
    envStore.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string outFile = dir.File("run.out"), errFile = dir.File("run.err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    TResult r;
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "posix_spawn: " << rc;
        return r;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.Out = TempDir::Read(outFile);
    r.Err = TempDir::Read(errFile);
    return r;
}

TResult RunLxpreview(const TempDir& dir, const std::vector<std::string>& args) {
    return RunProgram(dir, LXPREVIEW_PATH, args);
}

std::string Utf8(const std::u16string& s) {
    return lx::platform::Utf16ToUtf8(s);
}

// "path = value" lines of --dump by path.
std::map<std::string, std::string> ParseDump(const std::string& out) {
    std::map<std::string, std::string> lines;
    std::size_t pos = 0;
    while (pos < out.size()) {
        const auto end = out.find('\n', pos);
        const std::string line = out.substr(pos, end - pos);
        pos = end == std::string::npos ? out.size() : end + 1;
        const auto eq = line.find(" = ");
        if (eq == std::string::npos) {
            ADD_FAILURE() << "not a dump line: " << line;
            continue;
        }
        lines[line.substr(0, eq)] = line.substr(eq + 3);
    }
    return lines;
}

// The variables of a pack under `root`, by '.' path.
std::map<std::string, std::string> PackTexts(const std::string& file, const std::string& root) {
    lx::TXMLTreeItem pack;
    pack.OpenFromFile(file);
    pack.SetTreeSeparator('.');
    std::map<std::string, std::string> texts;
    pack.ForEach([&](lx::TTree* n) {
        const std::string path = n->GetFullName();
        if (n->GetCount() == 0 && path.rfind(root + ".", 0) == 0)
            texts[path] = Utf8(static_cast<lx::TXMLTreeItem*>(n)->GetText());
    });
    return texts;
}

std::string DemoFile(const std::string& name) {
    const char* data = std::getenv("LX_TEST_DATA");
    return (fs::path(data ? data : ".") / ".." / "examples" / "demoapp" / name).string();
}

// The realistic forms of tests/tools/forms, one per feature.
std::string FormFile(const std::string& name) {
    const char* data = std::getenv("LX_TEST_DATA");
    return (fs::path(data ? data : ".") / "tools" / "forms" / name).string();
}

std::string SourceFile(const std::string& name) {
    const char* data = std::getenv("LX_TEST_DATA");
    return (fs::path(data ? data : ".") / ".." / name).string();
}

// A form lxpreview has never seen: fProbe with a label, a button in a group
// box, a combo box and tabs; as a plain widget without a form component, with
// one of its own, or as a main window whose component sits in the central
// widget (where Designer puts it).
enum class TProbeKind { Plain, OwnComponent, MainWindow };

const std::map<std::string, std::string> kProbeTexts = {
    {"fProbe.windowTitle", "Probe"},          {"fProbe.lblHello.text", "Hello"},
    {"fProbe.grpBox.title", "Box"},           {"fProbe.btnGo.text", "&Go"},
    {"fProbe.btnGo.toolTip", "Start it"},     {"fProbe.cbxPick.Items.0.text", "red"},
    {"fProbe.cbxPick.Items.1.text", "green"}, {"fProbe.tabs.Tabs.0.text", "One"},
    {"fProbe.tabs.Tabs.1.text", "Two"},
};

std::string ProbeForm(TProbeKind kind) {
    auto t = [](const char* path) {
        std::string v = kProbeTexts.at(path);
        std::string x;
        for (char c : v)
            x += c == '&' ? std::string("&amp;") : std::string(1, c);
        return "<string>" + x + "</string>";
    };
    std::string content = R"(<layout class="QVBoxLayout" name="lay">
<item><widget class="QLabel" name="lblHello"><property name="text">)" +
                          t("fProbe.lblHello.text") + R"(</property></widget></item>
<item><widget class="QGroupBox" name="grpBox"><property name="title">)" +
                          t("fProbe.grpBox.title") + R"(</property>
 <layout class="QHBoxLayout" name="layBox"><item><widget class="QPushButton" name="btnGo">
  <property name="text">)" +
                          t("fProbe.btnGo.text") + R"(</property><property name="toolTip">)" +
                          t("fProbe.btnGo.toolTip") + R"(</property>
 </widget></item></layout></widget></item>
<item><widget class="QComboBox" name="cbxPick">
 <item><property name="text">)" +
                          t("fProbe.cbxPick.Items.0.text") +
                          R"(</property></item>
 <item><property name="text">)" +
                          t("fProbe.cbxPick.Items.1.text") +
                          R"(</property></item>
</widget></item>
<item><widget class="QTabWidget" name="tabs">
 <widget class="QWidget" name="tabOne"><attribute name="title">)" +
                          t("fProbe.tabs.Tabs.0.text") + R"(</attribute></widget>
 <widget class="QWidget" name="tabTwo"><attribute name="title">)" +
                          t("fProbe.tabs.Tabs.1.text") + R"(</attribute></widget>
</widget></item>
</layout>)";
    const std::string component = R"(<widget class="lx::TLXForm" name="lxOwn"/>)";
    const std::string custom = R"(<customwidgets><customwidget><class>lx::TLXForm</class>
<extends>QWidget</extends><header>runtime/uLexivane.h</header></customwidget></customwidgets>)";
    const std::string title =
        "<property name=\"windowTitle\">" + t("fProbe.windowTitle") + "</property>";
    std::string body;
    switch (kind) {
    case TProbeKind::Plain:
        body = R"(<widget class="QWidget" name="fProbe">)" + title + content + "</widget>";
        break;
    case TProbeKind::OwnComponent:
        body = R"(<widget class="QWidget" name="fProbe">)" + title + content + component +
               "</widget>" + custom;
        break;
    case TProbeKind::MainWindow:
        body = R"(<widget class="QMainWindow" name="fProbe">)" + title +
               R"(<widget class="QWidget" name="central">)" + content + component +
               "</widget></widget>" + custom;
        break;
    }
    return R"(<?xml version="1.0" encoding="UTF-8"?><ui version="4.0"><class>fProbe</class>)" +
           body + "</ui>\n";
}

// The test's translation of a text: non-ASCII, so that UTF-8 output shows.
std::string Translated(const std::string& text) {
    return "«" + text + "» на русском";
}

// A UTF8 pack with the given '.' paths and values.
void WritePack(const std::string& file, unsigned lcid,
               const std::map<std::string, std::string>& texts) {
    lx::TXMLTreeItem pack;
    pack.SetEncoding(lx::TPackEncoding::UTF8);
    pack.SetLCID(lcid);
    pack.SetTreeSeparator('.');
    for (const auto& [path, value] : texts)
        static_cast<lx::TXMLTreeItem*>(pack.AddGlobalItem(path))
            ->SetText(lx::platform::Utf8ToUtf16(value));
    pack.SetTreeSeparator('_');
    pack.SaveToFile(file);
}

class Lxpreview : public ::testing::Test {
protected:
    TempDir Dir;
};

} // namespace

// The demo's forms show the texts of its packs: the English pack is what the
// forms say themselves, and --pack applies a translation to every text,
// including the main window's central widget and its collections.
TEST_F(Lxpreview, DumpsTheDemoFormsInEveryLanguage) {
    struct TForm {
        const char* File;
        const char* Root;
    };
    const TForm forms[] = {
        {"fMain.ui", "fMain"}, {"fOptions.ui", "fOptions"}, {"AddressFrame.ui", "AddressFrame"}};
    for (const auto& f : forms) {
        for (const char* pack : {"", "RUS.lng", "DEU.lng"}) {
            SCOPED_TRACE(std::string(f.File) + " " + pack);
            std::vector<std::string> args{DemoFile(f.File), "--dump"};
            if (*pack)
                args.insert(args.end(), {"--pack", DemoFile(std::string("lang/") + pack)});
            const TResult r = RunLxpreview(Dir, args);
            ASSERT_EQ(r.Code, 0) << r.Err;
            const auto dump = ParseDump(r.Out);
            const auto expected =
                PackTexts(DemoFile(std::string("lang/") + (*pack ? pack : "ENU.lng")), f.Root);
            ASSERT_GT(expected.size(), 5u);
            for (const auto& [path, value] : expected) {
                const auto it = dump.find(path);
                if (it == dump.end())
                    ADD_FAILURE() << path << " is not in the dump";
                else
                    EXPECT_EQ(it->second, value) << path;
            }
        }
    }
}

TEST_F(Lxpreview, DumpsAndTranslatesAFormItHasNeverSeen) {
    std::map<std::string, std::string> translations;
    for (const auto& [path, value] : kProbeTexts)
        translations[path] = Translated(value);
    const std::string pack = Dir.File("probe.lng");
    WritePack(pack, 1049, translations);

    const std::pair<TProbeKind, const char*> kinds[] = {{TProbeKind::Plain, "plain"},
                                                        {TProbeKind::OwnComponent, "own component"},
                                                        {TProbeKind::MainWindow, "main window"}};
    for (const auto& [kind, name] : kinds) {
        SCOPED_TRACE(name);
        const std::string form = Dir.Write("probe.ui", ProbeForm(kind));
        for (const bool translated : {false, true}) {
            std::vector<std::string> args{form, "--dump"};
            if (translated)
                args.insert(args.end(), {"--pack", pack});
            const TResult r = RunLxpreview(Dir, args);
            ASSERT_EQ(r.Code, 0) << r.Err;
            const auto dump = ParseDump(r.Out);
            const auto& expected = translated ? translations : kProbeTexts;
            for (const auto& [path, value] : expected) {
                const auto it = dump.find(path);
                if (it == dump.end())
                    ADD_FAILURE() << path << " is not in the dump";
                else
                    EXPECT_EQ(it->second, value) << path;
            }
            // The form components, lxpreview's own included, are no texts.
            for (const auto& [path, value] : dump)
                EXPECT_EQ(path.find(".lx"), std::string::npos) << path;
        }
    }
}

// Designer's default names hold '_' ("label_2"); pack files split names at
// '_', and --pack still reaches every widget, beside a plain "label".
TEST_F(Lxpreview, AppliesPacksToNamesWithUnderscores) {
    const std::string form = Dir.Write("under.ui", R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>fUnder</class><widget class="QWidget" name="fUnder">
<layout class="QVBoxLayout" name="verticalLayout">
<item><widget class="QLabel" name="label"><property name="text"><string>plain</string></property></widget></item>
<item><widget class="QLabel" name="label_2"><property name="text"><string>second</string></property></widget></item>
<item><widget class="QLabel" name="label_3"><property name="text"><string notr="true">host</string></property></widget></item>
<item><widget class="QPushButton" name="pushButton_3"><property name="text"><string>push</string></property></widget></item>
<item><widget class="QGroupBox" name="groupBox_4"><property name="title"><string>group</string></property>
 <layout class="QHBoxLayout" name="horizontalLayout_2"><item><widget class="QLabel" name="label_total_sum">
 <property name="text"><string>sum</string></property></widget></item></layout></widget></item>
</layout></widget></ui>
)");
    const std::map<std::string, std::string> texts = {
        {"fUnder.label.text", "plain"},         {"fUnder.label_2.text", "second"},
        {"fUnder.pushButton_3.text", "push"},   {"fUnder.groupBox_4.title", "group"},
        {"fUnder.label_total_sum.text", "sum"},
    };
    std::map<std::string, std::string> translations;
    for (const auto& [path, value] : texts)
        translations[path] = Translated(value);
    // An older pack may hold a text Designer marks notr: it is no text of the
    // form's any more (not dumped), and it does not keep the others from applying.
    translations["fUnder.label_3.text"] = Translated("host");
    const std::string pack = Dir.File("under.lng");
    WritePack(pack, 1049, translations);

    const TResult r = RunLxpreview(Dir, {form, "--pack", pack, "--dump"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    std::string out = r.Out;
    for (const auto& [path, value] : texts) {
        const std::string line = " = " + Translated(value) + "\n";
        EXPECT_NE(out.find(line), std::string::npos) << path << " not translated:\n" << out;
        EXPECT_EQ(out.find(" = " + value + "\n"), std::string::npos) << path << ":\n" << out;
    }
}

TEST_F(Lxpreview, SavePackWritesTheFormsTexts) {
    const std::string form = Dir.Write("probe.ui", ProbeForm(TProbeKind::MainWindow));

    // A new pack: UTF8, exactly the form's texts (empty ones aside).
    const std::string fresh = Dir.File("fresh.lng");
    TResult r = RunLxpreview(Dir, {form, "--save-pack", fresh});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    {
        lx::TXMLTreeItem pack;
        ASSERT_TRUE(pack.OpenFromFile(fresh));
        EXPECT_EQ(pack.GetEncoding(), lx::TPackEncoding::UTF8);
    }
    std::map<std::string, std::string> saved;
    for (const auto& [path, value] : PackTexts(fresh, "fProbe"))
        if (!value.empty())
            saved[path] = value;
    EXPECT_EQ(saved, kProbeTexts);

    // An existing pack keeps its language and the other forms' texts; the
    // form's old texts give way to what it holds now, translated by --pack.
    std::map<std::string, std::string> translations;
    for (const auto& [path, value] : kProbeTexts)
        translations[path] = Translated(value);
    const std::string pack = Dir.File("probe.lng");
    WritePack(pack, 1049, translations);
    const std::string existing = Dir.File("existing.lng");
    WritePack(existing, 1031, {{"fOther.btnOK.text", "Weiter"}, {"fProbe.gone.text", "alt"}});
    r = RunLxpreview(Dir, {form, "--pack", pack, "--save-pack", existing});
    ASSERT_EQ(r.Code, 0) << r.Err;
    lx::TXMLTreeItem back;
    back.OpenFromFile(existing);
    back.SetTreeSeparator('.');
    EXPECT_EQ(back.GetLCID(), 1031u);
    EXPECT_EQ(Utf8(back.GetItemValue_("fOther.btnOK.text")), "Weiter");
    EXPECT_EQ(back.GetItem_F("fProbe.gone"), nullptr);
    for (const auto& [path, value] : translations)
        EXPECT_EQ(Utf8(back.GetItemValue_(path)), value) << path;
}

TEST_F(Lxpreview, ScreenshotIsAPicture) {
    const std::string shot = Dir.File("options.png");
    const TResult r = RunLxpreview(
        Dir, {DemoFile("fOptions.ui"), "--pack", DemoFile("lang/RUS.lng"), "--screenshot", shot});
    ASSERT_EQ(r.Code, 0) << r.Err;
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(shot), "PNG"));
    EXPECT_GT(image.width(), 50);
    EXPECT_GT(image.height(), 50);
    // A rendered form, not an empty canvas: text and frames in several colours.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 4u);
}

// Failures name the file and exit 1; usage errors exit 2; neither writes to
// standard output.
TEST_F(Lxpreview, FailuresAndUsageErrors) {
    const std::string form = Dir.Write("probe.ui", ProbeForm(TProbeKind::Plain));
    const std::string brokenUi =
        Dir.Write("broken.ui", R"(<ui version="4.0"><widget class="QWidget" name="x">)");
    const std::string notUi = Dir.Write("other.ui", "<other/>\n");
    const std::string brokenPack = Dir.Write("broken.lng", "<fProbe><lblHello>x");
    const std::string missingPack = Dir.File("missing.lng");
    struct TCase {
        std::vector<std::string> Args;
        int Code;
        std::string Message; // text that standard error contains
    };
    const TCase cases[] = {
        {{Dir.File("missing.ui")}, 1, Dir.File("missing.ui") + ": no such file"},
        {{brokenUi, "--dump"}, 1, brokenUi + ": not a form"},
        {{notUi}, 1, notUi + ": not a form"},
        {{form, "--pack", missingPack, "--dump"}, 1, missingPack + ": no such file"},
        {{form, "--pack", brokenPack, "--dump"}, 1, brokenPack + ": XML parse error! (at byte "},
        {{form, "--screenshot", Dir.File("no/such/folder/x.png")},
         1,
         Dir.File("no/such/folder/x.png") + ": cannot write the picture"},
        {{form, "--save-pack", Dir.File("no/such/folder/x.lng")},
         1,
         Dir.File("no/such/folder/x.lng") + ": "},
        {{}, 2, "no form given"},
        {{"--dump"}, 2, "no form given"},
        {{form, "--bogus"}, 2, "bad argument '--bogus'"},
        {{form, "--pack"}, 2, "bad argument '--pack'"},
        {{form, "notes.txt"}, 2, "bad argument 'notes.txt'"},
        {{form, form, "--screenshot", Dir.File("x.png")}, 2, "--screenshot takes one form"},
        {{form, "--update-pack"}, 2, "bad argument '--update-pack'"},
        {{form, "--prune"}, 2, "--prune goes with --update-pack"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.Args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        const TResult r = RunLxpreview(Dir, c.Args);
        EXPECT_EQ(r.Code, c.Code) << r.Err;
        EXPECT_NE(r.Err.find("lxpreview: " + c.Message), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
        if (c.Code == 2) {
            EXPECT_NE(r.Err.find("Try 'lxpreview --help'"), std::string::npos) << r.Err;
        }
    }
    const TResult help = RunLxpreview(Dir, {"--help"});
    EXPECT_EQ(help.Code, 0);
    EXPECT_EQ(help.Out.rfind("usage: lxpreview FORM.ui", 0), 0u) << help.Out;
}

// What Qt's lupdate takes from a form is what a Qt program translates: after
// save, pseudo-translation and apply, every one of those strings shows
// translated (accessible names, icon texts, shortcuts, wizard pages, a
// progress bar's format, tree items and table cells, a custom widget's text).
TEST_F(Lxpreview, EveryStringQtTranslatesComesOutTranslated) {
    std::vector<std::string> args{SourceFile("bench/ui-coverage.py"),
                                  "--lxpreview",
                                  LXPREVIEW_PATH,
                                  "--lupdate",
                                  LUPDATE_PATH,
                                  "--require",
                                  "100"};
    for (const char* f : {"AccessibleSearch.ui", "EditorWindow.ui", "ImportWizard.ui",
                          "ItemWidgets.ui", "PromotedWidget.ui", "DesignerNames.ui"})
        args.push_back(FormFile(f));
    for (const char* f : {"fMain.ui", "fOptions.ui", "AddressFrame.ui"})
        args.push_back(DemoFile(f));
    const TResult r = RunProgram(Dir, "/usr/bin/python3", args);
    EXPECT_EQ(r.Code, 0) << r.Out << r.Err;
    EXPECT_NE(r.Out.find("total"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("(100.0 %)\n"), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find("untranslated:"), std::string::npos) << r.Out;
}

// Only what the form stores as translatable becomes translation material:
// notr texts stay the program's, texts Qt derives (a spin box's or a progress
// bar's displayed value, an action's tool tip taken from its text) are left
// out, and a text of a custom widget the loader cannot create is kept.
TEST_F(Lxpreview, OnlyTranslatableStoredTextsAreWritten) {
    struct TCase {
        const char* Form;
        std::vector<std::string> Present, Absent;
    };
    const TCase cases[] = {
        {"ImportWizard.ui",
         {"ImportWizard.pageSource.subTitle", "ImportWizard.barImport.format",
          "ImportWizard.spnBatch.suffix"},
         {"ImportWizard.spnBatch.text", "ImportWizard.dteSince.text", "ImportWizard.barImport.text",
          "ImportWizard.spnLimit.text", "ImportWizard.spnBatch.toolTip"}},
        {"EditorWindow.ui",
         {"EditorWindow.actionSave.iconText", "EditorWindow.actionSave.shortcut",
          "EditorWindow.actionQuit.toolTip"},
         {"EditorWindow.actionSave.toolTip", "EditorWindow.actionWrap.toolTip",
          "EditorWindow.edtText.plainText"}},
        {"AccessibleSearch.ui",
         {"SearchPanel.edtFind.accessibleDescription", "SearchPanel.btnNext.accessibleName"},
         {"SearchPanel.chkCase.styleSheet", "SearchPanel.edtFind.inputMask",
          "SearchPanel.edtFind.text"}},
        {"ItemWidgets.ui",
         {"LibraryDialog.lstShelves.Items.1.statusTip", "LibraryDialog.tblLoans.Cells.3.toolTip"},
         {"LibraryDialog.lstShelves.Items.2.text"}},
        {"PromotedWidget.ui", {"ColorDialog.wheel.hintText"}, {"ColorDialog.wheel.emptyText"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Form);
        const std::string pack = Dir.File("saved.lng");
        fs::remove(pack);
        const TResult r = RunLxpreview(Dir, {FormFile(c.Form), "--save-pack", pack});
        ASSERT_EQ(r.Code, 0) << r.Err;
        const std::string root =
            std::string(c.Present.front()).substr(0, c.Present.front().find('.'));
        const auto texts = PackTexts(pack, root);
        for (const auto& p : c.Present)
            EXPECT_EQ(texts.count(p), 1u) << p;
        for (const auto& p : c.Absent)
            EXPECT_EQ(texts.count(p), 0u) << p;
    }
    // The custom widget's text keeps its designed value and reaches the
    // widget again from a translated pack.
    const std::string pack = Dir.File("color.lng");
    WritePack(pack, 1049, {{"ColorDialog.wheel.hintText", "Тяните кольцо"}});
    const TResult r = RunLxpreview(Dir, {FormFile("PromotedWidget.ui"), "--pack", pack, "--dump"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(ParseDump(r.Out)["ColorDialog.wheel.hintText"], "Тяните кольцо");
}

namespace {

std::string ReviewFlag(const std::string& dir, const std::string& pack, const std::string& path) {
    const std::string ini = TempDir::Read(dir + "/package.ini");
    const std::string key = "needtochange_" + path + "=";
    const auto section = ini.find("[lpack_" + pack + "]");
    if (section == std::string::npos)
        return "";
    const auto at = ini.find(key, section);
    if (at == std::string::npos)
        return "";
    return ini.substr(at + key.size(), ini.find_first_of("\r\n", at) - at - key.size());
}

} // namespace

// A text holding a literal "&lt;" would read back from a UTF8 pack as "<"
// (a label "{TIME:&lt;format&gt;}" then shows "{TIME:}"): it is refused by
// name, the other texts are written.
TEST_F(Lxpreview, SavePackRefusesATextThePackWouldChange) {
    const std::string pack = Dir.File("clock.lng");
    const TResult r = RunLxpreview(Dir, {FormFile("LiteralEntity.ui"), "--save-pack", pack});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("ClockSettings.lblPattern.text: the text \"Shown as "
                         "{TIME:&lt;format&gt;}\" cannot be stored in UTF8 pack (a literal"),
              std::string::npos)
        << r.Err;
    EXPECT_EQ(r.Err.find("lblSize"), std::string::npos) << r.Err;
    const auto texts = PackTexts(pack, "ClockSettings");
    EXPECT_EQ(texts.count("ClockSettings.lblPattern.text"), 0u);
    EXPECT_EQ(texts.at("ClockSettings.edtPattern.placeholderText"), "for example %H:%M");

    // An HTML pack carries it (the '&' as a numeric reference), and the label
    // shows it unchanged after the pack is applied.
    const std::string html = Dir.File("clock-html.lng");
    lx::TXMLTreeItem empty;
    empty.SetEncoding(lx::TPackEncoding::HTML);
    empty.SaveToFile(html);
    TResult h = RunLxpreview(Dir, {FormFile("LiteralEntity.ui"), "--save-pack", html});
    ASSERT_EQ(h.Code, 0) << h.Err;
    EXPECT_EQ(PackTexts(html, "ClockSettings").at("ClockSettings.lblPattern.text"),
              "Shown as {TIME:&lt;format&gt;}");
    h = RunLxpreview(Dir, {FormFile("LiteralEntity.ui"), "--pack", html, "--dump"});
    ASSERT_EQ(h.Code, 0) << h.Err;
    EXPECT_EQ(ParseDump(h.Out)["ClockSettings.lblPattern.text"], "Shown as {TIME:&lt;format&gt;}");
    EXPECT_EQ(ParseDump(h.Out)["ClockSettings.lblSize.text"], "Schriftgröße");

    // An ANSI pack (code page 1251) can hold neither: both are named.
    const std::string ansi = Dir.File("clock-ansi.lng");
    empty.SetEncoding(lx::TPackEncoding::ANSI);
    empty.SaveToFile(ansi);
    h = RunLxpreview(Dir, {FormFile("LiteralEntity.ui"), "--save-pack", ansi});
    EXPECT_EQ(h.Code, 1);
    EXPECT_NE(h.Err.find("ClockSettings.lblPattern.text: "), std::string::npos) << h.Err;
    EXPECT_NE(h.Err.find("ClockSettings.lblSize.text: the text \"Schriftgröße\" cannot be stored "
                         "in ANSI pack (the pack's code page lacks \"öß\")"),
              std::string::npos)
        << h.Err;
    const auto kept = PackTexts(ansi, "ClockSettings");
    EXPECT_EQ(kept.count("ClockSettings.lblSize.text"), 0u);
    EXPECT_EQ(kept.at("ClockSettings.edtPattern.placeholderText"), "for example %H:%M");
}

// A new pack gets the language of --lcid or of its three-letter name; saving
// over a translated pack names every text it replaces.
TEST_F(Lxpreview, SavePackSetsTheLanguageAndNamesWhatItReplaces) {
    const std::string form = FormFile("AccessibleSearch.ui");
    struct TCase {
        std::string File;
        std::vector<std::string> Extra;
        unsigned Lcid;
    };
    const TCase cases[] = {{Dir.File("DEU.lng"), {}, 1031u},
                           {Dir.File("ENU.lng"), {}, 1033u},
                           {Dir.File("custom.lng"), {"--lcid", "1049"}, 1049u},
                           {Dir.File("custom2.lng"), {}, 0u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        std::vector<std::string> args{form, "--save-pack", c.File};
        args.insert(args.end(), c.Extra.begin(), c.Extra.end());
        const TResult r = RunLxpreview(Dir, args);
        ASSERT_EQ(r.Code, 0) << r.Err;
        lx::TXMLTreeItem pack;
        pack.OpenFromFile(c.File);
        EXPECT_EQ(pack.GetLCID(), c.Lcid);
    }
    const std::string deu = Dir.File("translated.lng");
    WritePack(deu, 1031,
              {{"SearchPanel.btnNext.text", "Weiter"},
               {"SearchPanel.lblFind.text", "Fi&nd:"},
               {"SearchPanel.oldLabel.text", "Alt"}});
    const TResult r = RunLxpreview(Dir, {form, "--save-pack", deu});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Err.find("SearchPanel.btnNext.text: \"Weiter\" replaced by \"Next\""),
              std::string::npos)
        << r.Err;
    EXPECT_NE(r.Err.find("SearchPanel.oldLabel.text: \"Alt\" removed"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("lblFind"), std::string::npos) << r.Err;
}

// After a form changes, --update-pack brings every language along: new texts
// added and marked for review, translations kept, obsolete variables listed
// and removed only with --prune; --check reports the same and fails until the
// pack matches the form.
TEST_F(Lxpreview, UpdatePackAndCheckFollowAChangedForm) {
    const std::string form = FormFile("AccessibleSearch.ui");
    const std::string deu = Dir.File("DEU.lng");
    WritePack(deu, 1031,
              {{"SearchPanel.windowTitle", "Suche"},
               {"SearchPanel.btnNext.text", "Weiter"},
               {"SearchPanel.btnGone.text", "Weg"},
               {"fOther.btnOK.text", "OK"}});
    TResult r = RunLxpreview(Dir, {form, "--check", deu});
    EXPECT_EQ(r.Code, 1) << r.Err;
    EXPECT_NE(r.Out.find(deu + ": missing SearchPanel.edtFind.accessibleName\n"), std::string::npos)
        << r.Out;
    EXPECT_NE(r.Out.find(deu + ": obsolete SearchPanel.btnGone.text\n"), std::string::npos)
        << r.Out;
    EXPECT_NE(r.Out.find(deu + ": 8 missing, 1 obsolete\n"), std::string::npos) << r.Out;

    r = RunLxpreview(Dir, {form, "--update-pack", deu});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find(deu + ": 8 added and marked for review, 1 obsolete (kept"),
              std::string::npos)
        << r.Out;
    auto texts = PackTexts(deu, "SearchPanel");
    EXPECT_EQ(texts.at("SearchPanel.windowTitle"), "Suche");
    EXPECT_EQ(texts.at("SearchPanel.btnNext.text"), "Weiter");
    EXPECT_EQ(texts.at("SearchPanel.edtFind.accessibleName"), "Search text");
    EXPECT_EQ(texts.at("SearchPanel.btnGone.text"), "Weg");
    EXPECT_EQ(ReviewFlag(Dir.Path(), "DEU", "SearchPanel_edtFind_accessibleName"), "true");
    EXPECT_EQ(ReviewFlag(Dir.Path(), "DEU", "SearchPanel_btnNext_text"), "");

    r = RunLxpreview(Dir, {form, "--update-pack", deu, "--prune"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find(deu + ": removed SearchPanel.btnGone.text\n"), std::string::npos) << r.Out;
    texts = PackTexts(deu, "SearchPanel");
    EXPECT_EQ(texts.count("SearchPanel.btnGone.text"), 0u);
    EXPECT_EQ(PackTexts(deu, "fOther").at("fOther.btnOK.text"), "OK");

    r = RunLxpreview(Dir, {form, "--check", deu});
    EXPECT_EQ(r.Code, 0) << r.Out;
    EXPECT_NE(r.Out.find(deu + ": 0 missing, 0 obsolete\n"), std::string::npos) << r.Out;
}

// A Qt program's translations come along: lupdate writes the .ts of the
// forms, a translator fills it (one text unfinished, one left empty), and one
// command makes the pack from it.
TEST_F(Lxpreview, SavePackAdoptsAQtTranslationFile) {
    const std::string form = FormFile("EditorWindow.ui");
    const std::string ts = Dir.File("app_de.ts");
    TResult r = RunProgram(Dir, LUPDATE_PATH, {"-silent", form, "-ts", ts});
    ASSERT_EQ(r.Code, 0) << r.Err;
    std::string content = TempDir::Read(ts);
    const std::map<std::string, std::pair<std::string, bool>> german = {
        {"Notes editor", {"Notizen", true}},
        {"&amp;File", {"&amp;Datei", true}},
        {"&amp;Save the notes", {"Notizen &amp;speichern", true}},
        {"Ctrl+Q", {"Ctrl+B", true}},
        {"Ctrl+S", {"Sichern", true}},
        {"Close the editor", {"Editor schließen", false}},
    };
    std::size_t pos = 0;
    int translated = 0;
    while ((pos = content.find("<source>", pos)) != std::string::npos) {
        const auto end = content.find("</source>", pos);
        const std::string source = content.substr(pos + 8, end - pos - 8);
        const auto tr = content.find("<translation type=\"unfinished\"></translation>", end);
        const auto it = german.find(source);
        if (it != german.end() && tr != std::string::npos) {
            const std::string repl =
                it->second.second
                    ? "<translation>" + it->second.first + "</translation>"
                    : "<translation type=\"unfinished\">" + it->second.first + "</translation>";
            content.replace(tr, 45, repl);
            ++translated;
        }
        pos = end;
    }
    ASSERT_EQ(translated, 6);
    Dir.Write("app_de.ts", content);

    const std::string deu = Dir.File("DEU.lng");
    r = RunLxpreview(Dir, {form, "--save-pack", deu, "--translations", ts});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find("4 finished translations taken, 1 unfinished taken and marked for review, "
                         "9 texts without translation marked for review"),
              std::string::npos)
        << r.Out;
    const auto texts = PackTexts(deu, "EditorWindow");
    EXPECT_EQ(texts.at("EditorWindow.windowTitle"), "Notizen");
    EXPECT_EQ(texts.at("EditorWindow.menuFile.title"), "&Datei");
    EXPECT_EQ(texts.at("EditorWindow.actionSave.text"), "Notizen &speichern");
    EXPECT_EQ(texts.at("EditorWindow.actionQuit.shortcut"), "Ctrl+B");
    // "Sichern" is no key sequence: the designed one stays, for review.
    EXPECT_EQ(texts.at("EditorWindow.actionSave.shortcut"), "Ctrl+S");
    EXPECT_EQ(ReviewFlag(Dir.Path(), "DEU", "EditorWindow_actionSave_shortcut"), "true");
    EXPECT_EQ(texts.at("EditorWindow.actionQuit.toolTip"), "Editor schließen");
    EXPECT_EQ(texts.at("EditorWindow.menuView.title"), "&View");
    EXPECT_EQ(ReviewFlag(Dir.Path(), "DEU", "EditorWindow_actionQuit_toolTip"), "true");
    EXPECT_EQ(ReviewFlag(Dir.Path(), "DEU", "EditorWindow_menuView_title"), "true");
    EXPECT_EQ(ReviewFlag(Dir.Path(), "DEU", "EditorWindow_windowTitle"), "");

    // Applied, the pack shows every translation the .ts has.
    r = RunLxpreview(Dir, {form, "--pack", deu, "--dump"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    auto shown = ParseDump(r.Out);
    EXPECT_EQ(shown["EditorWindow.actionSave.text"], "Notizen &speichern");
    EXPECT_EQ(shown["EditorWindow.actionQuit.shortcut"], "Ctrl+B");
    EXPECT_EQ(shown["EditorWindow.actionQuit.toolTip"], "Editor schließen");
}

// The picture shows the window at the size it was designed with, and a
// promoted sub-form filled in from its own .ui beside the form.
TEST_F(Lxpreview, ScreenshotAtTheDesignedSizeWithSubForms) {
    const std::string shot = Dir.File("editor.png");
    TResult r = RunLxpreview(Dir, {FormFile("EditorWindow.ui"), "--screenshot", shot});
    ASSERT_EQ(r.Code, 0) << r.Err;
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(shot), "PNG"));
    EXPECT_EQ(image.width(), 640);
    EXPECT_EQ(image.height(), 420);

    // A promoted sub-form is filled in from the .ui of its class beside the
    // form, and its own form component translates it with the same pack;
    // without that file the place stays an empty widget.
    const std::string pack = Dir.File("card.lng");
    WritePack(pack, 1031,
              {{"PersonDialog.grpHome.title", "Zuhause"},
               {"ContactCard.lblPhone.text", "Telefonnummer, privat oder dienstlich:"},
               {"ContactCard.lblMail.text", "E-Mail:"}});
    auto render = [&](bool withCard) {
        fs::create_directories(Dir.File(withCard ? "with" : "without"));
        const std::string folder = Dir.File(withCard ? "with" : "without");
        fs::copy_file(FormFile("SubFormHost.ui"), folder + "/SubFormHost.ui",
                      fs::copy_options::overwrite_existing);
        if (withCard)
            fs::copy_file(FormFile("ContactCard.ui"), folder + "/ContactCard.ui",
                          fs::copy_options::overwrite_existing);
        const std::string png = folder + "/shot.png";
        const TResult res = RunLxpreview(
            Dir, {folder + "/SubFormHost.ui", "--pack", pack, "--screenshot", png, "--dump"});
        EXPECT_EQ(res.Code, 0) << res.Err;
        QImage img;
        EXPECT_TRUE(img.load(QString::fromStdString(png), "PNG"));
        return std::make_pair(res, img);
    };
    const auto [plainRun, plain] = render(false);
    const auto [filledRun, filled] = render(true);
    EXPECT_EQ(filled.size(), QSize(360, 220));
    EXPECT_EQ(filledRun.Err.find("unable to create"), std::string::npos) << filledRun.Err;
    EXPECT_EQ(ParseDump(filledRun.Out)["PersonDialog.grpHome.title"], "Zuhause");
    // The long translated label draws many more dark pixels than an empty box.
    auto dark = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += qGray(img.pixel(x, y)) < 160;
        return n;
    };
    EXPECT_GT(dark(filled), dark(plain) + 300);
}

// Designer's names with '_' come back from a pack file split at '_'
// (label_2 as label > 2): saving again, updating and checking still see the
// form's own variables, not missing and obsolete twins.
TEST_F(Lxpreview, PacksOfDesignerNamesStayMatched) {
    const std::string form = FormFile("DesignerNames.ui");
    const std::string pack = Dir.File("DEU.lng");
    TResult r = RunLxpreview(Dir, {form, "--save-pack", pack});
    ASSERT_EQ(r.Code, 0) << r.Err;
    r = RunLxpreview(Dir, {form, "--check", pack});
    EXPECT_EQ(r.Code, 0) << r.Out;
    EXPECT_NE(r.Out.find(pack + ": 0 missing, 0 obsolete\n"), std::string::npos) << r.Out;

    r = RunLxpreview(Dir, {form, "--save-pack", pack});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Err.find("removed"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("replaced"), std::string::npos) << r.Err;

    WritePack(pack, 1031,
              {{"Dialog.label_2.text", "Anschluss:"},
               {"Dialog.tw_tabs.Tabs.0.text", "Erweitert"},
               {"Dialog.pushButton_7.text", "Alt"}});
    r = RunLxpreview(Dir, {form, "--update-pack", pack, "--prune"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find(pack + ": 6 added and marked for review, 1 obsolete removed"),
              std::string::npos)
        << r.Out;
    EXPECT_EQ(r.Out.find("added Dialog.label_2.text"), std::string::npos) << r.Out;
    r = RunLxpreview(Dir, {form, "--pack", pack, "--dump"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    const auto shown = ParseDump(r.Out);
    EXPECT_EQ(shown.at("Dialog.label_2.text"), "Anschluss:");
    EXPECT_EQ(shown.at("Dialog.tw_tabs.Tabs.0.text"), "Erweitert");
    EXPECT_EQ(shown.at("Dialog.pushButton_3.text"), "&Connect");
    r = RunLxpreview(Dir, {form, "--check", pack});
    EXPECT_EQ(r.Code, 0) << r.Out;
}

namespace {

// The checked things of --check-fit's lines "FORM: PATH: message", each as its
// form's file name and its widget (a tab, a combo item or a tool bar action
// counted as its widget).
std::set<std::string> FitSubjects(const std::string& out) {
    std::set<std::string> subjects;
    std::size_t pos = 0;
    while (pos < out.size()) {
        const auto end = out.find('\n', pos);
        const std::string line = out.substr(pos, end - pos);
        pos = end == std::string::npos ? out.size() : end + 1;
        const auto formEnd = line.find(".ui: ");
        const auto pathEnd = line.find(": ", formEnd + 5);
        if (formEnd == std::string::npos || pathEnd == std::string::npos) {
            ADD_FAILURE() << "not a fit line: " << line;
            continue;
        }
        std::string path = line.substr(formEnd + 5, pathEnd - formEnd - 5);
        for (const char* part : {".tab ", ".item ", ".toolBar."})
            if (const auto at = path.find(part); at != std::string::npos)
                path = path.substr(0, at + (std::string(part) == ".toolBar." ? 8 : 0));
        subjects.insert(fs::path(line.substr(0, formEnd + 3)).filename().string() + " " + path);
    }
    return subjects;
}

int RedPixels(const QImage& image) {
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += image.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
    return red;
}

} // namespace

// The forms' own texts fit; a pseudo-translation 40 % longer finds each text
// without room (a label in a fixed-size dialog, an elided label, a
// fixed-width button, tabs, a combo item, tool bar actions, a window that has
// to grow) and nothing else, and marks them in a screenshot.
TEST_F(Lxpreview, CheckFitFindsEveryTextWithoutRoomInAPseudoTranslation) {
    const std::vector<std::string> forms = {FormFile("FitDialog.ui"), FormFile("FitWindow.ui"),
                                            FormFile("FitGrow.ui")};
    const std::string model = Dir.File("ENU.lng"), pseudo = Dir.File("pseudo.lng");
    auto args = [&](const std::string& pack, std::vector<std::string> more) {
        std::vector<std::string> a = forms;
        a.insert(a.end(), {"--pack", pack, "--check-fit"});
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    std::vector<std::string> save = forms;
    save.insert(save.end(), {"--save-pack", model});
    ASSERT_EQ(RunLxpreview(Dir, save).Code, 0);
    ASSERT_EQ(
        RunProgram(Dir, LXPACK_PATH, {"pseudo", model, pseudo, "--accents", "--brackets"}).Code, 0);

    TResult r = RunLxpreview(Dir, args(model, {}));
    EXPECT_EQ(r.Code, 0) << r.Out;
    EXPECT_EQ(r.Out, "");

    r = RunLxpreview(Dir, args(pseudo, {}));
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(
        FitSubjects(r.Out),
        (std::set<std::string>{"FitDialog.ui FitDialog.lblInfo", "FitDialog.ui FitDialog.tabs",
                               "FitDialog.ui FitDialog.lblStatus",
                               "FitDialog.ui FitDialog.btnBrowse", "FitWindow.ui FitWindow.cbxMode",
                               "FitWindow.ui FitWindow.toolBar", "FitGrow.ui FitGrow"}))
        << r.Out;
    EXPECT_NE(r.Out.find("FitGrow: the window grows from 300x60 to "), std::string::npos);
    EXPECT_EQ(r.Out.find("screen"), std::string::npos);

    // A screen narrower than the grown window.
    r = RunLxpreview(
        Dir, {FormFile("FitGrow.ui"), "--pack", pseudo, "--check-fit", "--screen", "320x240"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Out.find("more than the screen's 320x240"), std::string::npos) << r.Out;

    // The screenshot frames what does not fit, and nothing with the model.
    for (const auto& [pack, code] : {std::pair{model, 0}, std::pair{pseudo, 1}}) {
        const std::string shot = Dir.File("fit.png");
        r = RunLxpreview(
            Dir, {FormFile("FitDialog.ui"), "--pack", pack, "--check-fit", "--screenshot", shot});
        EXPECT_EQ(r.Code, code);
        QImage image;
        ASSERT_TRUE(image.load(QString::fromStdString(shot), "PNG"));
        if (code == 0)
            EXPECT_EQ(RedPixels(image), 0);
        else
            EXPECT_GT(RedPixels(image), 4 * (image.width() + image.height()) / 2);
    }
    EXPECT_EQ(RunLxpreview(Dir, {FormFile("FitGrow.ui"), "--screen", "320x240"}).Code, 2);
    EXPECT_EQ(RunLxpreview(Dir, {FormFile("FitGrow.ui"), "--check-fit", "--screen", "wide"}).Code,
              2);
}

// A right-to-left pseudo pack lays the form out mirrored: the dark mark at
// the start of the row moves from the left edge to the right one.
TEST_F(Lxpreview, RightToLeftPseudoPackMirrorsTheLayout) {
    const std::string model = Dir.File("ENU.lng"), rtl = Dir.File("rtl.lng");
    ASSERT_EQ(RunLxpreview(Dir, {FormFile("Mirror.ui"), "--save-pack", model}).Code, 0);
    ASSERT_EQ(RunProgram(Dir, LXPACK_PATH, {"pseudo", model, rtl, "--rtl"}).Code, 0);
    auto darkCentre = [&](const std::string& pack) {
        const std::string shot = Dir.File("mirror.png");
        EXPECT_EQ(
            RunLxpreview(Dir, {FormFile("Mirror.ui"), "--pack", pack, "--screenshot", shot}).Code,
            0);
        QImage image;
        EXPECT_TRUE(image.load(QString::fromStdString(shot), "PNG"));
        long sum = 0, count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 40) {
                    sum += x;
                    ++count;
                }
        EXPECT_GT(count, 200);
        return count ? static_cast<double>(sum) / static_cast<double>(count) / image.width() : 0.5;
    };
    EXPECT_LT(darkCentre(model), 0.3);
    EXPECT_GT(darkCentre(rtl), 0.7);
}
