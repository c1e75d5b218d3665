// TXMLApp, TXMLIDEApp: pack folder, packs, current pack, languages menu.
#include "uLexivane.h"

#include "engine/uFindStrUtilsPro.h"
#include "engine/uPackImage.h"
#include "host/uHost.h"
#include "host/uHostUI.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Locales.h"
#include "platform/Paths.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QTranslator>

#include <cstdio>
#include <map>

namespace lx {

namespace {

// The name with its extension replaced by ".lng", upper-cased.
std::string PackNameOf(const std::string& value) {
    std::string name = platform::ToNativeSeparators(value);
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return platform::UpperCaseAscii(name + ".lng");
}

} // namespace

TXMLApp::TXMLApp(QWidget* parent) : TLXComponent(parent), FLanguages(new QObject(this)) {
    // At run time the component is the application's from its creation on:
    // a dialog shown before the main window (a login) asks it for the pack.
    if (!IsDesigning()) {
        XMLAppServer().SetApp(this);
        return;
    }
    TXMLAppServer& server = XMLAppServer();
    std::string unit;
    const std::string myUnit = DesignServices().GetUnitFileName(this);
    if (server.XMLAppExistsInProject(unit) && !server.App() &&
        !platform::SameTextAscii(unit, myUnit) && DesignServices().GetModuleOwn(unit) == 0)
        throw ELXError(rsXMLAppExists);
    RefreshPacks();
    server.SetApp(this);
    if (!platform::SameTextAscii(unit, myUnit))
        WriteEmbeddedData(false, false);
}

TXMLApp::~TXMLApp() {
    if (TXMLAppServer* s = XMLAppServerIfAlive())
        if (s->App() == this)
            s->SetApp(nullptr);
}

void TXMLApp::WriteEmbeddedData(bool forceWrite, bool fullPath) {
    XMLAppServer().WriteResData(true, FForcedUseXMLApp, forceWrite,
                                DesignServices().GetUnitFileName(this), FPackFolder,
                                fullPath ? GetCurrentPackPath() : GetCurrentPack());
}

void TXMLApp::SetForcedUseXMLApp(bool value) {
    if (value == FForcedUseXMLApp)
        return;
    FForcedUseXMLApp = value;
    if (!IsLoading())
        WriteEmbeddedData(true, false);
}

void TXMLApp::SetPackFolder(const std::string& value) {
    FPackFolder = value.empty() ? std::string("\\") : value;
    RefreshPacks();
    if (!IsLoading() && !IsReading())
        WriteEmbeddedData(false, true);
}

std::string TXMLApp::GetCompletePackFolder() const {
    return ResolvePackFolder(FPackFolder);
}

void TXMLApp::RefreshPacks() {
    FPacks.clear();
    FListing = {};
    if (FPackFolder.empty())
        return;
    const std::string folder = GetCompletePackFolder();
    // The folder's time is taken before it is listed: a pack added while it
    // is listed leaves a newer time, and the next switch lists it again.
    const auto folderTime = platform::GetFileTime(folder);
    const platform::TFileTime listedAt = platform::Now();
    FPacks = platform::ListFilesWithExtension(folder, ".lng");
    if (folderTime)
        FListing = {true, folder, *folderTime, listedAt};
}

// Adding, removing or renaming a file in a folder changes the folder's time.
// A file system's clock ticks coarsely (a few milliseconds, seconds on some),
// so a listing made within the same tick as the folder's last change is not
// trusted: the folder is listed again until it has been still for a while.
void TXMLApp::RefreshPacksIfChanged() {
    constexpr platform::TFileTime kStill = 2'000'000'000; // ns
    if (FListing.Valid && !FPackFolder.empty()) {
        const std::string folder = GetCompletePackFolder();
        const auto folderTime = platform::GetFileTime(folder);
        if (folderTime && folder == FListing.Folder && *folderTime == FListing.FolderTime &&
            *folderTime <= FListing.ListedAt - kStill)
            return;
    }
    RefreshPacks();
}

std::string TXMLApp::GetPack(int index) const {
    if (index < 0 || index >= GetPacksCount())
        return {};
    return FPacks[static_cast<std::size_t>(index)];
}

std::string TXMLApp::GetPackPath(int index) const {
    const std::string pack = GetPack(index);
    return pack.empty() ? std::string() : GetCompletePackFolder() + pack;
}

// On a file system that tells letter cases apart, the folder's own spelling
// is the one that opens the file.
std::string TXMLApp::GetCurrentPack() const {
    if (FPacks.empty())
        return {};
    for (const auto& p : FPacks)
        if (platform::SameTextAscii(p, FCurrentPackName))
            return p;
    return FPacks.front();
}

std::string TXMLApp::GetCurrentPackPath() const {
    const std::string pack = GetCurrentPack();
    return pack.empty() ? std::string() : GetCompletePackFolder() + pack;
}

bool TXMLApp::SetCurrentPack(const std::string& value) {
    const std::string name = PackNameOf(value);
    if (IsLoading()) {
        FCurrentPackName = name;
        return false;
    }
    // The pack file's state is read once for the check, the apply and the
    // events that follow.
    const TXMLAppServer::TLookupPass pass(XMLAppServer());
    RefreshPacksIfChanged();
    std::string spelling;
    for (const auto& p : FPacks)
        if (platform::SameTextAscii(p, name))
            spelling = p;
    if (!spelling.empty() && platform::SameTextAscii(spelling, FCurrentPackName) &&
        GetCurrentPack() == spelling)
        return false;
    // A pack that cannot be read is refused before anything changes: it would
    // be remembered and fail at every start.
    if (!spelling.empty() && !IsDesigning()) {
        const std::string path = GetCompletePackFolder() + spelling;
        try {
            XMLAppServer().GetXMLData(path);
        } catch (const EXMLParseError& e) {
            host::HostUI().ShowError(
                QString::fromLatin1(rsCannotReadPack)
                    .arg(QString::fromStdString(path), QString::fromUtf8(e.what()))
                    .arg(e.Offset()));
            return false;
        } catch (const std::exception& e) {
            host::HostUI().ShowError(
                QString::fromLatin1(rsCannotReadPack)
                    .arg(QString::fromStdString(path), QString::fromUtf8(e.what()))
                    .arg(0));
            return false;
        }
    }
    FCurrentPackName = name;
    WriteEmbeddedData(true, false);
    if (GetActive() && !IsDesigning())
        LoadLanguage();
    if (IsDesigning())
        XMLAppServer().UpdatePreviewedForms(FForcedUseXMLApp);
    return true;
}

namespace {

// The English name of a language without its region, trimmed; made once per
// locale identifier (the ICU lookup costs more than a whole switch's own work).
const std::string& TrimmedLanguageName(unsigned lcid) {
    static std::map<unsigned, std::string> names;
    auto it = names.find(lcid);
    if (it == names.end()) {
        std::string name =
            ReplaceBetween("(", ")", "", platform::EnglishDisplayNameOfLCID(lcid), true);
        const auto b = name.find_first_not_of(' ');
        name = b == std::string::npos ? std::string()
                                      : name.substr(b, name.find_last_not_of(' ') - b + 1);
        it = names.emplace(lcid, std::move(name)).first;
    }
    return it->second;
}
} // namespace

std::string TXMLApp::PackDisplayName(const std::string& fileName) {
    if (!platform::FileExists(fileName))
        return {};
    std::string name;
    try {
        TXMLTreeItem tree;
        OpenPackCached(tree, fileName); // only the SYSTEM part is built
        if (const unsigned lcid = tree.GetLCID())
            name = TrimmedLanguageName(lcid);
    } catch (const std::exception&) {
        name.clear(); // a malformed pack is listed under its file name
    }
    if (name.empty()) {
        const auto slash = fileName.find_last_of("/\\");
        name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    }
    return name;
}

void TXMLApp::LoadLanguage() {
    LoadAndApply(GetCurrentPackPath());
}

bool TXMLApp::ApplyTree(TXMLTreeItem* tree) {
    XMLAppServer().ApplyPackToAll(tree ? tree->GetFileName() : std::string(), FForcedUseXMLApp);
    return true;
}

void TXMLApp::Loaded() {
    RefreshPacks();
    XMLAppServer().SetApp(this);
    DetectLanguage();
    if (IsDesigning()) {
        std::string unit;
        XMLAppServer().XMLAppExistsInProject(unit);
        if (!platform::SameTextAscii(unit, DesignServices().GetUnitFileName(this)))
            WriteEmbeddedData(false, false);
    }
}

// --- TXMLIDEApp --------------------------------------------------------------

TXMLIDEApp::TXMLIDEApp(QWidget* parent) : TXMLApp(parent) {}

void TXMLIDEApp::SetLanguagesMenuItem(QMenu* menu) {
    if (menu == FMenu)
        return;
    if (FMenu && !IsDesigning())
        FMenu->clear();
    FMenu = menu; // a QPointer: a destroyed menu resets it
    if (FMenu && !IsDesigning() && !IsLoading())
        BuildLanguagesMenu();
}

void TXMLIDEApp::BuildLanguagesMenu() {
    if (!FMenu)
        return;
    FMenu->clear();
    for (QActionGroup* g :
         FMenu->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly))
        delete g;
    if (GetPacksCount() == 0) {
        // Say why the menu is empty rather than leave it silently so.
        const QString folder = QString::fromStdString(GetCompletePackFolder());
        const QString text = (platform::DirectoryExists(GetCompletePackFolder())
                                  ? QString::fromLatin1(rsNoPacks)
                                  : QString::fromLatin1(rsNoPackFolder))
                                 .arg(folder);
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        QAction* none = FMenu->addAction(text);
        none->setObjectName(QStringLiteral("mi_lng_none"));
        none->setEnabled(false);
        return;
    }
    auto* group = new QActionGroup(FMenu);
    group->setExclusive(true);
    const std::string current = GetCurrentPack();
    for (int i = 0; i < GetPacksCount(); ++i) {
        const std::string caption = PackDisplayName(GetPackPath(i));
        if (caption.empty())
            continue;
        auto* item = new QAction(QString::fromStdString(caption), FMenu);
        item->setObjectName(QStringLiteral("mi_lng_%1").arg(i));
        item->setData(i);
        item->setCheckable(true);
        item->setActionGroup(group);
        item->setChecked(platform::SameTextAscii(GetPack(i), current));
        connect(item, &QAction::triggered, this, [this, item] { MenuItemClicked(item); });
        FMenu->addAction(item);
    }
}

