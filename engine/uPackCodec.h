#pragma once
// Value encodings of the pack file, on raw buffers: the reader decodes every
// value into one scratch buffer, the writer encodes into one output buffer.

#include "uEngine.h"

#include "platform/CodePage.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace lx::codec {

/// Decodes a value's bytes into `dst`, which holds at least `len` units, and
/// turns the escape marks "&lt;" and "&gt;" of the bytes into '<' and '>' (in
/// HTML only those the bytes hold: "&#38;lt;" is the text "&lt;"); returns the
/// number of units. Multi-byte code pages go through `spill` instead and
/// return SIZE_MAX.
std::size_t DecodeInto(const char* src, std::size_t len, TPackEncoding encoding,
                       const platform::TCodePage& cp, char16_t* dst, std::u16string& spill);

/// DecodeInto for a caller that has already looked at the bytes: `amp` when
/// they hold a '&', `ascii` only when all of them are below 0x80.
std::size_t DecodeKnown(const char* src, std::size_t len, TPackEncoding encoding,
                        const platform::TCodePage& cp, char16_t* dst, std::u16string& spill,
                        bool amp, bool ascii);

/// "&lt;" becomes '<' and "&gt;" becomes '>', in one pass (the two marks never
/// overlap, so this equals replacing all of the first, then all of the second).
std::size_t UnescapeInPlace(char16_t* s, std::size_t n);

/// A growing output buffer written through a cursor.
class TOut {
public:
    explicit TOut(std::size_t expected) { Grow(expected < 4096 ? 4096 : expected); }
    /// Room for `n` more bytes; write them, then Commit the end.
    char* Reserve(std::size_t n) {
        if (FLen + n > FBuf.size())
            Grow(FBuf.size() * 2 > FLen + n ? FBuf.size() * 2 : FLen + n + 4096);
        return FBuf.data() + FLen;
    }
    void Commit(char* end) { FLen = static_cast<std::size_t>(end - FBuf.data()); }
    void Append(const char* s, std::size_t n);
    void Append(const std::string& s) { Append(s.data(), s.size()); }
    std::string Take() {
        FBuf.resize(FLen);
        return std::move(FBuf);
    }

private:
    void Grow(std::size_t size);

    std::string FBuf;
    std::size_t FLen = 0;
};

/// The most bytes EncodeRaw writes for `n` units: a '<' takes four bytes, and
/// in HTML a reference up to eight.
inline std::size_t MaxEncodedBytes(std::size_t n, TPackEncoding encoding) {
    return (encoding == TPackEncoding::HTML ? 8 : 4) * n;
}

/// Encodes and escapes one value to `d`, which has room for MaxEncodedBytes,
/// and returns the end of what was written. Returns null, writing nothing,
/// for a multi-byte code page outside UTF8: EncodeInto handles those.
char* EncodeRaw(const char16_t* s, std::size_t n, TPackEncoding encoding,
                const platform::TCodePage& cp, char* d);

/// Encodes and escapes one value into `out`.
void EncodeInto(const char16_t* s, std::size_t n, TPackEncoding encoding,
                const platform::TCodePage& cp, TOut& out);

} // namespace lx::codec

namespace lx {

/// The distinct characters of `text` that a pack in `encoding` cannot store:
/// written and read again, each would come back as another character (ANSI
/// writes '?' for what the ANSI code page lacks). In order of first appearance,
/// a surrogate pair counted as one character. UTF8 loses only lone surrogates;
/// HTML writes what the code page lacks as numeric references and loses nothing.
/// Empty when every character is stored.
std::u16string UnstorableChars(std::u16string_view text, TPackEncoding encoding);

/// True when `text` holds the literal text "&lt;" or "&gt;" and a pack in
/// `encoding` would read it back as '<' or '>': the format escapes only '<' and
/// '>', so in ANSI and UTF8 such a text cannot be stored. HTML packs write the
/// '&' of such a mark as a numeric reference and keep it.
bool HasUnstorableEscapes(std::u16string_view text, TPackEncoding encoding);

/// True when `text`, written in `encoding` and read again, is unchanged (no
/// unstorable character and no unstorable escape mark).
bool IsStorable(std::u16string_view text, TPackEncoding encoding);

} // namespace lx
