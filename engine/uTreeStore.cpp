// The blocks of the trees: chunks, names kept once, lists of given-up blocks.
#include "uTreeStore.h"

#include <algorithm>
#include <stdexcept>

#include <sys/mman.h>

namespace lx::detail {

namespace {

// Reads eight bytes from any alignment; memcpy avoids an unaligned or aliasing-violating load, and
// the word comes out in the machine's byte order.
inline std::uint64_t Load8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Four bytes widened to 64 bits, so KeyOf can shift the second load into the upper half without
// losing it.
inline std::uint64_t Load4(const char* p) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// The hash of a name from its key and length; longer names also mix in
// their middle bytes. The last steps spread every byte over the low bits the
// table is indexed by: names that differ only in their last characters
// ("btnOK2", "btnOK3") would otherwise crowd into neighbouring slots.
inline std::uint64_t HashName(std::string_view s, std::uint64_t head, std::uint64_t tail) {
    // The loop mixes only whole words that lie strictly between the first eight bytes and the last
    // eight bytes, which the key already carries. A name of 24 bytes mixes one word at offset 8,
    // and names up to 16 bytes mix none.
    std::uint64_t h = (head ^ 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
    h ^= (tail + s.size()) * 0x94D049BB133111EBull;
    for (std::size_t i = 8; i + 16 <= s.size(); i += 8)
        h = (h ^ Load8(s.data() + i)) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 29);
}

} // namespace

// One empty string shared by every tree and store. Intern returns it for an empty name with id 0,
// so no store ever holds an empty entry.
const std::string& EmptyName() {
    static const std::string empty;
    return empty;
}

// Frees every chunk NewBlock took, including the blocks given a chunk of their own, so all names
// and nodes carved from this store die with it.
TStore::~TStore() {
    for (void* c : FChunks)
        ::operator delete(c);
}

// A chunk of many megabytes is new memory for the system each time (the
// allocator maps it afresh), and a page fault for every 4 KiB of it costs
// more than filling it: such a chunk asks for huge pages, a hint the system
// may ignore. Fewer pages also make walking a large tree cheaper.
void* TStore::NewBlock(std::size_t size) {
    // Only a block of at least two huge pages is advised, and only the aligned middle of it. With
    // begin at 1 MiB and size 6 MiB, from is 2 MiB and to is 6 MiB, so 4 MiB is advised.
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    // Room in FChunks is reserved before allocating, so push_back cannot throw after p exists and
    // leave it untracked.
    FChunks.reserve(FChunks.size() + 1);
    void* p = ::operator new(size);
    FChunks.push_back(p);
    FReserved += size;
    if (size >= 2 * kHuge) {
        const auto begin = reinterpret_cast<std::uintptr_t>(p);
        const std::uintptr_t from = (begin + kHuge - 1) & ~(kHuge - 1);
        const std::uintptr_t to = (begin + size) & ~(kHuge - 1);
        if (to > from)
            madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }
    return p;
}

// FExpected applies to one chunk only and is then reset. FNextChunk doubles until it reaches
// kMaxChunk, so later chunks grow geometrically.
void TStore::NewChunk(std::size_t atLeast) {
    const std::size_t size = std::max({FNextChunk, Units8(atLeast), FExpected});
    FExpected = 0;
    FCur = static_cast<char*>(NewBlock(size));
    FEnd = FCur + size;
    if (FNextChunk < kMaxChunk)
        FNextChunk *= 2;
}

// Called when the current chunk lacks room. For a normal request, the rest of the old chunk is
// abandoned and the block is cut from the start of the new one.
void* TStore::AllocateSlow(std::size_t bytes) {
    // A large block gets a chunk of its own; the current chunk's room stays.
    if (bytes > kMaxChunk / 4)
        return NewBlock(bytes);
    NewChunk(bytes);
    void* p = FCur;
    FCur += bytes;
    return p;
}

// Up to 3 bytes: the first, middle and last; up to 8: the first and last
// four; up to 16: the first and last eight. With the length, equal keys are
// equal names. Inlined into the lookup, so that the key stays in registers.
inline __attribute__((always_inline)) TStore::TKey TStore::KeyOf(const char* p, std::size_t n) {
    // Each branch covers every byte of a name up to 16 long, which is why Intern compares such
    // names on the key, hash and length alone.
    if (n >= 8)
        return {Load8(p), Load8(p + n - 8)};
    if (n >= 4)
        return {Load4(p) | Load4(p + n - 4) << 32, 0};
    if (n == 0)
        return {0, 0};
    const auto b = [p](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
    return {b(0) | b(n / 2) << 8 | b(n - 1) << 16, 0};
}

// Hands out one string per distinct name, so nodes of this store can compare names by pointer. Ids
// count from 1 in insertion order, with 0 kept for the empty name.
const std::string* TStore::Intern(std::string_view name, std::uint32_t& id) {
    if (name.empty()) {
        id = 0;
        return &EmptyName();
    }
    // The table starts at 64 slots. Its size stays a power of two, so mask selects the start slot.
    if (FSlots.empty())
        FSlots.assign(64, TSlot{nullptr, {0, 0}, 0, 0});
    const TKey key = KeyOf(name.data(), name.size());
    // 24 bits of the hash and the length up to 255: short names then compare
    // on the slot alone.
    const std::uint64_t h = HashName(name, key.Head, key.Tail);
    const std::uint32_t h32 = (static_cast<std::uint32_t>(h) & 0xFFFFFFu) |
                              static_cast<std::uint32_t>(std::min<std::size_t>(name.size(), 255))
                                  << 24;
    const bool shortName = name.size() <= 16;
    const std::size_t mask = FSlots.size() - 1;
    // Linear probing, which ends because Rehash keeps at most half of the slots filled.
    for (std::size_t i = h32 & mask;; i = (i + 1) & mask) {
        TSlot& slot = FSlots[i];
        if (!slot.Name) {
            FNames.emplace_back(name);
            id = static_cast<std::uint32_t>(FNames.size());
            slot = TSlot{&FNames.back(), key, h32, id};
            // The pointer is taken before Rehash, which replaces FSlots and leaves slot dangling.
            const std::string* r = slot.Name;
            if (FNames.size() * 2 > FSlots.size())
                Rehash(FSlots.size() * 2);
            return r;
        }
        if (slot.Hash == h32 && slot.Key.Head == key.Head && slot.Key.Tail == key.Tail &&
            (shortName || *slot.Name == name)) {
            id = slot.Id;
            return slot.Name;
        }
    }
}

// Reinserts from the stored 32-bit hash, so no name is hashed again. Ids and name pointers stay
// unchanged.
void TStore::Rehash(std::size_t slots) {
    std::vector<TSlot> old(slots, TSlot{nullptr, {0, 0}, 0, 0});
    old.swap(FSlots);
    const std::size_t mask = FSlots.size() - 1;
    for (const TSlot& s : old) {
        if (!s.Name)
            continue;
        std::size_t i = s.Hash & mask; // as Intern finds it
        while (FSlots[i].Name)
            i = (i + 1) & mask;
        FSlots[i] = s;
    }
}

// Grows the table ahead of a bulk load to at least twice the names, capped at 2^24 slots. For 100
// names, 64 becomes 256, since 128 is below 200.
void TStore::ExpectNames(std::size_t names) {
    std::size_t slots = FSlots.empty() ? 64 : FSlots.size();
    while (slots < 2 * names && slots < (std::size_t{1} << 24))
        slots *= 2;
    if (slots > FSlots.size())
        Rehash(slots);
}

// A linear scan over every name, used to skip work when no name contains the separator.
bool TStore::AnyNameHolds(char c) const {
    for (const std::string& n : FNames)
        if (n.find(c) != std::string::npos)
            return true;
    return false;
}

// Small blocks sit in per-size lists indexed by bytes / 8, with each free block's first word
// holding the next one. A size with no list returns nullptr, and the caller must then allocate
// elsewhere.
void* TFreeLists::Take(std::size_t bytes) {
    if (bytes <= kSmall) {
        const std::size_t k = bytes / 8;
        if (k >= FHeads.size() || !FHeads[k])
            return nullptr;
        void* p = FHeads[k];
        std::memcpy(&FHeads[k], p, sizeof(void*));
        return p;
    }
    // The smallest block that fits; what is left over goes back.
    std::size_t best = FLarge.size();
    for (std::size_t i = 0; i < FLarge.size(); ++i)
        if (FLarge[i].second >= bytes &&
            (best == FLarge.size() || FLarge[i].second < FLarge[best].second))
            best = i;
    if (best == FLarge.size())
        return nullptr;
    const auto [p, size] = FLarge[best];
    // Swap-remove: the order of FLarge carries no meaning.
    FLarge[best] = FLarge.back();
    FLarge.pop_back();
    // A remainder under 16 bytes is left unused rather than listed. Taking 200 from a 256-byte
    // block gives back the last 56 bytes.
    if (size - bytes >= 16)
        Give(static_cast<char*>(p) + bytes, size - bytes);
    return p;
}

void TFreeLists::Give(void* p, std::size_t bytes) {
    // A block too small to hold the link word cannot be listed and is dropped.
    if (bytes < sizeof(void*))
        return;
    if (bytes <= kSmall) {
        const std::size_t k = bytes / 8;
        if (k >= FHeads.size())
            FHeads.resize(k + 1, nullptr);
        std::memcpy(p, &FHeads[k], sizeof(void*));
        FHeads[k] = p;
        return;
    }
    FLarge.emplace_back(p, bytes);
}

// Records shared ownership of every store the other info holds, each only once, so memory reached
// from nodes that came from there stays alive. Marks this info Foreign.
void TRootInfo::KeepStoresOf(const TRootInfo& other) {
    auto keep = [this](const std::shared_ptr<TStore>& s) {
        if (!s || s == Store)
            return;
        for (const auto& k : Kept)
            if (k == s)
                return;
        Kept.push_back(s);
    };
    keep(other.Store);
    for (const auto& k : other.Kept)
        keep(k);
    Foreign = true;
}

bool TRootInfo::AnyNameHolds(char c) const {
    if (Store && Store->AnyNameHolds(c))
        return true;
    for (const auto& k : Kept)
        if (k->AnyNameHolds(c))
            return true;
    return false;
}

// Creates the info on first use. FUp then holds the info pointer with bit 0 set, which is how a
// memory root is told apart from a node whose FUp is its parent.
TRootInfo& TNodeAccess::Info(TTree* memRoot) {
    if (TRootInfo* i = InfoOf(memRoot))
        return *i;
    auto* i = new TRootInfo;
    memRoot->FUp = reinterpret_cast<std::uintptr_t>(i) | 1u;
    return *i;
}

void TNodeAccess::Push(TRootInfo& mem, TTree* parent, TTree* child) {
    // The capacity lives in the first four bytes of an 8-byte header in front of the items array.
    // Growth goes 0 to 4, then doubles, so a full 4 grows to 8.
    const std::uint32_t cap = Capacity(parent);
    if (parent->FCount == cap) {
        // The check comes before anything changes, so a throw leaves the parent intact.
        if (cap >= (std::uint32_t{1} << 30))
            throw std::length_error("too many items under one node");
        const std::uint32_t grown = cap < 4 ? 4 : cap * 2;
        char* block = static_cast<char*>(mem.Allocate(ItemsBytes(grown)));
        std::memcpy(block, &grown, sizeof grown);
        auto** items = reinterpret_cast<TTree**>(block + 8);
        if (parent->FCount)
            std::memcpy(items, parent->FItems, parent->FCount * sizeof(TTree*));
        if (parent->FItems)
            mem.Release(reinterpret_cast<char*>(parent->FItems) - 8, ItemsBytes(cap));
        parent->FItems = items;
    }
    parent->FItems[parent->FCount++] = child;
    // Overwrites any tagged info pointer, making the child an ordinary member of the parent's
    // tree.
    child->FUp = reinterpret_cast<std::uintptr_t>(parent);
}

// Replaces the list with one sized exactly to n. An empty n leaves the existing children in place.
void TNodeAccess::SetItems(TRootInfo& mem, TTree* parent, TTree* const* items, std::size_t n) {
    if (n == 0)
        return;
    if (n >= (std::size_t{1} << 30))
        throw std::length_error("too many items under one node");
    if (parent->FItems)
        mem.Release(reinterpret_cast<char*>(parent->FItems) - 8, ItemsBytes(Capacity(parent)));
    const auto cap = static_cast<std::uint32_t>(n);
    char* block = static_cast<char*>(mem.Allocate(ItemsBytes(cap)));
    std::memcpy(block, &cap, sizeof cap);
    parent->FItems = reinterpret_cast<TTree**>(block + 8);
    std::memcpy(parent->FItems, items, n * sizeof(TTree*));
    parent->FCount = cap;
}

// Only closes the gap. The removed child keeps its FUp and memory, and the caller decides its
// fate.
void TNodeAccess::Erase(TTree* parent, std::uint32_t index) {
    TTree** items = parent->FItems;
    std::memmove(items + index, items + index + 1, (parent->FCount - index - 1) * sizeof(TTree*));
    --parent->FCount;
}

void TNodeAccess::DropChildren(TTree* node, TFreeLists* sink, bool heapNodes) {
    if (node->FCount == 0)
        return;
    // With nothing to return blocks to and no node made with new, the memory goes away with the
    // stores, so forgetting the children is enough.
    if (!sink && !heapNodes) {
        node->FCount = 0;
        return;
    }
    std::vector<TTree*> stack(node->FItems, node->FItems + node->FCount);
    node->FCount = 0;
    while (!stack.empty()) {
        TTree* d = stack.back();
        stack.pop_back();
        stack.insert(stack.end(), d->FItems, d->FItems + d->FCount);
        // FItems and FCount are cleared before delete, so a deleted node's destructor finds no
        // children and does not free them a second time.
        if (sink && d->FItems)
            sink->Give(reinterpret_cast<char*>(d->FItems) - 8, ItemsBytes(Capacity(d)));
        d->FItems = nullptr;
        d->FCount = 0;
        // A node in blocks is never destroyed here. Its block goes to the sink, or stays in its
        // store when there is no sink.
        if (d->FFlags & kInBlocks) {
            if (!sink)
                continue;
            if (d->FFlags & kPackNode) {
                auto* p = static_cast<TXMLTreeItem*>(d);
                if (p->FText)
                    sink->Give(reinterpret_cast<char*>(p->FText) - 4,
                               TextBlockBytes(p->GetText().size()));
                sink->Give(d, sizeof(TXMLTreeItem));
            } else {
                sink->Give(d, sizeof(TTree));
            }
        } else {
            d->FUp = 0; // its destructor must not look for the tree
            delete d;
        }
    }
}

// The text block is a 4-byte length followed by the characters, so GetText can find its length
// from FText.
char16_t* TNodeAccess::NewText(TRootInfo& mem, std::size_t len) {
    if (len > UINT32_MAX)
        throw std::length_error("text too long");
    char* block = static_cast<char*>(mem.Allocate(TextBlockBytes(len)));
    const auto n = static_cast<std::uint32_t>(len);
    std::memcpy(block, &n, sizeof n);
    return reinterpret_cast<char16_t*>(block + 4);
}

// The new text is written before the old block is released. oldLen is read while FText still
// points to the old text, and empty text leaves FText null.
void TNodeAccess::SetText(TRootInfo& mem, TXMLTreeItem* n, std::u16string_view text) {
    char16_t* old = n->FText;
    const std::size_t oldLen = old ? n->GetText().size() : 0;
    char16_t* fresh = nullptr;
    if (!text.empty()) {
        fresh = NewText(mem, text.size());
        std::memcpy(fresh, text.data(), text.size() * sizeof(char16_t));
    }
    n->FText = fresh;
    if (old)
        mem.Release(reinterpret_cast<char*>(old) - 4, TextBlockBytes(oldLen));
}

// A detached node that is not Foreign gives blocks back to the tree it left. The weak pointer
// yields null once that tree is gone, and the blocks then stay in the kept stores.
std::shared_ptr<TFreeLists> TNodeAccess::SinkFor(const TTree* n) {
    if (!IsMemRoot(n))
        return TreeInfo(n).Free;
    const TRootInfo* info = InfoOf(n);
    if (info && info->FormerParent && !info->Foreign)
        return info->FormerFree.lock();
    return nullptr;
}

// Moving between memory roots makes the destination keep the source's stores alive. When the item
// was its own root, its info is deleted and Push then sets its FUp to the new parent.
void TNodeAccess::Attach(TTree* parent, TTree* item) {
    TTree* newRoot = MemRoot(parent);
    TRootInfo& to = Info(newRoot);
    TTree* oldRoot = MemRoot(item);
    if (oldRoot != newRoot) {
        if (TRootInfo* from = InfoOf(oldRoot)) {
            to.KeepStoresOf(*from);
            to.HasHeapNodes = to.HasHeapNodes || from->HasHeapNodes;
            if (oldRoot == item) {
                item->FUp = 0;
                delete from;
            }
        }
    }
    if (!(item->FFlags & kInBlocks))
        to.HasHeapNodes = true;
    Push(to, parent, item);
}

} // namespace lx::detail
