#pragma once
// The IDE services over Qt Designer: the only place that knows Designer.

#include "ide/services/IDEServices.h"
#include "ide/uLXProject.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QDesignerFormEditorInterface;
class QDesignerFormWindowInterface;

namespace lx::ide::designer {

class TDesignerModule;

class TDesignerIDE : public QObject,
                     public IBorlandIDEServices,
                     public IRegistrationServices,
                     public IOTAServices,
                     public INTAServices,
                     public IOTAModuleServices,
                     public IPaletteServices,
                     public IClassIconServices {
    Q_OBJECT
public:
    TDesignerIDE();
    ~TDesignerIDE() override;

    /// Designer's core, once the form editor exists; connects the notifications.
    void SetCore(QDesignerFormEditorInterface* core);
    QDesignerFormEditorInterface* Core() const { return FCore; }

    IRegistrationServices* Registration() override { return this; }
    IOTAServices* Services() override { return this; }
    INTAServices* NTAServices() override { return FCore ? this : nullptr; }
    IOTAModuleServices* ModuleServices() override { return this; }
    IPaletteServices* PaletteServices() override { return FCore ? this : nullptr; }
    IClassIconServices* ClassIconServices() override { return this; }

    /// Designer takes a component's page from its plug-in (group()), so the
    /// registration is remembered for the collection to read.
    void RegisterComponents(const std::string& page,
                            const std::vector<std::string>& classes) override;
    std::string PageOf(const std::string& className) const;

    int AddNotifier(TNotifierObject* n) override;
    void RemoveNotifier(int index) override;
    std::string GetRootDirectory() const override;
    std::string GetEnvironmentOption(const std::string& name) const override;
    void SetEnvironmentOption(const std::string& name, const std::string& value) override;
    void NotifyBeforeCompile(IOTAProject* project, bool& cancel) override;
    void NotifyAfterCompile(bool succeeded) override;

    QToolBar* GetToolBar(const std::string& name) const override;

    IOTAModule* FindModule(const std::string& fileName) override;
    IOTAProject* GetActiveProject() override;

    int GetPageCount() const override;
    std::string GetPageName(int index) const override;

    int GetImageIndex(const QObject*) const override { return -1; }

    /// The form editor of a form window (null for one not known).
    IOTAFormEditor* FormEditorOf(QDesignerFormWindowInterface* fw) const;

    /// Designer is writing a form's contents (the serialisation that precedes
    /// a save); fires "before save" for that form. Null: the form is unknown,
    /// the active one is meant.
    void FormSerialising(QDesignerFormWindowInterface* fw);

private:
    void ConnectIntegration();
    void FormAdded(QDesignerFormWindowInterface* fw);
    void FormReady(QDesignerFormWindowInterface* fw);
    void FormRemoved(QDesignerFormWindowInterface* fw);
    void FireFile(TOTAFileNotification code, const std::string& file);
    void RewriteSavedForm(QDesignerFormWindowInterface* fw);
    TDesignerModule* ModuleOf(QDesignerFormWindowInterface* fw) const;
    bool ProjectHasOtherForms(const std::string& project,
                              QDesignerFormWindowInterface* except) const;

    QDesignerFormEditorInterface* FCore = nullptr;
    std::map<std::string, std::string> FPages; // class -> page
    std::map<int, TNotifierObject*> FNotifiers;
    int FNextIndex = 0;
    std::vector<std::unique_ptr<TDesignerModule>> FModules;
    std::map<std::string, std::unique_ptr<TDesignerModule>> FProjects;
    std::unique_ptr<TLXProjectFile> FActiveProject;
    bool FIntegrationConnected = false;
    bool FRewriting = false;
};

/// The services of the running Designer, created on first use.
TDesignerIDE& DesignerIDE();

} // namespace lx::ide::designer
