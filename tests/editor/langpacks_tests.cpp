// The pack set of a working folder: opening with the availability and lock
// questions, ticks and fonts per folder, adding, deleting and reloading packs.
#include "WorkFolderTest.h"
#include "editor/uAccess.h"
#include "editor/uLangPacks.h"
#include "editor/uPackCache.h"
#include "editor/uVars.h"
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

using test::kRus;

class PackSet : public test::TWorkFolderTest {
protected:
    void SetUp() override {
        TWorkFolderTest::SetUp();
        Set.SetOnPacksChanged([this](ILangPack*) { ++Changes; });
    }
    int Changes = 0;
    TLangPackSet Set;
};

} // namespace

TEST_F(PackSet, OpensAFolderIntoTheCache) {
    ASSERT_TRUE(Set.OpenWorkDir(Work));
    EXPECT_EQ(Set.WorkDir(), Work);
    EXPECT_TRUE(PackAccessGranted());
    EXPECT_EQ(ReadStr("main", "workdir", "", MainIniFileName()), Work);
    EXPECT_EQ(ReadStr("access", "used", "", Work + "/share.ini"), "true");
    ASSERT_EQ(Set.GetPackCount(), 2);
    EXPECT_EQ(Set.GetPackNames(false), (std::vector<std::string>{"ENU", "RUS"}));
    EXPECT_EQ(Set.GetPack(0)->GetFileName(), CacheDir() + "ENU.lng");
    EXPECT_EQ(Set.GetPack(1)->GetItemValue_("a"), u"один");
    EXPECT_GE(Changes, 1);

    std::vector<std::string> header;
    const auto rows = Set.GetPackList(header, false);
    EXPECT_EQ(header, (std::vector<std::string>{"Language", "File Name"}));
    EXPECT_EQ(rows[1], "RUS - Russian\x01" + CacheDir() + "RUS.lng");

    EXPECT_TRUE(Set.CloseWorkDir());
    EXPECT_EQ(ReadStr("access", "used", "", Work + "/share.ini"), "false");
    EXPECT_TRUE(CachePackFiles().empty());
}

TEST_F(PackSet, TicksAndFontsArePerFolder) {
    Dir.Write("other/RUS.lng", kRus);
    ASSERT_TRUE(Set.OpenWorkDir(Work));
    EXPECT_TRUE(Set.IsPackChecked(1));
    Set.SetPackChecked(1, false);
    EXPECT_FALSE(Set.IsPackChecked(1));
    EXPECT_EQ(Set.GetPackNames(true), (std::vector<std::string>{"ENU"}));

    Set.SetDefaultFont({204, 11, "DejaVu Sans"});
    EXPECT_EQ(Set.GetPackFont(1), (TPackFont{204, 11, "DejaVu Sans"}));
    Set.SavePackFont({204, 14, "DejaVu Serif"});
    EXPECT_EQ(ReadStr(Work, "RUS_Font.Name", "", PacksCfgFileName()), "DejaVu Serif");
    EXPECT_EQ(ReadInt(Work, "RUSFont.Size", 0, PacksCfgFileName()), 14);
    EXPECT_EQ(Set.GetPackFont(1), (TPackFont{204, 14, "DejaVu Serif"}));

    Set.OpenWorkDir("");
    EXPECT_FALSE(Set.IsPackChecked(0)); // no folder open
    ASSERT_TRUE(Set.OpenWorkDir(Dir.File("other")));
    EXPECT_TRUE(Set.IsPackChecked(0)); // the same pack name in another folder
    EXPECT_EQ(Set.GetPackFont(0).Name, "DejaVu Sans");
}

