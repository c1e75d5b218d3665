// TTree: structure, lookups and editing of the item tree.
#include "uEngine.h"
#include "uTreeStore.h"

#include "platform/Text.h"

#include <algorithm>
#include <functional>

namespace lx {

namespace {

bool SameName(std::string_view a, std::string_view b) {
    return platform::SameTextAscii(a, b);
}

} // namespace

using detail::TNodeAccess;
using detail::TRootInfo;

namespace {

// A node that may leave its tree takes its subtree out of the tree's image
// first: the image stays with the tree. A whole tree attached elsewhere
// loses its root and with it the image.
void BuildBeforeMove(TTree* item) {
    if (TNodeAccess::IsMemRoot(item))
        detail::BuildAllLazy(item);
    else
        item->GetCount();
}

} // namespace

static_assert(sizeof(TTree) % 8 == 0 && sizeof(TXMLTreeItem) % 8 == 0);

TTree::TTree() : FName(&detail::EmptyName()) {}

TTree::TTree(TTree* parent)
    : FUp(reinterpret_cast<std::uintptr_t>(parent)), FName(&detail::EmptyName()) {}

// A whole tree going away frees its stores with its root info; only nodes
// made with new are visited. A node destroyed inside a tree that lives on
// gives its subtree's blocks back to that tree.
TTree::~TTree() {
    const bool memRoot = TNodeAccess::IsMemRoot(this);
    TRootInfo* info = memRoot ? TNodeAccess::InfoOf(this) : nullptr;
    if (FCount || FItems) {
        const auto sink = TNodeAccess::SinkFor(this);
        TNodeAccess::DropChildren(this, sink.get(), !memRoot || !info || info->HasHeapNodes);
        if (FItems && sink)
            sink->Give(reinterpret_cast<char*>(FItems) - 8,
                       TNodeAccess::ItemsBytes(TNodeAccess::Capacity(this)));
    }
    // A node in blocks keeps its info until its memory is dealt with (operator delete).
    if (memRoot && !(FFlags & detail::kInBlocks))
        delete info;
}

void* TTree::operator new(std::size_t size) {
    return ::operator new(size);
}

void TTree::operator delete(void* p) noexcept {
    ::operator delete(p);
}

void TTree::operator delete(TTree* p, std::destroying_delete_t) noexcept {
    if (!(p->FFlags & detail::kInBlocks)) {
        p->~TTree();
        ::operator delete(p);
        return;
    }
    const std::size_t bytes =
        (p->FFlags & detail::kPackNode) ? sizeof(TXMLTreeItem) : sizeof(TTree);
    const auto sink = TNodeAccess::SinkFor(p);
    TRootInfo* info = TNodeAccess::InfoOf(p);
    p->~TTree();
    if (sink)
        sink->Give(p, bytes);
    delete info; // may free the store p lies in
}

TTree* TTree::FormerParent() const {
    const TRootInfo* info = TNodeAccess::InfoOf(this);
    return info ? info->FormerParent : nullptr;
}

void TTree::DestroyChildren() {
    // Children not built yet are simply never built.
    if (IsLazy())
        std::atomic_ref<std::uint8_t>(FFlags).fetch_and(
            static_cast<std::uint8_t>(~(detail::kLazy | detail::kLazyModified)));
    if (!FCount)
        return;
    TRootInfo& mem = TNodeAccess::TreeInfo(this);
    TNodeAccess::DropChildren(this, mem.Free.get(), true);
}

TTree* TTree::CreateItem(TTree* parent) {
    if (!parent)
        return new TTree();
    return TNodeAccess::NewNode<TTree>(TNodeAccess::TreeInfo(parent), parent);
}

TTree* TTree::FindChild(std::string_view name) const {
    EnsureBuilt();
    for (std::uint32_t i = 0; i < FCount; ++i)
        if (SameName(*FItems[i]->FName, name))
            return FItems[i];
    return nullptr;
}

int TTree::IndexOfChild(const TTree* child) const {
    EnsureBuilt();
    for (std::uint32_t i = 0; i < FCount; ++i)
        if (FItems[i] == child)
            return static_cast<int>(i);
    return -1;
}

int TTree::GetItemsCount(bool recursive) const {
    if (!recursive)
        return GetCount();
    int n = 0;
    ForEach([&n](TTree*) { ++n; });
    return n;
}

TTree* TTree::GetItemByGlobalIndex(int index) const {
    if (index < 0)
        return nullptr;
    const TTree* node = this;
    for (;;) {
        node->EnsureBuilt();
        bool descended = false;
        for (std::uint32_t i = 0; i < node->FCount; ++i) {
            TTree* child = node->FItems[i];
            if (index == 0)
                return child;
            const int n = child->GetItemsCount(true);
            if (n >= index) {
                node = child;
                index -= 1;
                descended = true;
                break;
            }
            index -= n + 1;
        }
        if (!descended)
            return nullptr;
    }
}

std::string TTree::GetFullName() const {
    if (!GetParent())
        return GetName();
    std::vector<const TTree*> chain;
    for (const TTree* n = this; n->GetParent(); n = n->GetParent())
        chain.push_back(n);
    const char sep = GetTreeSeparator();
    std::string r;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!r.empty() || it != chain.rbegin())
            r += sep;
        r += (*it)->GetName();
    }
    return r;
}

