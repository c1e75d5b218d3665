#include "uPackCodec.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h> // SSSE3, used only where the processor has it
#endif

namespace lx::codec {

std::size_t UnescapeInPlace(char16_t* s, std::size_t n) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < n;) {
        if (s[r] == u'&' && r + 3 < n && s[r + 2] == u't' && s[r + 3] == u';' &&
            (s[r + 1] == u'l' || s[r + 1] == u'g')) {
            s[w++] = s[r + 1] == u'l' ? u'<' : u'>';
            r += 4;
        } else {
            s[w++] = s[r++];
        }
    }
    return w;
}

namespace {

// Whether a code page's table (bytes to units for reading, units to bytes for
// writing) keeps the ASCII characters as they are: such runs are then copied
// in blocks. Decided once per table.
template <class TUnit> bool AsciiIsIdentity(const TUnit* table) {
    thread_local const TUnit* known = nullptr;
    thread_local bool identity = false;
    if (table != known) {
        identity = true;
        for (unsigned c = 0; c < 0x80; ++c)
            identity = identity && table[c] == c;
        known = table;
    }
    return identity;
}

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define LX_HAVE_SSSE3_PATHS 1

// Shuffles that close the gaps a mask leaves among eight 16-bit lanes
// (Drop: a set bit drops that lane) or among the two bytes of each lane
// (Keep1: a set bit keeps only the lane's low byte), with the bytes kept.
struct TShuffle {
    alignas(16) std::uint8_t Bytes[16];
    std::uint8_t Count;
};
struct TShuffleTables {
    TShuffle Drop[256];
    TShuffle Keep1[256];
    TShuffleTables() {
        for (unsigned m = 0; m < 256; ++m) {
            TShuffle& a = Drop[m];
            TShuffle& b = Keep1[m];
            std::memset(a.Bytes, 0x80, 16);
            std::memset(b.Bytes, 0x80, 16);
            unsigned na = 0;
            unsigned nb = 0;
            for (unsigned k = 0; k < 8; ++k) {
                if (!(m >> k & 1u)) {
                    a.Bytes[na++] = static_cast<std::uint8_t>(2 * k);
                    a.Bytes[na++] = static_cast<std::uint8_t>(2 * k + 1);
                }
                b.Bytes[nb++] = static_cast<std::uint8_t>(2 * k);
                if (!(m >> k & 1u))
                    b.Bytes[nb++] = static_cast<std::uint8_t>(2 * k + 1);
            }
            a.Count = static_cast<std::uint8_t>(na);
            b.Count = static_cast<std::uint8_t>(nb);
        }
    }
};
const TShuffleTables& Shuffles() {
    static const TShuffleTables tables;
    return tables;
}

// The byte shuffle is in SSSE3, which almost every x86-64 processor has; the
// plain SSE2 code stays for the others. LX_PACK_PLAIN_SSE2=1 takes the plain
// code on any processor, so that both paths are tested on one machine.
bool HasSsse3() {
    static const bool has = [] {
        const char* plain = std::getenv("LX_PACK_PLAIN_SSE2");
        return __builtin_cpu_supports("ssse3") && !(plain && *plain == '1');
    }();
    return has;
}

// Sixteen bytes of ASCII and two-byte sequences, checked by the caller:
// `drop` marks the continuation bytes (and a lead byte at the end, whose
// sequence the next block decodes). Writes up to 16 units; returns how many.
__attribute__((target("ssse3"))) std::size_t DecodeTwoByteBlock(const unsigned char* s, char16_t* d,
                                                                unsigned drop) {
    const TShuffleTables& t = Shuffles();
    const __m128i zero = _mm_setzero_si128();
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i next = _mm_srli_si128(v, 1);
    const __m128i lowBits = _mm_set1_epi16(0x1F);
    const __m128i contBits = _mm_set1_epi16(0x3F);
    const __m128i leadFrom = _mm_set1_epi16(0xBF);
    auto half = [&](__m128i b, __m128i n) {
        const __m128i two =
            _mm_or_si128(_mm_slli_epi16(_mm_and_si128(b, lowBits), 6), _mm_and_si128(n, contBits));
        const __m128i isLead = _mm_cmpgt_epi16(b, leadFrom);
        return _mm_or_si128(_mm_and_si128(isLead, two), _mm_andnot_si128(isLead, b));
    };
    const __m128i lo = half(_mm_unpacklo_epi8(v, zero), _mm_unpacklo_epi8(next, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(v, zero), _mm_unpackhi_epi8(next, zero));
    const TShuffle& a = t.Drop[drop & 0xFFu];
    const TShuffle& b = t.Drop[drop >> 8];
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(d),
        _mm_shuffle_epi8(lo, _mm_load_si128(reinterpret_cast<const __m128i*>(a.Bytes))));
    char16_t* d2 = d + a.Count / 2;
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(d2),
        _mm_shuffle_epi8(hi, _mm_load_si128(reinterpret_cast<const __m128i*>(b.Bytes))));
    return static_cast<std::size_t>(a.Count + b.Count) / 2;
}