void TXMLIDEApp::MenuItemClicked(QAction* item) {
    if (!item->objectName().startsWith(QLatin1String("mi_lng_")))
        return;
    const int tag = item->data().toInt();
    if (tag >= 0 && tag < GetPacksCount())
        SetCurrentPack(Packs()[static_cast<std::size_t>(tag)]);
    // The item of the pack that is current now: the clicked one, or the
    // previous one when the switch was refused.
    const std::string current = GetCurrentPack();
    for (QAction* a : FMenu ? FMenu->actions() : QList<QAction*>())
        if (a->objectName().startsWith(QLatin1String("mi_lng_")) && a->isCheckable())
            a->setChecked(platform::SameTextAscii(GetPack(a->data().toInt()), current));
}

void TXMLIDEApp::LoadLanguage() {
    TXMLApp::LoadLanguage();
    FireAppLangChanged();
    FFirstAnnounced = true;
    FireLanguageApplied(false);
}

bool TXMLIDEApp::SetCurrentPack(const std::string& value) {
    return TXMLApp::SetCurrentPack(value);
}

namespace {

// The locale identifier of the current pack and its language's name.
void CurrentLanguage(const std::string& path, unsigned& lcid, std::string& name) {
    lcid = 0;
    try {
        if (TXMLTreeItem* tree = XMLAppServer().GetXMLData(path))
            lcid = tree->GetLCID();
    } catch (const std::exception&) {
        lcid = 0;
    }
    name.clear();
    if (lcid)
        name = TrimmedLanguageName(lcid);
}

} // namespace

