// lxpreview: any Qt Designer form in any language, without running its program.
#include "FitCheck.h"
#include "UiLoader.h"
#include "UiTexts.h"
#include "engine/uArrayFuncions.h"
#include "engine/uEngine.h"
#include "engine/uIni.h"
#include "engine/uPackCodec.h"
#include "engine/uReviewMarks.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Locales.h"
#include "platform/Text.h"
#include "runtime/ClassRTTI.h"
#include "runtime/host/uHost.h"
#include "runtime/host/uHostUI.h"
#include "runtime/uLexivane.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QLocale>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUiLoader>
#include <QWidget>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace lx;
namespace fs = std::filesystem;

namespace {

// main checks the combinations this text names (one form with --screenshot, --prune only with
// --update-pack, --lcid only with --save-pack, --translations with either, --screen only with
// --check-fit) after every argument has been read, and answers a bad one with status 2.
const char* kUsage =
    R"(usage: lxpreview FORM.ui... [--pack PACK.lng] [--dump] [--screenshot OUT.png]
                 [--save-pack OUT.lng [--lcid N]] [--update-pack PACK.lng... [--prune]]
                 [--check PACK.lng...] [--translations APP_xx.ts]
                 [--check-fit [--screen WxH]]

Loads Qt Designer forms, gives each a localised form component (unless it has
one), applies the pack as a running program would, and then:
  --dump              prints every localisable text as "path = value"
  --screenshot FILE   renders the form (one form only) at its designed size
                      to a PNG file; a promoted widget whose class has a .ui
                      beside the form is filled in from it
  --save-pack FILE    writes the forms' texts into a pack (created when missing,
                      UTF8, with the LCID of --lcid or of a three-letter name
                      like DEU.lng); the forms' old texts in it are replaced,
                      and each replaced text is named on standard error
  --update-pack FILE...  adds the forms' new texts to existing packs and marks
                      them for review in package.ini beside the pack; keeps
                      every translation; lists the variables no widget has any
                      more, and with --prune removes them
  --check FILE...     lists, per pack, the forms' texts that have no variable
                      and the variables no widget has; exit status 1 when any
  --translations TS   with --save-pack or --update-pack: takes the texts from a
                      Qt translation file (context = form class, source = the
                      designed text); unfinished ones are marked for review
  --check-fit         lays each form out at its designed size with the pack's
                      texts and lists, one line each as "FORM: PATH: message",
                      every widget whose text needs more room than it gets
                      (labels, buttons, group titles, tabs, header sections,
                      combo items, tool bar actions in the overflow menu) and
                      every window that must grow past its designed size or
                      past the screen (--screen, default 1366x768); exit
                      status 1 when it lists any. With --screenshot the
                      listed widgets are framed in red
A pack whose language is written right to left lays the forms out mirrored.
A text is localisable when the form stores it as a translatable <string>
(not notr="true"), as Qt's lupdate takes it.
Without an action it checks that the forms and the pack load.

exit status: 0 success, 1 failure, 2 usage error
)";

// Messages of the components go to stderr; an error makes the run fail.
class TConsoleHostUI final : public host::IHostUI {
public:
    // Set by any error message or any message starting "I/O error"; main checks it after each
    // form's components have loaded and then stops with status 1.
    bool Failed = false;
    // Every message is printed whatever its kind, and the answer is always Ok, so no component
    // waits for a user.
    host::TMsgResult Ask(host::TMsgKind kind, const QString& text, host::TMsgButtons) override {
        std::fprintf(stderr, "lxpreview: %s\n", text.toUtf8().constData());
        if (kind == host::TMsgKind::Error || text.startsWith(QLatin1String("I/O error")))
            Failed = true;
        return host::TMsgResult::Ok;
    }
    // No input can be given: returns false and leaves the value untouched.
    bool InputBox(const QString&, const QString&, QString&) override { return false; }
};

// Screen keeps its default of 1366x768 unless --screen sets it; ScreenGiven lets main refuse
// --screen without --check-fit.
struct TArgs {
    std::vector<std::string> Forms, UpdatePacks, CheckPacks;
    std::string Pack, Screenshot, SavePack, Translations;
    // 0 means no --lcid was given; the parser accepts at most eight decimal digits.
    unsigned Lcid = 0;
    bool Dump = false, Prune = false, CheckFit = false, ScreenGiven = false;
    QSize Screen{1366, 768};
};

// Returns 1 so callers can write `return Fail(...)` or `rc = Fail(...)`.
int Fail(const std::string& text) {
    std::fprintf(stderr, "lxpreview: %s\n", text.c_str());
    return 1;
}

void Note(const std::string& text) {
    std::fprintf(stderr, "lxpreview: %s\n", text.c_str());
}

