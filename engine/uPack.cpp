// TXMLTreeItem: the pack tree, its values and its file.
#include "uEngine.h"

#include "platform/CodePage.h"
#include "platform/Text.h"
#include "uPackCodec.h"
#include "uPackImage.h"
#include "uTreeStore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lx {

using detail::TNodeAccess;

struct TXMLTreeItem::TRootData : detail::TRootExtension {
    std::string FileName;
    platform::TFileTime FileTime = 0;
    TPackEncoding Encoding = TPackEncoding::ANSI;
    bool KeepSystemItems = true;
    std::size_t LastFileSize = 0; // sizes the write buffer
    std::size_t IgnoredTail = TXMLTreeItem::npos;
    // Subtrees still in the compiled image the tree was loaded from.
    std::unique_ptr<detail::TLazyImage> Lazy;
};

namespace detail {

void TPackImageAccess::SetLoaded(TXMLTreeItem& root, const std::string& fileName,
                                 const TLoaded& what, std::unique_ptr<TLazyImage> lazy) {
    TXMLTreeItem::TRootData& d = root.RootData();
    d.FileName = fileName;
    d.FileTime = what.FileTime;
    d.Encoding = what.Encoding;
    d.LastFileSize = what.FileSize;
    d.IgnoredTail = what.IgnoredTail;
    d.Lazy = std::move(lazy);
}

TLazyImage* TPackImageAccess::LazyOf(const TTree* node) {
    const TRootInfo* info = TNodeAccess::InfoOf(TNodeAccess::MemRoot(node));
    const auto* d =
        info ? dynamic_cast<const TXMLTreeItem::TRootData*>(info->Extension.get()) : nullptr;
    return d ? d->Lazy.get() : nullptr;
}

void BuildLazyNode(const TTree* node) {
    auto* n = const_cast<TTree*>(node);
    if (TLazyImage* lazy = TPackImageAccess::LazyOf(n)) {
        lazy->Build(n);
        return;
    }
    // Not reachable while the tree keeps its image; a node without one has
    // nothing to wait for.
    std::atomic_ref<std::uint8_t>(TPackImageAccess::Flags(n))
        .fetch_and(static_cast<std::uint8_t>(~(kLazy | kLazyModified)), std::memory_order_release);
}

// Called on the paths that change a tree, never on a reader's: the image can
// go with the last waiting node.
void BuildAllLazy(const TTree* node) {
    TPackImageAccess::BuildAll(TNodeAccess::MemRoot(node));
}

void TPackImageAccess::BuildAll(TTree* root) {
    TRootInfo* info = TNodeAccess::InfoOf(root);
    auto* d = info ? dynamic_cast<TXMLTreeItem::TRootData*>(info->Extension.get()) : nullptr;
    if (!d || !d->Lazy)
        return;
    d->Lazy->BuildAll(root);
    d->Lazy.reset();
}

} // namespace detail

namespace {

// Visits the nodes built so far below `root` (not those still in an image).
template <class F> void ForEachBuilt(const TTree* root, F&& fn) {
    std::vector<const TTree*> stack{root};
    while (!stack.empty()) {
        const TTree* n = stack.back();
        stack.pop_back();
        TTree* const* items = TNodeAccess::Items(n);
        const std::uint32_t count = TNodeAccess::Count(const_cast<TTree*>(n));
        for (std::uint32_t i = 0; i < count; ++i) {
            fn(items[i]);
            stack.push_back(items[i]);
        }
    }
}

} // namespace

const char* EncodingName(TPackEncoding e) {
    switch (e) {
    case TPackEncoding::UTF8:
        return "UTF8";
    case TPackEncoding::HTML:
        return "HTML";
    case TPackEncoding::ANSI:
        break;
    }
    return "ANSI";
}

bool EncodingFromName(std::string_view name, TPackEncoding& e) {
    if (name == "ANSI")
        e = TPackEncoding::ANSI;
    else if (name == "UTF8")
        e = TPackEncoding::UTF8;
    else if (name == "HTML")
        e = TPackEncoding::HTML;
    else
        return false;
    return true;
}

std::u16string operator+(const std::u16string& a, TTextView b) {
    std::u16string r;
    r.reserve(a.size() + b.size());
    r.append(a).append(b);
    return r;
}

std::u16string operator+(TTextView a, const std::u16string& b) {
    std::u16string r;
    r.reserve(a.size() + b.size());
    r.append(a).append(b);
    return r;
}

std::u16string operator+(const char16_t* a, TTextView b) {
    return std::u16string(a) + b;
}

std::u16string operator+(TTextView a, const char16_t* b) {
    return a + std::u16string(b);
}

std::u16string operator+(TTextView a, TTextView b) {
    std::u16string r;
    r.reserve(a.size() + b.size());
    r.append(a).append(b);
    return r;
}

namespace {

std::u16string AsciiToWide(std::string_view s) {
    return std::u16string(s.begin(), s.end());
}

std::string SystemPath(char sep, const char* item) {
    return std::string("SYSTEM") + sep + item;
}

} // namespace

std::u16string DecodeValue(std::string_view bytes, TPackEncoding encoding) {
    std::u16string r(bytes.size(), u'\0');
    std::u16string spill;
    std::size_t n = codec::DecodeInto(bytes.data(), bytes.size(), encoding,
                                      platform::AnsiCodePage(), r.data(), spill);
    if (n == SIZE_MAX) {
        r = std::move(spill);
        n = r.size();
    }
    r.resize(n);
    return r;
}

