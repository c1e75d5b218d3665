// The connection between the design package and the editor, with real
// processes: this test program plays the IDE (GoToLXItem, EditAppLanguages and
// their wait dialog), GlotrixEd runs offscreen with a test driver that reads its
// state and presses its buttons over the message bus. The shared-folder hooks
// are the IDE's lock in share.ini, as the package keeps it.
#include "engine/uEngine.h"
#include "engine/uIni.h"
#include "ide/uLXConnection.h"
#include "ide/uWait4Editor.h"
#include "platform/MessageBus.h"
#include "platform/Registry.h"
#include "platform/SharedBlock.h"
#include "support/TempDir.h"
#include "support_qt/ScriptedHostUI.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <unistd.h>

using namespace lx;
using namespace lx::ide;
using lx::test::TempDir;

namespace {

const std::string kIDE = "/opt/ide/designer";
const std::string kRus =
    "<SYSTEM>\r  <ENCODING>UTF8</ENCODING>\r  <LCID>$0419</LCID>\r</SYSTEM>\r<a>один</a>\r";
const std::string kEnu = "<SYSTEM>\r  <LCID>$0409</LCID>\r</SYSTEM>\r<a>one</a>\r";

// One bus folder for the whole program: the endpoint and the shared block of
// this process are made once.
class TBusEnvironment : public ::testing::Environment {
public:
    void SetUp() override { setenv("LX_BUS_DIR", FDir.File("bus").c_str(), 1); }
    void TearDown() override {
        platform::TMessageBus::Instance().Close();
        platform::TSharedBlock::Remove("LXParams");
    }

private:
    TempDir FDir;
};
[[maybe_unused]] auto* const gBus = ::testing::AddGlobalTestEnvironment(new TBusEnvironment);

// Waits (with a safety limit) until the condition holds; the event loop runs
// meanwhile, so this program's endpoint is served.
bool Eventually(const std::function<bool()>& holds) {
    for (int i = 0; i < 600 && !holds(); ++i)
        QTest::qWait(50);
    return holds();
}

// An editor runs while its endpoint is there: it removes it when it ends (a
// detached process may stay a zombie for a while after that).
bool Alive(std::int64_t pid) {
    return std::filesystem::exists(platform::BusDir() + "/" + std::to_string(pid)) &&
           ::kill(static_cast<pid_t>(pid), 0) == 0;
}

class Connection : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        Packs = Dir.File("my packs");
        Dir.Write("my packs/RUS.lng", kRus);
        Dir.Write("my packs/ENU.lng", kEnu);
        Dir.Write("other/RUS.lng", kRus);
        // Every program folder has a user with a name (no question at entry).
        for (const std::string& app : {Dir.Path(), Dir.File("app1"), Dir.File("app2")}) {
            std::filesystem::create_directories(app);
            WriteStr("user", "name", "Anna", app + "/main.ini");
        }
        platform::TRegistry().WriteString(platform::TRootKey::HKEY_LOCAL_MACHINE,
                                          "SOFTWARE\\GLOTRIX\\EDITOR", "exe", LX_DRIVEN_EDITOR);
        host::SetHostUI(&UI);
    }
    void TearDown() override {
        host::SetHostUI(nullptr);
        // Editors this test started, the detached ones included.
        for (const std::int64_t pid : Editors()) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            std::filesystem::remove(platform::BusDir() + "/" + std::to_string(pid));
        }
        for (auto& p : FProcesses)
            p->waitForFinished(30000);
        TempDirTest::TearDown();
    }

    static std::vector<std::int64_t> Editors() {
        std::vector<std::int64_t> pids = platform::TMessageBus::Instance().Endpoints();
        std::erase(pids, platform::TMessageBus::Handle());
        return pids;
    }

    // Starts the editor with its own program folder; returns its process id
    // once its driver answers.
    std::int64_t StartEditor(const std::string& appDir, const QStringList& args) {
        auto& p = *FProcesses.emplace_back(std::make_unique<QProcess>());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LX_APP_DIR", QString::fromStdString(appDir));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(LX_DRIVEN_EDITOR, QStringList{"-s0"} + args);
        if (!p.waitForStarted())
            return 0;
        const std::int64_t pid = p.processId();
        return Eventually([&] { return State(pid).count("workdir") != 0; }) ? pid : 0;
    }

    // The editor's state as its driver writes it (empty when it does not answer).
    std::multimap<std::string, std::string> State(std::int64_t pid) {
        const std::string file = Dir.File("state-" + std::to_string(pid));
        std::filesystem::remove(file);
        std::multimap<std::string, std::string> state;
        if (!Drive(pid, "state " + file))
            return state;
        std::istringstream lines(TempDir::Read(file));
        for (std::string line; std::getline(lines, line);)
            if (const auto eq = line.find('='); eq != std::string::npos)
                state.emplace(line.substr(0, eq), line.substr(eq + 1));
        return state;
    }
    std::string Get(std::int64_t pid, const std::string& key) {
        const auto state = State(pid);
        const auto it = state.find(key);
        return it == state.end() ? "<none>" : it->second;
    }
    std::vector<std::string> Args(std::int64_t pid) {
        std::vector<std::string> args;
        const auto state = State(pid);
        for (auto [it, end] = state.equal_range("arg"); it != end; ++it)
            args.push_back(it->second);
        return args;
    }
    static bool Drive(std::int64_t pid, const std::string& command) {
        std::int64_t result = 0;
        return platform::TMessageBus::Instance().Send(
                   pid, platform::RegisterBusMessage("GlotrixEd-TestDriver"), 0, 0, command,
                   &result) &&
               result == 1;
    }

    // Runs `during` inside the wait dialog once it shows, while `call` (the
    // hand-over) blocks in it. A dialog still open after `during` is a
    // failure, and is closed so that the test ends.
    template <typename Call>
    auto WhileWaiting(const std::function<void(TfWait4Editor&)>& during, Call call) {
        QTimer::singleShot(0, [&] {
            TfWait4Editor* dialog = nullptr;
            Eventually([&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<TfWait4Editor*>(w); d && d->isVisible())
                        dialog = d;
                return dialog != nullptr;
            });
            if (!dialog) {
                ADD_FAILURE() << "no wait dialog";
                return;
            }
            QPointer<TfWait4Editor> guard(dialog);
            during(*dialog);
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "the wait dialog is still open";
                guard->done(0);
            }
        });
        return call();
    }
    static bool Closed(const QPointer<TfWait4Editor>& d) { return !d || !d->isVisible(); }

    // The IDE's side of the lock, and a record of the hooks' calls.
    bool CanAccess(const std::string& folder) {
        const std::string ini = folder + "/share.ini";
        return ReadStr("access", "used", "false", ini) == "false" ||
               ReadStr("access", "usedby", "", ini) == kIDE;
    }
    TFolderProc Access() {
        return [this](const std::string& f) { return CanAccess(f); };
    }
    TFolderProc Enter() {
        return [this](const std::string& f) {
            Hooks.push_back("enter " + f);
            WriteStr("access", "used", "true", f + "/share.ini");
            WriteStr("access", "usedby", kIDE, f + "/share.ini");
            WriteStr("access", "username", "DELPHI Editor", f + "/share.ini");
            return true;
        };
    }
    TFolderProc Exit() {
        return [this](const std::string& f) {
            Hooks.push_back("exit " + f);
            WriteStr("access", "used", "false", f + "/share.ini");
            WriteStr("access", "usedby", "", f + "/share.ini");
            return true;
        };
    }
    bool Used(const std::string& folder) {
        return ReadStr("access", "used", "false", folder + "/share.ini") == "true";
    }
    std::u16string Text(const std::string& pack, const std::string& var) {
        TXMLTreeItem tree;
        tree.OpenFromFile(Packs + "/" + pack);
        return tree.GetItemValue_(var);
    }
    TLXAppHandle FreeEditor() {
        InitLXConnection(TLXConnectionType::ctClient);
        const TLXAppHandle free = FindFreeLXEditor();
        DoneLXConnection();
        return free;
    }

    std::string Packs;
    std::vector<std::string> Hooks;
    test::TScriptedHostUI UI;
    std::vector<std::unique_ptr<QProcess>> FProcesses;
};

} // namespace

