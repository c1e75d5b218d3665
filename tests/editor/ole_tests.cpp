// Document editors on real widgets (offscreen): the classes keyed in the
// registry file, the editors menu of the value panel from main.ini, editing
// a text through automation, through the clipboard and keys, and in a real
// program of its own; spell checking with the installed dictionaries.
#include "ModalDialog.h"
#include "PanelFakes.h"
#include "editor/frames/uTextEditor.h"
#include "editor/frames/uVarMemo.h"
#include "editor/uDocumentEditors.h"
#include "editor/uOLEEditor.h"
#include "editor/uOleClasses.h"
#include "editor/uSpellCheck.h"
#include "editor/uVars.h"
#include "engine/uIni.h"
#include "platform/Registry.h"
#include "support/TempDir.h"
#include "support/TestEnv.h"
#include "support_qt/ScriptedHostUI.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace lx;
using namespace lx::editor;

namespace {

constexpr auto HKLM = platform::TRootKey::HKEY_LOCAL_MACHINE;
const QUuid kClassA(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
const QUuid kClassB(QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}"));

class Documents : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Clearing here means no test sees a clipboard left over from an earlier one; tests that
        // care about the clipboard then set known content with UserClipboard.
        QGuiApplication::clipboard()->clear();
    }
    // A class in the registry: its name, and the sub-keys given as
    // {sub-key, default value} pairs.
    void Register(const QUuid& id, const std::string& name,
                  const std::vector<std::pair<std::string, std::string>>& keys = {}) {
        // The class's name is the default value ("@") of SOFTWARE\Classes\CLSID\{id}, and each
        // sub-key holds its own default value; calling again for the same id writes the named
        // values over the old ones.
        platform::TRegistry reg;
        const std::string key = "SOFTWARE\\Classes\\CLSID\\" + ClassIdToString(id);
        reg.WriteString(HKLM, key, "@", name);
        for (const auto& [sub, value] : keys)
            reg.WriteString(HKLM, key + "\\" + sub, "@", value);
    }
    // A class that is the shell script `body` run on the file.
    void RegisterScript(const QUuid& id, const std::string& body,
                        const std::string& extension = "") {
        // The script is named after the class id, so two classes registered in one test run
        // separate scripts from the temporary directory.
        const std::string script = Dir.Write("server-" + ClassIdToString(id) + ".sh", body);
        // The LocalServer32 command quotes the shell, the script and the "%1" file placeholder, so
        // paths with spaces stay single arguments.
        std::vector<std::pair<std::string, std::string>> keys = {
            {"LocalServer32", "\"/bin/sh\" \"" + script + "\" \"%1\""}};
        // A DefaultExtension sub-key is written only when one is given; the HTML test passes
        // ".html, HTML document" through it.
        if (!extension.empty())
            keys.emplace_back("DefaultExtension", extension);
        // The display name takes the four characters after the brace, so kClassA is registered as
        // "Script 1111".
        Register(id, "Script " + ClassIdToString(id).substr(1, 4), keys);
    }
    static void WaitUntil(const std::function<bool()>& ready) {
        // qWaitFor keeps processing events while it polls, so timers and child processes of the
        // code under test can make progress during the wait.
        ASSERT_TRUE(QTest::qWaitFor(ready)) << "never came";
    }
    // The document of the open editor window, once its text is loaded.
    static TRichTextDocument* OpenDocument(QDialog* d) {
        // EXPECT rather than ASSERT lets this helper return null; each caller then stops its
        // dialog script with its own ASSERT_NE.
        auto* editor = qobject_cast<TfOLEEditor*>(d);
        EXPECT_NE(editor, nullptr);
        auto* doc =
            editor ? qobject_cast<TRichTextDocument*>(editor->Container()->Object()) : nullptr;
        EXPECT_NE(doc, nullptr);
        // The document is read only after it becomes visible, which ties the check to the editor
        // window having shown it.
        if (doc)
            WaitUntil([doc] { return doc->isVisible(); });
        return doc;
    }
    static void Click(QDialog* d, const char* name) {
        // Buttons are looked up by object name, so the names used by the tests must match the
        // form's names exactly.
        auto* b = d->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The clipboard of a user who copied a picture with its text.
    static void UserClipboard() {
        // Qt's clipboard takes ownership of the QMimeData handed to setMimeData, so it is not
        // deleted here.
        auto* data = new QMimeData;
        data->setText(QStringLiteral("mine"));
        // A custom format sits beside the text, so a restore that brought back only the text would
        // fail ExpectUserClipboard.
        data->setData(QStringLiteral("image/x-test"), QByteArray("PIXELS"));
        QGuiApplication::clipboard()->setMimeData(data);
    }
    static void ExpectUserClipboard() {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->text(), "mine");
        EXPECT_EQ(data->data(QStringLiteral("image/x-test")), QByteArray("PIXELS"));
    }
    // The scripted host UI records every message shown to the user; Forget clears the record and
    // Expect queues the answer the next message gets.
    test::TScriptedHostUI UI;
};

} // namespace