void EncodeValueAppend(std::u16string_view text, TPackEncoding encoding, std::string& out) {
    codec::TOut o(text.size() * 2);
    codec::EncodeInto(text.data(), text.size(), encoding, platform::AnsiCodePage(), o);
    out += o.Take();
}

TXMLTreeItem::TXMLTreeItem() = default;

TXMLTreeItem::TXMLTreeItem(TTree* parent) : TTree(parent) {}

TXMLTreeItem::TXMLTreeItem(const std::string& fileName) {
    RootData().FileName = fileName;
}

// The text goes back to the tree the node lives in; a whole tree going away
// frees its blocks at once.
TXMLTreeItem::~TXMLTreeItem() {
    if (FText)
        if (const auto sink = TNodeAccess::SinkFor(this))
            sink->Give(reinterpret_cast<char*>(FText) - 4,
                       detail::TextBlockBytes(GetText().size()));
}

TTree* TXMLTreeItem::CreateItem(TTree* parent) {
    if (!parent)
        return new TXMLTreeItem();
    return TNodeAccess::NewNode<TXMLTreeItem>(TNodeAccess::TreeInfo(parent), parent);
}

TXMLTreeItem::TRootData& TXMLTreeItem::RootData() {
    detail::TRootInfo& info = TNodeAccess::Info(GetRoot());
    if (!info.Extension)
        info.Extension = std::make_unique<TRootData>();
    return static_cast<TRootData&>(*info.Extension);
}

const TXMLTreeItem::TRootData* TXMLTreeItem::RootDataOrNull() const {
    const detail::TRootInfo* info = TNodeAccess::InfoOf(GetRoot());
    return info ? static_cast<const TRootData*>(info->Extension.get()) : nullptr;
}

void TXMLTreeItem::AssignOwn(const TTree* source) {
    TTree::AssignOwn(source);
    const auto* src = dynamic_cast<const TXMLTreeItem*>(source);
    if (!src)
        return;
    TNodeAccess::SetText(TNodeAccess::TreeInfo(this), this, src->GetText());
    // The file name belongs to a whole tree: copying it between roots only
    // keeps a merged subtree from renaming the pack it is merged into.
    if (!GetParent() && !src->GetParent())
        RootData().FileName = src->GetFileName();
}

const std::string& TXMLTreeItem::GetFileName() const {
    static const std::string empty;
    const TRootData* d = RootDataOrNull();
    return d ? d->FileName : empty;
}

void TXMLTreeItem::SetFileName(const std::string& fileName) {
    RootData().FileName = fileName;
    Root()->SetModified();
}

platform::TFileTime TXMLTreeItem::GetFileTime() const {
    const TRootData* d = RootDataOrNull();
    return d ? d->FileTime : 0;
}

void TXMLTreeItem::SetText(std::u16string_view text) {
    if (text == GetText())
        return;
    TNodeAccess::SetText(TNodeAccess::TreeInfo(this), this, text);
    SetModified();
}

std::u16string TXMLTreeItem::GetItemValue_(std::string_view path) const {
    const auto* n = static_cast<const TXMLTreeItem*>(FindRelative(path));
    return n ? std::u16string(n->GetText()) : std::u16string();
}

TPackEncoding TXMLTreeItem::GetEncoding() const {
    const TRootData* d = RootDataOrNull();
    return d ? d->Encoding : TPackEncoding::ANSI;
}

void TXMLTreeItem::SetEncoding(TPackEncoding e) {
    if (e == GetEncoding())
        return;
    RootData().Encoding = e;
    auto* item =
        static_cast<TXMLTreeItem*>(AddGlobalItem(SystemPath(GetTreeSeparator(), "ENCODING")));
    item->SetText(AsciiToWide(EncodingName(e)));
    SetTreeModified(true);
}

unsigned TXMLTreeItem::GetLCID() const {
    const auto* item =
        static_cast<const TXMLTreeItem*>(GetItem_F(SystemPath(GetTreeSeparator(), "LCID")));
    const TTextView text = item ? item->GetText() : TTextView();
    if (text.size() < 2 || text[0] != u'$')
        return 0;
    std::uint32_t v = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char16_t c = text[i];
        std::uint32_t d = 0;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10u;
        v = v * 16u + d;
    }
    return v & 0xFFFFu;
}

void TXMLTreeItem::SetLCID(unsigned lcid) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%04X", lcid);
    auto* item = static_cast<TXMLTreeItem*>(AddGlobalItem(SystemPath(GetTreeSeparator(), "LCID")));
    item->SetText(AsciiToWide(buf));
}

bool TXMLTreeItem::GetKeepSystemItems() const {
    const TRootData* d = RootDataOrNull();
    return d ? d->KeepSystemItems : true;
}

void TXMLTreeItem::SetKeepSystemItems(bool keep) {
    RootData().KeepSystemItems = keep;
}

// Neither walk builds the subtrees still in an image: a node waiting for its
// children keeps the flag they will get.
bool TXMLTreeItem::IsModified() const {
    const TTree* root = GetRoot();
    if (root->GetModified() ||
        (detail::TPackImageAccess::Flags(const_cast<TTree*>(root)) & detail::kLazyModified) != 0)
        return true;
    bool modified = false;
    ForEachBuilt(root, [&modified](TTree* n) {
        modified = modified || n->GetModified() ||
                   (detail::TPackImageAccess::Flags(n) & detail::kLazyModified) != 0;
    });
    return modified;
}

