#pragma once
// The property list of the property localisation editor: the properties of
// the selected components, each with its check mark (localised or not), its
// variable, pseudonym, type, current value and value in the pack.

#include "engine/uEngine.h"
#include "runtime/host/uHost.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class QMenu;
class QAction;

namespace lx {
class TFormRepository;
}

namespace lx::ide {

/// The pack-editing dialogs; their list frames call back through it.
class ILoadSaveXMLContainer {
public:
    virtual ~ILoadSaveXMLContainer() = default;
    virtual bool SaveAll() = 0;
    virtual void SaveData() = 0;
    virtual void LoadData() = 0;
    virtual std::string GetPackFolder() = 0;
};

enum TSectionsLst { clPropName, clVarName, clPseudonym, clPropType, clDefValue, clPackValue };
inline constexpr int kColumnCount = 6;

struct TVarListDataRec {
    std::string PropName; // "-" for the separator row
    host::THostObject Owner;
    bool IsSeparator() const { return Owner.IsNull(); }
};
using TVarListData = std::vector<TVarListDataRec>;

class TfrLXPropEditor : public QWidget {
    Q_OBJECT
public:
    explicit TfrLXPropEditor(QWidget* parent = nullptr);
    ~TfrLXPropEditor() override;

    /// The configuration file of "Filter"/"props" and "ShowFiltered".
    std::string ConfigFile;
    std::vector<std::string> AllowedNames;
    std::unique_ptr<TXMLTreeItem> Unchanged, Edited;
    TVarListData Rows;
    TSectionsLst SortColumn = clPropName;
    bool SortDescending = false;
    bool ShowFiltered = false;
    TFormRepository* Repository = nullptr;
    /// The form whose components are listed (paths start with its name).
    QObject* Root = nullptr;
    ILoadSaveXMLContainer* Container = nullptr;

    void RecreateAllowedVarNameList();
    void CreateDefCFGValues();
    bool IsAllowedVarName(const std::string& name) const;

    /// Display position -> column (the header's own order, which the labels
    /// and the sort mark follow).
    std::array<int, kColumnCount> ColumnMap() const;

    /// Rebuilds the rows for these objects (in selection order).
    void SetObjects(const std::vector<host::THostObject>& objects);
    void clbxVarListSort();
    int clbxVarListCompareExec(int a, int b) const;
    /// mode 1 check, 0 uncheck, -1 toggle.
    void clbxVarListCheck(int row, bool repaint, int mode);
    /// Checks (1) or unchecks (0) every selected row.
    void CheckSelected(int mode);
    /// Redraws the rows from Rows and the trees.
    void RepaintRows();
    /// The variable of a row: the owner's path with pseudonyms and the
    /// property, as the pack holds it.
    std::string VarPath(int row) const;
    bool IsRowChecked(int row) const;
    QString CellText(int row, TSectionsLst column) const;
    /// Hands the first selected row's variable to the editor program.
    void EditItem();
    bool SaveProc();
    /// Set by the dialog when the editor program can be reached.
    std::function<bool(TfrLXPropEditor*, const std::string& packFile, const std::string& item)>
        HandOver;

    QTreeWidget* clbxVarList;
    QMenu* pmVarList;
    QAction* miCheck;
    QAction* miUnCheck;
    QAction* miEditItem;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<int> SelectedRows() const;
    void HeaderClicked(int logical);
    std::vector<host::THostObject> FObjects;
};

/// The current value of a property as the list shows and a checked
/// variable takes it.
std::u16string PropValue(const host::THostObject& obj, const std::string& prop);
/// Properties the list offers: texts and string lists.
bool IsShownProperty(const host::TPropInfo& info);

} // namespace lx::ide
