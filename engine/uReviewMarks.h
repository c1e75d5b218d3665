#pragma once
// Review marks of a pack kept beside it: package.ini in the pack's folder,
// section "lpack_" + pack name, key "needtochange_" + path (separator '_'),
// value "true" or "false" -- the file the editor reads its review flags from.

#include <string>
#include <vector>

namespace lx {

/// package.ini in the folder of `packFile`.
std::string ReviewMarksFile(const std::string& packFile);
/// `path` with '.' as separator turned into the '_' form of the keys.
std::string ReviewMarkPath(std::string path);
/// True when the mark of `path` reads "true"; a missing file or key is false.
bool IsMarkedForReview(const std::string& packFile, const std::string& path);
/// Writes "true" or "false"; false when package.ini cannot be written.
bool SetReviewMark(const std::string& packFile, const std::string& path, bool mark);
/// Marks every path in one write; false (nothing marked) when package.ini
/// cannot be written.
bool MarkForReview(const std::string& packFile, const std::vector<std::string>& paths);

} // namespace lx