// A free editor answers, gets the pack and the variable, and works in modal
// mode; "Ok" saves, writes back and frees the folder; the editor stays open
// and free, and the wait ends at the dialog's next check.
TEST_F(Connection, AFreeEditorTakesThePackAndTheVariable) {
    const std::int64_t editor = StartEditor(Dir.File("app1"), {});
    ASSERT_NE(editor, 0);
    ASSERT_EQ(Get(editor, "workdir"), "");
    QWidget frame;
    int saved = 0;
    const bool result = WhileWaiting(
        [&](TfWait4Editor& dialog) {
            dialog.findChild<QTimer*>("tmrCanAccess")->stop(); // checks only when told
            EXPECT_FALSE(frame.isEnabled());
            ASSERT_TRUE(Eventually([&] { return Get(editor, "workdir") == Packs; }));
            EXPECT_EQ(Get(editor, "selected"), "a");
            EXPECT_EQ(Get(editor, "modal"), "1");
            EXPECT_EQ(Get(editor, "idewindow"), std::to_string(GetLXAppHandle()));
            EXPECT_TRUE(Used(Packs)); // the editor's own lock
            dialog.tmrCanAccessTimer();
            EXPECT_TRUE(dialog.isVisible()); // the editor holds the folder
            ASSERT_TRUE(Drive(editor, "settext 0 a edited in the editor"));
            ASSERT_TRUE(Drive(editor, "click btnOk"));
            ASSERT_TRUE(Eventually([&] { return !Used(Packs); }));
            EXPECT_EQ(Get(editor, "workdir"), "");
            EXPECT_EQ(Get(editor, "modal"), "0");
            dialog.tmrCanAccessTimer();
        },
        [&] {
            return GoToLXItem(
                &frame, [&] { return ++saved == 1; }, Packs + "/RUS.lng", "a", Access(), Enter(),
                Exit());
        });
    EXPECT_TRUE(result);
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(frame.isEnabled());
    EXPECT_EQ(Hooks, (std::vector<std::string>{"exit " + Packs, "enter " + Packs}));
    EXPECT_EQ(Text("ENU.lng", "a"), u"edited in the editor");
    EXPECT_EQ(ReadStr("access", "usedby", "", Packs + "/share.ini"), kIDE);
    EXPECT_TRUE(Alive(editor));
    EXPECT_EQ(FreeEditor(), editor);
}