void TXMLIDEApp::FireAppLangChanged() {
    const std::string path = GetCurrentPackPath();
    unsigned lcid = 0;
    std::string name;
    CurrentLanguage(path, lcid, name);
    if (OnAppLangChanged)
        OnAppLangChanged(this, lcid, path, name);
    emit AppLangChanged(lcid, QString::fromStdString(path), QString::fromStdString(name));
}

namespace {

QPointer<QTranslator> gQtTranslator;
// Qt's translations of each locale met so far, loaded once: switching back
// and forth reads no file again. Null for a locale Qt has none for.
struct TQtTranslation {
    QPointer<QTranslator> Translator; // owned by the application object
    bool Missing = false;
};
std::map<std::string, TQtTranslation> gQtTranslations;

// A pack's locale as Qt knows it, found once per locale identifier.
struct TPackLocale {
    std::string Name; // empty: ICU knows no locale of that identifier
    Qt::LayoutDirection Direction = Qt::LeftToRight;
};
const TPackLocale& PackLocaleOf(unsigned lcid) {
    static std::map<unsigned, TPackLocale> locales;
    auto it = locales.find(lcid);
    if (it == locales.end()) {
        TPackLocale l;
        l.Name = platform::LocaleNameOfLCID(lcid);
        if (!l.Name.empty())
            l.Direction = QLocale(QString::fromStdString(l.Name)).textDirection();
        it = locales.emplace(lcid, std::move(l)).first;
    }
    return it->second;
}

// The program follows the pack's locale.
// Qt's own texts (standard buttons, its dialogs) in the language of the pack:
// the translations Qt ships for that locale replace those of the previous
// pack. A language Qt has none for (English) gets Qt's own texts back.
void FollowLocaleOfPack(unsigned lcid) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !lcid)
        return;
    const TPackLocale& packLocale = PackLocaleOf(lcid);
    const std::string& localeName = packLocale.Name;
    if (localeName.empty())
        return;
    TQtTranslation& known = gQtTranslations[localeName];
    if (!known.Missing && !known.Translator) {
        const QLocale locale(QString::fromStdString(localeName));
        auto* translator = new QTranslator(app);
        if (translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            known.Translator = translator;
        } else {
            delete translator;
            known.Missing = true;
        }
    }
    QTranslator* wanted = known.Translator;
    if (wanted != gQtTranslator) {
        if (gQtTranslator)
            QCoreApplication::removeTranslator(gQtTranslator);
        if (wanted)
            QCoreApplication::installTranslator(wanted);
        gQtTranslator = wanted;
    }
    // Arabic, Hebrew, Persian: the whole program's layout turns around, and
    // back with a language written left to right.
    if (qobject_cast<QGuiApplication*>(app) &&
        QGuiApplication::layoutDirection() != packLocale.Direction)
        QGuiApplication::setLayoutDirection(packLocale.Direction);
}

} // namespace