TEST(DocumentClasses, IdentifiersReadOnlyInRegistryForm) {
    // Only the braced 8-4-4-4-12 hex form is accepted, in either case; the rejects are: braces
    // missing, an 11-digit last group, a non-hex G, a '+' separator, a programmatic name, and the
    // empty string.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"{11111111-2222-3333-4444-555555555555}", true},
        {"{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}", true},
        {"11111111-2222-3333-4444-555555555555", false},
        {"{11111111-2222-3333-4444-55555555555}", false},
        {"{11111111-2222-3333-4444-55555555555G}", false},
        {"{11111111+2222-3333-4444-555555555555}", false},
        {"Word.Document", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadClassId(c.text).has_value(), c.valid) << c.text;
    // A lower-case identifier reads in and writes back out in upper case.
    EXPECT_EQ(ClassIdToString(*ReadClassId("{aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee}")),
              "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
}

TEST_F(Documents, RegisteredClassesAreReadFromTheirKeys) {
    // The icon lies in a directory whose name has a space, so the quoted "%ProgramFiles%/icon.png"
    // entry must expand the variable and keep the space.
    const QString iconFile = QString::fromStdString(Dir.File("dir with space/icon.png"));
    QDir().mkpath(QFileInfo(iconFile).path());
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(iconFile));
    // TEnv sets ProgramFiles for this test's scope, so the DefaultIcon entry of class A resolves
    // to the blue PNG.
    test::TEnv programFiles("ProgramFiles", Dir.File("dir with space").c_str());
    Register(kClassA, "Editor A",
             {{"ProgID", "Vendor.A.2"},
              {"VersionIndependentProgID", "Vendor.A"},
              {"DefaultIcon", "\"%ProgramFiles%/icon.png\",0"}});
    Register(kClassB, "Editor B", {{"ProgID", "Vendor.B.1"}, {"DefaultIcon", "/nowhere.png"}});
    // Only Vendor.A gets a ProgID-to-CLSID key, which is why the lookup of Vendor.B.1 finds
    // nothing even though class B names that ProgID.
    platform::TRegistry().WriteString(HKLM, "SOFTWARE\\Classes\\Vendor.A\\CLSID", "@",
                                      ClassIdToString(kClassA));
    EXPECT_EQ(GetOleClassName(kClassA), "Editor A");
    EXPECT_EQ(GetOleProgID(kClassA), "Vendor.A"); // the version-independent one first
    EXPECT_EQ(GetOleProgID(kClassB), "Vendor.B.1");
    // The lookup by programmatic name ignores case: "vendor.a" finds the key written as Vendor.A.
    EXPECT_EQ(CLSIDFromProgID("vendor.a"), kClassA);
    EXPECT_FALSE(CLSIDFromProgID("Vendor.B.1").has_value()); // no name key
    const QIcon icon = GetOleClassIcon(kClassA);
    ASSERT_FALSE(icon.isNull());
    // The icon is scaled to 16x16 and its centre pixel must still be the blue the file was filled
    // with.
    EXPECT_EQ(icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    // A DefaultIcon pointing at a file that does not exist yields a null icon rather than an
    // error.
    EXPECT_TRUE(GetOleClassIcon(kClassB).isNull());
    const QUuid unknown(QStringLiteral("{99999999-2222-3333-4444-555555555555}"));
    EXPECT_EQ(GetOleClassName(unknown), "");
    EXPECT_TRUE(GetOleClassIcon(unknown).isNull());
    // An unregistered class has an empty name and no icon, and creating it gives null.
    EXPECT_EQ(CreateOleObject(unknown, nullptr), nullptr);
    // An index the file does not have gives no icon.
    Register(kClassB, "Editor B", {{"DefaultIcon", iconFile.toStdString() + ",3"}});
    EXPECT_TRUE(GetOleClassIcon(kClassB).isNull());
}

// The editor's own classes are there before any registration; "-silent -reg"
// keys them in the registry and "-silent -unreg" takes them out again.
TEST_F(Documents, OwnClassesKnownWithoutRegistrationAndKeyedByReg) {
    // The two built-in classes resolve from their programmatic names with no registry entries
    // written yet.
    const QUuid word = WordDocumentClass();
    const QUuid pad = RichTextDocumentClass();
    EXPECT_EQ(CLSIDFromProgID("word.document"), word);
    EXPECT_EQ(CLSIDFromProgID("WordPad.Document.1"), pad);
    EXPECT_EQ(GetOleProgID(word), "Word.Document");
    EXPECT_EQ(GetOleProgID(pad), "WordPad.Document.1");
    EXPECT_FALSE(GetOleClassName(word).empty());
    EXPECT_FALSE(GetOleClassIcon(pad).isNull());
    const auto known = KnownOleClasses();
    EXPECT_NE(std::find(known.begin(), known.end(), word), known.end());
    EXPECT_NE(std::find(known.begin(), known.end(), pad), known.end());

    // The built program runs in a shell with LX_REGISTRY naming registry.ini in the test
    // directory; the result is its exit code, or -1 when it did not exit normally.
    auto run = [&](const std::string& args) {
        const std::string cmd =
            "LX_REGISTRY='" + Dir.File("registry.ini") + "' '" + GLOTRIXED_PATH + "' " + args;
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    platform::TRegistry reg;
    const std::string key = "SOFTWARE\\Classes\\CLSID\\" + ClassIdToString(word);
    // "-silent -reg" must write the class name, the VersionIndependentProgID, and a CLSID key
    // under each programmatic name; the reads that follow check each of these.
    ASSERT_EQ(run("-silent -reg"), 0);
    EXPECT_EQ(reg.ReadString(HKLM, key, "@").value_or(""), GetOleClassName(word));
    EXPECT_EQ(reg.ReadString(HKLM, key + "\\VersionIndependentProgID", "@").value_or(""),
              "Word.Document");
    EXPECT_EQ(reg.ReadString(HKLM, "SOFTWARE\\Classes\\Word.Document\\CLSID", "@").value_or(""),
              ClassIdToString(word));
    EXPECT_EQ(
        reg.ReadString(HKLM, "SOFTWARE\\Classes\\WordPad.Document.1\\CLSID", "@").value_or(""),
        ClassIdToString(pad));
    EXPECT_FALSE(GetOleClassIcon(word).isNull()); // the registered icon loads
    // After "-silent -unreg" the keys are gone, yet the built-in mapping still answers the lookup.
    ASSERT_EQ(run("-silent -unreg"), 0);
    EXPECT_FALSE(reg.KeyExists(HKLM, key));
    EXPECT_FALSE(reg.KeyExists(HKLM, "SOFTWARE\\Classes\\Word.Document\\CLSID"));
    EXPECT_EQ(CLSIDFromProgID("Word.Document"), word); // still known
}

TEST(KeySequences, MalformedSequencesSendNothing) {
    QPlainTextEdit edit;
    edit.setPlainText("abc");
    // Each malformed sequence is rejected before any key is sent: "a~" leaves "abc" unchanged, so
    // the "a" was not typed either.
    for (const char* keys : {"{NOPE}", "^", "{HOME", "a~"}) {
        EXPECT_FALSE(SendKeySequence(&edit, QString::fromLatin1(keys))) << keys;
        EXPECT_EQ(edit.toPlainText(), "abc") << keys;
    }
    EXPECT_FALSE(SendKeySequence(nullptr, "{HOME}"));
    // This check runs on the "abc" left by the loop and expects the sequence to leave the editor
    // empty.
    EXPECT_TRUE(SendKeySequence(&edit, "^{END}x{BS}yz~{HOME}{DELETE}"));
    EXPECT_EQ(edit.toPlainText(), "");
    // Typed into the empty editor, "ab" puts the cursor after b, {LEFT} moves it between a and b,
    // and X lands there, giving "aXb".
    EXPECT_TRUE(SendKeySequence(&edit, "ab{LEFT}X"));
    EXPECT_EQ(edit.toPlainText(), "aXb");
}

// Word.Document goes through automation: Range().Text in, and out with
// carriage-return line-feed breaks and no trailing paragraph mark. The
// clipboard is never touched.
TEST_F(Documents, WordDocumentThroughAutomation) {
    // The user's clipboard is set first so the test can show that the automation route leaves it
    // alone.
    UserClipboard();
    test::TModalScript script;
    script.On("fOLEEditor", [](QDialog* d) {
        TRichTextDocument* doc = OpenDocument(d);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->Editor()->toPlainText(), "one\ntwo");
        // The cursor is moved to the end because the document opens with it at the start;
        // otherwise "!" would land before "one".
        QTextCursor end = doc->Editor()->textCursor();
        end.movePosition(QTextCursor::End);
        doc->Editor()->setTextCursor(end);
        QTest::keyClicks(doc->Editor(), "!");
        QTest::keyClick(doc->Editor(), Qt::Key_Return);
        QTest::keyClicks(doc->Editor(), "three");
        Click(d, "btnOk");
    });
    QString result;
    ASSERT_TRUE(EditTextWithOle(WordDocumentClass(), "one\ntwo", result));
    // Traced: "one\ntwo" plus "!", Return and "three" is "one\ntwo!\nthree", and it is handed back
    // with CR LF breaks as "one\r\ntwo!\r\nthree".
    EXPECT_EQ(result, "one\r\ntwo!\r\nthree");
    ExpectUserClipboard();
}

// WordPad.Document.1 goes through the clipboard and key presses; the user's
// clipboard (every format of it) is back afterwards.
TEST_F(Documents, RichTextDocumentThroughTheClipboard) {
    UserClipboard();
    test::TModalScript script;
    script.On("fOLEEditor", [](QDialog* d) {
        TRichTextDocument* doc = OpenDocument(d);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->Editor()->toPlainText(), "first\nsecond");
        // The restore timer finishing is the point at which the user's clipboard must be back,
        // even though the dialog is still open.
        WaitUntil([d] { return !d->findChild<QTimer*>("tmrRestoreClipboard")->isActive(); });
        ExpectUserClipboard();
        doc->Editor()->setPlainText("changed");
        Click(d, "btnRestore"); // the text handed in again
        EXPECT_EQ(doc->Editor()->toPlainText(), "first\nsecond");
        // The typed character lands at the start, and the result keeps plain \n breaks: this route
        // does no CR LF conversion.
        QTest::keyClicks(doc->Editor(), ">"); // the cursor is at the start
        Click(d, "btnOk");
        EXPECT_TRUE(d->isVisible()); // the text comes back 50 ms later
    });
    QString result;
    ASSERT_TRUE(EditTextWithOle(RichTextDocumentClass(), "first\nsecond", result));
    EXPECT_EQ(result, ">first\nsecond");
    ExpectUserClipboard();

    // Cancel changes nothing; an empty text gives an empty document.
    script.On("fOLEEditor", [](QDialog* d) {
        TRichTextDocument* doc = OpenDocument(d);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->Editor()->toPlainText(), "");
        QTest::keyClicks(doc->Editor(), "typed");
        Click(d, "btnCancel");
    });
    // A sentinel value shows that Cancel leaves the output untouched and makes the call return
    // false.
    result = "untouched";
    EXPECT_FALSE(EditTextWithOle(RichTextDocumentClass(), "", result));
    EXPECT_EQ(result, "untouched");
    ExpectUserClipboard();
}

