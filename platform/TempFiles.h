#pragma once
// Files a program keeps only while it runs (a translated copy beside the
// program): removed when the program is stopped by a signal as well.

#include <string>

namespace lx::platform {

/// Removes `path` if the process ends through SIGTERM, SIGINT, SIGHUP or
/// SIGQUIT, then ends it as the signal would have. A handler is installed only
/// for signals the program left at their default, so its own handling stays.
/// At most a few files are watched; a path beyond that is not.
void RemoveOnTermination(const std::string& path);
/// Stops watching `path` (the program removed it, or keeps it).
void KeepOnTermination(const std::string& path);

} // namespace lx::platform