void TXMLTreeItem::SetTreeModified(bool modified) {
    auto* root = static_cast<TXMLTreeItem*>(GetRoot());
    auto apply = [modified](TTree* n) {
        TNodeAccess::SetModifiedFlag(n, modified);
        std::uint8_t& flags = detail::TPackImageAccess::Flags(n);
        if (flags & detail::kLazy)
            flags = modified ? static_cast<std::uint8_t>(flags | detail::kLazyModified)
                             : static_cast<std::uint8_t>(flags & ~detail::kLazyModified);
    };
    apply(root);
    ForEachBuilt(root, apply);
}

// The reader: one pass over the bytes that builds the nodes in the tree's
// blocks and decodes each value there as soon as the encoding is known.
// Positions are 0-based; every search is for one byte, forward. A child list
// is written once, at its element's end, at its exact size.
struct TXMLTreeItem::TReader {
    enum class TMode {
        Structure, // names only, for finding the encoding
        Fixed,     // values decoded in Encoding
        Guess,     // values decoded in the encoding the file's SYSTEM item gives, once seen
    };
    struct TRawLeaf {
        TXMLTreeItem* Node;
        std::size_t Begin;
        std::size_t Length;
    };

    TXMLTreeItem* Root;
    std::string_view Bytes;
    detail::TRootInfo& Mem;
    TMode Mode;
    TPackEncoding Encoding;
    bool Guessed = false;
    bool DecodedWithGuess = false;
    std::vector<TRawLeaf> Pending;        // Guess: leaves read before the encoding was seen
    std::vector<TRawLeaf> EncodingLeaves; // leaves whose name ends with ENCODING
    std::vector<TXMLTreeItem*> Open;      // elements whose children are being read
    std::vector<TTree*> Kids;             // the children read so far of every open element
    std::vector<std::uint32_t> KidIds;    // their names' numbers in the store
    std::vector<std::size_t> KidStart;    // where each open element's children begin
    // Dedupe: same-named siblings are resolved as each element ends (the last
    // one kept), so that no pass over the tree is needed afterwards. Removed
    // nodes go to Graveyard when given, else they are deleted.
    bool Dedupe = false;
    std::vector<TTree*>* Graveyard = nullptr;
    std::vector<std::uint32_t> Stamp; // by name number: the list that last had it
    std::uint32_t Gen = 0;
    std::u16string Spill;
    std::u16string Aside; // a long value's units on their way into the tree
    const platform::TCodePage& CodePage = platform::AnsiCodePage();

    // Where the reader sizes the rest of the tree (SizeRest), and the store's
    // bytes when it began.
    std::size_t SizeAt;
    std::size_t UsedAtStart;

    TReader(TXMLTreeItem* root, std::string_view bytes, TMode mode, TPackEncoding encoding)
        : Root(root), Bytes(bytes), Mem(TNodeAccess::TreeInfo(root)), Mode(mode),
          Encoding(encoding), SizeAt(bytes.size() >= 4 * kSizeSample ? kSizeSample : kNoSize),
          UsedAtStart(Mem.Main().Used()) {}

    // Returns GetIgnoredTailOffset's value. On a malformed file what was read
    // so far stays in the tree, decoded, and EXMLParseError is thrown.
    std::size_t Run() {
        try {
            return Parse();
        } catch (...) {
            Flush();
            throw;
        }
    }

    void DecodePending(TPackEncoding encoding) {
        for (const TRawLeaf& leaf : Pending)
            Decode(leaf.Node, leaf.Begin, leaf.Length, encoding);
        Pending.clear();
    }

    // The raw value of `item` when the reader saw it as a leaf.
    bool RawOf(const TTree* item, std::string_view& raw) const {
        for (const TRawLeaf& leaf : EncodingLeaves)
            if (leaf.Node == item) {
                raw = Bytes.substr(leaf.Begin, leaf.Length);
                return true;
            }
        return false;
    }

private:
    static constexpr std::size_t kSizeSample = 64 * 1024;
    static constexpr std::size_t kNoSize = std::string_view::npos;
    static constexpr std::size_t kAsideFrom = 16 * 1024; // bytes of a text block

    std::size_t Parse();

    // A large file's tree takes about as many bytes per byte of file as the
    // part read so far: from a first part on, the store takes the rest in a
    // few large blocks instead of many growing ones (fewer allocations, and
    // large blocks can take huge pages). A block is at most 32 times what the
    // tree holds so far, and the next one is sized again from all read by
    // then, so that a first part unlike the rest (short items first, long
    // texts after) does not make the store reserve far more than the tree
    // needs. Until the encoding is known the values are not decoded yet, and
    // the part would tell too little.
    void SizeRest(std::size_t pos) {
        if (Mode == TMode::Guess && !Guessed) {
            SizeAt = pos < Bytes.size() / 4 ? pos * 2 : kNoSize;
            return;
        }
        detail::TStore& store = Mem.Main();
        const std::size_t used = store.Used() - UsedAtStart;
        const double perByte =
            std::max(static_cast<double>(used) / static_cast<double>(pos), 1.0 / 16);
        const double rest =
            static_cast<double>(Bytes.size() - pos) * perByte - static_cast<double>(store.Left());
        const double block = std::min(rest + 4096, 32.0 * static_cast<double>(used));
        if (rest <= 0) {
            // The current block holds the rest: look again when it should be full.
            SizeAt = pos + std::max<std::size_t>(static_cast<std::size_t>(
                                                     static_cast<double>(store.Left()) / perByte),
                                                 kSizeSample);
            return;
        }
        store.Expect(static_cast<std::size_t>(block));
        SizeAt = block < rest
                     ? pos + static_cast<std::size_t>((static_cast<double>(store.Left()) + block) /
                                                      perByte * 0.9)
                     : kNoSize;
        // New names keep coming, more and more slowly: in packs the count
        // grows about as the 0.6th power of the bytes read.
        const double names =
            static_cast<double>(store.NameCount()) *
            std::pow(static_cast<double>(Bytes.size()) / static_cast<double>(pos), 0.6);
        store.ExpectNames(std::min(static_cast<std::size_t>(names), Bytes.size() / 64));
    }