TEST_F(PackSet, AMissingFolderAsksAbortRetryIgnore) {
    UI.Expect(host::TMsgResult::Abort);
    EXPECT_FALSE(Set.OpenWorkDir(Dir.File("nowhere")));
    ASSERT_EQ(UI.Questions().size(), 1u);
    EXPECT_EQ(UI.Questions()[0].Buttons, host::TMsgButtons::AbortRetryIgnore);
    EXPECT_TRUE(UI.Questions()[0].Text.contains(QString::fromStdString(Dir.File("nowhere"))));
    EXPECT_EQ(ReadStr("main", "workdir", "<none>", MainIniFileName()), "<none>");

    // Retry once the folder is there.
    const std::string later = Dir.File("later");
    UI.Expect(host::TMsgResult::Retry, [&] { std::filesystem::copy(Work, later); });
    EXPECT_TRUE(Set.OpenWorkDir(later));
    EXPECT_EQ(Set.GetPackCount(), 2);
    EXPECT_EQ(UI.Questions().size(), 2u);
}

TEST_F(PackSet, ALockRefusedWithCancelOpensNothing) {
    WriteStr("access", "used", "true", Work + "/share.ini");
    WriteStr("access", "usedby", "someone", Work + "/share.ini");
    WriteStr("access", "username", "Boris", Work + "/share.ini");
    UI.Expect(host::TMsgResult::Cancel);
    EXPECT_FALSE(Set.OpenWorkDir(Work));
    EXPECT_EQ(Set.GetPackCount(), 0);
    EXPECT_EQ(ReadStr("main", "workdir", "<none>", MainIniFileName()), "<none>");

    UI.Expect(host::TMsgResult::Ignore);
    EXPECT_TRUE(Set.OpenWorkDir(Work)); // opens without the lock
    EXPECT_FALSE(PackAccessGranted());
    EXPECT_EQ(Set.GetPackCount(), 2);
    EXPECT_TRUE(Set.CloseWorkDir());
    EXPECT_EQ(ReadStr("access", "usedby", "", Work + "/share.ini"), "someone");
}

TEST_F(PackSet, AddDeleteSaveAndReload) {
    ASSERT_TRUE(Set.OpenWorkDir(Work));
    TXMLTreeItem* added = Set.AddPack("DEU");
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(platform::FileExists(CacheDir() + "DEU.lng"));
    EXPECT_EQ(Set.GetPackCount(), 3);
    UI.Expect(host::TMsgResult::Ok);
    EXPECT_EQ(Set.AddPack("deu"), nullptr); // never overwritten
    EXPECT_EQ(UI.Questions().size(), 1u);

    static_cast<TXMLTreeItem*>(Set.GetPack(0)->AddGlobalItem("a"))->SetText(u"changed"); // ENU
    EXPECT_TRUE(Set.AnyPackModified());
    Set.SaveModifiedPacks();
    EXPECT_FALSE(Set.AnyPackModified());
    Set.ReloadPacks();
    EXPECT_EQ(Set.GetPackNames(false), (std::vector<std::string>{"DEU", "ENU", "RUS"}));
    EXPECT_EQ(Set.GetPack(1)->GetItemValue_("a"), u"changed");

    // A file that names no encoding (the new, empty DEU) keeps the one chosen
    // before a reload; one that names its own keeps that.
    Set.GetPack(0)->SetEncoding(TPackEncoding::HTML);
    Set.GetPack(2)->SetEncoding(TPackEncoding::HTML);
    Set.ReloadPacks();
    EXPECT_EQ(Set.GetPack(0)->GetEncoding(), TPackEncoding::HTML);
    EXPECT_EQ(Set.GetPack(2)->GetEncoding(), TPackEncoding::UTF8);

    UI.Expect(host::TMsgResult::No);
    Set.DeletePack(2);
    EXPECT_EQ(Set.GetPackCount(), 3);
    UI.Expect(host::TMsgResult::Yes);
    static_cast<TXMLTreeItem*>(Set.GetPack(1)->AddGlobalItem("unsaved"))->SetText(u"kept");
    Set.DeletePack(2);
    EXPECT_EQ(Set.GetPackNames(false), (std::vector<std::string>{"DEU", "ENU"}));
    // The other packs keep what was typed and not yet saved.
    EXPECT_EQ(Set.GetPack(1)->GetItemValue_("unsaved"), u"kept");
    EXPECT_TRUE(Set.AnyPackModified());
    EXPECT_TRUE(
        UI.Questions().back().Text.contains(QString::fromStdString(CacheDir() + "RUS.lng")));
    EXPECT_TRUE(platform::FileExists(Work + "/RUS.lng")); // the working folder keeps its copy
    Set.DeletePack(-1);

    // Written back: the saved and the added pack, not the one only opened.
    EXPECT_TRUE(Set.UploadPacks());
    EXPECT_TRUE(platform::FileExists(Work + "/DEU.lng"));
    TXMLTreeItem enu;
    enu.OpenFromFile(Work + "/ENU.lng");
    EXPECT_EQ(enu.GetItemValue_("a"), u"changed");
    EXPECT_TRUE(Set.CloseWorkDir()); // everything sent: no question
}

