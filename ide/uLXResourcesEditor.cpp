/*
 * Runs the resources editor over the active project's string resources. SetAppResources first
 * makes sure a current map file exists. It forgets a missing map, deletes an old unknown one, and
 * builds the project with the MapFile option and the compiler-progress option set, putting both
 * back afterwards. It then loads the pack into the dialog, registers the dialog as the
 * repository's editor, builds the unit tree and has the repository load resources from the
 * executable, the map and the sources. Picking a tree node shows the matching repository module in
 * the editor frame. Acceptance merges the edited pack values into the pack tree, while cancelling
 * or a load error puts the repository's items back.
 */
#include "uLXResourcesEditor.h"

#include "ide/uBuildProgress.h"
#include "ide/uDsgVars.h"
#include "ide/uFileRel.h"
#include "ide/uLXConnection.h"
#include "ide/uLXEditors.h"
#include "ide/uLXProject.h"
#include "ide/uResEditorFrame.h"
#include "ide/uResourceString.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "runtime/host/uHostUI.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace lx::ide {

namespace fs = std::filesystem;

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// A user text with its "%s" filled in and the detail on the lines below it
// (the key stands in for a text the package's pack lacks).
QString Message(const char* key, const std::string& name, const std::string& detail) {
    // When the user text is empty, the key itself is the text. Every "%s" takes the name. For
    // example, "Cannot load %s" with the name "app.exe" and the detail "bad header" gives "Cannot
    // load app.exe", a blank line, then "bad header".
    QString text = UserText(key);
    if (text.isEmpty())
        text = QString::fromLatin1(key);
    text.replace(QLatin1String("%s"), QString::fromStdString(name));
    if (!detail.empty())
        text += QStringLiteral("\n\n") + QString::fromStdString(detail);
    return text;
}

std::string BaseName(const std::string& path) {
    return fs::path(path).filename().string();
}

// The files that make the project's units: the form files and, for our own
// projects, the sources listed with them.
std::vector<std::string> ProjectUnitFiles(IOTAProject* project, bool withSources) {
    // A null project gives an empty list. Modules without a file name are skipped. Sources are
    // added only when withSources is set and the project is a TLXProjectFile.
    std::vector<std::string> files;
    if (!project)
        return files;
    for (int i = 0; i < project->GetModuleCount(); ++i)
        if (const std::string f = project->GetModule(i).FileName; !f.empty())
            files.push_back(f);
    if (auto* lx = dynamic_cast<TLXProjectFile*>(project); lx && withSources)
        for (const TLXProjectFile::TUnit& u : lx->Units())
            files.insert(files.end(), u.Sources.begin(), u.Sources.end());
    return files;
}

// The source files the repository scans for declarations.
std::vector<std::string> ProjectSources(IOTAProject* project) {
    // A project that is not a TLXProjectFile, or a null one, gives no sources.
    std::vector<std::string> sources;
    if (auto* lx = dynamic_cast<TLXProjectFile*>(project))
        for (const TLXProjectFile::TUnit& u : lx->Units())
            sources.insert(sources.end(), u.Sources.begin(), u.Sources.end());
    return sources;
}

// The project's main file, whose strings the "Project" node shows: the
// source that holds the program's entry point, which C++ projects call
// main.*; else the first source.
std::string ProjectMainFile(const std::vector<std::string>& sources) {
    // The stem is compared in ASCII upper case, so "Main.cpp" and "MAIN.c" both match, and the
    // first match wins. An empty list gives an empty string.
    for (const std::string& s : sources)
        if (platform::UpperCaseAscii(fs::path(s).stem().string()) == "MAIN")
            return s;
    return sources.empty() ? std::string() : sources.front();
}