// An editor with a folder open stays silent; a second editor is started with
// the exact command line, opens the pack (its path has blanks) in modal mode;
// "Ok" saves, frees the folder and closes that editor, whose closing code ends
// the wait at once.
TEST_F(Connection, ABusyEditorStaysSilentAndAStartedOneClosesAfterOk) {
    const std::string other = Dir.File("other");
    const std::int64_t busy = StartEditor(Dir.File("app1"), {QString::fromStdString("-p" + other)});
    ASSERT_NE(busy, 0);
    ASSERT_TRUE(Eventually([&] { return Get(busy, "workdir") == other; }));
    std::int64_t started = 0;
    const bool result = WhileWaiting(
        [&](TfWait4Editor& dialog) {
            dialog.findChild<QTimer*>("tmrCanAccess")->stop(); // only the closing code ends it
            ASSERT_TRUE(Eventually([&] {
                for (const std::int64_t pid : Editors())
                    if (pid != busy && Get(pid, "workdir") == Packs)
                        started = pid;
                return started != 0;
            }));
            EXPECT_EQ(Args(started),
                      (std::vector<std::string>{LX_DRIVEN_EDITOR, "-p" + Packs + "/RUS.lng", "-ia",
                                                "-h" + std::to_string(GetLXAppHandle()), "-s0"}));
            EXPECT_EQ(Get(started, "modal"), "1");
            EXPECT_EQ(Get(started, "modalstart"), "1");
            EXPECT_EQ(Get(started, "selected"), "a");
            EXPECT_EQ(Get(busy, "workdir"), other);
            ASSERT_TRUE(Drive(started, "settext 0 a saved by Ok"));
            ASSERT_TRUE(Drive(started, "click btnOk"));
            QPointer<TfWait4Editor> d(&dialog);
            EXPECT_TRUE(Eventually([&] { return Closed(d); }));
        },
        [&] {
            return GoToLXItem(
                nullptr, [] { return true; }, Packs + "/RUS.lng", "a", Access(), Enter(), Exit());
        });
    EXPECT_TRUE(result);
    EXPECT_EQ(Text("ENU.lng", "a"), u"saved by Ok");
    EXPECT_TRUE(Eventually([&] { return !Alive(started); }));
    EXPECT_EQ(Get(busy, "workdir"), other);
}

