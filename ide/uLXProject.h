#pragma once
// A project of the design package: `<Name>.lxproj`, an INI file beside the
// forms it lists. Qt Designer edits single forms; this file says which forms
// belong to one program, where the program is built and how.
//
//   [Project]
//   Program=lxdemo                     the program it builds (default: the project's name)
//   OutputDir=../build                 folder of the built program, relative to the project
//   MapFile=                           detailed map / resource-string table of the build
//   Build=cmake --build ../build       the build command, run in the project's folder
//   [Units]
//   fMain=fMain.ui;MainWindow.cpp;MainWindow.h    form name = form file;its sources
//
// Paths are relative to the project file's folder unless absolute.

#include "ide/services/IDEServices.h"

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

    // IOTAProjectOptions: the keys of [Project]
    bool GetModified() const override { return FModified; }
    std::string GetOptionValue(const std::string& name) const override;
    void SetOptionValue(const std::string& name, const std::string& value) override;

    // IOTAProjectBuilder: runs the build command in the project folder.
    bool ShouldBuild() const override { return !GetOptionValue("Build").empty(); }
    bool BuildProject() override;
    /// The output of the last build (standard output and error together).
    const std::string& BuildOutput() const { return FBuildOutput; }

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
    bool FModified = false;
    std::string FBuildOutput;
};

} // namespace lx::ide
