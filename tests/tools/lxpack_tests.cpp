// lxpack from the outside: every test starts the built executable in its own
// temporary folder and looks at exit status, standard output, standard error
// and the bytes of the files it leaves.

#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <ostream>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using lx::test::TempDir;

struct TResult {
    int Code = -1;
    std::string Out, Err;
};

// Runs `program` with `args` in `dir`, standard input from /dev/null. The ANSI code
// page is fixed at 1251 so that the expected ANSI bytes hold whatever the
// environment of the test run says.
TResult RunProgram(const std::string& dir, const std::string& program,
                   const std::vector<std::string>& args) {
    // Everything the child needs is prepared before fork.
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string_view codePageVar = "LX_ANSI_CODEPAGE=";
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).substr(0, codePageVar.size()) != codePageVar)
            envStore.emplace_back(*e);
    envStore.emplace_back(std::string(codePageVar) + "1251");
    std::vector<char*> envp;
    for (std::string& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    TResult r;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return r;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return r;
    }
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        if (in < 0 || chdir(dir.c_str()) != 0 || dup2(in, 0) < 0 || dup2(out[1], 1) < 0 ||
            dup2(err[1], 2) < 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    // Both pipes are drained together: a child that fills one while the test
    // waits on the other would never finish.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.Out, &r.Err};
    int openPipes = 2;
    while (openPipes > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            ADD_FAILURE() << "poll: " << std::strerror(errno);
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --openPipes;
            }
        }
    }
    for (pollfd& p : fds)
        if (p.fd >= 0)
            close(p.fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

TResult RunLxpack(const std::string& dir, const std::vector<std::string>& args) {
    return RunProgram(dir, LXPACK_PATH, args);
}

// Pack lines, each ended by the single CR of the file format.
std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string s;
    for (std::string_view l : lines) {
        s += l;
        s += '\r';
    }
    return s;
}

// A UTF8 pack with a folder inside a folder, an empty variable, and values that
// need escaping in a dump (tab, backslash, a control byte, a raw CR LF) or in
// the file ('<').
const std::string kSample = Lines({
    "<SYSTEM>",
    "  <ENCODING>UTF8</ENCODING>",
    "  <LCID>$0419</LCID>",
    "</SYSTEM>",
    "<fMain>",
    "  <Caption>Главное окно</Caption>",
    "  <btnOK>",
    "    <Caption>OK</Caption>",
    "  </btnOK>",
    "  <lblNote>Tab\there, back\\slash\x01, a &lt; b</lblNote>",
    "  <lblEmpty></lblEmpty>",
    "</fMain>",
    "<resourcestring>",
    "  <65001>Строка 1\r\nСтрока 2</65001>",
    "</resourcestring>",
});

const char* const kSampleDump = R"(1 SYSTEM/
2 SYSTEM_ENCODING = UTF8
2 SYSTEM_LCID = $0419
1 fMain/
2 fMain_Caption = Главное окно
2 fMain_btnOK/
3 fMain_btnOK_Caption = OK
2 fMain_lblNote = Tab\there, back\\slash\x01, a < b
2 fMain_lblEmpty = 
1 resourcestring/
2 resourcestring_65001 = Строка 1\r\nСтрока 2
)";

// kSample after "encoding HTML": every Cyrillic letter as a decimal reference.
const std::string kSampleHtml = Lines({
    "<SYSTEM>",
    "  <ENCODING>HTML</ENCODING>",
    "  <LCID>$0419</LCID>",
    "</SYSTEM>",
    "<fMain>",
    "  <Caption>&#1043;&#1083;&#1072;&#1074;&#1085;&#1086;&#1077; "
    "&#1086;&#1082;&#1085;&#1086;</Caption>",
    "  <btnOK>",
    "    <Caption>OK</Caption>",
    "  </btnOK>",
    "  <lblNote>Tab\there, back\\slash\x01, a &lt; b</lblNote>",
    "  <lblEmpty></lblEmpty>",
    "</fMain>",
    "<resourcestring>",
    "  <65001>&#1057;&#1090;&#1088;&#1086;&#1082;&#1072; 1\r\n"
    "&#1057;&#1090;&#1088;&#1086;&#1082;&#1072; 2</65001>",
    "</resourcestring>",
});

// A smaller pack for the editing commands, whose whole dump fits a table row.
const std::string kEditable = Lines({
    "<SYSTEM>",
    "  <ENCODING>UTF8</ENCODING>",
    "</SYSTEM>",
    "<fMain>",
    "  <Caption>Окно</Caption>",
    "  <btnOK>",
    "    <Caption>OK</Caption>",
    "  </btnOK>",
    "</fMain>",
    "<LANG>",
    "  <Login>Войти</Login>",
    "</LANG>",
});

