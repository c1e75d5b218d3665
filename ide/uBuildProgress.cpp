/*
 * Runs a shell command as a child process and collects its merged output, optionally shown live in
 * a modal progress window. RunBuildCommand starts the process and spins a local event loop until
 * it finishes or fails to start. Each output chunk goes to a bounded buffer and to the window. The
 * window's cancel signal kills the whole process group. LastLines trims the collected output to
 * its final non-blank lines.
 */
#include "uBuildProgress.h"

#include "ide/uLXEditors.h"

#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <csignal>
#include <unistd.h>

namespace lx::ide {

TfBuildProgress::TfBuildProgress(const QString& command, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fBuildProgress"));
    setWindowTitle(QString::fromUtf8("Сборка проекта"));
    resize(560, 320);
    auto* layout = new QVBoxLayout(this);
    lblCommand = new QLabel(command, this);
    lblCommand->setObjectName(QStringLiteral("lblCommand"));
    lblCommand->setWordWrap(true);
    layout->addWidget(lblCommand);
    memOutput = new QPlainTextEdit(this);
    memOutput->setObjectName(QStringLiteral("memOutput"));
    memOutput->setReadOnly(true);
    // The window drops its oldest lines beyond 5000, so the display stays bounded like the kept
    // output.
    memOutput->setMaximumBlockCount(5000);
    memOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    memOutput->setFont(QFont(QStringLiteral("monospace")));
    layout->addWidget(memOutput, 1);
    btnCancel = new QPushButton(QString::fromUtf8("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(btnCancel, 0, Qt::AlignRight);
    connect(btnCancel, &QPushButton::clicked, this, &TfBuildProgress::reject);
    LocaliseDialog(this);
}

void TfBuildProgress::Append(const QByteArray& output) {
    // Moving to the end first appends the text at the bottom even if the user has clicked
    // elsewhere in the text.
    memOutput->moveCursor(QTextCursor::End);
    memOutput->insertPlainText(QString::fromUtf8(output));
    memOutput->verticalScrollBar()->setValue(memOutput->verticalScrollBar()->maximum());
}

// Escape and the window's close button cancel as the button does; the window
// itself closes when the build has ended.
void TfBuildProgress::reject() {
    // QDialog::reject is not called, so the window stays open until RunBuildCommand destroys it;
    // the button is disabled after the first request.
    btnCancel->setEnabled(false);
    emit CancelRequested();
}

TBuildRun RunBuildCommand(const std::string& command, const std::string& folder,
                          bool showProgress) {
    TBuildRun run;
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(folder));
    // Standard output and error arrive interleaved on one channel, which readAll reads.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Its own process group, so that a cancel reaches the compilers the
    // command started, not only the shell.
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
    std::unique_ptr<TfBuildProgress> window;
    if (showProgress) {
        window = std::make_unique<TfBuildProgress>(QString::fromStdString(command));
        // Application modal, so other IDE windows take no input while the local loop still
        // processes events.
        window->setWindowModality(Qt::ApplicationModal);
    }
    QEventLoop loop;
    // A chatty build may print without end: the window and the kept output
    // hold its latest part, which is where a failure is told.
    constexpr std::size_t kKeep = 1 << 20;
    auto keep = [&](const QByteArray& chunk) {
        run.Output += chunk.toStdString();
        // kKeep is 1 MiB; trimming waits until the buffer passes 2 MiB and then keeps the last 1
        // MiB. At 2 MiB + 10 bytes, for example, 1 MiB + 10 bytes are erased from the front, so
        // the erase runs about once per MiB of new output rather than on every chunk.
        if (run.Output.size() > 2 * kKeep)
            run.Output.erase(0, run.Output.size() - kKeep);
    };
    QObject::connect(&p, &QProcess::readyRead, [&] {
        const QByteArray chunk = p.readAll();
        keep(chunk);
        if (window)
            window->Append(chunk);
    });
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    // Only FailedToStart ends the loop here; a crash is followed by finished, which ends it.
    QObject::connect(&p, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    auto cancel = [&] {
        run.Cancelled = true;
        // The negative pid signals the group that setpgid created in the child, so the compilers
        // the shell started die too. The pid check avoids kill(0, ...), which would signal the
        // caller's own group.
        if (p.state() != QProcess::NotRunning && p.processId() > 0)
            ::kill(-static_cast<pid_t>(p.processId()), SIGKILL);
    };
    if (window)
        QObject::connect(window.get(), &TfBuildProgress::CancelRequested, &loop, cancel);
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromStdString(command)});
    // When the command cannot start, Output holds Qt's error text and Started stays false.
    if (!p.waitForStarted()) {
        run.Output = p.errorString().toStdString();
        return run;
    }
    run.Started = true;
    if (window)
        window->show();
    // If the process has already exited, finished was emitted before the loop ran, and exec would
    // wait forever.
    if (p.state() != QProcess::NotRunning)
        loop.exec();
    // Waits with no timeout, so the exit status is final after a kill; the second keep collects
    // the output left unread.
    p.waitForFinished(-1);
    keep(p.readAll());
    // A cancelled build counts as failed even when it exited with 0, and so does a crash.
    run.Succeeded = !run.Cancelled && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return run;
}

// Splits on '\n', strips a trailing '\r' and skips blank lines. "a\r\n\n  \nb\nc" with count 2
// gives "b\nc". A count of 0 gives "", and a negative count converts to a huge size, which returns
// every line.
std::string LastLines(const std::string& output, int count) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < output.size()) {
        auto end = output.find('\n', at);
        if (end == std::string::npos)
            end = output.size();
        std::string line = output.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") != std::string::npos)
            lines.push_back(std::move(line));
        // At the last line, end equals the size, so at passes it and the loop stops.
        at = end + 1;
    }
    std::string out;
    const std::size_t from =
        lines.size() > static_cast<std::size_t>(count) ? lines.size() - count : 0;
    for (std::size_t i = from; i < lines.size(); ++i)
        out += (out.empty() ? "" : "\n") + lines[i];
    return out;
}

} // namespace lx::ide