    std::uint32_t NextGen() {
        if (++Gen == 0) {
            std::fill(Stamp.begin(), Stamp.end(), 0u);
            Gen = 1;
        }
        return Gen;
    }

    // Keeps the last of exactly same-named children from `start` on (one
    // store: same names are same numbers); returns how many stay.
    std::size_t DropDuplicates(std::size_t start) {
        const std::size_t n = Kids.size() - start;
        if (!Dedupe || n < 2)
            return n;
        if (Stamp.size() < Mem.Main().NameCount())
            Stamp.resize(Mem.Main().NameCount() * 2, 0u);
        const std::uint32_t* ids = KidIds.data() + start;
        std::uint32_t g = NextGen();
        bool found = false;
        for (std::size_t i = 0; i < n; ++i) {
            found = found || Stamp[ids[i]] == g;
            Stamp[ids[i]] = g;
        }
        if (!found)
            return n;
        g = NextGen();
        TTree** kids = Kids.data() + start;
        for (std::size_t i = n; i-- > 0;) {
            if (Stamp[ids[i]] != g) {
                Stamp[ids[i]] = g;
                continue;
            }
            if (Graveyard)
                Graveyard->push_back(kids[i]);
            else
                delete kids[i]; // its parent link still leads into the tree
            kids[i] = nullptr;
        }
        std::size_t w = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (kids[i])
                kids[w++] = kids[i];
        return w;
    }

    void CloseOne() {
        const std::size_t start = KidStart.back();
        const std::size_t kept = DropDuplicates(start);
        TNodeAccess::SetItems(Mem, Open.back(), Kids.data() + start, kept);
        Kids.resize(start);
        KidIds.resize(start);
        KidStart.pop_back();
        Open.pop_back();
    }

    void Flush() {
        while (!Open.empty())
            CloseOne();
        if (TNodeAccess::Count(Root) == 0) {
            TNodeAccess::SetItems(Mem, Root, Kids.data(), DropDuplicates(0));
        } else {
            for (TTree* kid : Kids)
                TNodeAccess::Push(Mem, Root, kid);
        }
        Kids.clear();
        KidIds.clear();
    }

    static bool EndsWithEncoding(std::string_view name) {
        return name.size() >= 8 &&
               platform::SameTextAscii(name.substr(name.size() - 8), "ENCODING");
    }

    void Leaf(TXMLTreeItem* node, std::string_view name, std::size_t begin, std::size_t len,
              bool amp, bool ascii) {
        if (Mode != TMode::Fixed && EndsWithEncoding(name)) {
            EncodingLeaves.push_back({node, begin, len});
            TPackEncoding e;
            if (Mode == TMode::Guess && !Guessed && Open.size() == 1 &&
                platform::SameTextAscii(name, "ENCODING") &&
                platform::SameTextAscii(Open[0]->GetName(), "SYSTEM") &&
                EncodingFromName(Bytes.substr(begin, len), e)) {
                Encoding = e;
                Guessed = true;
            }
        }
        if (Mode == TMode::Fixed) {
            Decode(node, begin, len, Encoding, amp, ascii);
        } else if (Mode == TMode::Guess) {
            if (Guessed) {
                Decode(node, begin, len, Encoding, amp, ascii);
                DecodedWithGuess = true;
            } else {
                Pending.push_back({node, begin, len});
            }
        }
    }

    // Decodes straight into the room at the end of the store's chunk and
    // keeps what the text needs. `amp` and `ascii` as DecodeKnown takes them.
    void Decode(TXMLTreeItem* node, std::size_t begin, std::size_t len, TPackEncoding encoding,
                bool amp = true, bool ascii = false) {
        if (len == 0)
            return;
        if (len > UINT32_MAX)
            throw EXMLParseError(begin);
        detail::TStore& store = Mem.Main();
        const std::size_t most = detail::TextBlockBytes(len);
        if (most > store.Left() && most > kAsideFrom) {
            // The chunk lacks room for all the units the bytes could give: a
            // long value is decoded aside and then kept in the room it takes,
            // instead of leaving the chunk's free room behind for a new one.
            Aside.resize(len);
            std::size_t n = codec::DecodeKnown(Bytes.data() + begin, len, encoding, CodePage,
                                               Aside.data(), Spill, amp, ascii);
            const char16_t* from = Aside.data();
            if (n == SIZE_MAX) {
                n = Spill.size();
                from = Spill.data();
            }
            if (n == 0)
                return;
            char16_t* text = TNodeAccess::NewText(Mem, n);
            std::memcpy(text, from, n * sizeof(char16_t));
            TNodeAccess::Text(node) = text;
            return;
        }
        char* room = store.Room(most);
        auto* units = reinterpret_cast<char16_t*>(room + 4);
        std::size_t n = codec::DecodeKnown(Bytes.data() + begin, len, encoding, CodePage, units,
                                           Spill, amp, ascii);
        if (n == SIZE_MAX) {
            n = Spill.size();
            if (n > len) {
                char16_t* text = TNodeAccess::NewText(Mem, n);
                std::memcpy(text, Spill.data(), n * sizeof(char16_t));
                TNodeAccess::Text(node) = text;
                return;
            }
            std::memcpy(units, Spill.data(), n * sizeof(char16_t));
        }
        if (n == 0)
            return;
        const auto count = static_cast<std::uint32_t>(n);
        std::memcpy(room, &count, sizeof count);
        store.Use(detail::TextBlockBytes(n));
        TNodeAccess::Text(node) = units;
    }
};