// Converts to UTF-8 first and then escapes byte by byte, which never splits a character because
// UTF-8 continuation bytes never equal these ASCII codes. A label "A", newline, "B" prints as
// A\nB; the backslash is doubled so a literal backslash followed by n stays distinct.
std::string Escaped(const std::u16string& v) {
    std::string r;
    for (char c : platform::Utf16ToUtf8(v)) {
        if (c == '\r')
            r += "\\r";
        else if (c == '\n')
            r += "\\n";
        else if (c == '\t')
            r += "\\t";
        else if (c == '\\')
            r += "\\\\";
        else
            r += c;
    }
    return r;
}

// Copies the UTF-16 code units as they are; size() counts code units, so a surrogate pair stays
// two units.
std::u16string W(const QString& s) {
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

// One localisable text of a loaded form: its pack path and current value.
struct TFormText {
    // The dotted pack path, Root.Object.Prop or Root.Object.Coll.Index.Prop for an item.
    std::string Path;
    std::u16string Value;
    // Points into the owning TLoadedForm's Ui.Texts; moving the form moves that vector's buffer
    // with it, so the pointer survives the push into `forms`.
    const lxpreview::TUiText* Ui = nullptr;
};

// Lx is the form component found directly on the top widget, or one main creates when there is
// none.
struct TLoadedForm {
    std::string File;
    lxpreview::TUiForm Ui;
    std::unique_ptr<QWidget> Widget;
    TLXForm* Lx = nullptr;
    std::string Root; ///< the form's element in pack paths
    std::vector<TFormText> Texts;
};

// The pack paths of the texts the form file stores as translatable, with the
// values the widgets hold now (designed, or translated by --pack). Texts
// marked notr are left to the program; texts Qt derives from others (a spin
// box's displayed value, an action's tool tip taken from its text) are never
// stored by Designer, so they stay out as well.
void CollectTexts(TLoadedForm& f) {
    QWidget* top = f.Widget.get();
    // Both the root name and every object's path come from the same repository, so all paths of
    // one form begin with Root.
    const TFormRepository* repo = &f.Lx->GetRepository();
    f.Root = GetComponentFullName(host::THostObject(top), repo);
    // The first text for a path wins; a later <string> that maps to the same path is dropped.
    std::set<std::string> seen;
    for (const auto& t : f.Ui.Texts) {
        if (t.Notr)
            continue;
        // The root is matched by name directly, since findChild searches only the top widget's
        // descendants, never the widget itself.
        QObject* obj = t.Object == f.Ui.RootName ? top : top->findChild<QObject*>(t.Object);
        // The localisation components' own settings are no texts of the form.
        if (qobject_cast<TLXComponent*>(obj))
            continue;
        host::THostObject target;
        std::string base;
        // An object the loader did not create still gets a path, built from the root and the
        // designed object name, so its text reaches the pack.
        if (obj) {
            target = host::THostObject(obj);
            base = GetComponentFullName(target, repo);
        } else {
            base = f.Root + "." + t.Object.toStdString();
        }
        const std::string prop = t.Prop.toStdString();
        // An item's path adds the collection and index, and the item becomes the target; a missing
        // collection or an index outside it leaves the target null, so the designed text is used.
        if (!t.Coll.isEmpty()) {
            int index = t.Index;
            auto coll = obj ? host::CollectionProperty(target, t.Coll.toStdString()) : nullptr;
            // A cell's index is row-major: row 2, column 1 of a three-column table gives 2 * 3 + 1
            // = 7. Without a table widget the index is -1 and the path ends in ".-1".
            if (t.Row >= 0) {
                const auto* table = qobject_cast<QTableWidget*>(obj);
                index = table ? t.Row * table->columnCount() + t.Column : -1;
            }
            base += "." + t.Coll.toStdString() + "." + std::to_string(index);
            target = coll && index >= 0 && index < coll->Count() ? coll->Item(index)
                                                                 : host::THostObject();
        }
        TFormText ft;
        ft.Path = base + "." + prop;
        ft.Ui = &t;
        // A text the loaded widget does not have (a custom widget's property
        // the loader could not set) keeps its designed text in the pack.
        if (target.IsNull() || !GetPropText(target, prop, ft.Value))
            ft.Value = W(t.Text);
        // Keeps the order of the .ui file, minus duplicates.
        if (seen.insert(ft.Path).second)
            f.Texts.push_back(std::move(ft));
    }
}

// --- Qt translation files -----------------------------------------------------

struct TTsMessage {
    // Finished is true only for a translation without a type attribute; Used marks messages some
    // form text looked up, so the summary can name the rest.
    QString Translation;
    bool Finished = false;
    bool Used = false;
};

struct TTsFile {
    // context \x1f source \x1f comment -> message
    std::map<QString, TTsMessage> Messages;
    // The 0x1f separator keeps ("ab", "c") and ("a", "bc") apart, as long as no text itself holds
    // that character.
    static QString Key(const QString& ctx, const QString& src, const QString& comment) {
        return ctx + QChar(0x1f) + src + QChar(0x1f) + comment;
    }
};

// Reads the file as a stream: each <name> element sets the context for the messages that follow
// it, so a context's name must come before its messages.
bool ReadTs(const std::string& fileName, TTsFile& ts, std::string& error) {
    QFile f(QString::fromStdString(fileName));
    if (!f.open(QIODevice::ReadOnly)) {
        error = "cannot open";
        return false;
    }
    QXmlStreamReader x(&f);
    QString context;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("name")) {
            context = x.readElementText();
        } else if (x.name() == QLatin1String("message")) {
            QString source, comment, translation, type;
            // Plural messages are skipped: they carry several translations and no single text to
            // put in a pack.
            bool numerus = x.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
            // Reads up to the message's end tag; when an element repeats inside one message, its
            // last occurrence wins.
            while (!(x.isEndElement() && x.name() == QLatin1String("message")) && !x.atEnd()) {
                x.readNext();
                if (!x.isStartElement())
                    continue;
                if (x.name() == QLatin1String("source")) {
                    source = x.readElementText();
                } else if (x.name() == QLatin1String("comment")) {
                    comment = x.readElementText();
                } else if (x.name() == QLatin1String("translation")) {
                    type = x.attributes().value(QLatin1String("type")).toString();
                    // IncludeChildElements takes the text of nested elements instead of stopping
                    // with an error on them.
                    translation = x.readElementText(QXmlStreamReader::IncludeChildElements);
                }
            }
            // Vanished and obsolete translations are no longer in the program and are not offered;
            // a later message with the same key replaces an earlier one.
            if (numerus || type == QLatin1String("vanished") || type == QLatin1String("obsolete"))
                continue;
            ts.Messages[TTsFile::Key(context, source, comment)] = {translation, type.isEmpty()};
        }
    }
    // A parse error anywhere fails the whole file, even after messages have been read.
    if (x.hasError()) {
        error =
            QStringLiteral("%1 (line %2)").arg(x.errorString()).arg(x.lineNumber()).toStdString();
        return false;
    }
    return true;
}

