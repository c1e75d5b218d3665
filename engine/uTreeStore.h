#pragma once
// The blocks a tree keeps its nodes, child lists, texts and names in, and the
// engine's access to the nodes' fields.
//
// A tree's root holds a TRootInfo: the store its new blocks come from, the
// other stores whose blocks its nodes use (after nodes moved in from another
// tree), and the lists of blocks given up by deleted nodes, replaced texts and
// grown child lists, which later allocations take first. A store is freed when
// no tree keeps it any more.

#include "uEngine.h"

#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace lx::detail {

/// FFlags of a node.
inline constexpr std::uint8_t kInBlocks = 1; // the node lies in a store, not on the heap
inline constexpr std::uint8_t kPackNode = 2; // the node is a TXMLTreeItem

/// Rounds a block size up to the 8-byte unit.
inline std::size_t Units8(std::size_t bytes) {
    return (bytes + 7) & ~std::size_t{7};
}

/// The name of a node that has none.
const std::string& EmptyName();

/// Memory handed out in 8-byte units from chunks, and the names, each kept once.
class TStore {
public:
    TStore() = default;
    ~TStore();
    TStore(const TStore&) = delete;
    TStore& operator=(const TStore&) = delete;

    /// `bytes` is a multiple of 8.
    void* Allocate(std::size_t bytes) {
        if (static_cast<std::size_t>(FEnd - FCur) < bytes)
            return AllocateSlow(bytes);
        void* p = FCur;
        FCur += bytes;
        return p;
    }
    /// At least `bytes` of free room at the end of the current chunk, for a
    /// value whose final size is not known yet; Use takes what was written.
    char* Room(std::size_t bytes) {
        if (static_cast<std::size_t>(FEnd - FCur) < bytes)
            NewChunk(bytes);
        return FCur;
    }
    void Use(std::size_t bytes) { FCur += bytes; }

    /// The next chunk holds at least `bytes`: a reader that can tell how much
    /// it will still add takes it in one block instead of many growing ones.
    void Expect(std::size_t bytes) { FExpected = Units8(bytes); }
    /// Bytes handed out from chunks so far (a chunk's unused tail counted
    /// once the store moved on to the next).
    std::size_t Used() const { return FReserved - Left(); }
    /// Free room at the end of the current chunk.
    std::size_t Left() const { return static_cast<std::size_t>(FEnd - FCur); }

    const std::string* Intern(std::string_view name) {
        std::uint32_t id;
        return Intern(name, id);
    }
    /// Also gives the name's number: 0 for the empty name, else 1 + the order
    /// in which this store first kept it.
    const std::string* Intern(std::string_view name, std::uint32_t& id);
    /// Makes room in the name table for about `names` names in all, so that
    /// it does not grow step by step.
    void ExpectNames(std::size_t names);
    /// One more than the highest number Intern has given.
    std::size_t NameCount() const { return FNames.size() + 1; }
    /// True when a name kept here holds `c` (names no node uses any more included).
    bool AnyNameHolds(char c) const;

    // Chunks grow from 4 KiB to 1 MiB, so that small trees stay small and
    // large ones waste at most one chunk's tail.
    static constexpr std::size_t kMaxChunk = std::size_t{1} << 20;

private:
    // A name of up to 16 bytes is known by its length and two 8-byte words
    // (KeyOf), so that a lookup compares it without leaving the table.
    struct TKey {
        std::uint64_t Head;
        std::uint64_t Tail;
    };
    struct TSlot {
        const std::string* Name;
        TKey Key;
        std::uint32_t Hash; // the low half of the name's hash
        std::uint32_t Id;
    };
    static TKey KeyOf(const char* p, std::size_t n);
    void* AllocateSlow(std::size_t bytes);
    void* NewBlock(std::size_t size);
    void NewChunk(std::size_t atLeast);
    void Rehash(std::size_t slots);

    std::vector<void*> FChunks;
    char* FCur = nullptr;
    char* FEnd = nullptr;
    std::size_t FNextChunk = 4096;
    std::size_t FExpected = 0; // the size Expect asked for the next chunk
    std::size_t FReserved = 0; // bytes of every chunk
    std::deque<std::string> FNames;
    std::vector<TSlot> FSlots; // open addressing, a power of two long
};

/// Blocks given back, by size: taken again before the store grows.
class TFreeLists {
public:
    void* Take(std::size_t bytes);
    void Give(void* p, std::size_t bytes);

private:
    static constexpr std::size_t kSmall = 1024; // bytes; larger blocks in one list
    std::vector<void*> FHeads;                  // by bytes / 8, each a linked list
    std::vector<std::pair<void*, std::size_t>> FLarge;
};

/// Data a subclass keeps for a whole tree (the pack's file and encoding).
struct TRootExtension {
    virtual ~TRootExtension() = default;
};

struct TRootInfo {
    char Separator = '_';
    // Nodes made with new may lie in the tree: destroying it walks the nodes.
    bool HasHeapNodes = false;
    // Blocks of other trees or of its own store may lie in this tree's lists.
    bool Foreign = false;
    // Set for a node Delete detached: the parent it still reports, and the
    // lists its blocks go back to when it is deleted while that tree lives.
    TTree* FormerParent = nullptr;
    std::weak_ptr<TFreeLists> FormerFree;

    std::shared_ptr<TStore> Store; // made on first use
    std::vector<std::shared_ptr<TStore>> Kept;
    std::shared_ptr<TFreeLists> Free = std::make_shared<TFreeLists>();
    std::unordered_map<const TTree*, std::vector<std::string>> PathNames;
    std::unique_ptr<TRootExtension> Extension;

