// The plug-in in a real Qt Designer on the offscreen platform: a test-only
// driver plug-in reports what the package made of an example project's form.
#include "support/TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kEditForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>fEdit</class>
 <widget class="QWidget" name="fEdit">
  <property name="geometry"><rect><x>0</x><y>0</y><width>320</width><height>160</height></rect></property>
  <widget class="QLabel" name="lblHello">
   <property name="geometry"><rect><x>8</x><y>8</y><width>120</width><height>24</height></rect></property>
   <property name="text"><string>Hello!</string></property>
  </widget>
  <widget class="QPushButton" name="btnClose">
   <property name="geometry"><rect><x>8</x><y>40</y><width>120</width><height>24</height></rect></property>
   <property name="text"><string>Close</string></property>
  </widget>
 </widget>
 <resources/>
 <connections/>
</ui>
)";

class DesignerTest : public lx::test::TempDirTest {
protected:
    // Copies the example project (Designer rewrites its record) and opens its form.
    // With edit set, the driver pastes, renames and saves before it reports.
    std::map<std::string, std::string>
    RunDesigner(const std::string& registry, bool edit = false,
                const std::string& formName = "fGreeter.ui",
                const std::map<QString, QString>& extraEnv = {},
                const std::function<void(const fs::path&)>& prepare = {}) {
        // Tests skip on the same check before calling, so an empty report here only stands for a
        // missing Designer when this is called on its own.
        if (!fs::exists(LX_DESIGNER_EXE))
            return {};
        // std::filesystem::copy_file fails when the target already exists, so a second run within
        // one test must first remove this folder, as the other tests do.
        const fs::path project = Dir.File("greeter");
        fs::create_directories(project / "lang");
        for (const char* f :
             {"fGreeter.ui", "greeter.lxproj", "greeter.lxres", "lang/RUS.lng", "lang/ENU.lng"})
            fs::copy_file(fs::path(LX_EXAMPLE_DIR) / f, project / f);
        // Designer pastes only into a container without a layout, which the
        // example's form lacks: the edits use a small form of their own.
        Dir.Write("greeter/fEdit.ui", kEditForm);
        // The callback sees the freshly copied project before Designer starts, so it can rewrite
        // the project record or any other copied file.
        if (prepare)
            prepare(project);
        // An empty registry text still produces a file, and its path is handed to the plug-in
        // through LX_REGISTRY.
        Dir.Write("registry.ini", registry);
        // Answers the install wizard would otherwise ask for when Designer starts.
        fs::create_directories(Dir.File("ide/lib"));
        // The page named here is the widget box category that the driver looks up when it writes
        // the page line of its report.
        Dir.Write("ide/lib/LXStd.cfg", "[Components]\nPalletePage=Glotrix\nToolBar=editToolBar\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString tmp = QString::fromStdString(Dir.Path());
        // The offscreen platform lets Designer run with no display, and the home and XDG folders
        // keep Designer's settings inside the temporary directory, so each run starts from the
        // same state.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_PLUGIN_PATH", LX_PLUGIN_PATH);
        env.insert("HOME", tmp + "/home");
        env.insert("XDG_CONFIG_HOME", tmp + "/home/.config");
        env.insert("XDG_DATA_HOME", tmp + "/home/.local/share");
        env.insert("LX_REGISTRY", tmp + "/registry.ini");
        env.insert("LX_IDE_ROOT", tmp + "/ide");
        // The driver writes its report to the first path and the package logs its notifications to
        // the second; both are read back only after the process has ended.
        env.insert("LX_DSG_DRIVER_OUT", tmp + "/report.txt");
        env.insert("LX_DSG_NOTIFY_LOG", tmp + "/notify.log");
        if (edit)
            env.insert("LX_DSG_DRIVER_EDIT", "1");
        // These are inserted last, so a key given here replaces any value set above it.
        for (const auto& [k, v] : extraEnv)
            env.insert(k, v);
        QProcess designer;
        designer.setProcessEnvironment(env);
        // Designer's standard error is forwarded to the test's own, so its messages appear in the
        // test log.
        designer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A name starting with '/' is taken as a full path; any other name is relative to the
        // copied project, e.g. "fEdit.ui" becomes <tmp>/greeter/fEdit.ui.
        const fs::path form = formName.rfind('/', 0) == 0 ? fs::path(formName) : project / formName;
        designer.start(LX_DESIGNER_EXE, {QString::fromStdString(form.string())});
        EXPECT_TRUE(designer.waitForStarted());
        // The driver ends Designer itself once it has written the report; after 60 seconds the
        // process is killed and reaped, and the report is usually absent then.
        if (!designer.waitForFinished(60000)) {
            designer.kill();
            designer.waitForFinished();
            ADD_FAILURE() << "Designer did not finish";
        }
        std::map<std::string, std::string> report;
        std::ifstream in(Dir.File("report.txt"));
        // Each line is split at its first '=', so "error=a dialog opened: x=y" gives the key
        // "error" with the value "a dialog opened: x=y". Lines without '=' are skipped, and a
        // repeated key keeps its last value.
        for (std::string line; std::getline(in, line);) {
            const auto eq = line.find('=');
            if (eq != std::string::npos)
                report[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return report;
    }

    // The notifications the plug-in heard, one tab-separated line each.
    std::vector<std::string> Notifications() {
        // A missing log gives an empty list, which the order check then reports as a mismatch.
        std::vector<std::string> lines;
        std::ifstream in(Dir.File("notify.log"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

// Runs Designer once per language, with no registry entry and then with one naming the English
// pack, and checks the same report apart from the tool tip's language.
TEST_F(DesignerTest, PluginLoadsWithItsPageTextsProjectAndServices) {
    if (!fs::exists(LX_DESIGNER_EXE))
        GTEST_SKIP() << "Qt Designer is not installed";
    struct Case {
        const char* language;
        std::string registry;
        std::string hint;
    } cases[] = {
        {"Russian by default", "", "Приложение: папка языковых пакетов"},
        {"English when the toolkit's language is English",
         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\GLOTRIX\\SHARED]\nlang=ENU.lng\n",
         "Application: the language pack folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The previous case left its copy of the project behind, and copying onto it would fail.
        fs::remove_all(Dir.File("greeter"));
        auto r = RunDesigner(c.registry);
        ASSERT_FALSE(r.empty()) << "no report from the driver plug-in";
        EXPECT_EQ(r["error"], "");
        // The page lists the package's widget box entries in this exact order, joined by commas.
        EXPECT_EQ(r["page"], "lx::TLXApp,lx::TLXForm,lx::TLXResource,lx::TLXWebApp");
        // rfind with position 0 tests only for a prefix, so the tool tip may go on after the
        // expected hint.
        EXPECT_EQ(r["tooltip.lx::TLXApp"].rfind(c.hint, 0), 0u) << r["tooltip.lx::TLXApp"];
        EXPECT_NE(r["tooltip.lx::TLXWebApp"], "lx::TLXWebApp");
        EXPECT_EQ(r["icon.lx::TLXApp"], "24");
        EXPECT_EQ(r["designstate"], "1");
        // The expected paths are built from the same temporary directory the copy went into, so
        // they compare as full strings.
        const std::string project = Dir.File("greeter/greeter.lxproj");
        const std::string form = Dir.File("greeter/fGreeter.ui");
        EXPECT_EQ(r["project"], project);
        EXPECT_EQ(r["units"], project + "," + form);
        // OutputDir "../../build/default/examples/greeter", from the project's folder.
        EXPECT_EQ(r["exe"],
                  (fs::path(Dir.Path()).parent_path() / "build/default/examples/greeter/lxgreeter")
                      .string());
        EXPECT_EQ(r["moduleown"], "0");
        EXPECT_EQ(r["form"], "fGreeter");
        EXPECT_EQ(r["app.class"], "lx::TLXApp");
        EXPECT_EQ(r["app.visible"], "1");
        EXPECT_EQ(r["app.unit"], form);
        // Only the folder part of the language file is checked, so the file's own name may vary.
        EXPECT_NE(r["langfile"].find("/lxxdsg/lang/"), std::string::npos) << r["langfile"];
        // The application component wrote the project's record with its unit.
        EXPECT_EQ(r["record.read"], "1");
        EXPECT_EQ(r["record.exists"], "1");
        EXPECT_EQ(r["record.unit"], form);
    }
}

// Uses the small edit form, whose paste and rename the driver carries out, then checks the
// notification order and the saved file.
TEST_F(DesignerTest, EditingAFormFiresTheNotificationsInOrder) {
    if (!fs::exists(LX_DESIGNER_EXE))
        GTEST_SKIP() << "Qt Designer is not installed";
    auto r = RunDesigner("", /*edit=*/true, "fEdit.ui");
    ASSERT_FALSE(r.empty()) << "no report from the driver plug-in";
    EXPECT_EQ(r["error"], "");
    // Without the save action the dirty flags and notifications below would mean nothing, so the
    // test stops here.
    ASSERT_EQ(r["saveaction"], "1") << "Designer's save action was not found";
    EXPECT_EQ(r["dirty.before"], "1");
    EXPECT_EQ(r["dirty.after"], "0");
    const std::string pasted = r["pasted"];
    ASSERT_FALSE(pasted.empty()) << "the paste created no widget";
    // A single new name without a comma shows that the paste added exactly one managed widget.
    ASSERT_EQ(pasted.find(','), std::string::npos) << pasted;

    const std::string project = Dir.File("greeter/greeter.lxproj");
    const std::string form = Dir.File("greeter/fEdit.ui");
    std::vector<std::string> events;
    std::size_t firstModified = 0, opened = 0;
    // Modified lines are kept out of the list because their number varies. opened and
    // firstModified hold 1-based positions, 0 meaning not seen: after the two opened lines, a
    // modified line gives firstModified 3, greater than opened's 2.
    for (const std::string& line : Notifications()) {
        if (line == "opened\t" + form)
            opened = events.size() + 1;
        if (line.rfind("modified\t", 0) == 0) {
            EXPECT_EQ(line, "modified\t" + form);
            if (!firstModified)
                firstModified = events.size() + 1;
            continue;
        }
        events.push_back(line);
    }
    // Loading the form announces no component; the paste announces its new
    // widget with both names empty, the rename both names, and each save (the
    // second one of a form already clean) is bracketed by its two notifications.
    const std::vector<std::string> expected = {
        "opened\t" + project,
        "opened\t" + form,
        "component\t" + form + "\tQLabel\t" + pasted + "\t\t",
        "component\t" + form + "\tQPushButton\tbtnQuit\tbtnClose\tbtnQuit",
        "beforesave\t" + form,
        "aftersave\t" + form,
        "beforesave\t" + form,
        "aftersave\t" + form,
    };
    // The whole sequence must match, so an extra, missing or reordered notification fails it.
    EXPECT_EQ(events, expected);
    EXPECT_GT(firstModified, opened) << "the edits marked the form modified after it opened";

    // The second save must have written both edits to the form file itself.
    std::ifstream saved(form);
    const std::string contents{std::istreambuf_iterator<char>(saved), {}};
    EXPECT_NE(contents.find("name=\"btnQuit\""), std::string::npos);
    EXPECT_NE(contents.find("name=\"" + pasted + "\""), std::string::npos);
}

// A form with a form component, and a frame (a container with a form
// component of its own) holding a label.
std::string LocalisedForm(const std::string& pack) {
    // The pack path is spliced into the FileName property of both form components, so the
    // form-level component and the frame's component use the same pack.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>fLocal</class>
 <widget class="QWidget" name="fLocal">
  <property name="geometry"><rect><x>0</x><y>0</y><width>320</width><height>200</height></rect></property>
  <widget class="lx::TLXForm" name="lxForm">
   <property name="geometry"><rect><x>280</x><y>0</y><width>32</width><height>32</height></rect></property>
   <property name="FileName"><string notr="true">)" +
           pack + R"(</string></property>
   <property name="Preview"><bool>false</bool></property>
  </widget>
  <widget class="QLabel" name="lblHello">
   <property name="geometry"><rect><x>8</x><y>8</y><width>120</width><height>24</height></rect></property>
   <property name="text"><string>Hello!</string></property>
  </widget>
  <widget class="QWidget" name="frAddress">
   <property name="geometry"><rect><x>8</x><y>60</y><width>200</width><height>100</height></rect></property>
   <widget class="lx::TLXForm" name="lxFrame">
    <property name="geometry"><rect><x>160</x><y>0</y><width>32</width><height>32</height></rect></property>
    <property name="FileName"><string notr="true">)" +
           pack + R"(</string></property>
    <property name="Preview"><bool>false</bool></property>
   </widget>
   <widget class="QLabel" name="lblStreet">
    <property name="geometry"><rect><x>8</x><y>8</y><width>120</width><height>24</height></rect></property>
    <property name="text"><string>Street</string></property>
   </widget>
  </widget>
 </widget>
 <customwidgets>
  <customwidget><class>lx::TLXForm</class><extends>QWidget</extends><header>runtime/uLexivane.h</header></customwidget>
 </customwidgets>
 <resources/>
 <connections/>
</ui>
)";
}

// Asks the driver for the verbs of the form component and two labels, runs the first verb of
// lblHello, and checks that the pack and its flags file were written.
TEST_F(DesignerTest, TheVerbsAreOfferedWhereALocalisedFormIsFoundAndWriteThePack) {
    if (!fs::exists(LX_DESIGNER_EXE))
        GTEST_SKIP() << "Qt Designer is not installed";
    // The pack does not exist yet; only its folder is created, and the confirmed editor writes the
    // file.
    const std::string pack = Dir.File("solo/lang/RUS.lng");
    fs::create_directories(Dir.File("solo/lang"));
    const std::string form = Dir.Write("solo/fLocal.ui", LocalisedForm(pack));
    // The form's path is absolute, so RunDesigner opens it as is, while the greeter project is
    // still copied beside it.
    auto r = RunDesigner(
        "", false, form,
        {{"LX_DSG_DRIVER_VERBS", "lxForm,lblHello,lblStreet"}, {"LX_DSG_DRIVER_RUN", "lblHello"}});
    ASSERT_FALSE(r.empty()) << "no report from the driver plug-in";
    EXPECT_EQ(r["error"], "");
    EXPECT_EQ(r["verbs.lxForm"].rfind("Локализовать свойства формы...|Фильтр свойств...", 0), 0u)
        << r["verbs.lxForm"];
    EXPECT_EQ(r["verbs.lblHello"], "Добавить компонент в языковой пакет");
    EXPECT_EQ(r["verbs.lblStreet"], "Добавить компонент в языковой пакет");
    // confirmed shows that the watchdog reached the editor while the verb's trigger was still
    // running.
    EXPECT_EQ(r["confirmed"], "1");
    EXPECT_EQ(r["checked"], "1") << "rows: " << r["rows"];
    EXPECT_EQ(r["dirty.after"], "1");
    std::ifstream in(pack);
    const std::string contents{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(contents.find("<lblHello>"), std::string::npos) << contents;
    EXPECT_NE(contents.find("Hello!"), std::string::npos) << contents;
    std::ifstream ini(Dir.File("solo/lang/package.ini"));
    const std::string flags{std::istreambuf_iterator<char>(ini), {}};
    // The flag names the form, the widget and the property that was ticked in the editor.
    EXPECT_NE(flags.find("needtochange_fLocal_lblHello_text=true"), std::string::npos) << flags;

    // A form without a form component offers none of the package's verbs.
    fs::remove(Dir.File("report.txt"));
    // The greeter copy from the first run has to go before RunDesigner copies it again.
    fs::remove_all(Dir.File("greeter"));
    auto plain = RunDesigner("", false, "fEdit.ui", {{"LX_DSG_DRIVER_VERBS", "lblHello"}});
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain["error"], "");
    // An empty value means the label offered no task actions through the extension the driver
    // queries.
    EXPECT_EQ(plain["verbs.lblHello"], "");
}

// The example project with a build of its own: a small CMake project that
// scans the example's sources and compiles their string table into a
// program, so that the build is real, quick, and apart from the tree the
// tests run from.
TEST_F(DesignerTest, TheResourceStringsEditorBuildsTheExampleAndListsItsStrings) {
    // Builds a throwaway copy of the example with a working build command, runs the resource
    // strings verb, and checks the build output, the listed strings and the pack.
    if (!fs::exists(LX_DESIGNER_EXE))
        GTEST_SKIP() << "Qt Designer is not installed";
    const fs::path example(LX_EXAMPLE_DIR);
    const fs::path project = Dir.File("res");
    fs::create_directories(project / "lang");
    for (const char* f :
         {"fGreeter.ui", "main.cpp", "greeter.lxres", "lang/RUS.lng", "lang/ENU.lng"})
        fs::copy_file(example / f, project / f);
    // The component takes the project's own pack (the application's pack
    // folder lies beside a program this small build does not make).
    std::string form = lx::test::TempDir::Read((project / "fGreeter.ui").string());
    const std::string anchor = "<widget class=\"lx::TLXResource\" name=\"lxResource\">";
    ASSERT_NE(form.find(anchor), std::string::npos);
    // The property goes right after the opening tag of the resource component, so it becomes that
    // widget's first property.
    form.insert(form.find(anchor) + anchor.size(),
                "<property name=\"FileName\"><string notr=\"true\">" +
                    (project / "lang/RUS.lng").string() + "</string></property>");
    Dir.Write("res/fGreeter.ui", form);
    // The custom command runs the scanner on the example's main.cpp, producing the string table
    // source and a .drc map in the build folder; the program links them with the runtime library.
    Dir.Write("res/build/CMakeLists.txt", R"(cmake_minimum_required(VERSION 3.16)
project(greeter_strings CXX)
set(table ${CMAKE_BINARY_DIR}/table.cpp)
add_custom_command(OUTPUT ${table} ${CMAKE_BINARY_DIR}/lxgreeter.drc
    COMMAND ${LXRESSCAN} --output ${table} --drc ${CMAKE_BINARY_DIR}/lxgreeter.drc
            ${CMAKE_SOURCE_DIR}/../main.cpp
    DEPENDS ${CMAKE_SOURCE_DIR}/../main.cpp VERBATIM)
add_executable(lxgreeter program.cpp ${table})
target_include_directories(lxgreeter PRIVATE ${LX_SOURCE_DIR})
target_link_libraries(lxgreeter PRIVATE ${LXSTD_LIBRARY})
)");
    // The program does nothing; its build only has to succeed and carry the scanned string table.
    Dir.Write("res/build/program.cpp", "int main() { return 0; }\n");
    // The Build line configures and builds the CMake project into out, which matches OutputDir and
    // Program, and MapFile starts empty so that its restoring can be checked.
    Dir.Write("res/greeter.lxproj",
              std::string("[Project]\nProgram=lxgreeter\nOutputDir=out\nMapFile=\nBuild=cmake -S "
                          "build -B out -G Ninja -DLXRESSCAN=") +
                  LX_RESSCAN + " -DLX_SOURCE_DIR=" + LX_SOURCE_DIR +
                  " -DLXSTD_LIBRARY=" + LXSTD_LIBRARY +
                  " && cmake --build out\n[Units]\nfGreeter=fGreeter.ui;main.cpp\n");
    auto r =
        RunDesigner("", false, (project / "fGreeter.ui").string(),
                    {{"LX_DSG_DRIVER_VERBS", "lxResource"}, {"LX_DSG_DRIVER_RUN", "lxResource"}});
    ASSERT_FALSE(r.empty()) << "no report from the driver plug-in";
    EXPECT_EQ(r["error"], "");
    EXPECT_EQ(r["verbs.lxResource"].rfind("Локализовать ресурсные строки...", 0), 0u)
        << r["verbs.lxResource"];
    EXPECT_EQ(r["confirmed"], "1");
    // The unit tree as the driver walked it, depth first, one item text per entry.
    EXPECT_EQ(r["res.units"], "Project,main.cpp,Share,<Unknown>");
    // Each row is the string's name, then '=', then its text, for the first unit of the project.
    EXPECT_EQ(r["res.rows"], "sCloseHint=Closes the greeter|sHelloHint=The greeter greets you");
    EXPECT_TRUE(fs::exists(project / "out/lxgreeter"));
    // The build's map is the project's, and the option is back as it was.
    EXPECT_TRUE(fs::exists(project / "greeter.drc"));
    std::ifstream lxproj(project / "greeter.lxproj");
    const std::string options{std::istreambuf_iterator<char>(lxproj), {}};
    // The editor may change MapFile for its build, but the record must end up with the empty value
    // it had at the start.
    EXPECT_NE(options.find("MapFile=\n"), std::string::npos) << options;
    EXPECT_EQ(r["dirty.after"], "1");
    // The ticked strings are in the pack the component uses.
    ASSERT_FALSE(r["filename"].empty());
    // The component's FileName may be relative, and is then resolved against the project folder.
    const fs::path pack =
        fs::path(r["filename"]).is_absolute() ? fs::path(r["filename"]) : project / r["filename"];
    std::ifstream in(pack);
    const std::string contents{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(contents.find("Closes the greeter"), std::string::npos) << pack << "\n" << contents;
}

} // namespace

// Runs the driver's preview steps on the example form and checks the settings menu, the language
// box, what a save writes, the language switch and the rebuilt tool bar.
TEST_F(DesignerTest, ThePreviewStaysOutOfTheSavedFormAndTheLanguageBoxSwitchesIt) {
    if (!fs::exists(LX_DESIGNER_EXE))
        GTEST_SKIP() << "Qt Designer is not installed";
    // The program is built into the project's folder, beside its packs.
    auto r = RunDesigner("", false, "fGreeter.ui", {{"LX_DSG_DRIVER_PREVIEW", "1"}},
                         [](const fs::path& project) {
                             // The line is rewritten so the program lands in the project folder,
                             // beside its lang packs, e.g.
                             // "OutputDir=../../build/default/examples/greeter" becomes
                             // "OutputDir=.".
                             const fs::path file = project / "greeter.lxproj";
                             std::string text = lx::test::TempDir::Read(file.string());
                             const auto at = text.find("OutputDir=");
                             // A failed assertion here returns only from this callback;
                             // RunDesigner then goes on with the record unchanged.
                             ASSERT_NE(at, std::string::npos);
                             // The replaced span runs from "OutputDir=" up to the next newline, so
                             // the newline and every line after it stay.
                             text.replace(at, text.find('\n', at) - at, "OutputDir=.");
                             std::ofstream(file) << text;
                         });
    ASSERT_FALSE(r.empty()) << "no report from the driver plug-in";
    EXPECT_EQ(r["error"], "");
    // The menu's mnemonic '&' is stripped by the driver, so the menu title compares as plain text.
    EXPECT_EQ(r["menu"], "Settings/Glotrix settings...");
    EXPECT_EQ(r["wizard"], "Qt Designer - Настройка компонентов Glotrix")
        << "the settings command opens the install wizard";
    // The form opens previewed in the project's current language.
    EXPECT_EQ(r["shown.open"], "Здравствуйте!");
    EXPECT_EQ(r["panel.bar"], "editToolBar");
    // The box lists the project's languages, and the current one is the project's language.
    EXPECT_EQ(r["panel.items"], "English|Russian");
    EXPECT_EQ(r["panel.current"], "Russian");
    ASSERT_EQ(r["saveaction"], "1");
    // The label shows the previewed text again after the save, although the save writes the
    // designed text.
    EXPECT_EQ(r["shown.saved"], "Здравствуйте!") << "the preview is back after the save";
    // A clean form after the save shows that the preview's texts did not count as edits.
    EXPECT_EQ(r["dirty.saved"], "0");
    // The form file holds the designed texts only.
    const std::string saved = lx::test::TempDir::Read(Dir.File("greeter/fGreeter.ui"));
    EXPECT_NE(saved.find("<string>Hello!</string>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<string>Greeter</string>"), std::string::npos) << saved;
    // Neither previewed text, the label's or the form's, may reach the saved file.
    EXPECT_EQ(saved.find("Здравствуйте"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Приветствие"), std::string::npos) << saved;

    // Choosing English in the box previews the form in English, and the form
    // holding the application component is to be saved with its new language.
    EXPECT_EQ(r["shown.switched"], "Hello!");
    // Switching the language may change texts but must not hide the label.
    EXPECT_EQ(r["visible.switched"], "1") << "only texts change with the language";
    EXPECT_EQ(r["dirty.switched"], "1");
    // A tool bar built anew gets the box back, with its items.
    EXPECT_EQ(r["panel.rebuilt"], "2");
}
