#include "uPropEditorFrame.h"

#include "engine/uIni.h"
#include "ide/uLXEditors.h"
#include "ide/uResourceString.h"
#include "platform/CodePage.h"
#include "runtime/ClassRTTI.h"
#include "runtime/host/uHostUI.h"
#include "runtime/uDsgProc.h"
#include "runtime/uRepository.h"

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
#include <filesystem>

namespace lx::ide {

using host::THostObject;

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

constexpr int kSeparatorRole = Qt::UserRole + 1;

// The separator row between allowed and other properties is a line.
class TRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.data(kSeparatorRole).toBool()) {
            p->save();
            p->setPen(option.palette.color(QPalette::Mid));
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

bool IsShownProperty(const host::TPropInfo& info) {
    switch (info.Kind) {
    case host::TTypeKind::LString:
    case host::TTypeKind::Char:
    case host::TTypeKind::WString:
    case host::TTypeKind::WChar:
        return true;
    default:
        return info.TypeName == "QStringList";
    }
}

std::u16string PropValue(const THostObject& obj, const std::string& prop) {
    std::u16string text;
    GetPropText(obj, prop, text);
    return text;
}

TfrLXPropEditor::TfrLXPropEditor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frLXPropEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    clbxVarList = new QTreeWidget(this);
    clbxVarList->setObjectName(QStringLiteral("clbxVarList"));
    clbxVarList->setRootIsDecorated(false);
    clbxVarList->setUniformRowHeights(true);
    clbxVarList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    clbxVarList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    clbxVarList->setItemDelegate(new TRowDelegate(clbxVarList));
    clbxVarList->setColumnCount(kColumnCount);
    clbxVarList->setHeaderLabels({UserText("rsPropName"), UserText("rsVarName"),
                                  UserText("rsPseudonym"), UserText("rsPropType"),
                                  UserText("rsDefValue"), UserText("rsPackValue")});
    // Sections can be dragged; a section keeps its label and sort mark, and
    // the cells below it follow, so what the header says is what the column shows.
    clbxVarList->header()->setSectionsMovable(true);
    clbxVarList->header()->setSectionsClickable(true);
    clbxVarList->header()->setSortIndicatorShown(true);
    clbxVarList->header()->setSortIndicator(clPropName, Qt::AscendingOrder);
    connect(clbxVarList->header(), &QHeaderView::sectionClicked, this,
            [this](int logical) { HeaderClicked(logical); });
    connect(clbxVarList->header(), &QHeaderView::sectionMoved, this, [this] { RepaintRows(); });
    layout->addWidget(clbxVarList);
    clbxVarList->viewport()->installEventFilter(this);
    clbxVarList->installEventFilter(this);
    connect(clbxVarList, &QTreeWidget::itemDoubleClicked, this, [this] { EditItem(); });

    pmVarList = new QMenu(this);
    pmVarList->setObjectName(QStringLiteral("pmVarList"));
    miCheck = pmVarList->addAction(U("Пометить"));
    miCheck->setObjectName(QStringLiteral("Check"));
    miUnCheck = pmVarList->addAction(U("Убрать выделение"));
    miUnCheck->setObjectName(QStringLiteral("UnCheck"));
    pmVarList->addSeparator();
    miEditItem = pmVarList->addAction(U("Редактировать элемент..."));
    miEditItem->setObjectName(QStringLiteral("EditItem"));
    connect(miCheck, &QAction::triggered, this, [this] { CheckSelected(1); });
    connect(miUnCheck, &QAction::triggered, this, [this] { CheckSelected(0); });
    connect(miEditItem, &QAction::triggered, this, [this] { EditItem(); });
    clbxVarList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(clbxVarList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        miEditItem->setEnabled(static_cast<bool>(HandOver));
        pmVarList->popup(clbxVarList->viewport()->mapToGlobal(at));
    });
}

TfrLXPropEditor::~TfrLXPropEditor() = default;

void TfrLXPropEditor::CreateDefCFGValues() {
    if (!ReadStr("Filter", "props", "", ConfigFile).empty())
        return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(ConfigFile).parent_path(), ec);
    WriteStr("Filter", "props", kDefaultAllowedPropNames, ConfigFile);
}

void TfrLXPropEditor::RecreateAllowedVarNameList() {
    CreateDefCFGValues();
    AllowedNames.clear();
    std::string props = ReadStr("Filter", "props", "", ConfigFile);
    // A configuration that cannot be written still gets the default filter.
    if (props.empty())
        props = kDefaultAllowedPropNames;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = props.find(',', at);
        AllowedNames.push_back(props.substr(at, comma == std::string::npos ? comma : comma - at));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
}