    TStore& Main() {
        if (!Store) {
            Store = std::make_shared<TStore>();
            Foreign = true;
        }
        return *Store;
    }
    void* Allocate(std::size_t bytes) {
        if (void* p = Free->Take(bytes))
            return p;
        return Main().Allocate(bytes);
    }
    void Release(void* p, std::size_t bytes) { Free->Give(p, bytes); }
    const std::string* Intern(std::string_view name) { return Main().Intern(name); }
    const std::string* Intern(std::string_view name, std::uint32_t& id) {
        return Main().Intern(name, id);
    }
    /// Keeps every store `other` uses alive as long as this tree.
    void KeepStoresOf(const TRootInfo& other);
    bool AnyNameHolds(char c) const;
};

/// The bytes of a text block of `n` units (count, then units).
inline std::size_t TextBlockBytes(std::size_t n) {
    return Units8(sizeof(std::uint32_t) + n * sizeof(char16_t));
}

struct TNodeAccess {
    static TRootInfo* InfoOf(const TTree* n) {
        return (n->FUp & 1u) != 0 ? reinterpret_cast<TRootInfo*>(n->FUp & ~std::uintptr_t{1})
                                  : nullptr;
    }
    static bool IsMemRoot(const TTree* n) { return n->FUp == 0 || (n->FUp & 1u) != 0; }
    /// The node its memory belongs with: up the parent links, not past a
    /// detached node.
    static TTree* MemRoot(const TTree* n) {
        while (!IsMemRoot(n))
            n = reinterpret_cast<const TTree*>(n->FUp);
        return const_cast<TTree*>(n);
    }
    /// The root info of a root, made on first use.
    static TRootInfo& Info(TTree* memRoot);
    static TRootInfo& TreeInfo(const TTree* n) { return Info(MemRoot(n)); }

    static std::uint32_t& Count(TTree* n) { return n->FCount; }
    static TTree** Items(const TTree* n) { return n->FItems; }
    static std::uint32_t Capacity(const TTree* n) {
        if (!n->FItems)
            return 0;
        std::uint32_t c;
        std::memcpy(&c, reinterpret_cast<const char*>(n->FItems) - 8, sizeof c);
        return c;
    }
    static std::size_t ItemsBytes(std::uint32_t cap) { return 8 + std::size_t{cap} * 8; }
    /// Appends `child` and links it to `parent` (the child's memory data is
    /// the caller's concern).
    static void Push(TRootInfo& mem, TTree* parent, TTree* child);
    /// Gives `parent` exactly these children (it has none).
    static void SetItems(TRootInfo& mem, TTree* parent, TTree* const* items, std::size_t n);
    static void Erase(TTree* parent, std::uint32_t index);
    static void SetParentLink(TTree* child, TTree* parent) {
        child->FUp = reinterpret_cast<std::uintptr_t>(parent);
    }
    static void SetNamePtr(TTree* n, const std::string* name) { n->FName = name; }
    static const std::string* NamePtr(const TTree* n) { return n->FName; }
    static std::uint8_t& Flags(TTree* n) { return n->FFlags; }
    static void SetModifiedFlag(TTree* n, bool m) { n->FModified = m; }

    /// A new node of type T (TTree or TXMLTreeItem) in the tree's blocks.
    template <class T> static T* NewNode(TRootInfo& mem, TTree* parent) {
        void* p = mem.Allocate(sizeof(T));
        T* n = ::new (p) T(parent);
        n->FFlags |= kInBlocks;
        if constexpr (std::is_same_v<T, TXMLTreeItem>)
            n->FFlags |= kPackNode;
        return n;
    }

    /// Destroys every descendant of `node`, which then has no children (its
    /// own list stays for reuse). Blocks go to `sink` when given (a tree that
    /// lives on); nodes made with new are deleted. Without a sink and without
    /// such nodes (`heapNodes` false) nothing is walked.
    static void DropChildren(TTree* node, TFreeLists* sink, bool heapNodes);
    /// Where the blocks of `n` go when it is destroyed: its tree's lists, the
    /// lists of the tree a detached node came from while that tree lives and
    /// nothing else was added to the node, or nowhere (a whole tree going).
    static std::shared_ptr<TFreeLists> SinkFor(const TTree* n);
    /// Keeps only the last of exactly same-named siblings everywhere below `node`;
    /// removed nodes go to `graveyard` when given, else they are deleted.
    /// `oneStore`: every name below `node` was kept by one store, so that
    /// names are equal exactly when their pointers are.
    static void DeleteDuplicates(TTree* node, std::vector<TTree*>* graveyard,
                                 bool oneStore = false);

    static char16_t*& Text(TXMLTreeItem* n) { return n->FText; }
    static const char16_t* Text(const TXMLTreeItem* n) { return n->FText; }
    /// Sets the text of `n` from its tree's blocks, giving the old block back.
    static void SetText(TRootInfo& mem, TXMLTreeItem* n, std::u16string_view text);
    /// A text block of `len` units written by the caller; returns the units.
    static char16_t* NewText(TRootInfo& mem, std::size_t len);
    static void ReleaseText(TRootInfo& mem, TXMLTreeItem* n);

    /// Attaches `item` (a root, a detached node, or a node of another tree)
    /// as the last child of `parent`, keeping alive whatever its memory needs.
    static void Attach(TTree* parent, TTree* item);
};

} // namespace lx::detail
