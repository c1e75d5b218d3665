#pragma once
// What the pack list and the caption show of each language: how many of the
// set's variables it holds, how many it lacks, and how many are marked for
// review there. Counted once when the set is loaded, then kept current from
// the places each change of the history touched (their states before and
// after), so a change costs what it changed and typing costs nothing.

#include "uJournal.h"
#include "uReviewFlags.h"

#include <string>
#include <unordered_map>

namespace lx {
class TTree;
class TXMLTreeItem;
} // namespace lx

namespace lx::editor {

class ILangPack;

class TPackCounts {
public:
    /// Counts every pack of the set again.
    void Reset(ILangPack& packs);
    /// A place of a pack went from one state to another.
    void Change(const TPlaceState& from, const TPlaceState& to);
    void AddPack(TXMLTreeItem& pack);
    void RemovePack(TXMLTreeItem& pack);
    /// The review marks of every pack (or of one) are counted again.
    void RecountReview(ILangPack& packs, const std::string& packFile = {});

    /// Variables of the whole set (in any of its packs).
    int Total() const { return static_cast<int>(FUnion.size()); }
    int Present(const std::string& packFile) const;
    int Missing(const std::string& packFile) const { return Total() - Present(packFile); }
    /// Variables of the pack marked for review there.
    int Review(const std::string& packFile) const;

private:
    void Leaves(const TNodeData& node, const std::string& parentPath, const std::string& pack,
                int delta);
    void Leaf(const std::string& path, const std::string& pack, int delta);
    void Walk(const TTree& pack, const std::string& file, int delta);
    std::unordered_map<std::string, int> FUnion; // upper-case path -> packs holding it
    std::unordered_map<std::string, int> FPresent;
    std::unordered_map<std::string, int> FReview;
    TReviewFlags FFlags;
};

} // namespace lx::editor
