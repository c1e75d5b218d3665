#pragma once
// Navigation over the variables the browser shows: to the next or previous
// variable missing in a language, or marked for review there, in the
// language being worked on or in any ticked one. And the work a search's
// results can be given at once: marking them for review, deleting them.

#include "uTypes.h"

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QWidget;

namespace lx::editor {

class TfrBrowser;
class TfrVarMemo;

/// Whether a variable (a full path joined with '_') is wanted by a step.
using TWanted = std::function<bool(const std::string& path)>;

/// Missing in pack `pack`, or with `pack` < 0 in at least one ticked pack.
TWanted MissingIn(ILangPack& packs, int pack);
/// Whether a variable of the browse tree (a leaf of it) is wanted by a step.
using TWantedItem = std::function<bool(const TTree* item)>;
/// MissingIn for the variables of `unionTree`, the union of the ticked packs
/// the browser shows: the same answer, found by one pass over each pack
/// made before the step rather than a path lookup per variable and pack.
TWantedItem MissingItemsIn(ILangPack& packs, int pack, const TTree& unionTree);
/// Marked for review in pack `pack`, or with `pack` < 0 in at least one
/// ticked pack, as the flags file says now.
TWanted MarkedIn(ILangPack& packs, int pack, const std::string& flagsFile);

/// The position of the first wanted entry after `from` (before it, going
/// back) among `count` entries, wrapping around the end; `from` itself comes
/// last. -1 when none is wanted. `from` -1 starts at the first (the last).
int FindWanted(int count, int from, bool forward, const std::function<bool(int)>& wanted);

/// Marks every path for review in each named pack, in one write of the
/// flags file. False when the file cannot be written (nothing changes then).
bool MarkPathsForReview(const std::string& flagsFile, const std::vector<std::string>& packNames,
                        const std::vector<std::string>& paths);
/// Deletes every path from each pack that holds it; the number of paths
/// that were found in at least one pack.
int DeleteVariables(ILangPack& packs, const std::vector<std::string>& paths);

/// The Go menu's steps: eight commands with their keys, acting on the
/// browser; the language is the one the value panel works on.
class TNavigation : public QObject {
    Q_OBJECT
public:
    TNavigation(QWidget* window, TfrBrowser* browser, TfrVarMemo* memo, ILangPack* packs);

    /// The commands, in menu order (each already reachable by its key in
    /// the window).
    const std::vector<QAction*>& Actions() const { return FActions; }
    /// One step; false (the selection stays) when no variable is wanted.
    bool Step(bool missing, bool anyLanguage, bool forward);
    /// The language a step in the current language looks at: the value
    /// panel's, or the first ticked one; -1 without a ticked pack.
    int CurrentLanguage() const;

    /// Runs before each step (the main window shows the browser).
    std::function<void()> BeforeStep;
    /// Hears what a step that found nothing has to say.
    std::function<void(const QString&)> Say;

private:
    TfrBrowser* FBrowser;
    TfrVarMemo* FMemo;
    ILangPack* FPacks;
    std::vector<QAction*> FActions;
};

} // namespace lx::editor
