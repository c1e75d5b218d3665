#pragma once
// Running a project's build command: a child process whose output a small
// window shows while it runs. The event loop keeps running meanwhile, so the
// IDE stays responsive; "Отмена" ends the build, which then counts as failed.

#include <QDialog>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace lx::ide {

struct TBuildRun {
    bool Started = false;
    bool Cancelled = false;
    bool Succeeded = false; // started, not cancelled, exit status 0
    std::string Output;     // standard output and error, as they came
};

/// The window that shows a running build.
class TfBuildProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfBuildProgress(const QString& command, QWidget* parent = nullptr);
    void Append(const QByteArray& output);

    QLabel* lblCommand;
    QPlainTextEdit* memOutput;
    QPushButton* btnCancel;

signals:
    void CancelRequested();

protected:
    void reject() override;
};

/// Runs `command` with /bin/sh in `folder`, the progress window shown when
/// `showProgress` is set. Cancelling ends the command and everything it started.
TBuildRun RunBuildCommand(const std::string& command, const std::string& folder, bool showProgress);

/// The last `count` non-empty lines of a build's output.
std::string LastLines(const std::string& output, int count);

} // namespace lx::ide
