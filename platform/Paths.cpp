/*
 * Works out the program's folders from environment variables, the executable's own path and the
 * user's home, and applies the rules for stored paths. ExeDir reads /proc/self/exe once, and
 * AppDir and WritableAppDir let LX_APP_DIR take its place. WritableFolderFor falls back to the
 * per-user data folder when the program folder is not writable or belongs to an installed tree.
 * ShippedFolderIn prefers the program folder over the install's data folder. Stored paths may use
 * either separator and are turned to '/' before they are joined.
 */
#include "Paths.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// The path from the install's program folder to its data folder ("../share"),
// set by the build from the install directories.
#ifndef LX_BIN_TO_DATA
#define LX_BIN_TO_DATA "../share"
#endif

namespace lx::platform {

// An empty path stays empty rather than becoming "/", which would name the root folder.
std::string IncludeTrailingSlash(const std::string& path) {
    if (path.empty() || path.back() == '/')
        return path;
    return path + '/';
}

namespace {

// Only a set, non-empty value counts. Its backslashes become '/' and a trailing '/' is added, so
// "opt\app" gives "opt/app/".
std::optional<std::string> AppDirFromEnvironment() {
    if (const char* env = std::getenv("LX_APP_DIR"); env && *env)
        return IncludeTrailingSlash(ToNativeSeparators(env));
    return std::nullopt;
}

// The error_code overload makes a missing or unreadable path answer false instead of throwing.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// HOME comes first, then the password entry of the real user id, then /tmp, so a path can always
// be built.
std::string HomeDir() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

} // namespace

// The running program's file stays the same while it runs: its folder is
// read once (a language switch resolves the pack folder several times).
std::string ExeDir() {
    static const std::string dir = [] {
        char buf[PATH_MAX];
        // readlink writes no terminating zero, so the string is built from the returned length. On
        // failure, or a path without '/', the result is "./"; "/usr/bin/lx" gives "/usr/bin/".
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0)
            return std::string("./");
        std::string exe(buf, static_cast<std::size_t>(n));
        const auto slash = exe.find_last_of('/');
        return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
    }();
    return dir;
}

std::string AppDir() {
    if (auto dir = AppDirFromEnvironment())
        return *std::move(dir);
    return ExeDir();
}

std::string UserDataDir() {
    // A relative XDG_DATA_HOME is to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return xdg;
    return JoinPath(HomeDir(), ".local/share");
}

std::string WritableAppDir() {
    // The variable's folder is returned as given, without checking that it is writable or creating
    // it.
    if (auto env = AppDirFromEnvironment())
        return *env;
    return WritableFolderFor(ExeDir());
}

std::string InstallDataDir(const std::string& exeDir) {
    // For exeDir "/usr/bin" this builds "/usr/bin/../share/glotrix", which lexically_normal makes
    // "/usr/share/glotrix", returned as "/usr/share/glotrix/".
    const std::filesystem::path p =
        std::filesystem::path(IncludeTrailingSlash(exeDir)) / LX_BIN_TO_DATA / "glotrix";
    return IncludeTrailingSlash(p.lexically_normal().string());
}

std::string WritableFolderFor(const std::string& exeDir) {
    const std::string dir = IncludeTrailingSlash(exeDir);
    // Both tests must pass: a writable build folder with no ../share/glotrix beside it is used,
    // while /usr/bin, with /usr/share/glotrix beside it, is not.
    if (access(dir.c_str(), W_OK) == 0 && !IsFolder(InstallDataDir(dir)))
        return dir;
    const std::string folder = IncludeTrailingSlash(JoinPath(UserDataDir(), "glotrix"));
    std::error_code ec;
    // create_directories answers true only when it made a folder, so an existing folder keeps its
    // mode.
    if (!IsFolder(folder) && std::filesystem::create_directories(folder, ec))
        chmod(folder.c_str(), 0700); // a new folder is the user's own
    return folder;
}

std::string ShippedFolderIn(const std::string& name, const std::string& appDir,
                            const std::string& exeDir) {
    const std::string beside = IncludeTrailingSlash(JoinPath(appDir, name));
    if (IsFolder(beside))
        return beside;
    const std::string installed = IncludeTrailingSlash(JoinPath(InstallDataDir(exeDir), name));
    // When neither folder exists, the path in the program folder is returned anyway.
    return IsFolder(installed) ? installed : beside;
}

std::string ShippedFolder(const std::string& name) {
    return ShippedFolderIn(name, AppDir(), ExeDir());
}

std::string ToNativeSeparators(const std::string& path) {
    std::string r = path;
    for (char& c : r)
        if (c == '\\')
            c = '/';
    return r;
}

bool IsNetworkPath(const std::string& path) {
    return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
           (path[1] == '\\' || path[1] == '/');
}

bool IsAbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return true;
    if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) {
        const char d = path[0];
        return (d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z');
    }
    return false;
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // The dot must follow the last '/': "a.b/c" becomes "a.b/c.tlng", and "a/c.txt" becomes
    // "a/c.tlng".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return path.substr(0, dot) + ext;
    return path + ext;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    std::size_t start = 0;
    // Leading slashes of the name are dropped, so JoinPath("a/", "/b") gives "a/b" and never
    // "a//b".
    while (start < name.size() && name[start] == '/')
        ++start;
    return IncludeTrailingSlash(folder) + name.substr(start);
}

std::string ResolveStoredFolder(const std::string& stored, const std::string& base) {
    // The network test comes before the single-'\' test, because "\\srv" also starts with '\'.
    if (IsNetworkPath(stored) || IsAbsolutePath(stored))
        return ToNativeSeparators(stored);
    // The stored form "\lang\" becomes JoinPath(AppDir(), "lang/").
    if (!stored.empty() && stored[0] == '\\')
        return JoinPath(AppDir(), ToNativeSeparators(stored.substr(1)));
    return JoinPath(base, ToNativeSeparators(stored));
}

} // namespace lx::platform