// A "Word.Document" class without the automation members falls back to the
// clipboard route both ways.
TEST_F(Documents, AutomationFailureFallsBackToTheClipboard) {
    // Class A claims the programmatic name Word.Document but is built by CreateRichTextDocument,
    // whose object has no Range() method, so automation cannot be used.
    Register(kClassA, "Plain word", {{"VersionIndependentProgID", "Word.Document"}});
    RegisterOleFactory(kClassA, &CreateRichTextDocument);
    UserClipboard();
    test::TModalScript script;
    script.On("fOLEEditor", [](QDialog* d) {
        TRichTextDocument* doc = OpenDocument(d);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->metaObject()->indexOfMethod("Range()"), -1);
        EXPECT_EQ(doc->Editor()->toPlainText(), "a\nb");
        QTest::keyClicks(doc->Editor(), "x");
        Click(d, "btnOk");
    });
    QString result;
    ASSERT_TRUE(EditTextWithOle(kClassA, "a\nb", result));
    // "x" is typed at the start and \n is kept, which shows that the clipboard route was taken on
    // the way back too.
    EXPECT_EQ(result, "xa\nb");
    ExpectUserClipboard();
}

// An external class is a real program run on a temporary file: its content
// is the result when the program ends; an unchanged file, a failing program
// or an unreadable result changes nothing, and the user is told why.
TEST_F(Documents, ExternalClassEditsATemporaryFile) {
    // The script exits 9 unless the file ends in .txt, then writes "edited: " plus the old content
    // into a new file and moves it over the temporary one; the Cyrillic text checks the UTF-8
    // round trip.
    RegisterScript(kClassA, "case \"$1\" in *.txt) ;; *) exit 9 ;; esac\n"
                            "printf 'edited: %s\\n' \"$(cat \"$1\")\" > \"$1.new\" && "
                            "mv \"$1.new\" \"$1\"\n");
    QString result;
    ASSERT_TRUE(EditTextWithOle(kClassA, QString::fromUtf8("текст"), result));
    EXPECT_EQ(result, QString::fromUtf8("edited: текст")); // the final line break is the file's
    // A successful edit shows the user no message at all.
    EXPECT_TRUE(UI.Questions().empty());

    // Only reading the file leaves it unchanged, which gives false and leaves the result alone.
    RegisterScript(kClassA, "cat \"$1\" > /dev/null\n"); // reads, changes nothing
    result = "untouched";
    EXPECT_FALSE(EditTextWithOle(kClassA, "same", result));
    EXPECT_EQ(result, "untouched");

    // In each failing case the script exits 3 after writing, writes bytes the reader rejects, or
    // deletes the file; the error text must contain the exit code, "UTF-8", or the temporary
    // file's name.
    const struct {
        const char* body;
        const char* told;
    } failures[] = {
        {"echo changed > \"$1\"; exit 3\n", " 3)"},
        {"printf '\\377\\376bad' > \"$1\"\n", "UTF-8"},
        {"rm \"$1\"\n", "text.txt"},
    };
    for (const auto& f : failures) {
        RegisterScript(kClassA, f.body);
        // Clearing the record before each case lets the single-message check hold per case, and
        // the queued Ok answers that error.
        UI.Forget();
        UI.Expect(host::TMsgResult::Ok);
        EXPECT_FALSE(EditTextWithOle(kClassA, "same", result)) << f.body;
        EXPECT_EQ(result, "untouched");
        ASSERT_EQ(UI.Questions().size(), 1u) << f.body;
        EXPECT_EQ(UI.Questions()[0].Kind, host::TMsgKind::Error);
        EXPECT_TRUE(UI.Questions()[0].Text.contains(QString::fromLatin1(f.told)))
            << UI.Questions()[0].Text.toStdString();
    }
    // A LocalServer32 program that does not exist produces one error that names the path.
    Register(kClassB, "Gone", {{"LocalServer32", "/no/such/program %1"}});
    UI.Forget();
    UI.Expect(host::TMsgResult::Ok);
    EXPECT_FALSE(EditTextWithOle(kClassB, "same", result));
    ASSERT_EQ(UI.Questions().size(), 1u);
    EXPECT_TRUE(UI.Questions()[0].Text.contains("/no/such/program"));
    // A class with a name but neither a program nor a factory opens nothing.
    const QUuid nameOnly(QStringLiteral("{CCCCCCCC-2222-3333-4444-555555555555}"));
    // A class that has only a name gets an error that names its identifier.
    Register(nameOnly, "Name only");
    UI.Forget();
    UI.Expect(host::TMsgResult::Ok);
    EXPECT_FALSE(EditTextWithOle(nameOnly, "same", result));
    ASSERT_EQ(UI.Questions().size(), 1u);
    EXPECT_TRUE(UI.Questions()[0].Text.contains(QString::fromStdString(ClassIdToString(nameOnly))));
}

