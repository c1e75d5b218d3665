/*
 * Implements 1-based directional substring and character search, exact or case-insensitive over
 * fixed ranges, plus left-to-right replacement, for 8-bit and UTF-16 strings. The four Find
 * overloads share one template that differs only in the unit comparison passed in. TFoldedFinder
 * searches many texts for one pre-folded string. Its constructor uses a table of single-unit
 * foldings, built once, to mark every unit that could begin a match. In scans for those units,
 * eight at a time with SSE2 when they are few, and Verify confirms each candidate by folding only
 * the text around it.
 */
#include "uFindStrUtilsPro.h"

#include "platform/Text.h"

#include <algorithm>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lx {

namespace {

// Folds a-z, 224-255 and 1072-1103 by subtracting 32, e.g. 'a' (97) becomes 65 and 1072 becomes
// 1040; other units are returned unchanged.
inline char16_t FoldWide(char16_t c) {
    if ((c >= 97 && c <= 122) || (c >= 224 && c <= 255) || (c >= 1072 && c <= 1103))
        return static_cast<char16_t>(c - 32);
    return c;
}

inline char Fold8(char c) {
    // The unsigned view makes codes 224-255 compare as such rather than as negative chars; e.g.
    // 224 becomes 192.
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 97 && u <= 122) || u >= 224)
        return static_cast<char>(u - 32);
    return c;
}

template <class S, class Eq> int FindImpl(const S& what, const S& where, int from, int way, Eq eq) {
    // The direction is checked first, so an invalid way throws even for empty strings.
    if (way != fForward && way != fBack)
        throw EFindWay();
    const int n = static_cast<int>(where.size());
    const int m = static_cast<int>(what.size());
    if (n == 0 || m == 0 || n < m)
        return -1;
    auto matchAt = [&](int p) { // p is 1-based
        for (int k = 0; k < m; ++k)
            if (!eq(where[static_cast<std::size_t>(p - 1 + k)], what[static_cast<std::size_t>(k)]))
                return false;
        return true;
    };
    // last is the highest 1-based start where what still fits. Example: where "abcab", what "ab":
    // n=5, m=2, last=4; forward from 2 checks 2, 3 and 4 and returns 4, and backward from 9 starts
    // at min(9,4)=4 and returns 4.
    const int last = n - m + 1;
    if (way == fForward) {
        for (int p = std::max(from, 1); p <= last; ++p)
            if (matchAt(p))
                return p;
        return -1;
    }
    // A backward from below 1 skips the loop and gives -1.
    for (int p = std::min(from, last); p >= 1; --p)
        if (matchAt(p))
            return p;
    return -1;
}

template <class S> S ReplaceImpl(const S& find, const S& replace, const S& text, bool all) {
    // Returning here avoids an endless loop, since an empty find matches at every position.
    if (find.empty())
        return text;
    S out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = text.find(find, pos);
        if (hit == S::npos)
            break;
        out.append(text, pos, hit - pos);
        out += replace;
        // Resuming after the hit keeps inserted text from being searched: find "a", replace "aa"
        // on "aba" with all gives "aabaa".
        pos = hit + find.size();
        if (!all)
            break;
    }
    out.append(text, pos, S::npos);
    return out;
}

} // namespace

int Find(const std::string& what, const std::string& where, int from, int way) {
    return FindImpl(what, where, from, way, [](char a, char b) { return a == b; });
}

int Find(const std::u16string& what, const std::u16string& where, int from, int way) {
    return FindImpl(what, where, from, way, [](char16_t a, char16_t b) { return a == b; });
}

int FindNoCase(const std::string& what, const std::string& where, int from, int way) {
    return FindImpl(what, where, from, way, [](char a, char b) { return Fold8(a) == Fold8(b); });
}

int FindNoCase(const std::u16string& what, const std::u16string& where, int from, int way) {
    return FindImpl(what, where, from, way,
                    [](char16_t a, char16_t b) { return FoldWide(a) == FoldWide(b); });
}

int FindChar(char c, const std::string& where, int from, int way) {
    if (way != fForward && way != fBack)
        throw EFindWay();
    const int n = static_cast<int>(where.size());
    if (way == fForward) {
        for (int p = std::max(from, 1); p <= n; ++p)
            if (where[static_cast<std::size_t>(p - 1)] == c)
                return p;
        return -1;
    }
    // As in FindImpl, from is capped at the length, so a larger from searches back from the last
    // character.
    for (int p = std::min(from, n); p >= 1; --p)
        if (where[static_cast<std::size_t>(p - 1)] == c)
            return p;
    return -1;
}