bool TfrLXPropEditor::IsAllowedVarName(const std::string& name) const {
    const std::string u = UpperAscii(name);
    return std::any_of(AllowedNames.begin(), AllowedNames.end(),
                       [&](const std::string& a) { return UpperAscii(a) == u; });
}

std::array<int, kColumnCount> TfrLXPropEditor::ColumnMap() const {
    std::array<int, kColumnCount> map{};
    for (int i = 0; i < kColumnCount; ++i)
        map[static_cast<std::size_t>(i)] = clbxVarList->header()->logicalIndex(i);
    return map;
}

void TfrLXPropEditor::SetObjects(const std::vector<THostObject>& objects) {
    FObjects = objects;
    Rows.clear();
    for (const THostObject& o : objects)
        for (const host::TPropInfo& p : host::PublishedProperties(o))
            if (IsShownProperty(p) && IsAllowedVarName(p.Name))
                Rows.push_back({p.Name, o});
    if (!ShowFiltered) {
        bool first = true;
        for (const THostObject& o : objects)
            for (const host::TPropInfo& p : host::PublishedProperties(o))
                if (IsShownProperty(p) && !IsAllowedVarName(p.Name)) {
                    if (first && !Rows.empty())
                        Rows.push_back({"-", {}});
                    first = false;
                    Rows.push_back({p.Name, o});
                }
    }
    clbxVarListSort();
}

std::string TfrLXPropEditor::VarPath(int row) const {
    const TVarListDataRec& r = Rows[static_cast<std::size_t>(row)];
    return PackPath(FormPath(r.Owner, Repository, Root) + "." + r.PropName);
}

bool TfrLXPropEditor::IsRowChecked(int row) const {
    return !Rows[static_cast<std::size_t>(row)].IsSeparator() && Edited &&
           Edited->GetItem_F(VarPath(row)) != nullptr;
}

QString TfrLXPropEditor::CellText(int row, TSectionsLst column) const {
    const TVarListDataRec& r = Rows[static_cast<std::size_t>(row)];
    if (r.IsSeparator())
        return {};
    switch (column) {
    case clPropName:
        return QString::fromStdString(r.PropName);
    case clVarName:
        return QString::fromStdString(GetObjName(r.Owner, nullptr));
    case clPseudonym: {
        const std::string own = GetObjName(r.Owner, nullptr);
        return QString::fromStdString(Repository ? Repository->GetPseudonym(own) : std::string());
    }
    case clPropType: {
        host::TPropInfo info;
        return QString::fromLatin1(host::FindProperty(r.Owner, r.PropName, info)
                                       ? host::TypeKindName(info.Kind)
                                       : "tkUnknown");
    }
    case clDefValue:
        return QString::fromStdU16String(PropValue(r.Owner, r.PropName));
    case clPackValue: {
        TTree* item = Unchanged ? Unchanged->GetItem_F(VarPath(row)) : nullptr;
        return item ? QString::fromStdU16String(static_cast<TXMLTreeItem*>(item)->GetText())
                    : QString();
    }
    }
    return {};
}

void TfrLXPropEditor::clbxVarListSort() {
    const std::size_t n = Rows.size();
    std::vector<std::string> keys(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (Rows[i].IsSeparator())
            continue;
        std::string k = CellText(static_cast<int>(i), SortColumn).toStdString();
        if (SortColumn == clPropName || SortColumn == clVarName || SortColumn == clPseudonym)
            k = UpperAscii(k);
        keys[i] = std::move(k);
    }
    auto compare = [&](std::size_t a, std::size_t b) {
        if (Rows[a].IsSeparator() || Rows[b].IsSeparator())
            return 0;
        const int c = keys[a].compare(keys[b]);
        const int s = c < 0 ? -1 : c > 0 ? 1 : 0;
        return SortDescending ? -s : s;
    };
    // Neighbours swap only when the left one is greater, and a comparison
    // with the separator is equal: allowed and other rows never mix.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t i = 0; i + 1 < n; ++i)
            if (compare(i, i + 1) > 0) {
                std::swap(Rows[i], Rows[i + 1]);
                std::swap(keys[i], keys[i + 1]);
                swapped = true;
            }
    }
    RepaintRows();
}

int TfrLXPropEditor::clbxVarListCompareExec(int a, int b) const {
    if (Rows[static_cast<std::size_t>(a)].IsSeparator() ||
        Rows[static_cast<std::size_t>(b)].IsSeparator())
        return 0;
    const int c = CellText(a, SortColumn).compare(CellText(b, SortColumn));
    const int s = c < 0 ? -1 : c > 0 ? 1 : 0;
    return SortDescending ? -s : s;
}

