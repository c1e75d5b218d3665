// lxpack sync: brings target packs up to the model's variables. What a target
// lacks is added with the model's text and marked for review in package.ini
// beside it, so translators find it; what only the target has is listed, and
// removed only on request.
#include "LxPack.h"

#include "engine/uReviewMarks.h"

#include <algorithm>
#include <cstdio>

namespace lxpack {

using namespace lx;

namespace {

// True when the item lies at or below the pack's top-level SYSTEM folder. A pack without that
// folder has no system items, so nothing is excluded.
bool IsSystem(const TXMLTreeItem& pack, const TTree* item) {
    const TTree* system = pack.FindChild("SYSTEM");
    return system && item->IsInSubtreeOf(system);
}

// The path in the '_' form of the review marks.
std::string MarkPath(std::string path, char sep) {
    // With sep '.', "fMain.ok.text" becomes "fMain_ok_text". With the default '_' the path is
    // returned unchanged.
    std::replace(path.begin(), path.end(), sep, '_');
    return path;
}

} // namespace

// The first file is the model and the rest are targets, handled one at a time. --prune and --force
// may sit anywhere among the files. A failure on one target is printed and sets status 1, and the
// remaining targets are still synced.
int CmdSync(const std::vector<std::string>& a, char sep, bool force) {
    std::vector<std::string> files;
    bool prune = false;
    for (std::size_t i = 1; i < a.size(); ++i) {
        if (a[i] == "--prune")
            prune = true;
        else if (a[i] == "--force")
            force = true;
        else
            files.push_back(a[i]);
    }
    if (files.size() < 2)
        throw TUsageError{"sync needs MODEL and at least one TARGET"};
    // The model is loaded once and only read. A load failure here is outside the per-target try,
    // so it ends the whole command through main.
    auto model = Load(files[0], sep);
    int rc = 0;
    for (std::size_t t = 1; t < files.size(); ++t) {
        const std::string& file = files[t];
        try {
            auto target = Load(file, sep);
            std::vector<const TXMLTreeItem*> added;
            std::vector<std::string> addedPaths, conflicts, extra;
            // Only leaves of the model outside SYSTEM are considered. A target item already at
            // that path keeps its text, whatever it is, and is reported only when it is a folder
            // in the target.
            model->ForEach([&](TTree* n) {
                if (n->GetCount() > 0 || IsSystem(*model, n))
                    return;
                const std::string path = n->GetFullName();
                if (TTree* have = target->GetItem_F(path)) {
                    if (have->GetCount() > 0)
                        conflicts.push_back(path + ": a folder here, a variable in the model");
                    return;
                }
                // AddPath throws when the path runs through a target variable with a value, or
                // needs a name the file cannot hold. Its message starts with "FILE: ", which is
                // cut off so the conflict line reads on its own.
                try {
                    auto* item = AddPath(*target, file, path);
                    item->SetText(static_cast<TXMLTreeItem*>(n)->GetText());
                    added.push_back(item);
                    addedPaths.push_back(MarkPath(path, sep));
                } catch (const TFailure& f) {
                    conflicts.push_back(f.text.substr(file.size() + 2) + " (the model has " + path +
                                        ")");
                }
            });
            // Leaves to remove are collected first and deleted only after ForEach has finished
            // walking the tree.
            std::vector<TTree*> gone;
            target->ForEach([&](TTree* n) {
                if (n->GetCount() > 0 || IsSystem(*target, n))
                    return;
                // A target leaf whose path is a folder in the model also counts as present, so it
                // is neither listed nor pruned.
                const TTree* m = model->GetItem_F(n->GetFullName());
                if (!m) {
                    extra.push_back(n->GetFullName());
                    gone.push_back(n);
                }
            });
            // Pruning a_b_c, where b holds only c, deletes c and then b, and then a if a is left
            // empty. The climb stops at the pack's root, which has no parent.
            if (prune)
                for (TTree* n : gone) {
                    // A folder left empty would read back as an empty variable.
                    TTree* parent = n->GetParent();
                    parent->DeleteItem(parent->IndexOfChild(n));
                    while (parent->GetParent() && parent->GetCount() == 0) {
                        TTree* up = parent->GetParent();
                        up->DeleteItem(up->IndexOfChild(parent));
                        parent = up;
                    }
                }
            // The check runs before saving. A refusal throws TFailure, so this target's file stays
            // as it was and only this target fails.
            RefuseLosses(file, target->GetEncoding(), added, force);
            // When nothing was added and nothing was removed, the file is not rewritten.
            if (!added.empty() || (prune && !gone.empty()))
                Save(*target, file);
            // Review marks are written after the pack is saved, keyed by the '_' form of each
            // added path.
            if (!MarkForReview(file, addedPaths))
                throw TFailure{ReviewMarksFile(file) + ": cannot write the review marks of " +
                               std::to_string(added.size()) + " added variables"};
            std::printf("%s: %zu added and marked for review, %zu not in the model%s\n",
                        file.c_str(), added.size(), extra.size(), prune ? " (removed)" : "");
            for (const auto& p : extra)
                std::printf("  %s: %s\n", prune ? "removed" : "not in the model", p.c_str());
            for (const auto& c : conflicts) {
                std::printf("  not added: %s\n", c.c_str());
                // A conflict makes the exit status 1 even though the target was still saved with
                // the other additions.
                rc = 1;
            }
        } catch (const TFailure& f) {
            std::fprintf(stderr, "lxpack: %s\n", f.text.c_str());
            rc = 1;
        }
    }
    return rc;
}

} // namespace lxpack
