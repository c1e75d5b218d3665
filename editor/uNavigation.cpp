/*
 * Finds the next or previous variable that is missing from a language, or marked there for review,
 * and reports when there is none. The builders MissingIn, MissingItemsIn and MarkedIn turn a pack
 * index (or -1 for all checked packs) into a predicate that the browser walks its variables with.
 * TNavigation puts eight shortcut actions on the window, and each one calls Step with its own
 * flags. Step picks the language, builds the predicate, hands it to the browser, and passes the
 * message to Say when nothing matched. The same file holds the helpers for marking paths for
 * review in bulk and for deleting variables across packs.
 */
#include "uNavigation.h"

#include "engine/uEngine.h"
#include "frames/uBrowser.h"
#include "frames/uVarMemo.h"
#include "platform/Text.h"
#include "runtime/uResourceString.h"
#include "uPathSeparator.h"
#include "uReviewFlags.h"
#include "uUnionTree.h"
#include "uVars.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

#include <memory>
#include <unordered_set>

namespace lx::editor {

LX_RESOURCESTRING(sNoMoreMissing, "Больше нет переменных, которых нет в языке %s");
LX_RESOURCESTRING(sNoMoreMarked, "Больше нет переменных, помеченных для проверки в языке %s");
LX_RESOURCESTRING(sNoMoreMissingAny,
                  "Больше нет переменных, которых нет хотя бы в одном из отмеченных языков");
LX_RESOURCESTRING(
    sNoMoreMarkedAny,
    "Больше нет переменных, помеченных для проверки хотя бы в одном из отмеченных языков");

namespace {

// A path with an empty part names nothing (the tree's lookup would skip it).
TTree* FindPath(TTree* pack, const std::string& path) {
    // For example, "_A", "A_" and "A__B" all return nullptr at once, without any lookup.
    if (!pack || path.empty() || path.front() == '_' || path.back() == '_' ||
        path.find("__") != std::string::npos)
        return nullptr;
    // The lookup runs while sep exists, and sep goes away when the function returns.
    const TUnderscorePaths sep(pack);
    return pack->GetItem_F(path);
}

// A non-negative index gives just that pack, or an empty list when it is out of range. For
// example, pack 5 with three packs yields nothing, and then every predicate built on it answers
// false. A negative index gives every checked pack in order.
std::vector<int> PacksOf(ILangPack& packs, int pack) {
    std::vector<int> list;
    if (pack >= 0) {
        if (pack < packs.GetPackCount())
            list.push_back(pack);
        return list;
    }
    for (int i = 0; i < packs.GetPackCount(); ++i)
        if (packs.IsPackChecked(i))
            list.push_back(i);
    return list;
}

} // namespace

TWanted MissingIn(ILangPack& packs, int pack) {
    const std::vector<int> list = PacksOf(packs, pack);
    // The predicate holds packs by reference, so it must not outlive them. The pack list is copied
    // into it.
    return [&packs, list](const std::string& path) {
        for (int i : list)
            if (!FindPath(packs.GetPack(i), path))
                return true;
        return false;
    };
}

TWantedItem MissingItemsIn(ILangPack& packs, int pack, const TTree& unionTree) {
    const TUnionOrder order(unionTree);
    const std::size_t count = order.Items.size();
    // Where every name on an item's way down is a name of its own (not
    // empty, without the '_' paths are joined with), its path names exactly
    // that way down, and the pack's item at that path is the one matched
    // child by child. Other items are looked up by their path, as MissingIn
    // does.
    const bool underscore = unionTree.GetTreeSeparator() == '_';
    // An item is plain only when its own name is non-empty and free of '_', and its parent is
    // plain too. So under "MAIN", "TITLE" is plain, but "A_B" is not, and neither is anything
    // below it.
    std::vector<char> plain(count, 0);
    for (std::size_t k = 0; k < count; ++k) {
        const int parent = order.Parent[k];
        const std::string& name = order.Items[k]->GetName();
        plain[k] = underscore && !name.empty() && name.find('_') == std::string::npos &&
                   (parent < 0 || plain[static_cast<std::size_t>(parent)]);
    }
    // The set is shared with the returned predicate, so it stays alive after this function
    // returns, and copies of the predicate stay cheap.
    auto missing = std::make_shared<std::unordered_set<const TTree*>>();
    std::vector<const TTree*> matched;
    for (int i : PacksOf(packs, pack)) {
        TTree* tree = packs.GetPack(i);
        if (tree) {
            TChildFinder finder;
            // Matching is done again for each pack, so matched[k] refers to the current pack's
            // item for the union item k.
            MatchItems(order, 0, static_cast<int>(count), *tree, finder, matched);
        }
        for (std::size_t k = 0; k < count; ++k) {
            const TTree* item = order.Items[k];
            // Only leaves are tested. A leaf already found missing in an earlier pack is skipped,
            // because one missing pack is enough.
            if (item->GetCount() > 0 || missing->count(item) > 0)
                continue;
            // A null pack counts every leaf as missing from it.
            const bool found = !tree      ? false
                               : plain[k] ? matched[k] != nullptr
                                          : FindPath(tree, item->GetFullName()) != nullptr;
            if (!found)
                missing->insert(item);
        }
    }
    return [missing](const TTree* item) { return missing->count(item) > 0; };
}

TWanted MarkedIn(ILangPack& packs, int pack, const std::string& flagsFile) {
    const std::vector<std::string> all = packs.GetPackNames(false);
    std::vector<std::string> names;
    // Pack indexes beyond the name list are dropped and not looked up.
    for (int i : PacksOf(packs, pack))
        if (static_cast<std::size_t>(i) < all.size())
            names.push_back(all[static_cast<std::size_t>(i)]);
    TReviewFlags flags;
    auto marked =
        std::make_shared<std::unordered_set<std::string>>(flags.FlaggedPaths(flagsFile, names));
    return [marked](const std::string& path) {
        // The path is upper-cased (ASCII letters only) before the lookup, so the stored set is
        // matched in that form.
        return marked->count(platform::UpperCaseAscii(path)) > 0;
    };
}

// The search wraps around and tests each index once, leaving the start for last. For example, with
// count 5, from 3 and forward, it tests 4, 0, 1, 2, then 3. A from of -1, or any out-of-range
// value, starts at 0 going forward or at count-1 going backward.
int FindWanted(int count, int from, bool forward, const std::function<bool(int)>& wanted) {
    if (count <= 0)
        return -1;
    if (from < -1 || from >= count)
        from = -1;
    int at = from;
    for (int step = 0; step < count; ++step) {
        if (forward)
            at = at + 1 >= count ? 0 : at + 1;
        else
            at = at <= 0 ? count - 1 : at - 1;
        if (wanted(at))
            return at;
    }
    return -1;
}

bool MarkPathsForReview(const std::string& flagsFile, const std::vector<std::string>& packNames,
                        const std::vector<std::string>& paths) {
    // Every pack is paired with every path, so 2 packs and 3 paths give 6 marks, and all of them
    // are written in one SetMany call.
    std::vector<std::pair<std::string, std::string>> marks;
    for (const std::string& pack : packNames)
        for (const std::string& path : paths)
            marks.emplace_back(pack, path);
    TReviewFlags flags;
    return flags.SetMany(flagsFile, marks);
}

int DeleteVariables(ILangPack& packs, const std::vector<std::string>& paths) {
    int deleted = 0;
    for (const std::string& path : paths) {
        bool found = false;
        for (int i = 0; i < packs.GetPackCount(); ++i)
            if (TTree* item = FindPath(packs.GetPack(i), path)) {
                item->Delete();
                delete item;
                found = true;
            }
        deleted += found ? 1 : 0;
    }
    return deleted;
}

TNavigation::TNavigation(QWidget* window, TfrBrowser* browser, TfrVarMemo* memo, ILangPack* packs)
    : QObject(window), FBrowser(browser), FMemo(memo), FPacks(packs) {
    struct TCommand {
        const char* name;
        const char* caption;
        QKeySequence key;
        bool missing, any, forward;
    };
    // F6 steps through missing variables and F7 through marked ones. Shift steps backward, and
    // Ctrl widens the search from the current language to any checked language.
    const TCommand commands[] = {
        {"miNextMissing", "Следующая отсутствующая в языке", QKeySequence(Qt::Key_F6), true, false,
         true},
        {"miPrevMissing", "Предыдущая отсутствующая в языке", QKeySequence(Qt::SHIFT | Qt::Key_F6),
         true, false, false},
        {"miNextMarked", "Следующая помеченная в языке", QKeySequence(Qt::Key_F7), false, false,
         true},
        {"miPrevMarked", "Предыдущая помеченная в языке", QKeySequence(Qt::SHIFT | Qt::Key_F7),
         false, false, false},
        {"miNextMissingAny", "Следующая отсутствующая в любом языке",
         QKeySequence(Qt::CTRL | Qt::Key_F6), true, true, true},
        {"miPrevMissingAny", "Предыдущая отсутствующая в любом языке",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6), true, true, false},
        {"miNextMarkedAny", "Следующая помеченная в любом языке",
         QKeySequence(Qt::CTRL | Qt::Key_F7), false, true, true},
        {"miPrevMarkedAny", "Предыдущая помеченная в любом языке",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F7), false, true, false},
    };
    for (const TCommand& c : commands) {
        auto* a = new QAction(QString::fromUtf8(c.caption), window);
        a->setObjectName(QString::fromLatin1(c.name));
        a->setShortcut(c.key);
        // The keys work wherever the focus is in the window, also while the
        // Go menu is being rebuilt.
        a->setShortcutContext(Qt::WindowShortcut);
        window->addAction(a);
        connect(a, &QAction::triggered, this,
                [this, m = c.missing, any = c.any, f = c.forward] { Step(m, any, f); });
        FActions.push_back(a);
    }
}