TEST_F(PackSet, ADamagedCachePackIsNamedAndLeftOut) {
    ASSERT_TRUE(Set.OpenWorkDir(Work));
    Dir.Write("cash/BAD.lng", "<a>unfinished");
    UI.Expect(host::TMsgResult::Ok);
    Set.ReloadPacks();
    EXPECT_EQ(Set.GetPackCount(), 2);
    ASSERT_EQ(UI.Questions().size(), 1u);
    EXPECT_TRUE(UI.Questions()[0].Text.contains("BAD.lng"));
    EXPECT_TRUE(platform::FileExists(CacheDir() + "BAD.lng"));
}

// Work saved in the cache but not written back is never dropped without a
// question that names it, whatever the order of events.
namespace {

class Unsent : public PackSet {
protected:
    // A run that saved RUS in the cache and ended without writing it back.
    void CrashWithUnsentWork(const std::string& folder) {
        WriteStr("access", "used", "false", folder + "/share.ini");
        {
            TLangPackSet run; // the program ends without closing the set
            ASSERT_TRUE(run.OpenWorkDir(folder));
            static_cast<TXMLTreeItem*>(run.GetPack(1)->AddGlobalItem("a"))->SetText(u"unsent");
            run.SaveModifiedPacks();
        }
        WriteStr("access", "used", "false", folder + "/share.ini");
        UI.Forget();
    }
    std::u16string CachedRus() const {
        TXMLTreeItem t;
        t.OpenFromFile(CacheDir() + "RUS.lng");
        return t.GetItemValue_("a");
    }
    void HeldBy(const std::string& folder, const std::string& name) {
        WriteStr("access", "used", "true", folder + "/share.ini");
        WriteStr("access", "usedby", "12345", folder + "/share.ini");
        WriteStr("access", "username", name, folder + "/share.ini");
    }
};

} // namespace

