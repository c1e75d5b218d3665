#pragma once
// A list frame of the pack-editing dialogs: a multi-column list with a check
// mark per row (the row's variable is in the edited pack or not), movable
// and clickable header sections with a sort mark, and a context menu that
// checks, unchecks or hands the row to the editor program.

#include "engine/uEngine.h"

#include <QString>
#include <QStringList>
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

/// The pack-editing dialogs; their list frames call back through it.
class ILoadSaveXMLContainer {
public:
    virtual ~ILoadSaveXMLContainer() = default;
    virtual bool SaveAll() = 0;
    virtual void SaveData() = 0;
    virtual void LoadData() = 0;
    virtual std::string GetPackFolder() = 0;
};

/// The names and texts a concrete list frame gives its widgets.
struct TCheckListNames {
    QString Frame, List, Menu;
    QString Check, UnCheck, EditItem; // object names of the menu items
    QString CheckText, UnCheckText;
    QStringList Labels;
};

class TCheckListFrame : public QWidget {
    Q_OBJECT
public:
    TCheckListFrame(const TCheckListNames& names, QWidget* parent);
    ~TCheckListFrame() override;

    std::unique_ptr<TXMLTreeItem> Unchanged, Edited;
    bool SortDescending = false;
    ILoadSaveXMLContainer* Container = nullptr;

    /// Checks (1) or unchecks (0) every selected row.
    void CheckSelected(int mode);
    /// Redraws the rows, keeping the selection and the current row.
    void RepaintRows();
    bool SaveProc();
    /// Hands the first selected row's variable to the editor program.
    void EditItem();

    /// The variable of a row as the pack holds it.
    virtual std::string VarPath(int row) const = 0;
    virtual bool IsRowChecked(int row) const = 0;

    QAction* miCheck;
    QAction* miUnCheck;
    QAction* miEditItem;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    virtual int RowCount() const = 0;
    virtual QString ColumnText(int row, int column) const = 0;
    /// mode 1 check, 0 uncheck, -1 toggle.
    virtual void CheckRow(int row, bool repaint, int mode) = 0;
    virtual int SortColumnIndex() const = 0;
    virtual void SetSortColumnIndex(int column) = 0;
    virtual void Sort() = 0;
    virtual bool IsSeparatorRow(int) const { return false; }
    /// Rows shown grey (not offered for translation as they stand).
    virtual bool IsGreyRow(int row) const = 0;
    /// Whether a click at this x inside the viewport hits the check mark.
    virtual bool IsCheckArea(qreal x) const = 0;
    virtual bool CanHandOver() const = 0;
    virtual bool HandOverItem(const std::string& packFile, const std::string& item) = 0;

    /// Adds (mode 1), removes (0) or toggles (-1) the variable `path` in
    /// Edited; a variable it adds or keeps takes `value()`. Removing one the
    /// pack already holds asks first; false when the user keeps it.
    /// `dropEmptyParents` also removes the groups the removal leaves empty.
    bool SetVariable(const std::string& path, int mode,
                     const std::function<std::u16string()>& value, bool dropEmptyParents);
    /// Draws separator rows as a line (rows stay at least 16 pixels high).
    void UseSeparatorRows();
    std::vector<int> SelectedRows() const;
    /// Display position -> column.
    template <std::size_t N> std::array<int, N> HeaderOrder() const {
        std::array<int, N> map{};
        for (std::size_t i = 0; i < N; ++i)
            map[i] = LogicalAt(static_cast<int>(i));
        return map;
    }

    QTreeWidget* FList;
    QMenu* FMenu;

private:
    int LogicalAt(int position) const;
    void HeaderClicked(int logical);
};

} // namespace lx::ide