// The value panel's current pack is used when it is checked. Otherwise the first checked pack is
// used, or -1 when none is checked, which makes Step give up without a message.
int TNavigation::CurrentLanguage() const {
    if (!FPacks)
        return -1;
    const int current = FMemo ? FMemo->CurrentPack() : -1;
    if (FPacks->IsPackChecked(current))
        return current;
    for (int i = 0; i < FPacks->GetPackCount(); ++i)
        if (FPacks->IsPackChecked(i))
            return i;
    return -1;
}

bool TNavigation::Step(bool missing, bool anyLanguage, bool forward) {
    if (!FPacks || !FBrowser)
        return false;
    // BeforeStep runs before the language is chosen and before the browser is searched.
    if (BeforeStep)
        BeforeStep();
    const int pack = anyLanguage ? -1 : CurrentLanguage();
    if (!anyLanguage && pack < 0)
        return false;
    // A missing-variable search over a loaded browser tree tests the union tree's items by
    // pointer. Otherwise the predicate tests variable paths. A marked search always goes by path.
    const bool found =
        missing && FBrowser->GetTree()
            ? FBrowser->SelectNextItem(MissingItemsIn(*FPacks, pack, *FBrowser->GetTree()), forward)
            : FBrowser->SelectNextVar(missing ? MissingIn(*FPacks, pack)
                                              : MarkedIn(*FPacks, pack, ReviewFlagsFileName()),
                                      forward);
    if (found)
        return true;
    if (Say) {
        if (anyLanguage) {
            Say(missing ? sNoMoreMissingAny() : sNoMoreMarkedAny());
        } else {
            const std::vector<std::string> names = FPacks->GetPackNames(false);
            // An index without a name leaves the language empty in the message.
            const std::string language = static_cast<std::size_t>(pack) < names.size()
                                             ? names[static_cast<std::size_t>(pack)]
                                             : std::string();
            Say(FillText(missing ? sNoMoreMissing() : sNoMoreMarked(), {language}));
        }
    }
    return false;
}

} // namespace lx::editor
