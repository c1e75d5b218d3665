#pragma once
// The union of the structure of several packs, and the walk that finds a
// pack's item for every item of such a union. Both give what the tree's own
// name lookups give (the first child of a name, ignoring the case of a-z),
// but packs of one working folder hold the same variables in the same order,
// so a child is first looked for at the position it has in the other tree
// and only then by name; a working folder of a hundred languages merges and
// walks in linear time.

#include "engine/uEngine.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lx::editor {

/// Merges every source, in order, into `target`: the same tree as calling
/// `source->MergeInto(target)` for each in turn. Null sources are skipped.
void MergeAll(const std::vector<const TTree*>& sources, TTree& target);

/// Whether no two children of `folder` share a name ignoring the case of a-z.
bool UniqueChildNames(const TTree* folder);

/// Finds the children of many folders by name, as TTree::FindChild does,
/// keeping an index of each large folder it was asked about. The folders
/// must not change while it is in use, except through Added.
class TChildFinder {
public:
    TTree* Find(const TTree* folder, std::string_view name);
    /// `child` was just appended to `folder`.
    void Added(const TTree* folder, TTree* child);
    /// Whether no two children of `folder` share a name ignoring case
    /// (kept for the folder once asked).
    bool UniqueNames(const TTree* folder);

private:
    struct TFolder {
        bool Indexed = false;
        int Unique = -1; // -1 not known yet
        std::unordered_map<std::string, TTree*> ByName;
    };
    TFolder& Info(const TTree* folder) { return FFolders[folder]; }
    std::unordered_map<const TTree*, TFolder> FFolders;
};

/// The items of a union tree in global-index order (the root not included),
/// with the position of each one's parent in that order (-1 for the root's
/// children), its position among its siblings, and whether a folder's
/// children all have names of their own (ignoring case).
struct TUnionOrder {
    std::vector<const TTree*> Items;
    std::vector<int> Parent;
    std::vector<int> Position;
    std::vector<char> Unique;
    bool RootUnique;
    explicit TUnionOrder(const TTree& unionTree);
};

/// For the items [first, last) of `order` (whole subtrees of the root's
/// children, in order), the item of `pack` at the same path,
/// or null where the pack has none: what `pack->GetItem_F(path)` gives.
/// `matched` is indexed from 0 for `first`; `finder` serves only this pack.
void MatchItems(const TUnionOrder& order, int first, int last, const TTree& pack,
                TChildFinder& finder, std::vector<const TTree*>& matched);

} // namespace lx::editor
