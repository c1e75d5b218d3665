// A test-only Designer plug-in: once Designer shows its first form, it writes
// what the design package made of it (the widget box page, the design-time
// services, the form's components) to $LX_DSG_DRIVER_OUT and ends Designer.
// With $LX_DSG_DRIVER_EDIT set it first edits the form as a user would (pastes
// a copy of a widget, renames another, saves twice) and reports what it did.
// With $LX_DSG_DRIVER_VERBS (widget names, comma-separated) it reports the
// context-menu verbs of those widgets; with $LX_DSG_DRIVER_RUN (a widget name)
// it then runs that widget's first verb, ticks the first property named "text"
// in the property localisation editor that opens, and confirms it (or, in
// the resource strings editor, reports the strings, ticks them and confirms).
// With $LX_DSG_DRIVER_PREVIEW set it reports the label lblHello as shown, the
// package's settings command (opening and cancelling the wizard it shows)
// and language box, saves the form, switches the
// language in the box, and has the box's tool bar built anew.
#include "runtime/uDsgProc.h"
#include "runtime/uLexivane.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesignerFormEditorInterface>
#include <QDesignerFormEditorPluginInterface>
#include <QDesignerFormWindowCursorInterface>
#include <QDesignerFormWindowInterface>
#include <QDesignerFormWindowManagerInterface>
#include <QDesignerTaskMenuExtension>
#include <QDesignerWidgetBoxInterface>
#include <QDesignerWidgetDataBaseInterface>
#include <QDialog>
#include <QExtensionManager>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>

#include <functional>
#include <unistd.h>

namespace {

// Registers as a widget collection, so that Designer loads it from the plug-in path, and as a form
// editor plug-in, so that Designer hands it the editor core through initialize.
class TDriverPlugin : public QObject,
                      public QDesignerCustomWidgetCollectionInterface,
                      public QDesignerFormEditorPluginInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface QDesignerFormEditorPluginInterface)
public:
    // The collection adds no widgets, so the widget box holds only what other plug-ins put there.
    QList<QDesignerCustomWidgetInterface*> customWidgets() const override { return {}; }
    bool isInitialized() const override { return FCore != nullptr; }
    QAction* action() const override { return nullptr; }
    QDesignerFormEditorInterface* core() const override { return FCore; }

    // Reads every driver setting from the environment once; without an output path the plug-in
    // stays passive and neither polls nor watches.
    void initialize(QDesignerFormEditorInterface* core) override {
        FCore = core;
        FOut = qEnvironmentVariable("LX_DSG_DRIVER_OUT");
        FEdit = !qEnvironmentVariable("LX_DSG_DRIVER_EDIT").isEmpty();
        FVerbs = qEnvironmentVariable("LX_DSG_DRIVER_VERBS");
        FRun = qEnvironmentVariable("LX_DSG_DRIVER_RUN");
        FPreview = !qEnvironmentVariable("LX_DSG_DRIVER_PREVIEW").isEmpty();
        if (FOut.isEmpty())
            return;
        // A zero-delay timer runs only once Designer's event loop is running, so polling starts
        // after startup.
        QTimer::singleShot(0, this, [this] { Poll(); });
        // A message box of Designer's would wait for a user for ever: report
        // it as the error and end.
        auto* watchdog = new QTimer(this);
        // Every 500 ms the active modal widget is checked. Modal dialogs run a nested event loop,
        // so this timer still fires while a verb's or the settings command's trigger is blocked;
        // the known dialogs are handled before the generic branch, which otherwise would end the
        // run.
        connect(watchdog, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // The property localisation editor gets its row ticked and its OK button clicked,
            // which ends its modal loop.
            if (modal && modal->objectName() == QLatin1String("fLXPropEdtor")) {
                Confirm(modal);
                return;
            }
            // A build runs in its window; the resource strings editor follows.
            if (modal && modal->objectName() == QLatin1String("fBuildProgress"))
                return;
            if (modal && modal->objectName() == QLatin1String("fResourcesEditor")) {
                ConfirmResources(modal);
                return;
            }
            // The install wizard the settings command opens: seen, and cancelled.
            if (auto* wizard = qobject_cast<QDialog*>(modal);
                wizard && wizard->objectName() == QLatin1String("fWizardWP")) {
                Line(QStringLiteral("wizard"), wizard->windowTitle());
                wizard->reject();
                return;
            }
            // Any other modal dialog ends the run with the report gathered so far plus an error
            // line holding the dialog's label texts, joined and with whitespace simplified.
            if (modal) {
                QStringList texts;
                for (QLabel* l : modal->findChildren<QLabel*>())
                    if (!l->text().isEmpty())
                        texts << l->text();
                Finish(FReport + QStringLiteral("error=a dialog opened: ") +
                       texts.join(QLatin1Char(' ')).simplified() + QLatin1Char('\n'));
            }
        });
        watchdog->start(500);
    }

