#include "uLXDesignerPlugin.h"

#include "ide/designer/uDesignerEditors.h"
#include "ide/designer/uDesignerHost.h"
#include "ide/designer/uNotifyRecorder.h"
#include "ide/uDsgProcInit.h"
#include "ide/uLXEditors.h"
#include "ide/uLXWizards.h"
#include "ide/uResourceString.h"
#include "runtime/host/uHost.h"
#include "runtime/uLexivane.h"
#include "runtime/uLexivaneWeb.h"

#include <QAction>
#include <QApplication>
#include <QDesignerFormEditorInterface>
#include <QDesignerFormWindowInterface>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QToolBar>

#include <dlfcn.h>
#include <filesystem>

namespace lx::ide::designer {

namespace {

bool gInsideDesigner = false;

// The folder of this plug-in's file: its packs lie in lxxdsg/lang beside it.
std::string PluginFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&PluginFolder), &info) == 0 || !info.dli_fname)
        return {};
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

QColor ClassColour(const QString& cls) {
    if (cls == QLatin1String("TLXAPP"))
        return QColor(0x2e, 0x7d, 0x32);
    if (cls == QLatin1String("TLXFORM"))
        return QColor(0x15, 0x65, 0xc0);
    if (cls == QLatin1String("TLXRESOURCE"))
        return QColor(0xc6, 0x28, 0x28);
    return QColor(0x6a, 0x1b, 0x9a);
}

QString ClassLetters(const QString& cls) {
    if (cls == QLatin1String("TLXAPP"))
        return QStringLiteral("A");
    if (cls == QLatin1String("TLXFORM"))
        return QStringLiteral("F");
    if (cls == QLatin1String("TLXRESOURCE"))
        return QStringLiteral("R");
    return QStringLiteral("W");
}

// Paints a component in the form as a small labelled box: the run-time
// component has no picture of its own and stays hidden in programs.
class TDesignPainter : public QObject {
public:
    TDesignPainter(QString cls, QObject* parent) : QObject(parent), FClass(std::move(cls)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(watched);
            QPainter p(w);
            p.fillRect(w->rect(), QColor(0xf4, 0xf4, 0xf4));
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawRect(w->rect().adjusted(0, 0, -1, -1));
            p.drawPixmap(4, 4, TLXComponentPlugin::ClassIcon(FClass).pixmap(24, 24));
            return true;
        }
        return false;
    }

private:
    QString FClass;
};

} // namespace

TLXComponentPlugin::TLXComponentPlugin(QString className, QString page, QString defaultName,
                                       TFactory factory, QObject* parent)
    : QObject(parent), FClass(std::move(className)), FPage(std::move(page)),
      FDefaultName(std::move(defaultName)), FFactory(std::move(factory)) {}

QString TLXComponentPlugin::toolTip() const {
    const QString text = UserText("s" + FClass.toStdString() + "Hint");
    return text.isEmpty() ? FClass : text;
}

QIcon TLXComponentPlugin::ClassIcon(const QString& className) {
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(ClassColour(className));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 1, 24, 11), Qt::AlignCenter, QStringLiteral("LX"));
    f.setPixelSize(11);
    p.setFont(f);
    p.drawText(QRect(0, 11, 24, 12), Qt::AlignCenter, ClassLetters(className));
    return QIcon(pm);
}

QIcon TLXComponentPlugin::icon() const {
    return ClassIcon(FClass.toUpper());
}

QWidget* TLXComponentPlugin::createWidget(QWidget* parent) {
    // A form loader uses the same factory in programs: only inside Designer
    // is the component shown and marked as being designed. A pack-driven
    // component is created designing, so that it joins the application
    // server as a designed component (the language box previews through it);
    // the application component keeps its run-time start, which makes it the
    // server's application at once.
    const bool designing = TLXDesignerPlugin::InsideDesigner();
    const bool before = host::DesignMode();
    host::SetDesignMode(designing && FClass != QLatin1String("TLXApp"));
    QWidget* w = FFactory(parent);
    host::SetDesignMode(before);
    if (designing) {
        if (auto* c = qobject_cast<TLXComponent*>(w))
            c->SetDesigning(true);
        w->installEventFilter(new TDesignPainter(FClass.toUpper(), w));
        w->setVisible(true);
    }
    return w;
}

QString TLXComponentPlugin::domXml() const {
    return QStringLiteral("<ui language=\"c++\"><widget class=\"lx::%1\" name=\"%2\">"
                          "<property name=\"geometry\"><rect><x>0</x><y>0</y><width>32</width>"
                          "<height>32</height></rect></property></widget></ui>")
        .arg(FClass, FDefaultName);
}