// Builds the project for its map, the options set for that and put back
// whatever happens. False with the reason in `why` when the build failed,
// could not start or a notifier cancelled it.
bool BuildForResources(IOTAProject* project, const TSRRepository& repository, std::string& why) {
    IOTAProjectBuilder* builder = project->ProjectBuilder();
    IOTAProjectOptions* options = project->ProjectOptions();
    // The build is skipped when the builder needs none, the options are unmodified and the
    // repository already names a map. Without a builder there is no skip, and the code below
    // reports that the project cannot be built.
    if (builder && !builder->ShouldBuild() && !(options && options->GetModified()) &&
        !repository.DrcFileName.empty())
        return true;
    IBorlandIDEServices* ide = BorlandIDEServices();
    IOTAServices* services = ide ? ide->Services() : nullptr;
    const std::string oldMap = options ? options->GetOptionValue("MapFile") : std::string();
    // The guard puts the old MapFile value back on every way out, exceptions included. It holds a
    // reference to oldMap, which is declared first and so outlives it. A failure while restoring
    // is swallowed.
    struct TRestoreMap {
        IOTAProjectOptions* Options;
        const std::string& Value;
        ~TRestoreMap() {
            if (Options)
                try {
                    Options->SetOptionValue("MapFile", Value);
                } catch (...) {
                    // Nothing more can be done here; the build's result stands.
                }
        }
    } restore{options, oldMap};
    if (options)
        options->SetOptionValue("MapFile", "3");
    bool cancel = false;
    // A notifier may set cancel, and then no build is started.
    if (services)
        services->NotifyBeforeCompile(project, cancel);
    bool ok = false;
    // On an exception the after-compile notification is still sent, with false, before the
    // exception is rethrown, so each before-compile notification gets its matching after-compile
    // call. A failed build reports the last 15 lines of its output.
    try {
        if (cancel)
            why = "The build was cancelled before it started.";
        else if (!builder)
            why = "The project cannot be built here.";
        else if (!(ok = builder->BuildProject()))
            why = LastLines(builder->BuildOutput(), 15);
    } catch (...) {
        if (services)
            services->NotifyAfterCompile(false);
        throw;
    }
    if (services)
        services->NotifyAfterCompile(ok);
    return ok;
}

} // namespace

