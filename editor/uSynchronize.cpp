#include "uSynchronize.h"

#include "engine/uEngine.h"
#include "platform/Text.h"
#include "uUnionTree.h"
#include "uVars.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace lx::editor {

namespace {

// The model's folders in the order a fill visits them (the root first, the
// SYSTEM folder left out), each with whether its children's names are all
// different ignoring case. The same for every recipient, so taken once.
std::vector<char> ModelFolders(const TXMLTreeItem& model) {
    std::vector<char> unique;
    std::vector<const TTree*> pending{&model};
    while (!pending.empty()) {
        const TTree* folder = pending.back();
        pending.pop_back();
        unique.push_back(UniqueChildNames(folder));
        for (int i = folder->GetCount() - 1; i >= 0; --i) {
            const TTree* child = folder->GetItem_(i);
            if (folder == &model && platform::SameTextAscii(child->GetName(), "SYSTEM"))
                continue;
            if (child->GetCount() > 0)
                pending.push_back(child);
        }
    }
    return unique;
}

// One recipient, walked beside the model in pre-order. Creating an item
// appends it to its folder, so each recipient receives its new items in the
// model's global-index order.
//
// A recipient's folder usually holds the model's children in the model's
// order, some missing. So a child is first looked for at the position after
// the last one found (`cursor`), then in the rest of the folder: as long as
// every child before the cursor was found for an earlier model child, and
// the model's folder has no two children of one name, the child found so is
// the first of its name, as a lookup by name would give. Otherwise the
// folder's index (or a plain lookup) answers.
int FillRecipient(const TXMLTreeItem& model, const std::vector<char>& modelUnique,
                  TXMLTreeItem& recipient, std::vector<TTree*>* leaves) {
    int created = 0;
    struct TFrame {
        const TXMLTreeItem* from;
        TXMLTreeItem* to;
        int next;
        int cursor;
        bool inOrder;
    };
    TChildFinder finder; // serves this recipient's folders only
    std::size_t folderNo = 0;
    std::vector<TFrame> stack;
    stack.push_back({&model, &recipient, 0, 0, modelUnique[folderNo++] != 0});
    while (!stack.empty()) {
        TFrame& top = stack.back();
        if (top.next >= top.from->GetCount()) {
            stack.pop_back();
            continue;
        }
        const TXMLTreeItem* child = top.from->Item(top.next++);
        if (top.from == &model && platform::SameTextAscii(child->GetName(), "SYSTEM"))
            continue;
        const std::string& name = child->GetName();
        TXMLTreeItem* peer = nullptr;
        bool searched = false; // every child of the folder was compared
        if (top.inOrder) {
            const int count = top.to->GetCount();
            for (int j = top.cursor; j < count; ++j)
                if (platform::SameTextAscii(top.to->GetItem_(j)->GetName(), name)) {
                    peer = top.to->Item(j);
                    if (j == top.cursor)
                        ++top.cursor;
                    else
                        top.inOrder = false; // children were passed over
                    break;
                }
            searched = true;
        }
        if (!searched)
            peer = static_cast<TXMLTreeItem*>(finder.Find(top.to, name));
        if (!peer) {
            peer = static_cast<TXMLTreeItem*>(top.to->AddItem(name));
            peer->SetText(child->GetText());
            finder.Added(top.to, peer);
            ++created;
            if (leaves && child->GetCount() == 0)
                leaves->push_back(peer);
        }
        if (child->GetCount() > 0) {
            TXMLTreeItem* to = peer;
            const bool unique = folderNo < modelUnique.size() && modelUnique[folderNo] != 0;
            ++folderNo;
            stack.push_back({child, to, 0, 0, unique});
        }
    }
    return created;
}

} // namespace

int SynchronizeFromModel(const TXMLTreeItem& model, const std::vector<TXMLTreeItem*>& recipients,
                         std::vector<std::vector<TTree*>>* created) {
    const std::vector<char> modelUnique = ModelFolders(model);
    std::vector<TXMLTreeItem*> work;
    std::vector<std::vector<TTree*>*> leaves; // beside `work`
    if (created)
        created->assign(recipients.size(), {});
    for (std::size_t k = 0; k < recipients.size(); ++k) {
        TXMLTreeItem* r = recipients[k];
        if (r && r != &model && std::find(work.begin(), work.end(), r) == work.end()) {
            work.push_back(r);
            leaves.push_back(created ? &(*created)[k] : nullptr);
        }
    }
    // Recipients are filled side by side, one thread per core: each thread
    // writes only its own recipients and reads the model, which nobody
    // changes meanwhile.
    const std::size_t threads =
        std::min<std::size_t>(work.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<std::size_t> next{0};
    std::atomic<int> count{0};
    auto fill = [&] {
        for (std::size_t i = next++; i < work.size(); i = next++)
            count += FillRecipient(model, modelUnique, *work[i], leaves[i]);
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back(fill);
    fill();
    for (std::thread& t : helpers)
        t.join();
    return count;
}

bool SyncMarksForReview() {
    return ReadBoolSetting("synchronize", "fMain.miSyncMarks.Checked", kSyncMarksDefault);
}

} // namespace lx::editor