std::string ReplaceInText(const std::string& find, const std::string& replace,
                          const std::string& text, bool replaceAll) {
    return ReplaceImpl(find, replace, text, replaceAll);
}

std::u16string ReplaceInText(const std::u16string& find, const std::u16string& replace,
                             const std::u16string& text, bool replaceAll) {
    return ReplaceImpl(find, replace, text, replaceAll);
}

std::string ReplaceBetween(const std::string& startMark, const std::string& endMark,
                           const std::string& replacement, const std::string& text,
                           bool replaceAll) {
    if (startMark.empty() || endMark.empty())
        return text;
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t s = text.find(startMark, pos);
        if (s == std::string::npos)
            break;
        // Trace with marks "[" and "]" and replacement "-" on "x[a]y[b": the first span gives
        // "x-", then the unclosed "[b" stops the loop, returning "x-y[b".
        const std::size_t e = text.find(endMark, s + startMark.size());
        if (e == std::string::npos)
            break;
        out.append(text, pos, s - pos);
        out += replacement;
        pos = e + endMark.size();
        if (!replaceAll)
            break;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

namespace {

inline bool IsLead(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
inline bool IsTrail(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Each unit's folding when it is one unit; kComplex for a unit that folds to
// more than one (German ß to ss) and for the surrogates, whose folding needs
// their pair. No other unit folds to a surrogate, so the mark is unambiguous.
constexpr char16_t kComplex = 0xD800;

struct TUnitFolds {
    std::array<char16_t, 0x10000> Unit{};
    // Each of the 65536 units is folded on its own by platform::FoldCase; a result longer than one
    // unit is recorded as kComplex.
    TUnitFolds() {
        for (std::size_t c = 0; c < Unit.size(); ++c) {
            const auto u = static_cast<char16_t>(c);
            if (u >= 0xD800 && u <= 0xDFFF) {
                Unit[c] = kComplex;
                continue;
            }
            const std::u16string f = platform::FoldCase(std::u16string_view(&u, 1));
            Unit[c] = f.size() == 1 ? f[0] : kComplex;
        }
    }
};

const std::array<char16_t, 0x10000>& UnitFolds() {
    // Kept on the heap because the table is 128 KiB; the function-local static is initialized
    // once, even with concurrent first calls.
    static const auto folds = std::make_unique<TUnitFolds>();
    return folds->Unit;
}

} // namespace

TFoldedFinder::TFoldedFinder(std::u16string folded) : FFolded(std::move(folded)) {
    if (FFolded.empty())
        return;
    const auto& fold = UnitFolds();
    const char16_t first = FFolded[0];
    for (std::size_t c = 0; c < fold.size(); ++c) {
        bool start = fold[c] == first;
        if (fold[c] == kComplex) {
            // A surrogate is judged with its pair when met; a longer folding
            // may hold the first unit anywhere (a search for "s" finds ß).
            const auto u = static_cast<char16_t>(c);
            start =
                (u >= 0xD800 && u <= 0xDFFF) ||
                platform::FoldCase(std::u16string_view(&u, 1)).find(first) != std::u16string::npos;
        }
        if (start)
            FStart[c / 64] |= std::uint64_t{1} << (c % 64);
    }
    // FQuick collects the non-surrogate start units; a fifth resets quick to 0, leaving
    // FQuickCount 0 and In on the scalar path.
    std::size_t quick = 0;
    for (std::size_t c = 0; c < fold.size(); ++c)
        if (Start(static_cast<char16_t>(c)) && (c < 0xD800 || c > 0xDFFF)) {
            if (quick == FQuick.size()) {
                quick = 0;
                break;
            }
            FQuick[quick++] = static_cast<char16_t>(c);
        }
    // Unused slots repeat FQuick[0] so In can always compare against four values; with quick 2,
    // slots 2 and 3 get FQuick[0].
    for (std::size_t k = quick; k > 0 && k < FQuick.size(); ++k)
        FQuick[k] = FQuick[0];
    FQuickCount = static_cast<int>(quick);
}

bool TFoldedFinder::In(std::u16string_view text) const {
    if (FFolded.empty())
        return true;
    // Each unit folds to at most three, so a 2-unit text cannot hold a 7-unit search.
    if (text.size() * 3 < FFolded.size()) // no unit folds to more than three
        return false;
    const char16_t* p = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    if (FQuickCount > 0 && n >= 8) {
        const __m128i q0 = _mm_set1_epi16(static_cast<short>(FQuick[0]));
        const __m128i q1 = _mm_set1_epi16(static_cast<short>(FQuick[1]));
        const __m128i q2 = _mm_set1_epi16(static_cast<short>(FQuick[2]));
        const __m128i q3 = _mm_set1_epi16(static_cast<short>(FQuick[3]));
        // Masking with 0xF800 and comparing to 0xD800 catches every unit in 0xD800-0xDFFF, so all
        // surrogates go to Verify, which judges the pair.
        const __m128i high = _mm_set1_epi16(static_cast<short>(0xF800));
        const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
        // Blocks of eight units; the last one ends at the end of the text,
        // its units already looked at left out.
        for (std::size_t done = 0; done < n;) {
            // Example with n=10: the first block covers units 0-7 and done becomes 8; the second
            // loads from 2, and the shift by 2*(8-2)=12 bits drops units 2-7, leaving 8 and 9.
            const std::size_t from = std::min(done, n - 8);
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from));
            const __m128i hit = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, q0), _mm_cmpeq_epi16(v, q1)),
                             _mm_or_si128(_mm_cmpeq_epi16(v, q2), _mm_cmpeq_epi16(v, q3))),
                _mm_cmpeq_epi16(_mm_and_si128(v, high), surrogate));
            auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
            mask &= ~0u << (2 * (done - from));
            // Each unit found (one that can start a match) sets two bits.
            while (mask != 0) {
                const auto bit = static_cast<unsigned>(__builtin_ctz(mask));
                // Both bits of the lane are cleared; bit/2 is the unit's offset in the block.
                mask &= ~(3u << bit);
                if (Verify(text, from + bit / 2))
                    return true;
            }
            done = from + 8;
        }
        return false;
    }
