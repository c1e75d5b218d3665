/*
 * Works out the names of the files a project uses and the package's folders from the active
 * project, the IDE host and the environment. The resource-file and back-up names are the project
 * file with its extension changed. The configuration file lies under the host's root folder, or
 * under a per-user folder when there is no host. Without a host, the program name comes from the
 * run-time services instead.
 */
#include "uDsgVars.h"

#include "ide/services/IDEServices.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "runtime/uDsgProc.h"

#include <cstdlib>
#include <filesystem>

namespace lx::ide {

namespace fs = std::filesystem;

std::string GetLexivaneResFileName(const std::string& projectFile, bool working) {
    if (projectFile.empty())
        return {};
    // For example, "/w/App.lxproj" gives "/w/App.lxres" (working) or "/w/App.~lxres" (saved).
    return platform::ChangeFileExt(projectFile, working ? ".lxres" : ".~lxres");
}

std::string GetLexivaneResFileName(IOTAProject* project, bool working) {
    return project ? GetLexivaneResFileName(project->FileName(), working) : std::string();
}

std::string GetLexivaneResFileName(bool working) {
    return GetLexivaneResFileName(GetActiveProject(), working);
}

std::string GetLexivaneTemporaryResFileName(const std::string& name) {
    // For example, "/w/App.lxproj" gives "/w/Lexivane.res"; a name without a folder gives a name
    // without a folder.
    return platform::JoinPath(fs::path(name).parent_path().string(), "Lexivane.res");
}

std::string GetBackUpFileName(const std::string& name) {
    return name.empty() ? std::string() : platform::ChangeFileExt(name, ".tlng");
}

std::string GetBackUpFileName() {
    IOTAProject* p = GetActiveProject();
    return p ? GetBackUpFileName(p->FileName()) : std::string();
}

std::string GetDelphiDir() {
    IBorlandIDEServices* ide = BorlandIDEServices();
    IOTAServices* s = ide ? ide->Services() : nullptr;
    if (!s)
        return {};
    std::string root = s->GetRootDirectory();
    // Only one trailing separator is removed, so callers can append "/lib/..." without doubling
    // it.
    if (!root.empty() && (root.back() == '/' || root.back() == '\\'))
        root.pop_back();
    return root;
}

std::string DefaultIDERootDir() {
    // The variable is used only when it is set and non-empty.
    if (const char* r = std::getenv("LX_IDE_ROOT"); r && *r)
        return r;
    return platform::JoinPath(platform::UserDataDir(), "glotrix/ide");
}

std::string GetCFGFileName() {
    std::string root = GetDelphiDir();
    if (root.empty())
        root = DefaultIDERootDir();
    return root + "/lib/LXStd.cfg";
}

bool ExistsActiveProject() {
    return GetActiveProject() != nullptr;
}

std::string GetProjectDPRFileName() {
    IOTAProject* p = GetActiveProject();
    std::string name = p ? p->FileName() : std::string();
    // A project without a file name also falls back to the run-time services, as does a missing
    // project.
    if (name.empty())
        name = RunTimeDesignServices().GetProjectExeFileName();
    return name;
}

std::string GetProjectDofFileName() {
    IOTAProject* p = GetActiveProject();
    if (!p || p->FileName().empty())
        return {};
    return platform::ChangeFileExt(p->FileName(), ".dof");
}

// The design names "<output folder>\<project>.exe". A Linux program has no
// extension, and the project file names the program it builds ("Program"),
// so the result is <output folder>/<Program>; the output folder is the
// project's folder when "OutputDir" is empty.
std::string GetProjectExeFileName() {
    if (!BorlandIDEServices())
        return RunTimeDesignServices().GetProjectExeFileName();
    return GetProjectExeFileName(GetActiveProject());
}

std::string GetProjectExeFileName(IOTAProject* p) {
    if (!p)
        return {};
    std::string project = p->FileName();
    // An unsaved project is placed in the per-user Projects folder, so it still yields a program
    // path.
    if (project.empty())
        project = DefaultIDERootDir() + "/Projects/Project1.lxproj";
    std::string program = p->ProjectOptions() ? p->ProjectOptions()->GetOptionValue("Program") : "";
    if (program.empty())
        program = fs::path(project).stem().string();
    fs::path folder = fs::path(project).parent_path();
    const std::string out =
        p->ProjectOptions() ? p->ProjectOptions()->GetOptionValue("OutputDir") : std::string();
    if (!out.empty()) {
        fs::path o(platform::ToNativeSeparators(out));
        // A relative OutputDir is taken from the project's folder.
        folder = o.is_absolute() ? o : folder / o;
    }
    std::error_code ec;
    // Normalizes "." and ".." parts: "/w/App.lxproj" with OutputDir "bin/../out" and no Program
    // gives "/w/out/App". Errors go into ec and are not raised.
    fs::path full = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    return platform::JoinPath(full.string(), program);
}

} // namespace lx::ide
