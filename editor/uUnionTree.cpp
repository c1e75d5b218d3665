/*
 * Merges trees and maps a union tree's items onto each pack, trying each child first at its own
 * sibling index in the other tree and accepting it there when names are known unique, and
 * otherwise looking it up by name. TChildFinder serves those name lookups and caches, per folder
 * asked about, a lower-cased name index for large folders and a uniqueness flag. MergeAll walks
 * each source depth-first on an explicit stack. TUnionOrder flattens a union tree once into
 * parallel pre-order arrays, and MatchItems walks a range of those arrays against one pack.
 */
#include "uUnionTree.h"

#include "platform/Text.h"

#include <unordered_set>

namespace lx::editor {

namespace {

// Below this many children a folder is searched directly.
constexpr int kIndexFrom = 16;

} // namespace

// Up to eight children are compared pairwise, with no allocation. Larger folders go through a set
// of lower-cased names, where a failed insert means a repeat, as "Title" after "TITLE".
bool UniqueChildNames(const TTree* folder) {
    const int n = folder->GetCount();
    if (n <= 8) {
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (platform::SameTextAscii(folder->GetItem_(i)->GetName(),
                                            folder->GetItem_(j)->GetName()))
                    return false;
        return true;
    }
    std::unordered_set<std::string> seen;
    seen.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        if (!seen.insert(platform::LowerCaseAscii(folder->GetItem_(i)->GetName())).second)
            return false;
    return true;
}

// Small folders go straight to FindChild. For a large folder the index is built on the first call,
// and try_emplace keeps the first child of each lower-cased name, so the answer is the first match
// FindChild gives.
TTree* TChildFinder::Find(const TTree* folder, std::string_view name) {
    if (folder->GetCount() < kIndexFrom)
        return folder->FindChild(name);
    TFolder& info = Info(folder);
    if (!info.Indexed) {
        info.ByName.reserve(static_cast<std::size_t>(folder->GetCount()));
        for (int i = 0; i < folder->GetCount(); ++i)
            info.ByName.try_emplace(platform::LowerCaseAscii(folder->GetItem_(i)->GetName()),
                                    folder->GetItem_(i));
        info.Indexed = true;
    }
    const auto it = info.ByName.find(platform::LowerCaseAscii(name));
    return it == info.ByName.end() ? nullptr : it->second;
}

// Only folders already asked about are tracked. A folder known unique turns non-unique when
// FindChild no longer returns the new child, meaning an earlier sibling holds its name.
void TChildFinder::Added(const TTree* folder, TTree* child) {
    const auto it = FFolders.find(folder);
    if (it == FFolders.end())
        return;
    if (it->second.Indexed)
        it->second.ByName.try_emplace(platform::LowerCaseAscii(child->GetName()), child);
    if (it->second.Unique == 1 && folder->FindChild(child->GetName()) != child)
        it->second.Unique = 0;
}

bool TChildFinder::UniqueNames(const TTree* folder) {
    TFolder& info = Info(folder);
    if (info.Unique < 0)
        info.Unique = UniqueChildNames(folder) ? 1 : 0;
    return info.Unique == 1;
}

void MergeAll(const std::vector<const TTree*>& sources, TTree& target) {
    TChildFinder finder;
    struct TFrame {
        const TTree* from;
        TTree* to;
        int next;
        bool unique; // `to` has no two children of one name: a name found is the first
    };
    std::vector<TFrame> stack;
    for (const TTree* source : sources) {
        if (!source)
            continue;
        stack.push_back({source, &target, 0, finder.UniqueNames(&target)});
        while (!stack.empty()) {
            TFrame& top = stack.back();
            if (top.next >= top.from->GetCount()) {
                stack.pop_back();
                continue;
            }
            const int j = top.next++;
            const TTree* child = top.from->GetItem_(j);
            TTree* to = top.to;
            TTree* peer = nullptr;
            // When `to` has unique names, a same-named child at the same index is the only one of
            // that name, so the finder's lookup can be skipped.
            if (top.unique && j < to->GetCount() &&
                platform::SameTextAscii(to->GetItem_(j)->GetName(), child->GetName()))
                peer = to->GetItem_(j);
            else
                peer = finder.Find(to, child->GetName());
            // Assign copies a missing child with its whole subtree, so the subtree needs no walk.
            // Added keeps the index and uniqueness of `to` current for later siblings and sources.
            if (!peer) {
                TTree* added = to->AddItem(child->GetName());
                added->Assign(child);
                finder.Added(to, added);
                continue;
            }
            // A node on both sides keeps the target's values; only its children are merged, and
            // leaves get no frame.
            if (child->GetCount() > 0)
                stack.push_back({child, peer, 0, finder.UniqueNames(peer)});
        }
    }
}

// Example: a root with A(a1, a2) and B gives Items A, a1, a2, B; Parent -1, 0, 0, -1; Position 0,
// 0, 1, 1; Unique 1, 0, 0, 0, given a1 and a2 differ.
TUnionOrder::TUnionOrder(const TTree& unionTree) : RootUnique(UniqueChildNames(&unionTree)) {
    struct TOpen {
        const TTree* folder;
        int index;
        int next;
    };
    std::vector<TOpen> stack{{&unionTree, -1, 0}};
    while (!stack.empty()) {
        TOpen& top = stack.back();
        if (top.next >= top.folder->GetCount()) {
            stack.pop_back();
            continue;
        }
        const int position = top.next++;
        const TTree* child = top.folder->GetItem_(position);
        Items.push_back(child);
        Parent.push_back(top.index);
        Position.push_back(position);
        Unique.push_back(child->GetCount() > 0 && UniqueChildNames(child));
        if (child->GetCount() > 0)
            stack.push_back({child, static_cast<int>(Items.size()) - 1, 0});
    }
}

void MatchItems(const TUnionOrder& order, int first, int last, const TTree& pack,
                TChildFinder& finder, std::vector<const TTree*>& matched) {
    matched.assign(static_cast<std::size_t>(last - first), nullptr);
    // For each union folder of the range (slot 0: the root), how many of its
    // first children were found at their own position in the pack's folder.
    // While that holds, a child found at its position is the first of its
    // name there, unless the union folder repeats a name.
    thread_local std::vector<int> aligned;
    // Kept per thread to reuse its allocation and reset on each call. Example: pack folder x, y, z
    // against union x, w, y. x matches in place (aligned 1), w misses at position 1 and Find gives
    // null, and y, at position 2 with aligned still 1, is found by name.
    aligned.assign(static_cast<std::size_t>(last - first + 1), 0);
    for (int k = first; k < last; ++k) {
        const int parent = order.Parent[static_cast<std::size_t>(k)];
        if (parent >= 0 && parent < first)
            continue; // not a whole subtree: its folder is not known here
        const std::size_t slot = parent < 0 ? 0 : static_cast<std::size_t>(parent - first + 1);
        // Parents come before their children in the order, so the parent's match is already set. A
        // parent the pack lacks leaves all its descendants null.
        const TTree* folder = parent < 0 ? &pack : matched[slot - 1];
        if (!folder)
            continue;
        const TTree* item = order.Items[static_cast<std::size_t>(k)];
        const int position = order.Position[static_cast<std::size_t>(k)];
        const bool unique =
            parent < 0 ? order.RootUnique : order.Unique[static_cast<std::size_t>(parent)] != 0;
        const TTree* found = nullptr;
        if (unique && aligned[slot] == position && position < folder->GetCount() &&
            platform::SameTextAscii(folder->GetItem_(position)->GetName(), item->GetName())) {
            found = folder->GetItem_(position);
            ++aligned[slot];
        } else {
            found = finder.Find(folder, item->GetName());
        }
        matched[static_cast<std::size_t>(k - first)] = found;
    }
}

} // namespace lx::editor
