#pragma once
// The top-level items of a pack by name, so that the part of a pack that
// belongs to one form is found without walking the parts of the others.

#include "engine/uEngine.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lx {

class TPackIndex {
public:
    /// Indexes the pack's top-level items as they are now.
    explicit TPackIndex(const TTree& pack);

    /// Adds to `positions` the places (child indexes of the pack) of the
    /// top-level items a path whose first object is named `name` may start
    /// with: items named `name` or a part of it that ends before a '_' (pack
    /// files split names at '_'), ASCII case ignored. May add a place twice.
    void AddPositionsFor(std::string_view name, std::vector<int>& positions) const;

private:
    std::unordered_map<std::string, std::vector<int>> FByName;
};

} // namespace lx