const std::vector<std::string>& TTree::GetPathNames() {
    std::vector<std::string>& names = TNodeAccess::TreeInfo(this).PathNames[this];
    names.clear();
    for (const TTree* n = this; n->GetParent(); n = n->GetParent())
        names.push_back(n->GetName());
    std::reverse(names.begin(), names.end());
    return names;
}

TTree* TTree::GetRoot() const {
    const TTree* n = this;
    while (const TTree* p = n->GetParent())
        n = p;
    return const_cast<TTree*>(n);
}

int TTree::GetLevel() const {
    int level = 0;
    for (const TTree* n = GetParent(); n; n = n->GetParent())
        ++level;
    return level;
}

char TTree::GetTreeSeparator() const {
    const TRootInfo* info = TNodeAccess::InfoOf(GetRoot());
    return info ? info->Separator : '_';
}

void TTree::SetTreeSeparator(char sep) {
    TNodeAccess::Info(GetRoot()).Separator = sep;
}

// A leading '/' is refused too: the writer would produce an end tag, and the
// item would vanish on the next read.
bool TTree::IsValidName(std::string_view name) const {
    if (name.empty() || name[0] == '/')
        return false;
    const char sep = GetTreeSeparator();
    for (char c : name)
        if (c == '<' || c == '>' || c == sep)
            return false;
    return true;
}

void TTree::SetName(const std::string& newName) {
    if (newName == *FName)
        return;
    TTree* parent = GetParent();
    if (parent && (parent->FindChild(newName) || !IsValidName(newName)))
        throw EBadItemName();
    FName = TNodeAccess::TreeInfo(this).Intern(newName);
    if (parent)
        FModified = true;
}

std::string TTree::GetNewItemName() const {
    for (unsigned long n = 1;; ++n) {
        std::string candidate = std::string(sNewItem) + std::to_string(n);
        if (!FindChild(candidate))
            return candidate;
    }
}

TTree* TTree::AddItem(const std::string& name, TTree* item) {
    if (TTree* existing = FindChild(name))
        return existing;
    if (!item)
        item = CreateItem(this);
    else
        BuildBeforeMove(item);
    TNodeAccess::Attach(this, item);
    item->FName = TNodeAccess::TreeInfo(this).Intern(name);
    item->FModified = true;
    return item;
}

std::vector<std::string> TTree::SplitPath(std::string_view fullName, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < fullName.size(); ++i)
        if (fullName[i] == sep) {
            parts.emplace_back(fullName.substr(start, i - start));
            start = i + 1;
        }
    if (start < fullName.size())
        parts.emplace_back(fullName.substr(start));
    return parts;
}

TTree* TTree::AddGlobalItem(const std::string& fullName, TTree* item) {
    TTree* root = GetRoot();
    if (fullName.empty())
        return nullptr;
    const auto parts = SplitPath(fullName, root->GetTreeSeparator());
    TTree* node = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (TTree* c = node->FindChild(parts[i])) {
            node = c;
            continue;
        }
        node = node->AddItem(parts[i], i + 1 == parts.size() ? item : nullptr);
    }
    return node;
}

TTree* TTree::GetItem_F(std::string_view fullName) const {
    return GetRoot()->FindRelative(fullName);
}

TTree* TTree::FindRelative(std::string_view path) const {
    const char sep = GetTreeSeparator();
    const TTree* node = this;
    while (!path.empty()) {
        const auto p = path.find(sep);
        const std::string_view head = path.substr(0, p);
        path = p == std::string_view::npos ? std::string_view() : path.substr(p + 1);
        node = node->FindChild(head);
        if (!node)
            return nullptr;
    }
    return const_cast<TTree*>(node);
}

TTree* TTree::FindInSubtree(std::string_view fullName) const {
    const std::string t = GetFullName();
    if (fullName == t)
        return const_cast<TTree*>(this);
    if (fullName.size() < t.size() + 2 || fullName[t.size()] != GetTreeSeparator() ||
        fullName.substr(0, t.size()) != t)
        return nullptr;
    return FindRelative(fullName.substr(t.size() + 1));
}

