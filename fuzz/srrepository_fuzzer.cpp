// libFuzzer target for the stored text of the resource-string repository.
//
// The input is read as a stored text (it may fail with std::runtime_error),
// and records are also built from it. Both sets of records are written and read
// back: the read never fails, writing what it gave reproduces the text, and
// when no unit or constant name holds '|' or starts like a number (real names
// never do) the records come back unchanged.
// A broken rule aborts, so libFuzzer keeps the input.

#include "runtime/uSRRepositoryText.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

using namespace lx;

namespace {

[[noreturn]] void Fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "\n*** %s\ntext (%zu bytes): %.2000s\n", what, text.size(), text.c_str());
    std::abort();
}

bool PlainName(const std::string& s) {
    return s.find('|') == std::string::npos &&
           (s.empty() || !(s[0] == '-' || s[0] == '+' || (s[0] >= '0' && s[0] <= '9')));
}

// Texts drawn from a small alphabet, so that runs of '|' and numbers are common.
std::string Text(FuzzedDataProvider& in) {
    static const char kAlphabet[] = {'|', '|', '|', 'a', '1', '0', '-', '\r', '\n', 'x'};
    std::string s;
    const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 12);
    for (std::size_t i = 0; i < n && in.remaining_bytes() > 0; ++i) {
        const auto b = in.ConsumeIntegral<std::uint8_t>();
        s += b < 200 ? kAlphabet[b % sizeof kAlphabet] : static_cast<char>(b);
    }
    if (in.ConsumeBool() && in.remaining_bytes() > 0)
        s += std::string(in.ConsumeIntegralInRange<std::size_t>(1, 300), '|');
    return s;
}

// Written, read back and written again, the records give the same text; when
// their names are plain they come back unchanged.
void RoundTrip(const TSRRepositoryItems& items, bool plain) {
    const std::string text = WriteSRRepositoryText(items);
    TSRRepositoryItems back;
    try {
        back = ReadSRRepositoryText(text);
    } catch (const std::exception& e) {
        Fail(e.what(), text);
    }
    if (WriteSRRepositoryText(back) != text)
        Fail("the records read back write another text", text);
    if (plain && back != items)
        Fail("records with plain names read back changed", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    TSRRepositoryItems read;
    bool readOk = true;
    try {
        read = ReadSRRepositoryText(input);
    } catch (const std::runtime_error&) {
        readOk = false;
    }
    if (readOk)
        RoundTrip(read, false);

    FuzzedDataProvider in(data, size);
    TSRRepositoryItems items(in.ConsumeIntegralInRange<std::size_t>(0, 6));
    bool plain = true;
    for (auto& r : items) {
        r.ResID = in.ConsumeIntegral<std::int32_t>();
        r.ID = in.ConsumeIntegralInRange<std::int32_t>(-3, 70000);
        r.Value = Text(in);
        r.UnitName = Text(in);
        r.Name = Text(in);
        r.Flag = in.ConsumeBool();
        plain = plain && PlainName(r.UnitName) && PlainName(r.Name);
    }
    RoundTrip(items, plain);
    return 0;
}