TLXDesignerPlugin::TLXDesignerPlugin(QObject* parent) : QObject(parent) {
    TDesignerIDE& ide = DesignerIDE();
    const std::string folder = PluginFolder();
    if (!folder.empty())
        SetPackageLangDir(folder + "/lxxdsg/lang");
    Register();
    auto page = [&ide](const char* cls) {
        const std::string p = ide.PageOf(cls);
        return QString::fromStdString(p.empty() ? std::string(kDefaultPalettePage) : p);
    };
    FWidgets = {
        new TLXComponentPlugin(
            QStringLiteral("TLXApp"), page("TLXApp"), QStringLiteral("lxApp"),
            [](QWidget* p) { return new TLXApp(p); }, this),
        new TLXComponentPlugin(
            QStringLiteral("TLXForm"), page("TLXForm"), QStringLiteral("lxForm"),
            [](QWidget* p) { return new TLXForm(p); }, this),
        new TLXComponentPlugin(
            QStringLiteral("TLXResource"), page("TLXResource"), QStringLiteral("lxResource"),
            [](QWidget* p) { return new TLXResource(p); }, this),
        new TLXComponentPlugin(
            QStringLiteral("TLXWebApp"), page("TLXWebApp"), QStringLiteral("lxWebApp"),
            [](QWidget* p) { return new TLXWebApp(p); }, this),
    };
}

void TLXDesignerPlugin::initialize(QDesignerFormEditorInterface* core) {
    if (FInitialized)
        return;
    FInitialized = true;
    FCore = core;
    gInsideDesigner = true;
    // A designed form's root is the form: its components' owner walk ends
    // there, not in Designer's own window around it.
    host::SetDesignedFormRootTest([](const QObject* obj) {
        auto* w = static_cast<QWidget*>(const_cast<QObject*>(obj));
        QDesignerFormWindowInterface* fw = QDesignerFormWindowInterface::findFormWindow(w);
        return fw && fw->mainContainer() == w;
    });
    DesignerIDE().SetCore(core);
    InstallDesignServices();
    RegisterComponentEditors(core);
    InstallNameEditor();
    TNotifyRecorder::InstallFromEnvironment();
    // The package's life: it starts with the form editor and ends with Designer.
    PackageStart();
    FWizard = std::make_unique<TLXIDEWizard>();
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        FWizard.reset();
        PackageEnd();
    });
    // Designer's main window exists once its start-up has ended.
    QTimer::singleShot(0, this, [this] { HookMainWindow(); });
}

TLXDesignerPlugin::~TLXDesignerPlugin() = default;

// The settings command goes into Designer's menus, and the language box onto
// its tool bar. Switching Designer's window mode builds its main window anew:
// when the window or the tool bar goes, both are put back on the new ones.
void TLXDesignerPlugin::HookMainWindow() {
    QWidget* top = FCore ? FCore->topLevel() : nullptr;
    if (!top) {
        if (++FHookTries < 50)
            QTimer::singleShot(0, this, [this] { HookMainWindow(); });
        return;
    }
    FHookTries = 0;
    InsertSettingsCommand(top);
    if (TXMLAppToolPanel* panel = XMLAppToolPanel())
        panel->SetPanelState(IsCurrentProjectHasXMLApp());
    if (top != FWatchedTop) {
        FWatchedTop = top;
        connect(top, &QObject::destroyed, this,
                [this] { QTimer::singleShot(0, this, [this] { HookMainWindow(); }); });
    }
    QToolBar* bar = nullptr;
    if (TXMLAppToolPanel* panel = XMLAppToolPanel())
        bar = panel->GetOwnerToolBar();
    if (bar && bar != FWatchedBar) {
        FWatchedBar = bar;
        connect(bar, &QObject::destroyed, this,
                [this] { QTimer::singleShot(0, this, [this] { HookMainWindow(); }); });
    }
}

void TLXDesignerPlugin::InsertSettingsCommand(QWidget* top) {
    if (top->findChild<QAction*>(QLatin1String(kSettingsActionName)))
        return;
    QMenuBar* bar = top->findChild<QMenuBar*>();
    if (!bar)
        return;
    // The menu of Designer's settings, else its form menu, else a menu of our own.
    QMenu* menu = nullptr;
    for (const char* wanted : {"Settings", "Form", "Tools"})
        for (QAction* a : bar->actions())
            if (!menu && a->menu() && a->text().remove(QLatin1Char('&')) == QLatin1String(wanted))
                menu = a->menu();
    if (!menu)
        menu = bar->addMenu(QStringLiteral("&Glotrix"));
    auto* action = new QAction(QString::fromStdString(TLXIDEWizard::GetMenuText()), top);
    action->setObjectName(QLatin1String(kSettingsActionName));
    action->setEnabled(TLXIDEWizard::GetState());
    connect(action, &QAction::triggered, this, [this] {
        if (FWizard)
            FWizard->Execute();
    });
    menu->addSeparator();
    menu->addAction(action);
}

bool TLXDesignerPlugin::InsideDesigner() {
    return gInsideDesigner;
}

} // namespace lx::ide::designer
