#include "uDesignerHost.h"

#include "ide/uDsgVars.h"
#include "platform/Files.h"

#include <QDateTime>
#include <QDesignerFormEditorInterface>
#include <QDesignerFormWindowCursorInterface>
#include <QDesignerFormWindowInterface>
#include <QDesignerFormWindowManagerInterface>
#include <QDesignerIntegrationInterface>
#include <QDesignerSettingsInterface>
#include <QDesignerWidgetBoxInterface>
#include <QExtensionFactory>
#include <QExtensionManager>
#include <QFileInfo>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QWidget>
#include <QtDesigner/QDesignerExtraInfoExtension>

namespace lx::ide::designer {

/// A module: a form window, or a project file (without form editor).
class TDesignerModule : public IOTAModule, public IOTAFormEditor {
public:
    TDesignerModule(QDesignerFormWindowInterface* fw, std::string file)
        : Window(fw), File(std::move(file)) {}

    std::string FileName() const override {
        return Window ? Window->fileName().toStdString() : File;
    }
    int AddNotifier(TNotifierObject* n) override {
        Notifiers[Next] = n;
        return Next++;
    }
    void RemoveNotifier(int index) override { Notifiers.erase(index); }
    int GetModuleFileCount() const override { return Window ? 1 : 0; }
    IOTAFormEditor* GetModuleFileEditor(int index) override {
        return Window && index == 0 ? this : nullptr;
    }
    bool IsProjectGroup() const override { return false; }
    bool IsProject() const override { return !Window; }

    void MarkModified() override {
        if (Window)
            Window->setDirty(true);
    }
    void SetComponentProperty(QObject* component, const std::string& name,
                              const QVariant& value) override {
        auto* w = qobject_cast<QWidget*>(component);
        if (Window && w && (Window->isManaged(w) || w == Window->mainContainer())) {
            Window->cursor()->setWidgetProperty(w, QString::fromStdString(name), value);
            return;
        }
        component->setProperty(name.c_str(), value);
        MarkModified();
    }
    QObject* GetRootComponent() const override {
        return Window ? Window->mainContainer() : nullptr;
    }
    QObject* FindComponent(const void* handle) const override {
        QWidget* root = Window ? Window->mainContainer() : nullptr;
        if (!root)
            return nullptr;
        if (handle == root)
            return root;
        for (QObject* o : root->findChildren<QObject*>())
            if (o == handle)
                return o;
        return nullptr;
    }

    template <class F> void Notify(F&& callback) {
        const auto copy = Notifiers; // a callback may add or remove notifiers
        for (auto& [i, n] : copy)
            callback(n);
    }

