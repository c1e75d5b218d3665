/*
 * Counts leaf variables per language pack for the pack list: FUnion maps each upper-cased
 * underscore-joined path to how many packs hold it, FPresent counts the leaves of each pack file,
 * FReview its leaves marked for review. Reset walks every pack once; Change, AddPack and
 * RemovePack then add or subtract 1 for only the leaves involved, and RecountReview asks
 * TReviewFlags for the marked paths. Paths whose first segment is SYSTEM are left out of every
 * count.
 */
#include "uPackState.h"

#include "engine/uEngine.h"
#include "platform/Text.h"
#include "uPathSeparator.h"
#include "uTypes.h"

#include <vector>

namespace lx::editor {

namespace {

// The SYSTEM items describe the file, not texts to translate.
bool IsSystem(const std::string& path) {
    // The first underscore-delimited segment is compared without regard to case; a path with no
    // underscore is compared whole, so "system" alone is skipped too.
    return platform::SameTextAscii(path.substr(0, path.find('_')), "SYSTEM");
}

std::string ParentPath(const std::string& top) {
    // The last segment is dropped: "A_B_C" gives "A_B", and a path without an underscore gives an
    // empty parent.
    const auto at = top.rfind('_');
    return at == std::string::npos ? std::string() : top.substr(0, at);
}

} // namespace

void TPackCounts::Leaf(const std::string& path, const std::string& pack, int delta) {
    if (path.empty() || IsSystem(path))
        return;
    // Upper-casing makes paths that differ only in case one variable across packs.
    const std::string key = platform::UpperCaseAscii(path);
    int& holders = FUnion[key];
    holders += delta;
    // An entry whose count reaches zero is erased, so Total counts only paths that some pack still
    // holds.
    if (holders <= 0)
        FUnion.erase(key);
    FPresent[pack] += delta;
}

void TPackCounts::Leaves(const TNodeData& node, const std::string& parentPath,
                         const std::string& pack, int delta) {
    // The node's name is joined to its parent's path with '_'; only nodes without children are
    // counted.
    const std::string path = parentPath.empty() ? node.Name : parentPath + "_" + node.Name;
    if (node.Children.empty()) {
        Leaf(path, pack, delta);
        return;
    }
    for (const TNodeData& c : node.Children)
        Leaves(c, path, pack, delta);
}

void TPackCounts::Walk(const TTree& pack, const std::string& file, int delta) {
    struct TFrame {
        const TTree* node;
        std::string path;
    };
    // An explicit stack replaces recursion; children are pushed last-first so they are popped in
    // their tree order.
    std::vector<TFrame> stack;
    for (int i = pack.GetCount() - 1; i >= 0; --i)
        stack.push_back({pack.GetItem_(i), pack.GetItem_(i)->GetName()});
    while (!stack.empty()) {
        TFrame f = std::move(stack.back());
        stack.pop_back();
        if (f.node->GetCount() == 0) {
            Leaf(f.path, file, delta);
            continue;
        }
        for (int i = f.node->GetCount() - 1; i >= 0; --i)
            stack.push_back({f.node->GetItem_(i), f.path + "_" + f.node->GetItem_(i)->GetName()});
    }
}

void TPackCounts::Reset(ILangPack& packs) {
    FUnion.clear();
    FPresent.clear();
    FReview.clear();
    for (int i = 0; i < packs.GetPackCount(); ++i)
        if (TXMLTreeItem* p = packs.GetPack(i)) {
            // The pack is entered with 0 first so a pack with no leaves still reports 0 present.
            FPresent[p->GetFileName()] = 0;
            Walk(*p, p->GetFileName(), 1);
        }
    RecountReview(packs);
}

void TPackCounts::Change(const TPlaceState& from, const TPlaceState& to) {
    // The old subtree is subtracted before the new one is added; either side may be absent when a
    // place is created or deleted. Leaves appends the node's own name, so only Top's parent part
    // is passed.
    if (from.Exists)
        Leaves(from.Node, ParentPath(from.Top), from.Pack, -1);
    if (to.Exists)
        Leaves(to.Node, ParentPath(to.Top), to.Pack, 1);
}

void TPackCounts::AddPack(TXMLTreeItem& pack) {
    FPresent[pack.GetFileName()] = 0;
    Walk(pack, pack.GetFileName(), 1);
}

void TPackCounts::RemovePack(TXMLTreeItem& pack) {
    Walk(pack, pack.GetFileName(), -1);
    FPresent.erase(pack.GetFileName());
    // A removed pack loses its review count along with its presence count.
    FReview.erase(pack.GetFileName());
}

void TPackCounts::RecountReview(ILangPack& packs, const std::string& packFile) {
    const std::string flags = ReviewFlagsFileName();
    for (int i = 0; i < packs.GetPackCount(); ++i) {
        TXMLTreeItem* p = packs.GetPack(i);
        // An empty packFile recounts every pack; otherwise only the pack with that file name.
        if (!p || (!packFile.empty() && p->GetFileName() != packFile))
            continue;
        int n = 0;
        const TUnderscorePaths sep(p);
        // Only marked paths that resolve to a leaf of this pack count; marks for variables it
        // lacks or for groups are ignored.
        for (const std::string& path :
             FFlags.FlaggedPaths(flags, {ExtractFilePackName_(p->GetFileName())}))
            if (const TTree* item = p->GetItem_F(path); item && item->GetCount() == 0)
                ++n;
        FReview[p->GetFileName()] = n;
    }
}

int TPackCounts::Present(const std::string& packFile) const {
    const auto it = FPresent.find(packFile);
    // A pack that was never counted reports 0.
    return it == FPresent.end() ? 0 : it->second;
}

int TPackCounts::Review(const std::string& packFile) const {
    const auto it = FReview.find(packFile);
    return it == FReview.end() ? 0 : it->second;
}

} // namespace lx::editor