TEST_F(Documents, ExternalClassOfHTMLGetsAndGivesHTML) {
    // The script requires a .html file containing "<html", so the text must be handed in as an
    // HTML document; sed turns "cat" into bold "dog" followed by an escaped ampersand and "bird".
    RegisterScript(kClassA,
                   "case \"$1\" in *.html) ;; *) exit 9 ;; esac\n"
                   "grep -q '<html' \"$1\" || exit 8\n"
                   "sed -i 's/cat/<b>dog<\\/b> \\&amp; bird/' \"$1\"\n",
                   ".html, HTML document");
    QString result;
    ASSERT_TRUE(EditTextWithOle(kClassA, "a cat\nsits", result));
    // Read back, the tags are dropped and &amp; becomes "&", while the line break survives: "a dog
    // & bird\nsits".
    EXPECT_EQ(result, "a dog & bird\nsits");
}

// Cancel while the program runs stops waiting and stops the program.
TEST_F(Documents, CancelStopsTheExternalProgram) {
    const std::string pidFile = Dir.File("pid");
    // exec replaces the shell with sleep under the same pid, so the pid written to the file is the
    // process that Cancel has to stop.
    RegisterScript(kClassA, "echo $$ > '" + pidFile + "'\nexec sleep 600\n");
    test::TModalScript script;
    script.On("fOLEEditor", [&](QDialog* d) {
        auto* note = d->findChild<QLabel*>("lblExternal");
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisible());
        EXPECT_TRUE(note->text().contains(QString::fromStdString(GetOleClassName(kClassA))));
        // While the program runs, the note names the class and OK is disabled, so only Cancel can
        // end the wait.
        EXPECT_FALSE(d->findChild<QPushButton*>("btnOk")->isEnabled());
        // Cancel is clicked only once the pid file exists, so the program has surely started
        // before it is stopped.
        WaitUntil([&] { return !test::TempDir::Read(pidFile).empty(); });
        Click(d, "btnCancel");
    });
    QString result;
    EXPECT_FALSE(EditTextWithOle(kClassA, "x", result));
    const int pid = std::stoi(test::TempDir::Read(pidFile));
    // kill with signal 0 sends nothing and only checks whether the pid still exists; it fails once
    // the process is gone.
    WaitUntil([pid] { return kill(pid, 0) != 0; });
}

