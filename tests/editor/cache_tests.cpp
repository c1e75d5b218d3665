// The cache of a working folder on real files: download with the marker date,
// upload of changed packs only, recovery after an abnormal end, and the
// questions around failed passes.
#include "WorkFolderTest.h"
#include "editor/uAccess.h"
#include "editor/uPackCache.h"
#include "editor/uVars.h"
#include "engine/uEngine.h"
#include "engine/uIni.h"
#include "platform/Files.h"
#include "support/TempDir.h"
#include "support_qt/ScriptedHostUI.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace lx;
using namespace lx::editor;
using lx::test::TempDir;

namespace {

const std::string kUtf8 = "<SYSTEM>\r  <ENCODING>UTF8</ENCODING>\r</SYSTEM>\r";

class Cache : public test::TWorkFolderTest {
protected:
    void SetUp() override {
        TWorkFolderTest::SetUp();
        Dir.Write("work/package.ini", "[lpack_RUS]\r\nneedtochange_a=true\r\n");
        Dir.Write("work/share.ini", "[access]\r\nused=false\r\n");
        Dir.Write("work/notes.txt", "not a pack");
        PackAccessGranted() = true;
    }
    std::vector<std::string> CacheNames() const {
        std::vector<std::string> names;
        std::error_code none; // no cache folder: an empty cache
        for (const auto& e : std::filesystem::directory_iterator(CacheDir(), none))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Saves a cache pack as the editor does.
    void EditCachePack(const std::string& name, const std::u16string& value) {
        TXMLTreeItem t;
        t.OpenFromFile(CacheDir() + name);
        static_cast<TXMLTreeItem*>(t.AddGlobalItem("a"))->SetText(value);
        t.Save();
    }
};

} // namespace

TEST_F(Cache, DownloadCopiesPacksWithTheMarkerDate) {
    ASSERT_TRUE(DownloadPacks(Work));
    EXPECT_EQ(CacheNames(),
              (std::vector<std::string>{"ENU.lng", "RUS.lng", "casheddata.ini", "package.ini"}));
    for (const auto& f : CachePackFiles()) {
        EXPECT_EQ(platform::GetFileTime(f).value(), CacheMarkerTime()) << f;
        EXPECT_FALSE(IsChangedSinceDownload(f));
    }
    // package.ini carries the marker too: review marks set since count as unsent.
    EXPECT_EQ(platform::GetFileTime(CacheDir() + "package.ini").value(), CacheMarkerTime());
    EXPECT_TRUE(UnsentCacheFiles().empty());
    EXPECT_EQ(CachedWorkDir(), Work + "\\");
    EXPECT_EQ(TempDir::Read(CacheDir() + "RUS.lng"), TempDir::Read(Work + "/RUS.lng"));

    // A folder without packs opens as an empty set; casheddata.ini is written still.
    std::filesystem::create_directories(Dir.File("empty"));
    ASSERT_TRUE(DownloadPacks(Dir.File("empty")));
    EXPECT_EQ(CacheNames(), (std::vector<std::string>{"casheddata.ini"}));
}

TEST_F(Cache, UploadSendsOnlyChangedPacksAndPackageIni) {
    ASSERT_TRUE(DownloadPacks(Work));
    EditCachePack("RUS.lng", u"два");
    Dir.Write("cash/NEW.lng", "<a>new</a>\r"); // created in the editor
    WriteStr("lpack_RUS", "needtochange_a", "false", CacheDir() + "package.ini");
    const std::string enuBefore = TempDir::Read(Work + "/ENU.lng");
    platform::SetFileTime(Work + "/ENU.lng", 1000000000LL * 1600000000LL);

    ASSERT_TRUE(UploadPacks(Work));
    TXMLTreeItem rus;
    rus.OpenFromFile(Work + "/RUS.lng");
    EXPECT_EQ(rus.GetItemValue_("a"), u"два");
    EXPECT_TRUE(platform::FileExists(Work + "/NEW.lng"));
    EXPECT_EQ(platform::GetFileTime(Work + "/ENU.lng").value(), 1000000000LL * 1600000000LL);
    EXPECT_EQ(TempDir::Read(Work + "/ENU.lng"), enuBefore); // only opened: not sent
    EXPECT_EQ(ReadStr("lpack_RUS", "needtochange_a", "", Work + "/package.ini"), "false");
    EXPECT_TRUE(platform::FileExists(Work + "/notes.txt"));       // nothing is deleted there
    EXPECT_FALSE(IsChangedSinceDownload(CacheDir() + "RUS.lng")); // written back: marked again
    EXPECT_TRUE(ChangedCachePacks().empty());
}

namespace {
// An FTP working folder served from a local one, whose package.ini the
// translator skips (Ignore in the transfer dialog).
class TSkippingFolder final : public IWorkFolder {
public:
    explicit TSkippingFolder(std::string root) : Root(std::move(root)) {}
    std::string Root;
    TLocalWorkFolder Local;
    std::vector<std::string> Uploaded;
    bool Exists(const std::string&) override { return Local.Exists(Root); }
    std::vector<std::string> ListPacks(const std::string&) override {
        return Local.ListPacks(Root);
    }
    bool FileExists(const std::string&, const std::string& n) override {
        return Local.FileExists(Root, n);
    }
    bool Download(const std::string&, const std::string& n, const std::string& l) override {
        return n != "package.ini" && Local.Download(Root, n, l);
    }
    bool Upload(const std::string& l, const std::string&, const std::string& n) override {
        Uploaded.push_back(n);
        return Local.Upload(l, Root, n);
    }
};
} // namespace

TEST_F(Cache, ASkippedPackageIniIsNeverReplaced) {
    TSkippingFolder folder(Work);
    struct TRestore {
        IWorkFolder* old;
        ~TRestore() { SetFTPWorkFolder(old); }
    } restore{SetFTPWorkFolder(&folder)};
    const std::string ftp = "ftp://anna:secret@host/packs";
    const std::string before = TempDir::Read(Work + "/package.ini");
    DownloadToCache(ftp);
    EXPECT_FALSE(platform::FileExists(CacheDir() + "package.ini"));
    // A flag set afterwards creates a cache file that holds only that flag.
    WriteStr("lpack_ENU", "needtochange_a", "true", CacheDir() + "package.ini");
    EditCachePack("RUS.lng", u"два");
    UploadFromCache(ftp);
    EXPECT_EQ(folder.Uploaded, (std::vector<std::string>{"RUS.lng"}));
    EXPECT_EQ(TempDir::Read(Work + "/package.ini"), before); // everyone's flags kept

    // A later download that gets the file uploads it again as usual.
    SetFTPWorkFolder(nullptr);
    DownloadToCache(Work);
    WriteStr("lpack_ENU", "needtochange_a", "true", CacheDir() + "package.ini");
    UploadFromCache(Work);
    EXPECT_EQ(ReadStr("lpack_ENU", "needtochange_a", "", Work + "/package.ini"), "true");
    EXPECT_EQ(ReadStr("lpack_RUS", "needtochange_a", "", Work + "/package.ini"), "true");
}

TEST_F(Cache, AVanishedFolderAsksAbortRetry) {
    ASSERT_TRUE(DownloadPacks(Work));
    EditCachePack("RUS.lng", u"сохранено");
    std::filesystem::rename(Work, Dir.File("moved"));
    UI.Expect(host::TMsgResult::Retry, [&] { std::filesystem::rename(Dir.File("moved"), Work); });
    ASSERT_TRUE(UploadPacks(Work));
    ASSERT_EQ(UI.Questions().size(), 1u);
    EXPECT_TRUE(UI.Questions()[0].Text.contains(QString::fromStdString("[" + Work + "]")));

    std::filesystem::rename(Work, Dir.File("moved"));
    UI.Expect(host::TMsgResult::Abort);
    EXPECT_FALSE(UploadPacks(Work));
    // The translator's work stays in the cache.
    TXMLTreeItem kept;
    kept.OpenFromFile(CacheDir() + "RUS.lng");
    EXPECT_EQ(kept.GetItemValue_("a"), u"сохранено");
}

// A full disk, simulated with a file size limit (which binds root too): the
// copy of one pack fails, and the pass reports it instead of going on.
TEST_F(Cache, AFailedSingleCopyIsReported) {
    UI.Expect(host::TMsgResult::Abort);
    bool ok = true;
    {
        test::TFullDisk full(16);
        ok = DownloadPacks(Work);
    }
    EXPECT_FALSE(ok);
    ASSERT_EQ(UI.Questions().size(), 1u);
    EXPECT_TRUE(UI.Questions()[0].Text.contains(".lng")) << UI.Questions()[0].Text.toStdString();
    EXPECT_TRUE(CacheNames().empty()); // no half set left for a recovery
    EXPECT_EQ(CachedWorkDir(), "");
}

// Recovery after an abnormal end is a step of opening a set: see the pack
// set's tests (langpacks_tests.cpp, Unsent).

TEST_F(Cache, ClosingAsksAboutPacksNotWrittenBack) {
    ASSERT_TRUE(DownloadPacks(Work));
    EXPECT_TRUE(ConfirmCloseWithUnsentPacks(Work)); // nothing saved: no question
    EXPECT_TRUE(UI.Questions().empty());
    EditCachePack("RUS.lng", u"ждёт");
    UI.Expect(host::TMsgResult::Cancel);
    EXPECT_FALSE(ConfirmCloseWithUnsentPacks(Work));
    UI.Expect(host::TMsgResult::Yes);
    EXPECT_TRUE(ConfirmCloseWithUnsentPacks(Work));
    TXMLTreeItem sent;
    sent.OpenFromFile(Work + "/RUS.lng");
    EXPECT_EQ(sent.GetItemValue_("a"), u"ждёт");
    EXPECT_TRUE(ConfirmCloseWithUnsentPacks(Work)); // written back: nothing to ask
    EXPECT_EQ(UI.Questions().size(), 2u);
    EditCachePack("RUS.lng", u"снова");
    UI.Expect(host::TMsgResult::No); // discard
    EXPECT_TRUE(ConfirmCloseWithUnsentPacks(Work));
    EXPECT_EQ(UI.Questions().size(), 3u);
}

TEST(CacheKinds, FolderKinds) {
    EXPECT_TRUE(IsFTPPath("ftp://u:p@host/packs"));
    EXPECT_FALSE(IsFTPPath("FTP://host"));
    EXPECT_TRUE(IsNetworkPath("\\\\srv\\share"));
    EXPECT_FALSE(IsNetworkPath("\\\\"));
    EXPECT_FALSE(IsNetworkPath("/srv/share"));
    EXPECT_FALSE(IsNetworkPath(TempDir().Path()));                   // a local folder
    EXPECT_THROW(WorkFolderFor("ftp://host/x"), std::runtime_error); // until FTP is installed
}

// Folders on network file systems count as network folders (the network bar
// and the save-then-upload workflow), whatever their path looks like.
TEST(CacheKinds, NetworkFileSystems) {
    const struct {
        unsigned long Magic;
        const char* Mount;
        bool Network;
    } cases[] = {
        {0x6969, "nfs4", true},           {0xFF534D42, "cifs", true},
        {0xFE534D42, "smb3", true},       {0x517B, "smbfs", true},
        {0x65735546, "fuse.sshfs", true}, {0x65735546, "fuse.ntfs-3g", false},
        {0xEF53, "ext4", false},          {0x01021994, "tmpfs", false},
        {0x58465342, "xfs", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNetworkFileSystem(c.Magic, c.Mount), c.Network) << c.Mount;

    const std::string mounts = "/dev/sda1 / ext4 rw 0 0\n"
                               "anna@host:/srv /home/anna/remote fuse.sshfs rw 0 0\n"
                               "//nas/packs /mnt/nas\\040packs cifs rw 0 0\n"
                               "/dev/sdb1 /home/anna/remote/local ext4 rw 0 0\n";
    EXPECT_EQ(MountTypeOf("/home/anna/remote/packs", mounts), "fuse.sshfs");
    EXPECT_EQ(MountTypeOf("/home/anna/remote", mounts), "fuse.sshfs");
    EXPECT_EQ(MountTypeOf("/home/anna/remote/local/x", mounts), "ext4");
    EXPECT_EQ(MountTypeOf("/home/anna/remotely", mounts), "ext4");
    EXPECT_EQ(MountTypeOf("/mnt/nas packs/de", mounts), "cifs");
}