class Lxpack : public lx::test::TempDirTest {
protected:
    TResult Run(const std::vector<std::string>& args) const { return RunLxpack(Dir.Path(), args); }
    std::string Bytes(const std::string& name) const { return TempDir::Read(Dir.File(name)); }
    // Runs a command that has to succeed silently.
    void RunOk(const std::vector<std::string>& args) const {
        const TResult r = Run(args);
        EXPECT_EQ(r.Code, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
    }
    // The standard output of a command that has to succeed.
    std::string Output(const std::vector<std::string>& args) const {
        const TResult r = Run(args);
        EXPECT_EQ(r.Code, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
        return r.Out;
    }
};

TEST_F(Lxpack, DumpListsLevelsFoldersAndEscapedValues) {
    Dir.Write("f.lng", kSample);
    EXPECT_EQ(Output({"dump", "f.lng"}), kSampleDump);
    EXPECT_EQ(Output({"--sep", ".", "dump", "f.lng"}), R"(1 SYSTEM/
2 SYSTEM.ENCODING = UTF8
2 SYSTEM.LCID = $0419
1 fMain/
2 fMain.Caption = Главное окно
2 fMain.btnOK/
3 fMain.btnOK.Caption = OK
2 fMain.lblNote = Tab\there, back\\slash\x01, a < b
2 fMain.lblEmpty = 
1 resourcestring/
2 resourcestring.65001 = Строка 1\r\nСтрока 2
)");
    EXPECT_EQ(Bytes("f.lng"), kSample); // reading never writes
}

TEST_F(Lxpack, GetPrintsTheValueUnescaped) {
    Dir.Write("f.lng", kSample);
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"get", "f.lng", "fMain_Caption"}, "Главное окно\n"},
        {{"get", "f.lng", "FMAIN_btnok_CAPTION"}, "OK\n"}, // names ignore the case of a-z
        {{"get", "f.lng", "fMain_lblNote"}, "Tab\there, back\\slash\x01, a < b\n"},
        {{"get", "f.lng", "fMain_lblEmpty"}, "\n"},
        {{"get", "f.lng", "resourcestring_65001"}, "Строка 1\r\nСтрока 2\n"},
        {{"--sep", ".", "get", "f.lng", "fMain.btnOK.Caption"}, "OK\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Output(c.args), c.out) << c.args.back();
}

// new writes the two SYSTEM items and nothing else; set then writes a value in
// the pack's encoding, with '<' and '>' escaped, and get gives back the UTF-8
// text that went in on the command line.
TEST_F(Lxpack, NewThenSetWritesTheValueInThePackEncoding) {
    const std::string value = "Гм € <b>";
    const struct {
        std::string encoding, lcid, stored;
    } cases[] = {
        {"UTF8", "1049", "Гм € &lt;b&gt;"},
        {"ANSI", "$0419", "\xC3\xEC \x88 &lt;b&gt;"},
        {"HTML", "0x419", "&#1043;&#1084; &#8364; &lt;b&gt;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        const std::string file = c.encoding + ".lng";
        const std::string empty = Lines({
            "<SYSTEM>",
            "  <ENCODING>" + c.encoding + "</ENCODING>",
            "  <LCID>$0419</LCID>",
            "</SYSTEM>",
        });
        RunOk({"new", file, "--encoding", c.encoding, "--lcid", c.lcid});
        EXPECT_EQ(Bytes(file), empty);

        RunOk({"set", file, "fMain_lblA_Caption", value});
        EXPECT_EQ(Bytes(file), empty + Lines({
                                           "<fMain>",
                                           "  <lblA>",
                                           "    <Caption>" + c.stored + "</Caption>",
                                           "  </lblA>",
                                           "</fMain>",
                                       }));
        EXPECT_EQ(Output({"get", file, "fMain_lblA_Caption"}), value + "\n");
    }
}

struct TEdit {
    const char* name;
    std::vector<std::string> args;
    const char* dump; // the whole dump of kEditable afterwards
};

// gtest prints a failing parameter with this instead of its bytes.
void PrintTo(const TEdit& c, std::ostream* os) {
    *os << c.name;
}

class LxpackEdit : public Lxpack, public ::testing::WithParamInterface<TEdit> {};

TEST_P(LxpackEdit, ChangesThePackAsAsked) {
    Dir.Write("f.lng", kEditable);
    const TResult r = Run(GetParam().args);
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(Output({"dump", "f.lng"}), GetParam().dump);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, LxpackEdit,
    ::testing::Values(TEdit{"SetCreatesThePath",
                            {"set", "f.lng", "fOptions_btnCancel_Caption", "Отмена"},
                            R"(1 SYSTEM/
2 SYSTEM_ENCODING = UTF8
1 fMain/
2 fMain_Caption = Окно
2 fMain_btnOK/
3 fMain_btnOK_Caption = OK
1 LANG/
2 LANG_Login = Войти
1 fOptions/
2 fOptions_btnCancel/
3 fOptions_btnCancel_Caption = Отмена
)"},
                      TEdit{"SetKeepsTheVariableInPlace",
                            {"set", "f.lng", "fMain_Caption", "Главное окно"},
                            R"(1 SYSTEM/
2 SYSTEM_ENCODING = UTF8
1 fMain/
2 fMain_Caption = Главное окно
2 fMain_btnOK/
3 fMain_btnOK_Caption = OK
1 LANG/
2 LANG_Login = Войти
)"},
                      TEdit{"SetWithDotSeparator",
                            {"--sep", ".", "set", "f.lng", "fMain.btnOK.Hint", "Принять"},
                            R"(1 SYSTEM/
2 SYSTEM_ENCODING = UTF8
1 fMain/
2 fMain_Caption = Окно
2 fMain_btnOK/
3 fMain_btnOK_Caption = OK
3 fMain_btnOK_Hint = Принять
1 LANG/
2 LANG_Login = Войти
)"},
                      TEdit{"RenameFolder",
                            {"rename", "f.lng", "fMain_btnOK", "btnApply"},
                            R"(1 SYSTEM/
2 SYSTEM_ENCODING = UTF8
1 fMain/
2 fMain_Caption = Окно
2 fMain_btnApply/
3 fMain_btnApply_Caption = OK
1 LANG/
2 LANG_Login = Войти
)"},
                      TEdit{"MoveIntoFolder",
                            {"move", "f.lng", "fMain_Caption", "LANG"},
                            R"(1 SYSTEM/
2 SYSTEM_ENCODING = UTF8
1 fMain/
2 fMain_btnOK/
3 fMain_btnOK_Caption = OK
1 LANG/
2 LANG_Login = Войти
2 LANG_Caption = Окно
)"},
                      TEdit{"MoveIntoNewFolder",
                            {"move", "f.lng", "fMain_btnOK", "fMain_pnlButtons"},
                            R"(1 SYSTEM/
2 SYSTEM_ENCODING = UTF8
1 fMain/
2 fMain_Caption = Окно
2 fMain_pnlButtons/
3 fMain_pnlButtons_btnOK/
4 fMain_pnlButtons_btnOK_Caption = OK
1 LANG/
2 LANG_Login = Войти
)"},
                      TEdit{"MoveToTheTop",
                            {"move", "f.lng", "fMain_btnOK", ""},
                            R"(1 SYSTEM/
2 SYSTEM_ENCODING = UTF8
1 fMain/
2 fMain_Caption = Окно
1 LANG/
2 LANG_Login = Войти
1 btnOK/
2 btnOK_Caption = OK
)"},
                      TEdit{"DeleteFolderWithItsItems",
                            {"delete", "f.lng", "fMain_btnOK"},
                            R"(1 SYSTEM/
2 SYSTEM_ENCODING = UTF8
1 fMain/
2 fMain_Caption = Окно
1 LANG/
2 LANG_Login = Войти
)"},
                      TEdit{"DeleteVariable",
                            {"delete", "f.lng", "fMain_Caption"},
                            R"(1 SYSTEM/
2 SYSTEM_ENCODING = UTF8
1 fMain/
2 fMain_btnOK/
3 fMain_btnOK_Caption = OK
1 LANG/
2 LANG_Login = Войти
)"}),
    [](const ::testing::TestParamInfo<TEdit>& p) { return std::string(p.param.name); });

struct TRefusal {
    const char* name;
    std::vector<std::string> args;
    const char* err; // the whole of standard error
};

void PrintTo(const TRefusal& c, std::ostream* os) {
    *os << c.name;
}

class LxpackRefusal : public Lxpack, public ::testing::WithParamInterface<TRefusal> {};

// A refused command exits 1 with one line naming the file, and leaves the file
// as it was.
TEST_P(LxpackRefusal, FailsAndLeavesTheFileAlone) {
    Dir.Write("f.lng", kSample);
    const TResult r = Run(GetParam().args);
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, GetParam().err);
    EXPECT_EQ(Bytes("f.lng"), kSample);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, LxpackRefusal,
    ::testing::Values(
        TRefusal{"GetNoFile", {"get", "missing.lng", "a"}, "lxpack: missing.lng: no such file\n"},
        TRefusal{
            "GetNoItem", {"get", "f.lng", "fMain_Hint"}, "lxpack: f.lng: no item fMain_Hint\n"},
        TRefusal{"GetFolder",
                 {"get", "f.lng", "fMain_btnOK"},
                 "lxpack: f.lng: fMain_btnOK is a folder\n"},
        TRefusal{"SetFolder",
                 {"set", "f.lng", "fMain_btnOK", "x"},
                 "lxpack: f.lng: fMain_btnOK is a folder\n"},
        // The variable would become a folder and lose its value.
        TRefusal{"SetBelowVariable",
                 {"set", "f.lng", "fMain_Caption_Hint", "x"},
                 "lxpack: f.lng: fMain_Caption is a variable, not a folder\n"},
        TRefusal{
            "SetNameWithLt", {"set", "f.lng", "fMain_a<b", "x"}, "lxpack: f.lng: Bad item name.\n"},
        TRefusal{
            "SetNameLikeEndTag", {"set", "f.lng", "/x", "x"}, "lxpack: f.lng: Bad item name.\n"},
        TRefusal{
            "SetEmptyName", {"set", "f.lng", "fMain__x", "x"}, "lxpack: f.lng: Bad item name.\n"},
        TRefusal{"SetEncodingItem",
                 {"set", "f.lng", "SYSTEM_ENCODING", "HTML"},
                 "lxpack: f.lng: SYSTEM_ENCODING is reserved (use 'lxpack encoding')\n"},
        TRefusal{"RenameToSibling",
                 {"rename", "f.lng", "fMain_Caption", "btnOK"},
                 "lxpack: f.lng: Bad item name.\n"},
        TRefusal{"RenameToSiblingOtherCase",
                 {"rename", "f.lng", "fMain_Caption", "BTNOK"},
                 "lxpack: f.lng: Bad item name.\n"},
        TRefusal{"RenameWithUnderscore",
                 {"rename", "f.lng", "fMain_Caption", "new_name"},
                 "lxpack: f.lng: Bad item name.\n"},
        TRefusal{"RenameWithUnderscoreDotSeparator",
                 {"--sep", ".", "rename", "f.lng", "fMain.Caption", "new_name"},
                 "lxpack: f.lng: Bad item name.\n"},
        TRefusal{"RenameNoItem",
                 {"rename", "f.lng", "fMain_Hint", "Tip"},
                 "lxpack: f.lng: no item fMain_Hint\n"},
        TRefusal{"RenameSystem",
                 {"rename", "f.lng", "SYSTEM", "Sys"},
                 "lxpack: f.lng: SYSTEM is reserved (use 'lxpack encoding' and 'lxpack lcid')\n"},
        TRefusal{"MoveOntoNameClash",
                 {"move", "f.lng", "fMain_btnOK_Caption", "fMain"},
                 "lxpack: f.lng: fMain already holds an item named Caption\n"},
        TRefusal{"MoveIntoOwnChild",
                 {"move", "f.lng", "fMain", "fMain_btnOK"},
                 "lxpack: f.lng: cannot move fMain into itself\n"},
        TRefusal{"MoveIntoItself",
                 {"move", "f.lng", "fMain", "fMain"},
                 "lxpack: f.lng: cannot move fMain into itself\n"},
        TRefusal{"MoveIntoVariable",
                 {"move", "f.lng", "fMain_btnOK", "fMain_Caption"},
                 "lxpack: f.lng: fMain_Caption is a variable, not a folder\n"},
        TRefusal{"MoveLcidItem",
                 {"move", "f.lng", "SYSTEM_LCID", "fMain"},
                 "lxpack: f.lng: SYSTEM_LCID is reserved (use 'lxpack lcid')\n"},
        TRefusal{
            "DeleteNoItem", {"delete", "f.lng", "fOptions"}, "lxpack: f.lng: no item fOptions\n"},
        TRefusal{"DeleteSystem",
                 {"delete", "f.lng", "SYSTEM"},
                 "lxpack: f.lng: SYSTEM is reserved (use 'lxpack encoding' and 'lxpack lcid')\n"},
        TRefusal{"NewOverExistingFile",
                 {"new", "f.lng", "--encoding", "ANSI", "--lcid", "1033"},
                 "lxpack: f.lng: already exists\n"}),
    [](const ::testing::TestParamInfo<TRefusal>& p) { return std::string(p.param.name); });

// UTF8 -> HTML gives exact bytes; the values survive a round through every
// encoding, and converting to the encoding a file already has does not touch it.
TEST_F(Lxpack, EncodingShowsAndConvertsTheFile) {
    Dir.Write("f.lng", kSample);
    EXPECT_EQ(Output({"encoding", "f.lng"}), "UTF8\n");
    RunOk({"encoding", "f.lng", "UTF8"});
    EXPECT_EQ(Bytes("f.lng"), kSample);

    RunOk({"encoding", "f.lng", "HTML"});
    EXPECT_EQ(Bytes("f.lng"), kSampleHtml);
    EXPECT_EQ(Output({"encoding", "f.lng"}), "HTML\n");
    std::string htmlDump = kSampleDump;
    htmlDump.replace(htmlDump.find("UTF8"), 4, "HTML");
    EXPECT_EQ(Output({"dump", "f.lng"}), htmlDump);

    RunOk({"encoding", "f.lng", "ANSI"});
    EXPECT_NE(
        Bytes("f.lng").find("<Caption>\xC3\xEB\xE0\xE2\xED\xEE\xE5 \xEE\xEA\xED\xEE</Caption>"),
        std::string::npos);
    RunOk({"encoding", "f.lng", "UTF8"});
    EXPECT_EQ(Bytes("f.lng"), kSample);
}

// A form whose object names hold '_' (Designer's "pushButton_2"), mixed with
// ordinary names, as lxpreview --save-pack writes it: each name is one element.
// The reader splits such a name at '_' into levels, so with another separator
// lxpack splits a path element at '_' the same way: every command finds the
// variable by the object's name, and what lxpack writes reads as the same tree.
TEST_F(Lxpack, PathElementsWithUnderscoreAreSplitLikeTheFileNames) {
    const std::string saved = Lines({
        "<SYSTEM>",
        "  <ENCODING>UTF8</ENCODING>",
        "</SYSTEM>",
        "<fMain>",
        "  <windowTitle>Main</windowTitle>",
        "  <pushButton_2>",
        "    <text>Push</text>",
        "  </pushButton_2>",
        "  <label_total_sum>",
        "    <text>Sum</text>",
        "  </label_total_sum>",
        "  <btnOK>",
        "    <text>OK</text>",
        "  </btnOK>",
        "</fMain>",
    });
    Dir.Write("saved.lng", saved);
    const std::string dump = Output({"--sep", ".", "dump", "saved.lng"});
    EXPECT_EQ(dump, R"(1 SYSTEM/
2 SYSTEM.ENCODING = UTF8
1 fMain/
2 fMain.windowTitle = Main
2 fMain.btnOK/
3 fMain.btnOK.text = OK
2 fMain.label/
3 fMain.label.total/
4 fMain.label.total.sum/
5 fMain.label.total.sum.text = Sum
2 fMain.pushButton/
3 fMain.pushButton.2/
4 fMain.pushButton.2.text = Push
)");
    // get finds each variable by the object's name with either separator.
    for (const auto& [sep, path, value] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {".", "fMain.pushButton_2.text", "Push"},
             {".", "fMain.pushButton.2.text", "Push"},
             {"_", "fMain_pushButton_2_text", "Push"},
             {".", "fMain.label_total_sum.text", "Sum"},
             {".", "fMain.btnOK.text", "OK"},
         })
        EXPECT_EQ(Output({"--sep", sep, "get", "saved.lng", path}), value + "\n") << path;

    // The same texts set with '.' into a new pack (in the order the reader
    // files them: names split at '_' after the others) give the same tree, and
    // the same bytes as lxpack writes for the saved pack.
    Dir.Write("set.lng", Lines({"<SYSTEM>", "  <ENCODING>UTF8</ENCODING>", "</SYSTEM>"}));
    for (const auto& [path, value] :
         std::vector<std::pair<std::string, std::string>>{{"fMain.windowTitle", "Main"},
                                                          {"fMain.btnOK.text", "OK"},
                                                          {"fMain.label_total_sum.text", "Sum"},
                                                          {"fMain.pushButton_2.text", "Push"}})
        RunOk({"--sep", ".", "set", "set.lng", path, value});
    EXPECT_EQ(Output({"--sep", ".", "dump", "set.lng"}), dump);
    RunOk({"--sep", ".", "set", "saved.lng", "fMain.pushButton_2.text", "Push"});
    EXPECT_EQ(Bytes("set.lng"), Bytes("saved.lng"));

    // set changes the variable the form applies; delete finds it too.
    RunOk({"--sep", ".", "set", "saved.lng", "fMain.pushButton_2.text", "Drücken"});
    EXPECT_EQ(Output({"get", "saved.lng", "fMain_pushButton_2_text"}), "Drücken\n");
    RunOk({"--sep", ".", "delete", "saved.lng", "fMain.label_total_sum.text"});
    EXPECT_EQ(Run({"get", "saved.lng", "fMain_label_total_sum_text"}).Code, 1);
    EXPECT_EQ(Output({"--sep", ".", "get", "saved.lng", "fMain.pushButton_2.text"}), "Drücken\n");
    EXPECT_EQ(Output({"check", "saved.lng"}), "saved.lng: ok\n");
}

// Texts a pack's encoding cannot hold are never changed silently. HTML writes
// what the code page lacks as references; ANSI (and a literal "&lt;" in ANSI
// or UTF8, which reads back as '<') is refused, naming the variables, unless
// --force is given.
TEST_F(Lxpack, TextsTheEncodingCannotHoldAreRefusedOrKept) {
    Dir.Write("h.lng", Lines({"<SYSTEM>", "  <ENCODING>HTML</ENCODING>", "</SYSTEM>"}));
    RunOk({"set", "h.lng", "fMain_lblSize_text", "Größe"});
    EXPECT_EQ(Bytes("h.lng"), Lines({"<SYSTEM>", "  <ENCODING>HTML</ENCODING>", "</SYSTEM>",
                                     "<fMain>", "  <lblSize>", "    <text>Gr&#246;&#223;e</text>",
                                     "  </lblSize>", "</fMain>"}));
    EXPECT_EQ(Output({"get", "h.lng", "fMain_lblSize_text"}), "Größe\n");
    // A literal escape mark: its '&' as a reference, so it reads back as typed.
    RunOk({"set", "h.lng", "fMain_lblFmt", "{TIME:&lt;format&gt;} & <x>"});
    EXPECT_NE(Bytes("h.lng").find("<lblFmt>{TIME:&#38;lt;format&#38;gt;} & &lt;x&gt;</lblFmt>"),
              std::string::npos);
    EXPECT_EQ(Output({"get", "h.lng", "fMain_lblFmt"}), "{TIME:&lt;format&gt;} & <x>\n");
    const std::string html = Bytes("h.lng");
    TResult toUtf8 = Run({"encoding", "h.lng", "UTF8"});
    EXPECT_EQ(toUtf8.Code, 1);
    EXPECT_EQ(toUtf8.Err,
              "lxpack: h.lng: UTF8 cannot store these texts (--force writes them anyway):\n"
              "  fMain_lblFmt: \"&lt;\" and \"&gt;\" would read back as \"<\" and \">\"\n");
    EXPECT_EQ(Bytes("h.lng"), html);

    const std::string ansi =
        Lines({"<SYSTEM>", "  <ENCODING>ANSI</ENCODING>", "</SYSTEM>", "<fMain>",
               "  <Caption>\xCE\xEA\xED\xEE</Caption>", "</fMain>"});
    Dir.Write("a.lng", ansi);
    const struct {
        std::vector<std::string> args;
        std::string err;
    } refused[] = {
        {{"set", "a.lng", "fMain_lblSize_text", "Größe"},
         "lxpack: a.lng: ANSI cannot store these texts (--force writes them anyway):\n"
         "  fMain_lblSize_text: \"öß\" cannot be stored\n"},
        {{"--sep", ".", "set", "a.lng", "fMain.lblFmt.text", "{TIME:&lt;format&gt;}"},
         "lxpack: a.lng: ANSI cannot store these texts (--force writes them anyway):\n"
         "  fMain.lblFmt.text: \"&lt;\" and \"&gt;\" would read back as \"<\" and \">\"\n"},
    };
    for (const auto& c : refused) {
        const TResult r = Run(c.args);
        EXPECT_EQ(r.Code, 1) << c.args[3];
        EXPECT_EQ(r.Err, c.err);
        EXPECT_EQ(Bytes("a.lng"), ansi);
    }
    RunOk({"set", "a.lng", "fMain_lblSize_text", "Größe", "--force"});
    EXPECT_EQ(Output({"get", "a.lng", "fMain_lblSize_text"}), "Gr??e\n");

    // Converting to ANSI names every variable that would change.
    const std::string utf8 =
        Lines({"<SYSTEM>", "  <ENCODING>UTF8</ENCODING>", "</SYSTEM>", "<fMain>",
               "  <Caption>Окно</Caption>", "  <lblHello>مرحبا</lblHello>",
               "  <lblSize>Größe</lblSize>", "</fMain>"});
    Dir.Write("u.lng", utf8);
    TResult r = Run({"encoding", "u.lng", "ANSI"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, "lxpack: u.lng: ANSI cannot store these texts (--force writes them anyway):\n"
                     "  fMain_lblHello: \"مرحبا\" cannot be stored\n"
                     "  fMain_lblSize: \"öß\" cannot be stored\n");
    EXPECT_EQ(Bytes("u.lng"), utf8);
    RunOk({"encoding", "u.lng", "HTML"});
    EXPECT_EQ(Output({"get", "u.lng", "fMain_lblHello"}), "مرحبا\n");
    EXPECT_EQ(Output({"get", "u.lng", "fMain_lblSize"}), "Größe\n");
    RunOk({"--force", "encoding", "u.lng", "ANSI"});
    EXPECT_EQ(Output({"get", "u.lng", "fMain_lblSize"}), "Gr??e\n");
    EXPECT_EQ(Output({"get", "u.lng", "fMain_Caption"}), "Окно\n");
}

// The default texts of a program's resource strings go into its base pack in
// one command, read from the string table compiled into the program (a test
// program of this build that declares three).
TEST_F(Lxpack, ResstringsWritesTheProgramsDefaultTexts) {
    Dir.Write("base.lng", Lines({"<SYSTEM>", "  <ENCODING>UTF8</ENCODING>", "</SYSTEM>", "<fMain>",
                                 "  <Caption>Main</Caption>", "</fMain>"}));
    const std::string added = Output({"resstrings", "base.lng", RESSTRING_PROGRAM});
    EXPECT_EQ(added, "base.lng: 3 added, 0 unchanged, 0 kept, 0 not in the program\n");
    std::vector<std::string> values;
    std::vector<std::string> ids;
    const std::string dump = Output({"--sep", ".", "dump", "base.lng"});
    for (std::size_t pos = 0; (pos = dump.find("2 resourcestring.", pos)) != std::string::npos;) {
        const std::size_t eq = dump.find(" = ", pos);
        const std::size_t end = dump.find('\n', eq);
        ids.push_back(dump.substr(pos + 17, eq - pos - 17));
        values.push_back(dump.substr(eq + 3, end - eq - 3));
        pos = end;
    }
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<std::string>{"Good bye", "Hello", "a|b \"quoted\"\\ttab"}));
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(Output({"get", "base.lng", "fMain_Caption"}), "Main\n");

