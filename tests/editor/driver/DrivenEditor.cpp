// GlotrixEd with a test driver: the whole program (RunEditor), plus a handler
// of the bus message "GlotrixEd-TestDriver" through which a test in another
// process reads the window's state and presses its buttons. Commands (the
// message's data):
//   state FILE              writes the state to FILE (key=value lines) first
//   settext PACK VAR TEXT   sets VAR of the pack with index PACK in the open set
//   type PACK VAR TEXT      selects VAR and types TEXT as the whole text of the
//                           language editor of the pack with index PACK
//   click NAME              clicks the button NAME of the open dialog, else of
//                           the main window (after answering, so that the
//                           click may send to the test while it waits)
//   close                   closes the main window (after answering)
// Every command is answered 1 when understood, 0 otherwise.
#include "editor/frames/uBrowser.h"
#include "editor/frames/uTextEditor.h"
#include "editor/frames/uVarMemo.h"
#include "editor/uLangPacksFrame.h"
#include "editor/uMain.h"
#include "editor/uStartUp.h"
#include "editor/uVars.h"
#include "engine/uEngine.h"
#include "platform/CodePage.h"
#include "platform/MessageBus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

namespace {

using namespace lx;
using namespace lx::editor;

QWidget* OpenDialog(TfMain& w) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &w && top->isVisible() && top->isModal())
            return top;
    return nullptr;
}

std::string State(TfMain& w) {
    std::string s;
    for (const QString& a : QCoreApplication::arguments())
        s += "arg=" + a.toStdString() + "\n";
    s += "workdir=" + w.LangPacks()->WorkDir() + "\n";
    s += "modal=" + std::string(w.findChild<QWidget*>("pnlModalBottom")->isVisible() ? "1" : "0") +
         "\n";
    s += "modalstart=" + std::string(w.ModalStart ? "1" : "0") + "\n";
    s += "selected=" + w.Browser()->GetSelectedVar() + "\n";
    s += "idewindow=" + std::to_string(StartUp().IDEWindow) + "\n";
    if (QWidget* d = OpenDialog(w)) {
        s += "dialog=" + d->objectName().toStdString() + "\n";
        if (auto* tabs = d->findChild<QTabWidget*>())
            s += "page=" + tabs->currentWidget()->objectName().toStdString() + "\n";
    }
    return s;
}

std::int64_t Command(TfMain& w, const std::string& text) {
    const auto space = text.find(' ');
    const std::string verb = text.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : text.substr(space + 1);
    QPointer<TfMain> window(&w);
    if (verb == "state") {
        QFile f(QString::fromStdString(rest));
        const std::string state = State(w);
        return f.open(QIODevice::WriteOnly) &&
               f.write(state.data(), static_cast<qint64>(state.size())) ==
                   static_cast<qint64>(state.size());
    }
    if (verb == "settext") {
        const auto a = rest.find(' '), b = rest.find(' ', a + 1);
        if (b == std::string::npos)
            return 0;
        TXMLTreeItem* pack = w.LangPacks()->Set().GetPack(std::stoi(rest.substr(0, a)));
        if (!pack)
            return 0;
        static_cast<TXMLTreeItem*>(pack->AddGlobalItem(rest.substr(a + 1, b - a - 1)))
            ->SetText(platform::Utf8ToUtf16(rest.substr(b + 1)));
        return 1;
    }
    if (verb == "type") {
        const auto a = rest.find(' '), b = rest.find(' ', a + 1);
        if (b == std::string::npos)
            return 0;
        w.Browser()->SelectVar(rest.substr(a + 1, b - a - 1));
        TfrTextEditor* editor = w.VarMemo()->Editor(std::stoi(rest.substr(0, a)));
        auto* field = editor ? editor->findChild<QPlainTextEdit*>() : nullptr;
        if (!field)
            return 0;
        field->setPlainText(QString::fromStdString(rest.substr(b + 1)));
        return 1;
    }
    if (verb == "click") {
        const QString name = QString::fromStdString(rest);
        QTimer::singleShot(0, &w, [window, name] {
            if (!window)
                return;
            QWidget* where = OpenDialog(*window);
            auto* button = where ? where->findChild<QAbstractButton*>(name) : nullptr;
            if (!button)
                button = window->findChild<QAbstractButton*>(name);
            if (button)
                button->click();
        });
        return 1;
    }
    if (verb == "close") {
        QTimer::singleShot(0, &w, [window] {
            if (window)
                window->close();
        });
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return RunEditor(argc, argv, [](TfMain& w) {
        QPointer<TfMain> window(&w);
        platform::TMessageBus::Instance().SetHandler(
            platform::RegisterBusMessage("GlotrixEd-TestDriver"),
            [window](const platform::TBusMessage& m) -> std::int64_t {
                return window ? Command(*window, m.Data) : 0;
            });
    });
}
