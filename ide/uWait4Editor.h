#pragma once
// The dialog the IDE waits in while the editor has the pack: it cannot be
// closed by the user; it closes itself once the access check passes, which
// it tries every 5000 ms and at once when the editor says it is closing.

#include "uLXConnection.h"

#include <QDialog>

class QTimer;

namespace lx::ide {

class TfWait4Editor : public QDialog {
    Q_OBJECT
public:
    /// `canAccess` may be empty (then the first check closes the dialog).
    TfWait4Editor(TFolderProc canAccess, std::string packPath, QWidget* parent = nullptr);

    /// The check: the pack's folder (the path itself when it is no file)
    /// is handed to the access check with the dialog disabled; when it
    /// passes, the dialog closes.
    void tmrCanAccessTimer();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override; // Escape: the user cannot close it

private:
    TFolderProc FCanAccess;
    std::string FPackPath;
    QTimer* FTimer;
    bool FChecking = false;
    bool FMayClose = false;
};

} // namespace lx::ide
