#pragma once
// Names compare ignoring the case of the ASCII letters a-z only. Searches
// compare texts ignoring case in every script (FoldCase).

#include <string>
#include <string_view>

namespace lx::platform {

inline char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

inline bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    return true;
}

inline std::string UpperCaseAscii(std::string s) {
    for (char& c : s)
        c = UpperAscii(c);
    return s;
}

/// A-Z made a-z, every other byte kept: names compared ignoring the case
/// of a-z, as packs compare them.
inline std::string LowerCaseAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

/// Unicode full case folding of UTF-16 text, the form in which two texts
/// compare ignoring case in any script: "Straße" and "STRASSE" both give
/// "strasse", "ΡΥΘΜΊΣΕΙΣ" and "ρυθμίσεις" both give "ρυθμίσεισ". The
/// Turkish letters İ and ı fold to i, so that a search finds a Turkish text
/// whether it is typed with the dotted or the dotless letter, or with i and I.
/// Unpaired surrogates are kept as they are.
std::u16string FoldCase(std::u16string_view text);
/// FoldCase into `out` (replacing what it held), for a caller that folds
/// many texts into one buffer.
void FoldCaseInto(std::u16string_view text, std::u16string& out);
/// FoldCase of UTF-8 text (a variable's path); what is not UTF-8 reads as
/// U+FFFD, as everywhere UTF-8 is decoded.
std::u16string FoldCaseUtf8(std::string_view text);

/// Whether `folded`, already folded, occurs in `text` ignoring case.
/// An empty `folded` occurs everywhere.
bool ContainsFolded(std::u16string_view text, std::u16string_view folded);

} // namespace lx::platform
