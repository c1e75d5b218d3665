#pragma once
// The compiled form of a pack: a binary image of the tree a read of a .lng
// file gives, kept in the user's cache folder and mapped into memory, so that
// a run-time program opens a pack it has seen before without parsing it.
//
// File layout (little-endian, every section 8-byte aligned, offsets from the
// start of the file, no pointers):
//   header      magic, version, the image's own size, the source's stamp
//               (size, modification time in ns, inode, device), what the read
//               set on the tree (encoding, separator, ignored tail), the
//               sections' places, and a hash of the header
//   nodes       fixed records: node 0 is the root, then the top-level items,
//               then the descendants of each top-level item in turn, each
//               group in breadth-first order (the children of a node are
//               consecutive records, the child blocks follow each other in
//               the order of their parents)
//   name table  offset and length of every distinct name in the name bytes
//   name bytes  the names as stored
//   texts       the texts as UTF-16 units, ready to copy into the tree
//
// The image lives in $XDG_CACHE_HOME/glotrix/packs (or ~/.cache/...), named by
// a hash of the pack file's device and inode; never beside the pack.

#include "uEngine.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace lx {

/// Reads `fileName` into `tree` exactly as tree.OpenFromFile(fileName) does,
/// through the pack's compiled image when one matches the file; otherwise the
/// file is parsed and the image written for the next time (a cache that
/// cannot be written is skipped). Only an empty tree that keeps its system
/// items and uses the separator '_' takes the image; any other tree is read
/// by OpenFromFile. The root's items and their subtrees are built on first
/// access. `fromImage` (optional) tells which way it went.
bool OpenPackCached(TXMLTreeItem& tree, const std::string& fileName, bool* fromImage = nullptr);

/// The folder of the compiled images; empty when there is no cache folder.
std::string PackImageFolder();
/// The image file of a pack (named by the file's device and inode); empty
/// when the pack does not exist or there is no cache folder.
std::string PackImagePath(const std::string& fileName);

namespace detail {

inline constexpr char kMagic[8] = {'L', 'X', 'P', 'I', 'M', 'A', 'G', 'E'};
// Raised whenever the reader's result or this layout changes: older images
// are then rebuilt.
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::uint32_t kNone = UINT32_MAX;

struct THeader {
    char Magic[8];
    std::uint32_t Version;
    std::uint32_t HeaderBytes;
    std::uint64_t FileBytes; // the image's own size
    // The source's stamp.
    std::uint64_t SourceSize;
    std::int64_t SourceTimeNs;
    std::uint64_t SourceInode;
    std::uint64_t SourceDevice;
    // What the read set on the tree, and what it depended on.
    std::uint64_t IgnoredTail; // UINT64_MAX: the whole file was read
    std::int32_t CodePage;
    std::uint8_t Encoding;
    std::uint8_t Separator;
    std::uint8_t KeepSystem;
    std::uint8_t Reserved;
    // Sections.
    std::uint32_t NodeCount;
    std::uint32_t NameCount;
    std::uint64_t NodesAt;
    std::uint64_t NamesAt;
    std::uint64_t NameBytesAt;
    std::uint64_t NameBytes;
    std::uint64_t TextsAt;
    std::uint64_t TextUnits;
    std::uint64_t Check; // hash of everything above
};
static_assert(sizeof(THeader) % 8 == 0);

struct TRec {
    std::uint32_t Name;    // number in the name table
    std::uint32_t Text;    // first unit in the texts
    std::uint32_t TextLen; // units
    std::uint32_t First;   // record of the first child
    std::uint32_t Count;   // children
    std::uint32_t End;     // a top-level item: the end of its descendants' records
};
static_assert(sizeof(TRec) == 24);

struct TNameRef {
    std::uint32_t At;
    std::uint32_t Len;
};

/// The hash a valid header carries in Check.
std::uint64_t HeaderCheck(const THeader& h);

/// An image file mapped into memory, unmapped when the last user lets go.
class TPackImage;

/// The part of a tree still in an image: which nodes are waiting for their
/// children, and the names already taken into the tree's store.
struct TLazyImage {
    std::shared_ptr<const TPackImage> Image;
    std::mutex Lock;
    // Node -> its record. A deleted node's entry stays (nothing tells the
    // image): entries are only looked up for live nodes marked kLazy.
    std::unordered_map<const TTree*, std::uint32_t> Waiting;
    // The root while its top-level items wait (cleared once they are made).
    const TTree* Root = nullptr;
    std::uint64_t ImageDevice = 0, ImageInode = 0; // the image file mapped
    std::string FileName;                  // the pack, read again should the image prove damaged
    std::vector<const std::string*> Names; // by name number, once kept

    /// Builds the children of `node` (marked kLazy) from its record.
    void Build(TTree* node);
    void BuildTop(TTree* root, bool modified);
    void Discard() const;
    void BuildFromFile(TTree* node, std::uint32_t top, bool modified);
    /// Builds every waiting node of the tree of `root`.
    void BuildAll(TTree* root);
};

/// What the image code sets on a pack root (friend of TXMLTreeItem).
struct TPackImageAccess {
    struct TLoaded {
        TPackEncoding Encoding;
        platform::TFileTime FileTime;
        std::size_t FileSize;
        std::size_t IgnoredTail;
    };
    static void SetLoaded(TXMLTreeItem& root, const std::string& fileName, const TLoaded& what,
                          std::unique_ptr<TLazyImage> lazy);
    static TLazyImage* LazyOf(const TTree* node);
    /// Builds every waiting node of the tree of `root` and lets the image go.
    static void BuildAll(TTree* root);
    static std::uint8_t& Flags(TTree* n) { return n->FFlags; }
    static std::size_t IgnoredTail(const TXMLTreeItem& root) { return root.GetIgnoredTailOffset(); }
};

} // namespace detail

} // namespace lx
