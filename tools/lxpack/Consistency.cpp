// lxpack check --consistency: every variable a target shares with the model,
// checked for what a translation must keep (placeholders, accelerators,
// spaces, line breaks, tags), so that a build can stop on a broken one.
#include "LxPack.h"

#include "engine/uConsistency.h"

#include <cstdio>

namespace lxpack {

using namespace lx;

int CmdConsistency(const std::vector<std::string>& a, char sep) {
    // a: check --consistency MODEL TARGET...
    if (a.size() < 4)
        throw TUsageError{"check --consistency needs MODEL and at least one TARGET"};
    auto model = Load(a[2], sep);
    const TTree* system = model->FindChild("SYSTEM");
    int rc = 0;
    for (std::size_t t = 3; t < a.size(); ++t) {
        const std::string& file = a[t];
        std::unique_ptr<TXMLTreeItem> target;
        try {
            target = Load(file, sep);
        } catch (const TFailure& f) {
            std::fprintf(stderr, "lxpack: %s\n", f.text.c_str());
            rc = 1;
            continue;
        }
        std::string out;
        model->ForEach([&](TTree* n) {
            if (n->GetCount() > 0 || (system && n->IsInSubtreeOf(system)))
                return;
            const std::string path = n->GetFullName();
            const auto* other = static_cast<const TXMLTreeItem*>(target->GetItem_F(path));
            if (!other || other->GetCount() > 0)
                return;
            for (const std::string& problem :
                 ConsistencyProblems(static_cast<TXMLTreeItem*>(n)->GetText(), other->GetText()))
                out += file + ": " + path + ": " + problem + "\n";
        });
        if (!out.empty())
            rc = 1;
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return rc;
}

} // namespace lxpack