// Eight units below 0x800 to UTF-8: writes 16 bytes, returns how many count.
__attribute__((target("ssse3"))) std::size_t EncodeTwoByteBlock(__m128i v, char* d) {
    const __m128i ascii = _mm_cmpeq_epi16(
        _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), _mm_setzero_si128());
    const __m128i lead = _mm_or_si128(_mm_srli_epi16(v, 6), _mm_set1_epi16(0xC0));
    const __m128i first = _mm_or_si128(_mm_and_si128(ascii, v), _mm_andnot_si128(ascii, lead));
    const __m128i second =
        _mm_or_si128(_mm_and_si128(v, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80));
    const __m128i lanes = _mm_or_si128(first, _mm_slli_epi16(second, 8));
    const auto m = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_packs_epi16(ascii, _mm_setzero_si128())) & 0xFF);
    const TShuffle& sh = Shuffles().Keep1[m];
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(d),
        _mm_shuffle_epi8(lanes, _mm_load_si128(reinterpret_cast<const __m128i*>(sh.Bytes))));
    return sh.Count;
}
#endif

// UTF-8 to UTF-16 as platform::Utf8ToUtf16Raw decodes it: runs of ASCII 16
// bytes at a time and two-byte sequences here, the rest of the value there
// from the first longer or malformed sequence on (each sequence decodes on
// its own, so the split changes nothing).
std::size_t Utf8ToUtf16Fast(const char* src, std::size_t len, char16_t* dst) {
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    char16_t* d = dst;
    std::size_t i = 0;
    while (i < len) {
#if defined(__SSE2__)
        if (i + 16 <= len) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const int high = _mm_movemask_epi8(v);
            // Writing 16 units is safe: at most `len` units are ever written,
            // and i units are behind.
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(v, zero));
            if (high == 0) {
                d += 16;
                i += 16;
                continue;
            }
            // Sixteen bytes of ASCII and well-formed two-byte sequences (the
            // Cyrillic and Latin letters of most packs) without branches.
            const __m128i cont = _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xC0)));
            const __m128i lead =
                _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(0xC1))),
                              _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xE0))));
            const auto c = static_cast<unsigned>(_mm_movemask_epi8(cont) & high);
            const auto l = static_cast<unsigned>(_mm_movemask_epi8(lead));
            if ((c | l) == static_cast<unsigned>(high) && ((l << 1) & 0xFFFFu) == c) {
#if defined(LX_HAVE_SSSE3_PATHS)
                if (HasSsse3()) {
                    d += DecodeTwoByteBlock(s + i, d, c | (l & 0x8000u));
                    i += 16 - (l >> 15);
                    continue;
                }
#endif
                // A lead byte at the end waits for the next block.
                std::size_t j = 0;
                while (j < 15) {
                    // Only lead bytes are 0x80 and above here: continuation
                    // bytes are stepped over. A mask, not a branch, picks.
                    const unsigned b = s[i + j];
                    const unsigned isLead = b >> 7;
                    const unsigned two = ((b & 0x1Fu) << 6) | (s[i + j + 1] & 0x3Fu);
                    const unsigned pick = 0u - isLead;
                    *d++ = static_cast<char16_t>((two & pick) | (b & ~pick));
                    j += 1 + isLead;
                }
                if (j == 15 && (l >> 15) == 0) {
                    *d++ = s[i + 15];
                    j = 16;
                }
                i += j;
                continue;
            }
            const int ascii = __builtin_ctz(static_cast<unsigned>(high));
            d += ascii;
            i += static_cast<std::size_t>(ascii);
        }
