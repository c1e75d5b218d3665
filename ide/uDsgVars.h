#pragma once
// The names of the files that belong to a project, and the package's folders.

#include <string>

namespace lx::ide {

class IOTAProject;

/// The resource file of a project file: ".lxres" (working) or ".~lxres" (saved).
std::string GetLexivaneResFileName(const std::string& projectFile, bool working);
/// The same for a project (empty without a file name), or the active project.
std::string GetLexivaneResFileName(IOTAProject* project, bool working);
std::string GetLexivaneResFileName(bool working);
/// "Lexivane.res" in the folder of `name`.
std::string GetLexivaneTemporaryResFileName(const std::string& name);
/// `name` with ".tlng"; without argument, for the active project's file.
std::string GetBackUpFileName(const std::string& name);
std::string GetBackUpFileName();

/// The IDE root folder the host reports, without a trailing separator;
/// empty without a host.
std::string GetDelphiDir();
/// The per-user IDE root folder: $LX_IDE_ROOT, else $XDG_DATA_HOME/glotrix/ide.
std::string DefaultIDERootDir();
/// The package's configuration file: <root>/lib/LXStd.cfg (the per-user root
/// when the host reports none).
std::string GetCFGFileName();

bool ExistsActiveProject();
/// The active project's file; without a host or project, the running program.
std::string GetProjectDPRFileName();
std::string GetProjectDofFileName();
/// The program the active project builds (see uDsgProcInit.cpp).
std::string GetProjectExeFileName();
/// The program a given project builds (empty for none).
std::string GetProjectExeFileName(IOTAProject* project);

} // namespace lx::ide