namespace {

constexpr std::size_t kNoPos = std::string_view::npos;

// Searches for one byte over the short distances between tags, sixteen bytes
// at a time, without a call.
inline std::size_t FindByte(const char* data, std::size_t n, std::size_t from, char c) {
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi8(c);
    for (; from + 16 <= n; from += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        if (const int m = _mm_movemask_epi8(_mm_cmpeq_epi8(v, want)))
            return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(m)));
    }
#endif
    for (; from < n; ++from)
        if (data[from] == c)
            return from;
    return kNoPos;
}

// The end of a start tag: the first '>' or '<' from `from` on (a '<' first
// makes the file malformed), sixteen bytes at a time; `n` when neither comes.
inline std::size_t FindTagEnd(const char* data, std::size_t n, std::size_t from) {
#if defined(__SSE2__)
    const __m128i gt = _mm_set1_epi8('>');
    const __m128i lt = _mm_set1_epi8('<');
    for (; from + 16 <= n; from += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        if (const int m =
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_cmpeq_epi8(v, lt))))
            return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(m)));
    }
#endif
    while (from < n && data[from] != '>' && data[from] != '<')
        ++from;
    return from;
}

// Whether the `len` bytes at `a` and `b` are equal: the short names of a pack
// with at most two loads of each side and no call, never reading past either.
inline bool SameBytes(const char* a, const char* b, std::size_t len) {
    if (len > 16)
        return std::memcmp(a, b, len) == 0;
    const auto load8 = [](const char* p) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    };
    const auto load4 = [](const char* p) {
        std::uint32_t w;
        std::memcpy(&w, p, 4);
        return w;
    };
    if (len >= 8)
        return ((load8(a) ^ load8(b)) | (load8(a + len - 8) ^ load8(b + len - 8))) == 0;
    if (len >= 4)
        return ((load4(a) ^ load4(b)) | (load4(a + len - 4) ^ load4(b + len - 4))) == 0;
    return len == 0 || (a[0] == b[0] && a[len / 2] == b[len / 2] && a[len - 1] == b[len - 1]);
}

// The end of a value: the next '<' from `from` on, and whether the bytes
// before it hold a '&' or any byte of 0x80 and above.
struct TValueEnd {
    std::size_t Lt;
    bool Amp;
    bool Ascii;
};
inline TValueEnd FindValueEnd(const char* data, std::size_t n, std::size_t from) {
    unsigned amp = 0;
    unsigned high = 0;
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i et = _mm_set1_epi8('&');
    for (; from + 16 <= n; from += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        const auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lt)));
        const auto a = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, et)));
        const auto h = static_cast<unsigned>(_mm_movemask_epi8(v));
        if (m) {
            const unsigned before = (m & (0u - m)) - 1;
            return {from + static_cast<std::size_t>(__builtin_ctz(m)), (amp | (a & before)) != 0,
                    (high | (h & before)) == 0};
        }
        amp |= a;
        high |= h;
    }
#endif
    for (; from < n; ++from) {
        const auto b = static_cast<unsigned char>(data[from]);
        if (b == '<')
            return {from, amp != 0, high == 0};
        amp |= b == '&' ? 1u : 0u;
        high |= b & 0x80u;
    }
    return {kNoPos, amp != 0, high == 0};
}

} // namespace

std::size_t TXMLTreeItem::TReader::Parse() {
    const char* data = Bytes.data();
    const std::size_t n = Bytes.size();
    constexpr std::size_t npos = kNoPos;
    auto find = [data, n](char c, std::size_t from) -> std::size_t {
        return from >= n ? npos : FindByte(data, n, from, c);
    };
    auto endTagFollows = [data, n](std::size_t lt) { return lt + 1 < n && data[lt + 1] == '/'; };

    // A stray end tag at the top level ends the reading. What follows it is
    // reported when it is more than blanks.
    auto strayEnd = [data, n, &find](std::size_t lt) -> std::size_t {
        const std::size_t gt = find('>', lt + 1);
        if (gt == npos)
            return npos;
        for (std::size_t i = gt + 1; i < n; ++i)
            if (data[i] != ' ' && data[i] != '\r' && data[i] != '\n' && data[i] != '\t')
                return lt;
        return npos;
    };

    std::size_t pos = find('<', 0);
    // Before the first element, a stray end tag would read as an empty pack
    // whose next save deletes everything after it: malformed.
    if (pos != npos && endTagFollows(pos))
        throw EXMLParseError(pos);
    for (;;) {
        if (pos >= SizeAt)
            SizeRest(pos);
        TXMLTreeItem* parent = Open.empty() ? Root : Open.back();
        auto* node = TNodeAccess::NewNode<TXMLTreeItem>(Mem, parent);
        Kids.push_back(node);
        KidIds.push_back(0); // the empty name's number until the name is read

        pos = find('<', pos);
        if (pos == npos)
            throw EXMLParseError(n);
        // The start tag ends at the first '>'; a '<' before it is malformed:
        // the name would hold a '<', and what the writer makes of it does not
        // read back.
        const std::size_t gt = FindTagEnd(data, n, pos + 1);
        if (gt >= n || data[gt] == '<')
            throw EXMLParseError(pos);
        const TValueEnd value = FindValueEnd(data, n, gt + 1);
        const std::size_t lt = value.Lt;
        if (lt == npos || n - lt - 1 < 2)
            throw EXMLParseError(pos);
        const std::string_view name = Bytes.substr(pos + 1, gt - pos - 1);
        std::uint32_t id;
        TNodeAccess::SetNamePtr(node, Mem.Intern(name, id));
        KidIds.back() = id;
        pos = gt + 1;
        if (data[lt + 1] != '/') {
            Open.push_back(node); // a start tag followed by another: read children
            KidStart.push_back(Kids.size());
            continue;
        }
        Leaf(node, name, gt + 1, lt - gt - 1, value.Amp, value.Ascii);
        // The end tag's name is not compared; when it repeats the start
        // tag's, its '>' is found without a search (names hold no '>').
        std::size_t close = lt + 2 + name.size();
        if (close >= n || data[close] != '>' || !SameBytes(data + lt + 2, name.data(), name.size()))
            close = find('>', lt + 1);
        if (close == npos)
            throw EXMLParseError(lt);
        pos = close + 1;

        // Close every element whose next tag is its end tag.
        for (;;) {
            const std::size_t next = find('<', pos);
            if (next != npos && !endTagFollows(next))
                break;          // another child of the innermost open element
            if (Open.empty()) { // end of file, or a stray end tag at the top level
                Flush();
                return next == npos ? npos : strayEnd(next);
            }
            if (next == npos)
                throw EXMLParseError(n);
            const std::string& openName = Open.back()->GetName();
            std::size_t end = next + 2 + openName.size();
            if (end >= n || data[end] != '>' ||
                !SameBytes(data + next + 2, openName.data(), openName.size()))
                end = find('>', next + 1);
            if (end == npos)
                throw EXMLParseError(next);
            pos = end + 1;
            CloseOne();
        }
    }
}