    // A text changed by hand is kept (and named) unless --replace; a number
    // the program no longer has is listed; the .drc beside the program names
    // it as well.
    RunOk({"set", "base.lng", "resourcestring_" + ids[0], "Changed"});
    RunOk({"set", "base.lng", "resourcestring_65000", "Old"});
    const std::string before = Bytes("base.lng");
    EXPECT_EQ(Output({"resstrings", "base.lng", RESSTRING_PROGRAM ".drc"}),
              "base.lng: 0 added, 2 unchanged, 1 kept, 1 not in the program\n"
              "  kept (differs from the program; --replace writes the program's text): "
              "resourcestring_" +
                  ids[0] +
                  "\n"
                  "  not in the program: resourcestring_65000\n");
    EXPECT_EQ(Bytes("base.lng"), before);
    RunOk({"resstrings", "base.lng", RESSTRING_PROGRAM, "--replace"});
    EXPECT_NE(Output({"get", "base.lng", "resourcestring_" + ids[0]}), "Changed\n");
    EXPECT_EQ(Output({"get", "base.lng", "resourcestring_65000"}), "Old\n");

    // A file without a string table is refused, the pack untouched.
    Dir.Write("prog", "no table here");
    const std::string kept = Bytes("base.lng");
    const TResult r = Run({"resstrings", "base.lng", "prog"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, "lxpack: prog: the program holds no string table\n");
    EXPECT_EQ(Bytes("base.lng"), kept);
}

TEST_F(Lxpack, LcidShowsAndSetsTheLanguage) {
    Dir.Write("f.lng", kSample);
    EXPECT_EQ(Output({"lcid", "f.lng"}), "1049\n");
    const struct {
        std::string arg, stored, shown;
    } cases[] = {
        {"1058", "$0422", "1058\n"},
        {"$0407", "$0407", "1031\n"},
        {"0x409", "$0409", "1033\n"},
        {"$a", "$000A", "10\n"},
    };
    for (const auto& c : cases) {
        RunOk({"lcid", "f.lng", c.arg});
        std::string expected = kSample;
        expected.replace(expected.find("$0419"), 5, c.stored);
        EXPECT_EQ(Bytes("f.lng"), expected) << c.arg;
        EXPECT_EQ(Output({"lcid", "f.lng"}), c.shown) << c.arg;
    }
}

TEST_F(Lxpack, CheckReportsEveryFile) {
    Dir.Write("good.lng", kSample);
    Dir.Write("bad.lng", "<a>text");
    const TResult r = Run({"check", "good.lng", "bad.lng", "missing.lng", "good.lng"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Out, "good.lng: ok\ngood.lng: ok\n");
    EXPECT_EQ(r.Err, "lxpack: bad.lng: XML parse error! (at byte 0)\n"
                     "lxpack: missing.lng: no such file\n");

    EXPECT_EQ(Output({"check", "good.lng"}), "good.lng: ok\n");
}

// Every command that reads a malformed pack fails with the offset, and one that
// writes leaves the file alone.
TEST_F(Lxpack, MalformedPackIsReportedWithTheOffset) {
    const struct {
        std::string bytes;
        std::size_t offset;
    } cases[] = {
        {"<a>text", 0},                     // a start tag that nothing follows
        {"<a>x</a", 4},                     // an unfinished end tag
        {"no tag at all", 13},              // no element: the end of the file
        {Lines({"<a>", "  <b>x</b>"}), 15}, // an element never closed
        {Lines({"</x>", "<a>1</a>"}), 0},   // a stray end tag before the first element
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        Dir.Write("m.lng", c.bytes);
        const std::string err =
            "lxpack: m.lng: XML parse error! (at byte " + std::to_string(c.offset) + ")\n";
        const std::vector<std::vector<std::string>> commands{
            {"check", "m.lng"}, {"dump", "m.lng"}, {"set", "m.lng", "a", "v"}};
        for (const std::vector<std::string>& args : commands) {
            const TResult r = Run(args);
            EXPECT_EQ(r.Code, 1) << args[0];
            EXPECT_EQ(r.Out, "") << args[0];
            EXPECT_EQ(r.Err, err) << args[0];
        }
        EXPECT_EQ(Bytes("m.lng"), c.bytes);
    }
}

// A stray end tag later in the file ends the reading: every command reports
// the items it would not see (or a save would drop), and the file stays.
TEST_F(Lxpack, TextAfterAStrayEndTagIsReported) {
    const std::string bytes = Lines({"<a>1</a>", "</x>", "<b>2</b>", "<c>3</c>"});
    Dir.Write("t.lng", bytes);
    Dir.Write("ok.lng", Lines({"<a>1</a>", "</x>", ""}));
    const std::string err =
        "lxpack: t.lng: stray end tag at byte 9, the text after it is not read\n";
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"check", "t.lng"},
                                               {"dump", "t.lng"},
                                               {"get", "t.lng", "a"},
                                               {"set", "t.lng", "a", "v"},
                                               {"encoding", "t.lng", "HTML"}}) {
        const TResult r = Run(args);
        EXPECT_EQ(r.Code, 1) << args[0];
        EXPECT_EQ(r.Out, "") << args[0];
        EXPECT_EQ(r.Err, err) << args[0];
    }
    EXPECT_EQ(Bytes("t.lng"), bytes);
    // Only blanks after it: nothing is lost.
    EXPECT_EQ(Output({"check", "ok.lng"}), "ok.lng: ok\n");
}