TEST_F(Documents, InsertObjectDialogListsClassesWithCreateNewChosen) {
    Register(kClassA, "Editor A");
    test::TModalScript script;
    script.On("fInsertObject", [](QDialog* d) {
        EXPECT_TRUE(d->findChild<QRadioButton*>("rbtnCreateNew")->isChecked());
        auto* list = d->findChild<QListWidget*>("lbxClasses");
        ASSERT_NE(list, nullptr);
        const auto found = list->findItems("Editor A", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        // At least three entries are listed: Editor A and the editor's two built-in classes.
        EXPECT_GE(list->count(), 3); // with the editor's own two
        list->setCurrentItem(found[0]);
        d->accept();
    });
    EXPECT_EQ(SelectOleClass(), kClassA);
    script.On("fInsertObject", [](QDialog* d) {
        // Choosing "create from file" and accepting gives no class, just as rejecting the dialog
        // does.
        d->findChild<QRadioButton*>("rbtnCreateFromFile")->setChecked(true);
        d->accept();
    });
    EXPECT_FALSE(SelectOleClass().has_value());
    script.On("fInsertObject", [](QDialog* d) { d->reject(); });
    EXPECT_FALSE(SelectOleClass().has_value());
}

TEST_F(Documents, SpellCheckingWithTheInstalledDictionaries) {
    auto en = TSpeller::ForLanguage("en_US");
    ASSERT_TRUE(en) << "hunspell-en-us is installed by scripts/install-deps.sh";
    EXPECT_TRUE(en->Check("translation"));
    EXPECT_FALSE(en->Check("translaton"));
    EXPECT_TRUE(en->Suggest("translaton").contains("translation"));
    auto ru = TSpeller::ForLanguage("ru-RU");
    ASSERT_TRUE(ru) << "hunspell-ru is installed by scripts/install-deps.sh";
    EXPECT_TRUE(ru->Check(QString::fromUtf8("перевод")));
    EXPECT_FALSE(ru->Check(QString::fromUtf8("перивод")));
    // en_GB gets the same dictionary as en_US, because a dictionary of the same language is
    // accepted.
    EXPECT_EQ(TSpeller::ForLanguage("en_GB")->Dictionary(), en->Dictionary()); // same language

    TRichTextDocument doc;
    doc.SetLanguage("en_US");
    ASSERT_TRUE(doc.HasSpeller());
    // Only "translaton" and "wordz" must be reported; "{0}" and "42" are not words to check, and
    // the event pass lets the checking run first.
    doc.Editor()->setPlainText("The translaton of {0}\nis 42 wordz long");
    QApplication::processEvents();
    EXPECT_EQ(doc.Misspelled(), QStringList({"translaton", "wordz"}));
    // A language without a dictionary gets no checking, and no error.
    for (const char* none : {"xh_ZA", "", "tlh"}) {
        doc.SetLanguage(QString::fromLatin1(none));
        EXPECT_FALSE(doc.HasSpeller()) << none;
        QApplication::processEvents();
        EXPECT_TRUE(doc.Misspelled().isEmpty()) << none;
    }
}

// Dictionaries are found where LX_DICTIONARY_PATH says: the exact locale,
// else any of the same language; a file without its pair is none.
TEST_F(Documents, DictionariesOfTheDictionaryPath) {
    // tl_PH has both its .aff and .dic files; xx_YY has only a .dic, so it counts as having no
    // dictionary.
    Dir.Write("dicts/tl_PH.aff", "SET UTF-8\n");
    Dir.Write("dicts/tl_PH.dic", "2\nsalamat\nkumusta\n");
    Dir.Write("dicts/xx_YY.dic", "1\nword\n");
    // The path is colon-separated, and the directory that does not exist is skipped without
    // failing the search.
    test::TEnv path("LX_DICTIONARY_PATH", (Dir.File("nowhere") + ":" + Dir.File("dicts")).c_str());
    EXPECT_EQ(FindDictionary("tl_PH"), QString::fromStdString(Dir.File("dicts/tl_PH.dic")));
    // A bare language, "tl", finds the tl_PH dictionary.
    EXPECT_EQ(FindDictionary("tl"), QString::fromStdString(Dir.File("dicts/tl_PH.dic")));
    EXPECT_EQ(FindDictionary("xx_YY"), "");
    EXPECT_EQ(FindDictionary("en_US"), "");
    auto tl = TSpeller::ForLanguage("tl_PH");
    ASSERT_TRUE(tl);
    EXPECT_TRUE(tl->Check("salamat"));
    EXPECT_FALSE(tl->Check("salamt"));
}

TEST_F(Documents, FindAndReplace) {
    TRichTextDocument doc;
    doc.Editor()->setPlainText("cat and cat\nand cat");
    // The first "cat" is selected, so the cursor sits at its end, position 3.
    EXPECT_TRUE(doc.FindNext("cat"));
    EXPECT_EQ(doc.Editor()->textCursor().position(), 3);
    // ReplaceNext swaps the selected "cat" for "dog" and then selects the next one, at 8 to 11 in
    // "dog and cat".
    EXPECT_TRUE(doc.ReplaceNext("cat", "dog")); // the found one, then the next
    EXPECT_EQ(doc.Editor()->toPlainText(), "dog and cat\nand cat");
    EXPECT_EQ(doc.Editor()->textCursor().selectionEnd(), 11);
    // The first search finds the "cat" on line two (16 to 19); the next finds no more below it and
    // wraps to the one ending at 11.
    EXPECT_TRUE(doc.FindNext("cat"));
    EXPECT_TRUE(doc.FindNext("cat")); // from the top again
    EXPECT_EQ(doc.Editor()->textCursor().selectionEnd(), 11);
    EXPECT_FALSE(doc.FindNext("bird"));
    // "and" is replaced twice, once on each line; an empty search text replaces nothing and
    // returns 0.
    EXPECT_EQ(doc.ReplaceAll("and", "&"), 2);
    EXPECT_EQ(doc.Editor()->toPlainText(), "dog & cat\n& cat");
    EXPECT_EQ(doc.ReplaceAll("", "x"), 0);
}

namespace {

// The value panel with its editors menu, over three packs.
class EditorsMenu : public Documents {
protected:
    // DEU, ENU and FRA are packs 0, 1 and 2; ENU's value holds a CR LF break, and FRA lacks
    // LANG_TITLE.
    void SetUp() override {
        Documents::SetUp();
        Packs.Add("DEU", {{"LANG_TITLE", u"Titel"}});
        Packs.Add("ENU", {{"LANG_TITLE", u"one\r\ntwo"}});
        Packs.Add("FRA", {{"LANG_OTHER", u"autre"}});
        // The locale given to ENU is what gives its document an English speller when it is edited.
        Packs.GetPack(1)->SetLCID(1033);
        Browser.MergeFrom(Packs);
        // Both titles start marked for change, so a test can show that an edit clears only the
        // edited language's mark.
        Browser.SetNeedToChange("ENU", "LANG_TITLE");
        Browser.SetNeedToChange("DEU", "LANG_TITLE");
    }
    void Show() {
        // Tests write main.ini before calling this, and the panel reads those settings as it is
        // built here.
        Memo = std::make_unique<TfrVarMemo>();
        Browser.Memo = Memo.get();
        Memo->resize(400, 600);
        Memo->SetBrowser(&Browser);
        Memo->SetLangPack(&Packs);
        Memo->SetVarPath("LANG_TITLE");
        Memo->show();
    }
    QStringList Captions() {
        QStringList captions;
        // Separators are listed as "-" so a whole menu can be compared as one string list.
        for (QAction* a : Memo->EditorsMenu()->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return captions;
    }
    QAction* Item(const QString& caption) {
        for (QAction* a : Memo->EditorsMenu()->actions())
            if (a->text() == caption)
                return a;
        // A missing caption records a test failure and returns null.
        ADD_FAILURE() << caption.toStdString();
        return nullptr;
    }
    TfrTextEditor* Editor(int i) { return Memo->Editor(i); }
    std::string Ini(const char* key) { return ReadStr("OLE", key, "<none>", MainIniFileName()); }

    test::TTestPacks Packs;
    test::TTestBrowser Browser;
    std::unique_ptr<TfrVarMemo> Memo;
};

} // namespace

TEST_F(EditorsMenu, BuiltFromMainIniInListOrder) {
    const std::string a = ClassIdToString(kClassA);
    const std::string b = ClassIdToString(kClassB);
    const std::string gone = "{99999999-2222-3333-4444-555555555555}";
    Register(kClassA, "Editor A", {{"VersionIndependentProgID", "Vendor.A"}});
    Register(kClassB, "Editor B & Co");
    // The list holds class B, a non-identifier, an unregistered class, an empty entry and class A,
    // in that order.
    WriteStr("OLE", "List", b + ";not an id;" + gone + ";;" + a, MainIniFileName());
    WriteStr("OLE", "CurrentEditor", a, MainIniFileName());
    Show();
    const QString word = QString::fromStdString(GetOleClassName(WordDocumentClass()));
    const QString pad = QString::fromStdString(GetOleClassName(RichTextDocumentClass()));
    // The menu keeps the list order, adds the two built-in classes after it, and shows the
    // ampersand of "Editor B & Co" doubled so Qt displays it literally.
    EXPECT_EQ(Captions(), QStringList({"Editor B && Co", "Editor A", word, pad, "-",
                                       QString::fromUtf8("Выбрать OLE редактор...")}));
    EXPECT_TRUE(Item("Editor A")->isChecked());
    EXPECT_FALSE(Item("Editor B && Co")->isChecked());
    EXPECT_FALSE(Item(word)->icon().isNull());
    // The class gone from the registry left "List"; the defaults were not written.
    EXPECT_EQ(Ini("List"), b + ";not an id;" + a);
    // Every language's editor button opens the same menu, and FRA's is disabled because its pack
    // lacks the variable.
    EXPECT_EQ(Editor(0)->EditorButton()->menu(), Memo->EditorsMenu());
    EXPECT_TRUE(Editor(0)->EditorButton()->isEnabled());
    EXPECT_FALSE(Editor(2)->EditorButton()->isEnabled()); // FRA lacks the variable
}

TEST_F(EditorsMenu, DefaultsOnlyForProgrammaticNamesNotListed) {
    // Class A's programmatic name matches Word.Document apart from case, so it stands in for the
    // Word default and only the rich-text default is appended.
    Register(kClassA, "My word", {{"VersionIndependentProgID", "WORD.DOCUMENT"}});
    WriteStr("OLE", "List", ClassIdToString(kClassA), MainIniFileName());
    const TStringArray list = ReadOleEditorList();
    EXPECT_EQ(list,
              (TStringArray{ClassIdToString(kClassA), ClassIdToString(RichTextDocumentClass())}));
    // Once the list holds the rich-text class, only the Word class is added after it, and the
    // rich-text class is not repeated.
    WriteStr("OLE", "List", ClassIdToString(RichTextDocumentClass()), MainIniFileName());
    // Word.Document has no key of its own here: the editor's class stands for it.
    EXPECT_EQ(ReadOleEditorList(), (TStringArray{ClassIdToString(RichTextDocumentClass()),
                                                 ClassIdToString(WordDocumentClass())}));
}

// The button opens the text in the current editor; what comes back is stored
// as typed (CR LF breaks, the language's review ended) and shown.
TEST_F(EditorsMenu, EditedTextIsStoredAsTyped) {
    WriteStr("OLE", "CurrentEditor", ClassIdToString(WordDocumentClass()), MainIniFileName());
    Show();
    test::TModalScript script;
    script.On("fOLEEditor", [](QDialog* d) {
        TRichTextDocument* doc = OpenDocument(d);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->Editor()->toPlainText(), "one\ntwo");
        EXPECT_TRUE(doc->HasSpeller()); // the pack's language, English
        QTest::keyClicks(doc->Editor(), "zero ");
        Click(d, "btnOk");
    });
    QToolButton* button = Editor(1)->EditorButton();
    // The click lands near the button's left edge, at x 3, which opens the text in the current
    // editor rather than showing the menu.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, button->height() / 2));
    const auto* item = static_cast<TXMLTreeItem*>(Packs.GetPack(1)->GetItem_F("LANG_TITLE"));
    // "zero " typed at the start of "one\ntwo" is stored as "zero one\r\ntwo", while the memo
    // shows \n breaks.
    EXPECT_EQ(item->GetText(), u"zero one\r\ntwo");
    EXPECT_EQ(Editor(1)->Memo()->toPlainText(), "zero one\ntwo");
    EXPECT_FALSE(Browser.GetNeedToChange("LANG_TITLE", "ENU"));
    EXPECT_TRUE(Browser.GetNeedToChange("LANG_TITLE", "DEU"));
    EXPECT_EQ(Memo->EditorsMenuTag(), 1);
    // The focus entering a language's editor makes the menu serve that language.
    Memo->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Memo.get()));
    Editor(0)->FocusText();
    EXPECT_EQ(Memo->EditorsMenuTag(), 0);

    // Without a current editor, or with one that is no identifier, nothing opens.
    for (const char* current : {"", "Word.Document"}) {
        WriteStr("OLE", "CurrentEditor", current, MainIniFileName());
        Editor(0)->EditorButton()->click();
        EXPECT_EQ(static_cast<TXMLTreeItem*>(Packs.GetPack(0)->GetItem_F("LANG_TITLE"))->GetText(),
                  u"Titel");
    }
}

