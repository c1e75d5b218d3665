/*
 * Edits one text in a document editor of a chosen class, through one of three routes: automation,
 * which sets and reads the Text of the object's Range() (tried only for the class whose ProgID is
 * Word.Document); the clipboard route, which pastes or copies with synthesized keys; or an
 * external program run on a temporary file. The constructor creates the object, the first show
 * schedules Activate, and Activate either loads the text or starts the program. The text comes
 * back through QueryValue and QueryValueDone when Ok is pressed, or through ServerEnded when the
 * program exits. FSavedClipboard is the shared state of the clipboard route: it is filled before
 * the clipboard is touched and emptied by RestoreClipboard, which the destructor also runs.
 * Helpers for the [OLE] editors list of main.ini and the insert-object dialog sit alongside.
 */
#include "uOLEEditor.h"

#include "editor/uOleClasses.h"
#include "editor/uVars.h"
#include "engine/uIni.h"
#include "platform/Text.h"
#include "runtime/host/uHostUI.h"
#include "runtime/uResourceString.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <map>

namespace lx::editor {

// Messages for the user; the %s places are filled by FillText from the list passed where each
// message is used.
LX_RESOURCESTRING(sOleOpenInProgram,
                  "Текст открыт в программе «%s». Закройте программу, чтобы вернуть текст.");
LX_RESOURCESTRING(sOleCannotStart, "Не удалось запустить программу %s: %s");
LX_RESOURCESTRING(sOleProgramFailed, "Программа %s завершилась с ошибкой (%s). Текст не изменён.");
LX_RESOURCESTRING(sOleCannotRead, "Не удалось прочитать файл %s: %s. Текст не изменён.");
LX_RESOURCESTRING(sOleCannotWrite, "Не удалось записать файл %s: %s");
LX_RESOURCESTRING(sOleExitCode, "код завершения %s");
LX_RESOURCESTRING(sOleNotUtf8, "файл не в кодировке UTF-8");
LX_RESOURCESTRING(sOleTooLarge, "файл слишком велик");
LX_RESOURCESTRING(sOleUnknownClass, "Редактор документов %s не найден.");
LX_RESOURCESTRING(sInsertObjectCaption, "Вставка объекта");
LX_RESOURCESTRING(sInsertObjectNew, "Создать новый");
LX_RESOURCESTRING(sInsertObjectFromFile, "Создать из файла");
LX_RESOURCESTRING(sInsertObjectType, "Тип объекта:");

namespace {

// The main.ini section that holds the editors list and the current editor.
constexpr char kOleSection[] = "OLE";
// 16 MiB, that is 16777216 bytes; ServerEnded reads one byte more than this, so a file over the
// limit can be told apart from one exactly at it.
constexpr qint64 kMaxDocumentFile = 16 * 1024 * 1024;
// Serves as the interval of both single-shot timers: the copy-then-read delay and the delayed
// clipboard restore.
constexpr int kClipboardDelayMs = 50;

// Copies the bytes of every format, so the copy stays valid after the clipboard changes. A null
// source gives an empty QMimeData, and RestoreClipboard turns an empty one into clearing the
// clipboard.
std::unique_ptr<QMimeData> CopyOf(const QMimeData* data) {
    auto copy = std::make_unique<QMimeData>();
    if (data)
        for (const QString& format : data->formats())
            copy->setData(format, data->data(format));
    return copy;
}

// Maps a braced key name to a Qt key, ignoring case. F1 to F12 are computed, so "f5" gives Key_F1
// + 4, while "F0", "F13" and unknown names give 0, which SendKeySequence treats as malformed.
int NamedKey(const QString& name) {
    static const std::map<QString, int> keys = {
        {QStringLiteral("HOME"), Qt::Key_Home},
        {QStringLiteral("END"), Qt::Key_End},
        {QStringLiteral("DELETE"), Qt::Key_Delete},
        {QStringLiteral("DEL"), Qt::Key_Delete},
        {QStringLiteral("INSERT"), Qt::Key_Insert},
        {QStringLiteral("INS"), Qt::Key_Insert},
        {QStringLiteral("ENTER"), Qt::Key_Return},
        {QStringLiteral("TAB"), Qt::Key_Tab},
        {QStringLiteral("ESC"), Qt::Key_Escape},
        {QStringLiteral("BACKSPACE"), Qt::Key_Backspace},
        {QStringLiteral("BS"), Qt::Key_Backspace},
        {QStringLiteral("LEFT"), Qt::Key_Left},
        {QStringLiteral("RIGHT"), Qt::Key_Right},
        {QStringLiteral("UP"), Qt::Key_Up},
        {QStringLiteral("DOWN"), Qt::Key_Down},
        {QStringLiteral("PGUP"), Qt::Key_PageUp},
        {QStringLiteral("PGDN"), Qt::Key_PageDown},
    };
    const QString upper = name.toUpper();
    if (const auto it = keys.find(upper); it != keys.end())
        return it->second;
    bool ok = false;
    if (upper.startsWith(QLatin1Char('F')))
        if (const int n = upper.mid(1).toInt(&ok); ok && n >= 1 && n <= 12)
            return Qt::Key_F1 + n - 1;
    return 0;
}

// Returns an error message, or an empty string on success. The size check comes first, so an
// oversized file is never decoded; after a decoding error `text` still holds the decoder's output.
QString Utf8Error(const QByteArray& bytes, QString& text) {
    if (bytes.size() > kMaxDocumentFile)
        return sOleTooLarge();
    QStringDecoder decoder(QStringDecoder::Utf8);
    text = decoder.decode(bytes);
    return decoder.hasError() ? sOleNotUtf8() : QString();
}

} // namespace

QString GetClipboardText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return {};
    QString text = data->text();
    // Text past an embedded zero is dropped, so "ab\0cd" comes back as "ab".
    if (const auto zero = text.indexOf(QChar(u'\0')); zero >= 0)
        text.truncate(zero);
    return text;
}

void SetClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

// Works in two passes: the whole sequence is parsed first, so a malformed one sends nothing, and
// only then are the keys sent. For example, "^{HOME}" sets Ctrl, finds the closing brace, and
// yields Key_Home with ControlModifier; "~a" yields key 'A' with Shift and the text "a".
bool SendKeySequence(QWidget* target, const QString& keys) {
    if (!target)
        return false;
    struct TKey {
        int Key;
        Qt::KeyboardModifiers Mods;
        QString Text;
    };
    std::vector<TKey> parsed;
    Qt::KeyboardModifiers held;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar c = keys[i];
        if (c == QLatin1Char('^')) {
            held |= Qt::ControlModifier;
            continue;
        }
        if (c == QLatin1Char('~')) {
            held |= Qt::ShiftModifier;
            continue;
        }
        TKey k{0, held, {}};
        if (c == QLatin1Char('{')) {
            const auto close = keys.indexOf(QLatin1Char('}'), i + 1);
            if (close < 0)
                return false;
            // The braced text between '{' and '}' is the name; the index then jumps to the closing
            // brace.
            k.Key = NamedKey(keys.mid(i + 1, close - i - 1));
            if (!k.Key)
                return false;
            i = close;
        } else {
            // Qt's key codes for letters are the upper-case character codes. Keys with Ctrl carry
            // no text, so the target does not insert the character as typing.
            k.Key = c.toUpper().unicode();
            if (!(held & Qt::ControlModifier))
                k.Text = c;
        }
        parsed.push_back(k);
        // Modifiers apply to the next key only.
        held = {};
    }
    if (held)
        return false; // a modifier with no key after it
    // An event handler may delete the target, so its liveness is checked before every press and
    // every release.
    QPointer<QWidget> alive(target);
    for (const TKey& k : parsed) {
        if (!alive)
            return false;
        QKeyEvent press(QEvent::KeyPress, k.Key, k.Mods, k.Text);
        QCoreApplication::sendEvent(target, &press);
        if (!alive)
            return false;
        QKeyEvent release(QEvent::KeyRelease, k.Key, k.Mods, k.Text);
        QCoreApplication::sendEvent(target, &release);
    }
    return true;
}

TStringArray ReadOleEditorList() {
    const std::string ini = MainIniFileName();
    TStringArray list = explode(ReadStr(kOleSection, "List", "", ini), ";", true);
    bool removed = false;
    // Walks backward so that ArrayDelete never shifts an entry that has not been visited yet.
    // Entries that ReadClassId cannot parse are kept.
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
        if (const auto id = ReadClassId(list[static_cast<std::size_t>(i)]);
            id && GetOleClassName(*id).empty()) {
            ArrayDelete(i, list);
            removed = true;
        }
    // main.ini is written only when an entry was actually dropped.
    if (removed)
        WriteStr(kOleSection, "List", implode(list, ";"), ini);
    // Each of these two ProgIDs is added when it is registered and no listed class already has it.
    // These additions stay in memory and are not written back.
    for (const char* name : {"Word.Document", "WordPad.Document.1"}) {
        bool listed = false;
        for (const std::string& entry : list)
            if (const auto id = ReadClassId(entry))
                listed = listed || platform::SameTextAscii(GetOleProgID(*id), name);
        if (listed)
            continue;
        if (const auto id = CLSIDFromProgID(name))
            ArrayAddUnique(ClassIdToString(*id), list, false);
    }
    return list;
}

