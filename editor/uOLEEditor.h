#pragma once
// Editing one text in a document editor: the modal window that holds the
// document (embedded in the window, or a program of its own working on a
// temporary file), the insert-object dialog that chooses a class, the
// editors list of main.ini, and the clipboard and key helpers the document
// route uses.

#include "engine/uArrayFuncions.h"

#include <QDialog>
#include <QUuid>

#include <memory>
#include <optional>

class QLabel;
class QMimeData;
class QProcess;
class QPushButton;
class QTemporaryDir;
class QTimer;

namespace lx::editor {

class TOleObject;

/// The clipboard's Unicode text up to its first zero character; empty when
/// it holds no text.
QString GetClipboardText();
/// Places a copy of `text` as the clipboard's text.
void SetClipboardText(const QString& text);

/// Sends keys written as "^{HOME}~^{END}{DELETE}" to `target`: '^' holds
/// Ctrl and '~' holds Shift for the next key only, a name in braces is a
/// named key, any other character is that key. False (and nothing sent)
/// for a malformed sequence or no target.
bool SendKeySequence(QWidget* target, const QString& keys);

/// The key sequences of the clipboard route: select all, delete, paste and
/// back to the start; select all and copy.
inline constexpr char kPasteKeys[] = "^{HOME}~^{END}{DELETE}~{INSERT}^{HOME}";
inline constexpr char kCopyKeys[] = "^{HOME}~^{END}^{INSERT}";

/// The editors list of main.ini ([OLE] List): entries of classes gone from
/// the registry are dropped (and the list written back); entries that are no
/// class identifier stay. The word-processor and rich-text classes are
/// appended in memory when the list has none of their programmatic names.
TStringArray ReadOleEditorList();
std::string CurrentOleEditor();
bool SetCurrentOleEditor(const std::string& id);
bool WriteOleEditorList(const TStringArray& list);

/// The area of the window that holds the document: an embedded object, or
/// for a class that is a program of its own, a note that the text is open
/// there.
class TOleContainer : public QWidget {
    Q_OBJECT
public:
    explicit TOleContainer(QWidget* parent = nullptr);
    /// Creates a new object of the class; false when the class is unknown.
    bool CreateObject(const QUuid& id);
    TOleObject* Object() const { return FObject; }
    /// True for a class that runs as a program of its own.
    bool IsExternal() const { return !FServer.empty(); }
    const std::string& ServerCommand() const { return FServer; }
    /// Verb -1 (show): the embedded object is shown and takes the focus.
    void DoVerb(int verb);
    /// Where keys for the document go: its focused part, else the document.
    QWidget* KeyTarget() const;
    QLabel* Note() const { return FNote; }

private:
    TOleObject* FObject = nullptr;
    std::string FServer;
    QLabel* FNote;
};

class TfOLEEditor : public QDialog {
    Q_OBJECT
public:
    /// `locale` names the text's language for spell checking (may be empty).
    TfOLEEditor(const QUuid& id, const QString& text, const QString& locale,
                QWidget* parent = nullptr);
    ~TfOLEEditor() override;

    QString Result() const { return FResult; }
    TOleContainer* Container() const { return FContainer; }
    /// Loads the text handed in ("Resore").
    void LoadText(const QString& text);
    /// Reads the text back and closes with Ok (at once through automation,
    /// 50 ms later through the clipboard).
    void QueryValue();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Activate();
    bool IsWordDocument() const;
    bool SetTextByAutomation(const QString& text);
    std::optional<QString> TextByAutomation();
    void QueryValueDone();
    void RestoreClipboard();
    void StartServer();
    void ServerEnded();
    void FailServer(const QString& message);

    QString FInitial;
    QString FResult;
    QUuid FClass;
    bool FActivated = false;
    std::unique_ptr<QMimeData> FSavedClipboard; // all of it, every format
    QString FLocale;
    TOleContainer* FContainer;
    QPushButton* FRestore;
    QPushButton* FOk;
    QPushButton* FCancel;
    QTimer* FQueryValue;
    QTimer* FRestoreClipboard;
    // The program of an external class, and its file.
    QProcess* FServer = nullptr;
    std::unique_ptr<QTemporaryDir> FFolder;
    QString FFile;
    QByteArray FWritten;
};

/// Opens `text` in a document editor of the class; true with the edited text
/// in `result` after Ok (or after the program of an external class changed
/// the file); false changes nothing.
bool EditTextWithOle(const QUuid& id, const QString& text, QString& result,
                     const QString& locale = {}, QWidget* parent = nullptr);

/// The insert-object dialog: the known classes with their icons, "create
/// new" chosen; the class chosen with Ok, nullopt for anything else.
std::optional<QUuid> SelectOleClass(QWidget* parent = nullptr);

} // namespace lx::editor
