// The compiled, memory-mapped form of a pack and the lazy building of its
// subtrees.
#include "uPackImage.h"

#include "platform/CodePage.h"
#include "uTreeStore.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lx {

using detail::TNodeAccess;

namespace detail {

namespace {

std::uint64_t Fnv(const void* p, std::size_t n) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ b[i]) * 0x100000001B3ull;
    return h;
}

} // namespace

std::uint64_t HeaderCheck(const THeader& h) {
    return Fnv(&h, offsetof(THeader, Check));
}

namespace {

std::uint64_t Pad8(std::uint64_t n) {
    return (n + 7) & ~std::uint64_t{7};
}

std::int64_t TimeNs(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

bool SameStamp(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && TimeNs(a) == TimeNs(b) && a.st_ino == b.st_ino &&
           a.st_dev == b.st_dev;
}

} // namespace

class TPackImage {
public:
    TPackImage(const char* base, std::size_t size) : Base(base), Size(size) {}
    ~TPackImage() { munmap(const_cast<char*>(Base), Size); }
    TPackImage(const TPackImage&) = delete;
    TPackImage& operator=(const TPackImage&) = delete;

    const THeader& Head() const { return *reinterpret_cast<const THeader*>(Base); }
    const TRec& Rec(std::uint32_t i) const {
        return reinterpret_cast<const TRec*>(Base + Head().NodesAt)[i];
    }
    std::string_view Name(std::uint32_t id) const {
        const TNameRef& r = reinterpret_cast<const TNameRef*>(Base + Head().NamesAt)[id];
        return {Base + Head().NameBytesAt + r.At, r.Len};
    }
    const char* Units(const TRec& r) const {
        return Base + Head().TextsAt + std::uint64_t{r.Text} * 2;
    }

    // The header and every section inside the file. The top-level records
    // are checked when the root's children are built (ValidTop), the records
    // of a subtree when it is built (ValidSubtree).
    bool Valid(const struct stat& source) const {
        if (Size < sizeof(THeader))
            return false;
        const THeader& h = Head();
        if (std::memcmp(h.Magic, kMagic, sizeof kMagic) != 0 || h.Version != kVersion ||
            h.HeaderBytes != sizeof(THeader) || h.FileBytes != Size || h.Check != HeaderCheck(h))
            return false;
        if (h.SourceSize != static_cast<std::uint64_t>(source.st_size) ||
            h.SourceTimeNs != TimeNs(source) ||
            h.SourceInode != static_cast<std::uint64_t>(source.st_ino) ||
            h.SourceDevice != static_cast<std::uint64_t>(source.st_dev))
            return false;
        if (h.CodePage != platform::AnsiCodePageNumber() || h.Encoding > 2 || h.Separator != '_' ||
            h.KeepSystem != 1 || h.NodeCount == 0)
            return false;
        const auto inside = [this](std::uint64_t at, std::uint64_t bytes) {
            return at % 8 == 0 && at <= Size && bytes <= Size - at;
        };
        if (!inside(h.NodesAt, std::uint64_t{h.NodeCount} * sizeof(TRec)) ||
            !inside(h.NamesAt, std::uint64_t{h.NameCount} * sizeof(TNameRef)) ||
            !inside(h.NameBytesAt, h.NameBytes) || h.TextUnits > Size ||
            !inside(h.TextsAt, h.TextUnits * 2))
            return false;
        return Rec(0).First == 1;
    }

    // The top-level records: their descendants' ranges follow each other and
    // fill the nodes. Checked when the root's children are built.
    bool ValidTop() const {
        const THeader& h = Head();
        const TRec& root = Rec(0);
        if (root.First != 1 || std::uint64_t{root.First} + root.Count > h.NodeCount)
            return false;
        std::uint64_t next = std::uint64_t{root.First} + root.Count;
        for (std::uint32_t k = root.First; k < root.First + root.Count; ++k) {
            const TRec& r = Rec(k);
            if (!NodeFits(r))
                return false;
            if (r.Count == 0)
                continue;
            if (r.First != next || r.End < std::uint64_t{r.First} + r.Count || r.End > h.NodeCount)
                return false;
            next = r.End;
        }
        return next == h.NodeCount;
    }

