/*
 * Keeps a local copy (the cache) of a working folder's .lng packs and package.ini and moves it
 * between that folder and the cache. All file access goes through the IWorkFolder chosen by
 * WorkFolderFor: ftp: folders use the object installed with SetFTPWorkFolder, every other folder
 * the shared local one. DownloadToCache assembles a full copy in a staging folder before moving it
 * into the cache and stamps each copy with CacheMarkerTime; UploadFromCache sends back the packs
 * whose file time no longer equals that marker. DownloadPacks and UploadPacks wrap each pass in an
 * Abort/Retry/Ignore question, and ConfirmCloseWithUnsentPacks uses the same time test to ask
 * before a set is closed.
 */
#include "uPackCache.h"

#include "engine/uIni.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "runtime/host/uHostUI.h"
#include "runtime/uResourceString.h"
#include "uAccess.h"
#include "uFTPAddress.h"
#include "uProgressViewer.h"
#include "uVars.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/vfs.h>

namespace lx::editor {

LX_RESOURCESTRING(sDownloadAction, "Загрузка файлов с сервера");
LX_RESOURCESTRING(sUploadAction, "Загрузка файлов на сервер");
LX_RESOURCESTRING(sCannotCopy, "Программа не может переписать файлы в папку назначения [%s]!");
LX_RESOURCESTRING(sUnsentPacksQ,
                  "Сохранённые изменения ещё не переписаны в папку назначения [%s]: %s.\r\n"
                  "Да — переписать их сейчас; Нет — закрыть и потерять их; Отмена — не закрывать.");

namespace {

namespace fs = std::filesystem;

// Names of the files the cache keeps beside the packs: casheddata.ini records the working folder
// and whether package.ini was skipped; package.ini holds the review marks.
constexpr const char* kCachedData = "casheddata.ini";
constexpr const char* kPackageIni = "package.ini";

// The FTP access installed by SetFTPWorkFolder; not owned here, and while it is null every ftp:
// folder makes WorkFolderFor throw.
IWorkFolder* gFTP = nullptr;

std::string Native(const std::string& folder) {
    return platform::ToNativeSeparators(folder);
}

// Writes a copy atomically, so that a broken copy never replaces a good file.
void CopyFileAtomic(const std::string& from, const std::string& to) {
    try {
        // The whole source is read into memory and handed to WriteFileAtomic; platform errors come
        // out as std::runtime_error, the type the IWorkFolder contract names for a failed copy.
        platform::WriteFileAtomic(to, platform::ReadWholeFile(from));
    } catch (const platform::EFileError& e) {
        throw std::runtime_error(e.what());
    }
}

std::string WithSlash(const std::string& folder) {
    // A backslash is appended unless the folder already ends in either separator, and an empty
    // folder stays empty: "C:/packs" becomes "C:/packs\" while "C:/packs/" is kept.
    return folder.empty() || folder.back() == '/' || folder.back() == '\\' ? folder : folder + "\\";
}

} // namespace

std::string WithoutSlash(std::string folder) {
    // Every trailing separator goes, but at least one character stays: "/" stays "/", "a//"
    // becomes "a".
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

bool IsFTPPath(const std::string& folder) {
    // rfind from position 0 only tests the prefix, so "ftp:" must open the text exactly.
    return folder.rfind("ftp:", 0) == 0;
}

bool IsNetworkFileSystem(unsigned long magic, const std::string& mountType) {
    switch (magic) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x564C:     // NCP
    case 0x73757245: // Coda
    case 0x5346414F: // AFS
    case 0x6B414653: // kAFS
    case 0x47504653: // GPFS
    case 0x00C36400: // Ceph
        return true;
    case 0x65735546: // FUSE: the program behind it decides
        // For FUSE the magic alone decides nothing; only these mount types count as network.
        return mountType == "fuse.sshfs" || mountType == "fuse.rclone" ||
               mountType == "fuse.s3fs" || mountType == "fuse.gvfsd-fuse";
    default:
        return false;
    }
}

std::string MountTypeOf(const std::string& path, const std::string& mountTable) {
    // best is the longest mount point found so far that holds the path, type its mount type; with
    // no match the result is empty.
    std::string best, type;
    std::istringstream lines(mountTable);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string device, point, kind;
        // Lines with fewer than three fields are skipped.
        if (!(fields >> device >> point >> kind))
            continue;
        // Spaces in mount points are written as \040.
        for (std::size_t at; (at = point.find("\\040")) != std::string::npos;)
            point.replace(at, 4, " ");
        // The root holds every path; any other point holds the path itself or what lies below it
        // after a '/'. For "/mnt/share/x", both "/mnt" and "/mnt/share" hold it and "/mnt/share"
        // wins; "/mnt/sharex" is not under "/mnt/share".
        const bool holds =
            point == "/" || path == point ||
            (path.rfind(point, 0) == 0 && path.size() > point.size() && path[point.size()] == '/');
        // With >= a later line for the same point replaces an earlier one, so the mount listed
        // last over a point is the one taken.
        if (holds && point.size() >= best.size()) {
            best = point;
            type = kind;
        }
    }
    return type;
}

