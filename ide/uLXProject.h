#pragma once
// A project of the design package: `<Name>.lxproj`, an INI file beside the
// forms it lists. Qt Designer edits single forms; this file says which forms
// belong to one program, where the program is built and how.
//
//   [Project]
//   Program=lxdemo                     the program it builds (default: the project's name)
//   OutputDir=../build                 folder of the built program, relative to the project
//   MapFile=                           map of the build: 0 or empty none, 3 detailed
//   Build=cmake --build ../build       the build command, run in the project's folder
//   [Units]
//   fMain=fMain.ui;MainWindow.cpp;MainWindow.h    form name = form file;its sources
//
// Paths are relative to the project file's folder unless absolute.

#include "ide/services/IDEServices.h"

#include <map>
#include <string>
#include <vector>

namespace lx::ide {

class TLXProjectFile : public IOTAProject, public IOTAProjectOptions, public IOTAProjectBuilder {
public:
    /// Reads the project file (a missing file is a project never saved).
    explicit TLXProjectFile(std::string fileName);

    /// The first `*.lxproj` (by name) in the folder of `formFile` or a folder
    /// above it; empty when there is none.
    static std::string FindProjectFile(const std::string& formFile);

    void Reload();

    // IOTAProject
    std::string FileName() const override { return FFileName; }
    int GetModuleCount() const override { return static_cast<int>(FUnits.size()); }
    IOTAModuleInfo GetModule(int index) const override;
    IOTAProjectOptions* ProjectOptions() override { return this; }
    IOTAProjectBuilder* ProjectBuilder() override { return this; }

    // IOTAProjectOptions: the keys of [Project]. Modified while some value
    // differs from the one the file held when this object first read it (a
    // value set and then put back leaves the options unmodified).
    bool GetModified() const override { return !FOriginal.empty(); }
    std::string GetOptionValue(const std::string& name) const override;
    void SetOptionValue(const std::string& name, const std::string& value) override;

    // IOTAProjectBuilder: runs the build command in the project folder.
    /// True when the program is missing or older than a form, a source or
    /// the working resource file of the project.
    bool ShouldBuild() const override;
    /// Runs the build command; its output is shown while it runs when the
    /// IDE's "ShowCompilerProgress" is "true". With "MapFile" 3 a successful
    /// build leaves the program's map (<program>.drc, written beside the
    /// program by lx_add_resource_strings) as the project's <project>.drc.
    bool BuildProject() override;
    /// The output of the last build (standard output and error together).
    std::string BuildOutput() const override { return FBuildOutput; }

    struct TUnit {
        std::string FormName;
        std::string FormFile;             // full path
        std::vector<std::string> Sources; // full paths
    };
    const std::vector<TUnit>& Units() const { return FUnits; }
    std::string Folder() const;

private:
    std::string Absolute(const std::string& path) const;
    std::string FFileName;
    std::vector<TUnit> FUnits;
    std::map<std::string, std::string> FOriginal; // upper-cased key -> first value
    std::string FBuildOutput;
};

} // namespace lx::ide
