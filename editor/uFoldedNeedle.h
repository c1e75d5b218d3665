#pragma once
// A text looked for in many texts ignoring case (Unicode full case folding,
// as platform::ContainsFolded compares). Most texts do not hold the wanted
// text, and most of those hold no character that could even begin it: such
// a text is passed over by one table test per character, without folding it
// or allocating; only a text that might hold it is folded and compared.

#include <bitset>
#include <memory>
#include <string>
#include <string_view>

namespace lx::editor {

class TFoldedNeedle {
public:
    /// `folded` is the wanted text already folded (platform::FoldCase).
    explicit TFoldedNeedle(std::u16string folded);
    const std::u16string& Folded() const { return FFolded; }
    /// What platform::ContainsFolded(text, Folded()) gives.
    bool FoundIn(std::u16string_view text) const;

private:
    std::u16string FFolded;
    // The UTF-16 units a match may begin at: those folding to the first unit
    // of the wanted text, those folding to more than one unit, surrogates.
    std::unique_ptr<std::bitset<0x10000>> FStarts;
};

} // namespace lx::editor
