/*
 * Reads a `.lxproj` INI project into units (form name, absolute form file, absolute sources),
 * serves its [Project] keys as options, and decides on and runs builds. Reload parses [Units] at
 * construction or on demand. Option reads and writes go to the file on every call, while FOriginal
 * keeps the first value of each changed key so GetModified can tell whether anything still
 * differs. ShouldBuild compares the program's file time with every unit file and the resource
 * file. BuildProject runs the Build command in the project folder and can copy the build's map
 * beside the project.
 */
#include "uLXProject.h"

#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include "ide/uBuildProgress.h"
#include "ide/uDsgVars.h"

#include <algorithm>
#include <filesystem>

namespace lx::ide {

namespace fs = std::filesystem;

TLXProjectFile::TLXProjectFile(std::string fileName) : FFileName(std::move(fileName)) {
    Reload();
}

// The search climbs from the form's folder up to the filesystem root. When one folder holds
// several projects, the smallest full path wins, e.g. "/p/a.lxproj" before "/p/b.lxproj".
std::string TLXProjectFile::FindProjectFile(const std::string& formFile) {
    if (formFile.empty())
        return {};
    std::error_code ec;
    // If absolute fails, the result is empty, its parent is empty, and the loop is skipped.
    fs::path dir = fs::absolute(fs::path(formFile), ec).parent_path();
    while (!dir.empty()) {
        std::vector<std::string> found;
        // An unreadable folder ends the iteration with ec set, so it counts as holding no project
        // and the search moves up.
        for (const auto& e : fs::directory_iterator(dir, ec))
            if (e.path().extension() == ".lxproj" && e.is_regular_file(ec))
                found.push_back(e.path().string());
        if (!found.empty())
            return *std::min_element(found.begin(), found.end());
        // The root's parent_path is the root itself, so without this check the loop would never
        // end.
        if (dir == dir.root_path())
            break;
        dir = dir.parent_path();
    }
    return {};
}

std::string TLXProjectFile::Folder() const {
    return fs::path(FFileName).parent_path().string();
}

// A relative path is joined to the project folder and normalised even if it does not exist, e.g.
// folder "/p/proj" and "../build" give "/p/build".
std::string TLXProjectFile::Absolute(const std::string& path) const {
    if (path.empty() || platform::IsAbsolutePath(path))
        return path;
    return fs::weakly_canonical(fs::path(Folder()) / path).string();
}

static std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    // Only spaces and tabs are stripped, and an all-blank string gives an empty one.
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

void TLXProjectFile::Reload() {
    // Units are rebuilt from scratch, so units removed from the file do not survive a reload.
    FUnits.clear();
    if (FFileName.empty() || !platform::FileExists(FFileName))
        return;
    platform::TIniFile ini(FFileName);
    // Each key of [Units] becomes one unit, and its value is split on ';'. For example, "fMain.ui;
    // a.cpp;;a.h" gives form fMain.ui and the two sources a.cpp and a.h.
    for (const std::string& form : ini.KeyNames("Units")) {
        const std::string value = ini.ReadString("Units", form, "");
        TUnit unit;
        unit.FormName = form;
        std::size_t at = 0;
        bool first = true;
        // `<=` lets an empty value still run once and set an empty FormFile. A trailing ';' yields
        // an empty part that is skipped.
        while (at <= value.size()) {
            const auto semi = value.find(';', at);
            const std::string part =
                Trim(value.substr(at, semi == std::string::npos ? std::string::npos : semi - at));
            if (first)
                unit.FormFile = Absolute(part);
            else if (!part.empty())
                unit.Sources.push_back(Absolute(part));
            first = false;
            if (semi == std::string::npos)
                break;
            at = semi + 1;
        }
        FUnits.push_back(std::move(unit));
    }
}

IOTAModuleInfo TLXProjectFile::GetModule(int index) const {
    // An out-of-range index gives a default module info.
    if (index < 0 || index >= GetModuleCount())
        return {};
    const TUnit& u = FUnits[static_cast<std::size_t>(index)];
    return {u.FormFile, u.FormName};
}

std::string TLXProjectFile::GetOptionValue(const std::string& name) const {
    // With no file name, every option reads as empty.
    if (FFileName.empty())
        return {};
    return platform::TIniFile(FFileName).ReadString("Project", name, "");
}

void TLXProjectFile::SetOptionValue(const std::string& name, const std::string& value) {
    if (FFileName.empty())
        return;
    // The first change of a key records the file's old value. Setting it back erases the entry:
    // Build "a"→"b" stores BUILD→"a", then "b"→"a" removes it and GetModified is false again.
    const std::string old = GetOptionValue(name);
    if (old == value)
        return;
    // A failed write leaves FOriginal untouched, so the modified state follows only what reached
    // the file.
    if (!platform::TIniFile(FFileName).WriteString("Project", name, value))
        return;
    // Upper-casing lets names that differ only in ASCII case share one entry.
    const std::string key = platform::UpperCaseAscii(name);
    const auto it = FOriginal.find(key);
    if (it == FOriginal.end())
        FOriginal[key] = old;
    else if (it->second == value)
        FOriginal.erase(it);
}

bool TLXProjectFile::ShouldBuild() const {
    std::error_code ec;
    const std::string program = GetProjectExeFileName(const_cast<TLXProjectFile*>(this));
    const auto built = fs::last_write_time(program, ec);
    // A program whose time cannot be read, such as one never built, always needs a build.
    if (ec)
        return true;
    std::vector<std::string> inputs{GetLexivaneResFileName(FFileName, true)};
    for (const TUnit& u : FUnits) {
        inputs.push_back(u.FormFile);
        inputs.insert(inputs.end(), u.Sources.begin(), u.Sources.end());
    }
    // Inputs whose time cannot be read are skipped. Any single input newer than the program is
    // enough.
    for (const std::string& f : inputs) {
        std::error_code e;
        const auto t = fs::last_write_time(f, e);
        if (!e && t > built)
            return true;
    }
    return false;
}

bool TLXProjectFile::BuildProject() {
    FBuildOutput.clear();
    const std::string command = GetOptionValue("Build");
    if (command.empty()) {
        FBuildOutput = "The project " + FFileName + " names no build command (Build=).";
        return false;
    }
    IBorlandIDEServices* ide = BorlandIDEServices();
    IOTAServices* services = ide ? ide->Services() : nullptr;
    // Progress is shown only for the exact value "true", and never without IDE services.
    const bool show = services && services->GetEnvironmentOption("ShowCompilerProgress") == "true";
    TBuildRun run = RunBuildCommand(command, Folder(), show);
    FBuildOutput = std::move(run.Output);
    if (run.Cancelled)
        FBuildOutput += "\nThe build was cancelled.";
    if (!run.Succeeded)
        return false;
    // The value is trimmed, so "3 " counts. A missing <program>.drc is not an error.
    if (Trim(GetOptionValue("MapFile")) == "3") {
        const std::string map = GetProjectExeFileName(this) + ".drc";
        if (platform::FileExists(map)) {
            try {
                // For example, "/p/demo.lxproj" gets "/p/demo.drc". A read or write failure
                // reports failure even though the build itself succeeded.
                platform::WriteFileAtomic(platform::ChangeFileExt(FFileName, ".drc"),
                                          platform::ReadWholeFile(map));
            } catch (const std::exception& e) {
                FBuildOutput += std::string("\nThe map could not be written: ") + e.what();
                return false;
            }
        }
    }
    return true;
}

} // namespace lx::ide