TEST_F(Lxpack, StatsPrintsOneLinePerFile) {
    Dir.Write("a.lng", kSample);
    Dir.Write("b.lng", Lines({"<a>x</a>"})); // no SYSTEM items: ANSI, no language
    EXPECT_EQ(Output({"stats", "a.lng", "b.lng"}),
              "a.lng: folders 4, variables 7, empty 1, encoding UTF8, lcid 1049 (Russian)\n"
              "b.lng: folders 1, variables 2, empty 0, encoding ANSI, lcid 0 (none)\n");
}

TEST_F(Lxpack, UsageErrorsExit2AndChangeNothing) {
    Dir.Write("f.lng", kSample);
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "no command"},
        {{"frob", "f.lng"}, "unknown command 'frob'"},
        {{"get", "f.lng"}, "wrong number of arguments for 'get'"},
        {{"set", "f.lng", "fMain_Caption", "a", "b"}, "wrong number of arguments for 'set'"},
        {{"set", "f.lng", "", "v"}, "empty path"},
        {{"--sep"}, "--sep needs one character"},
        {{"--sep", "ab", "dump", "f.lng"}, "--sep needs one character"},
        {{"encoding", "f.lng", "UTF16"}, "unknown encoding 'UTF16' (ANSI, UTF8 or HTML)"},
        {{"lcid", "f.lng", "0"}, "not a language identifier: 0"},
        {{"lcid", "f.lng", "$04G9"}, "not a language identifier: $04G9"},
        {{"lcid", "f.lng", "70000"}, "not a language identifier: 70000"},
        {{"check"}, "check needs at least one file"},
        {{"stats"}, "stats needs at least one file"},
        {{"new", "n.lng", "--encoding", "UTF8"}, "new needs FILE, --encoding E and --lcid N"},
        {{"new", "n.lng", "--encoding", "UTF16", "--lcid", "1049"},
         "unknown encoding 'UTF16' (ANSI, UTF8 or HTML)"},
    };
    for (const auto& c : cases) {
        const TResult r = Run(c.args);
        EXPECT_EQ(r.Code, 2) << c.message;
        EXPECT_EQ(r.Out, "") << c.message;
        EXPECT_EQ(r.Err, "lxpack: " + c.message + "\nTry 'lxpack --help'.\n");
    }
    EXPECT_EQ(Bytes("f.lng"), kSample);
    EXPECT_FALSE(std::filesystem::exists(Dir.File("n.lng")));
}