// --- packs --------------------------------------------------------------------

std::unique_ptr<TXMLTreeItem> OpenPack(const std::string& file, std::string& error) {
    // Returns null with `error` naming the file; a parse error adds the byte offset where reading
    // stopped.
    if (!platform::FileExists(file)) {
        error = file + ": no such file";
        return nullptr;
    }
    auto pack = std::make_unique<TXMLTreeItem>(file);
    try {
        pack->OpenFromFile(file);
    } catch (const EXMLParseError& e) {
        error = file + ": " + e.what() + " (at byte " + std::to_string(e.Offset()) + ")";
        return nullptr;
    } catch (const std::exception& e) {
        error = file + ": " + e.what();
        return nullptr;
    }
    // Set after reading, so lookups such as "fMain.label.2.text" split at dots; SavePack and
    // UpdatePacks switch to '_' just before saving.
    pack->SetTreeSeparator('.');
    return pack;
}

// A pack file splits element names at '_' when it is read, so Designer's
// `label_2` comes back as `label` > `2` (and the run-time resolver joins them
// again). Paths are compared in that split form, ignoring ASCII case as tree
// names do.
std::string SplitPath(std::string path) {
    // "fMain.label_2.text" becomes "fMain.label.2.text".
    std::replace(path.begin(), path.end(), '_', '.');
    return path;
}

// "fMain.label_2.text" becomes "FMAIN.LABEL.2.TEXT"; only ASCII letters change, so keys of
// non-ASCII names still differ by case.
std::string PathKey(const std::string& path) {
    std::string k = SplitPath(path);
    for (char& c : k)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return k;
}

// Path is the node's full name in the pack, in its split form; Value is its text.
struct TLeaf {
    std::string Path;
    std::u16string Value;
};

// The leaves below a form's element of a pack, by PathKey.
std::map<std::string, TLeaf> FormLeaves(TXMLTreeItem& pack, const std::string& root) {
    // Only nodes without children count as leaves; a form missing from the pack gives an empty
    // map. Two leaves with the same key keep the later one.
    std::map<std::string, TLeaf> leaves;
    if (TTree* mine = pack.GetItem_F(SplitPath(root)))
        mine->ForEach([&](TTree* n) {
            if (n->GetCount() == 0)
                leaves[PathKey(n->GetFullName())] = {n->GetFullName(),
                                                     static_cast<TXMLTreeItem*>(n)->GetText()};
        });
    return leaves;
}