bool IsNetworkPath(const std::string& folder) {
    // Two leading backslashes plus at least one more character mark a share path, decided from the
    // text alone without touching the file system.
    if (folder.size() >= 3 && folder[0] == '\\' && folder[1] == '\\')
        return true;
    if (folder.empty() || IsFTPPath(folder))
        return false;
    struct statfs fs {};
    const std::string native = Native(folder);
    // A folder that cannot be queried (missing, no permission) counts as local.
    if (statfs(native.c_str(), &fs) != 0)
        return false;
    const auto magic = static_cast<unsigned long>(fs.f_type);
    // Anything but the FUSE magic is decided from the magic alone, without reading the mount
    // table.
    if (magic != 0x65735546)
        return IsNetworkFileSystem(magic, {});
    std::error_code ec;
    // The canonical path resolves symlinks so it matches the mount table's points; when that fails
    // the native path is used as it is.
    const std::string real = std::filesystem::canonical(native, ec).string();
    std::ifstream in("/proc/self/mounts"); // its size reads as 0: read it as a stream
    std::ostringstream table;
    table << in.rdbuf();
    return IsNetworkFileSystem(magic, MountTypeOf(ec ? native : real, table.str()));
}

bool TLocalWorkFolder::Exists(const std::string& folder) {
    return platform::DirectoryExists(Native(folder));
}

std::vector<std::string> TLocalWorkFolder::ListPacks(const std::string& folder) {
    return platform::ListFilesWithExtension(Native(folder), ".lng");
}

bool TLocalWorkFolder::FileExists(const std::string& folder, const std::string& name) {
    return platform::FileExists(platform::JoinPath(Native(folder), name));
}

bool TLocalWorkFolder::Download(const std::string& folder, const std::string& name,
                                const std::string& localFile) {
    // Local copies never skip a file: failures throw from CopyFileAtomic, so both transfers return
    // true whenever they return.
    CopyFileAtomic(platform::JoinPath(Native(folder), name), localFile);
    return true;
}

bool TLocalWorkFolder::Upload(const std::string& localFile, const std::string& folder,
                              const std::string& name) {
    CopyFileAtomic(localFile, platform::JoinPath(Native(folder), name));
    return true;
}

IWorkFolder& WorkFolderFor(const std::string& folder) {
    // One local instance, created on first use, serves every non-FTP folder.
    static TLocalWorkFolder local;
    if (IsFTPPath(folder)) {
        if (!gFTP)
            throw std::runtime_error("FTP working folders are not available: " +
                                     HidePassword(folder));
        return *gFTP;
    }
    return local;
}

IWorkFolder* SetFTPWorkFolder(IWorkFolder* ftp) {
    // The previous object is returned so the caller can restore it; ownership stays with the
    // caller.
    IWorkFolder* old = gFTP;
    gFTP = ftp;
    return old;
}

std::string CacheDir() {
    return GetAppDir() + "cash/";
}

long long CacheMarkerTime() {
    std::tm t{};
    // tm_year counts from 1900; tm_isdst -1 lets mktime decide daylight saving for that local
    // date. The seconds are scaled by 10^9 so they can be compared with GetFileTime's value with
    // ==.
    t.tm_year = 100;
    t.tm_mon = 0;
    t.tm_mday = 1;
    t.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&t)) * 1000000000LL;
}

bool IsChangedSinceDownload(const std::string& file) {
    const auto t = platform::GetFileTime(file);
    // A file whose time cannot be read counts as unchanged; any time other than the marker,
    // earlier or later, counts as changed.
    return t && *t != CacheMarkerTime();
}

std::vector<std::string> CachePackFiles() {
    std::vector<std::string> files;
    // The listing gives bare names, which are prefixed with the cache folder so callers get full
    // paths.
    for (const auto& name : platform::ListFilesWithExtension(CacheDir(), ".lng"))
        files.push_back(CacheDir() + name);
    return files;
}