// A pseudo-translation grows every text (short ones proportionally more),
// marks it, and keeps what the program relies on: the consistency check finds
// nothing, and the model stays as it was.
TEST_F(Lxpack, PseudoLengthensAndMarksTextsAndKeepsWhatTheProgramNeeds) {
    const std::map<std::string, std::string> texts = {
        {"f.open", "&Open %1 files"},
        {"f.rich", "<b>Bold</b> text"},
        {"f.wait", " Waiting for %s... "},
        {"f.lines", "Line one\nLine two {0}"},
        {"f.amp", "Tom && Jerry"},
        {"f.ok", "OK"},
        {"f.long", "A sentence of some length that a translation lengthens by a third"},
        {"f.empty", ""},
    };
    RunOk({"--sep", ".", "new", Dir.File("m.lng"), "--encoding", "ANSI", "--lcid", "1033"});
    for (const auto& [path, text] : texts)
        RunOk({"--sep", ".", "set", Dir.File("m.lng"), path, text});
    const std::string model = Bytes("m.lng");
    RunOk({"pseudo", Dir.File("m.lng"), Dir.File("p.lng"), "--accents", "--brackets"});
    EXPECT_EQ(Bytes("m.lng"), model);
    EXPECT_EQ(Output({"check", "--consistency", Dir.File("m.lng"), Dir.File("p.lng")}), "");
    EXPECT_EQ(Output({"--sep", ".", "get", Dir.File("p.lng"), "SYSTEM.ENCODING"}), "UTF8\n");

    auto pseudo = [&](const std::string& path) {
        std::string v = Output({"--sep", ".", "get", Dir.File("p.lng"), path});
        if (!v.empty() && v.back() == '\n')
            v.pop_back();
        return lx::platform::Utf8ToUtf16(v);
    };
    EXPECT_EQ(pseudo("f.empty"), u"");
    EXPECT_EQ(pseudo("f.open").substr(0, 3), u"[&O");
    EXPECT_NE(pseudo("f.open").find(u" %1 "), std::u16string::npos);
    EXPECT_EQ(pseudo("f.rich").substr(0, 4), u"<b>[");
    EXPECT_EQ(pseudo("f.wait").substr(0, 2), u" [");
    EXPECT_EQ(pseudo("f.wait").back(), u' ');
    EXPECT_EQ(pseudo("f.ok").substr(0, 3), u"[ÖĶ");
    EXPECT_EQ(pseudo("f.ok").back(), u']');
    for (const auto& [path, text] : texts) {
        if (text.empty())
            continue;
        SCOPED_TRACE(path);
        const std::u16string p = pseudo(path);
        const double ratio = static_cast<double>(p.size()) / static_cast<double>(text.size());
        EXPECT_GE(ratio, text.size() <= 10 ? 2.0 : 1.4);
        // No unaccented Latin letter is left outside tags and accelerators.
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (p[i] == u'<')
                i = p.find(u'>', i);
            else if (p[i] == u'&' || p[i] == u'%')
                ++i;
            else
                EXPECT_FALSE((p[i] >= u'a' && p[i] <= u'z') || (p[i] >= u'A' && p[i] <= u'Z'))
                    << lx::platform::Utf16ToUtf8(p);
        }
    }

    // Right to left: the pack's language turns around; without growth and
    // marks the texts stay the model's.
    RunOk({"pseudo", Dir.File("m.lng"), Dir.File("r.lng"), "--rtl", "--expand", "0"});
    EXPECT_EQ(Output({"lcid", Dir.File("r.lng")}), "1025\n");
    EXPECT_EQ(Output({"--sep", ".", "get", Dir.File("r.lng"), "f.open"}), "&Open %1 files\n");

    struct Bad {
        std::vector<std::string> args;
        int code;
    };
    for (const Bad& b : std::vector<Bad>{
             {{"pseudo", Dir.File("m.lng")}, 2},
             {{"pseudo", Dir.File("m.lng"), Dir.File("m.lng")}, 2},
             {{"pseudo", Dir.File("m.lng"), Dir.File("x.lng"), "--expand", "lots"}, 2},
             {{"pseudo", Dir.File("m.lng"), Dir.File("x.lng"), "--mirror"}, 2},
             {{"pseudo", Dir.File("none.lng"), Dir.File("x.lng")}, 1},
         }) {
        const TResult r = Run(b.args);
        EXPECT_EQ(r.Code, b.code) << b.args.back();
        EXPECT_FALSE(std::filesystem::exists(Dir.File("x.lng")));
    }
    EXPECT_EQ(Bytes("m.lng"), model);
}

