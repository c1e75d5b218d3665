// The plug-in in a real Qt Designer on the offscreen platform: a test-only
// driver plug-in reports what the package made of an example project's form.
#include "support/TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class DesignerTest : public lx::test::TempDirTest {
protected:
    // Copies the example project (Designer rewrites its record) and opens its form.
    std::map<std::string, std::string> RunDesigner(const std::string& registry) {
        if (!fs::exists(LX_DESIGNER_EXE))
            return {};
        const fs::path project = Dir.File("greeter");
        fs::create_directories(project / "lang");
        for (const char* f :
             {"fGreeter.ui", "greeter.lxproj", "greeter.lxres", "lang/RUS.lng", "lang/ENU.lng"})
            fs::copy_file(fs::path(LX_EXAMPLE_DIR) / f, project / f);
        Dir.Write("registry.ini", registry);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString tmp = QString::fromStdString(Dir.Path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_PLUGIN_PATH", LX_PLUGIN_PATH);
        env.insert("HOME", tmp + "/home");
        env.insert("XDG_CONFIG_HOME", tmp + "/home/.config");
        env.insert("XDG_DATA_HOME", tmp + "/home/.local/share");
        env.insert("LX_REGISTRY", tmp + "/registry.ini");
        env.insert("LX_IDE_ROOT", tmp + "/ide");
        env.insert("LX_DSG_DRIVER_OUT", tmp + "/report.txt");
        QProcess designer;
        designer.setProcessEnvironment(env);
        designer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        designer.start(LX_DESIGNER_EXE,
                       {QString::fromStdString((project / "fGreeter.ui").string())});
        EXPECT_TRUE(designer.waitForStarted());
        if (!designer.waitForFinished(60000)) {
            designer.kill();
            designer.waitForFinished();
            ADD_FAILURE() << "Designer did not finish";
        }
        std::map<std::string, std::string> report;
        std::ifstream in(Dir.File("report.txt"));
        for (std::string line; std::getline(in, line);) {
            const auto eq = line.find('=');
            if (eq != std::string::npos)
                report[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return report;
    }
};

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
        fs::remove_all(Dir.File("greeter"));
        auto r = RunDesigner(c.registry);
        ASSERT_FALSE(r.empty()) << "no report from the driver plug-in";
        EXPECT_EQ(r["error"], "");
        EXPECT_EQ(r["page"], "lx::TLXApp,lx::TLXForm,lx::TLXResource,lx::TLXWebApp");
        EXPECT_EQ(r["tooltip.lx::TLXApp"].rfind(c.hint, 0), 0u) << r["tooltip.lx::TLXApp"];
        EXPECT_NE(r["tooltip.lx::TLXWebApp"], "lx::TLXWebApp");
        EXPECT_EQ(r["icon.lx::TLXApp"], "24");
        EXPECT_EQ(r["designstate"], "1");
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
        EXPECT_NE(r["langfile"].find("/lxxdsg/lang/"), std::string::npos) << r["langfile"];
        // The application component wrote the project's record with its unit.
        EXPECT_EQ(r["record.read"], "1");
        EXPECT_EQ(r["record.exists"], "1");
        EXPECT_EQ(r["record.unit"], form);
    }
}

} // namespace
