/*
 * A base widget for check lists. It builds a QTreeWidget whose rows it rebuilds from the
 * subclass's virtual row queries, and it routes clicks, Space, double clicks and menu items to the
 * subclass's CheckRow and HandOverItem. Row state lives in the subclass and in the Unchanged and
 * Edited trees, not in the tree items, so every change ends in RepaintRows, which clears and
 * recreates all items. SetVariable is the shared step subclasses use to add or remove a variable
 * in Edited.
 */
#include "uCheckListFrame.h"

#include "ide/uLXEditors.h"
#include "ide/uResourceString.h"
#include "runtime/host/uHostUI.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace lx::ide {

namespace {

// TRowDelegate reads this role to recognize separator rows.
constexpr int kSeparatorRole = Qt::UserRole + 1;

// A separator row is a line across the list.
class TRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.data(kSeparatorRole).toBool()) {
            p->save();
            p->setPen(option.palette.color(QPalette::Mid));
            // The line is drawn 8 pixels below the row's top, the middle of a row at its 16-pixel
            // minimum height.
            const int y = option.rect.top() + 8;
            p->drawLine(option.rect.left(), y, option.rect.right(), y);
            p->restore();
            return;
        }
        QStyledItemDelegate::paint(p, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(std::max(16, s.height()));
        return s;
    }
};

} // namespace

TCheckListFrame::TCheckListFrame(const TCheckListNames& names, QWidget* parent) : QWidget(parent) {
    setObjectName(names.Frame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FList = new QTreeWidget(this);
    FList->setObjectName(names.List);
    FList->setRootIsDecorated(false);
    FList->setUniformRowHeights(true);
    FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->setColumnCount(static_cast<int>(names.Labels.size()));
    FList->setHeaderLabels(names.Labels);
    // Sections can be dragged; a section keeps its label and sort mark, and
    // the cells below it follow, so what the header says is what the column shows.
    QHeaderView* header = FList->header();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // The starting mark is ascending, matching SortDescending's initial false.
    header->setSortIndicator(0, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int logical) { HeaderClicked(logical); });
    // After a section moves, the rows are rebuilt so the check box moves to the column now shown
    // first.
    connect(header, &QHeaderView::sectionMoved, this, [this] { RepaintRows(); });
    layout->addWidget(FList);
    // The viewport filter catches mouse presses on the check area; the list filter catches Space.
    FList->viewport()->installEventFilter(this);
    FList->installEventFilter(this);
    connect(FList, &QTreeWidget::itemDoubleClicked, this, [this] { EditItem(); });

    FMenu = new QMenu(this);
    FMenu->setObjectName(names.Menu);
    miCheck = FMenu->addAction(names.CheckText);
    miCheck->setObjectName(names.Check);
    miUnCheck = FMenu->addAction(names.UnCheckText);
    miUnCheck->setObjectName(names.UnCheck);
    FMenu->addSeparator();
    miEditItem = FMenu->addAction(QString::fromUtf8("Редактировать элемент..."));
    miEditItem->setObjectName(names.EditItem);
    connect(miCheck, &QAction::triggered, this, [this] { CheckSelected(1); });
    connect(miUnCheck, &QAction::triggered, this, [this] { CheckSelected(0); });
    connect(miEditItem, &QAction::triggered, this, [this] { EditItem(); });
    FList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Whether Edit is enabled is worked out again for each popup.
        miEditItem->setEnabled(CanHandOver());
        FMenu->popup(FList->viewport()->mapToGlobal(at));
    });
}

TCheckListFrame::~TCheckListFrame() = default;

void TCheckListFrame::UseSeparatorRows() {
    FList->setItemDelegate(new TRowDelegate(FList));
}

int TCheckListFrame::LogicalAt(int position) const {
    return FList->header()->logicalIndex(position);
}

