// The application server and the embedded language record.
#include "uLexivane.h"

#include "uPackIndex.h"

#include "engine/uPackImage.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cstring>

namespace lx {

namespace {

// Writes the length as four little-endian bytes and then the raw bytes, advancing pos past both:
// "ab" at pos 2 becomes 02 00 00 00 'a' 'b' and leaves pos at 8. It does not check the room left;
// EncodeXMLAppData checks the total before any call.
void PutText(TXMLAppDataBlock& b, std::size_t& pos, const std::string& s) {
    const auto n = static_cast<std::uint32_t>(s.size());
    for (int i = 0; i < 4; ++i)
        b[pos++] = static_cast<std::uint8_t>((n >> (8 * i)) & 0xFF);
    std::memcpy(b.data() + pos, s.data(), s.size());
    pos += s.size();
}

// Reads back what PutText wrote. When the length field or the text would run past the block, pos
// jumps to the end, so every later read in the same record also returns an empty string.
std::string GetText(const TXMLAppDataBlock& b, std::size_t& pos) {
    if (pos + 4 > b.size()) {
        pos = b.size();
        return {};
    }
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<std::uint32_t>(b[pos++]) << (8 * i);
    // The length is read as signed: a zero length, or a field of 0x80000000 or more, gives an
    // empty string, and pos stays just past the length field.
    const auto len = static_cast<std::int32_t>(n);
    if (len <= 0)
        return {};
    if (static_cast<std::size_t>(len) > b.size() - pos) {
        pos = b.size(); // a length past the record: the record is damaged
        return {};
    }
    std::string s(reinterpret_cast<const char*>(b.data() + pos), static_cast<std::size_t>(len));
    pos += static_cast<std::size_t>(len);
    return s;
}

// Set by the server's constructor and cleared by its destructor, so XMLAppServerIfAlive returns
// nullptr once the function-local static has been destroyed at shutdown instead of handing out the
// dead object.
bool gServerAlive = false;

} // namespace

TXMLAppDataBlock EncodeXMLAppData(const TXMLAppData& data) {
    // The 14 reserved bytes are the two flag bytes plus three 4-byte length prefixes, so the three
    // texts together may fill exactly the rest of the block.
    if (data.CurrentPack.size() + data.PackFolder.size() + data.UnitFileName.size() >
        kXMLAppDataSize - 14)
        throw ELXError(rsXMLAppDataTooLong);
    TXMLAppDataBlock b{};
    b[0] = data.XMLAppExists ? 1 : 0;
    b[1] = data.ForcedUseXMLApp ? 1 : 0;
    std::size_t pos = 2;
    PutText(b, pos, data.CurrentPack);
    PutText(b, pos, data.PackFolder);
    PutText(b, pos, data.UnitFileName);
    return b;
}

// An empty unit name turns XMLAppExists off whatever the flag byte says, so an all-zero block
// decodes as no application, with both flags false and all texts empty.
TXMLAppData DecodeXMLAppData(const TXMLAppDataBlock& block) {
    TXMLAppData d;
    d.XMLAppExists = block[0] != 0;
    d.ForcedUseXMLApp = block[1] != 0;
    std::size_t pos = 2;
    d.CurrentPack = GetText(block, pos);
    d.PackFolder = GetText(block, pos);
    d.UnitFileName = GetText(block, pos);
    if (d.UnitFileName.empty())
        d.XMLAppExists = false;
    return d;
}

bool SameXMLAppData(const TXMLAppData& a, const TXMLAppData& b) {
    // Flags must match exactly; the three texts are compared ignoring ASCII letter case.
    return a.XMLAppExists == b.XMLAppExists && a.ForcedUseXMLApp == b.ForcedUseXMLApp &&
           platform::SameTextAscii(a.CurrentPack, b.CurrentPack) &&
           platform::SameTextAscii(a.PackFolder, b.PackFolder) &&
           platform::SameTextAscii(a.UnitFileName, b.UnitFileName);
}

TXMLAppServer::TXMLAppServer() {
    gServerAlive = true;
}

TXMLAppServer::~TXMLAppServer() {
    gServerAlive = false;
}

TXMLAppServer& XMLAppServer() {
    static TXMLAppServer server;
    return server;
}

TXMLAppServer* XMLAppServerIfAlive() {
    return gServerAlive ? &XMLAppServer() : nullptr;
}

// Assigning the same app again does nothing; AppRemoved is only ever set, on clearing the app,
// never reset here.
void TXMLAppServer::SetApp(TXMLApp* app) {
    if (app == FApp)
        return;
    FApp = app;
    if (!app)
        AppRemoved = true;
}

void TXMLAppServer::Register(TXMLBaseClass* component) {
    // Components hosted in the IDE are never listed, so pack changes never reach them; registering
    // twice keeps one entry.
    if (component->IsHostedInIDE())
        return;
    if (std::find(FComponents.begin(), FComponents.end(), component) == FComponents.end())
        FComponents.push_back(component);
}

void TXMLAppServer::Unregister(TXMLBaseClass* component) {
    std::erase(FComponents, component);
}

// Separators become '/', doubled ones collapse, and an existing file is found
// in whatever letter case the disk has it, so names written on Windows
// ("C:\APP\LANG\RUS.LNG" style, or upper-cased pack names) reach the file.
std::string TXMLAppServer::CacheKey(const std::string& fileName) {
    std::string s = platform::ToNativeSeparators(fileName);
    std::string key;
    // The i > 1 test keeps a slash at index 1, so "//srv//x" becomes "//srv/x" while "a//b"
    // becomes "a/b".
    for (std::size_t i = 0; i < s.size(); ++i) {
        // "\\server" keeps its leading pair; elsewhere "//" becomes "/".
        if (s[i] == '/' && i > 1 && s[i - 1] == '/')
            continue;
        key += s[i];
    }
    return platform::FindPathIgnoringCase(key);
}

// Inside a lookup pass, the key and whether the file exists are worked out once per raw file name
// and reused; outside a pass nothing is remembered.
std::string TXMLAppServer::PackKey(const std::string& fileName, bool& exists) {
    if (FPassDepth > 0)
        if (const auto it = FPassKeys.find(fileName); it != FPassKeys.end()) {
            exists = it->second.second;
            return it->second.first;
        }
    std::string key = CacheKey(fileName);
    exists = !fileName.empty() && platform::FileExists(key);
    if (FPassDepth > 0)
        FPassKeys.emplace(fileName, std::pair{key, exists});
    return key;
}

TXMLTreeItem* TXMLAppServer::GetXMLData(const std::string& fileName) {
    bool exists = false;
    // Outside a pass only the key is needed; exists is not used by this method.
    const std::string key = FPassDepth > 0 ? PackKey(fileName, exists) : CacheKey(fileName);
    for (auto& rec : FCache)
        if (rec.Key == key) {
            TXMLTreeItem& tree = *rec.Data;
            // Within one pass the file is looked at once.
            if (FPassDepth > 0 && !FPassChecked.insert(key).second)
                return &tree;
            // The file is re-read only when its time on disk is newer than the tree's. Dropping
            // the index and taking a new generation tells holders of the old PackIndexOf result
            // that it no longer matches the tree.
            const auto t = platform::GetFileTime(tree.GetFileName());
            if (t && *t > tree.GetFileTime()) {
                // Re-read as a fresh read would: with '_' (so the file's own
                // SYSTEM_ENCODING is found) and from ANSI, then back to the
                // in-memory form. Re-reading with '.' and UTF8 would decode an
                // ANSI or HTML pack as UTF-8.
                tree.SetTreeSeparator('_');
                tree.SetEncoding(TPackEncoding::ANSI);
                rec.Index.reset();
                rec.Generation = ++FGeneration;
                tree.ReloadIfChanged();
                tree.SetTreeSeparator('.');
                tree.SetEncoding(TPackEncoding::UTF8);
            }
            return &tree;
        }
    // An empty name that is not already cached yields nullptr rather than an empty tree.
    if (fileName.empty())
        return nullptr;
    auto tree = std::make_unique<TXMLTreeItem>(key);
    // Through the pack's compiled image: the top-level items at once, each
    // form's part when it is first applied.
    OpenPackCached(*tree, key); // a missing file leaves the tree empty
    tree->SetTreeSeparator('.');
    tree->SetEncoding(TPackEncoding::UTF8);
    // Every new or reloaded tree takes the next value of FGeneration, so generations never repeat
    // across records.
    FCache.push_back({key, std::move(tree), nullptr, ++FGeneration});
    return FCache.back().Data.get();
}

// Builds the index on first request and keeps it until the tree is reloaded. The generation lets a
// caller tell whether an index it kept is stale. A tree not found in the cache gives nullptr.
std::shared_ptr<const TPackIndex> TXMLAppServer::PackIndexOf(const TXMLTreeItem* tree,
                                                             std::uint64_t* generation) {
    for (auto& rec : FCache)
        if (rec.Data.get() == tree) {
            if (!rec.Index)
                rec.Index = std::make_shared<const TPackIndex>(*tree);
            if (generation)
                *generation = rec.Generation;
            return rec.Index;
        }
    return nullptr;
}

// Passes nest by counting; only the outermost one, when it ends, clears the per-pass keys and
// checked files, so inner passes share what outer ones learned.
TXMLAppServer::TLookupPass::TLookupPass(TXMLAppServer& server) : FServer(server) {
    ++FServer.FPassDepth;
}

TXMLAppServer::TLookupPass::~TLookupPass() {
    if (--FServer.FPassDepth == 0) {
        FServer.FPassKeys.clear();
        FServer.FPassChecked.clear();
    }
}

void TXMLAppServer::ApplyPackToAll(const std::string& fileName, bool forced) {
    const TLookupPass pass(*this);
    // A component may go away while another applies its pack.
    const std::vector<TXMLBaseClass*> snapshot = FComponents;
    for (TXMLBaseClass* c : snapshot) {
        // Skips components unregistered by an earlier LoadAndApply in this loop, since the
        // snapshot would otherwise hand out a pointer that has left the list.
        if (std::find(FComponents.begin(), FComponents.end(), c) == FComponents.end())
            continue;
        // Only active components are applied; unless forced, only those whose status is
        // csUseXMLApp.
        if (c->GetActive() && (forced || c->GetStatus() == TXMLBaseClass::csUseXMLApp))
            c->LoadAndApply(fileName);
    }
}

void TXMLAppServer::UpdatePreviewedForms(bool forced) {
    const std::vector<TXMLBaseClass*> snapshot = FComponents;
    for (TXMLBaseClass* c : snapshot) {
        // Only form components with a preview are refreshed; other registered components are
        // passed over.
        auto* form = qobject_cast<TXMLForm*>(c);
        if (form && form->GetPreview() &&
            (forced || form->GetStatus() == TXMLBaseClass::csUseXMLApp))
            form->RefreshPreview();
    }
}

bool TXMLAppServer::ReadDataFromResource(TXMLAppData& data) {
    TXMLAppDataBlock block{};
    const bool ok = DesignServices().ReadDataFromResFile(block);
    // A failed read decodes a zeroed block, so data reads as no application with empty texts; the
    // result still reports the failure.
    if (!ok)
        block.fill(0);
    data = DecodeXMLAppData(block);
    return ok;
}

bool TXMLAppServer::XMLAppExistsInProject(std::string& unitFileName) {
    TXMLAppData d;
    const bool ok = ReadDataFromResource(d);
    // The unit name is handed back even when the read failed or the flag is off, in which case it
    // may be empty.
    unitFileName = d.UnitFileName;
    return ok && d.XMLAppExists;
}

bool TXMLAppServer::WriteResData(bool xmlAppExists, bool forcedUseXMLApp, bool forceWrite,
                                 const std::string& unitFileName, const std::string& packFolder,
                                 const std::string& currentPack) {
    TXMLAppData d{xmlAppExists, forcedUseXMLApp, currentPack, packFolder, unitFileName};
    // Encoding first makes an over-long record throw before anything is read or written. Comparing
    // the decoded form with the stored one skips a write that would change only letter case.
    const TXMLAppDataBlock block = EncodeXMLAppData(d);
    if (!forceWrite) {
        TXMLAppData stored;
        ReadDataFromResource(stored);
        if (SameXMLAppData(DecodeXMLAppData(block), stored))
            return true;
    }
    DesignServices().WriteDataToResFile(block);
    return true;
}

void TXMLAppServer::GetXMLAppPacksList(std::vector<std::string>& list) {
    list.clear();
    if (!FApp)
        return;
    for (int i = 0; i < FApp->GetPacksCount(); ++i)
        list.push_back(TXMLApp::PackDisplayName(FApp->GetPackPath(i)));
}

std::string TXMLAppServer::GetXMLAppCurrentPackFileName(std::string& fileName) {
    fileName.clear();
    if (!FApp)
        return {};
    fileName = FApp->GetCurrentPackPath();
    return TXMLApp::PackDisplayName(fileName);
}

bool TXMLAppServer::ChangeCurentLangPack(const std::string& name) {
    return FApp && FApp->SetCurrentPack(name);
}

void TXMLAppServer::WriteDataToResource(bool forceWrite) {
    if (!FApp)
        return;
    WriteResData(true, FApp->GetForcedUseXMLApp(), forceWrite,
                 DesignServices().GetUnitFileName(FApp), FApp->GetPackFolder(),
                 FApp->GetCurrentPack());
}

void TXMLAppServer::ClearDataInResource() {
    // A zeroed block decodes as no application, so later reads report none.
    DesignServices().WriteDataToResFile(TXMLAppDataBlock{});
}

} // namespace lx
