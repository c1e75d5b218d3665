#pragma once
// Undo and redo of the changes to the open pack set, across all its packs,
// until the set is closed or reloaded.
//
// A step keeps only what it changed: for each pack, the places it touched
// (a node with its subtree and its position among its siblings, or the
// absence of one) before and after, and the review marks it touched. Undo
// puts the places back as they were before, redo as they were after; so a
// step costs what it changed, never a copy of a pack. Typing is one step
// per variable and language, merged while the translator keeps typing there.
//
// Every applied state also goes to the journal beside the cache (uJournal),
// and to the per-language counts (uPackState).

#include "uJournal.h"
#include "uPackState.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QMenu;
class QUndoStack;
class QWidget;

namespace lx {
class TXMLTreeItem;
}

namespace lx::editor {

class ILangPack;
class TLangPackSet;

/// A review mark: its value in package.ini, or none (no key).
struct TMarkState {
    std::string Pack; ///< pack name
    std::string Path;
    std::optional<std::string> Value;
};

/// The place of `path` in `pack` that a change of the path can affect: the
/// path itself, or its first missing folder, widened to the parent while the
/// parent would turn from a variable into a folder or back.
std::string PlaceTop(TXMLTreeItem& pack, const std::string& path);
/// The state of the place `top` of a pack.
TPlaceState CapturePlace(TXMLTreeItem& pack, const std::string& top);
/// Puts the places back in the given states (packs by file name; a pack the
/// set no longer has is skipped). Returns the packs changed.
std::vector<std::string> ApplyPlaces(ILangPack& packs, const std::vector<TPlaceState>& states);
/// Sets a variable's text; false when the pack or the variable is missing.
bool ApplyText(ILangPack& packs, const std::string& packFile, const std::string& path,
               const std::u16string& text);

class TSetHistory : public QObject {
    Q_OBJECT
public:
    explicit TSetHistory(TLangPackSet& set);
    ~TSetHistory() override;

    QUndoStack* Stack() const { return FStack; }
    /// Undo and redo of the Edit menu: a step whose review marks cannot be
    /// written changes nothing, says so, and stays where it was in the stack.
    void Undo();
    void Redo();
    TPackCounts& Counts() { return FCounts; }
    TJournal& Journal() { return FJournal; }
    /// Changes made while undo or redo applies a step are not recorded again.
    bool Applying() const { return FApplying; }

    /// Forgets every step and counts the packs again (the set was opened,
    /// reloaded or closed). The journal is the set's business.
    void Reset();
    /// A pack's file was written: its changes are in the cache now.
    void PacksSaved();
    /// Packs with changes not yet saved (by file name), as steps left them.
    bool Unsaved(const std::string& packFile) const;

    // Recording. The change itself is made by the caller; these take the
    // states around it (see TSetChange).
    /// `focusUndo` and `focusRedo` are the variables shown after undo and
    /// redo; `extra` runs after the states are applied (with true on redo),
    /// for what a step changes besides the packs (the browser's new name).
    void Push(const QString& name, std::vector<TPlaceState> before, std::vector<TPlaceState> after,
              std::vector<TMarkState> marksBefore, std::vector<TMarkState> marksAfter,
              const std::string& focusUndo, const std::string& focusRedo,
              std::function<void(bool redo)> extra = {});
    /// Typing into pack `pack`'s text of `path`; `clearedMark` when the
    /// typing ended the variable's review mark there.
    void Typed(int pack, const std::string& path, std::u16string before, std::u16string after,
               bool clearedMark);
    /// A pack was added (after its language and encoding were set).
    void PackAdded(int index);
    /// Pack `index` is taken out of the set and its cache file removed, as
    /// one step (undo brings both back). False when there is no such pack.
    bool DeletePack(int index);

    /// The state panel should look again (files were written back).
    void NotifyState() { emit StateChanged(); }
    /// Counts every pack again, for changes made outside the steps (the
    /// options dialog edits packs of its own).
    void Recount();
    /// Replays a journal read at recovery, recording nothing; returns the
    /// records that could not be applied (their pack is gone).
    int Replay(const std::vector<TJournalRecord>& records);