TEST_F(Unsent, AnUnreachableFolderLeavesTheCacheAndTheRecoveryComesFirst) {
    CrashWithUnsentWork(Work);
    std::filesystem::rename(Work, Dir.File("away"));
    // Abort: nothing opens, nothing in the cache is touched.
    UI.Expect(host::TMsgResult::Abort);
    EXPECT_FALSE(Set.OpenWorkDir(Work));
    EXPECT_EQ(CachedRus(), u"unsent");
    EXPECT_EQ(CachedWorkDir(), Work + "\\");
    // Ignore: the recovery question names the pack and says what each answer does.
    UI.Expect(host::TMsgResult::Ignore);
    UI.Expect(host::TMsgResult::Yes);
    EXPECT_TRUE(Set.OpenWorkDir(Work));
    ASSERT_EQ(UI.Questions().size(), 3u);
    EXPECT_EQ(UI.Questions()[1].Buttons, host::TMsgButtons::AbortRetryIgnore);
    const QString recovery = UI.Questions()[2].Text;
    EXPECT_TRUE(recovery.contains(QStringLiteral(": RUS."))) << recovery.toStdString();
    EXPECT_FALSE(recovery.contains(QStringLiteral("\\]")));
    EXPECT_EQ(UI.Questions()[2].Buttons, host::TMsgButtons::YesNoCancel);
    EXPECT_EQ(Set.GetPack(1)->GetItemValue_("a"), u"unsent");
    EXPECT_TRUE(Set.OpenedWithoutLock()); // an unreachable folder cannot be locked
    EXPECT_FALSE(PackAccessGranted());

    // Cancel in the recovery question opens nothing and keeps the work.
    TLangPackSet next;
    std::filesystem::rename(Dir.File("away"), Work);
    UI.Expect(host::TMsgResult::Cancel);
    EXPECT_FALSE(next.OpenWorkDir(Work));
    EXPECT_EQ(CachedRus(), u"unsent");
    EXPECT_EQ(ReadStr("access", "used", "", Work + "/share.ini"), "false"); // no lock taken
}

TEST_F(Unsent, DownloadAndRefreshAskBeforeReplacingIt) {
    ASSERT_TRUE(Set.OpenWorkDir(Work));
    static_cast<TXMLTreeItem*>(Set.GetPack(1)->AddGlobalItem("a"))->SetText(u"unsent");
    Set.SaveModifiedPacks();
    // No: the download does not happen.
    UI.Expect(host::TMsgResult::No);
    EXPECT_FALSE(Set.DownloadPacks());
    ASSERT_EQ(UI.Questions().size(), 1u);
    EXPECT_TRUE(UI.Questions()[0].Text.contains(QStringLiteral("RUS")))
        << UI.Questions()[0].Text.toStdString();
    EXPECT_EQ(CachedRus(), u"unsent");

    // A folder that has gone: Download, then Abort, keeps the cache.
    std::filesystem::rename(Work, Dir.File("away"));
    UI.Expect(host::TMsgResult::Yes);
    UI.Expect(host::TMsgResult::Abort);
    EXPECT_FALSE(Set.DownloadPacks());
    EXPECT_EQ(CachedRus(), u"unsent");
    EXPECT_EQ(CachedWorkDir(), Work + "\\");

    // Yes with the folder there: the folder's copy replaces the cache.
    std::filesystem::rename(Dir.File("away"), Work);
    UI.Expect(host::TMsgResult::Yes);
    EXPECT_TRUE(Set.DownloadPacks());
    EXPECT_EQ(CachedRus(), u"один");
    EXPECT_TRUE(UnsentCacheFiles().empty());
}

TEST_F(Unsent, AReviewMarkIsWorkToWriteBack) {
    ASSERT_TRUE(Set.OpenWorkDir(Work));
    EXPECT_TRUE(UnsentCacheFiles().empty());
    WriteStr("lpack_RUS", "needtochange_a", "true", CacheDir() + "package.ini");
    EXPECT_EQ(UnsentCacheFiles(), std::vector<std::string>{CacheDir() + "package.ini"});
    // Closing asks, and Yes writes the mark back.
    UI.Expect(host::TMsgResult::Yes);
    EXPECT_TRUE(Set.CloseWorkDir());
    ASSERT_EQ(UI.Questions().size(), 1u);
    EXPECT_TRUE(UI.Questions()[0].Text.contains(QStringLiteral("package.ini")));
    EXPECT_EQ(ReadStr("lpack_RUS", "needtochange_a", "", Work + "/package.ini"), "true");

    // Downloaded again: nothing to send.
    ASSERT_TRUE(Set.OpenWorkDir(Work));
    EXPECT_TRUE(UnsentCacheFiles().empty());
    EXPECT_TRUE(Set.CloseWorkDir());
    EXPECT_EQ(UI.Questions().size(), 1u);
}

