/*
 * Answers questions about document classes from the registry under HKEY_LOCAL_MACHINE, falling
 * back to a fixed table of the editor's two built-in classes so they work whether or not they were
 * ever registered. A class counts as registered as soon as its CLSID key exists; from then on the
 * identifier lookups read only that key, even for values it lacks. Objects come from a
 * process-wide factory map filled by RegisterOleFactory, with the table's create functions as the
 * fallback. RegisterDocumentClasses and UnregisterDocumentClasses write and remove the table's
 * keys in the layout the header describes.
 */
#include "uOleClasses.h"

#include "editor/uDocumentEditors.h"
#include "editor/uVars.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "runtime/uResourceString.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

#include <cstdlib>
#include <map>

namespace lx::editor {

LX_RESOURCESTRING(sRichTextDocumentName, "Документ с форматированием GlotrixEd");
LX_RESOURCESTRING(sWordDocumentName, "Документ текстового процессора GlotrixEd");

namespace {

constexpr auto HKLM = platform::TRootKey::HKEY_LOCAL_MACHINE;
// Ends in a backslash so a programmatic name can be appended directly, whereas ClassKey adds its
// own separator after kClassIds.
constexpr char kClasses[] = "SOFTWARE\\Classes\\";
constexpr char kClassIds[] = "SOFTWARE\\Classes\\CLSID";

// The editor's own classes, as they are keyed when registered.
struct TBuiltInClass {
    QUuid Id;
    const TResourceString* Name;
    const char* ProgID;
    // An empty string means the class has no version-independent name; every use tests its first
    // character.
    const char* IndependentProgID;
    // Has the same "file,index" form as a registered DefaultIcon value, so GetOleClassIcon parses
    // both the same way.
    const char* Icon;
    TOleObject* (*Create)(QWidget*);
};

// Built once, on first call; the order matters because RichTextDocumentClass and WordDocumentClass
// pick entries 0 and 1 by index.
const std::vector<TBuiltInClass>& BuiltInClasses() {
    static const std::vector<TBuiltInClass> classes = {
        {QUuid(QStringLiteral("{5B0E3C41-7D2A-4F7E-9C1D-2E8A6F4B1C01}")), &sRichTextDocumentName,
         "WordPad.Document.1", "", ":/editor/ole/richtext.xpm,0", &CreateRichTextDocument},
        {QUuid(QStringLiteral("{5B0E3C41-7D2A-4F7E-9C1D-2E8A6F4B1C02}")), &sWordDocumentName,
         "Word.Document.1", "Word.Document", ":/editor/ole/wordprocessor.xpm,0",
         &CreateWordDocument},
    };
    return classes;
}

// The pointer goes into the static table, so it stays valid for the rest of the program.
const TBuiltInClass* BuiltIn(const QUuid& id) {
    for (const auto& c : BuiltInClasses())
        if (c.Id == id)
            return &c;
    return nullptr;
}

std::string ClassKey(const QUuid& id) {
    // Uses the upper-case braced form, so the key reads like
    // "SOFTWARE\Classes\CLSID\{5B0E3C41-...-2E8A6F4B1C01}".
    return std::string(kClassIds) + "\\" + ClassIdToString(id);
}

std::string DefaultOf(const std::string& key) {
    // A missing key and a missing or empty value all give "", so callers cannot tell them apart.
    return platform::TRegistry().ReadString(HKLM, key, kDefaultValue).value_or("");
}

bool Registered(const QUuid& id) {
    return platform::TRegistry().KeyExists(HKLM, ClassKey(id));
}

// Starts empty and is filled only by RegisterOleFactory.
std::map<QUuid, TOleFactory>& Factories() {
    static std::map<QUuid, TOleFactory> factories;
    return factories;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The icon of `index` in an image file (a file of several images holds one
// per index); any other file gives the icon the desktop shows for it.
QIcon IconFromFile(const QString& file, int index) {
    if (file.isEmpty() || !QFileInfo::exists(file))
        return {};
    // canRead is true only for formats QImageReader understands; other files fall through to the
    // desktop icon.
    QImageReader reader(file);
    if (reader.canRead()) {
        // Index 0, or a negative index, reads the first image without seeking.
        if (index > 0 && !reader.jumpToImage(index))
            return {};
        const QImage image = reader.read();
        if (image.isNull())
            return {};
        return QIcon(QPixmap::fromImage(
            image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    return QFileIconProvider().icon(QFileInfo(file));
}

} // namespace

std::optional<QUuid> ReadClassId(const std::string& text) {
    // {8-4-4-4-12}
    static constexpr int kGroups[] = {8, 4, 4, 4, 12};
    // 32 hex digits and 4 dashes make 36 characters; the two braces make 38.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return std::nullopt;
    std::size_t at = 1;
    for (int g = 0; g < 5; ++g) {
        for (int i = 0; i < kGroups[g]; ++i, ++at)
            if (!IsHex(text[at]))
                return std::nullopt;
        // After each of the first four groups, `at` must land on a dash; the fifth group ends just
        // before the closing brace.
        if (g < 4 && text[at++] != '-')
            return std::nullopt;
    }
    const QUuid id(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    // QUuid gives a null id for text it cannot parse, so a null result counts as failure unless
    // the text is the nil identifier itself.
    if (id.isNull() && text != "{00000000-0000-0000-0000-000000000000}")
        return std::nullopt;
    return id;
}

std::string ClassIdToString(const QUuid& id) {
    return id.toString(QUuid::WithBraces).toUpper().toStdString();
}

std::string GetOleClassName(const QUuid& id) {
    if (Registered(id))
        return DefaultOf(ClassKey(id));
    const TBuiltInClass* own = BuiltIn(id);
    return own ? (*own->Name)().toStdString() : std::string();
}

std::string GetOleProgID(const QUuid& id) {
    if (Registered(id)) {
        const std::string independent = DefaultOf(ClassKey(id) + "\\VersionIndependentProgID");
        // Falls back to ProgID only when the version-independent value is missing or empty.
        return independent.empty() ? DefaultOf(ClassKey(id) + "\\ProgID") : independent;
    }
    const TBuiltInClass* own = BuiltIn(id);
    if (!own)
        return {};
    // The rich-text entry has no independent name, so its versioned name is returned.
    return *own->IndependentProgID ? own->IndependentProgID : own->ProgID;
}

QIcon GetOleClassIcon(const QUuid& id) {
    std::string value;
    if (Registered(id))
        value = DefaultOf(ClassKey(id) + "\\DefaultIcon");
    else if (const TBuiltInClass* own = BuiltIn(id))
        value = own->Icon;
    if (value.empty())
        return {};
    const char* programFiles = std::getenv("ProgramFiles");
    // 14 is the length of "%ProgramFiles%"; when the variable is unset, each occurrence is
    // removed.
    for (std::size_t at; (at = value.find("%ProgramFiles%")) != std::string::npos;)
        value.replace(at, 14, programFiles ? programFiles : "");
    int index = 0;
    const auto comma = value.rfind(',');
    // The last comma splits off the index, e.g. ":/editor/ole/richtext.xpm,0" gives index 0. A
    // comma at position 0, or text after it that is not a number, leaves the whole value as the
    // file name.
    if (comma != std::string::npos && comma > 0) {
        bool ok = false;
        const int n = QString::fromStdString(value.substr(comma + 1)).trimmed().toInt(&ok);
        if (ok) {
            index = n;
            value.erase(comma);
        }
    }
    // Quotes are removed only after the index is split off, so "\"C:\\a.exe\",1" becomes C:\a.exe
    // with index 1.
    std::erase(value, '"');
    if (value.rfind(":/", 0) == 0) { // an icon the editor carries
        // The function-local static runs InitEditorResources at most once, the first time a
        // resource path is met.
        static const bool registered = (InitEditorResources(), true);
        (void)registered;
    }
    return IconFromFile(QString::fromStdString(value), index);
}

std::optional<QUuid> CLSIDFromProgID(const std::string& progId) {
    if (progId.empty())
        return std::nullopt;
    // A registry mapping wins; if it is absent or unparsable, the built-in names are matched,
    // ignoring ASCII case.
    if (const auto id = ReadClassId(DefaultOf(kClasses + progId + "\\CLSID")))
        return id;
    for (const auto& own : BuiltInClasses())
        if (platform::SameTextAscii(progId, own.ProgID) ||
            (*own.IndependentProgID && platform::SameTextAscii(progId, own.IndependentProgID)))
            return own.Id;
    return std::nullopt;
}

std::string GetOleLocalServer(const QUuid& id) {
    return Registered(id) ? DefaultOf(ClassKey(id) + "\\LocalServer32") : std::string();
}

std::string GetOleDocumentExtension(const QUuid& id) {
    // "DefaultExtension" reads ".htm, HTML document (*.htm)": the extension
    // comes first.
    std::string ext = DefaultOf(ClassKey(id) + "\\DefaultExtension");
    // Keeps the text before the first comma, or all of it when there is none; an unregistered
    // class yields "" and so ".txt".
    ext = ext.substr(0, ext.find(','));
    const std::string lower = QString::fromStdString(ext).trimmed().toLower().toStdString();
    // Case and spaces are normalised first, so " .HTML " gives ".html".
    return lower == ".html" || lower == ".htm" ? lower : ".txt";
}

std::vector<QUuid> KnownOleClasses() {
    std::vector<QUuid> ids;
    // Subkeys that are not identifiers, or whose class has an empty name, are skipped.
    for (const std::string& key : platform::TRegistry().SubKeyNames(HKLM, kClassIds))
        if (const auto id = ReadClassId(key); id && !GetOleClassName(*id).empty())
            ids.push_back(*id);
    for (const auto& own : BuiltInClasses())
        if (!Registered(own.Id))
            ids.push_back(own.Id);
    return ids;
}

void RegisterOleFactory(const QUuid& id, TOleFactory factory) {
    Factories()[id] = std::move(factory);
}

TOleObject* CreateOleObject(const QUuid& id, QWidget* parent) {
    // An empty std::function in the map is skipped, and the built-in creator is used instead.
    if (const auto it = Factories().find(id); it != Factories().end() && it->second)
        return it->second(parent);
    if (const TBuiltInClass* own = BuiltIn(id))
        return own->Create(parent);
    return nullptr;
}

QUuid RichTextDocumentClass() {
    return BuiltInClasses()[0].Id;
}

QUuid WordDocumentClass() {
    return BuiltInClasses()[1].Id;
}

bool RegisterDocumentClasses() {
    platform::TRegistry reg;
    bool ok = true;
    for (const auto& own : BuiltInClasses()) {
        const std::string key = ClassKey(own.Id);
        const std::string id = ClassIdToString(own.Id);
        // `&& ok` comes after the write, so a failure does not stop later writes from being tried.
        ok = reg.WriteString(HKLM, key, kDefaultValue, (*own.Name)().toStdString()) && ok;
        ok = reg.WriteString(HKLM, key + "\\ProgID", kDefaultValue, own.ProgID) && ok;
        ok = reg.WriteString(HKLM, key + "\\DefaultIcon", kDefaultValue, own.Icon) && ok;
        ok = reg.WriteString(HKLM, kClasses + std::string(own.ProgID) + "\\CLSID", kDefaultValue,
                             id) &&
             ok;
        if (*own.IndependentProgID) {
            ok = reg.WriteString(HKLM, key + "\\VersionIndependentProgID", kDefaultValue,
                                 own.IndependentProgID) &&
                 ok;
            ok = reg.WriteString(HKLM, kClasses + std::string(own.IndependentProgID) + "\\CLSID",
                                 kDefaultValue, id) &&
                 ok;
        }
    }
    return ok;
}

void UnregisterDocumentClasses() {
    platform::TRegistry reg;
    for (const auto& own : BuiltInClasses()) {
        reg.DeleteKey(HKLM, ClassKey(own.Id));
        reg.DeleteKey(HKLM, kClasses + std::string(own.ProgID));
        if (*own.IndependentProgID)
            reg.DeleteKey(HKLM, kClasses + std::string(own.IndependentProgID));
    }
}

} // namespace lx::editor