#endif
        // A block with other characters: byte by byte up to its end.
        const std::size_t stop = i + 16 < len ? i + 16 : len;
        while (i < stop) {
            const unsigned char c = s[i];
            if (c < 0x80) {
                *d++ = c;
                ++i;
            } else if (c >= 0xC2 && c <= 0xDF && i + 1 < len && (s[i + 1] & 0xC0) == 0x80) {
                *d++ = static_cast<char16_t>(((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu));
                i += 2;
            } else {
                return static_cast<std::size_t>(d - dst) +
                       platform::Utf8ToUtf16Raw(src + i, len - i, d);
            }
        }
    }
    return static_cast<std::size_t>(d - dst);
}

// Bytes of the 8-bit code page; single-byte pages through their table.
std::size_t DecodeBytes(const char* src, std::size_t len, const char16_t* table, char16_t* dst) {
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    for (std::size_t i = 0; i < len; ++i)
        dst[i] = table[s[i]];
    return len;
}

// The HTML encoding: numeric references, other bytes from the code page. A
// reference is "&#" + a decimal number + ";" with the ';' at most seven
// positions after the '&' and at least five bytes from the '&' to the end.
template <class Literal>
void ScanHtml(const char* bytes, std::size_t n, Literal literal, char16_t*& d) {
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < n) {
        const void* amp = std::memchr(bytes + i, '&', n - i);
        if (!amp)
            break;
        i = static_cast<std::size_t>(static_cast<const char*>(amp) - bytes);
        if (i + 1 >= n || bytes[i + 1] != '#' || n - i < 5) {
            ++i;
            continue;
        }
        std::size_t semi = 0;
        for (std::size_t j = i + 2; j <= i + 7 && j < n; ++j)
            if (bytes[j] == ';') {
                semi = j;
                break;
            }
        long value = 0;
        bool ok = semi != 0;
        if (ok) {
            std::size_t k = i + 2;
            bool negative = false;
            if (k < semi && (bytes[k] == '-' || bytes[k] == '+')) {
                negative = bytes[k] == '-';
                ++k;
            }
            ok = k < semi;
            for (; ok && k < semi; ++k) {
                if (bytes[k] < '0' || bytes[k] > '9')
                    ok = false;
                else
                    value = value * 10 + (bytes[k] - '0');
            }
            if (negative)
                value = -value;
        }
        if (!ok) {
            ++i;
            continue;
        }
        literal(bytes + run, i - run, d);
        *d++ = static_cast<char16_t>(static_cast<unsigned long>(value) & 0xFFFFu);
        i = semi + 1;
        run = i;
    }
    literal(bytes + run, n - run, d);
}

} // namespace

std::size_t DecodeInto(const char* src, std::size_t len, TPackEncoding encoding,
                       const platform::TCodePage& cp, char16_t* dst, std::u16string& spill) {
    return DecodeKnown(src, len, encoding, cp, dst, spill, std::memchr(src, '&', len) != nullptr,
                       false);
}

namespace {

// Bytes below 0x80, one unit each.
void WidenAscii(const char* src, std::size_t len, char16_t* dst) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= len; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    for (; i < len; ++i)
        dst[i] = static_cast<unsigned char>(src[i]);
}

} // namespace