void TfrLXPropEditor::HeaderClicked(int logical) {
    const auto column = static_cast<TSectionsLst>(logical);
    if (column == SortColumn)
        SortDescending = !SortDescending;
    else {
        SortColumn = column;
        SortDescending = false;
    }
    clbxVarList->header()->setSortIndicator(logical, SortDescending ? Qt::DescendingOrder
                                                                    : Qt::AscendingOrder);
    clbxVarListSort();
}

void TfrLXPropEditor::RepaintRows() {
    std::vector<int> selected = SelectedRows();
    const int current = clbxVarList->currentItem()
                            ? clbxVarList->indexOfTopLevelItem(clbxVarList->currentItem())
                            : -1;
    clbxVarList->clear();
    const int checkColumn = ColumnMap()[0];
    const QColor grey(128, 128, 128);
    const QBrush info = palette().brush(QPalette::ToolTipBase);
    for (int r = 0; r < static_cast<int>(Rows.size()); ++r) {
        auto* item = new QTreeWidgetItem(clbxVarList);
        const TVarListDataRec& rec = Rows[static_cast<std::size_t>(r)];
        if (rec.IsSeparator()) {
            item->setFlags(Qt::NoItemFlags);
            for (int c = 0; c < kColumnCount; ++c)
                item->setData(c, kSeparatorRole, true);
            continue;
        }
        for (int c = 0; c < kColumnCount; ++c)
            item->setText(c, CellText(r, static_cast<TSectionsLst>(c)));
        const bool checked = IsRowChecked(r);
        item->setCheckState(checkColumn, checked ? Qt::Checked : Qt::Unchecked);
        for (int c = 0; c < kColumnCount; ++c) {
            if (!IsAllowedVarName(rec.PropName))
                item->setForeground(c, grey);
            if (checked)
                item->setBackground(c, info);
        }
    }
    for (int r : selected)
        if (QTreeWidgetItem* it = clbxVarList->topLevelItem(r))
            it->setSelected(true);
    if (current >= 0 && current < clbxVarList->topLevelItemCount())
        clbxVarList->setCurrentItem(clbxVarList->topLevelItem(current),
                                    clbxVarList->header()->logicalIndex(0),
                                    QItemSelectionModel::NoUpdate);
}

std::vector<int> TfrLXPropEditor::SelectedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < clbxVarList->topLevelItemCount(); ++i)
        if (clbxVarList->topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

void TfrLXPropEditor::clbxVarListCheck(int row, bool repaint, int mode) {
    if (row < 0 || row >= static_cast<int>(Rows.size()) || !Edited)
        return;
    const TVarListDataRec& rec = Rows[static_cast<std::size_t>(row)];
    if (rec.IsSeparator() || !IsAllowedVarName(rec.PropName))
        return;
    const std::string path = VarPath(row);
    TTree* item = Edited->GetItem_F(path);
    const bool check = mode == 1 || (mode == -1 && !item);
    if (check) {
        auto* leaf = static_cast<TXMLTreeItem*>(item ? item : Edited->AddGlobalItem(path));
        leaf->SetText(PropValue(rec.Owner, rec.PropName));
    } else if (item) {
        if (Unchanged && Unchanged->GetItem_F(path) &&
            host::HostUI().Ask(host::TMsgKind::Confirmation, UserText("rsDeletePropQ"),
                               host::TMsgButtons::YesNo) != host::TMsgResult::Yes)
            return;
        DeleteWithEmptyAncestors(item);
    }
    if (repaint)
        RepaintRows();
}

void TfrLXPropEditor::CheckSelected(int mode) {
    for (int r : SelectedRows())
        clbxVarListCheck(r, false, mode);
    RepaintRows();
}

bool TfrLXPropEditor::SaveProc() {
    return Container && Container->SaveAll();
}

void TfrLXPropEditor::EditItem() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || !HandOver || Rows[static_cast<std::size_t>(rows[0])].IsSeparator())
        return;
    std::string name = VarPath(rows[0]);
    std::replace(name.begin(), name.end(), '.', '_');
    clbxVarListCheck(rows[0], false, 1);
    const std::string packFile = Container ? Container->GetPackFolder() : std::string();
    if (HandOver(this, packFile, name) && Container)
        Container->LoadData();
    RepaintRows();
}

bool TfrLXPropEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == clbxVarList->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        QTreeWidgetItem* item = clbxVarList->itemAt(me->position().toPoint());
        if (item && me->button() == Qt::LeftButton && me->position().x() < 17) {
            clbxVarListCheck(clbxVarList->indexOfTopLevelItem(item), true, -1);
            return true;
        }
    }
    if (watched == clbxVarList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        if (QTreeWidgetItem* item = clbxVarList->currentItem())
            clbxVarListCheck(clbxVarList->indexOfTopLevelItem(item), true, -1);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lx::ide
