/*
 * Keeps the packs of one working folder: OpenWorkDir runs the availability, recovery, lock and
 * download steps, then ReloadPacks rebuilds FPacks from the cache files and resets the history,
 * which replays the journal only when cached work was resumed. FPacks owns each pack; pointers
 * from GetPack and AddPack die when ReloadPacks or CloseWorkDir clears the vector. Ticks and fonts
 * live in packs.cfg under a section named by FWorkDir and keyed by pack name, while the pinned
 * model and "only these" live in main.ini. Saving, encoding changes, deleting and discarding all
 * ask through HostUI first, and Notify tells the listener after the set changes.
 */
#include "uLangPacks.h"

#include "engine/uArrayFuncions.h"
#include "engine/uIni.h"
#include "engine/uPackCodec.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "runtime/host/uHostUI.h"
#include "runtime/uResourceString.h"
#include "uAccess.h"
#include "uFTPAddress.h"
#include "uPackCache.h"
#include "uPathSeparator.h"
#include "uProgressViewer.h"
#include "uUndo.h"
#include "uVars.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace lx::editor {

LX_RESOURCESTRING(sCheckAvailability, "Проверка доступности пакета");
LX_RESOURCESTRING(sNotAvailable, "Ресурс [%s] не доступен!");
LX_RESOURCESTRING(sRefreshFiles, "Обновление файлов");
LX_RESOURCESTRING(sDeleteLangQ,
                  "Вы действительно хотите удалить язык [%s], хранящийся в файле [%s]");
LX_RESOURCESTRING(sLanguageHeader, "Language");
LX_RESOURCESTRING(sFileNameHeader, "File Name");
LX_RESOURCESTRING(sPackExists, "Язык [%s] уже есть в пакете");
LX_RESOURCESTRING(sRecoverQ,
                  "Предыдущий сеанс работы с папкой [%s] завершился, не переписав в неё "
                  "изменения: %s.\r\n"
                  "Да — открыть эти изменения и продолжить работу с ними.\r\n"
                  "Нет — отказаться от них (они будут потеряны) и загрузить папку заново.\r\n"
                  "Отмена — ничего не открывать; изменения останутся до следующего раза.");
LX_RESOURCESTRING(sRecoverOtherQ,
                  "Предыдущий сеанс работы с папкой [%s] завершился, не переписав в неё "
                  "изменения: %s.\r\n"
                  "Да — открыть папку [%s] с этими изменениями вместо папки [%s].\r\n"
                  "Нет — отказаться от них (они будут потеряны) и открыть запрошенную папку.\r\n"
                  "Отмена — ничего не открывать; изменения останутся до следующего раза.");
LX_RESOURCESTRING(sUnstorableQ, "Языковой пакет [%s] в кодировке %s не может сохранить символы: %s "
                                "(переменные: %s).\r\n"
                                "Да — перевести пакет в кодировку UTF8 и сохранить.\r\n"
                                "Нет — сохранить как есть: эти символы будут потеряны.\r\n"
                                "Отмена — не сохранять.");
LX_RESOURCESTRING(sEncodingLossQ,
                  "Кодировка %s не может сохранить %s из %s текстов языкового пакета [%s] "
                  "(переменные: %s). При сохранении эти тексты будут искажены.\r\n"
                  "Всё равно сменить кодировку?");
LX_RESOURCESTRING(sDiscardQ, "Изменения, которых нет в папке [%s], будут потеряны: %s. "
                             "Продолжить?");