std::size_t DecodeKnown(const char* src, std::size_t len, TPackEncoding encoding,
                        const platform::TCodePage& cp, char16_t* dst, std::u16string& spill,
                        bool amp, bool ascii) {
    if (ascii && !amp) {
        const char16_t* table = encoding == TPackEncoding::UTF8 ? nullptr : cp.DecodeTable();
        if (encoding == TPackEncoding::UTF8 || (table && AsciiIsIdentity(table))) {
            WidenAscii(src, len, dst);
            return len;
        }
    }
    if (encoding == TPackEncoding::UTF8) {
        const std::size_t n = Utf8ToUtf16Fast(src, len, dst);
        return amp ? UnescapeInPlace(dst, n) : n;
    }
    const char16_t* table = cp.DecodeTable();
    if (table) {
        if (encoding == TPackEncoding::ANSI) {
            const std::size_t n = DecodeBytes(src, len, table, dst);
            return amp ? UnescapeInPlace(dst, n) : n;
        }
        char16_t* d = dst;
        // Escape marks are read in the literal runs only: a '&' that a
        // reference gives is a character of the text ("&#38;lt;" is "&lt;").
        ScanHtml(
            src, len,
            [table](const char* b, std::size_t n, char16_t*& out) {
                std::size_t k = DecodeBytes(b, n, table, out);
                if (std::memchr(b, '&', n))
                    k = UnescapeInPlace(out, k);
                out += k;
            },
            d);
        return static_cast<std::size_t>(d - dst);
    }
    // Multi-byte code pages: ICU decides how many units come out.
    spill.clear();
    if (encoding == TPackEncoding::ANSI) {
        cp.DecodeAppend(src, len, spill);
        if (amp)
            spill.resize(UnescapeInPlace(spill.data(), spill.size()));
        return SIZE_MAX;
    }
    spill.assign(len + 1, u'\0');
    char16_t* d = spill.data();
    std::u16string part;
    ScanHtml(
        src, len,
        [&](const char* b, std::size_t n, char16_t*& cur) {
            part.clear();
            cp.DecodeAppend(b, n, part);
            if (std::memchr(b, '&', n))
                part.resize(UnescapeInPlace(part.data(), part.size()));
            const std::size_t at = static_cast<std::size_t>(cur - spill.data());
            if (spill.size() < at + part.size() + len + 1)
                spill.resize(at + part.size() + len + 1);
            cur = spill.data() + at;
            std::memcpy(cur, part.data(), part.size() * sizeof(char16_t));
            cur += part.size();
        },
        d);
    spill.resize(static_cast<std::size_t>(d - spill.data()));
    return SIZE_MAX;
}

// A buffer of many megabytes is new memory for the system each time (the
// allocator maps it afresh), and a page fault for every 4 KiB of it would cost
// a fifth of writing a large pack: such a buffer asks for huge pages, a hint
// the system may ignore.
void TOut::Grow(std::size_t size) {
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    if (size >= 4 * kHuge) {
        FBuf.reserve(size);
        const auto begin = reinterpret_cast<std::uintptr_t>(FBuf.data());
        const std::uintptr_t from = (begin + kHuge - 1) & ~(kHuge - 1);
        const std::uintptr_t to = (begin + FBuf.capacity()) & ~(kHuge - 1);
        if (to > from)
            madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }
    FBuf.resize(size);
}

void TOut::Append(const char* s, std::size_t n) {
    char* d = Reserve(n);
    std::memcpy(d, s, n);
    Commit(d + n);
}

namespace {

inline char* PutEscaped(char* d, char b) {
    if (b == '<') {
        std::memcpy(d, "&lt;", 4);
        return d + 4;
    }
    if (b == '>') {
        std::memcpy(d, "&gt;", 4);
        return d + 4;
    }
    *d++ = b;
    return d;
}

// In HTML, a '&' that starts "&#" would read back as a character reference,
// and one that starts "&lt;" or "&gt;" as '<' or '>': such a '&' is written
// as a reference itself, which every reader decodes. `rest` follows the '&'.
inline bool AmpNeedsReference(const char16_t* rest, std::size_t n) {
    if (n >= 1 && rest[0] == u'#')
        return true;
    return n >= 3 && (rest[0] == u'l' || rest[0] == u'g') && rest[1] == u't' && rest[2] == u';';
}

// "&#" + the decimal code + ";". Codes of five, four and three digits (the
// letters of most scripts) are written without a loop.
inline char* PutReference(char* d, unsigned v) {
    d[0] = '&';
    d[1] = '#';
    const int digits = v >= 10000 ? 5 : v >= 1000 ? 4 : v >= 100 ? 3 : v >= 10 ? 2 : 1;
    char* end = d + 2 + digits;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    *end = ';';
    return end + 1;
}

#if defined(__SSE2__)
// `count` units, each plain ASCII or a character from 1000 to 9999, which is
// written as a reference of four digits: eight bytes are stored for each and
// the cursor moves by one or seven.
inline char* PutAsciiOrFourDigitReferences(char* d, const char16_t* s, std::size_t count = 8) {
    for (std::size_t k = 0; k < count; ++k) {
        const unsigned c = s[k];
        const unsigned ref = c >= 1000 ? 1u : 0u;
        const unsigned d0 = c / 1000;
        const unsigned d1 = c / 100 % 10;
        const unsigned d2 = c / 10 % 10;
        const unsigned d3 = c % 10;
        const std::uint64_t word = std::uint64_t{'&'} | std::uint64_t{'#'} << 8 |
                                   std::uint64_t{'0' + d0} << 16 | std::uint64_t{'0' + d1} << 24 |
                                   std::uint64_t{'0' + d2} << 32 | std::uint64_t{'0' + d3} << 40 |
                                   std::uint64_t{';'} << 48;
        const std::uint64_t pick = 0 - std::uint64_t{ref};
        const std::uint64_t out = (word & pick) | (std::uint64_t{c} & ~pick);
        std::memcpy(d, &out, 8); // x86 is little-endian: the first byte first
        d += 1 + 6 * ref;
    }
    return d;
}
#endif

#if defined(__SSE2__)
// Bit masks (two bits a unit, as _mm_movemask_epi8 gives them) of eight units.
struct TUnitMasks {
    int Ascii;   // below 0x80
    int TwoByte; // below 0x800
    int Angle;   // '<' or '>'
    int Amp;     // '&'
};
inline TUnitMasks MasksOf(__m128i v) {
    const __m128i zero = _mm_setzero_si128();
    TUnitMasks m;
    m.Ascii = _mm_movemask_epi8(
        _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), zero));
    m.TwoByte = _mm_movemask_epi8(
        _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800))), zero));
    m.Angle = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('<')),
                                             _mm_cmpeq_epi16(v, _mm_set1_epi16('>'))));
    m.Amp = _mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_set1_epi16('&')));
    return m;
}
#endif