    // A record's name and text inside their sections.
    bool NodeFits(const TRec& r) const {
        const THeader& h = Head();
        if (r.Name >= h.NameCount || std::uint64_t{r.Text} + r.TextLen > h.TextUnits)
            return false;
        const TNameRef& n = reinterpret_cast<const TNameRef*>(Base + h.NamesAt)[r.Name];
        return std::uint64_t{n.At} + n.Len <= h.NameBytes;
    }

    // The descendants of top-level record `top` form one tree within its
    // range: every record there has exactly one parent before it.
    bool ValidSubtree(std::uint32_t top) const {
        const TRec& t = Rec(top);
        std::uint64_t next = std::uint64_t{t.First} + t.Count;
        for (std::uint64_t j = t.First; j < t.End; ++j) {
            if (j >= next)
                return false; // no parent before it
            const TRec& r = Rec(static_cast<std::uint32_t>(j));
            if (!NodeFits(r))
                return false;
            if (r.Count == 0)
                continue;
            if (r.First != next || next + r.Count > t.End)
                return false;
            next += r.Count;
        }
        return next == t.End;
    }

    const char* Base;
    std::size_t Size;
};

namespace {

// The node of record `k` under `parent`, with its name and text.
TXMLTreeItem* MakeNode(const TPackImage& image, TLazyImage& lazy, TRootInfo& mem, TTree* parent,
                       std::uint32_t k, bool modified) {
    const TRec& r = image.Rec(k);
    auto* n = TNodeAccess::NewNode<TXMLTreeItem>(mem, parent);
    const std::string*& name = lazy.Names[r.Name];
    if (!name)
        name = mem.Intern(image.Name(r.Name));
    TNodeAccess::SetNamePtr(n, name);
    if (r.TextLen) {
        char16_t* text = TNodeAccess::NewText(mem, r.TextLen);
        std::memcpy(text, image.Units(r), std::size_t{r.TextLen} * 2);
        TNodeAccess::Text(n) = text;
    }
    TNodeAccess::SetModifiedFlag(n, modified);
    return n;
}

void ClearLazy(TTree* node) {
    std::atomic_ref<std::uint8_t>(TPackImageAccess::Flags(node))
        .fetch_and(static_cast<std::uint8_t>(~(kLazy | kLazyModified)), std::memory_order_release);
}

} // namespace

// A damaged part of an image that passed the checks at load: the part is
// taken from the file itself, read as a fresh load would. `top` is the
// record of a top-level item (its subtree is taken from the item at the
// same place), or 0 for the root (every item is taken).
// The image holds wrong records: it is removed so that the next load parses
// the pack and writes a sound one. Only the very file this tree mapped goes
// (another program may have replaced it since).
void TLazyImage::Discard() const {
    const std::string path = PackImagePath(FileName);
    struct stat st {};
    if (!path.empty() && stat(path.c_str(), &st) == 0 &&
        static_cast<std::uint64_t>(st.st_dev) == ImageDevice &&
        static_cast<std::uint64_t>(st.st_ino) == ImageInode)
        unlink(path.c_str());
}

void TLazyImage::BuildFromFile(TTree* node, std::uint32_t top, bool modified) {
    Discard();
    TXMLTreeItem fresh;
    try {
        fresh.OpenFromFile(FileName);
    } catch (const std::exception&) {
        return; // the pack itself is malformed by now: the node stays empty
    }
    const TTree* source = &fresh;
    if (top != 0) {
        const std::uint32_t index = top - Image->Rec(0).First;
        if (index >= static_cast<std::uint32_t>(fresh.GetCount()))
            return;
        source = fresh.GetItem_(static_cast<int>(index));
    }
    TRootInfo& mem = TNodeAccess::TreeInfo(node);
    struct TPair {
        TTree* Dst;
        const TTree* Src;
    };
    std::vector<TPair> stack{{node, source}};
    std::vector<TTree*> kids;
    while (!stack.empty()) {
        const TPair p = stack.back();
        stack.pop_back();
        kids.clear();
        for (int i = 0; i < p.Src->GetCount(); ++i) {
            const auto* s = static_cast<const TXMLTreeItem*>(p.Src->GetItem_(i));
            auto* n = TNodeAccess::NewNode<TXMLTreeItem>(mem, p.Dst);
            TNodeAccess::SetNamePtr(n, mem.Intern(s->GetName()));
            TNodeAccess::SetText(mem, n, s->GetText());
            TNodeAccess::SetModifiedFlag(n, modified);
            kids.push_back(n);
            if (s->GetCount())
                stack.push_back({n, s});
        }
        TNodeAccess::SetItems(mem, p.Dst, kids.data(), kids.size());
    }
}

// The root's children: the top-level items, each waiting for its own.
void TLazyImage::BuildTop(TTree* root, bool modified) {
    const TPackImage& image = *Image;
    if (!image.ValidTop()) {
        BuildFromFile(root, 0, modified);
        return;
    }
    TRootInfo& mem = TNodeAccess::TreeInfo(root);
    const TRec& r = image.Rec(0);
    std::vector<TTree*> kids;
    kids.reserve(r.Count);
    for (std::uint32_t k = r.First; k < r.First + r.Count; ++k) {
        TXMLTreeItem* n = MakeNode(image, *this, mem, root, k, modified);
        if (image.Rec(k).Count) {
            TPackImageAccess::Flags(n) |= modified ? kLazy | kLazyModified : kLazy;
            Waiting.emplace(n, k);
        }
        kids.push_back(n);
    }
    TNodeAccess::SetItems(mem, root, kids.data(), kids.size());
}

void TLazyImage::Build(TTree* node) {
    const std::lock_guard<std::mutex> guard(Lock);
    const std::uint8_t flags = TPackImageAccess::Flags(node);
    if (!(flags & kLazy))
        return; // another thread was first
    const bool modified = (flags & kLazyModified) != 0;
    if (node == Root && Image) {
        Root = nullptr;
        Names.assign(Image->Head().NameCount, nullptr);
        BuildTop(node, modified);
    }
    const auto it = Waiting.find(node);
    if (it != Waiting.end() && Image) {
        const std::uint32_t top = it->second;
        Waiting.erase(it);
        const TPackImage& image = *Image;
        TRootInfo& mem = TNodeAccess::TreeInfo(node);
        if (!image.ValidSubtree(top)) {
            BuildFromFile(node, top, modified);
            ClearLazy(node);
            return;
        }
        struct TJob {
            TTree* Node;
            std::uint32_t Rec;
        };
        std::vector<TJob> jobs{{node, top}};
        std::vector<TTree*> kids;
        while (!jobs.empty()) {
            const TJob job = jobs.back();
            jobs.pop_back();
            const TRec& r = image.Rec(job.Rec);
            kids.clear();
            for (std::uint32_t k = r.First; k < r.First + r.Count; ++k) {
                TXMLTreeItem* kid = MakeNode(image, *this, mem, job.Node, k, modified);
                kids.push_back(kid);
                if (image.Rec(k).Count)
                    jobs.push_back({kid, k});
            }
            TNodeAccess::SetItems(mem, job.Node, kids.data(), kids.size());
        }
    }
    ClearLazy(node);
    if (Waiting.empty() && !Root) {
        // Nothing needs the file any more.
        Image.reset();
        Names.clear();
        Names.shrink_to_fit();
    }
}

// The tree is walked rather than the waiting list: a waiting node that was
// deleted keeps its entry, and its memory may hold another node by now.
void TLazyImage::BuildAll(TTree* root) {
    std::vector<TTree*> stack{root};
    while (!stack.empty()) {
        TTree* n = stack.back();
        stack.pop_back();
        if (TPackImageAccess::Flags(n) & kLazy)
            Build(n);
        TTree** items = TNodeAccess::Items(n);
        stack.insert(stack.end(), items, items + TNodeAccess::Count(n));
    }
}

} // namespace detail

