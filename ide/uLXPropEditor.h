#pragma once
// The property localisation editor: which published properties of a form's
// components become variables of the form's language pack.

#include "ide/uPropEditorFrame.h"

#include <QDialog>

#include <string>
#include <vector>

class QAction;
class QComboBox;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace lx {
class TFormRepository;
class TXMLTreeItem;
} // namespace lx

namespace lx::ide {

class TfLXPropEdtor : public QDialog, public ILoadSaveXMLContainer {
    Q_OBJECT
public:
    explicit TfLXPropEdtor(QWidget* parent = nullptr);
    ~TfLXPropEdtor() override;

    QObject* RootComponent = nullptr;
    TXMLTreeItem* PackTree = nullptr;
    std::string PackFile;
    std::string PackageIniFile;
    std::string ReviewSection;
    int TreeSortColumn = 0;
    bool TreeSortDescending = false;

    // ILoadSaveXMLContainer
    bool SaveAll() override;
    void SaveData() override;
    void LoadData() override;
    std::string GetPackFolder() override { return PackFile; }

    void RefreshData() { BuildComponentTree(PackageIniFile, ReviewSection, true); }
    void BuildComponentTree(const std::string& packageIni, const std::string& section,
                            bool showAll);
    void SaveOldComponent(const std::string& packageIni, const std::string& section);
    void SelectComponent(QObject* component);
    static QString GetComponentCaption(const host::THostObject& obj);
    /// The objects of the selected tree nodes, in selection order.
    std::vector<host::THostObject> SelectedObjects() const;
    /// The object a tree node stands for.
    host::THostObject NodeObject(const QTreeWidgetItem* node) const;
    /// "Редактировать псевдоним..." on the selected component.
    void EditPseudonym();
    void SortTree();

    QTreeWidget* tvComponents;
    QComboBox* cbxSelection;
    TfrLXPropEditor* frLXPropEditor;
    QSplitter* splitter;
    QWidget* pnlLeft;
    QAction* miRefresh;
    QAction* miShowFiltered;
    QAction* miFilterSettings;
    QAction* miEditPseudonym;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void UpdateRows();
    std::vector<host::THostObject> FNodes; // node id -> object
    bool FPositioned = false;
};

/// Runs the editor on a form (see CheckForNewComponents); true on "Ок".
bool SetPropList(TXMLTreeItem* packTree, QObject* rootComponent, TFormRepository* repository,
                 const std::string& packageIniFile, const std::string& reviewSection,
                 QObject* selectComponent, const std::string& packFile);

/// The pack entries beside the component's own that could stand for it:
/// children of `ownerItem` whose children all name published properties of
/// the component's class.
void GetAvailablePseudonymes(QObject* component, TTree* ownerItem, std::vector<std::string>& list);

} // namespace lx::ide
