#pragma once
// The search view: the alternative to the browser in the left column. The
// translator picks what to look for (all variables, those marked for review,
// or those missing in some language), optionally a text that the path or a
// text must contain, and starts the search. A worker thread walks the union
// of the ticked packs and streams its results into the list; selecting a
// result makes it the current variable of the name field and value panel.

#include "editor/uReviewDialog.h"
#include "editor/uTypes.h"

#include "engine/uEngine.h"

#include <QThread>
#include <QWidget>

#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace lx::editor {

/// The languages a search for missing variables looks in (TSearchCriteria::Scope);
/// a value of 0 or more names one pack.
inline constexpr int kScopeTicked = -1;
inline constexpr int kScopeAll = -2;

/// What a search looks for, taken on the user-interface thread at its start.
struct TSearchCriteria {
    /// 0 all, 1 marked for review, 2 missing in some pack, 3 a ticked pack's
    /// text inconsistent with the model pack's (placeholders, accelerators...)
    int Type = 0;
    bool InName = false;
    std::string NameText;
    bool InText = false;
    std::u16string Text;
    /// Type 2 finds the variables missing in at least one of these packs: the
    /// ticked ones, all, or one (its index). Type 1 takes its scope with the
    /// flags the caller gives (TSearchInput::Flagged).
    int Scope = kScopeTicked;
};

/// The packs a search reads, with their tick states, and the review flags of
/// the ticked packs (upper-case paths) as they were when it started.
struct TSearchInput {
    std::vector<const TXMLTreeItem*> Packs;
    std::vector<bool> Ticked;
    std::unordered_set<std::string> Flagged;
    /// The pack the others are checked against (type 3); -1 for none.
    int Model = -1;
};

/// The search itself, free of any control: calls `found(path, index)` for
/// every result in global-index order of the union, stops before the next
/// item once `stop` is set. Names and texts compare ignoring case in every
/// script (platform::FoldCase). The work is shared by every core; the
/// callbacks run on the calling thread. `walked(n)`, when given, hears now and then and
/// at the end how many items were looked at. Returns the number of items of
/// the union.
int RunSearch(const TSearchInput& input, const TSearchCriteria& criteria,
              const std::atomic<bool>& stop,
              const std::function<void(const std::string&, int)>& found,
              const std::function<void(int)>& started, const std::function<void(int)>& walked = {});

class TfrSearch;

class TSearchThread : public QThread {
    Q_OBJECT
public:
    TSearchThread(TfrSearch* frame, TSearchInput input, TSearchCriteria criteria);
    void Stop() { FStop = true; }

signals:
    /// A batch of results in the order found, with the index of the last one.
    void Found(const QStringList& paths, int index);
    void Maximum(int maximum);
    /// How many items of the union were looked at so far.
    void Walked(int count);

protected:
    void run() override;

private:
    TSearchInput FInput;
    TSearchCriteria FCriteria;
    std::atomic<bool> FStop{false};
};

class TfrSearch : public QWidget, public IBrowserCtrl {
    Q_OBJECT
public:
    explicit TfrSearch(QWidget* parent = nullptr);
    /// Stops a running search and waits for its end.
    ~TfrSearch() override;

    void SetLinks(IMainControl* main, ILangPack* packs, IVarMemo* memo, IVarNameEditor* name);
    /// Where the review flags are kept (the browser); the flag operations of
    /// this view are those of the browser.
    void SetFlags(IBrowserCtrl* flags) { FFlags = flags; }
    /// The file the flags of a search's type 1 are read from.
    void SetFlagsFile(const std::string& file) { FFlagsFile = file; }

    void StartSearch();
    void StopSearch();

    // What the results can be given at once (the rows selected; "select
    // all" takes every row).
    void SelectAllResults();
    /// Asks for the languages (the ticked ones offered) and marks the
    /// selected results for review there; false on Cancel or nothing to do.
    bool MarkResultsForReview();
    /// After the question, deletes the selected results from every pack;
    /// the number deleted.
    int DeleteResults();
    /// The dialog that chooses languages (the selection dialog by default).
    void SetSelectSeveral(TSelectSeveral select) { FSelectSeveral = std::move(select); }
    std::vector<std::string> SelectedResults() const;
    /// The languages the next search for missing or marked variables looks
    /// in: kScopeTicked, kScopeAll or a pack's index.
    void SetScope(int scope);
    /// Stops a running search and finishes it before returning.
    void StopAndWait();
    bool Searching() const { return FWorker != nullptr; }

    void BeginUpdate() override { FUpdating = true; }
    void EndUpdate() override { FUpdating = false; }
    std::string GetSelectedVar() override;
    void SelectVar(const std::string& path) override;
    /// The results as a tree (built when first asked for after a search).
    TTree* GetTree() override;
    bool VarExists(const std::string& path) override;
    void ClearValues() override;
    int GetVarKind(const std::string& path) override;
    bool CanAddVar(const std::string&) override { return false; }
    void AddVar(const std::string&) override {}
    void DeleteVar(const std::string&) override {}
    void SetNeedToChange(const std::string& pack, const std::string& path) override;
    void ClearNeedToChange(const std::string& pack, const std::string& path) override;
    bool GetNeedToChange(const std::string& path, const std::string& pack) override;
    void Refresh() override { StartSearch(); }

signals:
    /// A search started (true) or ended (false).
    void SearchRunning(bool running);
    /// Variables were deleted from the packs, or marked for review.
    void PacksEdited();

protected:
    /// The results' commands follow the interface language.
    void changeEvent(QEvent* event) override;

private:
    void SearchFinished();
    void ReportSelection();
    void SetCriteriaEnabled(bool on);
    std::unordered_set<std::string> FlaggedPaths(int scope) const;
    void FillScope();
    int ChosenScope() const;
    void UpdateScopeEnabled();
    void AddResults(const QStringList& paths);
    void UpdateResultActions();

    bool FUpdating = false;
    TSearchThread* FWorker = nullptr;
    // The results in the order found; for lookups their upper-case paths and
    // those of the folders above them (sibling lookups in a tree are linear).
    std::vector<std::string> FResultList;
    std::unordered_set<std::string> FResults;
    std::unordered_set<std::string> FFolders;
    std::unique_ptr<TTree> FResultTree;
    bool FTreeStale = false;
    ILangPack* FLangPack = nullptr;
    IMainControl* FMainControl = nullptr;
    IVarNameEditor* FNameEditor = nullptr;
    IVarMemo* FVarMemo = nullptr;
    IBrowserCtrl* FFlags = nullptr;
    std::string FFlagsFile;

    QLabel* FTypeLabel;
    QComboBox* FType;
    QLabel* FScopeLabel;
    QComboBox* FScope;
    QCheckBox* FInName;
    QLineEdit* FNameText;
    QCheckBox* FInText;
    QLineEdit* FText;
    QPushButton* FAction;
    QProgressBar* FProgress;
    QLabel* FStatus; // the count of results, and whether the search was stopped
    int FTotal = 0;  // items of the union
    int FWalked = 0; // items looked at
    void ShowStatus(bool running);
    QListWidget* FList;
    QToolButton* FResultActions;
    TSelectSeveral FSelectSeveral;
};

} // namespace lx::editor
