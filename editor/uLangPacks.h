#pragma once
// The pack set of one working folder: the packs of the cache, their ticks
// and fonts (packs.cfg, one section per working folder), opening and closing
// a folder with its lock and cache. The pack-set panel shows it.

#include "uTypes.h"

#include "engine/uEngine.h"

#include <memory>
#include <string>
#include <vector>

namespace lx::editor {

class TLangPackSet : public ILangPack {
public:
    TLangPackSet();
    ~TLangPackSet() override;

    const std::string& WorkDir() const { return FWorkDir; }
    /// Opens a folder: availability (Abort/Retry/Ignore), recovery of work an
    /// earlier run left in the cache, lock, download; then main.ini [main]
    /// workdir and the packs. An empty path closes the set. Returns whether a
    /// set is open afterwards.
    bool OpenWorkDir(const std::string& path);
    /// Clears the cache and leaves the lock; asks first when saved packs were
    /// not written back. False when the user keeps the set open.
    bool CloseWorkDir();
    /// Saves the changed packs into the cache. A pack whose encoding cannot
    /// store some of its texts asks first: convert to UTF8, save as is, or
    /// stop (false; nothing more is saved).
    bool SaveModifiedPacks();
    /// The characters (space-separated, each once) and variables of a pack
    /// that its encoding cannot store.
    struct TUnstorable {
        std::u16string Chars;
        std::vector<std::string> Vars;
    };
    static TUnstorable Unstorable(const TXMLTreeItem& pack);
    /// Before a pack's encoding changes: when the new encoding cannot store
    /// some of its texts, asks, naming how many and which; true when nothing
    /// would be lost or the user agrees.
    static bool ConfirmEncoding(const TXMLTreeItem& pack, TPackEncoding encoding);
    /// The open set was opened without its lock (Ignore, or an unreachable folder).
    bool OpenedWithoutLock() const { return FOpenedWithoutLock; }
    /// Files whose changes the working folder does not have: packs changed in
    /// memory and, with `saved`, the cache's saved but unsent files.
    std::vector<std::string> UnsentWork(bool saved) const;
    /// Asks before such work is replaced (naming it); true when there is none
    /// or the user agrees.
    bool ConfirmDiscard(bool saved) const;
    bool TakeOverPack();
    /// The font of packs without one of their own.
    void SetDefaultFont(const TPackFont& font) { FDefaultFont = font; }

    TXMLTreeItem* GetPack(int index) override;
    int GetPackCount() const override { return static_cast<int>(FPacks.size()); }
    bool IsPackChecked(int index) const override;
    void SetPackChecked(int index, bool ticked) override;
    TPacksChanged GetOnPacksChanged() const override { return FOnPacksChanged; }
    void SetOnPacksChanged(TPacksChanged callback) override {
        FOnPacksChanged = std::move(callback);
    }
    std::vector<std::string> GetPackNames(bool tickedOnly) const override;
    std::vector<std::string> GetPackList(std::vector<std::string>& header,
                                         bool tickedOnly) const override;
    TXMLTreeItem* AddPack(const std::string& name) override;
    void DeletePack(int index) override;
    void ReloadPacks() override;
    bool DownloadPacks() override;
    bool UploadPacks() override;
    TPackFont GetPackFont(int index) override;
    void SavePackFont(const TPackFont& font) override;
    bool AnyPackModified() const override;
    void SetPacksModified(bool modified) override;
    TSetHistory* History() override { return FHistory.get(); }

    /// The index of the pack read from `file`, or -1.
    int IndexOfPack(const std::string& file) const;
    /// Takes a pack out of the set (its file stays); the set says so.
    std::unique_ptr<TXMLTreeItem> TakePack(int index);
    /// Puts a pack (back) into the set at `index`; the set says so.
    void InsertPack(int index, std::unique_ptr<TXMLTreeItem> pack);
    /// Tells the panels that the packs changed.
    void PacksChanged() { Notify(); }

private:
    enum class TAvailability { Available, Ignored, Abort };
    enum class TRecovery { Download, Resume, Cancel };
    TAvailability CheckAvailability(const std::string& folder);
    TRecovery AskRecovery(std::string& folder);
    void Notify();
    bool FOpenedWithoutLock = false;
    std::string FWorkDir;
    std::vector<std::unique_ptr<TXMLTreeItem>> FPacks;
    TPacksChanged FOnPacksChanged;
    TPackFont FDefaultFont;
    int FFontIndex = -1;
    std::unique_ptr<TSetHistory> FHistory;
};

/// The pinned model language: the pack shown first in the value panel, above
/// the language being edited, and whose texts the browser shows beside the
/// names. main.ini [model] Pinned holds its pack name; empty: none.
std::string PinnedModelPack();
bool SetPinnedModelPack(const std::string& name);
/// The index of the pinned pack in the set, or -1.
int PinnedModelIndex(ILangPack& packs);

/// The languages the translator keeps ticked ("only these"): main.ini
/// [languages] Only, pack names joined with ','.
std::vector<std::string> OnlyTheseLanguages();
bool SetOnlyTheseLanguages(const std::vector<std::string>& names);

} // namespace lx::editor