namespace {

// Any exception from WorkFolderFor or Exists counts as unreachable, so CheckAvailability asks the
// user instead of letting the error escape.
bool FolderAvailable(const std::string& folder) {
    try {
        return WorkFolderFor(folder).Exists(folder);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

TLangPackSet::TLangPackSet() : FHistory(std::make_unique<TSetHistory>(*this)) {}
TLangPackSet::~TLangPackSet() = default;

// Opening a working folder, in the one order that loses nothing:
//   1. availability: the requested folder is reachable (Abort, Retry, Ignore);
//   2. recovery: work an earlier run left in the cache is offered before
//      anything else happens to it; resuming opens the folder it belongs to
//      (which is then checked for availability in turn);
//   3. lock: whatever folder opens goes through the lock;
//   4. download: only now, and only when nothing is resumed, does the
//      folder's copy replace the cache.
// A step that stops the opening leaves the cache as it was, so the work in
// it is offered again next time; a lock taken for an opening that then
// fails is given back.
bool TLangPackSet::OpenWorkDir(const std::string& path) {
    // An empty path closes the set. If the user keeps it open, true is returned because a set is
    // still open; otherwise the folder is forgotten, the packs are reloaded and false is returned.
    if (path.empty()) {
        if (!CloseWorkDir())
            return true;
        FWorkDir.clear();
        ReloadPacks();
        return false;
    }
    std::string folder = path;
    bool opened = false;
    bool remember = false;  // main.ini names the folder tried, unless the user stopped
    bool fromCache = false; // the cache's work was resumed
    {
        TActionScope all("");
        FOpenedWithoutLock = false;
        PackAccessGranted() = false;

        // 1. Availability of the requested folder.
        TAvailability available = CheckAvailability(folder);
        // An empty folder skips every later step, so opened stays false and remember stays false.
        if (available == TAvailability::Abort)
            folder.clear();

        // 2. Recovery of the cache's work (it may name another folder).
        TRecovery recovery = TRecovery::Download;
        if (!folder.empty()) {
            // A copy, because AskRecovery may rewrite it with the cached folder.
            std::string resumed = folder;
            recovery = AskRecovery(resumed);
            if (recovery == TRecovery::Cancel)
                folder.clear();
            else if (recovery == TRecovery::Resume && resumed != folder) {
                folder = resumed;
                available = CheckAvailability(folder);
                if (available == TAvailability::Abort)
                    folder.clear();
            }
        }

        // 3. The lock, for the folder that opens. An unreachable folder
        //    opened with Ignore cannot be locked: it opens without the lock.
        TEnterResult lock = TEnterResult::Ignored;
        // Only a reachable folder is locked: with Ignored, lock stays Ignored and the set ends up
        // marked as opened without lock.
        if (!folder.empty() && available == TAvailability::Available) {
            lock = EnterPackSet(folder);
            if (lock == TEnterResult::Cancelled)
                folder.clear();
        }

        // 4. The download replaces the cache (unless its work was resumed).
        remember = !folder.empty();
        // The folder name is remembered even when the download then fails; FWorkDir is empty in
        // that case, so main.ini gets an empty workdir.
        if (!folder.empty()) {
            fromCache = recovery == TRecovery::Resume;
            // The short-circuit skips the download when cached work is resumed, so the cache is
            // not overwritten.
            opened = fromCache || editor::DownloadPacks(folder);
            // A lock taken for an opening that failed is given back at once.
            if (!opened && lock == TEnterResult::Granted)
                LeavePackSet(folder);
        }
        // Example: an unreachable folder with Ignore and no cached work downloads, so opened is
        // true and lock is Ignored; access stays false and FOpenedWithoutLock becomes true.
        PackAccessGranted() = opened && lock == TEnterResult::Granted;
        FOpenedWithoutLock = opened && lock != TEnterResult::Granted;
        FWorkDir = opened ? folder : std::string();
    }
    if (remember)
        WriteStr("main", "workdir", FWorkDir, MainIniFileName());
    // Work resumed from the cache includes what the journal kept of the
    // changes that were never saved into it.
    std::vector<TJournalRecord> journal;
    // The journal is read here, before ReloadPacks, because ReloadPacks removes the journal file
    // of an open folder and resets the history. A journal written for another folder is dropped.
    if (fromCache) {
        std::string journalDir;
        journal = TJournal::Read(JournalFileName(), journalDir);
        if (journalDir != WithoutSlash(FWorkDir))
            journal.clear();
    }
    ReloadPacks();
    // Replayed after the reload so its steps apply to the freshly read packs.
    if (!journal.empty())
        FHistory->Replay(journal);
    return opened;
}

TLangPackSet::TAvailability TLangPackSet::CheckAvailability(const std::string& folder) {
    TActionScope check(sCheckAvailability().toStdString());
    // Retry checks again; Ignore opens without access. Any other answer, such as closing the box,
    // is taken as Abort.
    for (;;) {
        if (FolderAvailable(folder))
            return TAvailability::Available;
        switch (host::HostUI().Ask(host::TMsgKind::Error,
                                   FillText(sNotAvailable(), {HidePassword(folder)}),
                                   host::TMsgButtons::AbortRetryIgnore)) {
        case host::TMsgResult::Retry:
            continue;
        case host::TMsgResult::Ignore:
            return TAvailability::Ignored;
        default:
            return TAvailability::Abort;
        }
    }
}

// The cache of an earlier run that ended without cleaning up. Only work that
// the working folder does not have is worth a question: a cache without any
// is simply replaced by the download.
TLangPackSet::TRecovery TLangPackSet::AskRecovery(std::string& folder) {
    // Unsent work is the cache's unsent files plus, when the journal belongs to the cached folder,
    // each pack the journal touched, with no name listed twice.
    const std::string cached = CachedWorkDir();
    std::vector<std::string> unsent = UnsentCacheFiles();
    // Changes never saved into the cache are in the journal.
    std::string journalDir;
    const auto journal = TJournal::Read(JournalFileName(), journalDir);
    if (!cached.empty() && journalDir == WithoutSlash(cached))
        for (const std::string& pack : TJournal::PacksOf(journal))
            if (std::find(unsent.begin(), unsent.end(), pack) == unsent.end())
                unsent.push_back(pack);
    // With no cached folder or nothing unsent, there is no question and the download simply
    // replaces the cache.
    if (cached.empty() || unsent.empty())
        return TRecovery::Download;
    const std::string shown = HidePassword(WithoutSlash(cached));
    // Both sides are compared without a trailing slash, so "x/" and "x" count as the same folder.
    const bool same = WithoutSlash(cached) == WithoutSlash(folder);
    const QString text = same ? FillText(sRecoverQ(), {shown, UnsentNames(unsent)})
                              : FillText(sRecoverOtherQ(), {shown, UnsentNames(unsent), shown,
                                                            HidePassword(WithoutSlash(folder))});
    switch (host::HostUI().Ask(host::TMsgKind::Warning, text, host::TMsgButtons::YesNoCancel)) {
    case host::TMsgResult::Yes:
        // Yes makes the caller open the cached folder, without a trailing slash.
        folder = WithoutSlash(cached);
        return TRecovery::Resume;
    case host::TMsgResult::No:
        return TRecovery::Download;
    default:
        return TRecovery::Cancel;
    }
}

// Packs changed in memory are listed first. With `saved`, the cache's unsent files not already
// listed are added, compared as exact file name strings.
std::vector<std::string> TLangPackSet::UnsentWork(bool saved) const {
    std::vector<std::string> files;
    for (const auto& p : FPacks)
        if (p->IsModified())
            files.push_back(p->GetFileName());
    if (saved)
        for (const auto& f : UnsentCacheFiles())
            if (std::find(files.begin(), files.end(), f) == files.end())
                files.push_back(f);
    return files;
}

bool TLangPackSet::ConfirmDiscard(bool saved) const {
    const std::vector<std::string> lost = UnsentWork(saved);
    // With nothing to lose there is no question.
    if (lost.empty())
        return true;
    return host::HostUI().Ask(
               host::TMsgKind::Warning,
               FillText(sDiscardQ(), {HidePassword(WithoutSlash(FWorkDir)), UnsentNames(lost)}),
               host::TMsgButtons::YesNo) == host::TMsgResult::Yes;
}

bool TLangPackSet::CloseWorkDir() {
    // The question comes only when a folder is open. Refusing returns false with packs, cache,
    // journal and lock untouched.
    if (!FWorkDir.empty() && !ConfirmCloseWithUnsentPacks(FWorkDir))
        return false;
    // Packs go first, then the cache and the journal, then the lock. FWorkDir is left as it is;
    // OpenWorkDir clears or replaces it.
    FPacks.clear();
    ClearCache();
    FHistory->Journal().Remove();
    if (!FWorkDir.empty())
        LeavePackSet(FWorkDir);
    PackAccessGranted() = false;
    FOpenedWithoutLock = false;
    return true;
}

// A pack whose encoding cannot store some of its texts would lose them on
// saving without a word: the question names the characters and the
// variables, and offers UTF8, which stores everything.
bool TLangPackSet::SaveModifiedPacks() {
    // Unmodified packs are skipped and saved packs get no second question.
    for (auto& p : FPacks) {
        if (!p->IsModified())
            continue;
        const TUnstorable lost = Unstorable(*p);
        if (!lost.Chars.empty()) {
            std::string vars;
            // At most five variable names are shown; seven give "a, b, c, d, e, ...".
            for (std::size_t k = 0; k < lost.Vars.size() && k < 5; ++k)
                vars += (k ? ", " : "") + lost.Vars[k];
            if (lost.Vars.size() > 5)
                vars += ", ...";
            switch (host::HostUI().Ask(
                host::TMsgKind::Warning,
                FillText(sUnstorableQ(),
                         {ExtractFilePackName_(p->GetFileName()), EncodingName(p->GetEncoding()),
                          QString::fromStdU16String(lost.Chars).toStdString(), vars}),
                host::TMsgButtons::YesNoCancel)) {
            case host::TMsgResult::Yes:
                // Yes switches to UTF8 and then falls through to the save below; No saves with the
                // current encoding.
                p->SetEncoding(TPackEncoding::UTF8);
                break;
            case host::TMsgResult::No:
                break;
            default:
                // Cancel leaves this pack and every later one unsaved. The packs already saved in
                // this loop are still reported to the history.
                FHistory->PacksSaved();
                return false;
            }
        }
        p->Save();
    }
    FHistory->PacksSaved();
    return true;
}

TLangPackSet::TUnstorable TLangPackSet::Unstorable(const TXMLTreeItem& pack) {
    TUnstorable lost;
    const TPackEncoding encoding = pack.GetEncoding();
    pack.ForEach([&](const TTree* t) {
        const auto* item = static_cast<const TXMLTreeItem*>(t);
        // Only leaves with text are checked: a node with children or an empty text is skipped.
        if (item->GetCount() > 0 || item->GetText().empty())
            return;
        const std::u16string chars = UnstorableChars(item->GetText(), encoding);
        if (chars.empty())
            return;
        lost.Vars.push_back(item->GetFullName());
        for (std::size_t i = 0; i < chars.size(); ++i) {
            // A unit in 0xD800–0xDBFF followed by another unit is taken with it as one character
            // of two units.
            const bool pair = chars[i] >= 0xD800 && chars[i] < 0xDC00 && i + 1 < chars.size();
            const std::u16string one = chars.substr(i, pair ? 2 : 1);
            // Each character is listed once: for texts "aé" and "é€" where é and € cannot be
            // stored, Chars becomes "é €".
            if (lost.Chars.find(one) == std::u16string::npos)
                lost.Chars += (lost.Chars.empty() ? u"" : u" ") + one;
            if (pair)
                ++i;
        }
    });
    return lost;
}

bool TLangPackSet::ConfirmEncoding(const TXMLTreeItem& pack, TPackEncoding encoding) {
    // Keeping the same encoding never loses anything, so it is agreed without a walk.
    if (encoding == pack.GetEncoding())
        return true;
    std::size_t texts = 0;
    std::vector<std::string> lost;
    const TUnderscorePaths sep(const_cast<TXMLTreeItem*>(&pack));
    pack.ForEach([&](const TTree* t) {
        const auto* item = static_cast<const TXMLTreeItem*>(t);
        // The count covers leaf texts below the root; the root itself is never counted, even if it
        // has text.
        if (item->GetCount() > 0 || item->GetText().empty() || item->GetParent() == nullptr)
            return;
        ++texts;
        if (!IsStorable(item->GetText(), encoding))
            lost.push_back(item->GetFullName());
    });
    if (lost.empty())
        return true;
    std::string vars;
    for (std::size_t k = 0; k < lost.size() && k < 5; ++k)
        vars += (k ? ", " : "") + lost[k];
    if (lost.size() > 5)
        vars += ", ...";
    // Example: 3 of 40 texts that cannot be stored give the numbers "3" and "40" and up to five of
    // their variable names.
    return host::HostUI().Ask(
               host::TMsgKind::Warning,
               FillText(sEncodingLossQ(),
                        {EncodingName(encoding), std::to_string(lost.size()), std::to_string(texts),
                         ExtractFilePackName_(pack.GetFileName()), vars}),
               host::TMsgButtons::YesNo) == host::TMsgResult::Yes;
}

bool TLangPackSet::TakeOverPack() {
    const bool done = editor::TakeOverPack(FWorkDir);
    // Only a successful takeover clears the without-lock mark.
    if (done)
        FOpenedWithoutLock = false;
    return done;
}

TXMLTreeItem* TLangPackSet::GetPack(int index) {
    // An out-of-range index gives nullptr instead of failing.
    return index >= 0 && index < GetPackCount() ? FPacks[static_cast<std::size_t>(index)].get()
                                                : nullptr;
}

bool TLangPackSet::IsPackChecked(int index) const {
    // Without an open folder or with a bad index, a pack counts as unticked.
    if (FWorkDir.empty() || index < 0 || index >= GetPackCount())
        return false;
    // A pack with no entry reads the default "true", so it counts as ticked; any stored text other
    // than "true" means unticked.
    return ReadStr(FWorkDir,
                   ExtractFilePackName_(FPacks[static_cast<std::size_t>(index)]->GetFileName()),
                   "true", PacksCfgFileName()) == "true";
}

void TLangPackSet::SetPackChecked(int index, bool ticked) {
    // Without a folder the tick has no section to go into, so nothing is written.
    if (FWorkDir.empty() || index < 0 || index >= GetPackCount())
        return;
    WriteBool(FWorkDir,
              ExtractFilePackName_(FPacks[static_cast<std::size_t>(index)]->GetFileName()), ticked,
              PacksCfgFileName());
}

std::vector<std::string> TLangPackSet::GetPackNames(bool tickedOnly) const {
    std::vector<std::string> names;
    for (int i = 0; i < GetPackCount(); ++i)
        if (!tickedOnly || IsPackChecked(i))
            names.push_back(
                ExtractFilePackName_(FPacks[static_cast<std::size_t>(i)]->GetFileName()));
    return names;
}

std::vector<std::string> TLangPackSet::GetPackList(std::vector<std::string>& header,
                                                   bool tickedOnly) const {
    header = {sLanguageHeader().toStdString(), sFileNameHeader().toStdString()};
    std::vector<std::string> rows;
    for (int i = 0; i < GetPackCount(); ++i) {
        if (tickedOnly && !IsPackChecked(i))
            continue;
        const TXMLTreeItem& p = *FPacks[static_cast<std::size_t>(i)];
        // Each row is "name - language", then '\x01', then the file name, e.g. "de - <language
        // name>\x01<cache>de.lng".
        rows.push_back(ExtractFilePackName_(p.GetFileName()) + " - " +
                       LanguageNameOfLCID(p.GetLCID()) + '\x01' + p.GetFileName());
    }
    return rows;
}

TXMLTreeItem* TLangPackSet::AddPack(const std::string& name) {
    // A new pack always goes into the cache, as "<cache>name.lng".
    const std::string file = CacheDir() + name + ".lng";
    // A pack of that name (in any letter case) is never overwritten.
    for (const auto& p : FPacks)
        if (platform::SameTextAscii(ExtractFilePackName_(p->GetFileName()), name)) {
            host::HostUI().ShowError(FillText(sPackExists(), {name}));
            return nullptr;
        }
    // An error creating the cache folder is ignored here.
    std::error_code ec;
    std::filesystem::create_directories(CacheDir(), ec);
    auto pack = std::make_unique<TXMLTreeItem>(file);
    // Saved at once, so the new file exists before the history records it at the last index.
    pack->Save();
    FPacks.push_back(std::move(pack));
    FHistory->PackAdded(GetPackCount() - 1);
    Notify();
    return FPacks.back().get();
}

void TLangPackSet::DeletePack(int index) {
    // A bad index does nothing, with no question.
    TXMLTreeItem* p = GetPack(index);
    if (!p)
        return;
    if (host::HostUI().Ask(
            host::TMsgKind::Warning,
            FillText(sDeleteLangQ(), {ExtractFilePackName_(p->GetFileName()), p->GetFileName()}),
            host::TMsgButtons::YesNo) != host::TMsgResult::Yes)
        return;
    // Only this pack leaves the set (the others keep their unsaved edits),
    // as one step that undo takes back.
    FHistory->DeletePack(index);
}

// Exact string comparison of full file names, so a different letter case or path form gives -1.
int TLangPackSet::IndexOfPack(const std::string& file) const {
    for (int i = 0; i < GetPackCount(); ++i)
        if (FPacks[static_cast<std::size_t>(i)]->GetFileName() == file)
            return i;
    return -1;
}

std::unique_ptr<TXMLTreeItem> TLangPackSet::TakePack(int index) {
    // An out-of-range index gives nullptr and changes nothing.
    if (index < 0 || index >= GetPackCount())
        return nullptr;
    std::unique_ptr<TXMLTreeItem> pack = std::move(FPacks[static_cast<std::size_t>(index)]);
    FPacks.erase(FPacks.begin() + index);
    return pack;
}

void TLangPackSet::InsertPack(int index, std::unique_ptr<TXMLTreeItem> pack) {
    // The index is clamped: with 3 packs, index 9 appends at 3 and -1 inserts at the front.
    index = std::clamp(index, 0, GetPackCount());
    FPacks.insert(FPacks.begin() + index, std::move(pack));
}

void TLangPackSet::ReloadPacks() {
    // Encodings held in memory are kept by file name and set again before each file is read, so an
    // encoding chosen since the last save survives a reload of that file.
    std::map<std::string, TPackEncoding> encodings;
    for (const auto& p : FPacks)
        encodings[p->GetFileName()] = p->GetEncoding();
    FPacks.clear();
    {
        TActionScope action(sRefreshFiles().toStdString());
        for (const auto& file : CachePackFiles()) {
            auto pack = std::make_unique<TXMLTreeItem>(file);
            if (auto e = encodings.find(file); e != encodings.end())
                pack->SetEncoding(e->second);
            try {
                pack->OpenFromFile(file);
            } catch (const EXMLParseError& e) {
                // A damaged pack is named and left out; its file stays as it is.
                host::HostUI().ShowError(QString::fromStdString(file + ": " + e.what() + " (byte " +
                                                                std::to_string(e.Offset()) + ")"));
                continue;
            } catch (const std::exception& e) {
                host::HostUI().ShowError(QString::fromStdString(e.what()));
                continue;
            }
            FPacks.push_back(std::move(pack));
        }
    }
    // What was not saved is gone now: so are its steps and its journal.
    if (!FWorkDir.empty())
        FHistory->Journal().Remove();
    // With no folder open, the journal gets an empty work folder.
    FHistory->Journal().SetWorkDir(WithoutSlash(FWorkDir));
    FHistory->Reset();
    Notify();
}

bool TLangPackSet::DownloadPacks() {
    // Nothing is downloaded when the user keeps changed or unsent work.
    return ConfirmDiscard(true) && editor::DownloadPacks(FWorkDir);
}

bool TLangPackSet::UploadPacks() {
    const bool done = editor::UploadPacks(FWorkDir);
    // Called whether or not the upload succeeded.
    FHistory->NotifyState(); // what is unsent changed
    return done;
}

TPackFont TLangPackSet::GetPackFont(int index) {
    // Remembers the index for SavePackFont, so a font must be read with GetPackFont before it is
    // saved.
    FFontIndex = index;
    TPackFont f = FDefaultFont;
    if (FWorkDir.empty() || !GetPack(index))
        return f;
    const std::string pack = ExtractFilePackName_(GetPack(index)->GetFileName());
    const std::string cfg = PacksCfgFileName();
    // Keys are "<pack>Font.Charset", "<pack>Font.Size" and "<pack>_Font.Name", written by
    // SavePackFont with the same names. A missing key keeps the default font's value.
    f.Charset = ReadInt(FWorkDir, pack + "Font.Charset", f.Charset, cfg);
    f.Size = ReadInt(FWorkDir, pack + "Font.Size", f.Size, cfg);
    f.Name = ReadStr(FWorkDir, pack + "_Font.Name", f.Name, cfg);
    return f;
}

void TLangPackSet::SavePackFont(const TPackFont& font) {
    // Writes for the pack last read by GetPackFont; if that index is no longer valid, nothing is
    // written.
    if (FWorkDir.empty() || !GetPack(FFontIndex))
        return;
    const std::string pack = ExtractFilePackName_(GetPack(FFontIndex)->GetFileName());
    const std::string cfg = PacksCfgFileName();
    WriteInt(FWorkDir, pack + "Font.Charset", font.Charset, cfg);
    WriteInt(FWorkDir, pack + "Font.Size", font.Size, cfg);
    WriteStr(FWorkDir, pack + "_Font.Name", font.Name, cfg);
}

bool TLangPackSet::AnyPackModified() const {
    for (const auto& p : FPacks)
        if (p->IsModified())
            return true;
    return false;
}

void TLangPackSet::SetPacksModified(bool modified) {
    // Every pack tree gets the same modified mark.
    for (auto& p : FPacks)
        p->SetTreeModified(modified);
}

std::string PinnedModelPack() {
    // An empty value means no pack is pinned.
    return ReadStr("model", "Pinned", "", MainIniFileName());
}

bool SetPinnedModelPack(const std::string& name) {
    return WriteStr("model", "Pinned", name, MainIniFileName());
}

int PinnedModelIndex(ILangPack& packs) {
    const std::string pinned = PinnedModelPack();
    if (pinned.empty())
        return -1;
    // The first pack whose name matches, ignoring ASCII letter case, is returned.
    for (int i = 0; i < packs.GetPackCount(); ++i)
        if (TXMLTreeItem* p = packs.GetPack(i);
            p && platform::SameTextAscii(ExtractFilePackName_(p->GetFileName()), pinned))
            return i;
    return -1;
}

std::vector<std::string> OnlyTheseLanguages() {
    // The stored text is split on ','.
    return explode(ReadStr("languages", "Only", "", MainIniFileName()), ",", true);
}

bool SetOnlyTheseLanguages(const std::vector<std::string>& names) {
    return WriteStr("languages", "Only", implode(names, ","), MainIniFileName());
}

void TLangPackSet::Notify() {
    // Without a callback the change is not reported.
    if (FOnPacksChanged)
        FOnPacksChanged(this);
}

} // namespace lx::editor