namespace {

using detail::TLazyImage;
using detail::TPackImage;
using detail::TPackImageAccess;

// A source modified this recently may still change within the same time
// stamp (file systems keep it at a coarse tick): its image is not written.
constexpr std::int64_t kSettleNs = 2'000'000'000;

std::string HexOf(std::uint64_t v) {
    static const char digits[] = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4)
        s[static_cast<std::size_t>(i)] = digits[v & 15];
    return s;
}

// The image is named by the pack's device and inode: the same file reached
// by any path (links, letter case, "..") has one image, found without
// resolving the path component by component. A file that takes over a freed
// inode finds an image whose stamp does not match and writes its own.
std::string ImagePathOf(const struct stat& source) {
    const std::string folder = PackImageFolder();
    if (folder.empty())
        return {};
    const std::uint64_t id[2] = {static_cast<std::uint64_t>(source.st_dev),
                                 static_cast<std::uint64_t>(source.st_ino)};
    return folder + "/" + HexOf(detail::Fnv(id, sizeof id)) + ".lxpi";
}

// Maps the image and, when it matches the source and holds together, gives
// the tree its top-level items; their subtrees wait in the image.
bool LoadImage(TXMLTreeItem& tree, const std::string& fileName, const std::string& imagePath,
               const struct stat& source) {
    const int fd = open(imagePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size < static_cast<off_t>(sizeof(detail::THeader))) {
        close(fd);
        return false;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (p == MAP_FAILED)
        return false;
    auto image = std::make_shared<const TPackImage>(static_cast<const char*>(p), size);
    if (!image->Valid(source))
        return false;

    // The root's children wait in the image like any subtree: the load does
    // no work that grows with the pack.
    const detail::THeader& h = image->Head();
    const bool waiting = image->Rec(0).Count != 0;
    if (!waiting && h.NodeCount != 1)
        return false;
    std::unique_ptr<TLazyImage> lazy;
    if (waiting) {
        lazy = std::make_unique<TLazyImage>();
        lazy->FileName = fileName;
        lazy->Root = &tree;
        lazy->ImageDevice = static_cast<std::uint64_t>(st.st_dev);
        lazy->ImageInode = static_cast<std::uint64_t>(st.st_ino);
        lazy->Image = std::move(image);
        TPackImageAccess::Flags(&tree) |= detail::kLazy;
    }
    TPackImageAccess::SetLoaded(tree, fileName,
                                {static_cast<TPackEncoding>(h.Encoding), detail::TimeNs(source),
                                 static_cast<std::size_t>(source.st_size),
                                 h.IgnoredTail == UINT64_MAX
                                     ? TXMLTreeItem::npos
                                     : static_cast<std::size_t>(h.IgnoredTail)},
                                std::move(lazy));
    return true;
}

// Lays the tree out as described in the header file and writes it through a
// temporary file in the cache folder. Any failure leaves no file behind.
void WriteImage(const TXMLTreeItem& tree, const std::string& imagePath, const struct stat& source) {
    using detail::TNameRef;
    using detail::TRec;
    std::vector<TNameRef> names;
    std::string nameBytes;
    std::u16string texts;
    // The root, the top-level items, then each top-level item's descendants
    // in breadth-first order.
    std::vector<const TXMLTreeItem*> order{&tree};
    for (int c = 0; c < tree.GetCount(); ++c)
        order.push_back(tree.Item(c));
    std::vector<TRec> recs(order.size());
    std::unordered_map<const std::string*, std::uint32_t> ids;
    const auto fill = [&](std::size_t i) {
        const TXMLTreeItem* n = order[i];
        TRec& r = recs[i];
        const std::string* name = &n->GetName();
        const auto [it, fresh] = ids.emplace(name, static_cast<std::uint32_t>(names.size()));
        if (fresh) {
            if (nameBytes.size() + name->size() > UINT32_MAX)
                return false;
            names.push_back({static_cast<std::uint32_t>(nameBytes.size()),
                             static_cast<std::uint32_t>(name->size())});
            nameBytes += *name;
        }
        r.Name = it->second;
        // The root's own text is not the file's: a read never sets it.
        const TTextView text = i == 0 ? TTextView() : n->GetText();
        if (texts.size() + text.size() > UINT32_MAX)
            return false;
        r.Text = static_cast<std::uint32_t>(texts.size());
        r.TextLen = static_cast<std::uint32_t>(text.size());
        texts.append(text);
        r.Count = static_cast<std::uint32_t>(n->GetCount());
        return true;
    };
    const auto children = [&](std::size_t i) {
        recs[i].First = recs[i].Count ? static_cast<std::uint32_t>(order.size()) : 0;
        for (int c = 0; c < order[i]->GetCount(); ++c) {
            order.push_back(order[i]->Item(c));
            recs.emplace_back();
        }
        return order.size() < detail::kNone;
    };
    if (!fill(0))
        return;
    recs[0].First = 1;
    for (std::size_t t = 1; t <= static_cast<std::size_t>(tree.GetCount()); ++t) {
        if (!fill(t))
            return;
        const std::size_t begin = order.size();
        if (!children(t))
            return;
        for (std::size_t i = begin; i < order.size(); ++i)
            if (!fill(i) || !children(i))
                return;
        recs[t].End = static_cast<std::uint32_t>(order.size());
    }

    detail::THeader h{};
    std::memcpy(h.Magic, detail::kMagic, sizeof h.Magic);
    h.Version = detail::kVersion;
    h.HeaderBytes = sizeof h;
    h.SourceSize = static_cast<std::uint64_t>(source.st_size);
    h.SourceTimeNs = detail::TimeNs(source);
    h.SourceInode = static_cast<std::uint64_t>(source.st_ino);
    h.SourceDevice = static_cast<std::uint64_t>(source.st_dev);
    const std::size_t tail = tree.GetIgnoredTailOffset();
    h.IgnoredTail = tail == TXMLTreeItem::npos ? UINT64_MAX : tail;
    h.CodePage = platform::AnsiCodePageNumber();
    h.Encoding = static_cast<std::uint8_t>(tree.GetEncoding());
    h.Separator = static_cast<std::uint8_t>(tree.GetTreeSeparator());
    h.KeepSystem = tree.GetKeepSystemItems() ? 1 : 0;
    h.NodeCount = static_cast<std::uint32_t>(recs.size());
    h.NameCount = static_cast<std::uint32_t>(names.size());
    h.NodesAt = sizeof h;
    h.NamesAt = detail::Pad8(h.NodesAt + recs.size() * sizeof(TRec));
    h.NameBytesAt = detail::Pad8(h.NamesAt + names.size() * sizeof(TNameRef));
    h.NameBytes = nameBytes.size();
    h.TextsAt = detail::Pad8(h.NameBytesAt + nameBytes.size());
    h.TextUnits = texts.size();
    h.FileBytes = detail::Pad8(h.TextsAt + texts.size() * 2);
    h.Check = detail::HeaderCheck(h);

    std::string out(h.FileBytes, '\0');
    std::memcpy(out.data(), &h, sizeof h);
    std::memcpy(out.data() + h.NodesAt, recs.data(), recs.size() * sizeof(TRec));
    std::memcpy(out.data() + h.NamesAt, names.data(), names.size() * sizeof(TNameRef));
    std::memcpy(out.data() + h.NameBytesAt, nameBytes.data(), nameBytes.size());
    std::memcpy(out.data() + h.TextsAt, texts.data(), texts.size() * 2);

    const std::string folder = imagePath.substr(0, imagePath.rfind('/'));
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string tmp = folder + "/.image.XXXXXX";
    const int fd = mkstemp(tmp.data());
    if (fd < 0)
        return;
    bool ok = true;
    for (std::size_t done = 0; ok && done < out.size();) {
        const ssize_t n = write(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tmp.c_str(), imagePath.c_str()) != 0)
        unlink(tmp.c_str());
}

} // namespace

