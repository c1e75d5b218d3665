// The union of several packs and the walks beside it (merging, matching a
// pack's items, synchronising) give what the tree's own lookups by name
// give, whatever the packs' order, letter case or repeated names.
#include "editor/uSynchronize.h"
#include "editor/uUnionTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace lx;
using namespace lx::editor;

namespace {

// A pack from "<A>\r<X>t</X>\r</A>" style bytes; SYSTEM items left out.
std::unique_ptr<TXMLTreeItem> Pack(const std::string& bytes) {
    auto p = std::make_unique<TXMLTreeItem>();
    EXPECT_TRUE(p->OpenFromBytes(bytes, "P.lng"));
    if (TTree* system = p->FindChild("SYSTEM"))
        p->DeleteItem(p->IndexOfChild(system));
    return p;
}

// Every item in global-index order: its full name (letters as stored) and text.
std::vector<std::string> Dump(const TTree& tree) {
    std::vector<std::string> r;
    tree.ForEach([&](TTree* n) {
        std::string line = n->GetFullName();
        if (const auto* x = dynamic_cast<const TXMLTreeItem*>(n))
            for (char16_t c : x->GetText())
                line += static_cast<char>(c);
        r.push_back(line);
    });
    return r;
}

// A folder of `n` variables V0.. in the given order (true: reversed).
std::string BigFolder(int n, bool reversed, int skip = -1) {
    std::string r = "<B>\r";
    for (int k = 0; k < n; ++k) {
        const int i = reversed ? n - 1 - k : k;
        if (i != skip)
            r += "<V" + std::to_string(i) + ">" + std::to_string(i) + "</V" + std::to_string(i) +
                 ">\r";
    }
    return r + "</B>\r";
}

// Sets of packs as a working folder may hold them.
const std::vector<std::vector<std::string>> kSets = {
    // the same variables in the same order
    {"<A>\r<X>1</X>\r<Y>2</Y>\r</A>\r<C>3</C>\r", "<A>\r<X>a</X>\r<Y>b</Y>\r</A>\r<C>c</C>\r"},
    // missing, extra and reordered items, letter case that differs
    {"<A>\r<X>1</X>\r<Y>2</Y>\r<Z>3</Z>\r</A>\r<C>3</C>\r",
     "<C>c</C>\r<a>\r<z>z</z>\r<W>w</W>\r<X>x</X>\r</a>\r<D>\r<E>e</E>\r</D>\r",
     "<A>\r<Y>y</Y>\r<Q>\r<R>r</R>\r</Q>\r</A>\r"},
    // names repeated in another letter case within one folder
    {"<A>\r<X>1</X>\r<x>2</x>\r<Y>3</Y>\r</A>\r", "<A>\r<x>a</x>\r<Y>b</Y>\r<X>c</X>\r</A>\r",
     "<a>\r<Y>q</Y>\r<X>p</X>\r</a>\r"},
    {"<A>\r<Y>1</Y>\r</A>\r", "<A>\r<X>1</X>\r<x>2</x>\r<Y>3</Y>\r</A>\r"},
    // large folders: in order, reversed, one missing
    {BigFolder(40, false), BigFolder(40, true), BigFolder(40, false, 7) + "<C>c</C>\r"},
    {BigFolder(40, false, 3), BigFolder(40, false), BigFolder(40, true, 0)},
};

TEST(UnionTree, MergesAsMergingEachPackInTurnDoes) {
    for (std::size_t s = 0; s < kSets.size(); ++s) {
        std::vector<std::unique_ptr<TXMLTreeItem>> packs;
        std::vector<const TTree*> sources;
        for (const std::string& bytes : kSets[s]) {
            packs.push_back(Pack(bytes));
            sources.push_back(packs.back().get());
        }
        TTree expected, actual;
        for (const TTree* p : sources)
            p->MergeInto(&expected);
        MergeAll(sources, actual);
        EXPECT_EQ(Dump(actual), Dump(expected)) << "set " << s;
    }
}

TEST(UnionTree, MatchesEveryItemAsALookupByPathDoes) {
    for (std::size_t s = 0; s < kSets.size(); ++s) {
        std::vector<std::unique_ptr<TXMLTreeItem>> packs;
        std::vector<const TTree*> sources;
        for (const std::string& bytes : kSets[s]) {
            packs.push_back(Pack(bytes));
            sources.push_back(packs.back().get());
        }
        TTree unionTree;
        MergeAll(sources, unionTree);
        const TUnionOrder order(unionTree);
        ASSERT_EQ(order.Items.size(), static_cast<std::size_t>(unionTree.GetItemsCount(true)));
        for (const auto& pack : packs) {
            TChildFinder finder;
            std::vector<const TTree*> matched;
            // One block per child of the root, as the search walks them.
            for (int first = 0; first < static_cast<int>(order.Items.size());) {
                int last = first + 1;
                while (last < static_cast<int>(order.Items.size()) &&
                       order.Parent[static_cast<std::size_t>(last)] >= 0)
                    ++last;
                MatchItems(order, first, last, *pack, finder, matched);
                for (int k = first; k < last; ++k) {
                    const std::string path =
                        order.Items[static_cast<std::size_t>(k)]->GetFullName();
                    EXPECT_EQ(matched[static_cast<std::size_t>(k - first)], pack->GetItem_F(path))
                        << "set " << s << ", " << path;
                }
                first = last;
            }
        }
    }
}

// What synchronising means: every item of the model that a recipient's
// lookup by path does not find is created there with the model's text.
void FillByLookup(const TXMLTreeItem& model, TXMLTreeItem& recipient) {
    model.ForEach([&](TTree* n) {
        const std::string path = n->GetFullName();
        if (!recipient.GetItem_F(path))
            static_cast<TXMLTreeItem*>(recipient.AddGlobalItem(path))
                ->SetText(static_cast<TXMLTreeItem*>(n)->GetText());
    });
}

TEST(Synchronize, FillsEachRecipientAsLookupsByPathDo) {
    for (std::size_t s = 0; s < kSets.size(); ++s) {
        for (std::size_t m = 0; m < kSets[s].size(); ++m) {
            const auto model = Pack(kSets[s][m]);
            std::vector<std::unique_ptr<TXMLTreeItem>> actual, expected;
            std::vector<TXMLTreeItem*> recipients;
            for (std::size_t r = 0; r < kSets[s].size(); ++r) {
                if (r == m)
                    continue;
                actual.push_back(Pack(kSets[s][r]));
                expected.push_back(Pack(kSets[s][r]));
                recipients.push_back(actual.back().get());
                FillByLookup(*model, *expected.back());
            }
            SynchronizeFromModel(*model, recipients);
            for (std::size_t r = 0; r < actual.size(); ++r)
                EXPECT_EQ(Dump(*actual[r]), Dump(*expected[r])) << "set " << s << ", model " << m;
        }
    }
}

} // namespace
