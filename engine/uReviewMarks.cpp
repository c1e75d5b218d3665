#include "uReviewMarks.h"

#include "uEngine.h"
#include "uIni.h"

#include "platform/IniFile.h"

#include <algorithm>
#include <filesystem>

namespace lx {

namespace {

// The pack name is taken from a path with a folder: a bare file name would
// otherwise keep its extension ("ru.lng" instead of "ru").
std::string Section(const std::string& packFile) {
    return "lpack_" + ExtractFilePackName_(std::filesystem::absolute(packFile).string());
}

} // namespace

std::string ReviewMarksFile(const std::string& packFile) {
    return (std::filesystem::absolute(packFile).parent_path() / "package.ini").string();
}

std::string ReviewMarkPath(std::string path) {
    std::replace(path.begin(), path.end(), '.', '_');
    return path;
}

bool IsMarkedForReview(const std::string& packFile, const std::string& path) {
    return ReadStr(Section(packFile), "needtochange_" + ReviewMarkPath(path), "false",
                   ReviewMarksFile(packFile)) == "true";
}

bool SetReviewMark(const std::string& packFile, const std::string& path, bool mark) {
    return WriteStr(Section(packFile), "needtochange_" + ReviewMarkPath(path),
                    mark ? "true" : "false", ReviewMarksFile(packFile));
}

bool MarkForReview(const std::string& packFile, const std::vector<std::string>& paths) {
    // One rewrite of package.ini for all of them, however many there are.
    std::vector<platform::TIniWrite> writes;
    writes.reserve(paths.size());
    const std::string section = Section(packFile);
    for (const auto& p : paths)
        writes.push_back({section, "needtochange_" + ReviewMarkPath(p), "true"});
    return platform::TIniFile(ReviewMarksFile(packFile)).WriteStrings(writes);
}

} // namespace lx
