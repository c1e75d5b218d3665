/*
 * Shows the toolkit's message, input and file dialogs with Qt Widgets and chooses which host UI
 * service answers them. HostUI returns the service installed through SetHostUI when there is one,
 * else a Qt service made on the first call. Every dialog is parented to the application's active
 * window. The base class's file and folder pickers answer false, so a service that supplies only
 * Ask and InputBox reports each pick as cancelled.
 */
#include "uHostUI.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace lx::host {

namespace {
// The installed service, not owned; null means the Qt service answers.
IHostUI* gInstalled = nullptr;
}

// Maps the kind to an icon and the button choice to a Qt button set, runs the box modally, then
// maps the clicked button back; Information keeps the default icon and OK keeps the default set.
TMsgResult TQtHostUI::Ask(TMsgKind kind, const QString& text, TMsgButtons buttons) {
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case TMsgKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case TMsgKind::Error:
        icon = QMessageBox::Critical;
        break;
    case TMsgKind::Confirmation:
        icon = QMessageBox::Question;
        break;
    case TMsgKind::Information:
        break;
    }
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    switch (buttons) {
    case TMsgButtons::OK:
        break;
    case TMsgButtons::YesNo:
        set = QMessageBox::Yes | QMessageBox::No;
        break;
    case TMsgButtons::YesNoCancel:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case TMsgButtons::AbortRetryIgnore:
        set = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        break;
    case TMsgButtons::CancelRetryIgnore:
        set = QMessageBox::Cancel | QMessageBox::Retry | QMessageBox::Ignore;
        break;
    case TMsgButtons::OkCancel:
        set = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case TMsgButtons::CancelIgnore:
        set = QMessageBox::Cancel | QMessageBox::Ignore;
        break;
    }
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, set,
                    QApplication::activeWindow());
    // Ok, and any returned button without a case of its own, falls to the default and reads as Ok.
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return TMsgResult::Cancel;
    case QMessageBox::Yes:
        return TMsgResult::Yes;
    case QMessageBox::No:
        return TMsgResult::No;
    case QMessageBox::Abort:
        return TMsgResult::Abort;
    case QMessageBox::Retry:
        return TMsgResult::Retry;
    case QMessageBox::Ignore:
        return TMsgResult::Ignore;
    default:
        return TMsgResult::Ok;
    }
}

// `value` is written only when the user confirms, so a cancel leaves the caller's default in
// place.
bool TQtHostUI::InputBox(const QString& caption, const QString& prompt, QString& value) {
    bool ok = false;
    const QString v = QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                                            QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
}

bool IHostUI::SelectFolder(const QString&, QString&) {
    return false;
}

bool IHostUI::SelectFile(const QString&, QString&) {
    return false;
}

// The filter is dropped here: a service without its own save dialog answers through its open-file
// picker.
bool IHostUI::SelectNewFile(const QString& caption, QString& file, const QString&) {
    return SelectFile(caption, file);
}

bool TQtHostUI::SelectFolder(const QString& caption, QString& folder) {
    const QString chosen =
        QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, folder);
    // An empty answer means the dialog was cancelled; `folder` then keeps its starting value.
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

bool TQtHostUI::SelectFile(const QString& caption, QString& file) {
    const QString chosen =
        QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, file);
    if (chosen.isEmpty())
        return false;
    file = chosen;
    return true;
}

bool TQtHostUI::SelectNewFile(const QString& caption, QString& file, const QString& filter) {
    // A save dialog: the name may be new, and an existing file is chosen
    // without the question about replacing it (it is read, not replaced).
    const QString chosen =
        QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, file, filter, nullptr,
                                     QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return false;
    file = chosen;
    return true;
}

IHostUI& HostUI() {
    static TQtHostUI qtUI;
    // The Qt service is a function-local static kept even while another service is installed, so
    // SetHostUI(nullptr) brings it back.
    return gInstalled ? *gInstalled : qtUI;
}

IHostUI* SetHostUI(IHostUI* ui) {
    IHostUI* old = gInstalled;
    gInstalled = ui;
    return old;
}

} // namespace lx::host