// Two free editors: the one whose answer comes last (the broadcast goes in
// ascending order) gets the pack; the other stays free. "Cancel" drops the
// edit and frees the folder; the editor stays open.
TEST_F(Connection, TwoFreeEditorsTheLastAnswerWinsAndCancelReleases) {
    const std::int64_t first = StartEditor(Dir.File("app1"), {});
    const std::int64_t second = StartEditor(Dir.File("app2"), {});
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    const std::int64_t last = std::max(first, second), other = std::min(first, second);
    EXPECT_TRUE(WhileWaiting(
        [&](TfWait4Editor& dialog) {
            dialog.findChild<QTimer*>("tmrCanAccess")->stop();
            ASSERT_TRUE(Eventually([&] { return Get(last, "workdir") == Packs; }));
            EXPECT_EQ(Get(other, "workdir"), "");
            EXPECT_EQ(Get(other, "modal"), "0");
            ASSERT_TRUE(Drive(last, "settext 0 a dropped"));
            ASSERT_TRUE(Drive(last, "click btnCancel"));
            ASSERT_TRUE(Eventually([&] { return !Used(Packs); }));
            dialog.tmrCanAccessTimer();
        },
        [&] {
            return GoToLXItem(
                nullptr, [] { return true; }, Packs + "/RUS.lng", "", Access(), Enter(), Exit());
        }));
    EXPECT_EQ(Text("ENU.lng", "a"), u"one");
    EXPECT_TRUE(Alive(last));
    EXPECT_EQ(Get(last, "workdir"), "");
    EXPECT_NE(FreeEditor(), 0);
}

// No editor registered: nothing starts, and the wait dialog closes at its
// first check, since the folder was given up.
TEST_F(Connection, NoEditorRegistered) {
    platform::TRegistry().DeleteKey(platform::TRootKey::HKEY_LOCAL_MACHINE,
                                    "SOFTWARE\\GLOTRIX\\EDITOR");
    EXPECT_EQ(GetLXServer(), "");
    EXPECT_TRUE(WhileWaiting(
        [&](TfWait4Editor& dialog) {
            EXPECT_EQ(dialog.findChild<QTimer*>("tmrCanAccess")->interval(), 5000);
            QPointer<TfWait4Editor> d(&dialog);
            EXPECT_TRUE(Eventually([&] { return Closed(d); }));
        },
        [&] {
            return GoToLXItem(
                nullptr, [] { return true; }, Packs + "/RUS.lng", "a", Access(), Enter(), Exit());
        }));
    EXPECT_TRUE(Editors().empty());
    EXPECT_EQ(Hooks, (std::vector<std::string>{"exit " + Packs, "enter " + Packs}));
}

// A pack path and variable that do not fit the shared page are refused with
// an error before anything happens: nothing saved, the folder kept, the free
// editor left free.
TEST_F(Connection, ATextThatDoesNotFitTheSharedPage) {
    const std::int64_t editor = StartEditor(Dir.File("app1"), {});
    ASSERT_NE(editor, 0);
    UI.Expect(host::TMsgResult::Ok);
    bool saved = false;
    EXPECT_FALSE(GoToLXItem(
        nullptr, [&] { return saved = true; }, Packs + "/RUS.lng", std::string(4096, 'x'), Access(),
        Enter(), Exit()));
    ASSERT_EQ(UI.Questions().size(), 1u);
    EXPECT_EQ(UI.Questions()[0].Kind, host::TMsgKind::Error);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(Hooks.empty());
    EXPECT_EQ(Get(editor, "workdir"), "");
    EXPECT_EQ(FreeEditor(), editor);
}

