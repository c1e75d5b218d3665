/*
 * Shows a splash window with the progress manager's current action while startup work runs, and
 * steps aside for modal dialogs. The constructor registers the window as a progress viewer and
 * installs an application-wide event filter, and the destructor undoes both. Started shows the
 * window centred, and Finished closes it. FDialogs counts the open dialogs, so the splash hides
 * while any is up and returns when the last one closes and actions remain.
 */
#include "uSplashForm.h"

#include "runtime/uResourceString.h"
#include "uVars.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

namespace lx::editor {

LX_RESOURCESTRING(sAction, "Действие:");
LX_RESOURCESTRING(sBytes, "bytes");

TfSplash::TfSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("fSplash"));
    setFixedSize(454, 276);
    InitEditorResources();
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgSplash"));
    picture->setPixmap(QPixmap(QStringLiteral(":/editor/splash.jpg")));
    picture->setGeometry(0, 0, 454, 276);
    FAction = new QLabel(sAction(), this);
    FAction->setObjectName(QStringLiteral("lblAction"));
    FAction->setGeometry(12, 246, 430, 22);
    FAction->setStyleSheet(QStringLiteral("color: white;"));
    // From here the progress manager calls Progress, ActionsChanged, Started and Finished on this
    // window.
    ProgressManager().RegisterViewer(this, this);
    // The filter sees the events of every object, which lets eventFilter notice any dialog being
    // shown or hidden.
    qApp->installEventFilter(this);
}

TfSplash::~TfSplash() {
    qApp->removeEventFilter(this);
    ProgressManager().RegisterViewer(this, nullptr);
}

QString TfSplash::ActionLabel() const {
    return FAction->text();
}

void TfSplash::Progress(const void*, int, int, long long position, long long maximum) {
    FAction->setText(QString::fromStdString(
        ActionText(ProgressManager().Actions(), position, maximum, sBytes().toStdString())));
    // repaint paints at once instead of scheduling a paint, so the text updates even while startup
    // work blocks the event loop.
    FAction->repaint();
}

void TfSplash::ActionsChanged(const void*, const std::vector<std::string>& actions) {
    FAction->setText(QString::fromStdString(ActionText(actions, 0, 0)));
    FAction->repaint();
}

void TfSplash::Started(const void*) {
    // The window is not shown when the splash is disabled, when it is already visible, or while a
    // dialog is open.
    if (!StartUp().SplashEnabled || isVisible() || FDialogs > 0)
        return;
    ShowCentred();
}

void TfSplash::ShowCentred() {
    // The window is centred on the main window if that is visible, else on its own screen, else on
    // a rect of its own size at the origin.
    const QRect area = FMain && FMain->isVisible() ? FMain->geometry()
                       : screen()                  ? screen()->geometry()
                                                   : QRect(0, 0, 454, 276);
    move(area.center() - rect().center());
    show();
    repaint();
}

void TfSplash::Finished(const void*) {
    if (isVisible())
        close();
}

bool TfSplash::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide)
        return QWidget::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    // Only other windows that are dialogs or modal are counted.
    if (!w || w == this || !w->isWindow() || !(qobject_cast<QDialog*>(w) || w->isModal()))
        return QWidget::eventFilter(watched, event);
    if (type == QEvent::Show) {
        ++FDialogs;
        if (isVisible())
            hide();
    } else if (FDialogs > 0 && --FDialogs == 0 && StartUp().SplashEnabled &&
               !ProgressManager().Actions().empty()) {
        ShowCentred();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lx::editor