TfResourcesEditor::TfResourcesEditor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fResourcesEditor"));
    setWindowTitle(U("Редактор ресурсов"));
    resize(720, 420);
    auto* layout = new QVBoxLayout(this);
    splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("splitter"));
    tvUnits = new QTreeWidget(splitter);
    tvUnits->setObjectName(QStringLiteral("tvUnits"));
    tvUnits->setHeaderHidden(true);
    tvUnits->setColumnCount(1);
    tvUnits->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frLXResEditor = new TfrLXResEditor(splitter);
    splitter->addWidget(tvUnits);
    splitter->addWidget(frLXResEditor);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({177, 543});
    layout->addWidget(splitter, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(U("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Every change of the current node reloads the frame's module.
    connect(tvUnits, &QTreeWidget::currentItemChanged, this, [this] { TreeViewChange(); });
    frLXResEditor->Container = this;
    LocaliseDialog(this);
}

TfResourcesEditor::~TfResourcesEditor() = default;

void TfResourcesEditor::BuildComponentTree() {
    // Blocking signals keeps the clearing and refilling from calling TreeViewChange. The fixed
    // Project and Share nodes, and <Unknown> under Share, are made again. NewModule later hangs
    // unit nodes under them.
    const QSignalBlocker block(tvUnits);
    tvUnits->clear();
    ProjectNode = new QTreeWidgetItem(tvUnits, {QStringLiteral("Project")});
    ShareNode = new QTreeWidgetItem(tvUnits, {QStringLiteral("Share")});
    UnknownNode = new QTreeWidgetItem(ShareNode, {QStringLiteral("<Unknown>")});
    tvUnits->expandAll();
}

void TfResourcesEditor::NewModule(const std::string& unitName) {
    // "$Project", "$Share" and the module of unbound strings have their
    // fixed nodes.
    if (unitName.empty() || unitName[0] == '$' || !ProjectNode)
        return;
    // Units are matched by base file name across the whole tree. A second unit with the same base
    // name, or one named like a fixed node's text, adds nothing.
    const std::string name = BaseName(unitName);
    const QString text = QString::fromStdString(name);
    for (QTreeWidgetItemIterator it(tvUnits); *it; ++it)
        if ((*it)->text(0) == text)
            return;
    int image = 1;
    QTreeWidgetItem* parent = ShareNode;
    auto* node = new QTreeWidgetItem({text});
    if (IOTAProject* p = GetActiveProject()) {
        // The project file itself goes first under Project, with image 2.
        if (name == BaseName(p->FileName())) {
            ProjectNode->insertChild(0, node);
            node->setData(0, Qt::UserRole, 2);
            if (ImageList.size() > 2)
                node->setIcon(0, ImageList[2]);
            return;
        }
        // A unit goes under Project when one of the project's unit files has the same base name;
        // otherwise it goes under Share, with image 1.
        for (const std::string& f : ProjectUnitFiles(p, true))
            if (BaseName(f) == name)
                parent = ProjectNode;
    }
    parent->addChild(node);
    node->setData(0, Qt::UserRole, image);
    // An icon is set only when FillImageList got that far.
    if (ImageList.size() > static_cast<std::size_t>(image))
        node->setIcon(0, ImageList[static_cast<std::size_t>(image)]);
    parent->setExpanded(true);
}

void TfResourcesEditor::UpdateModuleInfo(const std::vector<std::string>&) {
    // The changed names are ignored. Outside refresh-only mode the current node's module is simply
    // reloaded into the frame.
    if (!RefreshOnly)
        TreeViewChange();
}

void TfResourcesEditor::TreeViewChange() {
    // The frame is cleared first, so it shows nothing when no node is current, no repository is
    // set or the lookup finds nothing.
    frLXResEditor->AssignActiveModule(nullptr);
    QTreeWidgetItem* node = tvUnits->currentItem();
    if (!node || !Repository)
        return;
    const TSRRepositoryModule* module = nullptr;
    if (node == ProjectNode)
        module = Repository->Modules.GetItem("$Project");
    else if (node == ShareNode)
        module = Repository->Modules.GetItem("$Share");
    else if (node == UnknownNode) {
        // The <Unknown> node takes a module with an empty name. If there are several, the last one
        // wins.
        for (int i = 0; i < Repository->Modules.Count(); ++i)
            if (Repository->Modules.At(i)->Name.empty())
                module = Repository->Modules.At(i);
    } else
        module = Repository->Modules.GetItem(node->text(0).toStdString());
    frLXResEditor->AssignActiveModule(module);
}

std::string TfResourcesEditor::GetSimplePASFile() {
    // Caches the first form file of the active project. When there is none, it stays empty and is
    // looked up again on the next call.
    if (UnitIconFile.empty())
        for (const std::string& f : ProjectUnitFiles(GetActiveProject(), false)) {
            UnitIconFile = f;
            break;
        }
    return UnitIconFile;
}

std::string TfResourcesEditor::GetSimpleDPRFile() {
    // The project file is cached only when it exists on disk.
    if (ProjectIconFile.empty())
        if (IOTAProject* p = GetActiveProject(); p && platform::FileExists(p->FileName()))
            ProjectIconFile = p->FileName();
    return ProjectIconFile;
}

void TfResourcesEditor::FillImageList() {
    ImageList.clear();
    auto icon = [](const std::string& file) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter painter(&pm);
        DrawFileShellBitmap(file, painter, QRect(0, 0, 16, 16));
        painter.end();
        return QIcon(pm);
    };
    // Indexes 0 and 1 hold the unit icon and index 2 the project icon, matching the images
    // NewModule uses. An exception keeps whatever was pushed before it.
    try {
        const QIcon unit = icon(GetSimplePASFile());
        ImageList.push_back(unit);
        ImageList.push_back(unit);
        ImageList.push_back(icon(GetSimpleDPRFile()));
    } catch (...) {
        // Pictures only: the tree works without them.
    }
}

void TfResourcesEditor::LoadData() {
    if (!PackTree)
        return;
    // Reloads the pack from PackFile, then hands the frame two copies. Unchanged is the baseline
    // and Edited takes the edits; both use '.' as the tree separator. SaveData works from the
    // pair.
    LoadPackTree(*PackTree, PackFile);
    TfrLXResEditor* f = frLXResEditor;
    f->Unchanged = std::make_unique<TXMLTreeItem>();
    f->Unchanged->SetTreeSeparator('.');
    f->Unchanged->Assign(PackTree);
    f->Edited = std::make_unique<TXMLTreeItem>();
    f->Edited->SetTreeSeparator('.');
    f->Edited->Assign(PackTree);
    f->RepaintRows();
}

void TfResourcesEditor::SaveData() {
    TfrLXResEditor* f = frLXResEditor;
    // Nothing is saved until LoadData has filled both copies.
    if (!PackTree || !f->Edited || !f->Unchanged)
        return;
    f->Edited->CopyValuesForExistsItems(*f->Unchanged);
    f->Edited->MergeInto(PackTree);
    PackTree->DeleteOldItems(*f->Unchanged, *f->Edited);
}

bool TfResourcesEditor::SaveAll() {
    // Refuses when the package folder cannot be accessed. After writing, LoadData rereads the
    // file, so later saves compare against what was saved.
    if (!PackTree || !CanAccessToPackage(PackFolderOf(PackFile)))
        return false;
    SaveData();
    PackTree->SaveToFile(PackFile);
    LoadData();
    return true;
}

bool SetAppResources(TXMLTreeItem* packTree, TSRRepository* repository, bool refreshOnly,
                     const std::string& packFile) {
    // Null arguments return false before any build.
    if (!packTree || !repository)
        return false;
    IOTAProject* project = GetActiveProject();
    // The map sits beside the project file with ".drc" as its extension; for example, app.lxp
    // gives app.drc.
    const std::string mapFile = project && !project->FileName().empty()
                                    ? platform::ChangeFileExt(project->FileName(), ".drc")
                                    : std::string();
    // A map the repository knows but that is gone is forgotten; an old map
    // nobody knows is removed, so that only the coming build's map is read.
    if (!repository->DrcFileName.empty() && !platform::FileExists(repository->DrcFileName))
        repository->DrcFileName.clear();
    if (repository->DrcFileName.empty() && !mapFile.empty() && platform::FileExists(mapFile)) {
        std::error_code ec;
        fs::remove(mapFile, ec);
    }

    IBorlandIDEServices* ide = BorlandIDEServices();
    IOTAServices* services = ide ? ide->Services() : nullptr;
    std::string oldProgress;
    bool progressSet = false;
    // The old value is put back only when both reading and setting the option succeeded, which
    // progressSet records.
    if (services) {
        try {
            oldProgress = services->GetEnvironmentOption("ShowCompilerProgress");
            services->SetEnvironmentOption("ShowCompilerProgress", "true");
            progressSet = true;
        } catch (...) {
            // The build runs all the same, without its window.
        }
    }
    bool result = true;
    std::string why;
    // A std::exception from the build becomes a failure carrying its message.
    try {
        if (project)
            result = BuildForResources(project, *repository, why);
    } catch (const std::exception& e) {
        result = false;
        why = e.what();
    }
    if (progressSet) {
        try {
            services->SetEnvironmentOption("ShowCompilerProgress", oldProgress);
        } catch (...) {
            // As above: the option is the IDE's, the build's result stands.
        }
    }
    if (!result) {
        // The failure text shows the reason on the lines below it.
        host::HostUI().Ask(host::TMsgKind::Error, Message("sBuildFailed", "", why),
                           host::TMsgButtons::OK);
        return false;
    }

    // This snapshot lets a cancel or a load error put the repository's items back.
    const TSRRepositoryItems itemsBefore = repository->Items;
    TfResourcesEditor dlg;
    dlg.RefreshOnly = refreshOnly;
    dlg.PackTree = packTree;
    dlg.PackFile = packFile;
    dlg.Repository = repository;
    // HandOver passes the frame, its save step, and the package access, entry and exit functions
    // to GoToLXItem for the given pack and item.
    dlg.frLXResEditor->HandOver = [](TfrLXResEditor* frame, const std::string& pack,
                                     const std::string& item) {
        return GoToLXItem(
            frame, [frame] { return frame->SaveProc(); }, pack, item, CanAccessToPackage,
            SetEnterPointToPackage, SetExitPointToPackage);
    };
    // The guard is declared after dlg, so on every return below it clears the repository's editor
    // before dlg is destroyed.
    struct TUnregister {
        TSRRepository* Repository;
        ~TUnregister() { Repository->AssignEditor(nullptr); }
    } unregister{repository};
    dlg.LoadData();
    repository->AssignEditor(&dlg);
    dlg.FillImageList();
    dlg.BuildComponentTree();
    // The map is recorded only when it is on disk after the build. LoadResources reads it.
    if (!mapFile.empty() && platform::FileExists(mapFile))
        repository->DrcFileName = mapFile;
    const std::vector<std::string> sources = ProjectSources(project);
    repository->SetProjectFileName(ProjectMainFile(sources));
    try {
        repository->LoadResources(GetProjectExeFileName(), repository->DrcFileName, sources);
    } catch (const std::exception& e) {
        repository->Items = itemsBefore;
        host::HostUI().Ask(host::TMsgKind::Error,
                           Message("sResLoadError", GetProjectExeFileName(), e.what()),
                           host::TMsgButtons::OK);
        return false;
    }
    if (refreshOnly) {
        // In refresh-only mode no dialog is shown. Events are pumped every 10 ms until Completed
        // is set, and result stays true, so the data is saved.
        while (!dlg.Completed) {
            QThread::msleep(10);
            QCoreApplication::processEvents();
        }
    } else {
        dlg.tvUnits->setCurrentItem(dlg.ProjectNode);
        result = dlg.exec() == QDialog::Accepted;
    }
    if (result)
        dlg.SaveData();
    else
        repository->Items = itemsBefore; // cancelled: the component stays as it was
    return result;
}

} // namespace lx::ide