    QPointer<QDesignerFormWindowInterface> Window;
    std::string File;
    bool Opened = false;
    // The form has been serialised for writing and the write has not ended.
    bool SavePending = false;
    // Designer marked the form clean during that save.
    bool SaveConfirmed = false;
    // The form file's time stamp at that serialisation (-1: no file yet).
    qint64 StampBeforeSave = -1;
    std::map<int, TNotifierObject*> Notifiers;
    int Next = 0;
};

namespace {

// Designer gives no signal before it saves a form. It does ask the core's
// extra-info extension to add to every form it serialises, and a save
// serialises the form right before writing it; the main container's own
// extension tells which form is being written.
class TSaveWatcher : public QObject, public QDesignerExtraInfoExtension {
    Q_OBJECT
    Q_INTERFACES(QDesignerExtraInfoExtension)
public:
    TSaveWatcher(QDesignerFormEditorInterface* core, QWidget* widget, QObject* parent)
        : QObject(parent), FCore(core), FWidget(widget) {}
    QDesignerFormEditorInterface* core() const override { return FCore; }
    QWidget* widget() const override { return FWidget; }
    bool saveUiExtraInfo(DomUI*) override {
        DesignerIDE().FormSerialising(nullptr);
        return true;
    }
    bool loadUiExtraInfo(DomUI*) override { return true; }
    bool saveWidgetExtraInfo(DomWidget*) override {
        if (FWidget)
            DesignerIDE().FormSerialising(QDesignerFormWindowInterface::findFormWindow(FWidget));
        return true;
    }
    bool loadWidgetExtraInfo(DomWidget*) override { return true; }

private:
    QDesignerFormEditorInterface* FCore;
    QPointer<QWidget> FWidget;
};

class TSaveWatcherFactory : public QExtensionFactory {
public:
    TSaveWatcherFactory(QDesignerFormEditorInterface* core, QExtensionManager* manager)
        : QExtensionFactory(manager), FCore(core) {}

protected:
    QObject* createExtension(QObject* object, const QString& iid, QObject* parent) const override {
        if (iid != QLatin1String(Q_TYPEID(QDesignerExtraInfoExtension)))
            return nullptr;
        if (object == FCore)
            return new TSaveWatcher(FCore, nullptr, parent);
        auto* w = qobject_cast<QWidget*>(object);
        QDesignerFormWindowInterface* fw =
            w ? QDesignerFormWindowInterface::findFormWindow(w) : nullptr;
        if (fw && fw->mainContainer() == w)
            return new TSaveWatcher(FCore, w, parent);
        return nullptr;
    }

private:
    QDesignerFormEditorInterface* FCore;
};

} // namespace

TDesignerIDE& DesignerIDE() {
    static TDesignerIDE* ide = new TDesignerIDE; // lives as long as Designer
    return *ide;
}

TDesignerIDE::TDesignerIDE() {
    SetIDEServices(this);
}

TDesignerIDE::~TDesignerIDE() {
    if (BorlandIDEServices() == this)
        SetIDEServices(nullptr);
}

void TDesignerIDE::SetCore(QDesignerFormEditorInterface* core) {
    FCore = core;
    QDesignerFormWindowManagerInterface* fwm = core->formWindowManager();
    connect(fwm, &QDesignerFormWindowManagerInterface::formWindowAdded, this,
            [this](QDesignerFormWindowInterface* fw) { FormAdded(fw); });
    connect(fwm, &QDesignerFormWindowManagerInterface::formWindowRemoved, this,
            [this](QDesignerFormWindowInterface* fw) { FormRemoved(fw); });
    QExtensionManager* extensions = core->extensionManager();
    extensions->registerExtensions(new TSaveWatcherFactory(core, extensions),
                                   Q_TYPEID(QDesignerExtraInfoExtension));
    for (int i = 0; i < fwm->formWindowCount(); ++i)
        FormAdded(fwm->formWindow(i));
    // The integration exists once Designer's start-up has ended.
    QTimer::singleShot(0, this, [this] { ConnectIntegration(); });
}

void TDesignerIDE::ConnectIntegration() {
    if (FIntegrationConnected || !FCore || !FCore->integration())
        return;
    FIntegrationConnected = true;
    // Every object-name change of a form (cursor, property editor, undo and
    // redo) comes here after Designer has renamed the object.
    connect(FCore->integration(), &QDesignerIntegrationInterface::objectNameChanged, this,
            [this](QDesignerFormWindowInterface* fw, QObject* object, const QString& newName,
                   const QString& oldName) {
                TDesignerModule* m = ModuleOf(fw);
                if (!m || !m->Opened || !object)
                    return;
                m->Notify([&](TNotifierObject* n) {
                    n->ComponentRenamed(object, oldName.toStdString(), newName.toStdString());
                });
            });
}

namespace {
qint64 FileStamp(const QString& file) {
    const QFileInfo info(file);
    return info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
}
} // namespace

void TDesignerIDE::FormSerialising(QDesignerFormWindowInterface* fw) {
    if (FRewriting)
        return;
    if (!fw && FCore)
        fw = FCore->formWindowManager()->activeFormWindow();
    TDesignerModule* m = ModuleOf(fw);
    if (!m || !m->Opened || m->SavePending)
        return;
    m->SavePending = true;
    m->StampBeforeSave = FileStamp(fw->fileName());
    // A save writes the file and marks the form clean within the same call.
    // A form that was clean already does not change its clean state, so once
    // control is back in the event loop a new time stamp of the file tells
    // that it was saved; an unchanged one, that the serialisation was something
    // else (a backup, a preview), and a later undo to the clean state is no save.
    QTimer::singleShot(0, this, [this, fw] {
        TDesignerModule* mod = ModuleOf(fw);
        if (!mod || !mod->SavePending)
            return;
        mod->SavePending = false;
        const bool saved = mod->SaveConfirmed || FileStamp(fw->fileName()) != mod->StampBeforeSave;
        mod->SaveConfirmed = false;
        if (!saved)
            return;
        RewriteSavedForm(fw);
        mod->Notify([](TNotifierObject* n) { n->AfterSave(); });
    });
    m->Notify([](TNotifierObject* n) { n->BeforeSave(); });
}

// Designer asks for a form's extra information only once it has turned the
// form's widgets into the document it writes, so what the "before save"
// notifiers changed (the design view in place of a language preview) is not
// in the file Designer wrote. Once Designer has written it, the form is
// serialised again as it stands now and the file replaced when that differs.
void TDesignerIDE::RewriteSavedForm(QDesignerFormWindowInterface* fw) {
    const QString file = fw->fileName();
    if (file.isEmpty())
        return;
    FRewriting = true;
    const QByteArray contents = fw->contents().toUtf8();
    FRewriting = false;
    try {
        const std::string path = file.toStdString();
        if (platform::FileExists(path) && platform::ReadWholeFile(path) == contents.toStdString())
            return;
        platform::WriteFileAtomic(path, contents.toStdString());
    } catch (const std::exception&) {
        // Designer's own file stays; it is complete, only not the design's texts.
    }
}

void TDesignerIDE::RegisterComponents(const std::string& page,
                                      const std::vector<std::string>& classes) {
    for (const std::string& c : classes)
        FPages[c] = page;
}

std::string TDesignerIDE::PageOf(const std::string& className) const {
    auto it = FPages.find(className);
    return it == FPages.end() ? std::string() : it->second;
}

int TDesignerIDE::AddNotifier(TNotifierObject* n) {
    FNotifiers[FNextIndex] = n;
    return FNextIndex++;
}

void TDesignerIDE::RemoveNotifier(int index) {
    FNotifiers.erase(index);
}

std::string TDesignerIDE::GetRootDirectory() const {
    return DefaultIDERootDir();
}

std::string TDesignerIDE::GetEnvironmentOption(const std::string& name) const {
    if (!FCore || !FCore->settingsManager())
        return {};
    QDesignerSettingsInterface* s = FCore->settingsManager();
    s->beginGroup(QStringLiteral("Glotrix"));
    const std::string v = s->value(QString::fromStdString(name)).toString().toStdString();
    s->endGroup();
    return v;
}

void TDesignerIDE::SetEnvironmentOption(const std::string& name, const std::string& value) {
    if (!FCore || !FCore->settingsManager())
        return;
    QDesignerSettingsInterface* s = FCore->settingsManager();
    s->beginGroup(QStringLiteral("Glotrix"));
    s->setValue(QString::fromStdString(name), QString::fromStdString(value));
    s->endGroup();
}

// Designer never compiles: the package's own build announces itself here.
void TDesignerIDE::NotifyBeforeCompile(IOTAProject* project, bool& cancel) {
    const auto copy = FNotifiers;
    for (auto& [i, n] : copy)
        n->BeforeCompile(project, cancel);
}

void TDesignerIDE::NotifyAfterCompile(bool succeeded) {
    const auto copy = FNotifiers;
    for (auto& [i, n] : copy)
        n->AfterCompile(succeeded);
}

QToolBar* TDesignerIDE::GetToolBar(const std::string& name) const {
    QWidget* top = FCore ? FCore->topLevel() : nullptr;
    return top ? top->findChild<QToolBar*>(QString::fromStdString(name)) : nullptr;
}

TDesignerModule* TDesignerIDE::ModuleOf(QDesignerFormWindowInterface* fw) const {
    for (const auto& m : FModules)
        if (m->Window == fw)
            return m.get();
    return nullptr;
}

IOTAFormEditor* TDesignerIDE::FormEditorOf(QDesignerFormWindowInterface* fw) const {
    TDesignerModule* m = fw ? ModuleOf(fw) : nullptr;
    return m ? m->GetModuleFileEditor(0) : nullptr;
}

IOTAModule* TDesignerIDE::FindModule(const std::string& fileName) {
    for (const auto& m : FModules)
        if (m->FileName() == fileName)
            return m.get();
    auto it = FProjects.find(fileName);
    return it == FProjects.end() ? nullptr : it->second.get();
}

// The active project is the one of the active form: the first project file
// found from the form's folder upwards.
IOTAProject* TDesignerIDE::GetActiveProject() {
    if (!FCore)
        return nullptr;
    QDesignerFormWindowInterface* fw = FCore->formWindowManager()->activeFormWindow();
    if (!fw && FCore->formWindowManager()->formWindowCount() > 0)
        fw = FCore->formWindowManager()->formWindow(0);
    const std::string project =
        fw ? TLXProjectFile::FindProjectFile(fw->fileName().toStdString()) : std::string();
    if (project.empty()) {
        FActiveProject.reset();
        return nullptr;
    }
    if (!FActiveProject || FActiveProject->FileName() != project)
        FActiveProject = std::make_unique<TLXProjectFile>(project);
    else
        FActiveProject->Reload();
    return FActiveProject.get();
}

int TDesignerIDE::GetPageCount() const {
    return FCore && FCore->widgetBox() ? FCore->widgetBox()->categoryCount() : 0;
}

std::string TDesignerIDE::GetPageName(int index) const {
    if (!FCore || !FCore->widgetBox() || index < 0 || index >= GetPageCount())
        return {};
    return FCore->widgetBox()->category(index).name().toStdString();
}

void TDesignerIDE::FireFile(TOTAFileNotification code, const std::string& file) {
    const auto copy = FNotifiers;
    for (auto& [i, n] : copy) {
        bool cancel = false;
        n->FileNotification(code, file, cancel);
    }
}

void TDesignerIDE::FormAdded(QDesignerFormWindowInterface* fw) {
    if (ModuleOf(fw))
        return;
    FModules.push_back(std::make_unique<TDesignerModule>(fw, std::string()));
    // The file name and the widgets arrive after the window: the module is
    // opened once its main container is set.
    connect(fw, &QDesignerFormWindowInterface::mainContainerChanged, this,
            [this, fw](QWidget*) { FormReady(fw); });
    connect(fw, &QDesignerFormWindowInterface::fileNameChanged, this, [this, fw](const QString& f) {
        TDesignerModule* m = ModuleOf(fw);
        if (!m || !m->Opened || f.isEmpty())
            return;
        m->Notify([&](TNotifierObject* n) { n->ModuleRenamed(f.toStdString()); });
    });
    connect(fw, &QDesignerFormWindowInterface::changed, this, [this, fw] {
        TDesignerModule* m = ModuleOf(fw);
        if (!m || !m->Opened)
            return;
        m->Notify([](TNotifierObject* n) { n->Modified(); });
    });
    // A widget managed after the form has loaded is one Designer has just
    // created (a drop, a paste, or an undone deletion bringing it back); it
    // already carries its unique name, so it is announced with both names empty.
    connect(fw, &QDesignerFormWindowInterface::widgetManaged, this, [this, fw](QWidget* w) {
        TDesignerModule* m = ModuleOf(fw);
        if (!m || !m->Opened || !w)
            return;
        m->Notify([&](TNotifierObject* n) { n->ComponentRenamed(w, {}, {}); });
    });
    // Designer marks the form clean right after writing it; "after save"
    // follows once Designer's save has returned.
    if (QUndoStack* history = fw->commandHistory())
        connect(history, &QUndoStack::cleanChanged, this, [this, fw](bool clean) {
            TDesignerModule* m = ModuleOf(fw);
            if (m && clean && m->SavePending)
                m->SaveConfirmed = true;
        });
    if (fw->mainContainer())
        FormReady(fw);
}

void TDesignerIDE::FormReady(QDesignerFormWindowInterface* fw) {
    ConnectIntegration();
    TDesignerModule* m = ModuleOf(fw);
    if (!m || m->Opened)
        return;
    m->Opened = true;
    const std::string file = fw->fileName().toStdString();
    const std::string project = TLXProjectFile::FindProjectFile(file);
    if (!project.empty() && !FProjects.count(project)) {
        FProjects[project] = std::make_unique<TDesignerModule>(nullptr, project);
        FProjects[project]->Opened = true;
        FireFile(TOTAFileNotification::ofnFileOpened, project);
    }
    FireFile(TOTAFileNotification::ofnFileOpened, file);
}

bool TDesignerIDE::ProjectHasOtherForms(const std::string& project,
                                        QDesignerFormWindowInterface* except) const {
    for (const auto& m : FModules)
        if (m->Window && m->Window != except &&
            TLXProjectFile::FindProjectFile(m->FileName()) == project)
            return true;
    return false;
}

void TDesignerIDE::FormRemoved(QDesignerFormWindowInterface* fw) {
    TDesignerModule* m = ModuleOf(fw);
    if (!m)
        return;
    const std::string file = fw->fileName().toStdString();
    if (m->Opened)
        FireFile(TOTAFileNotification::ofnFileClosing, file);
    const std::string project = TLXProjectFile::FindProjectFile(file);
    if (!project.empty() && FProjects.count(project) && !ProjectHasOtherForms(project, fw)) {
        FireFile(TOTAFileNotification::ofnFileClosing, project);
        FProjects.erase(project);
    }
    std::erase_if(FModules, [fw](const auto& mod) { return mod->Window == fw; });
}

} // namespace lx::ide::designer

#include "uDesignerHost.moc"