std::string CurrentOleEditor() {
    return ReadStr(kOleSection, "CurrentEditor", "", MainIniFileName());
}

bool SetCurrentOleEditor(const std::string& id) {
    return WriteStr(kOleSection, "CurrentEditor", id, MainIniFileName());
}

bool WriteOleEditorList(const TStringArray& list) {
    return WriteStr(kOleSection, "List", implode(list, ";"), MainIniFileName());
}

TOleContainer::TOleContainer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("OleContainer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FNote = new QLabel(this);
    FNote->setObjectName(QStringLiteral("lblExternal"));
    FNote->setAlignment(Qt::AlignCenter);
    FNote->setWordWrap(true);
    FNote->hide();
    layout->addWidget(FNote);
}

// A non-empty local-server command marks the class as external. In that case no object is created,
// the note is shown, and the result is true.
bool TOleContainer::CreateObject(const QUuid& id) {
    FServer = GetOleLocalServer(id);
    if (IsExternal()) {
        // The user knows the program by the class's name; the command's
        // first word may be no more than an interpreter.
        std::string name = GetOleClassName(id);
        // Without a class name, the file name of the command's first word is shown, so
        // "/usr/bin/prog --x" shows "prog".
        if (name.empty())
            name = QFileInfo(QProcess::splitCommand(QString::fromStdString(FServer)).value(0))
                       .fileName()
                       .toStdString();
        FNote->setText(FillText(sOleOpenInProgram(), {name}));
        FNote->show();
        return true;
    }
    FObject = CreateOleObject(id, this);
    if (!FObject)
        return false;
    FObject->hide(); // until it is activated
    // A stretch factor of 1 lets the object take all the space the note does not use.
    static_cast<QVBoxLayout*>(layout())->addWidget(FObject, 1);
    return true;
}

// Only verb -1 does anything; other verbs, and a container without an object, are ignored.
void TOleContainer::DoVerb(int verb) {
    if (verb != -1 || !FObject)
        return;
    FObject->show();
    if (QWidget* doc = FObject->DocumentWidget())
        doc->setFocus();
}

// May return null when the document widget is null, and SendKeySequence then sends nothing and
// returns false.
QWidget* TOleContainer::KeyTarget() const {
    if (!FObject)
        return nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (focus && FObject->isAncestorOf(focus))
        return focus;
    return FObject->DocumentWidget();
}