bool TXMLTreeItem::OpenFromFile(const std::string& fileName) {
    if (!platform::FileExists(fileName))
        return false;
    const std::string bytes = platform::ReadWholeFile(fileName);
    return ReadBytes(bytes, fileName, platform::GetFileTime(fileName).value_or(platform::Now()));
}

bool TXMLTreeItem::OpenFromBytes(std::string_view bytes, const std::string& fileName) {
    return ReadBytes(bytes, fileName, platform::GetFileTime(fileName).value_or(platform::Now()));
}

namespace {

// Nodes the duplicate pass removed, destroyed once the reader no longer
// looks at them (they may hold the ENCODING leaf it compares with).
struct TGraveyard {
    std::vector<TTree*> Nodes;
    void Bury() {
        for (TTree* n : Nodes)
            delete n;
        Nodes.clear();
    }
    ~TGraveyard() { Bury(); }
};

} // namespace

// Reads a whole file's bytes into the tree.
//
// Same-named siblings are resolved (the last one kept) before compound names
// are expanded: expanding first could move an item into a folder that the
// duplicate pass then deletes, and the item would be lost. Expansion itself
// never creates such duplicates.
//
// The encoding is detected, as it must be, from the file on its own: parsed
// into a fresh tree with separator '_', its SYSTEM/ENCODING value read as ANSI.
// When the tree is empty and uses '_' (the common case) the file is parsed
// once, straight into the tree: values are decoded in the encoding the file's
// SYSTEM item names as soon as the reader has seen it, and should the
// detected encoding differ in the end (a later duplicate, a compound name),
// the file is read again in that one. The detected encoding is set after the
// items are in place, so that the file's own SYSTEM item is the one that
// survives.
bool TXMLTreeItem::ReadBytes(std::string_view bytes, const std::string& fileName,
                             platform::TFileTime fileTime) {
    auto* root = static_cast<TXMLTreeItem*>(GetRoot());
    // The reader merges into the nodes it finds: every subtree must be there.
    detail::BuildAllLazy(root);
    const char sep = root->GetTreeSeparator();
    const bool keepSystem = root->GetKeepSystemItems();
    const bool wasEmpty = root->GetCount() == 0;
    TPackEncoding encoding = root->GetEncoding();
    bool recognised = false;
    std::u16string found = AsciiToWide(EncodingName(encoding));
    bool parsed = false;
    // Whether nodes other than the root and SYSTEM may carry a Modified flag.
    bool flagged = !wasEmpty;
    std::size_t ignored = npos;

    // What the file's SYSTEM/ENCODING says, on a tree read from it alone.
    auto detect = [&](const TXMLTreeItem* tree, const TReader& reader) {
        const TTree* item = tree->GetItem_F(SystemPath(sep, "ENCODING"));
        if (!item)
            return;
        found.clear();
        std::string_view raw;
        if (reader.RawOf(item, raw)) {
            // The name is matched on the bytes as they stand: a decoded
            // letter narrowed to a byte could pass for one.
            found = DecodeValue(raw, TPackEncoding::ANSI);
            recognised = EncodingFromName(raw, encoding);
        }
    };

    if (!bytes.empty()) {
        TGraveyard graveyard;
        if (keepSystem && wasEmpty && sep == '_') {
            TReader reader(root, bytes, TReader::TMode::Guess, encoding);
            reader.Dedupe = true;
            reader.Graveyard = &graveyard.Nodes;
            try {
                ignored = reader.Run();
            } catch (const EXMLParseError&) {
                graveyard.Bury();
                root->DestroyChildren(); // a malformed file leaves this tree untouched
                throw;
            }
            bool expanded = root->ExpandAll();
            detect(root, reader);
            if (reader.DecodedWithGuess && reader.Encoding != encoding) {
                graveyard.Bury();
                root->DestroyChildren();
                TReader again(root, bytes, TReader::TMode::Fixed, encoding);
                again.Dedupe = true;
                again.Run();
                expanded = root->ExpandAll();
            } else {
                reader.DecodePending(encoding);
            }
            flagged = flagged || expanded;
        } else {
            if (keepSystem) {
                TXMLTreeItem probe;
                probe.SetKeepSystemItems(false);
                TReader reader(&probe, bytes, TReader::TMode::Structure, encoding);
                ignored = reader.Run(); // a malformed file leaves this tree untouched
                TNodeAccess::DeleteDuplicates(&probe, &graveyard.Nodes, true);
                probe.ExpandAll();
                detect(&probe, reader);
                graveyard.Bury();
            }
            TReader reader(root, bytes, TReader::TMode::Fixed, encoding);
            ignored = reader.Run(); // what was read so far stays
            TNodeAccess::DeleteDuplicates(root, nullptr);
            flagged = root->ExpandAll() || flagged;
        }
        parsed = true;
        if (keepSystem) {
            // As SetEncoding, without marking every node: the flags are cleared below.
            if (recognised)
                root->RootData().Encoding = encoding;
            auto* item =
                static_cast<TXMLTreeItem*>(root->AddGlobalItem(SystemPath(sep, "ENCODING")));
            TNodeAccess::SetText(TNodeAccess::TreeInfo(root), item, found);
        }
    }
    TRootData& d = root->RootData();
    d.FileName = fileName;
    d.FileTime = fileTime;
    d.LastFileSize = bytes.size();
    d.IgnoredTail = ignored;
    if (flagged) {
        root->SetTreeModified(false);
    } else {
        // Only the root and the SYSTEM items can have been marked.
        root->ClearModifiedFlag();
        if (TTree* system = root->FindChild("SYSTEM")) {
            static_cast<TXMLTreeItem*>(system)->ClearModifiedFlag();
            system->ForEach([](TTree* n) { static_cast<TXMLTreeItem*>(n)->ClearModifiedFlag(); });
        }
    }
    return parsed;
}

