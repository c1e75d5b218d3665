#pragma once
// The list of the resource strings editor: the strings of one unit, each with
// its check mark (translated through the pack or not), its numbers, default
// text, unit, constant and text in the pack.

#include "engine/uEngine.h"
#include "ide/uPropEditorFrame.h"
#include "runtime/uRepository.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QTreeWidget;

namespace lx::ide {

class TfrLXResEditor : public QWidget {
    Q_OBJECT
public:
    enum TSectionsLst { clRSIndex, clXMLIndex, clValue, clUnitName, clVarName, clPackValue };
    static constexpr int kColumns = 6;

    explicit TfrLXResEditor(QWidget* parent = nullptr);
    ~TfrLXResEditor() override;

    /// A copy of the module shown; the sort reorders its items.
    TSRRepositoryModule Module{""};
    std::unique_ptr<TXMLTreeItem> Unchanged, Edited;
    TSectionsLst SortColumn = clRSIndex;
    bool SortDescending = false;
    ILoadSaveXMLContainer* Container = nullptr;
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
    void CheckSelected(int mode);
    void RepaintRows();
    bool SaveProc();
    void EditItem();

    /// "resourcestring." + the string's number.
    std::string VarPath(int row) const;
    bool IsRowChecked(int row) const;
    QString CellText(int row, TSectionsLst column) const;

    QTreeWidget* lbxResources;
    QMenu* pmResources;
    QAction* miCheck;
    QAction* miUnCheck;
    QAction* miEditItem;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<int> SelectedRows() const;
    void HeaderClicked(int logical);
};

} // namespace lx::ide