// The languages of an application: a started editor (-l) and a running free
// one (code 5) both open the folder with the settings on the packages page;
// closing it saves, frees the folder, and closes the started editor only.
// The hooks get the pack folder itself, with or without its separator.
TEST_F(Connection, TheLanguagesOfAnApplication) {
    std::int64_t started = 0;
    EXPECT_TRUE(WhileWaiting(
        [&](TfWait4Editor& dialog) {
            dialog.findChild<QTimer*>("tmrCanAccess")->stop();
            ASSERT_TRUE(Eventually([&] {
                const auto editors = Editors();
                started = editors.empty() ? 0 : editors.front();
                return started != 0 && Get(started, "dialog") == "fOptions";
            }));
            EXPECT_EQ(Args(started), (std::vector<std::string>{
                                         LX_DRIVEN_EDITOR, "-p" + Packs + "/",
                                         "-h" + std::to_string(GetLXAppHandle()), "-s0", "-l"}));
            EXPECT_EQ(Get(started, "page"), "tsPackages");
            EXPECT_EQ(Get(started, "workdir"), Packs);
            ASSERT_TRUE(Drive(started, "click btnOk"));
            QPointer<TfWait4Editor> d(&dialog);
            EXPECT_TRUE(Eventually([&] { return Closed(d); }));
        },
        [&] { return EditAppLanguages(nullptr, Packs + "/", Access(), Enter(), Exit()); }));
    EXPECT_TRUE(Eventually([&] { return !Alive(started); }));
    EXPECT_FALSE(Used(Packs) && ReadStr("access", "usedby", "", Packs + "/share.ini") != kIDE);

    const std::int64_t running = StartEditor(Dir.File("app1"), {});
    ASSERT_NE(running, 0);
    Hooks.clear();
    EXPECT_TRUE(WhileWaiting(
        [&](TfWait4Editor& dialog) {
            dialog.findChild<QTimer*>("tmrCanAccess")->stop();
            ASSERT_TRUE(Eventually([&] { return Get(running, "dialog") == "fOptions"; }));
            EXPECT_EQ(Get(running, "page"), "tsPackages");
            EXPECT_EQ(Get(running, "workdir"), Packs);
            ASSERT_TRUE(Drive(running, "click btnCancel"));
            ASSERT_TRUE(Eventually([&] { return !Used(Packs); }));
            EXPECT_EQ(Get(running, "workdir"), "");
            dialog.tmrCanAccessTimer();
        },
        [&] { return EditAppLanguages(nullptr, Packs, Access(), Enter(), Exit()); }));
    EXPECT_EQ(Hooks, (std::vector<std::string>{"exit " + Packs, "enter " + Packs}));
    EXPECT_TRUE(Alive(running));
    EXPECT_EQ(FreeEditor(), running);
}

// The IDE starts an editor on the program folder of an editor that is busy:
// one program folder has one editor, so the start hands the IDE's request to
// the running one and ends; that editor serves the IDE (after its close
// question) and stays open afterwards.
TEST_F(Connection, AStartOnABusyEditorsProgramFolderHandsTheRequestOver) {
    const std::string other = Dir.File("other");
    const std::int64_t busy = StartEditor(Dir.Path(), {QString::fromStdString("-p" + other)});
    ASSERT_NE(busy, 0);
    ASSERT_TRUE(Eventually([&] { return Get(busy, "workdir") == other; }));
    EXPECT_TRUE(WhileWaiting(
        [&](TfWait4Editor& dialog) {
            dialog.findChild<QTimer*>("tmrCanAccess")->stop();
            ASSERT_TRUE(Eventually([&] { return Get(busy, "workdir") == Packs; }));
            EXPECT_EQ(Get(busy, "modal"), "1");
            EXPECT_EQ(Get(busy, "selected"), "a");
            EXPECT_EQ(Get(busy, "idewindow"), std::to_string(GetLXAppHandle()));
            EXPECT_FALSE(Used(other)); // left properly
            EXPECT_EQ(Editors(), std::vector<std::int64_t>{busy});
            ASSERT_TRUE(Drive(busy, "click btnOk"));
            ASSERT_TRUE(Eventually([&] { return !Used(Packs); }));
            dialog.tmrCanAccessTimer();
        },
        [&] {
            return GoToLXItem(
                nullptr, [] { return true; }, Packs + "/RUS.lng", "a", Access(), Enter(), Exit());
        }));
    EXPECT_TRUE(Alive(busy));
    EXPECT_EQ(Get(busy, "workdir"), "");
    EXPECT_EQ(Get(busy, "modal"), "0");
}

// The wait dialog: the user cannot close it; each check hands the pack's
// folder (the path itself when it is no file) to the access check, with the
// dialog disabled, and closes it once the check passes.
TEST(WaitDialog, OnlyAPassingCheckClosesIt) {
    TempDir dir;
    const std::string pack = dir.Write("packs/RUS.lng", kRus);
    std::vector<std::string> asked;
    bool free = false;
    TfWait4Editor* self = nullptr;
    TfWait4Editor dialog(
        [&](const std::string& folder) {
            asked.push_back(folder);
            EXPECT_FALSE(self->isEnabled());
            return free;
        },
        pack);
    self = &dialog;
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Клиент"));
    EXPECT_EQ(dialog.size(), QSize(289, 133));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.close());
    dialog.tmrCanAccessTimer();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.isEnabled());
    free = true;
    dialog.tmrCanAccessTimer();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(asked, (std::vector<std::string>{dir.File("packs"), dir.File("packs")}));

    asked.clear();
    TfWait4Editor folder([&](const std::string& f) { return asked.push_back(f), true; },
                         dir.File("packs"));
    folder.tmrCanAccessTimer();
    EXPECT_EQ(asked, std::vector<std::string>{dir.File("packs")});
}