// Removes a leaf and the branches it leaves empty.
void DeleteLeaf(TTree* n) {
    // The parent is taken before the node is deleted. The climb stops at a node without a parent,
    // so the pack's top element stays even when it ends up empty.
    TTree* up = n->GetParent();
    n->Delete();
    while (up && up->GetParent() && up->GetCount() == 0) {
        TTree* next = up->GetParent();
        up->Delete();
        up = next;
    }
}

// A text the pack's encoding cannot hold would come back changed from the
// file (a literal "&lt;" as "<", a letter outside the code page as "?"): it is
// never written silently.
bool SetChecked(TXMLTreeItem& pack, const std::string& packFile, const std::string& path,
                const std::u16string& text) {
    // Nothing is written when the text cannot be stored; the reason lists both causes when both
    // apply, and the caller counts the text as refused.
    const TPackEncoding encoding = pack.GetEncoding();
    if (!IsStorable(text, encoding)) {
        std::string why;
        if (HasUnstorableEscapes(text, encoding))
            why = "a literal \"&lt;\" or \"&gt;\" reads back as \"<\" or \">\"";
        const std::u16string lost = UnstorableChars(text, encoding);
        if (!lost.empty())
            why += std::string(why.empty() ? "" : "; ") + "the pack's code page lacks \"" +
                   platform::Utf16ToUtf8(lost) + "\"";
        Note(packFile + ": " + path + ": the text \"" + Escaped(text) + "\" cannot be stored in " +
             EncodingName(encoding) + " pack (" + why + "); not written");
        return false;
    }
    // AddGlobalItem creates the missing branches along the dotted path.
    if (auto* item = static_cast<TXMLTreeItem*>(pack.AddGlobalItem(path)))
        item->SetText(text);
    return true;
}

// Only a three-letter pack name is matched, ignoring ASCII case, against the locales'
// abbreviations, as DEU.lng is in the usage text; any other name gives 0 and no LCID is set.
unsigned LcidOfPackName(const std::string& file) {
    const std::string name = ExtractFilePackName_(file);
    if (name.size() != 3)
        return 0;
    for (const auto& l : platform::AvailableLocales())
        if (platform::SameTextAscii(l.Abbreviation, name))
            return l.Lcid;
    return 0;
}

// Fills texts from a Qt translation file; counts go to the summary.
struct TAdoption {
    int Finished = 0, Unfinished = 0, Missing = 0;
    std::vector<std::string> Review;
};

// Looks the text up by form class, designed text and Designer comment. A missing or empty
// translation keeps the current value (designed, or from --pack), is counted missing and marked
// for review; a message found with an empty translation is still marked Used, so the summary does
// not list it as unmatched.
std::u16string Adopt(const TLoadedForm& f, const TFormText& t, TTsFile& ts, TAdoption& a) {
    auto it = ts.Messages.find(TTsFile::Key(f.Ui.Class, t.Ui->Text, t.Ui->Comment));
    if (it == ts.Messages.end() || it->second.Translation.isEmpty()) {
        if (it != ts.Messages.end())
            it->second.Used = true;
        ++a.Missing;
        a.Review.push_back(t.Path);
        return t.Value;
    }
    it->second.Used = true;
    QString text = it->second.Translation;
    // A shortcut is stored only when its translation parses as a key sequence, normalised to Qt's
    // portable text.
    if (t.Ui->Prop == QLatin1String("shortcut")) {
        // Packs hold shortcuts in Qt's portable form. One that is no key
        // sequence here would leave the action without a shortcut: the
        // designed one stays, marked for review.
        auto portable = [](const QString& v, QKeySequence::SequenceFormat format) {
            // Gives an empty string when any key in the sequence is unknown; an empty sequence
            // also gives an empty string and so fails.
            const QKeySequence key = QKeySequence::fromString(v, format);
            for (int i = 0; i < key.count(); ++i)
                if (key[i].key() == Qt::Key_unknown)
                    return QString();
            return key.toString(QKeySequence::PortableText);
        };
        // The native form is tried first and the portable form second; when both fail, the text
        // counts as missing.
        QString key = portable(text, QKeySequence::NativeText);
        if (key.isEmpty())
            key = portable(text, QKeySequence::PortableText);
        if (key.isEmpty()) {
            ++a.Missing;
            a.Review.push_back(t.Path);
            return t.Value;
        }
        text = key;
    }
    // An unfinished translation is still taken, but marked for review.
    if (it->second.Finished) {
        ++a.Finished;
    } else {
        ++a.Unfinished;
        a.Review.push_back(t.Path);
    }
    return W(text);
}

