#include "uFoldedNeedle.h"

#include "platform/Text.h"

#include <array>

namespace lx::editor {

namespace {

// Stands for a unit whose folding is not one unit of its own (a longer
// folding such as ß -> ss, or half of a surrogate pair).
constexpr char16_t kNotOne = 0xFFFF;

// The folding of every UTF-16 unit on its own, made once.
const std::array<char16_t, 0x10000>& UnitFolding() {
    static const auto table = [] {
        auto t = std::make_unique<std::array<char16_t, 0x10000>>();
        for (std::uint32_t c = 0; c < 0x10000; ++c) {
            const auto unit = static_cast<char16_t>(c);
            if (c >= 0xD800 && c <= 0xDFFF) {
                (*t)[c] = kNotOne;
                continue;
            }
            const std::u16string f = platform::FoldCase(std::u16string_view(&unit, 1));
            (*t)[c] = f.size() == 1 && f[0] != kNotOne ? f[0] : kNotOne;
        }
        return t;
    }();
    return *table;
}

} // namespace

TFoldedNeedle::TFoldedNeedle(std::u16string folded)
    : FFolded(std::move(folded)), FStarts(std::make_unique<std::bitset<0x10000>>()) {
    if (FFolded.empty())
        return;
    const auto& fold = UnitFolding();
    for (std::size_t c = 0; c < fold.size(); ++c)
        if (fold[c] == FFolded.front() || fold[c] == kNotOne)
            FStarts->set(c);
}

bool TFoldedNeedle::FoundIn(std::u16string_view text) const {
    if (FFolded.empty())
        return true;
    // A match begins at a character whose folding begins with the wanted
    // text's first unit, or inside a longer folding; the folding of the text
    // from that character on is the rest of the text's folding.
    const std::bitset<0x10000>& starts = *FStarts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (starts.test(text[i]))
            return platform::ContainsFolded(text.substr(i), FFolded);
    return false;
}

} // namespace lx::editor