// A listed editor chosen from the menu becomes current and opens the text of
// the language whose button was used, even with entries the menu skipped.
TEST_F(EditorsMenu, ChoosingAListedEditor) {
    RegisterScript(kClassA, "printf 'from A' > \"$1\"\n");
    RegisterScript(kClassB, "printf 'from B' > \"$1\"\n");
    WriteStr("OLE", "List", "junk;" + ClassIdToString(kClassA) + ";" + ClassIdToString(kClassB),
             MainIniFileName());
    Show();
    // With no language's button used yet, triggering A only makes it current.
    Item(QString::fromStdString(GetOleClassName(kClassA)))->trigger();
    EXPECT_EQ(Ini("CurrentEditor"), ClassIdToString(kClassA)); // no language yet: nothing opens
    EXPECT_EQ(static_cast<TXMLTreeItem*>(Packs.GetPack(0)->GetItem_F("LANG_TITLE"))->GetText(),
              u"Titel");

    // An enter event on DEU's button is enough to make the menu serve DEU.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(Editor(0)->EditorButton(), &enter); // the pointer over DEU's button
    ASSERT_EQ(Memo->EditorsMenuTag(), 0);
    QAction* b = Item(QString::fromStdString(GetOleClassName(kClassB)));
    b->trigger();
    EXPECT_TRUE(b->isChecked());
    EXPECT_EQ(Ini("CurrentEditor"), ClassIdToString(kClassB));
    // The script's printf writes no line break, so DEU's value becomes exactly "from B".
    EXPECT_EQ(static_cast<TXMLTreeItem*>(Packs.GetPack(0)->GetItem_F("LANG_TITLE"))->GetText(),
              u"from B");
    // Choosing from the menu leaves the stored list as it was, "junk" included.
    EXPECT_EQ(Ini("List"), "junk;" + ClassIdToString(kClassA) + ";" + ClassIdToString(kClassB));
}