void AdoptionSummary(const std::string& tsFile, const TAdoption& a, TTsFile& ts,
                     const std::vector<TLoadedForm>& forms) {
    int unmatched = 0;
    for (const auto& [key, m] : ts.Messages) {
        if (m.Used)
            continue;
        // Only messages whose context is the class of a loaded form are reported; translations for
        // other forms in the same file are ignored.
        const QString ctx = key.section(QChar(0x1f), 0, 0);
        // A message is counted once per loaded form with that class, so two forms of one class
        // report it twice.
        for (const auto& f : forms)
            if (f.Ui.Class == ctx) {
                ++unmatched;
                std::printf("%s: no form text for \"%s\" (%s)\n", tsFile.c_str(),
                            key.section(QChar(0x1f), 1, 1).toUtf8().constData(),
                            ctx.toUtf8().constData());
            }
    }
    // The summary goes to standard output; notes on replaced texts go to standard error.
    std::printf("%s: %d finished translations taken, %d unfinished taken and marked for review, "
                "%d texts without translation marked for review, %d translations of these forms "
                "matched no text\n",
                tsFile.c_str(), a.Finished, a.Unfinished, a.Missing, unmatched);
}

// An existing pack is opened and keeps its encoding; a new one is UTF8 with the LCID of --lcid or,
// failing that, of the pack's name.
int SavePack(const TArgs& a, std::vector<TLoadedForm>& forms, TTsFile* ts) {
    const std::string& file = a.SavePack;
    std::unique_ptr<TXMLTreeItem> pack;
    if (platform::FileExists(file)) {
        std::string error;
        pack = OpenPack(file, error);
        if (!pack)
            return Fail(error);
    } else {
        pack = std::make_unique<TXMLTreeItem>(file);
        pack->SetEncoding(TPackEncoding::UTF8);
        pack->SetTreeSeparator('.');
        const unsigned lcid = a.Lcid ? a.Lcid : LcidOfPackName(file);
        if (lcid)
            pack->SetLCID(lcid);
    }
    // On an existing pack --lcid only fills in a missing LCID and never replaces one.
    if (a.Lcid && !pack->GetLCID())
        pack->SetLCID(a.Lcid);
    bool refused = false;
    TAdoption adoption;
    for (auto& f : forms) {
        // The old leaves are taken before the form's element is emptied, so replaced and removed
        // texts can be reported.
        const auto old = FormLeaves(*pack, f.Root);
        // The form's texts are written from scratch, in the place the form
        // had in the pack.
        if (TTree* mine = pack->GetItem_F(SplitPath(f.Root))) {
            // A root holding '_' is found under its split path, where the node's name is only the
            // last part, so the names differ and the node is deleted with the branches it empties
            // instead of being cleared in place.
            if (platform::SameTextAscii(mine->GetName(), f.Root))
                mine->Clear();
            else
                DeleteLeaf(mine);
        }
        std::set<std::string> written;
        for (const auto& t : f.Texts) {
            const std::u16string text = ts ? Adopt(f, t, *ts, adoption) : t.Value;
            // A refused text makes the run end with status 1, but the other texts are still
            // written and the pack is saved.
            if (!SetChecked(*pack, file, t.Path, text)) {
                refused = true;
                continue;
            }
            written.insert(PathKey(t.Path));
            const auto it = old.find(PathKey(t.Path));
            // Only a changed value is named; an equal one is rewritten silently.
            if (it != old.end() && it->second.Value != text)
                Note(file + ": " + t.Path + ": \"" + Escaped(it->second.Value) +
                     "\" replaced by \"" + Escaped(text) + "\"");
        }
        // Leaves the form no longer writes are named, except empty ones.
        for (const auto& [key, leaf] : old)
            if (!written.count(key) && !leaf.Value.empty())
                Note(file + ": " + leaf.Path + ": \"" + Escaped(leaf.Value) + "\" removed");
    }
    try {
        // Saved with '_' as the separator, the form in which the pack is read back.
        pack->SetTreeSeparator('_');
        pack->SaveToFile(file);
    } catch (const std::exception& e) {
        return Fail(file + ": " + e.what());
    }
    if (ts) {
        // Review marks are written only with --translations; they go into package.ini beside the
        // pack.
        if (!MarkForReview(file, adoption.Review))
            return Fail(file + ": cannot write the review marks into package.ini beside it");
        AdoptionSummary(a.Translations, adoption, *ts, forms);
    }
    // 1 when any text was refused, even though the pack was saved.
    return refused ? 1 : 0;
}