std::string DownloadDir() {
    return GetAppDir() + "cash.download/";
}

bool PackageIniSkipped() {
    // Only the exact value "skipped" counts; a missing casheddata.ini or key gives the default and
    // so reads as not skipped.
    return ReadStr("info", "packageini", "", CacheDir() + kCachedData) == "skipped";
}

std::vector<std::string> UnsentCacheFiles() {
    std::vector<std::string> unsent = ChangedCachePacks();
    const std::string flags = CacheDir() + kPackageIni;
    // package.ini is unsent only when it exists, its time differs from the marker, and the
    // server's copy was not skipped at the last download.
    if (platform::FileExists(flags) && IsChangedSinceDownload(flags) && !PackageIniSkipped())
        unsent.push_back(flags);
    return unsent;
}

std::vector<std::string> ChangedCachePacks() {
    std::vector<std::string> changed;
    for (const auto& f : CachePackFiles())
        if (IsChangedSinceDownload(f))
            changed.push_back(f);
    return changed;
}

void ClearCache() {
    std::error_code ec;
    // Errors go into ec and are ignored: a missing cache folder yields no entries, and an entry
    // that cannot be removed does not stop the rest.
    for (const auto& entry : fs::directory_iterator(CacheDir(), ec))
        fs::remove_all(entry.path(), ec);
}

std::string CachedWorkDir() {
    const std::string ini = CacheDir() + kCachedData;
    // A cache without casheddata.ini holds no working folder.
    if (!platform::FileExists(ini))
        return {};
    return ReadStr("info", "workdir", "", ini);
}

// The download goes into a folder of its own beside the cache; only a
// complete download replaces the cache, so a folder that is gone, a failed
// copy or a transfer the user gave up leaves the cache (and any work in it
// not yet written back) exactly as it was.
void DownloadToCache(const std::string& folder) {
    IWorkFolder& wf = WorkFolderFor(folder);
    if (!wf.Exists(folder))
        throw std::runtime_error(HidePassword(folder) + ": the folder is not there");
    const std::string staging = DownloadDir();
    std::error_code ec;
    // Leftovers of an earlier staging folder are removed first; errors here are ignored and show
    // up later as failed copies.
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    try {
        for (const auto& name : wf.ListPacks(folder)) {
            const std::string local = staging + name;
            // A pack the transfer skipped leaves no file in staging, so after the swap the cache
            // has no copy of it.
            if (wf.Download(folder, name, local))
                platform::SetFileTime(local, CacheMarkerTime());
        }
        // A package.ini the user skipped must not be replaced later by the
        // cache's own (which would hold only the flags set since): the cache
        // notes it and the uploads leave the server's file alone. A copy
        // carries the marker date like the packs, so that review marks set
        // since count as work not yet written back.
        bool skipped = false;
        if (wf.FileExists(folder, kPackageIni)) {
            // A false Download means the user skipped the server's package.ini; this is what gets
            // recorded as "skipped".
            skipped = !wf.Download(folder, kPackageIni, staging + kPackageIni);
            if (!skipped)
                platform::SetFileTime(staging + kPackageIni, CacheMarkerTime());
        }
        // casheddata.ini is written into staging so it moves into the cache together with the
        // files it describes.
        if (!WriteStr("info", "workdir", WithSlash(folder), staging + kCachedData) ||
            (skipped && !WriteStr("info", "packageini", "skipped", staging + kCachedData)))
            throw std::runtime_error(CacheDir() + kCachedData + ": cannot be written");
        fs::create_directories(CacheDir(), ec);
        // The cache is emptied only after staging holds the complete download.
        ClearCache();
        for (const auto& entry : fs::directory_iterator(staging)) {
            // Each staged entry is renamed into the cache; both folders share the program folder
            // as parent, and a failed rename throws with the target named.
            fs::rename(entry.path(), fs::path(CacheDir()) / entry.path().filename(), ec);
            if (ec)
                throw std::runtime_error(CacheDir() + entry.path().filename().string() + ": " +
                                         ec.message());
        }
    } catch (...) {
        // Every exception, ETransferAborted included, removes the staging folder and is passed on
        // unchanged.
        fs::remove_all(staging, ec);
        throw;
    }
    fs::remove_all(staging, ec);
}

