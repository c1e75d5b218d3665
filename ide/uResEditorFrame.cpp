#include "uResEditorFrame.h"

#include "ide/uLXEditors.h"
#include "ide/uResourceString.h"
#include "platform/CodePage.h"
#include "runtime/host/uHostUI.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace lx::ide {

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

int Sign(int c) {
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

} // namespace

TfrLXResEditor::TfrLXResEditor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frLXResEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lbxResources = new QTreeWidget(this);
    lbxResources->setObjectName(QStringLiteral("lbxResources"));
    lbxResources->setRootIsDecorated(false);
    lbxResources->setUniformRowHeights(true);
    lbxResources->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbxResources->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbxResources->setFrameShape(QFrame::NoFrame);
    lbxResources->setColumnCount(kColumns);
    lbxResources->setHeaderLabels({UserText("rsRSIndex"), UserText("rsXMLIndex"),
                                   UserText("rsDefValue"), UserText("rsUnitName"),
                                   UserText("rsVarName"), UserText("rsPackValue")});
    QHeaderView* header = lbxResources->header();
    const int widths[kColumns] = {70, 50, 90, 100, 100, 50};
    for (int c = 0; c < kColumns; ++c)
        header->resizeSection(c, widths[c]);
    header->setStretchLastSection(true);
    // A dragged section keeps its label and sort mark and its cells follow it.
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(clRSIndex, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int logical) { HeaderClicked(logical); });
    connect(header, &QHeaderView::sectionMoved, this, [this] { RepaintRows(); });
    layout->addWidget(lbxResources);
    lbxResources->viewport()->installEventFilter(this);
    lbxResources->installEventFilter(this);
    connect(lbxResources, &QTreeWidget::itemDoubleClicked, this, [this] { EditItem(); });

    pmResources = new QMenu(this);
    pmResources->setObjectName(QStringLiteral("pmResources"));
    miCheck = pmResources->addAction(U("Выделить"));
    miCheck->setObjectName(QStringLiteral("miCheck"));
    miUnCheck = pmResources->addAction(U("Снять выделение"));
    miUnCheck->setObjectName(QStringLiteral("miUnCheck"));
    pmResources->addSeparator();
    miEditItem = pmResources->addAction(U("Редактировать элемент..."));
    miEditItem->setObjectName(QStringLiteral("miEditItem"));
    connect(miCheck, &QAction::triggered, this, [this] { CheckSelected(1); });
    connect(miUnCheck, &QAction::triggered, this, [this] { CheckSelected(0); });
    connect(miEditItem, &QAction::triggered, this, [this] { EditItem(); });
    lbxResources->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lbxResources, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        miEditItem->setEnabled(static_cast<bool>(HandOver));
        pmResources->popup(lbxResources->viewport()->mapToGlobal(at));
    });
}

TfrLXResEditor::~TfrLXResEditor() = default;

std::array<int, TfrLXResEditor::kColumns> TfrLXResEditor::ColumnMap() const {
    std::array<int, kColumns> map{};
    for (int i = 0; i < kColumns; ++i)
        map[static_cast<std::size_t>(i)] = lbxResources->header()->logicalIndex(i);
    return map;
}

void TfrLXResEditor::AssignActiveModule(const TSRRepositoryModule* module) {
    if (module)
        Module.Assign(*module);
    else
        Module = TSRRepositoryModule("");
    RefreshList();
}

void TfrLXResEditor::RefreshList() {
    SortItems();
}

std::string TfrLXResEditor::VarPath(int row) const {
    return "resourcestring." + std::to_string(Module.GetItem(row).ID);
}

bool TfrLXResEditor::IsRowChecked(int row) const {
    return Edited && Edited->GetItem_F(VarPath(row)) != nullptr;
}

QString TfrLXResEditor::CellText(int row, TSectionsLst column) const {
    const TSRRepositoryItemRec& r = Module.Items.at(static_cast<std::size_t>(row));
    switch (column) {
    case clRSIndex:
        return r.ResID == 0 ? QString() : QString::number(r.ResID);
    case clXMLIndex:
        return QString::number(r.ID);
    case clValue:
        return QString::fromStdString(r.Value);
    case clUnitName:
        return QString::fromStdString(r.UnitName);
    case clVarName:
        return QString::fromStdString(r.Name);
    case clPackValue: {
        TTree* item = Edited ? Edited->GetItem_F(VarPath(row)) : nullptr;
        return item ? QString::fromStdU16String(static_cast<TXMLTreeItem*>(item)->GetText())
                    : QString();
    }
    }
    return {};
}

int TfrLXResEditor::CompareItems(int i, int j) const {
    const TSRRepositoryItemRec& a = Module.Items.at(static_cast<std::size_t>(i));
    const TSRRepositoryItemRec& b = Module.Items.at(static_cast<std::size_t>(j));
    int c = 0;
    switch (SortColumn) {
    case clRSIndex:
        c = Sign(static_cast<std::uint32_t>(a.ResID) < static_cast<std::uint32_t>(b.ResID)   ? -1
                 : static_cast<std::uint32_t>(a.ResID) > static_cast<std::uint32_t>(b.ResID) ? 1
                                                                                             : 0);
        break;
    case clXMLIndex:
        c = Sign(static_cast<std::uint32_t>(a.ID) < static_cast<std::uint32_t>(b.ID)   ? -1
                 : static_cast<std::uint32_t>(a.ID) > static_cast<std::uint32_t>(b.ID) ? 1
                                                                                       : 0);
        break;
    case clValue:
        c = Sign(a.Value.compare(b.Value));
        break;
    case clUnitName:
        c = Sign(a.UnitName.compare(b.UnitName));
        break;
    case clVarName:
        c = Sign(a.Name.compare(b.Name));
        break;
    case clPackValue:
        c = 0; // the present order stays
        break;
    }
    return SortDescending ? -c : c;
}