// The node keeps reporting its parent, as callers expect, but its memory now
// stands on its own: it keeps the stores it uses alive, and its blocks go back
// to the tree it left when it is deleted while that tree lives.
void TTree::Delete() {
    TTree* parent = GetParent();
    if (!parent)
        return;
    EnsureBuilt(); // a detached node no longer reaches its tree's image
    if (!TNodeAccess::IsMemRoot(this)) {
        const int index = parent->IndexOfChild(this);
        if (index >= 0)
            TNodeAccess::Erase(parent, static_cast<std::uint32_t>(index));
        TRootInfo& from = TNodeAccess::TreeInfo(parent);
        auto* info = new TRootInfo;
        info->KeepStoresOf(from);
        info->Foreign = false;
        info->HasHeapNodes = from.HasHeapNodes || !(FFlags & detail::kInBlocks);
        info->FormerParent = parent;
        info->FormerFree = from.Free;
        FUp = reinterpret_cast<std::uintptr_t>(info) | 1u;
    }
    parent->FModified = true;
}

void TTree::DeleteItem(int index) {
    if (index < 0 || index >= GetCount())
        return;
    TTree* child = FItems[index];
    TNodeAccess::Erase(this, static_cast<std::uint32_t>(index));
    delete child; // its blocks go back to this tree: its parent link still leads here
    FModified = true;
}

void TTree::Clear() {
    DestroyChildren();
}

bool TTree::IsInSubtreeOf(const TTree* ancestor) const {
    for (const TTree* n = this; n; n = n->GetParent())
        if (n == ancestor)
            return true;
    return false;
}

bool TTree::MoveItem(TTree* item, TTree* newParent, const std::string& newName) {
    if (!item || !newParent || newParent->IsInSubtreeOf(item))
        return false;
    if (TTree* clash = newParent->FindChild(newName); clash && clash != item)
        return false;
    BuildBeforeMove(item);
    if (!TNodeAccess::IsMemRoot(item)) {
        TTree* parent = reinterpret_cast<TTree*>(item->FUp);
        const int index = parent->IndexOfChild(item);
        if (index >= 0)
            TNodeAccess::Erase(parent, static_cast<std::uint32_t>(index));
    }
    TNodeAccess::Attach(newParent, item);
    item->FName = TNodeAccess::TreeInfo(newParent).Intern(newName);
    item->FModified = true;
    return true;
}

bool TTree::MoveTo(TTree* target) {
    if (!target || target == this || target->IsInSubtreeOf(this))
        return false;
    return MoveItem(this, target, GetName());
}

void TTree::MoveChild(int from, int to) {
    if (from < 0 || to < 0 || from >= GetCount() || to >= GetCount() || from == to)
        return;
    if (from < to)
        std::rotate(FItems + from, FItems + from + 1, FItems + to + 1);
    else
        std::rotate(FItems + to, FItems + from, FItems + from + 1);
    FModified = true;
}

void TTree::MergeInto(TTree* target) const {
    EnsureBuilt();
    for (std::uint32_t i = 0; i < FCount; ++i) {
        const TTree* c = FItems[i];
        if (TTree* existing = target->FindChild(c->GetName())) {
            c->MergeInto(existing);
            continue;
        }
        TTree* added = target->AddItem(c->GetName());
        added->Assign(c);
    }
}

void TTree::AssignOwn(const TTree* source) {
    FName = TNodeAccess::TreeInfo(this).Intern(source->GetName());
}

// Children are appended without the name lookup of AddItem, so that siblings
// whose names differ only in letter case are both copied.
void TTree::Assign(const TTree* source) {
    if (source == this)
        return;
    DestroyChildren();
    AssignOwn(source);
    struct TPair {
        TTree* dst;
        const TTree* src;
    };
    std::vector<TPair> stack{{this, source}};
    while (!stack.empty()) {
        const TPair p = stack.back();
        stack.pop_back();
        p.src->EnsureBuilt();
        for (std::uint32_t i = 0; i < p.src->FCount; ++i) {
            const TTree* sc = p.src->FItems[i];
            TTree* dc = p.dst->CreateItem(p.dst);
            TNodeAccess::Attach(p.dst, dc);
            dc->FModified = true;
            dc->AssignOwn(sc);
            if (sc->FCount || sc->IsLazy())
                stack.push_back({dc, sc});
        }
    }
}

void TTree::DeleteDuplicates() {
    detail::BuildAllLazy(this);
    TNodeAccess::DeleteDuplicates(this, nullptr);
}

