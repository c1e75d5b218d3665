#include "uStartUp.h"

#include "editor/uOleClasses.h"
#include "engine/uIni.h"
#include "ide/uLXConnection.h"
#include "runtime/host/uHostUI.h"
#include "runtime/uLexivane.h"
#include "runtime/uResourceString.h"
#include "uInstance.h"
#include "uMain.h"
#include "uPackCache.h"
#include "uProgressViewer.h"
#include "uReOpenMenu.h"
#include "uRemote.h"
#include "uSplashForm.h"
#include "uVars.h"

#include <QApplication>
#include <QTimer>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <climits>
#include <cstdio>
#include <unistd.h>

namespace lx::editor {

namespace {

std::string ExecutablePath() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

} // namespace

LX_RESOURCESTRING(sAlreadyRunning,
                  "Редактор уже работает с папкой программы [%s] (процесс %s), но не принял "
                  "запрос: %s");
LX_RESOURCESTRING(sCannotLockProgramFolder,
                  "Папка программы [%s] не может быть закреплена за этим редактором: %s");

TfStartUp::TfStartUp(const std::string& defaultFolder, const std::vector<std::string>& recent,
                     QWidget* parent)
    : QDialog(parent), FDefault(defaultFolder) {
    setObjectName(QStringLiteral("fStartUp"));
    setWindowTitle(QStringLiteral("Welcome to GlotrixEd Editor"));
    auto* layout = new QVBoxLayout(this);
    auto* header = new QLabel(QString::fromUtf8("Диалог выбора проекта по умолчанию"), this);
    header->setObjectName(QStringLiteral("lblHeader"));
    layout->addWidget(header);
    auto* prompt = new QLabel(QString::fromUtf8("Выберите один из предложеных вариантов:"), this);
    prompt->setObjectName(QStringLiteral("lblPrompt"));
    layout->addWidget(prompt);
    auto* note = new QPlainTextEdit(this);
    note->setObjectName(QStringLiteral("memNote"));
    note->setReadOnly(true);
    note->setPlainText(
        QString::fromUtf8("     Языковой пакет, который должен быть загружен по умолчанию \n"
                          "находится в удаленной зоне интернета и его загрузка может занять \n"
                          "продолжительное время время."));
    layout->addWidget(note);
    FUseDefault = new QRadioButton(QString::fromUtf8("Загрузить проект по умолчанию"), this);
    FUseDefault->setObjectName(QStringLiteral("rbtnDefault"));
    FUseDefault->setChecked(true);
    layout->addWidget(FUseDefault);
    auto* shown = new QLineEdit(QString::fromStdString(TfMain::DisplayFolder(defaultFolder)), this);
    shown->setObjectName(QStringLiteral("edtDefault"));
    shown->setReadOnly(true);
    layout->addWidget(shown);
    FUseOther = new QRadioButton(QString::fromUtf8("Загрузить другой проект"), this);
    FUseOther->setObjectName(QStringLiteral("rbtnOther"));
    layout->addWidget(FUseOther);
    FOther = new QComboBox(this);
    FOther->setObjectName(QStringLiteral("cbxOther"));
    FOther->setEditable(true);
    // An FTP address is listed without its password; the item keeps the address.
    for (const auto& r : recent)
        FOther->addItem(QString::fromStdString(TfMain::DisplayFolder(r)),
                        QString::fromStdString(r));
    layout->addWidget(FOther);
    FEmpty = new QRadioButton(QString::fromUtf8("Начать с пустого проекта"), this);
    FEmpty->setObjectName(QStringLiteral("rbtnEmpty"));
    layout->addWidget(FEmpty);
    auto* start = new QPushButton(QStringLiteral("Start"), this);
    start->setObjectName(QStringLiteral("btnStart"));
    start->setDefault(true);
    connect(start, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(start);
    auto* lx = new TLXForm(this); // the dialog's texts in the editor's language
    lx->setObjectName(QStringLiteral("lxForm"));
}

std::string TfStartUp::Choice() const {
    if (FEmpty->isChecked())
        return {};
    if (FUseOther->isChecked()) {
        const int i = FOther->currentIndex();
        if (i >= 0 && FOther->itemText(i) == FOther->currentText())
            return FOther->itemData(i).toString().toStdString();
        return FOther->currentText().toStdString(); // typed by the user
    }
    return FDefault;
}

std::string ChooseStartProject(const std::string& defaultFolder,
                               const std::vector<std::string>& recent, QWidget* parent) {
    TfStartUp dialog(defaultFolder, recent, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.Choice() : std::string();
}

int RunEditor(int argc, char** argv, const std::function<void(TfMain&)>& started) {
    std::vector<std::string> args(argv, argv + argc);
    const TEntryRequest entry = ParseEntryRequest(args);
    if (entry.Silent) {
        // The editor's own document classes are registered with it.
        if (entry.Reg && (!ide::RegisterLXServer() || !RegisterDocumentClasses())) {
            std::fprintf(stderr, "GlotrixEd: Error creating system registry entry\n");
            return 1;
        }
        if (entry.Unreg) {
            ide::UnRegisterLXServer();
            UnregisterDocumentClasses();
        }
        return 0;
    }
    PackAccessGranted() = false;
    QApplication app(argc, argv);
    // Qt has taken its own options (-platform, -style, ...) out of the
    // command line: the editor's switches are read from what is left.
    args.clear();
    for (const QString& a : QCoreApplication::arguments())
        args.push_back(a.toStdString());
    // A user who started the editor by a double click sees why it stops.
    if (!RegisterEditor(ExecutablePath()))
        return 1;
    // One editor per program folder: a second start hands its request over,
    // an IDE's hand-over (-h, -l) included.
    TInstanceLock instance;
    if (!instance.Acquire()) {
        TStartUpState state;
        const auto folder = ParseSwitches(args, state);
        const TInstanceRequest request{folder.has_value(), folder.value_or(""), state.StartItem,
                                       state.IDEWindow, state.ListOnly};
        std::string error = instance.Error();
        if (instance.Holder() > 0 && HandOver(instance.Holder(), request, error))
            return 0;
        host::HostUI().ShowError(
            instance.Holder() > 0
                ? FillText(sAlreadyRunning(),
                           {GetAppDir(), std::to_string(instance.Holder()), error})
                : FillText(sCannotLockProgramFolder(), {GetAppDir(), error}));
        return 1;
    }
    const auto requested = ParseSwitches(args, StartUp());
    TFTPService ftp; // the program's FTP clients, until the end
    // The splash shows while the start-up runs (and during every later long action).
    TfSplash splash;
    ProgressManager().BeginAction("");
    TfMain window;
    splash.SetMainWindow(&window);
    // The IDE's requests and a second start's requests reach the window
    // through this process's bus endpoint.
    ide::InitLXConnection(
        ide::TLXConnectionType::ctServer,
        [&window](std::int32_t code, ide::TLXAppHandle from) { window.ServeIDE(code, from); });
    ServeInstanceRequests(&window, [&window](const TInstanceRequest& r) {
        window.OpenRequested(r.HasFolder, r.Folder, r.Item, r.IDEWindow, r.ListOnly);
    });
    std::string folder = requested ? *requested : ReadStr("main", "workdir", "", MainIniFileName());
    // A default folder on an FTP server may take long to load: the user chooses.
    if (!requested && IsFTPPath(folder)) {
        TFolderList recent;
        LoadRecentExcept(folder, MainIniFileName(), "menu", recent);
        folder = ChooseStartProject(folder, recent);
    }
    window.OpenWorkingFolder(folder);
    ProgressManager().EndAction(); // the splash closes
    // Started by an IDE: Ok and Cancel in place of the tool bars, and the
    // editor closes once the hand-over ends.
    if (StartUp().IDEWindow != 0) {
        window.ModalStart = true;
        window.SetModalMode(true);
    }
    window.SelectStartItem(StartUp().StartItem);
    window.show();
    if (StartUp().ListOnly)
        QTimer::singleShot(0, &window, &TfMain::ListOnlyStart);
    if (started)
        started(window);
    const int code = QApplication::exec();
    ide::DoneLXConnection();
    return code;
}

} // namespace lx::editor