std::string PackImageFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    std::string base;
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return {};
        base = std::string(home) + "/.cache";
    }
    return base + "/glotrix/packs";
}

std::string PackImagePath(const std::string& fileName) {
    struct stat source {};
    if (stat(fileName.c_str(), &source) != 0 || !S_ISREG(source.st_mode))
        return {};
    return ImagePathOf(source);
}

bool OpenPackCached(TXMLTreeItem& tree, const std::string& fileName, bool* fromImage) {
    if (fromImage)
        *fromImage = false;
    struct stat source {};
    const bool eligible = std::endian::native == std::endian::little && !tree.GetParent() &&
                          tree.GetCount() == 0 && tree.GetTreeSeparator() == '_' &&
                          tree.GetKeepSystemItems();
    if (!eligible || stat(fileName.c_str(), &source) != 0 || !S_ISREG(source.st_mode) ||
        source.st_size == 0)
        return tree.OpenFromFile(fileName);
    const std::string imagePath = ImagePathOf(source);
    if (!imagePath.empty() && LoadImage(tree, fileName, imagePath, source)) {
        if (fromImage)
            *fromImage = true;
        return true;
    }
    const bool read = tree.OpenFromFile(fileName); // a malformed file throws as ever
    struct stat after {};
    if (read && !imagePath.empty() && stat(fileName.c_str(), &after) == 0 &&
        detail::SameStamp(source, after) && platform::Now() - detail::TimeNs(source) >= kSettleNs) {
        try {
            WriteImage(tree, imagePath, source);
        } catch (const std::exception&) {
            // No image this time: the next read parses the file again.
        }
    }
    return read;
}

} // namespace lx
