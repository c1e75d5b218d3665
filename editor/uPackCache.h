#pragma once
// The cache of the open working folder: the editor never edits a working
// folder directly. Opening copies the packs (and package.ini) into the cache
// folder and stamps every pack copy with the marker date; editing and saving
// work on the copies; writing back copies the packs whose date changed.
// casheddata.ini in the cache names the working folder, so that a run that
// ended abnormally can be resumed.

#include <stdexcept>
#include <string>
#include <vector>

namespace lx::editor {

/// The user answered Abort in the retry dialog of a single transfer: the
/// whole operation ends (the message is the transfer's error); what was
/// transferred so far stays.
class ETransferAborted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The kind of a working folder, by its text.
bool IsFTPPath(const std::string& folder); ///< starts with "ftp:" (case-sensitive)
/// A share path (two backslashes first, 3 characters or more), or a folder
/// that lies on a network file system (NFS, SMB/CIFS, SSHFS).
bool IsNetworkPath(const std::string& folder);
/// The file-system decision: `magic` is statfs's f_type, `mountType` the type
/// of the mount the folder lies on (for FUSE, "fuse.sshfs" and the like).
bool IsNetworkFileSystem(unsigned long magic, const std::string& mountType);
/// The type of the mount a path lies on, from a mount table in the format of
/// /proc/self/mounts (the longest mount point that holds the path).
std::string MountTypeOf(const std::string& path, const std::string& mountTable);

/// File access to a working folder. The local one serves local and network
/// folders; FTP folders get their own.
class IWorkFolder {
public:
    virtual ~IWorkFolder() = default;
    virtual bool Exists(const std::string& folder) = 0;
    /// The names of the folder's "*.lng" files.
    virtual std::vector<std::string> ListPacks(const std::string& folder) = 0;
    virtual bool FileExists(const std::string& folder, const std::string& name) = 0;
    /// Copies one file; throws std::runtime_error (with the file named) on
    /// failure, ETransferAborted when the user gave the operation up. False
    /// when the file was skipped (missing on a server, or the user chose to
    /// ignore it); the target is then left as it was.
    virtual bool Download(const std::string& folder, const std::string& name,
                          const std::string& localFile) = 0;
    virtual bool Upload(const std::string& localFile, const std::string& folder,
                        const std::string& name) = 0;
};

class TLocalWorkFolder final : public IWorkFolder {
public:
    bool Exists(const std::string& folder) override;
    std::vector<std::string> ListPacks(const std::string& folder) override;
    bool FileExists(const std::string& folder, const std::string& name) override;
    bool Download(const std::string& folder, const std::string& name,
                  const std::string& localFile) override;
    bool Upload(const std::string& localFile, const std::string& folder,
                const std::string& name) override;
};

/// The access used for a folder: FTP folders through the one installed with
/// SetFTPWorkFolder, the rest through the local one.
IWorkFolder& WorkFolderFor(const std::string& folder);
IWorkFolder* SetFTPWorkFolder(IWorkFolder* ftp);

/// A folder without its trailing separators (as messages show it).
std::string WithoutSlash(std::string folder);

/// Program folder + "cash/".
std::string CacheDir();
/// 1 January 2000, 00:00:00 local time, as a file time.
long long CacheMarkerTime();
/// The cache pack was saved (or created) since it was downloaded.
bool IsChangedSinceDownload(const std::string& file);
/// The packs of the cache, sorted by name.
std::vector<std::string> CachePackFiles();
/// The cache packs that were saved since the download.
std::vector<std::string> ChangedCachePacks();
/// What the cache holds that the working folder does not: the changed packs,
/// and package.ini when review marks changed since the download (unless the
/// user skipped the server's file, which is then never replaced).
std::vector<std::string> UnsentCacheFiles();
/// Pack names of such files (package.ini by its file name), joined by ", ".
std::string UnsentNames(const std::vector<std::string>& files);
/// The user skipped the server's package.ini in the last download.
bool PackageIniSkipped();
/// Where a download is put together before it replaces the cache.
std::string DownloadDir();
/// Removes everything in the cache, casheddata.ini included.
void ClearCache();
/// The working folder the cache holds ("" when casheddata.ini is missing).
std::string CachedWorkDir();

/// One download pass: copies the packs (marked) and package.ini (marked) and
/// writes casheddata.ini into a folder of its own; only when all of it came
/// does it replace the cache. Throws std::runtime_error naming the file when
/// the folder is gone or a single copy fails, ETransferAborted when the user
/// gave a transfer up; the cache is then left exactly as it was.
void DownloadToCache(const std::string& folder);
/// One upload pass: the changed packs and package.ini; each file written
/// back gets the marker date again. Throws like above.
void UploadFromCache(const std::string& folder);

/// The question loops around the passes (Abort/Retry); false when aborted.
/// A transfer the user aborted ends the loop with the error shown.
bool DownloadPacks(const std::string& folder);
bool UploadPacks(const std::string& folder);

/// Before a set is closed: work in the cache not written back (the question
/// names it) asks Yes (write back) / No (discard) / Cancel (keep the set
/// open). True when the set may be closed; a write-back that fails keeps it.
bool ConfirmCloseWithUnsentPacks(const std::string& folder);

} // namespace lx::editor