void UploadFromCache(const std::string& folder) {
    IWorkFolder& wf = WorkFolderFor(folder);
    if (!wf.Exists(folder))
        throw std::runtime_error(HidePassword(folder) + ": the folder is not there");
    // A pack written back gets the marker date again, so that only packs
    // saved after this upload count as not yet written back; a pack the user
    // skipped keeps its date and goes at the next upload.
    for (const auto& file : ChangedCachePacks())
        if (wf.Upload(file, folder, file.substr(file.find_last_of('/') + 1)))
            platform::SetFileTime(file, CacheMarkerTime());
    // package.ini is sent at every upload while it exists and was not skipped, whether or not its
    // time changed; a successful send restamps it.
    if (platform::FileExists(CacheDir() + kPackageIni) && !PackageIniSkipped() &&
        wf.Upload(CacheDir() + kPackageIni, folder, kPackageIni))
        platform::SetFileTime(CacheDir() + kPackageIni, CacheMarkerTime());
}

namespace {

// Abort/Retry around one pass; the message names the folder and the cause.
template <class Pass>
bool Loop(const std::string& folder, const lx::TResourceString& action, Pass pass) {
    for (;;) {
        std::string error;
        {
            // The scope is a block of its own so the action ends before the error question is
            // shown.
            TActionScope scope(action().toStdString());
            try {
                pass();
                return true;
            } catch (const ETransferAborted&) {
                // An aborted transfer passes straight through to ShowingAbort, with no retry
                // question.
                throw;
            } catch (const std::exception& e) {
                error = e.what();
            }
        }
        const QString text = FillText(sCannotCopy(), {HidePassword(WithoutSlash(folder))}) +
                             QStringLiteral("\r\n") + QString::fromStdString(error);
        // Any answer but Retry, Ignore included, ends the loop with false.
        if (host::HostUI().Ask(host::TMsgKind::Error, text, host::TMsgButtons::AbortRetryIgnore) !=
            host::TMsgResult::Retry)
            return false;
    }
}

// A transfer the user aborted ends the whole operation with its error shown,
// as an error nothing else handles would be.
template <class Pass> bool ShowingAbort(Pass pass) {
    try {
        return pass();
    } catch (const ETransferAborted& e) {
        // The abort message is shown here and the operation reports false.
        host::HostUI().ShowError(QString::fromStdString(e.what()));
        return false;
    }
}

} // namespace

bool DownloadPacks(const std::string& folder) {
    // Loop runs inside ShowingAbort, so Retry repeats the whole pass while Abort in a single
    // transfer ends everything at once.
    return ShowingAbort(
        [&] { return Loop(folder, sDownloadAction, [&] { DownloadToCache(folder); }); });
}

bool UploadPacks(const std::string& folder) {
    // When the confirmation is refused nothing is sent and false is returned.
    if (!ConfirmUploadWithoutAccess())
        return false;
    return ShowingAbort(
        [&] { return Loop(folder, sUploadAction, [&] { UploadFromCache(folder); }); });
}

std::string UnsentNames(const std::vector<std::string>& files) {
    std::string names;
    for (const auto& f : files) {
        std::string name = f.substr(f.find_last_of('/') + 1);
        // ".lng" is cut off without regard to case, and only when a name is left over:
        // {".../cash/de.lng", ".../cash/package.ini"} gives "de, package.ini".
        if (name.size() > 4 && platform::SameTextAscii(name.substr(name.size() - 4), ".lng"))
            name.resize(name.size() - 4);
        names += (names.empty() ? "" : ", ") + name;
    }
    return names;
}

bool ConfirmCloseWithUnsentPacks(const std::string& folder) {
    const std::vector<std::string> unsent = UnsentCacheFiles();
    // With no working folder or nothing unsent the set closes without a question.
    if (folder.empty() || unsent.empty())
        return true;
    switch (host::HostUI().Ask(
        host::TMsgKind::Confirmation,
        FillText(sUnsentPacksQ(), {HidePassword(WithoutSlash(folder)), UnsentNames(unsent)}),
        host::TMsgButtons::YesNoCancel)) {
    case host::TMsgResult::Yes:
        // Yes closes only when the upload succeeded and nothing is left unsent; a pack skipped
        // during it keeps its time and keeps the set open.
        return UploadPacks(folder) && UnsentCacheFiles().empty();
    case host::TMsgResult::No:
        return true;
    // Cancel, and any other answer, keeps the set open.
    default:
        return false;
    }
}

} // namespace lx::editor