void TCheckListFrame::HeaderClicked(int logical) {
    // Clicking the sorted column flips the direction; any other column becomes the sort column,
    // ascending. Sorted ascending by 0, a click on 2 sorts 2 ascending, and a second click sorts
    // it descending.
    if (logical == SortColumnIndex())
        SortDescending = !SortDescending;
    else {
        SetSortColumnIndex(logical);
        SortDescending = false;
    }
    FList->header()->setSortIndicator(logical,
                                      SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    Sort();
}

void TCheckListFrame::RepaintRows() {
    // The selection and current row are saved as positions, so after Sort reorders the rows, the
    // selection stays at those positions rather than following the same variables.
    const std::vector<int> selected = SelectedRows();
    const int current =
        FList->currentItem() ? FList->indexOfTopLevelItem(FList->currentItem()) : -1;
    FList->clear();
    const int columns = FList->columnCount();
    // The check box goes into the column displayed at position 0, so it stays leftmost on screen
    // however the sections are moved.
    const int checkColumn = LogicalAt(0);
    const QColor grey(128, 128, 128);
    const QBrush info = palette().brush(QPalette::ToolTipBase);
    const int n = RowCount();
    for (int r = 0; r < n; ++r) {
        auto* item = new QTreeWidgetItem(FList);
        if (IsSeparatorRow(r)) {
            // With no flags, a separator row can be neither checked nor edited.
            item->setFlags(Qt::NoItemFlags);
            for (int c = 0; c < columns; ++c)
                item->setData(c, kSeparatorRole, true);
            continue;
        }
        for (int c = 0; c < columns; ++c)
            item->setText(c, ColumnText(r, c));
        const bool checked = IsRowChecked(r);
        item->setCheckState(checkColumn, checked ? Qt::Checked : Qt::Unchecked);
        const bool greyRow = IsGreyRow(r);
        for (int c = 0; c < columns; ++c) {
            if (greyRow)
                item->setForeground(c, grey);
            if (checked)
                item->setBackground(c, info);
        }
    }
    for (int r : selected)
        if (QTreeWidgetItem* it = FList->topLevelItem(r))
            it->setSelected(true);
    // NoUpdate sets the current row without disturbing the selection just restored.
    if (current >= 0 && current < FList->topLevelItemCount())
        FList->setCurrentItem(FList->topLevelItem(current), checkColumn,
                              QItemSelectionModel::NoUpdate);
}

std::vector<int> TCheckListFrame::SelectedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < FList->topLevelItemCount(); ++i)
        if (FList->topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

bool TCheckListFrame::SetVariable(const std::string& path, int mode,
                                  const std::function<std::u16string()>& value,
                                  bool dropEmptyParents) {
    TTree* item = Edited->GetItem_F(path);
    // Mode 1 always checks; -1 checks only when the path is absent; 0 with an absent path does
    // nothing and returns true.
    const bool check = mode == 1 || (mode == -1 && !item);
    if (check) {
        // An existing item is reused, or AddGlobalItem(path) supplies one; value() is called only
        // on this branch.
        auto* leaf = static_cast<TXMLTreeItem*>(item ? item : Edited->AddGlobalItem(path));
        leaf->SetText(value());
    } else if (item) {
        // The user is asked only when Unchanged also holds the path, so a variable added in this
        // session goes without asking; on No nothing is removed and false is returned.
        if (Unchanged && Unchanged->GetItem_F(path) &&
            host::HostUI().Ask(host::TMsgKind::Confirmation, UserText("rsDeletePropQ"),
                               host::TMsgButtons::YesNo) != host::TMsgResult::Yes)
            return false;
        if (dropEmptyParents)
            DeleteWithEmptyAncestors(item);
        else {
            item->Delete();
            delete item;
        }
    }
    return true;
}

void TCheckListFrame::CheckSelected(int mode) {
    // Rows are changed without repainting, then the list is redrawn once.
    for (int r : SelectedRows())
        CheckRow(r, false, mode);
    RepaintRows();
}

bool TCheckListFrame::SaveProc() {
    // False when no container is set.
    return Container && Container->SaveAll();
}

void TCheckListFrame::EditItem() {
    const std::vector<int> rows = SelectedRows();
    // Only the first selected row is handed over; separators, or CanHandOver returning false, do
    // nothing.
    if (rows.empty() || !CanHandOver() || IsSeparatorRow(rows[0]))
        return;
    std::string name = VarPath(rows[0]);
    // Dots become underscores, so "Main.Caption" is handed over as "Main_Caption".
    std::replace(name.begin(), name.end(), '.', '_');
    // The row is checked first, so its variable is in Edited before the hand-over.
    CheckRow(rows[0], false, 1);
    const std::string packFile = Container ? Container->GetPackFolder() : std::string();
    // The container reloads only when the hand-over reports true and a container is set; the rows
    // are redrawn either way.
    if (HandOverItem(packFile, name) && Container)
        Container->LoadData();
    RepaintRows();
}

bool TCheckListFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FList->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        QTreeWidgetItem* item = FList->itemAt(me->position().toPoint());
        if (item && me->button() == Qt::LeftButton && IsCheckArea(me->position().x())) {
            CheckRow(FList->indexOfTopLevelItem(item), true, -1);
            // The press is consumed, so the tree does not also act on the click.
            return true;
        }
    }
    // Space is always consumed, even with no current row, so the tree's own Space handling never
    // runs.
    if (watched == FList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        if (QTreeWidgetItem* item = FList->currentItem())
            CheckRow(FList->indexOfTopLevelItem(item), true, -1);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lx::ide