void TXMLIDEApp::FireLanguageApplied(bool first) {
    const std::string path = GetCurrentPackPath();
    if (path.empty())
        return; // no pack, nothing applied
    unsigned lcid = 0;
    std::string name;
    CurrentLanguage(path, lcid, name);
    FollowLocaleOfPack(lcid);
    if (OnLanguageApplied)
        OnLanguageApplied(this, lcid, path, name, first);
    emit LanguageApplied(lcid, QString::fromStdString(path), QString::fromStdString(name), first);
}

void TXMLIDEApp::AnnounceFirstLanguage() {
    if (FFirstAnnounced || IsDesigning() || !GetActive())
        return;
    FFirstAnnounced = true;
    FireLanguageApplied(true);
}

void TXMLIDEApp::DetectLanguage() {
    if (!OnDetectIDELang)
        return;
    int index = -1;
    bool handled = true;
    OnDetectIDELang(this, Packs(), index, handled);
    if (handled && index >= 0 && index < GetPacksCount())
        SetCurrentPack(Packs()[static_cast<std::size_t>(index)]);
}

void TXMLIDEApp::Loaded() {
    if (!FMenu && !FMenuName.isEmpty())
        if (QWidget* w = window())
            FMenu = w->findChild<QMenu*>(FMenuName);
    TXMLApp::Loaded();
    if (!IsDesigning())
        BuildLanguagesMenu();
}

} // namespace lx
