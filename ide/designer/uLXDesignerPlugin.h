#pragma once
// The Qt Designer plug-in of the design package: the four components on their
// widget-box page, and the package's entry point (created once per Designer).

#include <QDesignerFormEditorPluginInterface>
#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <QPointer>

#include <functional>
#include <memory>

class QToolBar;

namespace lx::ide {
class TLXIDEWizard;
}

namespace lx::ide::designer {

/// One component class on the widget box.
class TLXComponentPlugin : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)
public:
    using TFactory = std::function<QWidget*(QWidget*)>;
    TLXComponentPlugin(QString className, QString page, QString defaultName, TFactory factory,
                       QObject* parent);

    QString name() const override { return QStringLiteral("lx::") + FClass; }
    QString group() const override { return FPage; }
    QString toolTip() const override;
    QString whatsThis() const override { return toolTip(); }
    QString includeFile() const override { return QStringLiteral("runtime/uLexivane.h"); }
    QIcon icon() const override;
    bool isContainer() const override { return false; }
    QWidget* createWidget(QWidget* parent) override;
    bool isInitialized() const override { return FInitialized; }
    void initialize(QDesignerFormEditorInterface*) override { FInitialized = true; }
    QString domXml() const override;

    /// The 24 x 24 picture of a class ("TLXAPP" and so on).
    static QIcon ClassIcon(const QString& className);

private:
    QString FClass, FPage, FDefaultName;
    TFactory FFactory;
    bool FInitialized = false;
};

class TLXDesignerPlugin : public QObject,
                          public QDesignerCustomWidgetCollectionInterface,
                          public QDesignerFormEditorPluginInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface QDesignerFormEditorPluginInterface)
public:
    explicit TLXDesignerPlugin(QObject* parent = nullptr);
    ~TLXDesignerPlugin() override;

    /// The object name of the settings command in Designer's menu.
    static constexpr const char* kSettingsActionName = "lxGlotrixSettingsAction";

    QList<QDesignerCustomWidgetInterface*> customWidgets() const override { return FWidgets; }

    bool isInitialized() const override { return FInitialized; }
    void initialize(QDesignerFormEditorInterface* core) override;
    QAction* action() const override { return nullptr; }
    QDesignerFormEditorInterface* core() const override { return FCore; }

    /// True once Designer itself (not a form loader) has started the package.
    static bool InsideDesigner();

private:
    void HookMainWindow();
    void InsertSettingsCommand(QWidget* top);

    QList<QDesignerCustomWidgetInterface*> FWidgets;
    QDesignerFormEditorInterface* FCore = nullptr;
    bool FInitialized = false;
    std::unique_ptr<lx::ide::TLXIDEWizard> FWizard;
    QPointer<QWidget> FWatchedTop;
    QPointer<QToolBar> FWatchedBar;
    int FHookTries = 0;
};

} // namespace lx::ide::designer
