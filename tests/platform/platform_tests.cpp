// The platform layer: code pages, paths, file times, registry file, locales.
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Locales.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/TempFiles.h"
#include "support/TempDir.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lx::platform;
using lx::test::TempDir;
using lx::test::TempDirTest;
using lx::test::TEnv;

TEST(CodePages, SingleByteTablesAndSubstitution) {
    // 1251 is a single-byte page, decoded and encoded through its table.
    const TCodePage& cp = CodePage(1251);
    EXPECT_TRUE(cp.IsSingleByte());
    EXPECT_EQ(cp.Decode("\xC0\xFF\xA8"), u"\u0410\u044F\u0401"); // А я Ё
    EXPECT_EQ(cp.Encode(u"\u0410\u044F\u0401"), "\xC0\xFF\xA8");
    EXPECT_EQ(cp.Encode(u"\u4E2D\u00E9"), "??"); // not in the code page
    // The byte the code page leaves undefined survives a round trip.
    EXPECT_EQ(cp.Encode(cp.Decode("\x98")), "\x98");

    const TCodePage& latin = CodePage(1252);
    EXPECT_EQ(latin.Decode("\xE9\x80"), u"\u00E9\u20AC");
    // A number with no known code page throws instead of falling back to another page.
    EXPECT_THROW(CodePage(4242), std::runtime_error);
}

TEST(CodePages, MultiByteCodePageGoesThroughIcu) {
    const TCodePage& sjis = CodePage(932);
    EXPECT_FALSE(sjis.IsSingleByte());
    const std::u16string text = u"\u65E5\u672C abc";
    // Only the round trip is checked for this multi-byte page, not the exact bytes.
    EXPECT_EQ(sjis.Decode(sjis.Encode(text)), text);
}

TEST(CodePages, AnsiCodePageFromTheEnvironment) {
    // The variable is saved here and restored at the end, so later tests see the environment as it
    // was.
    const char* old = std::getenv("LX_ANSI_CODEPAGE");
    const std::string saved = old ? old : "";
    unsetenv("LX_ANSI_CODEPAGE");
    // With the variable unset, or set to something that does not parse, the number is 1251.
    EXPECT_EQ(AnsiCodePageNumber(), 1251);
    setenv("LX_ANSI_CODEPAGE", "1252", 1);
    EXPECT_EQ(AnsiCodePage().Number(), 1252);
    setenv("LX_ANSI_CODEPAGE", "nonsense", 1);
    EXPECT_EQ(AnsiCodePageNumber(), 1251);
    if (old)
        setenv("LX_ANSI_CODEPAGE", saved.c_str(), 1);
    else
        unsetenv("LX_ANSI_CODEPAGE");
}

TEST(CodePages, Utf8RoundTripsAndInvalidInput) {
    // The bytes mix one-, two-, three- and four-byte sequences. The four-byte one becomes a
    // surrogate pair in UTF-16.
    const std::string s = "a\xD0\x96\xE4\xB8\xAD\xF0\x9F\x98\x80";
    EXPECT_EQ(Utf8ToUtf16(s), u"a\u0416\u4E2D\U0001F600");
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s);
    // Each of the four bytes gets its own replacement character, giving four in all.
    EXPECT_EQ(Utf8ToUtf16("\xF4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD"); // beyond U+10FFFF
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98"), u"\uFFFD");                       // truncated at the end
    // A lone surrogate is written as the three-byte UTF-8 form of U+FFFD.
    EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");                     // a lone surrogate
}

TEST(Paths, StoredPathRules) {
    EXPECT_TRUE(IsAbsolutePath("C:\\x"));
    EXPECT_TRUE(IsAbsolutePath("/x"));
    // A leading backslash without a drive is not absolute. ResolveStoredFolder takes such a path
    // from the program folder.
    EXPECT_FALSE(IsAbsolutePath("\\lang\\"));
    EXPECT_FALSE(IsAbsolutePath("C:x"));
    // Two leading separators of either kind make a network path; a single slash does not.
    EXPECT_TRUE(IsNetworkPath("\\\\srv\\share"));
    EXPECT_TRUE(IsNetworkPath("//srv/share"));
    EXPECT_FALSE(IsNetworkPath("/srv"));
    EXPECT_EQ(ToNativeSeparators("a\\b/c"), "a/b/c");
    // Joining leaves one separator between the parts: a doubled one is merged, and a missing one
    // is added.
    EXPECT_EQ(JoinPath("/a/", "/b"), "/a/b");
    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
}

