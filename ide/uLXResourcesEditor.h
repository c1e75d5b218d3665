#pragma once
// The resource strings editor: which resource strings of the project become
// variables of the resource-string component's pack. The project is built
// first (with its map), the component's repository is filled from the built
// program and its sources, and the dialog shows the strings unit by unit.

#include "ide/uPropEditorFrame.h"
#include "runtime/uRepository.h"

#include <QDialog>
#include <QIcon>

#include <string>
#include <vector>

class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace lx {
class TXMLTreeItem;
}

namespace lx::ide {

class TfrLXResEditor;

class TfResourcesEditor : public QDialog, public ILoadSaveXMLContainer, public ILXResourcesEditor {
    Q_OBJECT
public:
    explicit TfResourcesEditor(QWidget* parent = nullptr);
    ~TfResourcesEditor() override;

    TSRRepository* Repository = nullptr;
    TXMLTreeItem* PackTree = nullptr;
    std::string PackFile;
    bool RefreshOnly = false;
    bool Completed = false;
    QTreeWidgetItem* ProjectNode = nullptr;
    QTreeWidgetItem* ShareNode = nullptr;
    QTreeWidgetItem* UnknownNode = nullptr;
    std::string UnitIconFile, ProjectIconFile;
    /// The unit tree's pictures: 0 and 1 a unit, 2 the project file.
    std::vector<QIcon> ImageList;

    // ILXResourcesEditor
    void NewModule(const std::string& unitName) override;
    void UpdateModuleInfo(const std::vector<std::string>& unitNames) override;
    void OnComplete() override { Completed = true; }

    // ILoadSaveXMLContainer
    bool SaveAll() override;
    void SaveData() override;
    void LoadData() override;
    std::string GetPackFolder() override { return PackFile; }

    void BuildComponentTree();
    void FillImageList();
    std::string GetSimplePASFile();
    std::string GetSimpleDPRFile();
    void TreeViewChange();

    QSplitter* splitter;
    QTreeWidget* tvUnits;
    TfrLXResEditor* frLXResEditor;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

/// Builds the active project, fills `repository` from the built program and
/// shows the dialog (or, with `refreshOnly`, only refreshes the repository).
/// True when the dialog was confirmed (or the refresh completed); `packTree`
/// then holds the pack to write. A build that fails or cannot start says why
/// and returns false before anything changed.
bool SetAppResources(TXMLTreeItem* packTree, TSRRepository* repository, bool refreshOnly,
                     const std::string& packFile);

} // namespace lx::ide