TEST_F(Lxpack, HelpListsEveryCommandAndVersionPrintsOneLine) {
    const std::string help = Output({"--help"});
    EXPECT_EQ(help.rfind("usage: lxpack", 0), 0u);
    for (const char* command : {"dump", "get", "set", "delete", "rename", "move", "encoding",
                                "lcid", "check", "stats", "new", "resstrings", "pseudo"})
        EXPECT_NE(help.find(std::string("\n  ") + command + " "), std::string::npos) << command;

    const std::string version = Output({"--version"});
    EXPECT_EQ(version.rfind("lxpack ", 0), 0u);
    EXPECT_EQ(std::count(version.begin(), version.end(), '\n'), 1);
}

// examples/packs is found from LX_TEST_DATA (the tests/ folder) by walking up,
// so that it is found from a test folder one level deeper as well.
std::filesystem::path SamplePacksFolder() {
    const char* data = std::getenv("LX_TEST_DATA");
    if (!data)
        return {};
    for (std::filesystem::path p = std::filesystem::absolute(data); !p.empty();
         p = p.parent_path()) {
        if (std::filesystem::is_directory(p / "examples" / "packs"))
            return p / "examples" / "packs";
        if (p == p.parent_path())
            break;
    }
    return {};
}

// Every sample pack reads without error, and every review flag in package.ini
// names a pack of the folder and a variable that pack has.
TEST_F(Lxpack, SamplePacksPassCheckAndPackageIniNamesTheirVariables) {
    const std::filesystem::path folder = SamplePacksFolder();
    ASSERT_FALSE(folder.empty()) << "no examples/packs above LX_TEST_DATA";
    std::vector<std::string> args{"check"};
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".lng")
            args.push_back(entry.path().string());
    ASSERT_GE(args.size(), 5u) << "expected at least four sample packs";
    const TResult r = Run(args);
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), static_cast<long>(args.size() - 1));

    const lx::platform::TIniFile ini((folder / "package.ini").string());
    const std::vector<std::string> sections = ini.SectionNames();
    ASSERT_FALSE(sections.empty());
    for (const std::string& section : sections) {
        ASSERT_EQ(section.rfind("lpack_", 0), 0u) << section;
        const std::string pack = (folder / (section.substr(6) + ".lng")).string();
        ASSERT_TRUE(std::filesystem::exists(pack)) << section;
        for (const std::string& key : ini.KeyNames(section)) {
            ASSERT_EQ(key.rfind("needtochange_", 0), 0u) << key;
            EXPECT_EQ(ini.ReadString(section, key, ""), "true") << key;
            const TResult get = Run({"get", pack, key.substr(13)});
            EXPECT_EQ(get.Code, 0) << section << " " << key << ": " << get.Err;
        }
    }
}

// --- exchange with the other tools ----------------------------------------------

// A model pack and its Russian translation: a dropped placeholder, an
// accelerator, a text with line breaks, quotes, a tab and a backslash, tags,
// a variable the translation lacks and one only the translation has.
const std::string kModel = Lines({
    "<SYSTEM>",
    "  <ENCODING>UTF8</ENCODING>",
    "  <LCID>$0409</LCID>",
    "</SYSTEM>",
    "<fMain>",
    "  <Caption>Open %1 files</Caption>",
    "  <mnuFile>&File</mnuFile>",
    "  <lblNote>Line one\r\nLine \"two\"\tand \\ back</lblNote>",
    "  <lblNew>Only in the model</lblNew>",
    "</fMain>",
    "<LANG>",
    "  <Hello>Hello {name}, &lt;b&gt;you&lt;/b&gt; </Hello>",
    "</LANG>",
});

const std::string kTarget = Lines({
    "<SYSTEM>",
    "  <ENCODING>UTF8</ENCODING>",
    "  <LCID>$0419</LCID>",
    "</SYSTEM>",
    "<fMain>",
    "  <Caption>Открыть файлы</Caption>",
    "  <mnuFile>&Файл</mnuFile>",
    "  <lblNote>Строка один\r\nСтрока \"два\"\tи \\ назад</lblNote>",
    "</fMain>",
    "<LANG>",
    "  <Hello>Привет {name}, &lt;b&gt;вы&lt;/b&gt; </Hello>",
    "</LANG>",
    "<Old>",
    "  <x>старое</x>",
    "</Old>",
});

class LxpackExchange : public Lxpack {
protected:
    void SetUp() override {
        Lxpack::SetUp();
        Dir.Write("en.lng", kModel);
        Dir.Write("ru.lng", kTarget);
        Dir.Write("package.ini", "[lpack_ru]\nneedtochange_fMain_mnuFile=true\n");
    }
    TResult Tool(const std::string& program, const std::vector<std::string>& args) const {
        return RunProgram(Dir.Path(), program, args);
    }
    std::string Mark(const std::string& key) const {
        return lx::platform::TIniFile(Dir.File("package.ini")).ReadString("lpack_ru", key, "");
    }
};