std::size_t TXMLTreeItem::GetIgnoredTailOffset() const {
    const TRootData* d = RootDataOrNull();
    return d ? d->IgnoredTail : npos;
}

namespace {

// Copies `n` bytes with at most two fixed-size moves for the short names
// and texts of a pack, without reading past the source.
inline char* PutBytes(char* p, const char* s, std::size_t n) {
    if (n >= 8) {
        if (n <= 16) {
            std::memcpy(p, s, 8);
            std::memcpy(p + n - 8, s + n - 8, 8);
        } else if (n <= 32) {
            std::memcpy(p, s, 16);
            std::memcpy(p + n - 16, s + n - 16, 16);
        } else {
            std::memcpy(p, s, n);
        }
    } else if (n >= 4) {
        std::memcpy(p, s, 4);
        std::memcpy(p + n - 4, s + n - 4, 4);
    } else if (n > 0) {
        p[0] = s[0];
        p[n / 2] = s[n / 2];
        p[n - 1] = s[n - 1];
    }
    return p + n;
}

// Indentation of up to 32 blanks is one fixed-size move; the room reserved
// always covers 32 bytes more than what is written.
constexpr std::size_t kTagSlack = 32;
inline char* PutIndent(char* p, std::size_t indent) {
    static constexpr char kBlanks[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                         ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                         ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    if (indent <= 32)
        std::memcpy(p, kBlanks, 32);
    else
        std::memset(p, ' ', indent);
    return p + indent;
}

} // namespace

// The whole file is built in one buffer, sized from the last file read or
// written; each element is written with one check for room.
std::string TXMLTreeItem::SaveToBytes() const {
    const auto* root = static_cast<const TXMLTreeItem*>(GetRoot());
    const TRootData* d = root->RootDataOrNull();
    const TPackEncoding encoding = root->GetEncoding();
    const platform::TCodePage& cp = platform::AnsiCodePage();
    // Multi-byte code pages are encoded through the buffer's own calls.
    const bool raw = encoding == TPackEncoding::UTF8 || cp.EncodeTable() != nullptr;
    codec::TOut out(d && d->LastFileSize ? d->LastFileSize + d->LastFileSize / 8 : 65536);
    struct TFrame {
        const TXMLTreeItem* node;
        std::size_t next;
    };
    std::vector<TFrame> stack{{root, 0}};
    // Indentation, start or end tag.
    auto tag = [&out](std::size_t indent, bool end, const std::string& name, bool cr) {
        char* p = out.Reserve(indent + name.size() + 4 + kTagSlack);
        p = PutIndent(p, indent);
        *p++ = '<';
        if (end)
            *p++ = '/';
        p = PutBytes(p, name.data(), name.size());
        *p++ = '>';
        if (cr)
            *p++ = '\r';
        out.Commit(p);
    };
    while (!stack.empty()) {
        TFrame& top = stack.back();
        const std::size_t level = stack.size(); // a child of the root has level 1
        if (top.next >= static_cast<std::size_t>(top.node->GetCount())) {
            const TXMLTreeItem* done = top.node;
            stack.pop_back();
            if (!stack.empty()) // end tag of an element with children
                tag(2 * (level - 2), true, done->GetName(), true);
            continue;
        }
        const TXMLTreeItem* child = top.node->Item(static_cast<int>(top.next++));
        if (child->GetCount() > 0) {
            tag(2 * (level - 1), false, child->GetName(), true);
            stack.push_back({child, 0});
            continue;
        }
        const std::string& name = child->GetName();
        const TTextView text = child->GetText();
        const std::size_t indent = 2 * (level - 1);
        if (!raw) {
            tag(indent, false, name, false);
            codec::EncodeInto(text.data(), text.size(), encoding, cp, out);
            tag(0, true, name, true);
            continue;
        }
        // A leaf: start tag, value and end tag at once.
        char* p = out.Reserve(indent + 2 * name.size() + 6 +
                              codec::MaxEncodedBytes(text.size(), encoding) + kTagSlack);
        p = PutIndent(p, indent);
        *p++ = '<';
        p = PutBytes(p, name.data(), name.size());
        *p++ = '>';
        p = codec::EncodeRaw(text.data(), text.size(), encoding, cp, p);
        p[0] = '<';
        p[1] = '/';
        p = PutBytes(p + 2, name.data(), name.size());
        p[0] = '>';
        p[1] = '\r';
        out.Commit(p + 2);
    }
    return out.Take();
}

void TXMLTreeItem::SaveToFile(const std::string& fileName) {
    const std::string bytes = SaveToBytes();
    platform::WriteFileAtomic(fileName, bytes); // throws; the tree then stays modified
    SetTreeModified(false);
    TRootData& d = RootData();
    d.FileTime = platform::GetFileTime(fileName).value_or(platform::Now());
    d.LastFileSize = bytes.size();
}

void TXMLTreeItem::ReloadIfChanged() {
    const std::string fileName = GetFileName();
    const auto t = platform::GetFileTime(fileName);
    if (t && *t > GetFileTime())
        OpenFromFile(fileName);
}

std::u16string TXMLTreeItem::ReadItemValueFromFile(const std::string& path,
                                                   const std::u16string& def,
                                                   const std::string& fileName, char separator) {
    if (!platform::FileExists(fileName))
        return def;
    TXMLTreeItem temp;
    temp.SetKeepSystemItems(false);
    temp.OpenFromFile(fileName);
    temp.SetTreeSeparator(separator);
    const auto* item = static_cast<const TXMLTreeItem*>(temp.GetItem_F(path));
    return item ? std::u16string(item->GetText()) : def;
}

void TXMLTreeItem::CopyValuesForExistsItems(TXMLTreeItem& other) const {
    struct TPair {
        const TXMLTreeItem* src;
        TXMLTreeItem* dst;
    };
    std::vector<TPair> stack{{this, &other}};
    while (!stack.empty()) {
        const TPair p = stack.back();
        stack.pop_back();
        for (int i = 0; i < p.src->GetCount(); ++i) {
            const TXMLTreeItem* s = p.src->Item(i);
            auto* d = static_cast<TXMLTreeItem*>(p.dst->FindChild(s->GetName()));
            if (!d)
                continue;
            d->SetText(s->GetText());
            stack.push_back({s, d});
        }
    }
}

void TXMLTreeItem::DeleteOldItems(const TXMLTreeItem& unchanged, const TXMLTreeItem& edited) {
    struct TTriple {
        TXMLTreeItem* pack;
        const TXMLTreeItem* unchanged;
        const TXMLTreeItem* edited;
    };
    std::vector<TTriple> stack{{this, &unchanged, &edited}};
    while (!stack.empty()) {
        const TTriple t = stack.back();
        stack.pop_back();
        for (int i = 0; i < t.unchanged->GetCount(); ++i) {
            const TXMLTreeItem* u = t.unchanged->Item(i);
            auto* p = static_cast<TXMLTreeItem*>(t.pack->FindChild(u->GetName()));
            if (!p)
                continue;
            const auto* e = static_cast<const TXMLTreeItem*>(t.edited->FindChild(u->GetName()));
            if (!e) {
                t.pack->DeleteItem(t.pack->IndexOfChild(p));
                continue;
            }
            p->SetText(u->GetText());
            stack.push_back({p, u, e});
        }
    }
}

} // namespace lx

