#pragma once
// The property list of the property localisation editor: the properties of
// the selected components, each with its check mark (localised or not), its
// variable, pseudonym, type, current value and value in the pack.

#include "engine/uEngine.h"
#include "ide/uCheckListFrame.h"
#include "runtime/host/uHost.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lx {
class TFormRepository;
}

namespace lx::ide {

enum TSectionsLst { clPropName, clVarName, clPseudonym, clPropType, clDefValue, clPackValue };
inline constexpr int kColumnCount = 6;

struct TVarListDataRec {
    std::string PropName; // "-" for the separator row
    host::THostObject Owner;
    bool IsSeparator() const { return Owner.IsNull(); }
};
using TVarListData = std::vector<TVarListDataRec>;

class TfrLXPropEditor : public TCheckListFrame {
    Q_OBJECT
public:
    explicit TfrLXPropEditor(QWidget* parent = nullptr);
    ~TfrLXPropEditor() override;

    /// The configuration file of "Filter"/"props" and "ShowFiltered".
    std::string ConfigFile;
    std::vector<std::string> AllowedNames;
    TVarListData Rows;
    TSectionsLst SortColumn = clPropName;
    bool ShowFiltered = false;
    TFormRepository* Repository = nullptr;
    /// The form whose components are listed (paths start with its name).
    QObject* Root = nullptr;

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
    /// The variable of a row: the owner's path with pseudonyms and the
    /// property, as the pack holds it.
    std::string VarPath(int row) const override;
    bool IsRowChecked(int row) const override;
    QString CellText(int row, TSectionsLst column) const;
    /// Set by the dialog when the editor program can be reached.
    std::function<bool(TfrLXPropEditor*, const std::string& packFile, const std::string& item)>
        HandOver;

    QTreeWidget* clbxVarList;
    QMenu* pmVarList;

protected:
    int RowCount() const override { return static_cast<int>(Rows.size()); }
    QString ColumnText(int row, int column) const override {
        return CellText(row, static_cast<TSectionsLst>(column));
    }
    void CheckRow(int row, bool repaint, int mode) override {
        clbxVarListCheck(row, repaint, mode);
    }
    int SortColumnIndex() const override { return SortColumn; }
    void SetSortColumnIndex(int column) override { SortColumn = static_cast<TSectionsLst>(column); }
    void Sort() override { clbxVarListSort(); }
    bool IsSeparatorRow(int row) const override;
    bool IsGreyRow(int row) const override;
    bool IsCheckArea(qreal x) const override { return x < 17; }
    bool CanHandOver() const override { return static_cast<bool>(HandOver); }
    bool HandOverItem(const std::string& packFile, const std::string& item) override {
        return HandOver(this, packFile, item);
    }

private:
    std::vector<host::THostObject> FObjects;
};

/// The current value of a property as the list shows and a checked
/// variable takes it.
std::u16string PropValue(const host::THostObject& obj, const std::string& prop);
/// Properties the list offers: texts and string lists.
bool IsShownProperty(const host::TPropInfo& info);

} // namespace lx::ide