TEST_F(LxpackExchange, CheckConsistencyNamesEachProblemAndFailsTheBuild) {
    TResult r = Run({"check", "--consistency", "en.lng", "ru.lng"});
    EXPECT_EQ(r.Code, 1) << r.Err;
    EXPECT_EQ(r.Out, "ru.lng: fMain_Caption: placeholders differ: model %1, translation none\n");
    Dir.Write("good.lng", kModel);
    RunOk({"set", "good.lng", "fMain_Caption", "Файлы: %1"});
    RunOk({"set", "good.lng", "fMain_mnuFile", "Файл"});
    RunOk({"set", "good.lng", "LANG_Hello", "Hello {name}, <b>you</b> "});
    r = Run({"--sep", ".", "check", "--consistency", "en.lng", "good.lng", "ru.lng", "none.lng"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Out,
              "good.lng: fMain.mnuFile: accelerators differ: model has 1 '&', translation 0\n"
              "good.lng: fMain.lblNote: translation identical to the model text\n"
              "good.lng: fMain.lblNew: translation identical to the model text\n"
              "good.lng: LANG.Hello: translation identical to the model text\n"
              "ru.lng: fMain.Caption: placeholders differ: model %1, translation none\n");
    EXPECT_EQ(r.Err, "lxpack: none.lng: no such file\n");
    RunOk({"set", "ru.lng", "fMain_Caption", "Открыть файлы (%1)"});
    r = Run({"check", "--consistency", "en.lng", "ru.lng"});
    EXPECT_EQ(r.Code, 0) << r.Out;
    EXPECT_EQ(r.Out, "");
}

// gettext's msgfmt accepts the PO; what msgunfmt reads back from the compiled
// catalogue imports into the pack changing nothing; the review mark is fuzzy.
TEST_F(LxpackExchange, PoPassesMsgfmtAndComesBackUnchanged) {
    RunOk({"export", "--format", "po", "--source", "en.lng", "ru.lng", "-o", "ru.po"});
    const std::string po = Bytes("ru.po");
    EXPECT_NE(po.find("#, fuzzy\nmsgctxt \"fMain.mnuFile\"\nmsgid \"&File\"\nmsgstr \"&Файл\"\n"),
              std::string::npos)
        << po;
    EXPECT_NE(po.find("msgctxt \"fMain.lblNote\"\nmsgid \"\"\n\"Line one\\r\\n\"\n"
                      "\"Line \\\"two\\\"\\tand \\\\ back\"\n"),
              std::string::npos)
        << po;
    EXPECT_NE(po.find("msgctxt \"fMain.lblNew\"\nmsgid \"Only in the model\"\nmsgstr \"\"\n"),
              std::string::npos)
        << po;
    EXPECT_EQ(po.find("Old"), std::string::npos);
    EXPECT_EQ(po.find("SYSTEM"), std::string::npos);

    TResult r = Tool(MSGFMT_PATH, {"-c", "--check-format", "-o", "ru.mo", "ru.po"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    r = Tool(MSGUNFMT_PATH, {"ru.mo"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find("msgctxt \"fMain.Caption\"\nmsgid \"Open %1 files\"\n"
                         "msgstr \"Открыть файлы\"\n"),
              std::string::npos)
        << r.Out;
    Dir.Write("back.po", r.Out);
    const std::string before = Bytes("ru.lng"), marks = Bytes("package.ini");
    EXPECT_EQ(Output({"import", "back.po", "ru.lng"}),
              "ru.lng: 0 texts changed, 0 marked for review, 0 review marks cleared\n");
    EXPECT_EQ(Bytes("ru.lng"), before);
    EXPECT_EQ(Bytes("package.ini"), marks);
}

// Every format the pack goes out in comes back into it changing nothing; Qt's
// lconvert reads the TS and the XLIFF 1.2 file alike, and what it makes of
// them imports unchanged too (review mark included).
TEST_F(LxpackExchange, EveryFormatRoundTripsAndQtToolsReadTsAndXliff) {
    const std::string before = Bytes("ru.lng"), marks = Bytes("package.ini");
    const std::pair<const char*, const char*> formats[] = {
        {"po", "ru.po"}, {"xliff12", "ru.xlf"}, {"xliff20", "ru2.xlf"}, {"ts", "ru.ts"}};
    for (const auto& [format, out] : formats) {
        RunOk({"export", "--format", format, "--source", "en.lng", "ru.lng", "-o", out});
        EXPECT_EQ(Output({"import", out, "ru.lng"}),
                  "ru.lng: 0 texts changed, 0 marked for review, 0 review marks cleared\n")
            << format;
        EXPECT_EQ(Bytes("ru.lng"), before) << format;
        EXPECT_EQ(Bytes("package.ini"), marks) << format;
    }
    TResult r = Tool(LCONVERT_PATH, {"-i", "ru.ts", "-o", "from-ts.po"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    r = Tool(LCONVERT_PATH, {"-i", "ru.xlf", "-o", "from-xliff.po"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    // Qt reads a carriage return in XLIFF as XML line-end handling makes it: a
    // CR LF comes out as LF. Apart from that the two views are the same.
    std::string qtXliff = Bytes("from-xliff.po"), qtTs = Bytes("from-ts.po");
    for (std::size_t at; (at = qtTs.find("\\r\\n")) != std::string::npos;)
        qtTs.replace(at, 4, "\\n");
    EXPECT_EQ(qtXliff, qtTs);
    const std::string qt = Bytes("from-ts.po");
    EXPECT_NE(qt.find("#, fuzzy\nmsgctxt \"fMain.mnuFile|\"\nmsgid \"&File\"\nmsgstr \"&Файл\""),
              std::string::npos)
        << qt;
    EXPECT_EQ(Output({"import", "from-ts.po", "ru.lng"}),
              "ru.lng: 0 texts changed, 0 marked for review, 0 review marks cleared\n");
    EXPECT_EQ(Bytes("ru.lng"), before);
    EXPECT_EQ(Bytes("package.ini"), marks);
}

// A PO as Poedit saves it: long lines wrapped, units in another order,
// translator comments and previous strings, the fuzzy flag gone from one
// unit and set on another, a variable the pack lacked translated.
TEST_F(LxpackExchange, ImportTakesAPoAsAnEditorWritesIt) {
    Dir.Write("edited.po",
              "# Translator: Ivan\n"
              "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
              "\"Language: ru_RU\\n\"\n\n"
              "# checked\n#: fMain.lblNew\nmsgctxt \"fMain.lblNew\"\n"
              "msgid \"Only in the model\"\nmsgstr \"\"\n\"Только \"\n\"в образце\"\n\n"
              "#. extracted\n#, fuzzy\n#| msgid \"Open files\"\n"
              "msgctxt \"fMain.Caption\"\nmsgid \"Open %1 files\"\n"
              "msgstr \"Открыть \"\n\"%1 файлов\"\n\n"
              "msgctxt \"fMain.mnuFile\"\nmsgid \"&File\"\nmsgstr \"&Файл\"\n\n"
              "#~ msgctxt \"Gone.y\"\n#~ msgid \"Gone\"\n#~ msgstr \"Нет\"\n");
    EXPECT_EQ(Output({"import", "edited.po", "ru.lng"}),
              "ru.lng: 2 texts changed, 1 marked for review, 1 review marks cleared\n");
    EXPECT_EQ(Output({"get", "ru.lng", "fMain_Caption"}), "Открыть %1 файлов\n");
    EXPECT_EQ(Output({"get", "ru.lng", "fMain_lblNew"}), "Только в образце\n");
    EXPECT_EQ(Output({"get", "ru.lng", "fMain_lblNote"}),
              "Строка один\r\nСтрока \"два\"\tи \\ назад\n");
    EXPECT_EQ(Mark("needtochange_fMain_Caption"), "true");
    EXPECT_EQ(Mark("needtochange_fMain_lblNew"), "");
    EXPECT_EQ(Mark("needtochange_fMain_mnuFile"), "false");
}

// A file of another pack, a path onto a folder, and a text the pack's encoding
// cannot hold change nothing, and say why.
TEST_F(LxpackExchange, ImportRefusesWhatDoesNotBelongAndKeepsThePack) {
    Dir.Write("ansi.lng", Lines({"<SYSTEM>", "  <ENCODING>ANSI</ENCODING>", "</SYSTEM>", "<fMain>",
                                 "  <Caption>Окно</Caption>", "</fMain>"}));
    Dir.Write("other.po", "msgctxt \"Other.x\"\nmsgid \"a\"\nmsgstr \"б\"\n");
    Dir.Write("folder.po", "msgctxt \"fMain.Caption\"\nmsgid \"a\"\nmsgstr \"Файлы\"\n\n"
                           "msgctxt \"fMain\"\nmsgid \"a\"\nmsgstr \"б\"\n\n"
                           "msgctxt \"SYSTEM.ENCODING\"\nmsgid \"UTF8\"\nmsgstr \"ANSI\"\n");
    Dir.Write("greek.xlf",
              "<?xml version=\"1.0\"?>\n<xliff version=\"1.2\"><file><body>"
              "<trans-unit id=\"fMain.Caption\"><source>Window</source>"
              "<target state=\"translated\">Παράθυρο</target></trans-unit></body></file></xliff>");
    Dir.Write("broken.ts", "<TS><context><message><source>a</source></context></TS>");
    const std::string ru = Bytes("ru.lng"), ansi = Bytes("ansi.lng"), marks = Bytes("package.ini");
    const struct {
        const char* File;
        const char* Pack;
        const char* Error;
    } cases[] = {
        {"other.po", "ru.lng",
         "lxpack: other.po: shares no variable with ru.lng; nothing imported\n"},
        {"folder.po", "ru.lng",
         "lxpack: folder.po: not variables of ru.lng; nothing imported:\n  fMain\n  "
         "SYSTEM.ENCODING\n"},
        {"greek.xlf", "ansi.lng",
         "lxpack: ansi.lng: ANSI cannot store these texts (--force writes them anyway):\n"
         "  fMain.Caption: \"Παράθυο\" cannot be stored\n"},
        {"broken.ts", "ru.lng",
         "lxpack: broken.ts: not well-formed XML (</message> expected) at byte 49\n"},
        {"missing.po", "ru.lng", "lxpack: Cannot open 'missing.po'"},
    };
    for (const auto& c : cases) {
        const TResult r = Run({"import", c.File, c.Pack});
        EXPECT_EQ(r.Code, 1) << c.File;
        EXPECT_EQ(r.Err.substr(0, std::string(c.Error).size()), c.Error) << c.File;
        EXPECT_EQ(r.Out, "") << c.File;
    }
    EXPECT_EQ(Bytes("ru.lng"), ru);
    EXPECT_EQ(Bytes("ansi.lng"), ansi);
    EXPECT_EQ(Bytes("package.ini"), marks);
}

// The XLIFF 2.0 file is well formed and valid against the structure of the
// core schema (xliff > file > unit > segment > source, target).
TEST_F(LxpackExchange, Xliff20FollowsTheCoreStructure) {
    Dir.Write("core.xsd", R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" elementFormDefault="qualified"
    xmlns:x="urn:oasis:names:tc:xliff:document:2.0" targetNamespace="urn:oasis:names:tc:xliff:document:2.0">
  <xs:import namespace="http://www.w3.org/XML/1998/namespace"/>
  <xs:simpleType name="state"><xs:restriction base="xs:string">
    <xs:enumeration value="initial"/><xs:enumeration value="translated"/>
    <xs:enumeration value="reviewed"/><xs:enumeration value="final"/>
  </xs:restriction></xs:simpleType>
  <xs:complexType name="text"><xs:simpleContent><xs:extension base="xs:string">
    <xs:anyAttribute namespace="http://www.w3.org/XML/1998/namespace" processContents="skip"/>
  </xs:extension></xs:simpleContent></xs:complexType>
  <xs:element name="xliff"><xs:complexType><xs:sequence>
    <xs:element name="file" maxOccurs="unbounded"><xs:complexType><xs:sequence>
      <xs:element name="unit" maxOccurs="unbounded"><xs:complexType><xs:sequence>
        <xs:element name="segment" maxOccurs="unbounded"><xs:complexType><xs:sequence>
          <xs:element name="source" type="x:text"/>
          <xs:element name="target" type="x:text" minOccurs="0"/>
        </xs:sequence><xs:attribute name="state" type="x:state"/></xs:complexType></xs:element>
      </xs:sequence><xs:attribute name="id" type="xs:NMTOKEN" use="required"/>
      <xs:attribute name="name" type="xs:string"/></xs:complexType></xs:element>
    </xs:sequence><xs:attribute name="id" type="xs:NMTOKEN" use="required"/>
    <xs:attribute name="original" type="xs:string"/></xs:complexType></xs:element>
  </xs:sequence>
  <xs:attribute name="version" type="xs:string" fixed="2.0" use="required"/>
  <xs:attribute name="srcLang" type="xs:language" use="required"/>
  <xs:attribute name="trgLang" type="xs:language"/></xs:complexType></xs:element>
</xs:schema>
)");
    RunOk({"export", "--format", "xliff20", "--source", "en.lng", "ru.lng", "-o", "ru.xlf"});
    const TResult r = Tool(XMLLINT_PATH, {"--noout", "--nonet", "--schema", "core.xsd", "ru.xlf"});
    EXPECT_EQ(r.Code, 0) << r.Err << Bytes("ru.xlf");
    const std::string x = Bytes("ru.xlf");
    EXPECT_NE(x.find("srcLang=\"en-US\" trgLang=\"ru-RU\""), std::string::npos) << x;
    EXPECT_NE(
        x.find("<segment state=\"initial\">\n        <source xml:space=\"preserve\">&amp;File"),
        std::string::npos)
        << x;
    EXPECT_NE(x.find(">Line one&#13;\nLine &quot;two&quot;\tand \\ back</source>"),
              std::string::npos)
        << x;
}

// sync adds what the model has and a target lacks, marks it for review, lists
// what only the target has and removes that with --prune.
TEST_F(LxpackExchange, SyncAddsMarksListsAndPrunes) {
    EXPECT_EQ(Output({"sync", "en.lng", "ru.lng"}),
              "ru.lng: 1 added and marked for review, 1 not in the model\n"
              "  not in the model: Old_x\n");
    EXPECT_EQ(Output({"get", "ru.lng", "fMain_lblNew"}), "Only in the model\n");
    EXPECT_EQ(Output({"get", "ru.lng", "fMain_Caption"}), "Открыть файлы\n");
    EXPECT_EQ(Mark("needtochange_fMain_lblNew"), "true");
    EXPECT_EQ(Output({"get", "ru.lng", "Old_x"}), "старое\n");
    EXPECT_EQ(Output({"--sep", ".", "sync", "--prune", "en.lng", "ru.lng"}),
              "ru.lng: 0 added and marked for review, 1 not in the model (removed)\n"
              "  removed: Old.x\n");
    EXPECT_EQ(Run({"get", "ru.lng", "Old"}).Code, 1);
    // The added text is the model's own until someone translates it.
    const TResult r = Run({"check", "--consistency", "en.lng", "ru.lng"});
    EXPECT_NE(r.Out.find("ru.lng: fMain_lblNew: translation identical to the model text\n"),
              std::string::npos)
        << r.Out;
}

} // namespace
