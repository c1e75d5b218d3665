/*
 * Adds a Designer task menu to every widget on a form. RegisterComponentEditors gives Designer's
 * extension manager a factory, and the factory makes one TVerbMenu for each widget that asks for
 * the task-menu interface. Each time the menu opens, TVerbMenu builds a component editor from the
 * widget and its form window's form editor. It turns that editor's verbs into QActions, and verbs
 * with children become submenus. The TVerbMenu owns these actions and the editor and deletes them
 * on the next build or when it is destroyed.
 */
#include "uDesignerEditors.h"

#include "ide/designer/uDesignerHost.h"
#include "ide/uLXEditors.h"
#include "runtime/uLexivane.h"

#include <QAction>
#include <QDesignerFormEditorInterface>
#include <QDesignerFormWindowInterface>
#include <QDesignerTaskMenuExtension>
#include <QExtensionFactory>
#include <QExtensionManager>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace lx::ide::designer {

namespace {

class TVerbMenu : public QObject, public QDesignerTaskMenuExtension {
    Q_OBJECT
    Q_INTERFACES(QDesignerTaskMenuExtension)
public:
    TVerbMenu(QWidget* widget, QObject* parent) : QObject(parent), FWidget(widget) {}

    // Built each time the menu opens: the verbs depend on the component's
    // state (its pack list, whether a localised form is found).
    QList<QAction*> taskActions() const override {
        // Actions from the previous call are deleted here, so a caller must not keep them from one
        // call to the next.
        qDeleteAll(FActions);
        FActions.clear();
        delete FEditor;
        FEditor = nullptr;
        // FWidget is a QPointer and reads as null once the widget is destroyed; the menu is then
        // empty.
        if (!FWidget)
            return {};
        QDesignerFormWindowInterface* fw = QDesignerFormWindowInterface::findFormWindow(FWidget);
        FEditor = CreateComponentEditor(FWidget, DesignerIDE().FormEditorOf(fw)).release();
        for (const TVerb& v : FEditor->Verbs())
            FActions << MakeAction(v);
        return FActions;
    }

    QAction* preferredEditAction() const override {
        // This call rebuilds the actions too. The first verb is the default only for TLXComponent
        // widgets that have at least one verb.
        const QList<QAction*> actions = taskActions();
        if (!FEditor || FEditor->GetVerbCount() == 0 || !qobject_cast<TLXComponent*>(FWidget) ||
            actions.isEmpty())
            return nullptr;
        return actions.first();
    }

    ~TVerbMenu() override {
        qDeleteAll(FActions);
        delete FEditor;
    }

private:
    QAction* MakeAction(const TVerb& v) const {
        // Made without a parent; FActions owns it until the next rebuild or the destructor.
        auto* a = new QAction(v.Caption, nullptr);
        a->setEnabled(v.Enabled);
        if (v.Checked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        if (v.Run) {
            auto run = v.Run;
            // The callable is copied into the lambda so it outlives the TVerb. Using the action as
            // context ends the connection when the action goes.
            QObject::connect(a, &QAction::triggered, a, [run] { run(); });
        }
        if (!v.Children.empty()) {
            // The parentless submenu is freed through deleteLater once its action is destroyed.
            auto* menu = new QMenu;
            for (const TVerb& child : v.Children)
                menu->addAction(MakeAction(child));
            a->setMenu(menu);
            QObject::connect(a, &QObject::destroyed, menu, &QObject::deleteLater);
        }
        return a;
    }

    QPointer<QWidget> FWidget;
    // Mutable because taskActions and preferredEditAction are const in the interface but rebuild
    // these.
    mutable QList<QAction*> FActions;
    mutable TComponentEditor* FEditor = nullptr;
};

class TVerbMenuFactory : public QExtensionFactory {
public:
    using QExtensionFactory::QExtensionFactory;

protected:
    QObject* createExtension(QObject* object, const QString& iid, QObject* parent) const override {
        // Other interfaces get no extension from this factory.
        if (iid != QLatin1String(Q_TYPEID(QDesignerTaskMenuExtension)))
            return nullptr;
        auto* w = qobject_cast<QWidget*>(object);
        return w ? new TVerbMenu(w, parent) : nullptr;
    }
};

} // namespace

void RegisterComponentEditors(QDesignerFormEditorInterface* core) {
    QExtensionManager* manager = core->extensionManager();
    // The factory is parented to the manager, which then frees it.
    manager->registerExtensions(new TVerbMenuFactory(manager),
                                Q_TYPEID(QDesignerTaskMenuExtension));
}

} // namespace lx::ide::designer

#include "uDesignerEditors.moc"