// Each pack is handled on its own: one that fails to open or save sets status 1 and the next is
// still processed. Only texts without a leaf are added; existing leaves, translated or not, are
// never changed.
int UpdatePacks(const TArgs& a, std::vector<TLoadedForm>& forms, TTsFile* ts) {
    int rc = 0;
    for (const auto& file : a.UpdatePacks) {
        std::string error;
        auto pack = OpenPack(file, error);
        if (!pack) {
            rc = Fail(error);
            continue;
        }
        TAdoption adoption;
        std::vector<std::string> added, obsolete;
        for (auto& f : forms) {
            const auto leaves = FormLeaves(*pack, f.Root);
            std::set<std::string> current;
            for (const auto& t : f.Texts) {
                current.insert(PathKey(t.Path));
                // Matched by PathKey, so a difference of case or of '_' against '.' is not a new
                // text.
                if (leaves.count(PathKey(t.Path)))
                    continue;
                const std::u16string text = ts ? Adopt(f, t, *ts, adoption) : t.Value;
                if (!SetChecked(*pack, file, t.Path, text)) {
                    rc = 1;
                    continue;
                }
                added.push_back(t.Path);
            }
            // A leaf no current text of the form matches is obsolete.
            for (const auto& [key, leaf] : leaves)
                if (!current.count(key))
                    obsolete.push_back(leaf.Path);
        }
        for (const auto& p : added)
            std::printf("%s: added %s\n", file.c_str(), p.c_str());
        for (const auto& p : obsolete) {
            std::printf("%s: %s %s\n", file.c_str(), a.Prune ? "removed" : "obsolete", p.c_str());
            // Pruned by the leaf's stored split path, with the branches it leaves empty.
            if (a.Prune)
                if (TTree* n = pack->GetItem_F(p))
                    DeleteLeaf(n);
        }
        // The pack is saved only when something was added or pruned.
        if (!added.empty() || (a.Prune && !obsolete.empty())) {
            try {
                pack->SetTreeSeparator('_');
                pack->SaveToFile(file);
            } catch (const std::exception& e) {
                rc = Fail(file + ": " + e.what());
                continue;
            }
        }
        // New texts need a translator's look, and so do adopted unfinished ones.
        std::vector<std::string> review = added;
        // With a translation file, the added texts that took a finished translation are not
        // marked; the marks are the missing and unfinished ones.
        if (ts)
            review = adoption.Review;
        if (!MarkForReview(file, review))
            rc = Fail(file + ": cannot write the review marks into package.ini beside it");
        // Obsolete leaves are counted whether or not they were removed.
        std::printf("%s: %zu added and marked for review, %zu obsolete%s\n", file.c_str(),
                    added.size(), obsolete.size(),
                    a.Prune ? " removed"
                            : (obsolete.empty() ? "" : " (kept; --prune removes them)"));
        if (ts)
            AdoptionSummary(a.Translations, adoption, *ts, forms);
    }
    return rc;
}

// Reads each pack without changing it; status 1 when any pack fails to open or lists any missing
// or obsolete text.
int CheckPacks(const TArgs& a, const std::vector<TLoadedForm>& forms) {
    int rc = 0;
    for (const auto& file : a.CheckPacks) {
        std::string error;
        auto pack = OpenPack(file, error);
        if (!pack) {
            rc = Fail(error);
            continue;
        }
        std::size_t missing = 0, obsolete = 0;
        for (const auto& f : forms) {
            const auto leaves = FormLeaves(*pack, f.Root);
            std::set<std::string> current;
            for (const auto& t : f.Texts) {
                current.insert(PathKey(t.Path));
                if (!leaves.count(PathKey(t.Path))) {
                    ++missing;
                    std::printf("%s: missing %s\n", file.c_str(), t.Path.c_str());
                }
            }
            for (const auto& [key, leaf] : leaves)
                if (!current.count(key)) {
                    ++obsolete;
                    std::printf("%s: obsolete %s\n", file.c_str(), leaf.Path.c_str());
                }
        }
        std::printf("%s: %zu missing, %zu obsolete\n", file.c_str(), missing, obsolete);
        if (missing || obsolete)
            rc = 1;
    }
    return rc;
}

} // namespace

