/*
 * A modal dialog that waits for the pack. A 5000 ms timer calls tmrCanAccessTimer, which hands the
 * pack's folder to the access callback and accepts the dialog once the callback passes. FMayClose
 * gates closeEvent and reject so that only this path closes it, and FChecking drops a check that
 * arrives while the callback is still running.
 */
#include "uWait4Editor.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

namespace lx::ide {

TfWait4Editor::TfWait4Editor(TFolderProc canAccess, std::string packPath, QWidget* parent)
    : QDialog(parent), FCanAccess(std::move(canAccess)), FPackPath(std::move(packPath)) {
    setObjectName(QStringLiteral("fWait4Editor"));
    setWindowTitle(QString::fromUtf8("Клиент"));
    // A dialog border without title-bar buttons: only the check closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(289, 133);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    memo->setFocusPolicy(Qt::NoFocus);
    memo->setPlainText(QString::fromUtf8("   В данный момент этот пакет редактируется \n"
                                         "редактором.\n"
                                         "   Для продолжения работы в среде Delphi \n"
                                         "завершите сеанс работы с этим пакетом в \n"
                                         "редакторе."));
    // Looks read-only: the window's background, no frame.
    memo->setFrameShape(QFrame::NoFrame);
    memo->setBackgroundVisible(false);
    memo->viewport()->setAutoFillBackground(false);
    column->addWidget(memo);
    FTimer = new QTimer(this);
    FTimer->setObjectName(QStringLiteral("tmrCanAccess"));
    FTimer->setInterval(5000);
    connect(FTimer, &QTimer::timeout, this, &TfWait4Editor::tmrCanAccessTimer);
    FTimer->start();
    // Centres the dialog on the primary screen's free area; with no screen it keeps its default
    // place.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfWait4Editor::tmrCanAccessTimer() {
    if (FChecking)
        return; // a check asked for while one runs (the editor's closing code)
    std::string path = FPackPath;
    std::error_code ec;
    // A file path becomes the text before its last '/', which is empty when there is no slash. A
    // folder or a missing path goes to the callback unchanged.
    if (std::filesystem::is_regular_file(path, ec)) {
        const auto slash = path.find_last_of('/');
        path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    FChecking = true;
    // The dialog stays disabled while the callback runs, so it takes no input in that time.
    setEnabled(false);
    // An empty callback counts as passed.
    const bool free = !FCanAccess || FCanAccess(path);
    setEnabled(true);
    FChecking = false;
    if (free) {
        FTimer->stop();
        // Set before accept, because closeEvent and reject both refuse while it is false.
        FMayClose = true;
        accept();
    }
}

void TfWait4Editor::closeEvent(QCloseEvent* e) {
    if (FMayClose)
        e->accept();
    else
        e->ignore();
}

// Escape comes here and is ignored until the check has passed.
void TfWait4Editor::reject() {
    if (FMayClose)
        QDialog::reject();
}

} // namespace lx::ide