TEST_F(Unsent, ResumingAnotherFolderGoesThroughItsLock) {
    Dir.Write("other/RUS.lng", kRus);
    const std::string other = Dir.File("other");
    CrashWithUnsentWork(Work);
    HeldBy(Work, "Boris");
    // Yes resumes Work; its lock is asked for; Cancel opens nothing.
    UI.Expect(host::TMsgResult::Yes);
    UI.Expect(host::TMsgResult::Cancel);
    EXPECT_FALSE(Set.OpenWorkDir(other));
    ASSERT_EQ(UI.Questions().size(), 2u);
    EXPECT_TRUE(UI.Questions()[0].Text.contains(QString::fromStdString(other)));
    EXPECT_TRUE(UI.Questions()[1].Text.contains(QStringLiteral("\"Boris\"")));
    EXPECT_EQ(CachedRus(), u"unsent");
    EXPECT_EQ(ReadStr("access", "used", "false", other + "/share.ini"), "false");

    // Ignore opens Work without the lock; closing leaves Boris's record and
    // the other folder alone.
    UI.Expect(host::TMsgResult::Yes);
    UI.Expect(host::TMsgResult::Ignore);
    ASSERT_TRUE(Set.OpenWorkDir(other));
    EXPECT_EQ(Set.WorkDir(), Work);
    EXPECT_TRUE(Set.OpenedWithoutLock());
    UI.Expect(host::TMsgResult::No); // the unsent work is given up knowingly
    EXPECT_TRUE(Set.CloseWorkDir());
    EXPECT_EQ(ReadStr("access", "usedby", "", Work + "/share.ini"), "12345");
    EXPECT_EQ(ReadStr("access", "used", "false", other + "/share.ini"), "false");

    // No to the recovery: the requested folder opens, with its lock.
    CrashWithUnsentWork(Work);
    UI.Expect(host::TMsgResult::No);
    ASSERT_TRUE(Set.OpenWorkDir(other));
    EXPECT_EQ(Set.WorkDir(), other);
    EXPECT_TRUE(PackAccessGranted());
    EXPECT_EQ(ReadStr("access", "used", "", other + "/share.ini"), "true");
}

// Saving a pack whose encoding cannot store a text asks first, naming the
// characters and the variable: Yes converts the pack to UTF8, Cancel saves
// nothing, No saves as the user wants.
TEST_F(PackSet, SavingWhatTheEncodingCannotStoreAsksFirst) {
    ASSERT_TRUE(Set.OpenWorkDir(Work));
    TXMLTreeItem* enu = Set.GetPack(0); // ANSI
    static_cast<TXMLTreeItem*>(enu->AddGlobalItem("login"))->SetText(u"Se connecter é à ç");
    UI.Expect(host::TMsgResult::Cancel);
    EXPECT_FALSE(Set.SaveModifiedPacks());
    ASSERT_EQ(UI.Questions().size(), 1u);
    const QString q = UI.Questions()[0].Text;
    EXPECT_TRUE(q.contains(QString::fromUtf8("é à ç"))) << q.toStdString();
    EXPECT_TRUE(q.contains("login")) << q.toStdString();
    EXPECT_TRUE(q.contains("ANSI")) << q.toStdString();
    EXPECT_TRUE(enu->IsModified());
    EXPECT_FALSE(IsChangedSinceDownload(CacheDir() + "ENU.lng"));

    UI.Expect(host::TMsgResult::Yes);
    EXPECT_TRUE(Set.SaveModifiedPacks());
    EXPECT_EQ(enu->GetEncoding(), TPackEncoding::UTF8);
    TXMLTreeItem saved;
    saved.OpenFromFile(CacheDir() + "ENU.lng");
    EXPECT_EQ(saved.GetItemValue_("login"), u"Se connecter é à ç");
    EXPECT_TRUE(Set.SaveModifiedPacks()); // UTF8 stores it: nothing to ask
    EXPECT_EQ(UI.Questions().size(), 2u);
}