// The two timers are single-shot at 50 ms: FQueryValue ends a clipboard read, and
// FRestoreClipboard puts back the user's clipboard after a paste.
TfOLEEditor::TfOLEEditor(const QUuid& id, const QString& text, const QString& locale,
                         QWidget* parent)
    : QDialog(parent), FInitial(text), FClass(id), FLocale(locale) {
    setObjectName(QStringLiteral("fOLEEditor"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
    setSizeGripEnabled(true);
    resize(683, 470);
    auto* column = new QVBoxLayout(this);
    FContainer = new TOleContainer(this);
    column->addWidget(FContainer, 1);
    auto* buttons = new QHBoxLayout;
    FRestore = new QPushButton(QStringLiteral("Resore"), this);
    FRestore->setObjectName(QStringLiteral("btnRestore"));
    FOk = new QPushButton(QStringLiteral("Ok"), this);
    FOk->setObjectName(QStringLiteral("btnOk"));
    FOk->setDefault(true);
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(FRestore);
    buttons->addStretch();
    buttons->addWidget(FOk);
    buttons->addWidget(FCancel);
    column->addLayout(buttons);
    FQueryValue = new QTimer(this);
    FQueryValue->setObjectName(QStringLiteral("tmrQueryValue"));
    FQueryValue->setSingleShot(true);
    FQueryValue->setInterval(kClipboardDelayMs);
    FRestoreClipboard = new QTimer(this);
    FRestoreClipboard->setObjectName(QStringLiteral("tmrRestoreClipboard"));
    FRestoreClipboard->setSingleShot(true);
    FRestoreClipboard->setInterval(kClipboardDelayMs);
    connect(FQueryValue, &QTimer::timeout, this, &TfOLEEditor::QueryValueDone);
    connect(FRestoreClipboard, &QTimer::timeout, this, &TfOLEEditor::RestoreClipboard);
    // The restore button reloads the text the dialog was opened with, discarding the edits.
    connect(FRestore, &QPushButton::clicked, this, [this] { LoadText(FInitial); });
    connect(FOk, &QPushButton::clicked, this, &TfOLEEditor::QueryValue);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Creating the object may use the clipboard; what the user had there stays.
    FSavedClipboard = CopyOf(QGuiApplication::clipboard()->mimeData());
    // The user's clipboard is saved just before this call and restored just after it.
    FContainer->CreateObject(id);
    RestoreClipboard();
    if (FContainer->Object())
        FContainer->Object()->SetLanguage(locale);
    // For an external program, Ok stays disabled because ServerEnded accepts the dialog, and
    // Cancel rejects it, which runs the destructor's stop of the program.
    if (FContainer->IsExternal()) {
        // The program has the text: Ok comes when it ends, Cancel stops it.
        FRestore->hide();
        FOk->setEnabled(false);
    }
}

TfOLEEditor::~TfOLEEditor() {
    // A restore still due happens now: the user's clipboard is never left
    // holding the text.
    if (FSavedClipboard)
        RestoreClipboard();
    if (FServer && FServer->state() != QProcess::NotRunning) {
        // Disconnecting first keeps `finished` from reaching ServerEnded while the dialog is being
        // destroyed. The program gets 3 s to end after terminate, then it is killed and given 1 s
        // more.
        FServer->disconnect(this);
        FServer->terminate();
        if (!FServer->waitForFinished(3000))
            FServer->kill();
        FServer->waitForFinished(1000);
    }
}

void TfOLEEditor::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The zero-delay timer runs Activate after the window has been shown; FActivated makes sure a
    // later show does not run it again.
    if (!FActivated)
        QTimer::singleShot(0, this, &TfOLEEditor::Activate);
}

void TfOLEEditor::Activate() {
    if (FActivated)
        return;
    FActivated = true;
    if (FContainer->IsExternal()) {
        StartServer();
        return;
    }
    FContainer->DoVerb(-1);
    LoadText(FInitial);
    // Nudges the height by one pixel and back, so the window goes through two resize events after
    // the object is shown.
    resize(width(), height() + 1);
    resize(width(), height() - 1);
}

bool TfOLEEditor::IsWordDocument() const {
    return platform::SameTextAscii(GetOleProgID(FClass), "Word.Document");
}

// The late-bound call Range(): the object's method found by name.
static QObject* CallRange(QObject* object) {
    QObject* range = nullptr;
    if (!object || object->metaObject()->indexOfMethod("Range()") < 0 ||
        !QMetaObject::invokeMethod(object, "Range", Qt::DirectConnection,
                                   Q_RETURN_ARG(QObject*, range)))
        return nullptr;
    return range;
}

// Returns false when any automation step is missing or setProperty fails, and LoadText then uses
// the clipboard route instead.
bool TfOLEEditor::SetTextByAutomation(const QString& text) {
    QObject* range = CallRange(FContainer->Object());
    return range && range->metaObject()->indexOfProperty("Text") >= 0 &&
           range->setProperty("Text", text);
}

// Returns nullopt when the object has no Range, the Range has no Text property, or the value
// cannot become a string, and QueryValue then falls back to copying.
std::optional<QString> TfOLEEditor::TextByAutomation() {
    QObject* range = CallRange(FContainer->Object());
    if (!range || range->metaObject()->indexOfProperty("Text") < 0)
        return std::nullopt;
    const QVariant value = range->property("Text");
    if (!value.isValid() || !value.canConvert<QString>())
        return std::nullopt;
    return value.toString();
}

void TfOLEEditor::LoadText(const QString& text) {
    if (FContainer->IsExternal() || !FContainer->Object())
        return;
    if (IsWordDocument() && SetTextByAutomation(text))
        return;
    // The clipboard route: paste the text over the whole document.
    if (!FSavedClipboard) // a restore still due keeps what the user had
        FSavedClipboard = CopyOf(QGuiApplication::clipboard()->mimeData());
    SetClipboardText(text);
    FContainer->DoVerb(-1);
    SendKeySequence(FContainer->KeyTarget(), QString::fromLatin1(kPasteKeys));
    FRestoreClipboard->start();
}

void TfOLEEditor::QueryValue() {
    if (FContainer->IsExternal() || !FContainer->Object())
        return;
    if (IsWordDocument()) {
        if (auto text = TextByAutomation()) {
            // The document's trailing '\r' is dropped and each remaining '\r' becomes "\r\n", so
            // "a\rb\r" becomes "a\r\nb".
            if (text->endsWith(QLatin1Char('\r')))
                text->chop(1);
            text->replace(QLatin1Char('\r'), QStringLiteral("\r\n"));
            FResult = *text;
            accept();
            return;
        }
    }
    if (!FSavedClipboard)
        FSavedClipboard = CopyOf(QGuiApplication::clipboard()->mimeData());
    // Ok is disabled so a second click cannot start another copy while the 50 ms read is pending.
    FRestoreClipboard->stop(); // the restore comes with the reading
    FContainer->DoVerb(-1);
    SendKeySequence(FContainer->KeyTarget(), QString::fromLatin1(kCopyKeys));
    FOk->setEnabled(false);
    FQueryValue->start();
}

void TfOLEEditor::QueryValueDone() {
    // The clipboard is read before it is restored; the other order would read the user's own data.
    FResult = GetClipboardText();
    RestoreClipboard();
    accept();
}

void TfOLEEditor::RestoreClipboard() {
    // Stopping the timer keeps a pending restore from running a second time.
    FRestoreClipboard->stop();
    if (!FSavedClipboard)
        return;
    // Moving the saved data out leaves FSavedClipboard null, which means "no restore due".
    // setMimeData takes ownership of the pointer, hence the release.
    std::unique_ptr<QMimeData> saved = std::move(FSavedClipboard);
    if (saved->formats().isEmpty())
        QGuiApplication::clipboard()->clear();
    else
        QGuiApplication::clipboard()->setMimeData(saved.release());
}

// An external class: the text goes into a file of the class's format, the
// program runs on it, and the file is the result when the program ends.
void TfOLEEditor::StartServer() {
    // An invalid temporary folder leaves FFile empty, and the write check below then reports the
    // failure.
    FFolder = std::make_unique<QTemporaryDir>();
    const QString ext = QString::fromStdString(GetOleDocumentExtension(FClass));
    FFile = FFolder->isValid() ? FFolder->filePath(QStringLiteral("text") + ext) : QString();
    // A .txt file gets the text as UTF-8; any other extension gets the text converted to HTML.
    if (ext == QLatin1String(".txt")) {
        FWritten = FInitial.toUtf8();
    } else {
        QTextDocument doc;
        doc.setPlainText(FInitial);
        FWritten = doc.toHtml().toUtf8();
    }
    // QSaveFile writes the file completely or not at all: partial writes are caught by the byte
    // count, and the file appears only on commit.
    QSaveFile out(FFile);
    if (FFile.isEmpty() || !out.open(QIODevice::WriteOnly) ||
        out.write(FWritten) != FWritten.size() || !out.commit()) {
        FailServer(
            FillText(sOleCannotWrite(), {FFile.toStdString(), out.errorString().toStdString()}));
        return;
    }
    QStringList args = QProcess::splitCommand(QString::fromStdString(FContainer->ServerCommand()));
    const QString program = args.isEmpty() ? QString() : args.takeFirst();
    bool placed = false;
    // Each "%1" in an argument becomes the file path; with no "%1", the path is appended. So "prog
    // --file=%1" gets "--file=<path>", and a plain "prog" gets "<path>" as its only argument.
    for (QString& a : args)
        if (a.contains(QStringLiteral("%1"))) {
            a.replace(QStringLiteral("%1"), FFile);
            placed = true;
        }
    if (!placed)
        args << FFile;
    FServer = new QProcess(this);
    // The program's output goes to this process's own standard output and error.
    FServer->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(FServer, &QProcess::finished, this, &TfOLEEditor::ServerEnded);
    // Only a failed start is handled here; crashes and other exits arrive through `finished` in
    // ServerEnded.
    connect(FServer, &QProcess::errorOccurred, this, [this, program](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            FailServer(FillText(sOleCannotStart(),
                                {program.toStdString(), FServer->errorString().toStdString()}));
    });
    FServer->start(program, args);
}

void TfOLEEditor::ServerEnded() {
    const QString program = FServer->program();
    // A crash or a non-zero exit code is reported, and the file is then ignored.
    if (FServer->exitStatus() != QProcess::NormalExit || FServer->exitCode() != 0) {
        const QString why = FServer->exitStatus() != QProcess::NormalExit
                                ? FServer->errorString()
                                : FillText(sOleExitCode(), {std::to_string(FServer->exitCode())});
        FailServer(FillText(sOleProgramFailed(), {program.toStdString(), why.toStdString()}));
        return;
    }
    QFile in(FFile);
    if (!in.open(QIODevice::ReadOnly)) {
        FailServer(
            FillText(sOleCannotRead(), {FFile.toStdString(), in.errorString().toStdString()}));
        return;
    }
    // At most one byte over the limit is read, so Utf8Error can report a file that is too large
    // without reading the whole file.
    const QByteArray bytes = in.read(kMaxDocumentFile + 1);
    // When the file's bytes equal those written, nothing is returned; for example, a program
    // closed without saving makes EditTextWithOle return false.
    if (bytes == FWritten) {
        reject(); // unchanged: nothing to take back
        return;
    }
    QString text;
    if (const QString error = Utf8Error(bytes, text); !error.isEmpty()) {
        FailServer(FillText(sOleCannotRead(), {FFile.toStdString(), error.toStdString()}));
        return;
    }
    if (!FFile.endsWith(QLatin1String(".txt"))) {
        QTextDocument doc;
        doc.setHtml(text);
        text = doc.toPlainText();
    }
    // Trailing line break example: FInitial "abc" with a file holding "abc\r\n" becomes "abc\n"
    // and then "abc". When FInitial itself ends in '\n', the break is kept.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Text editors end a file with a line break: it is no part of the text.
    if (text.endsWith(QLatin1Char('\n')) && !FInitial.endsWith(QLatin1Char('\n')))
        text.chop(1);
    FResult = text;
    accept();
}

// Every failure of the external route shows its message and then closes the dialog as cancelled.
void TfOLEEditor::FailServer(const QString& message) {
    host::HostUI().ShowError(message);
    reject();
}

bool EditTextWithOle(const QUuid& id, const QString& text, QString& result, const QString& locale,
                     QWidget* parent) {
    // Building the dialog creates the object, so an unknown class is reported here without the
    // window ever being shown.
    TfOLEEditor editor(id, text, locale, parent);
    if (!editor.Container()->Object() && !editor.Container()->IsExternal()) {
        host::HostUI().ShowError(FillText(sOleUnknownClass(), {ClassIdToString(id)}));
        return false;
    }
    // `result` is written only after an accept; on any other outcome it keeps its old value.
    if (editor.exec() != QDialog::Accepted)
        return false;
    result = editor.Result();
    return true;
}

// Items are sorted by their shown class name, and each item holds its class's identifier under
// UserRole.
std::optional<QUuid> SelectOleClass(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("fInsertObject"));
    dialog.setWindowTitle(sInsertObjectCaption());
    auto* row = new QHBoxLayout(&dialog);
    auto* choices = new QVBoxLayout;
    auto* createNew = new QRadioButton(sInsertObjectNew(), &dialog);
    createNew->setObjectName(QStringLiteral("rbtnCreateNew"));
    createNew->setChecked(true);
    auto* fromFile = new QRadioButton(sInsertObjectFromFile(), &dialog);
    fromFile->setObjectName(QStringLiteral("rbtnCreateFromFile"));
    choices->addWidget(createNew);
    choices->addWidget(fromFile);
    choices->addStretch();
    row->addLayout(choices);
    auto* middle = new QVBoxLayout;
    middle->addWidget(new QLabel(sInsertObjectType(), &dialog));
    auto* classes = new QListWidget(&dialog);
    classes->setObjectName(QStringLiteral("lbxClasses"));
    for (const QUuid& id : KnownOleClasses()) {
        auto* item = new QListWidgetItem(GetOleClassIcon(id),
                                         QString::fromStdString(GetOleClassName(id)), classes);
        item->setData(Qt::UserRole, id);
    }
    classes->sortItems();
    if (classes->count())
        classes->setCurrentRow(0);
    middle->addWidget(classes, 1);
    row->addLayout(middle, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical,
                                     &dialog);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double click accepts at once with the clicked item, which is the current item.
    QObject::connect(classes, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    // Choosing "from file" disables the list. That choice, a cancel, or an empty list all yield
    // nullopt.
    QObject::connect(fromFile, &QRadioButton::toggled, classes,
                     [classes](bool on) { classes->setEnabled(!on); });
    row->addWidget(box);
    dialog.resize(620, 320);
    if (dialog.exec() != QDialog::Accepted || !createNew->isChecked() || !classes->currentItem())
        return std::nullopt;
    return classes->currentItem()->data(Qt::UserRole).toUuid();
}

} // namespace lx::editor