int main(int argc, char** argv) {
    TArgs a;
    // Set by --update-pack or --check and cleared by any later option, so "--check A.lng B.lng
    // --dump" takes two packs.
    std::vector<std::string>* list = nullptr; // --update-pack / --check take several files
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        // The next argument is a value only when it exists and does not start with '-', so no
        // value can begin with '-'.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc || argv[i + 1][0] == '-')
                return false;
            out = argv[++i];
            return true;
        };
        if (s == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (s == "--version") {
            std::puts("lxpreview 0.2.0");
            return 0;
        }
        // `ok` turns false for an unknown option or a bad value. A bare argument goes into the
        // open file list; otherwise it is a form when it ends in .ui, or when it is the first form
        // whatever its name: after F.ui, a bare notes.txt is refused.
        bool ok = true;
        if (!s.empty() && s[0] == '-')
            list = nullptr;
        std::string number;
        if (s == "--pack")
            ok = value(a.Pack);
        else if (s == "--screenshot")
            ok = value(a.Screenshot);
        else if (s == "--save-pack")
            ok = value(a.SavePack);
        else if (s == "--translations")
            ok = value(a.Translations);
        else if (s == "--lcid") {
            // At most eight digits, so stoul cannot overflow: the largest is 99999999.
            ok = value(number) && !number.empty() &&
                 number.find_first_not_of("0123456789") == std::string::npos && number.size() < 9;
            if (ok)
                a.Lcid = static_cast<unsigned>(std::stoul(number));
        } else if (s == "--update-pack")
            list = &a.UpdatePacks;
        else if (s == "--check")
            list = &a.CheckPacks;
        else if (s == "--dump")
            a.Dump = true;
        else if (s == "--check-fit")
            a.CheckFit = true;
        else if (s == "--screen") {
            // "1920x1080" splits into 1920 and 1080; a missing value splits into one part and
            // fails.
            const QStringList wh = QString::fromStdString(value(number) ? number : std::string())
                                       .split(QLatin1Char('x'));
            bool okW = false, okH = false;
            const int w = wh.size() == 2 ? wh[0].toInt(&okW) : 0;
            const int h = wh.size() == 2 ? wh[1].toInt(&okH) : 0;
            // Each side must lie from 1 to 99999.
            ok = okW && okH && w > 0 && h > 0 && w < 100000 && h < 100000;
            a.Screen = QSize(w, h);
            a.ScreenGiven = true;
        } else if (s == "--prune")
            a.Prune = true;
        else if (!s.empty() && s[0] != '-' && list)
            list->push_back(s);
        else if (!s.empty() && s[0] != '-' && s.size() > 3 &&
                 s.compare(s.size() - 3, 3, ".ui") == 0)
            a.Forms.push_back(s);
        else if (!s.empty() && s[0] != '-' && a.Forms.empty())
            a.Forms.push_back(s);
        else
            ok = false;
        // --update-pack and --check need at least one file right after them.
        if ((s == "--update-pack" || s == "--check") && (i + 1 >= argc || argv[i + 1][0] == '-'))
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "lxpreview: bad argument '%s'\nTry 'lxpreview --help'.\n",
                         s.c_str());
            // Status 2 marks a usage error, against 1 for a failed run.
            return 2;
        }
    }
    auto usage = [](const char* text) {
        std::fprintf(stderr, "lxpreview: %s\nTry 'lxpreview --help'.\n", text);
        return 2;
    };
    // These checks run after the loop, so the order of the options on the command line does not
    // matter.
    if (a.Forms.empty())
        return usage("no form given");
    if (!a.Screenshot.empty() && a.Forms.size() > 1)
        return usage("--screenshot takes one form");
    if ((a.Prune && a.UpdatePacks.empty()) || (a.Lcid && a.SavePack.empty()) ||
        (!a.Translations.empty() && a.SavePack.empty() && a.UpdatePacks.empty()))
        return usage("--prune goes with --update-pack, --lcid with --save-pack, --translations "
                     "with either");
    if (a.ScreenGiven && !a.CheckFit)
        return usage("--screen goes with --check-fit");
    // The offscreen platform needs no display; it is set only when the caller chose none, and
    // before QApplication, which picks the platform when it is constructed.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qapp(argc, argv);
    TConsoleHostUI ui;
    host::SetHostUI(&ui);
    // The callback fills the names with LocalisedPropNames and returns 1.
    DesignServices().UseAllowedPropNamesList = [](std::vector<std::string>& names) {
        names = LocalisedPropNames();
        return 1;
    };

    if (!a.Pack.empty()) {
        // Relative names are taken from the current folder, not the program's.
        a.Pack = QFileInfo(QString::fromStdString(a.Pack)).absoluteFilePath().toStdString();
        std::string error;
        // The pack is opened here to check that it loads and to read its LCID; the components read
        // it again themselves.
        const auto pack = OpenPack(a.Pack, error);
        if (!pack)
            return Fail(error);
        // The forms are laid out in the pack's writing direction, as the
        // program does when it switches to that language.
        const std::string locale = platform::LocaleNameOfLCID(pack->GetLCID());
        // An LCID with no known locale leaves the layout direction unchanged.
        if (!locale.empty())
            QGuiApplication::setLayoutDirection(
                QLocale(QString::fromStdString(locale)).textDirection());
    }
    std::unique_ptr<TTsFile> ts;
    if (!a.Translations.empty()) {
        // The translation file is read before any form, so a bad one fails before the forms are
        // loaded.
        ts = std::make_unique<TTsFile>();
        std::string error;
        if (!ReadTs(a.Translations, *ts, error))
            return Fail(a.Translations + ": " + error);
    }

    std::vector<TLoadedForm> forms;
    // Any failure on one form stops the whole run with status 1; nothing is written.
    for (const auto& formFile : a.Forms) {
        if (!platform::FileExists(formFile))
            return Fail(formFile + ": no such file");
        TLoadedForm f;
        f.File = formFile;
        QString error;
        // The file is read twice: as XML for its texts, and by the loader for its widgets.
        if (!lxpreview::ReadUiForm(QString::fromStdString(formFile), f.Ui, error))
            return Fail(formFile + ": " + error.toStdString());
        QFile file(QString::fromStdString(formFile));
        if (!file.open(QIODevice::ReadOnly))
            return Fail(formFile + ": cannot open");
        // Sub-forms are looked for in the form's own folder.
        lxpreview::TLoader loader(QFileInfo(file).absolutePath());
        f.Widget.reset(loader.load(&file));
        if (!f.Widget)
            return Fail(formFile + ": not a form: " + loader.errorString().toStdString());
        QWidget* form = f.Widget.get();
        // Only a component whose owner is the top widget counts, not one inside a sub-form; when
        // there are several, the last found is taken.
        for (TLXForm* c : form->findChildren<TLXForm*>())
            if (host::ComponentOwner(c) == form)
                f.Lx = c;
        if (!f.Lx) {
            f.Lx = new TLXForm(form);
            f.Lx->setObjectName(QStringLiteral("lxPreviewForm"));
        }
        // Every component of the form finishes loading now, as when the form is shown.
        // No program code ran: every value is the design's.
        for (TLXForm* c : form->findChildren<TLXForm*>())
            c->SetValuesAreDesigned(true);
        if (!a.Pack.empty()) {
            for (TLXForm* c : form->findChildren<TLXForm*>()) {
                // Every component, those of sub-forms included, is pointed at the pack before
                // loading.
                c->SetStatus(TXMLBaseClass::csWorkAlone);
                c->SetFileName(a.Pack);
            }
        }
        // Errors raised while loading reach TConsoleHostUI and set Failed.
        TLXComponent::LoadedForWindow(form);
        if (ui.Failed)
            return 1;
        // Collected after loading, so the values are the pack's translations where it has them.
        CollectTexts(f);
        forms.push_back(std::move(f));
    }

    if (a.Dump) {
        std::string text;
        for (const auto& f : forms)
            for (const auto& t : f.Texts)
                text += t.Path + " = " + Escaped(t.Value) + "\n";
        // All forms' lines are gathered first and written in one go.
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    int rc = 0;
    std::vector<lxpreview::TFitProblem> problems;
    for (const auto& f : forms) {
        QWidget* form = f.Widget.get();
        // The designed size; a form without one gets the size its layout asks.
        if (form->size().isEmpty() || !form->testAttribute(Qt::WA_Resized))
            form->adjustSize();
        // Every form is sized even without --check-fit, because the screenshot grabs it at that
        // size.
        if (!a.CheckFit)
            continue;
        // `problems` is overwritten for each form; after the loop it holds the last form's, which
        // with --screenshot is the only form.
        problems = lxpreview::CheckFit(form, form->size(), a.Screen);
        for (const auto& p : problems)
            std::printf("%s: %s: %s\n", f.File.c_str(), p.Path.toUtf8().constData(),
                        p.Message.toUtf8().constData());
        if (!problems.empty())
            rc = 1;
    }
    if (!a.Screenshot.empty()) {
        // grab renders the widget without a display; problems is empty without --check-fit, so no
        // frames are drawn.
        QImage shot = forms.front().Widget->grab().toImage();
        lxpreview::MarkProblems(shot, problems);
        if (!shot.save(QString::fromStdString(a.Screenshot), "PNG"))
            return Fail(a.Screenshot + ": cannot write the picture");
    }
    // The actions run in this order, and the status is the worst of all of them, so any failure
    // ends the run with 1.
    if (!a.SavePack.empty())
        rc = std::max(rc, SavePack(a, forms, ts.get()));
    if (!a.UpdatePacks.empty())
        rc = std::max(rc, UpdatePacks(a, forms, ts.get()));
    if (!a.CheckPacks.empty())
        rc = std::max(rc, CheckPacks(a, forms));
    return rc;
}