    // Applying (called by the steps).
    void ApplyStates(const std::vector<TPlaceState>& from, const std::vector<TPlaceState>& to,
                     const std::vector<TMarkState>& marks, const std::string& focus,
                     const std::function<void(bool)>& extra, bool redo);
    void ApplyTyping(const std::string& packFile, const std::string& path,
                     const std::u16string& text, const std::string& packName, bool hasMark,
                     bool mark);
    void RemovePack(const std::string& packFile, int index, std::string& bytes,
                    std::optional<long long>& time, std::unique_ptr<TXMLTreeItem>& keep,
                    std::vector<TJournalRecord>& records);
    void RestorePack(const std::string& packFile, int index, const std::string& bytes,
                     std::optional<long long> time, std::unique_ptr<TXMLTreeItem>& keep,
                     std::vector<TJournalRecord>& records);

signals:
    /// A step was undone or redone: the views show the set again, with
    /// `focus` (a variable, or empty) selected.
    void Applied(const std::string& focus);
    /// Something the state panel shows changed (counts, unsaved packs).
    void StateChanged();

private:
    void Dirty(const std::string& packFile);
    // Writes the marks in one write of the file; false (reported) when it fails.
    bool WriteMarks(const std::vector<TMarkState>& marks);
    TLangPackSet& FSet;
    QUndoStack* FStack;
    TJournal FJournal;
    TPackCounts FCounts;
    std::vector<std::string> FDirty; // packs changed by steps since their last save
    bool FApplying = false;
    bool FFailed = false;   // the step being applied could not write its marks
    bool FSkipping = false; // the stack is moved back over a failed step: nothing is applied
};

/// One change of the set as one step of the history: made between the
/// construction (which takes the state of `paths` in every pack, or of the
/// given pack only, and of the review marks `marks`) and the destruction
/// (which takes them again and records the step when anything changed).
/// Without a history (`packs` has none, or a step is being applied) it does
/// nothing. This is the one entry point for every command that changes
/// variables or review marks:
///
///     TSetChange change(packs, sUndoDelete(), {path});
///     ... delete the variable in every pack ...
class TSetChange {
public:
    TSetChange(ILangPack* packs, const QString& name, const std::vector<std::string>& paths,
               const std::vector<std::pair<std::string, std::string>>& marks = {},
               int onlyPack = -1);
    ~TSetChange();
    TSetChange(const TSetChange&) = delete;
    TSetChange& operator=(const TSetChange&) = delete;
    /// The variables shown after undo and after redo (default: the first path).
    void SetFocus(const std::string& undo, const std::string& redo) {
        FFocus = undo;
        FFocusRedo = redo;
    }
    /// What redo does besides the packs (undo of it comes from the packs).
    void SetExtra(std::function<void(bool redo)> extra) { FExtra = std::move(extra); }

private:
    TSetHistory* FHistory = nullptr;
    ILangPack* FPacks = nullptr;
    QString FName;
    std::vector<TPlaceState> FBefore;
    std::vector<std::pair<std::string, std::string>> FMarkKeys;
    std::vector<TMarkState> FMarksBefore;
    std::string FFocus, FFocusRedo;
    std::function<void(bool)> FExtra;
};

/// The synchronisation's step: the places it created in the recipients,
/// found by the children each node had before.
class TSyncChange {
public:
    TSyncChange(ILangPack* packs, const QString& name,
                const std::vector<TXMLTreeItem*>& recipients);
    ~TSyncChange();
    TSyncChange(const TSyncChange&) = delete;
    TSyncChange& operator=(const TSyncChange&) = delete;
    /// Review marks (pack name, path) the synchronisation is about to set or
    /// clear, part of the same step: call before writing them.
    void AddMarks(const std::vector<std::pair<std::string, std::string>>& marks);

private:
    struct TBefore {
        TXMLTreeItem* Pack;
        std::vector<std::pair<const void*, int>> Counts; // node -> children, sorted
    };
    TSetHistory* FHistory = nullptr;
    ILangPack* FPacks = nullptr;
    QString FName;
    std::vector<TBefore> FBefore;
    std::vector<std::pair<std::string, std::string>> FMarkKeys;
    std::vector<TMarkState> FMarksBefore;
};

/// The Edit menu's undo and redo (Ctrl+Z, Ctrl+Shift+Z), named after the
/// step they take back or do again. In the language editors the keys are
/// the set's too (their own undo would bypass the history).
void AddUndoActions(QMenu* edit, TSetHistory& history, QWidget* window);

/// The review mark of (pack name, path) as package.ini holds it.
TMarkState ReadMark(const std::string& pack, const std::string& path);

} // namespace lx::editor