namespace lx {

namespace {

std::u16string RoundTrip(std::u16string_view text, TPackEncoding encoding) {
    std::string bytes;
    EncodeValueAppend(text, encoding, bytes);
    return DecodeValue(bytes, encoding);
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

std::u16string UnstorableChars(std::u16string_view text, TPackEncoding encoding) {
    std::u16string lost;
    std::set<std::u16string, std::less<>> seen;
    const std::uint16_t* table =
        encoding == TPackEncoding::UTF8 ? nullptr : platform::AnsiCodePage().EncodeTable();
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = 1;
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            len = 2;
        const std::u16string_view ch = text.substr(i, len);
        i += len;
        // The common case without a search: one character of the code page.
        if (table && len == 1 && table[ch[0]] != platform::TCodePage::kUnmapped)
            continue;
        if (encoding == TPackEncoding::UTF8 && len == 1 && !IsHighSurrogate(ch[0]) &&
            !IsLowSurrogate(ch[0]))
            continue;
        if (!seen.emplace(ch).second)
            continue;
        if (RoundTrip(ch, encoding) != ch)
            lost += ch;
    }
    return lost;
}

bool HasUnstorableEscapes(std::u16string_view text, TPackEncoding encoding) {
    for (const std::u16string_view mark :
         {std::u16string_view(u"&lt;"), std::u16string_view(u"&gt;")})
        if (text.find(mark) != std::u16string_view::npos && RoundTrip(mark, encoding) != mark)
            return true;
    return false;
}

bool IsStorable(std::u16string_view text, TPackEncoding encoding) {
    return RoundTrip(text, encoding) == text;
}

} // namespace lx