TEST_F(TempDirTest, AppDirAndStoredFolders) {
    // The fixture's LX_APP_DIR points at the test folder, so AppDir is that folder with a trailing
    // slash.
    EXPECT_EQ(AppDir(), Dir.Path() + "/");
    // The backslash-rooted path resolves against the program folder, and the plain relative one
    // against the base. The absolute path stays as it is, and the network path gets forward
    // slashes.
    EXPECT_EQ(ResolveStoredFolder("\\lang\\", "/base"), Dir.Path() + "/lang/");
    EXPECT_EQ(ResolveStoredFolder("packs", "/base"), "/base/packs");
    EXPECT_EQ(ResolveStoredFolder("/abs/p", "/base"), "/abs/p");
    EXPECT_EQ(ResolveStoredFolder("\\\\srv\\share", "/base"), "//srv/share");
    unsetenv("LX_APP_DIR");
    // Without the override, AppDir is the folder of the running test program.
    EXPECT_NE(AppDir().find("/tests/platform/"), std::string::npos) << AppDir();
}

// Where a program writes and where it finds its shipped folders: a portable
// copy or a build keeps everything beside itself, an installed tree writes to
// the per-user folder and reads the install's data.
TEST_F(TempDirTest, ProgramFolderOfPortableAndInstalledPrograms) {
    const std::string root = Dir.Path();
    const std::string portable = root + "/portable/";
    const std::string bin = root + "/prefix/bin/";
    const std::string data = root + "/prefix/share/glotrix/";
    // Of the two program folders, only portable has a lang folder beside it.
    for (const auto& d : {portable + "lang", bin, data + "lang", root + "/home"})
        std::filesystem::create_directories(d);
    // For prefix/bin/, the install's data lies in prefix/share/glotrix/.
    EXPECT_EQ(InstallDataDir(bin), data);

    const std::string xdg = root + "/xdg";
    struct TCase {
        const char* what;
        std::string exeDir;
        const char* xdgDataHome;
        std::string expected;
    };
    const TCase cases[] = {
        {"portable copy", portable, xdg.c_str(), portable},
        {"installed tree, XDG_DATA_HOME", bin, xdg.c_str(), xdg + "/glotrix/"},
        {"installed tree, no XDG_DATA_HOME", bin, nullptr, root + "/home/.local/share/glotrix/"},
        {"installed tree, relative XDG_DATA_HOME", bin, "rel",
         root + "/home/.local/share/glotrix/"},
    };
    TEnv home("HOME", (root + "/home").c_str());
    for (const auto& c : cases) {
        // A null value leaves the variable unset for this case, which the "no XDG_DATA_HOME" case
        // relies on.
        TEnv x("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(WritableFolderFor(c.exeDir), c.expected) << c.what;
        // WritableFolderFor creates the folder it returns.
        EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << c.what;
    }
    struct stat st {};
    ASSERT_EQ(stat((xdg + "/glotrix").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u); // the per-user folder is the user's own

    if (geteuid() != 0) { // root may write anywhere
        const std::string readOnly = root + "/ro/";
        std::filesystem::create_directories(readOnly);
        // The program folder is made unwritable, so the per-user folder is chosen instead.
        chmod(readOnly.c_str(), 0555);
        TEnv x("XDG_DATA_HOME", xdg.c_str());
        EXPECT_EQ(WritableFolderFor(readOnly), xdg + "/glotrix/");
        // Write permission is restored so that the temp folder can be removed afterwards.
        chmod(readOnly.c_str(), 0755);
    }

    // Shipped folders: beside the program first, then the install's.
    EXPECT_EQ(ShippedFolderIn("lang", portable, portable), portable + "lang/");
    // bin has no lang folder, so the install's one is taken. A folder found nowhere still resolves
    // beside the program.
    EXPECT_EQ(ShippedFolderIn("lang", bin, bin), data + "lang/");
    EXPECT_EQ(ShippedFolderIn("missing", bin, bin), bin + "missing/");

    // LX_APP_DIR overrides the program folder for reading and writing.
    EXPECT_EQ(WritableAppDir(), root + "/");
    EXPECT_EQ(AppDir(), root + "/");
}

TEST_F(TempDirTest, FileTimesAndAtomicWrites) {
    const std::string f = Dir.File("x.txt");
    EXPECT_FALSE(GetFileTime(f).has_value());
    WriteFileAtomic(f, "one");
    EXPECT_EQ(ReadWholeFile(f), "one");
    const TFileTime t = 1700000000123456789LL;
    SetFileTime(f, t);
    // The full value, down to its last digits, comes back, so setting and reading the time loses
    // no precision.
    EXPECT_EQ(GetFileTime(f).value(), t);
    EXPECT_THROW(SetFileTime(Dir.File("missing"), t), EFileError);
    EXPECT_THROW(ReadWholeFile(Dir.File("missing")), EFileError);
    // A directory cannot be read as a file.
    EXPECT_THROW(ReadWholeFile(Dir.Path()), EFileError);
    // Missing parent folders are not created.
    EXPECT_THROW(WriteFileAtomic(Dir.File("no/dir/f"), "x"), EFileError);

    // Permissions are kept, and a symbolic link stays a link to the new content.
    chmod(f.c_str(), 0640);
    WriteFileAtomic(f, "two");
    struct stat st {};
    stat(f.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    const std::string link = Dir.File("link.txt");
    ASSERT_EQ(symlink(f.c_str(), link.c_str()), 0);
    WriteFileAtomic(link, "three");
    // The write goes through the link to its target.
    EXPECT_EQ(ReadWholeFile(f), "three");
    struct stat lst {};
    lstat(link.c_str(), &lst);
    EXPECT_TRUE(S_ISLNK(lst.st_mode));
}

TEST_F(TempDirTest, RegistryKeysAsSections) {
    TRegistry reg; // LX_REGISTRY points into the test folder
    EXPECT_EQ(reg.FileName(), Dir.File("registry.ini"));
    const auto HKLM = TRootKey::HKEY_LOCAL_MACHINE;
    EXPECT_FALSE(reg.ReadString(HKLM, "SOFTWARE\\GLOTRIX\\EDITOR", "exe").has_value());
    EXPECT_TRUE(reg.WriteString(HKLM, "SOFTWARE\\GLOTRIX\\EDITOR", "exe", "/opt/g/GlotrixEd"));
    EXPECT_TRUE(reg.WriteString(HKLM, "SOFTWARE\\GLOTRIX\\SHARED", "lang", "RUS"));
    EXPECT_TRUE(reg.WriteString(HKLM, "SOFTWARE\\OTHER", "v", "1"));
    EXPECT_TRUE(reg.WriteString(TRootKey::HKEY_CURRENT_USER, "SOFTWARE\\GLOTRIX", "u", "2"));
    // Keys accept either separator and ignore case, and so do value names.
    EXPECT_EQ(reg.ReadString(HKLM, "software/glotrix/editor", "EXE").value(), "/opt/g/GlotrixEd");
    EXPECT_TRUE(reg.KeyExists(HKLM, "SOFTWARE\\GLOTRIX\\EDITOR"));
    EXPECT_EQ(reg.ValueNames(HKLM, "SOFTWARE\\GLOTRIX\\EDITOR"), std::vector<std::string>{"exe"});

    EXPECT_TRUE(reg.DeleteKey(HKLM, "SOFTWARE\\GLOTRIX")); // with every key below it
    EXPECT_FALSE(reg.KeyExists(HKLM, "SOFTWARE\\GLOTRIX\\EDITOR"));
    EXPECT_FALSE(reg.KeyExists(HKLM, "SOFTWARE\\GLOTRIX\\SHARED"));
    EXPECT_TRUE(reg.KeyExists(HKLM, "SOFTWARE\\OTHER"));
    // The current-user root is separate, so deleting under the machine root leaves it untouched.
    EXPECT_EQ(reg.ReadString(TRootKey::HKEY_CURRENT_USER, "SOFTWARE\\GLOTRIX", "u").value(), "2");

    unsetenv("LX_REGISTRY");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    // Without LX_REGISTRY, the file lives under XDG_CONFIG_HOME in glotrix/registry.ini.
    EXPECT_EQ(TRegistry::DefaultFileName(), "/cfg/glotrix/registry.ini");
    unsetenv("XDG_CONFIG_HOME");
}

// Values come back exactly as written, quotes at both ends included (a
// quoted program with a quoted argument), and sub-keys list once each.
TEST_F(TempDirTest, RegistryValuesRoundTripAndSubKeysList) {
    TRegistry reg;
    const auto HKLM = TRootKey::HKEY_LOCAL_MACHINE;
    for (const std::string v : {"\"/opt/my editor\" \"%1\"", "'a'", "\"", "\"x", "plain"}) {
        ASSERT_TRUE(reg.WriteString(HKLM, "SOFTWARE\\Classes\\X", "@", v));
        // value_or("-") makes a missing value fail distinctly instead of matching one of the
        // written values.
        EXPECT_EQ(reg.ReadString(HKLM, "SOFTWARE\\Classes\\X", "@").value_or("-"), v);
    }
    reg.WriteString(HKLM, "SOFTWARE\\Classes\\CLSID\\{B}\\ProgID", "@", "b");
    reg.WriteString(HKLM, "SOFTWARE\\Classes\\CLSID\\{A}", "@", "a");
    reg.WriteString(HKLM, "SOFTWARE\\Classes\\CLSID\\{b}", "@", "b");
    // "{b}" names the same key as "{B}", so it is listed once under the first spelling. "{B}" is
    // listed even though only its child holds a value. The names come in the order they were
    // created.
    EXPECT_EQ(reg.SubKeyNames(HKLM, "SOFTWARE\\Classes\\CLSID"),
              (std::vector<std::string>{"{B}", "{A}"}));
    // Only direct children are listed: ProgID does not appear here.
    EXPECT_EQ(reg.SubKeyNames(HKLM, "SOFTWARE\\Classes"), (std::vector<std::string>{"X", "CLSID"}));
    EXPECT_TRUE(reg.SubKeyNames(HKLM, "SOFTWARE\\Nothing").empty());
}

TEST(Locales, IdentifiersNamesAndAbbreviations) {
    EXPECT_EQ(LocaleNameOfLCID(1033), "en_US");
    EXPECT_EQ(EnglishDisplayNameOfLCID(1033), "English (United States)");
    EXPECT_EQ(EnglishDisplayNameOfLCID(1049), "Russian (Russia)");
    // LCID 0 has no locale name.
    EXPECT_EQ(LocaleNameOfLCID(0), "");
    struct TCase {
        unsigned lcid;
        const char* abbreviation;
    } cases[] = {{1033, "ENU"}, {1049, "RUS"}, {1031, "DEU"}, {2057, "ENG"}, {1045, "PLK"}};
    for (const auto& c : cases)
        EXPECT_EQ(AbbreviationOfLCID(c.lcid), c.abbreviation) << c.lcid;

    const auto& all = AvailableLocales();
    ASSERT_GT(all.size(), 100u);
    bool russian = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_FALSE(all[i].DisplayName.empty());
        EXPECT_EQ(all[i].Abbreviation.size(), 3u) << all[i].Name;
        if (i) {
            // The list is strictly ascending by LCID, so no LCID appears twice.
            EXPECT_LT(all[i - 1].Lcid, all[i].Lcid);
        }
        if (all[i].Lcid == 1049)
            russian = all[i].DisplayName == "Russian (Russia)" && all[i].Abbreviation == "RUS";
    }
    EXPECT_TRUE(russian);
}

namespace {

// Runs a child that creates `file`, watches it, says so through a pipe and
// waits; the parent stops it with `sig`. Returns the child's wait status.
int StopWatchingChild(const std::string& file, int sig, bool ownHandler) {
    int ready[2];
    // The pipe tells the parent that the watch is in place. Killing the child earlier could leave
    // the file behind and make the test pass or fail by timing.
    if (pipe(ready) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        // The child's own handler is installed before the watch starts.
        if (ownHandler)
            signal(sig, [](int) { _exit(7); });
        lx::platform::WriteFileAtomic(file, "copy");
        lx::platform::RemoveOnTermination(file);
        (void)!write(ready[1], "x", 1);
        // The child waits for signals until one ends it.
        for (;;)
            pause();
    }
    char c = 0;
    (void)!read(ready[0], &c, 1);
    close(ready[0]);
    close(ready[1]);
    kill(pid, sig);
    int status = 0;
    // The raw wait status is returned, so callers can tell death by a signal from a normal exit.
    waitpid(pid, &status, 0);
    return status;
}

} // namespace

// A copy the program keeps only while it runs is gone when it is stopped by a
// signal; a program that handles the signal itself keeps its own handling.
TEST(TempFiles, RemovedWhenTheProgramIsStopped) {
    lx::test::TempDir dir;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string file = dir.File("prog" + std::to_string(sig) + ".dlng");
        const int status = StopWatchingChild(file, sig, false);
        // The child still ends by the signal it was sent, yet the file is gone, so the removal
        // does not swallow the signal.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
        EXPECT_FALSE(std::filesystem::exists(file)) << sig;
    }
    const std::string own = dir.File("own.dlng");
    const int status = StopWatchingChild(own, SIGTERM, true);
    // The child exits 7 through its own handler and the file stays, so the program's own handling
    // is kept in place of the removal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
    EXPECT_TRUE(std::filesystem::exists(own));
}