// UTF-8 of units below 0x800 without branches: two bytes are stored for
// each, the second one kept only for a two-byte character.
inline char* PutTwoByteUnits(char* d, const char16_t* s, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
        const unsigned c = s[k];
        const unsigned two = ((c >> 7) + 15) >> 4; // 1 from 0x80 on (c is below 0x800)
        const unsigned pick = 0u - two;
        d[0] = static_cast<char>(((0xC0 | (c >> 6)) & pick) | (c & ~pick));
        d[1] = static_cast<char>(0x80 | (c & 0x3F));
        d += 1 + two;
    }
    return d;
}

} // namespace

char* EncodeRaw(const char16_t* s, std::size_t n, TPackEncoding encoding,
                const platform::TCodePage& cp, char* d) {
    if (encoding == TPackEncoding::UTF8) {
        std::size_t i = 0;
        while (i < n) {
#if defined(__SSE2__)
            // Eight units without '<' and '>', all below 0x800, at a time.
            if (i + 8 <= n) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
                const TUnitMasks m = MasksOf(v);
                if (m.Angle == 0 && m.TwoByte == 0xFFFF) {
                    if (m.Ascii == 0xFFFF) {
                        _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v, v));
                        d += 8;
#if defined(LX_HAVE_SSSE3_PATHS)
                    } else if (HasSsse3()) {
                        d += EncodeTwoByteBlock(v, d);
#endif
                    } else {
                        d = PutTwoByteUnits(d, s + i, 8);
                    }
                    i += 8;
                    continue;
                }
            }
