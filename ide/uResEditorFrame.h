#pragma once
// The list of the resource strings editor: the strings of one unit, each with
// its check mark (translated through the pack or not), its numbers, default
// text, unit, constant and text in the pack.

#include "engine/uEngine.h"
#include "ide/uCheckListFrame.h"
#include "ide/uPropEditorFrame.h"
#include "runtime/uRepository.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QTreeWidget;

namespace lx::ide {

class TfrLXResEditor : public TCheckListFrame {
    Q_OBJECT
public:
    enum TSectionsLst { clRSIndex, clXMLIndex, clValue, clUnitName, clVarName, clPackValue };
    static constexpr int kColumns = 6;

    explicit TfrLXResEditor(QWidget* parent = nullptr);
    ~TfrLXResEditor() override;

    /// A copy of the module shown; the sort reorders its items.
    TSRRepositoryModule Module{""};
    TSectionsLst SortColumn = clRSIndex;
    /// Hands a pack and variable to the editor program (set by the dialog).
    std::function<bool(TfrLXResEditor*, const std::string& packFile, const std::string& item)>
        HandOver;

    /// Display position -> column.
    std::array<int, kColumns> ColumnMap() const;

    /// Shows a copy of `module` (an empty list for none).
    void AssignActiveModule(const TSRRepositoryModule* module);
    void RefreshList();
    void SortItems();
    int CompareItems(int i, int j) const;
    /// mode 1 check, 0 uncheck, -1 toggle.
    void lbxResourcesCheck(int row, bool repaint, int mode);

    /// "resourcestring." + the string's number.
    std::string VarPath(int row) const override;
    bool IsRowChecked(int row) const override;
    QString CellText(int row, TSectionsLst column) const;

    QTreeWidget* lbxResources;
    QMenu* pmResources;

protected:
    int RowCount() const override { return Module.GetCount(); }
    QString ColumnText(int row, int column) const override {
        return CellText(row, static_cast<TSectionsLst>(column));
    }
    void CheckRow(int row, bool repaint, int mode) override {
        lbxResourcesCheck(row, repaint, mode);
    }
    int SortColumnIndex() const override { return SortColumn; }
    void SetSortColumnIndex(int column) override { SortColumn = static_cast<TSectionsLst>(column); }
    void Sort() override { SortItems(); }
    /// A declaration the compiled program lacks is grey, selected or not.
    bool IsGreyRow(int row) const override {
        return Module.Items[static_cast<std::size_t>(row)].ResID == 0;
    }
    bool IsCheckArea(qreal x) const override { return x >= 1 && x <= 14; }
    bool CanHandOver() const override { return static_cast<bool>(HandOver); }
    bool HandOverItem(const std::string& packFile, const std::string& item) override {
        return HandOver(this, packFile, item);
    }
};

} // namespace lx::ide
