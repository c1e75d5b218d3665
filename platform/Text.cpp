// Case folding for searches: ICU's full case folding, read once into a table
// of the basic multilingual plane, so that folding a text costs one lookup
// per character (searches fold every text of every language).
#include "Text.h"

#include "CodePage.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <array>
#include <memory>

namespace lx::platform {

namespace {

constexpr char16_t kDotlessI = 0x0131;
constexpr char16_t kDottedCapitalI = 0x0130;
// Marks a character whose folding is more than one unit (ß -> ss); U+FFFF
// itself, a noncharacter, takes the same slow way and folds to itself.
constexpr char16_t kLonger = 0xFFFF;

// The full folding of one code point, with the Turkish i letters made one.
void FoldCodePoint(UChar32 c, std::u16string& out) {
    if (c == kDotlessI || c == kDottedCapitalI) {
        out.push_back(u'i');
        return;
    }
    UChar source[2];
    int32_t length = 0;
    U16_APPEND_UNSAFE(source, length, c);
    UChar folded[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = u_strFoldCase(folded, 8, source, length, U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status) || n <= 0) {
        out.append(reinterpret_cast<const char16_t*>(source), static_cast<std::size_t>(length));
        return;
    }
    out.append(reinterpret_cast<const char16_t*>(folded), static_cast<std::size_t>(n));
}

struct TFoldTable {
    std::array<char16_t, 0x10000> Unit{};
    TFoldTable() {
        std::u16string one;
        for (UChar32 c = 0; c < 0x10000; ++c) {
            if (U16_IS_SURROGATE(c)) {
                Unit[static_cast<std::size_t>(c)] = static_cast<char16_t>(c);
                continue;
            }
            one.clear();
            FoldCodePoint(c, one);
            Unit[static_cast<std::size_t>(c)] = one.size() == 1 ? one[0] : kLonger;
        }
    }
};

const TFoldTable& Table() {
    static const auto table = std::make_unique<TFoldTable>();
    return *table;
}

} // namespace

void FoldCaseInto(std::u16string_view text, std::u16string& out) {
    const auto& unit = Table().Unit;
    out.resize(text.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const char16_t f = unit[c];
        if (f != kLonger && !U16_IS_LEAD(c)) {
            out[n++] = f;
            continue;
        }
        // A longer folding, or a pair of surrogates: ICU folds the code point.
        UChar32 cp = c;
        if (U16_IS_LEAD(c) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1]))
            cp = U16_GET_SUPPLEMENTARY(c, text[++i]);
        out.resize(n);
        if (U_IS_SURROGATE(cp))
            out.push_back(c); // unpaired: kept
        else
            FoldCodePoint(cp, out);
        n = out.size();
        out.resize(n + (text.size() - i - 1));
    }
    out.resize(n);
}

std::u16string FoldCase(std::u16string_view text) {
    std::u16string out;
    FoldCaseInto(text, out);
    return out;
}

std::u16string FoldCaseUtf8(std::string_view text) {
    return FoldCase(Utf8ToUtf16(text));
}

bool ContainsFolded(std::u16string_view text, std::u16string_view folded) {
    if (folded.empty())
        return true;
    if (text.size() * 3 < folded.size()) // no character folds to more than three
        return false;
    thread_local std::u16string buffer;
    FoldCaseInto(text, buffer);
    return std::u16string_view(buffer).find(folded) != std::u16string_view::npos;
}

} // namespace lx::platform