namespace detail {

namespace {

bool SameBytes(const std::string* a, const std::string* b) {
    return a == b || *a == *b;
}

} // namespace

// Exact duplicates among many siblings are found by sorting their hashes, so
// the pass allocates nothing per node.
void TNodeAccess::DeleteDuplicates(TTree* root, std::vector<TTree*>* graveyard, bool oneStore) {
    std::vector<TTree*> pending{root};
    std::vector<bool> keep;
    std::vector<std::pair<std::size_t, std::size_t>> hashed; // hash, index
    const std::hash<std::string_view> hasher;
    bool any = false;
    while (!pending.empty()) {
        TTree* node = pending.back();
        pending.pop_back();
        TTree** items = node->FItems;
        const std::size_t n = node->FCount;
        if (n > 1) {
            keep.assign(n, true);
            bool found = false;
            if (n <= 16) {
                for (std::size_t i = 0; i < n; ++i)
                    for (std::size_t j = i + 1; j < n; ++j)
                        if (oneStore ? items[i]->FName == items[j]->FName
                                     : SameBytes(items[i]->FName, items[j]->FName)) {
                            keep[i] = false;
                            found = true;
                            break;
                        }
            } else {
                hashed.clear();
                for (std::size_t i = 0; i < n; ++i)
                    hashed.emplace_back(oneStore ? reinterpret_cast<std::size_t>(items[i]->FName)
                                                 : hasher(*items[i]->FName),
                                        i);
                std::sort(hashed.begin(), hashed.end());
                for (std::size_t a = 0; a + 1 < hashed.size();) {
                    std::size_t b = a + 1;
                    while (b < hashed.size() && hashed[b].first == hashed[a].first)
                        ++b;
                    // Within one hash, every index but the last of each name goes.
                    for (std::size_t x = a; x + 1 < b; ++x)
                        for (std::size_t y = x + 1; y < b; ++y)
                            if (oneStore || SameBytes(items[hashed[x].second]->FName,
                                                      items[hashed[y].second]->FName)) {
                                keep[hashed[x].second] = false;
                                found = true;
                                break;
                            }
                    a = b;
                }
            }
            if (found) {
                any = true;
                std::size_t w = 0;
                std::vector<TTree*> gone;
                for (std::size_t i = 0; i < n; ++i) {
                    if (keep[i])
                        items[w++] = items[i];
                    else
                        gone.push_back(items[i]);
                }
                node->FCount = static_cast<std::uint32_t>(w);
                for (TTree* g : gone) {
                    if (graveyard)
                        graveyard->push_back(g);
                    else
                        delete g; // its parent link still leads into the tree
                }
            }
        }
        for (std::size_t i = node->FCount; i-- > 0;)
            if (node->FItems[i]->FCount)
                pending.push_back(node->FItems[i]);
    }
    (void)any;
}

} // namespace detail

bool TTree::ExpandSelf() {
    TTree* parent = GetParent();
    if (!parent)
        return false;
    const char sep = GetTreeSeparator();
    const std::string& name = GetName();
    if (name.find(sep) == std::string::npos)
        return false;
    const auto parts = SplitPath(name, sep);
    if (parts.size() < 2)
        return false;
    // A part starting with '/' would be written as an end tag: such a name
    // stays whole.
    for (const auto& part : parts)
        if (!part.empty() && part[0] == '/')
            return false;
    TTree* current = parent;
    bool changed = false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (TTree* c = current->FindChild(parts[i])) {
            if (i + 1 == parts.size())
                return changed; // the target exists: the node keeps its compound name
            current = c;
            continue;
        }
        changed = true;
        if (i + 1 < parts.size())
            current = current->AddItem(parts[i]);
        else
            MoveItem(this, current, parts[i]);
    }
    return changed;
}

void TTree::ExpandCompoundNames() {
    ExpandAll();
}

// Each node is expanded before its children, and children from the last to
// the first; the stack keeps that order without recursion. Most trees have no
// compound name at all: their stores hold no name with the separator.
bool TTree::ExpandAll() {
    const char sep = GetTreeSeparator();
    // The names of subtrees not built yet are not in the stores.
    detail::BuildAllLazy(this);
    if (!TNodeAccess::TreeInfo(this).AnyNameHolds(sep))
        return false;
    bool any = GetParent() && GetName().find(sep) != std::string::npos;
    if (!any)
        ForEach([&any, sep](TTree* n) {
            any = n->GetName().find(sep) != std::string::npos;
            return !any;
        });
    if (!any)
        return false;
    bool changed = false;
    std::vector<TTree*> pending{this};
    while (!pending.empty()) {
        TTree* node = pending.back();
        pending.pop_back();
        changed = node->ExpandSelf() || changed;
        pending.insert(pending.end(), node->FItems, node->FItems + node->FCount);
    }
    return changed;
}

} // namespace lx