// Passes over neighbours, as stable as the order the list had: equal items
// never swap.
void TfrLXResEditor::SortItems() {
    const int n = Module.GetCount();
    for (int k = 0; k + 1 < n; ++k)
        for (int j = 0; j + 1 < n - k; ++j)
            if (CompareItems(j, j + 1) > 0)
                Module.Exchange(j, j + 1);
    RepaintRows();
}

void TfrLXResEditor::HeaderClicked(int logical) {
    const auto column = static_cast<TSectionsLst>(logical);
    if (column == SortColumn)
        SortDescending = !SortDescending;
    else {
        SortColumn = column;
        SortDescending = false;
    }
    lbxResources->header()->setSortIndicator(logical, SortDescending ? Qt::DescendingOrder
                                                                     : Qt::AscendingOrder);
    SortItems();
}

void TfrLXResEditor::RepaintRows() {
    const std::vector<int> selected = SelectedRows();
    const int current = lbxResources->currentItem()
                            ? lbxResources->indexOfTopLevelItem(lbxResources->currentItem())
                            : -1;
    lbxResources->clear();
    const int checkColumn = ColumnMap()[0];
    const QColor grey(128, 128, 128);
    const QBrush info = palette().brush(QPalette::ToolTipBase);
    for (int r = 0; r < Module.GetCount(); ++r) {
        auto* item = new QTreeWidgetItem(lbxResources);
        for (int c = 0; c < kColumns; ++c)
            item->setText(c, CellText(r, static_cast<TSectionsLst>(c)));
        const bool checked = IsRowChecked(r);
        item->setCheckState(checkColumn, checked ? Qt::Checked : Qt::Unchecked);
        // A declaration the compiled program lacks is grey, selected or not.
        const bool unbound = Module.Items[static_cast<std::size_t>(r)].ResID == 0;
        for (int c = 0; c < kColumns; ++c) {
            if (unbound)
                item->setForeground(c, grey);
            if (checked)
                item->setBackground(c, info);
        }
    }
    for (int r : selected)
        if (QTreeWidgetItem* it = lbxResources->topLevelItem(r))
            it->setSelected(true);
    if (current >= 0 && current < lbxResources->topLevelItemCount())
        lbxResources->setCurrentItem(lbxResources->topLevelItem(current), checkColumn,
                                     QItemSelectionModel::NoUpdate);
}

std::vector<int> TfrLXResEditor::SelectedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < lbxResources->topLevelItemCount(); ++i)
        if (lbxResources->topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

void TfrLXResEditor::lbxResourcesCheck(int row, bool repaint, int mode) {
    if (row < 0 || row >= Module.GetCount() || !Edited)
        return;
    const std::string path = VarPath(row);
    TTree* item = Edited->GetItem_F(path);
    const bool check = mode == 1 || (mode == -1 && !item);
    if (check) {
        auto* leaf = static_cast<TXMLTreeItem*>(item ? item : Edited->AddGlobalItem(path));
        leaf->SetText(platform::Utf8ToUtf16(Module.GetItem(row).Value));
    } else if (item) {
        if (Unchanged && Unchanged->GetItem_F(path) &&
            host::HostUI().Ask(host::TMsgKind::Confirmation, UserText("rsDeletePropQ"),
                               host::TMsgButtons::YesNo) != host::TMsgResult::Yes)
            return;
        // "resourcestring" stays, even when it becomes empty.
        item->Delete();
        delete item;
    }
    if (repaint)
        RepaintRows();
}

void TfrLXResEditor::CheckSelected(int mode) {
    for (int r : SelectedRows())
        lbxResourcesCheck(r, false, mode);
    RepaintRows();
}

bool TfrLXResEditor::SaveProc() {
    return Container && Container->SaveAll();
}

void TfrLXResEditor::EditItem() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || !HandOver)
        return;
    std::string name = VarPath(rows[0]);
    std::replace(name.begin(), name.end(), '.', '_');
    lbxResourcesCheck(rows[0], false, 1);
    const std::string packFile = Container ? Container->GetPackFolder() : std::string();
    if (HandOver(this, packFile, name) && Container)
        Container->LoadData();
    RepaintRows();
}

bool TfrLXResEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbxResources->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        QTreeWidgetItem* item = lbxResources->itemAt(me->position().toPoint());
        const qreal x = me->position().x();
        if (item && me->button() == Qt::LeftButton && x >= 1 && x <= 14) {
            lbxResourcesCheck(lbxResources->indexOfTopLevelItem(item), true, -1);
            return true;
        }
    }
    if (watched == lbxResources && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        if (QTreeWidgetItem* item = lbxResources->currentItem())
            lbxResourcesCheck(lbxResources->indexOfTopLevelItem(item), true, -1);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lx::ide