#endif
            // A block with other characters: unit by unit up to its end.
            const std::size_t stop = i + 8 < n ? i + 8 : n;
            while (i < stop) {
                const char16_t c = s[i];
                if (c < 0x80) {
                    d = PutEscaped(d, static_cast<char>(c));
                    ++i;
                } else if (c < 0x800) {
                    d[0] = static_cast<char>(0xC0 | (c >> 6));
                    d[1] = static_cast<char>(0x80 | (c & 0x3F));
                    d += 2;
                    ++i;
                } else {
                    std::size_t j = i + 1;
                    while (j < n && s[j] >= 0x800)
                        ++j;
                    d += platform::Utf16ToUtf8Raw(s + i, j - i, d);
                    i = j;
                    break;
                }
            }
        }
        return d;
    }
    const std::uint16_t* table = cp.EncodeTable();
    if (!table)
        return nullptr;
    const bool html = encoding == TPackEncoding::HTML;
    const bool asciiRuns = AsciiIsIdentity(table);
    std::size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        // Eight plain ASCII units ('&' too, where it is plain) at a time.
        if (asciiRuns && i + 8 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const TUnitMasks m = MasksOf(v);
            if (m.Ascii == 0xFFFF && m.Angle == 0 && (!html || m.Amp == 0)) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(v, v));
                d += 8;
                i += 8;
                continue;
            }
            if (html) {
                // Plain ASCII mixed with characters of four-digit codes (the
                // Cyrillic, Greek and many other letters), without branches.
                const __m128i four = _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16(999)),
                                                   _mm_cmplt_epi16(v, _mm_set1_epi16(10000)));
                const int plain = m.Ascii & ~m.Angle & ~m.Amp;
                if ((plain | _mm_movemask_epi8(four)) == 0xFFFF) {
                    d = PutAsciiOrFourDigitReferences(d, s + i);
                    i += 8;
                    continue;
                }
            } else if (m.Angle == 0) {
                // Eight characters of the code page, none of them escaped.
                for (std::size_t k = 0; k < 8; ++k) {
                    const unsigned b = table[s[i + k]];
                    d[k] = static_cast<char>(b > 0xFF ? '?' : b);
                }
                d += 8;
                i += 8;
                continue;
            }
        }
#endif
#if defined(__SSE2__)
        // The last units of a value, fewer than eight, the same way when
        // they allow it (padded with plain letters for the test).
        if (html && asciiRuns && n - i < 8) {
            char16_t tail[8] = {u'a', u'a', u'a', u'a', u'a', u'a', u'a', u'a'};
            std::memcpy(tail, s + i, (n - i) * sizeof(char16_t));
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail));
            const TUnitMasks m = MasksOf(v);
            const __m128i four = _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16(999)),
                                               _mm_cmplt_epi16(v, _mm_set1_epi16(10000)));
            if (((m.Ascii & ~m.Angle & ~m.Amp) | _mm_movemask_epi8(four)) == 0xFFFF) {
                d = PutAsciiOrFourDigitReferences(d, tail, n - i);
                break;
            }
        }
#endif
        const std::size_t stop = i + 8 < n ? i + 8 : n;
        for (; i < stop; ++i) {
            const char16_t c = s[i];
            if (html) {
                // Characters the code page lacks are written as references,
                // so nothing turns into '?'.
                if (c >= 256 || table[c] == platform::TCodePage::kUnmapped ||
                    (c == u'&' && AmpNeedsReference(s + i + 1, n - i - 1))) {
                    d = PutReference(d, c);
                    continue;
                }
            }
            const std::uint16_t v = table[c];
            d = PutEscaped(d, v == platform::TCodePage::kUnmapped ? '?' : static_cast<char>(v));
        }
    }
    return d;
}

void EncodeInto(const char16_t* s, std::size_t n, TPackEncoding encoding,
                const platform::TCodePage& cp, TOut& out) {
    if (encoding == TPackEncoding::UTF8 || cp.EncodeTable()) {
        char* d = out.Reserve(MaxEncodedBytes(n, encoding));
        out.Commit(EncodeRaw(s, n, encoding, cp, d));
        return;
    }
    const bool html = encoding == TPackEncoding::HTML;
    // Multi-byte code pages: convert runs, then escape the converted bytes.
    auto encodable = [&cp](char16_t c) {
        if (c < 0x80)
            return true;
        char16_t one[1] = {c};
        std::string b;
        cp.EncodeAppend(one, 1, b);
        std::u16string back;
        cp.DecodeAppend(b.data(), b.size(), back);
        return back.size() == 1 && back[0] == c;
    };
    auto special = [&](std::size_t k) {
        return html && (s[k] >= 256 || !encodable(s[k]) ||
                        (s[k] == u'&' && AmpNeedsReference(s + k + 1, n - k - 1)));
    };
    std::string converted;
    std::size_t i = 0;
    while (i < n) {
        std::size_t j = i;
        while (j < n && !special(j))
            ++j;
        converted.clear();
        cp.EncodeAppend(s + i, j - i, converted);
        char* d = out.Reserve(4 * converted.size() + 8);
        for (char b : converted)
            d = PutEscaped(d, b);
        if (j < n) {
            d = PutReference(d, s[j]);
            ++j;
        }
        out.Commit(d);
        i = j;
    }
}

} // namespace lx::codec
