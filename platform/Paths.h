#pragma once
// Program folder and the rules for stored paths.

#include <string>

namespace lx::platform {

/// The folder of the running executable, with a trailing '/'.
std::string ExeDir();

/// The program folder with a trailing '/': $LX_APP_DIR when set, else the
/// folder of the running executable. What a program ships beside itself is
/// looked up here.
std::string AppDir();

/// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
/// ~/.local/share (no trailing '/').
std::string UserDataDir();

/// The folder a program writes its own files to (settings, caches, copies),
/// with a trailing '/': $LX_APP_DIR when set, else WritableFolderFor(ExeDir()).
std::string WritableAppDir();

/// Where a program in `exeDir` writes: that folder when the program may write
/// there and it is no installed tree's program folder (one with the toolkit's
/// data folder InstallDataDir(exeDir) beside it): a portable copy or a build.
/// Otherwise the per-user folder $XDG_DATA_HOME/glotrix/ (XDG_DATA_HOME unset
/// or relative: ~/.local/share/glotrix/), created when missing.
std::string WritableFolderFor(const std::string& exeDir);

/// The toolkit's data folder of the install whose programs lie in `exeDir`
/// (<prefix>/share/glotrix/ for <prefix>/bin/), with a trailing '/'.
std::string InstallDataDir(const std::string& exeDir);

/// A folder of shipped data (`name` = "lang"), with a trailing '/': the one in
/// `appDir` when it exists, else the one in InstallDataDir(exeDir) when that
/// exists, else the one in `appDir`. ShippedFolder(name) asks for AppDir()
/// and ExeDir().
std::string ShippedFolderIn(const std::string& name, const std::string& appDir,
                            const std::string& exeDir);
std::string ShippedFolder(const std::string& name);

/// Stored paths may use '\' or '/'; this returns the path with '/' only.
std::string ToNativeSeparators(const std::string& path);

/// A drive-letter path ("C:\..." or "C:/...") or one starting with '/'.
bool IsAbsolutePath(const std::string& path);

/// A network share: starts with "\\" or "//".
bool IsNetworkPath(const std::string& path);

/// Resolves a stored folder: an absolute or network path is kept (with '/'),
/// a path starting with a single '\' is relative to the program folder
/// (the stored form "\lang\"), anything else is relative to `base`.
std::string ResolveStoredFolder(const std::string& stored, const std::string& base);

/// Joins a folder and a name with exactly one '/' between them.
std::string JoinPath(const std::string& folder, const std::string& name);

/// The path with its extension (the part of the file name from its last '.')
/// replaced by `ext` (".tlng"); added when the name has none.
std::string ChangeFileExt(const std::string& path, const std::string& ext);

/// Adds a trailing '/' unless the path is empty or already has one.
std::string IncludeTrailingSlash(const std::string& path);

} // namespace lx::platform