#endif
    // Without SSE2, or with more than four start units, each unit is tested against the FStart
    // bitmap.
    for (; i < n; ++i)
        if (Start(p[i]) && Verify(text, i))
            return true;
    return false;
}

// Whether a match starts in the folding of the character at `at`.
bool TFoldedFinder::Verify(std::u16string_view text, std::size_t at) const {
    const auto& fold = UnitFolds();
    const std::size_t n = text.size();
    const std::size_t m = FFolded.size();
    // Verify is reached only for a unit that Start accepts, so a non-complex unit here already
    // folds to FFolded[0], and comparison begins at j=1.
    if (fold[text[at]] != kComplex) {
        // One unit for one unit while no complex unit comes.
        std::size_t j = 1;
        for (; j < m; ++j) {
            if (at + j >= n)
                return false;
            const char16_t f = fold[text[at + j]];
            // A complex unit ahead cannot be matched unit for unit, so the loop breaks to the
            // folding below.
            if (f == kComplex)
                break;
            if (f != FFolded[j])
                return false;
        }
        if (j == m)
            return true;
    } else if (IsTrail(text[at]) && at > 0 && IsLead(text[at - 1])) {
        return false; // the pair was judged at its first unit
    }
    // Fold the character and enough of what follows: a match may start at
    // any unit of the character's folding. The piece never splits a pair.
    const std::size_t first = IsLead(text[at]) && at + 1 < n && IsTrail(text[at + 1]) ? 2 : 1;
    // Every unit folds to at least one unit, so the character plus m more units fold to enough to
    // cover any match starting inside its folding. end moves one further so a pair is not cut.
    std::size_t end = std::min(n, at + first + m);
    if (end < n && IsLead(text[end - 1]) && IsTrail(text[end]))
        ++end;
    // thread_local buffers reuse their storage across calls and keep the const finder usable from
    // several threads at once.
    thread_local std::u16string head;
    thread_local std::u16string piece;
    platform::FoldCaseInto(text.substr(at, first), head);
    platform::FoldCaseInto(text.substr(at, end - at), piece);
    // o runs only over head, so a match must start within this character's folding: for ß folding
    // to "ss" and a search for "s", o=0 matches.
    for (std::size_t o = 0; o < head.size(); ++o)
        if (piece.size() >= o + m && std::u16string_view(piece).substr(o, m) == FFolded)
            return true;
    return false;
}

} // namespace lx