private:
    // Waits for an active form window with a main container and a file name; every 50 ms up to 400
    // tries, about 20 seconds, then reports an error.
    void Poll() {
        QDesignerFormWindowInterface* fw = FCore->formWindowManager()->activeFormWindow();
        if (fw && fw->mainContainer() && !fw->fileName().isEmpty()) {
            // Let the components' Loaded run (they wait for the event loop).
            QTimer::singleShot(200, this, [this, fw] { Report(fw); });
            return;
        }
        if (++FTries > 400)
            Finish(QStringLiteral("error=no form window\n"));
        else
            QTimer::singleShot(50, this, [this] { Poll(); });
    }

    // Gathers the common report into a local buffer, then picks one follow-up: verbs first, then
    // preview, then editing; only a plain run finishes here. Each follow-up continues in FReport.
    void Report(QDesignerFormWindowInterface* fw) {
        QString out;
        auto line = [&out](const QString& key, const QString& value) {
            out += key + QLatin1Char('=') + value + QLatin1Char('\n');
        };
        QDesignerWidgetBoxInterface* box = FCore->widgetBox();
        for (int c = 0; c < box->categoryCount(); ++c) {
            const auto cat = box->category(c);
            // Only the Glotrix category is reported; a second category of that name would add a
            // second page line, and the test's map keeps the last.
            if (cat.name() != QLatin1String("Glotrix"))
                continue;
            QStringList names;
            for (int w = 0; w < cat.widgetCount(); ++w)
                names << cat.widget(w).name();
            line(QStringLiteral("page"), names.join(QLatin1Char(',')));
        }
        QDesignerWidgetDataBaseInterface* db = FCore->widgetDataBase();
        for (const char* cls : {"lx::TLXApp", "lx::TLXWebApp"}) {
            const int i = db->indexOfClassName(QLatin1String(cls));
            line(QStringLiteral("tooltip.") + QLatin1String(cls),
                 i < 0 ? QString() : db->item(i)->toolTip());
            // The icon is given as the width of its first available size; a missing class gives an
            // empty value, and an icon without sizes gives QSize's default width of -1.
            line(QStringLiteral("icon.") + QLatin1String(cls),
                 i < 0 ? QString()
                       : QString::number(db->item(i)->icon().availableSizes().value(0).width()));
        }
        lx::TDesignServices& s = lx::DesignServices();
        auto q = [](const std::string& v) { return QString::fromStdString(v); };
        line(QStringLiteral("designstate"), QString::number(s.DesignState() ? 1 : 0));
        line(QStringLiteral("project"), q(s.GetProjectDPRFileName()));
        line(QStringLiteral("exe"), q(s.GetProjectExeFileName()));
        std::vector<std::string> units;
        s.GetProjectUnits(units);
        QStringList u;
        for (const auto& f : units)
            u << q(f);
        line(QStringLiteral("units"), u.join(QLatin1Char(',')));
        line(QStringLiteral("langfile"), q(s.GetLXCompLangName()));
        QWidget* root = fw->mainContainer();
        line(QStringLiteral("form"), root->objectName());
        line(QStringLiteral("moduleown"),
             QString::number(s.GetModuleOwn(fw->fileName().toStdString())));
        // The application component is looked up by its object name lxApp; without it, none of the
        // app lines are written.
        if (QWidget* app = root->findChild<QWidget*>(QStringLiteral("lxApp"))) {
            line(QStringLiteral("app.class"), QLatin1String(app->metaObject()->className()));
            line(QStringLiteral("app.visible"), QString::number(app->isVisible() ? 1 : 0));
            line(QStringLiteral("app.unit"), q(s.GetUnitFileName(app)));
        }
        lx::TXMLAppDataBlock block{};
        line(QStringLiteral("record.read"), QString::number(s.ReadDataFromResFile(block) ? 1 : 0));
        // The offset skips 2 bytes, 4 bytes, block[2] bytes, 4 bytes and then block[6 + block[2]]
        // bytes. If block[2] is 3 and block[9] is 5, that gives 2 + 4 + 3 + 4 + 5 = 18; the unit's
        // length is read from block[18] and its text starts at 22.
        const int unitLenAt = 2 + 4 + block[2] + 4 + block[6 + block[2]];
        line(QStringLiteral("record.exists"), QString::number(block[0]));
        line(QStringLiteral("record.unit"),
             QString::fromUtf8(reinterpret_cast<const char*>(block.data()) + unitLenAt + 4,
                               block[static_cast<std::size_t>(unitLenAt)]));
        // The report so far moves into FReport, where Line appends the follow-up's entries.
        if (!FVerbs.isEmpty()) {
            FReport = out;
            Verbs(fw);
            return;
        }
        if (FPreview) {
            FReport = out;
            Preview(fw);
            return;
        }
        if (!FEdit) {
            Finish(out);
            return;
        }
        FReport = out;
        Paste(fw);
    }

    // Designer updates its actions' enabled states from the event loop, so
    // each step waits for the loop before the next one.
    void Later(std::function<void()> step) { QTimer::singleShot(100, this, std::move(step)); }

    // Appends to FReport, unlike the local lambda in Report, which writes to Report's own buffer.
    void Line(const QString& key, const QString& value) {
        FReport += key + QLatin1Char('=') + value + QLatin1Char('\n');
    }

    // Only widgets Designer manages as part of the form are listed, so the paste can be found by
    // diffing names taken before and after.
    QStringList WidgetNames(QDesignerFormWindowInterface* fw) const {
        QStringList names;
        for (QWidget* w : fw->mainContainer()->findChildren<QWidget*>())
            if (fw->isManaged(w))
                names << w->objectName();
        return names;
    }

    // Selects only lblHello, then copies and pastes it in separate steps, each after the event
    // loop has updated the actions' enabled states. The pasted name is whatever is new since the
    // snapshot taken before the copy.
    void Paste(QDesignerFormWindowInterface* fw) {
        QDesignerFormWindowManagerInterface* fwm = FCore->formWindowManager();
        fwm->setActiveFormWindow(fw);
        fw->clearSelection(false);
        // Clearing the selection first makes lblHello the only widget copied.
        fw->selectWidget(fw->mainContainer()->findChild<QWidget*>(QStringLiteral("lblHello")));
        Later([this, fw, fwm] {
            FBefore = WidgetNames(fw);
            fwm->action(QDesignerFormWindowManagerInterface::CopyAction)->trigger();
            Later([this, fw, fwm] {
                fwm->action(QDesignerFormWindowManagerInterface::PasteAction)->trigger();
                Later([this, fw] {
                    QStringList added;
                    for (const QString& n : WidgetNames(fw))
                        if (!FBefore.contains(n))
                            added << n;
                    Line(QStringLiteral("pasted"), added.join(QLatin1Char(',')));
                    Rename(fw);
                });
            });
        });
    }

    // The name is set through Designer's form window cursor rather than on the widget itself, so
    // Designer records the rename; if btnClose is missing, nothing is renamed and the save still
    // runs.
    void Rename(QDesignerFormWindowInterface* fw) {
        QWidget* button = fw->mainContainer()->findChild<QWidget*>(QStringLiteral("btnClose"));
        if (button)
            fw->cursor()->setWidgetProperty(button, QStringLiteral("objectName"),
                                            QStringLiteral("btnQuit"));
        Later([this, fw] { Save(fw); });
    }

    // Finds Designer's save action by its object name across all widgets' actions (the last match
    // wins), saves, records the dirty flag after the loop has run, and saves once more while clean
    // before finishing.
    void Save(QDesignerFormWindowInterface* fw) {
        QAction* save = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            for (QAction* a : w->actions())
                if (a->objectName() == QLatin1String("__qt_save_form_action"))
                    save = a;
        Line(QStringLiteral("dirty.before"), QString::number(fw->isDirty() ? 1 : 0));
        if (save)
            save->trigger();
        Line(QStringLiteral("saveaction"), QString::number(save ? 1 : 0));
        Later([this, fw, save] {
            Line(QStringLiteral("dirty.after"), QString::number(fw->isDirty() ? 1 : 0));
            // Saved again while clean: Designer writes the file all the same.
            if (save)
                save->trigger();
            Later([this] { Finish(FReport); });
        });
    }

    // The label's current text, which reflects any preview; an empty string when the label is
    // absent.
    QString Shown(QDesignerFormWindowInterface* fw) const {
        auto* label = fw->mainContainer()->findChild<QLabel*>(QStringLiteral("lblHello"));
        return label ? label->text() : QString();
    }

    // The language box is found by object name anywhere under Designer's top-level window, so it
    // is found again after its tool bar has been replaced.
    QComboBox* LanguageBox() const {
        QWidget* top = FCore->topLevel();
        return top ? top->findChild<QComboBox*>(QStringLiteral("XMLAppToolPanel")) : nullptr;
    }

    // Unlike the search in Save, this returns the first action with the name.
    static QAction* FindAction(const char* name) {
        for (QWidget* w : QApplication::allWidgets())
            for (QAction* a : w->actions())
                if (a->objectName() == QLatin1String(name))
                    return a;
        return nullptr;
    }

    // Reports the label as opened, then the settings command (whose wizard the watchdog cancels
    // while trigger blocks), then the language box, and saves; later steps read the label and
    // dirty flag after the save, switch the language and rebuild the tool bar.
    void Preview(QDesignerFormWindowInterface* fw) {
        Line(QStringLiteral("shown.open"), Shown(fw));
        lx::TXMLApp* app = lx::XMLAppServer().App();
        Line(QStringLiteral("server.app"), app ? app->objectName() : QString());
        Line(QStringLiteral("server.packs"),
             app ? QString::fromStdString(app->GetCompletePackFolder()) + QLatin1Char(':') +
                       QString::number(app->GetPacksCount())
                 : QString());
        if (auto* lx = fw->mainContainer()->findChild<lx::TXMLForm*>())
            Line(QStringLiteral("preview.file"), QString::fromStdString(lx->PreviewFileName()));
        // The menu that holds the settings command.
        QString menu;
        // Searches each menu of the menu bar for the settings action and records the menu's title
        // with its '&' removed, e.g. "&Settings" gives "Settings/Glotrix settings...".
        if (QMenuBar* bar = FCore->topLevel()->findChild<QMenuBar*>())
            for (QAction* m : bar->actions())
                if (m->menu())
                    for (QAction* a : m->menu()->actions())
                        if (a->objectName() == QLatin1String("lxGlotrixSettingsAction"))
                            menu =
                                m->text().remove(QLatin1Char('&')) + QLatin1Char('/') + a->text();
        Line(QStringLiteral("menu"), menu);
        if (QAction* settings = FindAction("lxGlotrixSettingsAction"))
            settings->trigger();
        QComboBox* box = LanguageBox();
        Line(QStringLiteral("panel.bar"),
             box && box->parentWidget() ? box->parentWidget()->objectName() : QString());
        QStringList items;
        for (int i = 0; box && i < box->count(); ++i)
            items << box->itemText(i);
        Line(QStringLiteral("panel.items"), items.join(QLatin1Char('|')));
        Line(QStringLiteral("panel.current"), box ? box->currentText() : QString());
        QAction* save = FindAction("__qt_save_form_action");
        Line(QStringLiteral("saveaction"), QString::number(save ? 1 : 0));
        if (save)
            save->trigger();
        Later([this, fw] {
            Line(QStringLiteral("shown.saved"), Shown(fw));
            Line(QStringLiteral("dirty.saved"), QString::number(fw->isDirty() ? 1 : 0));
            QComboBox* languages = LanguageBox();
            if (languages && languages->count() > 1) {
                // With two items, index 0 switches to 1 and any other index switches to 0.
                const int other = languages->currentIndex() == 0 ? 1 : 0;
                languages->setCurrentIndex(other);
                // setCurrentIndex alone does not emit activated, which Qt sends only for a user's
                // choice, so it is emitted here as a user's pick would be.
                emit languages->activated(other);
            }
            Later([this, fw] {
                Line(QStringLiteral("shown.switched"), Shown(fw));
                auto* label = fw->mainContainer()->findChild<QLabel*>(QStringLiteral("lblHello"));
                Line(QStringLiteral("visible.switched"),
                     QString::number(label && label->isVisible() ? 1 : 0));
                Line(QStringLiteral("dirty.switched"), QString::number(fw->isDirty() ? 1 : 0));
                RebuildToolBar();
            });
        });
    }

    // As Designer does when it switches its window mode: the tool bar that
    // held the box goes, and one of the same name takes its place.
    void RebuildToolBar() {
        QComboBox* box = LanguageBox();
        auto* bar = box ? qobject_cast<QToolBar*>(box->parentWidget()) : nullptr;
        auto* main = qobject_cast<QMainWindow*>(FCore->topLevel());
        if (!bar || !main) {
            Finish(FReport);
            return;
        }
        const QString name = bar->objectName();
        delete bar;
        auto* fresh = main->addToolBar(name);
        fresh->setObjectName(name);
        Later([this, fresh] {
            QComboBox* again = LanguageBox();
            Line(QStringLiteral("panel.rebuilt"), again && again->parentWidget() == fresh
                                                      ? QString::number(again->count())
                                                      : QStringLiteral("none"));
            Finish(FReport);
        });
    }

    // The task menu extension is fetched from Designer's extension manager; a widget without one
    // gives an empty list.
    QList<QAction*> TaskActions(QWidget* w) const {
        auto* menu = qt_extension<QDesignerTaskMenuExtension*>(FCore->extensionManager(), w);
        return menu ? menu->taskActions() : QList<QAction*>();
    }

    // Writes one verbs line per requested name, the action texts joined by '|'. The name of the
    // main container stands for the container itself; other names are searched among its children.
    void Verbs(QDesignerFormWindowInterface* fw) {
        for (const QString& name : FVerbs.split(QLatin1Char(','))) {
            QWidget* w = name == fw->mainContainer()->objectName()
                             ? fw->mainContainer()
                             : fw->mainContainer()->findChild<QWidget*>(name);
            QStringList texts;
            for (QAction* a : TaskActions(w))
                texts << a->text();
            Line(QStringLiteral("verbs.") + name, texts.join(QLatin1Char('|')));
        }
        // The run target is searched only among the main container's children, and an empty name
        // or no actions ends the run.
        QWidget* target = FRun.isEmpty() ? nullptr : fw->mainContainer()->findChild<QWidget*>(FRun);
        const QList<QAction*> actions = target ? TaskActions(target) : QList<QAction*>();
        if (actions.isEmpty()) {
            Finish(FReport);
            return;
        }
        Line(QStringLiteral("dirty.before"), QString::number(fw->isDirty() ? 1 : 0));
        // The verb runs the editor modally; the watchdog confirms it.
        actions.first()->trigger();
        Line(QStringLiteral("confirmed"), QString::number(FConfirmed ? 1 : 0));
        Line(QStringLiteral("filename"), target->property("FileName").toString());
        Line(QStringLiteral("dirty.after"), QString::number(fw->isDirty() ? 1 : 0));
        Finish(FReport);
    }

    // Ticks only the first row named "text" by clicking at x 5 on the row's vertical middle, as a
    // user's click would, then records whether that row is checked. The row count is -1 when the
    // list is missing.
    void Confirm(QWidget* dialog) {
        auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("clbxVarList"));
        for (int i = 0; list && i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = list->topLevelItem(i);
            if (row->text(0) != QLatin1String("text"))
                continue;
            const QRect r = list->visualItemRect(row);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, r.center().y()));
            Line(QStringLiteral("checked"),
                 QString::number(list->topLevelItem(i)->checkState(0) == Qt::Checked ? 1 : 0));
            break;
        }
        Line(QStringLiteral("rows"), QString::number(list ? list->topLevelItemCount() : -1));
        FConfirmed = true;
        if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("btnOk")))
            ok->click();
    }

    // Reports the unit tree and the strings of the project's units, ticks
    // every string of the first unit and confirms.
    void ConfirmResources(QWidget* dialog) {
        // Walks the unit tree depth first into res.units, makes the first unit under the first
        // top-level item current, records each of its rows as name (column 4) and text (column 2),
        // selects them all and runs the check action.
        auto* units = dialog->findChild<QTreeWidget*>(QStringLiteral("tvUnits"));
        auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("lbxResources"));
        QStringList tree;
        for (QTreeWidgetItemIterator it(units); *it; ++it)
            tree << (*it)->text(0);
        Line(QStringLiteral("res.units"), tree.join(QLatin1Char(',')));
        QTreeWidgetItem* project =
            units && units->topLevelItemCount() ? units->topLevelItem(0) : nullptr;
        if (project && project->childCount() > 0) {
            units->setCurrentItem(project->child(0));
            QStringList rows;
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                QTreeWidgetItem* row = list->topLevelItem(i);
                rows << row->text(4) + QLatin1Char('=') + row->text(2);
                row->setSelected(true);
            }
            Line(QStringLiteral("res.rows"), rows.join(QLatin1Char('|')));
            if (auto* check = dialog->findChild<QAction*>(QStringLiteral("miCheck")))
                check->trigger();
        }
        // FConfirmed is set even when no unit was found, so confirmed only shows that the editor
        // was reached.
        FConfirmed = true;
        if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("btnOk")))
            ok->click();
    }

    // Writes the report and ends the process at once with _exit, skipping Designer's shutdown and
    // any question it might ask; if the file cannot be opened, nothing is written and the test
    // sees an empty report.
    void Finish(const QString& text) {
        QFile f(FOut);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
        f.close();
        // Designer's own shutdown may ask questions; the report is written.
        ::_exit(0);
    }

    QDesignerFormEditorInterface* FCore = nullptr;
    QString FOut;
    // Counts Poll's retries while it waits for a form window.
    int FTries = 0;
    bool FEdit = false;
    QString FVerbs, FRun;
    // Set by the watchdog's handlers inside the modal loop; Verbs reads it once the trigger
    // returns.
    bool FConfirmed = false;
    bool FPreview = false;
    // Holds the report from Report onward; every Line call appends to it and Finish writes it.
    QString FReport;
    // Widget names taken before the copy, diffed after the paste.
    QStringList FBefore;
};

} // namespace

#include "DriverPlugin.moc"