TEST_F(EditorsMenu, ChoosingANewEditor) {
    RegisterScript(kClassA, "printf 'new' > \"$1\"\n");
    Show();
    const QStringList before = Captions();
    test::TModalScript script;
    auto choose = [&script](const QString& name) {
        script.On("fInsertObject", [name](QDialog* d) {
            auto* list = d->findChild<QListWidget*>("lbxClasses");
            // value(0) gives null when no item matches, which leaves no current item.
            list->setCurrentItem(list->findItems(name, Qt::MatchExactly).value(0));
            d->accept();
        });
    };
    const QString nameA = QString::fromStdString(GetOleClassName(kClassA));
    // Rejecting the dialog changes neither the menu nor main.ini, where List stays absent.
    script.On("fInsertObject", [](QDialog* d) { d->reject(); });
    Memo->EditorsMenu()->findChild<QAction*>("miSelectEditor")->trigger();
    EXPECT_EQ(Captions(), before);
    EXPECT_EQ(Ini("List"), "<none>");

    choose(nameA);
    // The chosen class goes to the front of the menu and becomes current, and the list is written
    // out with the two defaults after it.
    Memo->EditorsMenu()->findChild<QAction*>("miSelectEditor")->trigger(); // no language: no edit
    EXPECT_EQ(Captions(), QStringList{nameA} + before);
    EXPECT_TRUE(Item(nameA)->isChecked());
    EXPECT_EQ(Ini("CurrentEditor"), ClassIdToString(kClassA));
    EXPECT_EQ(Ini("List"), ClassIdToString(kClassA) + ";" + ClassIdToString(WordDocumentClass()) +
                               ";" + ClassIdToString(RichTextDocumentClass()));

    // Chosen again for ENU's button: no second item, and the text opens.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(Editor(1)->EditorButton(), &enter);
    // Word is checked by hand so the test can show that choosing A again moves the check back to
    // A.
    Item(QString::fromStdString(GetOleClassName(WordDocumentClass())))->setChecked(true);
    choose(nameA);
    Memo->EditorsMenu()->findChild<QAction*>("miSelectEditor")->trigger();
    // Choosing a class already listed adds no second item, and with ENU's button in use the text
    // opens and becomes "new".
    EXPECT_EQ(Captions(), QStringList{nameA} + before);
    EXPECT_TRUE(Item(nameA)->isChecked());
    EXPECT_EQ(static_cast<TXMLTreeItem*>(Packs.GetPack(1)->GetItem_F("LANG_TITLE"))->GetText(),
              u"new");
}
