/*
 * Builds a map from lower-cased top-level item names to their child indexes once, then answers a
 * name by looking up each of its '_'-bounded prefixes and the whole name.
 */
#include "uPackIndex.h"

#include "platform/Text.h"

namespace lx {

TPackIndex::TPackIndex(const TTree& pack) {
    for (int i = 0; i < pack.GetCount(); ++i)
        FByName[platform::LowerCaseAscii(pack.GetItem_(i)->GetName())].push_back(i);
}

void TPackIndex::AddPositionsFor(std::string_view name, std::vector<int>& positions) const {
    if (name.empty())
        return;
    const std::string lower = platform::LowerCaseAscii(name);
    // For "a_b_c" the keys tried are "a", "a_b", then "a_b_c".
    for (std::size_t end = lower.find('_');; end = lower.find('_', end + 1)) {
        const auto it = FByName.find(end == std::string::npos ? lower : lower.substr(0, end));
        if (it != FByName.end())
            positions.insert(positions.end(), it->second.begin(), it->second.end());
        if (end == std::string::npos)
            return;
    }
}

} // namespace lx
