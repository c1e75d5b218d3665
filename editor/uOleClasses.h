#pragma once
// Document classes: the editors a translator can open a long text in. A class
// is keyed in the registry as an OLE class is on its home platform:
//   SOFTWARE\Classes\CLSID\{GUID}                      @ = the class's name
//   SOFTWARE\Classes\CLSID\{GUID}\ProgID               @ = "Vendor.Document.1"
//   SOFTWARE\Classes\CLSID\{GUID}\VersionIndependentProgID  @ = "Vendor.Document"
//   SOFTWARE\Classes\CLSID\{GUID}\DefaultIcon          @ = "icon file,index"
//   SOFTWARE\Classes\CLSID\{GUID}\LocalServer32        @ = "program args %1"
//   SOFTWARE\Classes\CLSID\{GUID}\DefaultExtension     @ = ".txt" or ".html"
//   SOFTWARE\Classes\<ProgID>\CLSID                    @ = {GUID}
// ("@" is a key's unnamed default value.) A class with a LocalServer32
// command line is a program that edits a file; any other is created in the
// editor's own process by the class factory registered for its identifier.
// The editor's own two classes are known without being in the registry.

#include <QIcon>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lx::editor {

/// The name of a key's unnamed default value in the registry file.
inline constexpr char kDefaultValue[] = "@";

/// The identifier `text` names in registry form ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
/// hexadecimal digits in either case); nullopt for anything else.
std::optional<QUuid> ReadClassId(const std::string& text);
/// The registry form, upper-case digits in braces.
std::string ClassIdToString(const QUuid& id);

/// The class's name (the key's default value); empty for an unknown class.
std::string GetOleClassName(const QUuid& id);
/// The version-independent programmatic name, else the programmatic name.
std::string GetOleProgID(const QUuid& id);
/// The class's small icon; a null icon when it names none that loads.
QIcon GetOleClassIcon(const QUuid& id);
/// The class a programmatic name stands for (ASCII case ignored).
std::optional<QUuid> CLSIDFromProgID(const std::string& progId);
/// The command line of a class that is a program of its own (with "%1" for
/// the file); empty for a class created in the editor.
std::string GetOleLocalServer(const QUuid& id);
/// The extension of the file an external class edits: ".html" (or ".htm")
/// for a class that edits HTML, else ".txt".
std::string GetOleDocumentExtension(const QUuid& id);
/// Every class that has a name: the registered ones in key order, then the
/// editor's own unless registered.
std::vector<QUuid> KnownOleClasses();

/// An object embedded in a document editor window: a widget that holds the
/// document. Automation reaches it by name through the meta-object system.
class TOleObject : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    /// The widget that takes keys and the clipboard: the document itself.
    virtual QWidget* DocumentWidget() = 0;
    /// The language of the text (a locale name such as "ru_RU"), for spell
    /// checking; empty for none.
    virtual void SetLanguage(const QString& locale) { (void)locale; }
};

using TOleFactory = std::function<TOleObject*(QWidget* parent)>;
/// Makes objects of the class `id` creatable in the editor (replaces an
/// earlier factory of the same class).
void RegisterOleFactory(const QUuid& id, TOleFactory factory);
/// A new object of the class, or null when no factory makes it.
TOleObject* CreateOleObject(const QUuid& id, QWidget* parent);

/// The editor's own classes: a rich-text document ("WordPad.Document.1",
/// reached through the clipboard) and a word-processor document
/// ("Word.Document", reached through automation).
QUuid RichTextDocumentClass();
QUuid WordDocumentClass();
/// Writes the keys of the editor's own classes into the registry; false when
/// the registry cannot be written.
bool RegisterDocumentClasses();
/// Removes them again.
void UnregisterDocumentClasses();

} // namespace lx::editor
