/*
 * Implements a dialog for editing the pack variables of a form's components. The left tree lists
 * the root component, its named owned components and their collections, and selecting rows hands
 * those objects to the TfrLXPropEditor frame. FNodes maps each tree item, through the id stored
 * under kNodeRole, back to its host object. LoadData keeps two copies of the pack: Unchanged as
 * the baseline and Edited for work. SaveData marks new variables and seen components in the
 * package INI's review section, then merges Edited into the pack. SetPropList sets the dialog up,
 * runs it modally and saves on accept.
 */
#include "uLXPropEditor.h"

#include "engine/uIni.h"
#include "ide/uDsgVars.h"
#include "ide/uEditPseudonymDialog.h"
#include "ide/uLXConnection.h"
#include "ide/uLXEditors.h"
#include "ide/uLXPropFilter.h"
#include "ide/uPositionFunctions.h"
#include "ide/uResourceString.h"
#include "platform/Files.h"
#include "runtime/ClassRTTI.h"
#include "runtime/uLexivane.h"
#include "runtime/uRepository.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace lx::ide {

using host::THostObject;

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

QString UpperQ(const QString& s) {
    // Only ASCII a–z are upper-cased, so comparisons are ordinal on these keys rather than
    // locale-aware.
    QString u = s;
    for (QChar& c : u)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return u;
}

constexpr int kNodeRole = Qt::UserRole + 1;

// The tree's own sort: upper-case ordinal keys, ties broken by the node text.
class TNodeItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Keys are compared on the sort column. On another column, ties fall back to the name column,
    // e.g. two rows of type "TButton" sort by their names.
    bool operator<(const QTreeWidgetItem& other) const override {
        const int col = treeWidget() ? treeWidget()->sortColumn() : 0;
        const int c = UpperQ(text(col)).compare(UpperQ(other.text(col)));
        if (c != 0 || col == 0)
            return c < 0;
        return UpperQ(text(0)) < UpperQ(other.text(0));
    }
};

// The dialog's ten small pictures: component kinds, a collection (3) and its
// items (2).
QIcon SmallIcon(int index) {
    static const QColor colours[10] = {{0x60, 0x7d, 0x8b}, {0x15, 0x65, 0xc0}, {0x8d, 0x6e, 0x63},
                                       {0xf9, 0xa8, 0x25}, {0x2e, 0x7d, 0x32}, {0xc6, 0x28, 0x28},
                                       {0x6a, 0x1b, 0x9a}, {0x00, 0x83, 0x8f}, {0x45, 0x5a, 0x64},
                                       {0xad, 0x14, 0x57}};
    // Indices outside 0–9 give an empty icon, as does the -1 used when no icon services exist.
    // Index 2 draws a circle and every other index a square.
    if (index < 0 || index > 9)
        return {};
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setBrush(colours[index]);
    p.setPen(Qt::NoPen);
    if (index == 2)
        p.drawEllipse(3, 3, 8, 8);
    else
        p.drawRect(1, 1, 12, 12);
    return QIcon(pm);
}

} // namespace

// Offers the name of each child of ownerItem that has children, all of which name published
// properties of component (case-insensitive). For example, child "btn1" with children "Caption"
// and "Left" qualifies if component has both. Childless children and a null component or owner
// give an empty list.
void GetAvailablePseudonymes(QObject* component, TTree* ownerItem, std::vector<std::string>& list) {
    list.clear();
    if (!component || !ownerItem)
        return;
    const std::vector<host::TPropInfo> props = host::PublishedProperties(THostObject(component));
    auto isProp = [&](const std::string& name) {
        return std::any_of(props.begin(), props.end(), [&](const host::TPropInfo& p) {
            return QString::fromStdString(p.Name).compare(QString::fromStdString(name),
                                                          Qt::CaseInsensitive) == 0;
        });
    };
    for (int i = 0; i < ownerItem->GetCount(); ++i) {
        TTree* child = ownerItem->GetItem_(i);
        if (child->GetCount() == 0)
            continue;
        bool all = true;
        for (int k = 0; k < child->GetCount() && all; ++k)
            all = isProp(child->GetItem_(k)->GetName());
        if (all)
            list.push_back(child->GetName());
    }
}

TfLXPropEdtor::TfLXPropEdtor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fLXPropEdtor"));
    setWindowTitle(U("Редактор переменных"));
    resize(820, 480);
    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("mmMain"));
    QMenu* view = menu->addMenu(U("Вид"));
    miRefresh = view->addAction(U("Обновить"));
    miRefresh->setObjectName(QStringLiteral("miRefresh"));
    QMenu* filter = menu->addMenu(U("Фильтр"));
    miShowFiltered = filter->addAction(U("Отображать только отфильтрованые элементы"));
    miShowFiltered->setObjectName(QStringLiteral("miShowFiltered"));
    miShowFiltered->setCheckable(true);
    miFilterSettings = filter->addAction(U("Настройки фильтра..."));
    miFilterSettings->setObjectName(QStringLiteral("miFilterSettings"));
    layout->setMenuBar(menu);

    splitter = new QSplitter(this);
    pnlLeft = new QWidget(splitter);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    auto* left = new QVBoxLayout(pnlLeft);
    left->setContentsMargins(0, 0, 0, 0);
    cbxSelection = new QComboBox(pnlLeft);
    cbxSelection->setObjectName(QStringLiteral("cbxSelection"));
    cbxSelection->addItems({U("Все объекты"), U("Только новые")});
    left->addWidget(cbxSelection);
    tvComponents = new QTreeWidget(pnlLeft);
    tvComponents->setObjectName(QStringLiteral("tvComponents"));
    tvComponents->setColumnCount(3);
    tvComponents->setHeaderLabels({U("Имя"), U("Заголовок"), U("Тип")});
    tvComponents->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvComponents->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvComponents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvComponents->header()->setSectionsClickable(true);
    tvComponents->header()->setSortIndicatorShown(true);
    tvComponents->header()->setSortIndicator(0, Qt::AscendingOrder);
    tvComponents->setContextMenuPolicy(Qt::CustomContextMenu);
    left->addWidget(tvComponents);
    frLXPropEditor = new TfrLXPropEditor(splitter);
    frLXPropEditor->ConfigFile = GetCFGFileName();
    splitter->addWidget(pnlLeft);
    splitter->addWidget(frLXPropEditor);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(U("Ок"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(U("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* treeMenu = new QMenu(this);
    miEditPseudonym = treeMenu->addAction(U("Редактировать псевдоним..."));
    miEditPseudonym->setObjectName(QStringLiteral("miEditPseudonym"));
    connect(miEditPseudonym, &QAction::triggered, this, [this] { EditPseudonym(); });
    connect(tvComponents, &QWidget::customContextMenuRequested, this,
            [this, treeMenu](const QPoint& at) {
                // Pseudonyms apply to components only, so the action is disabled when the first
                // selected row is a collection or collection item.
                const auto objects = SelectedObjects();
                miEditPseudonym->setEnabled(!objects.empty() &&
                                            objects.front().Kind() == THostObject::TKind::Object);
                treeMenu->popup(tvComponents->viewport()->mapToGlobal(at));
            });
    connect(tvComponents, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateRows(); });
    // Clicking the current sort column flips its direction. Clicking another column sorts it
    // ascending.
    connect(tvComponents->header(), &QHeaderView::sectionClicked, this, [this](int col) {
        if (col == TreeSortColumn)
            TreeSortDescending = !TreeSortDescending;
        else {
            TreeSortColumn = col;
            TreeSortDescending = false;
        }
        SortTree();
    });
    connect(cbxSelection, &QComboBox::activated, this, [this](int index) {
        // Index 0 shows every object. Any other index prunes components already marked old.
        BuildComponentTree(PackageIniFile, ReviewSection, index == 0);
        UpdateRows();
    });
    connect(miRefresh, &QAction::triggered, this, [this] {
        // Refresh always rebuilds the full tree and resets the combo to match, then selects the
        // first top-level row.
        BuildComponentTree(PackageIniFile, ReviewSection, true);
        cbxSelection->setCurrentIndex(0);
        if (tvComponents->topLevelItemCount() > 0)
            tvComponents->setCurrentItem(tvComponents->topLevelItem(0));
    });
    connect(miShowFiltered, &QAction::toggled, this, [this](bool on) {
        // "-1" and "0" are the values showEvent reads back to decide the checked state.
        WriteStr("Filter", "ShowFiltered", on ? "-1" : "0", frLXPropEditor->ConfigFile);
        frLXPropEditor->ShowFiltered = on;
        UpdateRows();
    });
    connect(miFilterSettings, &QAction::triggered, this, [this] {
        ShowFilterWindow(RootComponent, frLXPropEditor->ConfigFile);
        // The filter window can change which variable names are allowed, so the list is rebuilt
        // and the rows refreshed.
        frLXPropEditor->RecreateAllowedVarNameList();
        UpdateRows();
    });
    frLXPropEditor->RecreateAllowedVarNameList();
    LocaliseDialog(this);
}

TfLXPropEdtor::~TfLXPropEdtor() = default;

THostObject TfLXPropEdtor::NodeObject(const QTreeWidgetItem* node) const {
    // A null node or an id outside FNodes gives a null host object.
    const int id = node ? node->data(0, kNodeRole).toInt() : -1;
    return id >= 0 && id < static_cast<int>(FNodes.size()) ? FNodes[static_cast<std::size_t>(id)]
                                                           : THostObject();
}

std::vector<THostObject> TfLXPropEdtor::SelectedObjects() const {
    std::vector<THostObject> objects;
    for (QTreeWidgetItem* node : tvComponents->selectedItems())
        objects.push_back(NodeObject(node));
    return objects;
}

void TfLXPropEdtor::UpdateRows() {
    frLXPropEditor->SetObjects(SelectedObjects());
}

QString TfLXPropEdtor::GetComponentCaption(const THostObject& obj) {
    const std::vector<host::TPropInfo> props = host::PublishedProperties(obj);
    // Returns the value of the named property only when it is a string or character property, so a
    // property of that name with another type is passed over.
    auto text = [&](const char* name) -> std::optional<QString> {
        for (const host::TPropInfo& p : props)
            if (QString::fromStdString(p.Name).compare(QLatin1String(name), Qt::CaseInsensitive) ==
                    0 &&
                (p.Kind == host::TTypeKind::LString || p.Kind == host::TTypeKind::WString ||
                 p.Kind == host::TTypeKind::Char || p.Kind == host::TTypeKind::WChar)) {
                QString v;
                host::ReadString(obj, p.Name, v);
                return v;
            }
        return std::nullopt;
    };
    // A window's caption is its title in Qt.
    for (const char* name : {"Caption", "windowTitle", "title", "Text"})
        if (auto v = text(name))
            return *v;
    for (const host::TPropInfo& p : props)
        if (QString::fromStdString(p.TypeName)
                    .compare(QLatin1String("TStrings"), Qt::CaseInsensitive) == 0 ||
            p.TypeName == "QStringList") {
            QStringList lines;
            host::ReadStringList(obj, p.Name, lines);
            return lines.join(QLatin1Char(' '));
        }
    return {};
}

void TfLXPropEdtor::BuildComponentTree(const std::string& packageIni, const std::string& section,
                                       bool showAll) {
    // Blocking signals keeps itemSelectionChanged from running UpdateRows on a half-built tree.
    // FNodes is cleared with the tree so stored ids stay valid.
    const QSignalBlocker block(tvComponents);
    tvComponents->clear();
    FNodes.clear();
    if (!RootComponent)
        return;
    IBorlandIDEServices* ide = BorlandIDEServices();
    IClassIconServices* icons = ide ? ide->ClassIconServices() : nullptr;
    auto addNode = [&](QTreeWidgetItem* parent, const THostObject& obj, const QString& caption,
                       int image) {
        auto* node = parent ? new TNodeItem(parent) : new TNodeItem(tvComponents);
        node->setText(0, QString::fromStdString(GetObjName(obj, nullptr)));
        node->setText(1, caption);
        node->setText(2, QString::fromStdString(obj.ClassName()));
        node->setIcon(0, SmallIcon(image));
        node->setData(0, kNodeRole, static_cast<int>(FNodes.size()));
        FNodes.push_back(obj);
        return node;
    };
    std::function<void(QTreeWidgetItem*, QObject*)> addComponent = [&](QTreeWidgetItem* parent,
                                                                       QObject* c) {
        const THostObject obj(c);
        QTreeWidgetItem* node =
            addNode(parent, obj, GetComponentCaption(obj), icons ? icons->GetImageIndex(c) : -1);
        // Unnamed owned components and everything below them are left out of the tree.
        for (QObject* owned : host::OwnedComponents(c))
            if (!host::ComponentName(owned).empty())
                addComponent(node, owned);
        for (const host::TPropInfo& p : host::PublishedProperties(obj)) {
            if (p.Kind != host::TTypeKind::Class)
                continue;
            // Each class property that is a collection gets its own node with icon 3, and its
            // items get icon 2.
            const auto collection = host::CollectionProperty(obj, p.Name);
            if (!collection)
                continue;
            QTreeWidgetItem* cnode =
                addNode(node, THostObject::OfCollection(collection), QString(), 3);
            for (int i = 0; i < collection->Count(); ++i) {
                const THostObject item = collection->Item(i);
                addNode(cnode, item, GetComponentCaption(item), 2);
            }
        }
    };
    addComponent(nullptr, RootComponent);
    if (!showAll && !packageIni.empty()) {
        // Children before their parent, last child first: a component that
        // was there at the last confirmation goes unless something new is
        // below it.
        std::function<void(QTreeWidgetItem*)> prune = [&](QTreeWidgetItem* node) {
            // Removing from the end keeps the indices of children not yet visited valid. A node
            // loses its place only if it has no children left after its own pruning.
            for (int i = node->childCount() - 1; i >= 0; --i)
                prune(node->child(i));
            // A collection and its items are as old as the component that has them.
            THostObject obj = NodeObject(node);
            while (!obj.IsNull() && obj.Kind() != THostObject::TKind::Object)
                obj = PathParent(obj);
            if (node->childCount() == 0 && !obj.IsNull() &&
                ReadStr(section, "old_" + FormPath(obj, nullptr, RootComponent), "", packageIni) ==
                    "old") {
                if (QTreeWidgetItem* parent = node->parent())
                    delete parent->takeChild(parent->indexOfChild(node));
                else
                    delete tvComponents->takeTopLevelItem(tvComponents->indexOfTopLevelItem(node));
            }
        };
        for (int i = tvComponents->topLevelItemCount() - 1; i >= 0; --i)
            prune(tvComponents->topLevelItem(i));
    }
    SortTree();
    tvComponents->expandAll();
}

void TfLXPropEdtor::SortTree() {
    // sortItems uses TNodeItem's comparison, and the header indicator is set to the same column
    // and direction.
    tvComponents->sortItems(TreeSortColumn,
                            TreeSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    tvComponents->header()->setSortIndicator(
        TreeSortColumn, TreeSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TfLXPropEdtor::SelectComponent(QObject* component) {
    if (!component)
        return;
    for (QTreeWidgetItemIterator it(tvComponents); *it; ++it)
        if (NodeObject(*it).Object() == component) {
            tvComponents->clearSelection();
            tvComponents->setCurrentItem(*it);
            (*it)->setSelected(true);
            return;
        }
}

void TfLXPropEdtor::LoadData() {
    if (!PackTree)
        return;
    // Both copies use '.' as the path separator. Unchanged is the baseline that SaveData compares
    // against, and Edited is what the frame changes.
    LoadPackTree(*PackTree, PackFile);
    TfrLXPropEditor* f = frLXPropEditor;
    f->Unchanged = std::make_unique<TXMLTreeItem>();
    f->Unchanged->SetTreeSeparator('.');
    f->Unchanged->Assign(PackTree);
    f->Edited = std::make_unique<TXMLTreeItem>();
    f->Edited->SetTreeSeparator('.');
    f->Edited->Assign(PackTree);
    if (!RootComponent)
        return;
    // An empty text in the pack takes the property's current value.
    f->Edited->ForEach([&](TTree* node) {
        auto* leaf = static_cast<TXMLTreeItem*>(node);
        if (leaf->GetCount() != 0 || !leaf->GetText().empty())
            return;
        try {
            const TResolvedProp found = ResolvePropPath(
                leaf->GetFullName(), THostObject(RootComponent), true, f->Repository);
            if (!found.IsNull())
                leaf->SetText(PropValue(found.Object, found.PropName));
        } catch (const std::exception&) {
            // A path that names no property keeps its empty text.
        }
    });
}

void TfLXPropEdtor::SaveOldComponent(const std::string& packageIni, const std::string& section) {
    if (packageIni.empty() || !RootComponent)
        return;
    // Marks the root and every owned component, named or not. Later "only new" views then prune
    // each of them.
    std::function<void(QObject*)> mark = [&](QObject* c) {
        WriteStr(section, "old_" + FormPath(THostObject(c), nullptr, RootComponent), "old",
                 packageIni);
        for (QObject* owned : host::OwnedComponents(c))
            mark(owned);
    };
    mark(RootComponent);
}

void TfLXPropEdtor::SaveData() {
    TfrLXPropEditor* f = frLXPropEditor;
    if (!PackTree || !f->Edited || !f->Unchanged)
        return;
    if (!PackageIniFile.empty() && !ReviewSection.empty())
        f->Edited->ForEach([&](TTree* node) {
            if (node->GetCount() != 0)
                return;
            const std::string path = node->GetFullName();
            if (!PackTree->GetItem_F(path)) {
                std::string key = path;
                std::replace(key.begin(), key.end(), '.', '_');
                WriteStr(ReviewSection, "needtochange_" + key, "true", PackageIniFile);
            }
        });
    SaveOldComponent(PackageIniFile, ReviewSection);
    // After the leaves are flagged and components marked, Edited's values are merged into the
    // pack, and items present in Unchanged but gone from Edited are deleted from it.
    f->Edited->CopyValuesForExistsItems(*f->Unchanged);
    f->Edited->MergeInto(PackTree);
    PackTree->DeleteOldItems(*f->Unchanged, *f->Edited);
}

bool TfLXPropEdtor::SaveAll() {
    // Without access to the pack folder, nothing is saved and false is returned.
    if (!CanAccessToPackage(PackFolderOf(PackFile)))
        return false;
    SaveData();
    PackTree->SaveToFile(PackFile);
    // Reloading makes Unchanged match what was just written, so later saves compare against the
    // saved state.
    LoadData();
    frLXPropEditor->RepaintRows();
    return true;
}

void TfLXPropEdtor::EditPseudonym() {
    const std::vector<THostObject> objects = SelectedObjects();
    if (objects.empty() || objects.front().Kind() != THostObject::TKind::Object)
        return;
    QObject* component = objects.front().Object();
    TfrLXPropEditor* f = frLXPropEditor;
    TFormRepository* repo = f->Repository;
    if (!repo || !f->Edited)
        return;
    const std::string name = host::ComponentName(component);
    const THostObject owner = PathParent(THostObject(component));
    // The root has no owner item, so no pseudonyms are offered for it.
    TTree* ownerItem =
        owner.IsNull() || component == RootComponent
            ? nullptr
            : f->Edited->GetItem_F(PackPath(FormPath(owner, nullptr, RootComponent)));
    std::vector<std::string> offered;
    GetAvailablePseudonymes(component, ownerItem, offered);
    std::string pseudonym = repo->GetPseudonym(name);
    // The old path is taken with the repository before the dialog can change the pseudonym. The
    // new path below is taken without it.
    const std::string oldPath = PackPath(FormPath(THostObject(component), repo, RootComponent));
    TPseudonimAction action = TPseudonimAction::paNone;
    if (!EditPseudonymDlg(component, pseudonym, offered, action))
        return;
    // A non-empty pseudonym only updates the repository. An empty one removes it, and for a rename
    // the Edited data is moved from the old path to the new one.
    if (!pseudonym.empty()) {
        repo->Update(name, pseudonym);
    } else {
        const std::string newPath =
            PackPath(FormPath(THostObject(component), nullptr, RootComponent));
        if (action == TPseudonimAction::paChangeData && oldPath != newPath) {
            if (!f->Edited->GetItem_F(oldPath))
                f->Edited->AddGlobalItem(oldPath);
            MovePackItem(*f->Edited, oldPath, newPath);
            TTree* old = f->Unchanged->GetItem_F(oldPath);
            // The move is mirrored in Unchanged by copying the old item's children and text to the
            // new path, unless the new path already exists there.
            if (old && !f->Unchanged->GetItem_F(newPath)) {
                auto* copy = static_cast<TXMLTreeItem*>(f->Unchanged->AddGlobalItem(newPath));
                for (int i = 0; i < old->GetCount(); ++i) {
                    TTree* child = copy->CreateItem(nullptr);
                    child->Assign(old->GetItem_(i));
                    copy->AddItem(child->GetName(), child);
                }
                copy->SetText(static_cast<TXMLTreeItem*>(old)->GetText());
            }
        } else if (action == TPseudonimAction::paDeleteData) {
            // Deleting data removes the edited item together with any ancestors left empty.
            if (TTree* item = f->Edited->GetItem_F(oldPath))
                DeleteWithEmptyAncestors(item);
        }
        repo->Delete(name);
    }
    f->RepaintRows();
}

void TfLXPropEdtor::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The setup below runs only on the first show.
    if (FPositioned)
        return;
    FPositioned = true;
    const bool showFiltered =
        ReadStr("Filter", "ShowFiltered", "0", frLXPropEditor->ConfigFile) == "-1";
    {
        // Blocking signals keeps setChecked from firing the toggled handler, which would write the
        // same value back to the config file.
        const QSignalBlocker block(miShowFiltered);
        miShowFiltered->setChecked(showFiltered);
    }
    frLXPropEditor->ShowFiltered = showFiltered;
    tvComponents->expandAll();
    if (tvComponents->selectedItems().isEmpty() && tvComponents->topLevelItemCount() > 0)
        tvComponents->topLevelItem(0)->setSelected(true);
    UpdateRows();
    LoadControlPosition(this, frLXPropEditor->ConfigFile, kAllControlProps);
    LoadControlPosition(pnlLeft, frLXPropEditor->ConfigFile,
                        static_cast<TControlProps>(TControlProp::cpWidth));
    // The right pane keeps at least 100 pixels. For example, width 820 with a 300-pixel left panel
    // gives {300, 520}, and with 760 it gives {760, 100}.
    splitter->setSizes({pnlLeft->width(), std::max(100, width() - pnlLeft->width())});
}

void TfLXPropEdtor::done(int r) {
    // Positions are saved for both OK and Cancel, before the dialog closes.
    SaveControlPosition(this, frLXPropEditor->ConfigFile, kAllControlProps);
    SaveControlPosition(pnlLeft, frLXPropEditor->ConfigFile,
                        static_cast<TControlProps>(TControlProp::cpWidth));
    QDialog::done(r);
}

bool SetPropList(TXMLTreeItem* packTree, QObject* rootComponent, TFormRepository* repository,
                 const std::string& packageIniFile, const std::string& reviewSection,
                 QObject* selectComponent, const std::string& packFile) {
    TfLXPropEdtor dlg;
    dlg.PackTree = packTree;
    dlg.RootComponent = rootComponent;
    dlg.frLXPropEditor->Root = rootComponent;
    dlg.PackFile = packFile;
    dlg.PackageIniFile = packageIniFile;
    dlg.ReviewSection = reviewSection;
    // Without a pack tree, the frame gets no repository, container or hand-over, and LoadData is
    // skipped. SaveData then returns at once.
    if (packTree) {
        dlg.frLXPropEditor->Repository = repository;
        dlg.frLXPropEditor->Container = &dlg;
        // "Edit Item..." hands the variable to the editor program, after the
        // pack is saved under the folder's lock.
        dlg.frLXPropEditor->HandOver = [](TfrLXPropEditor* frame, const std::string& pack,
                                          const std::string& item) {
            return GoToLXItem(
                frame, [frame] { return frame->SaveProc(); }, pack, item, CanAccessToPackage,
                SetEnterPointToPackage, SetExitPointToPackage);
        };
        dlg.LoadData();
    }
    dlg.RefreshData();
    dlg.SelectComponent(selectComponent);
    // On accept, the edits are merged into packTree only. This function does not write the pack
    // file itself.
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (ok)
        dlg.SaveData();
    return ok;
}

} // namespace lx::ide
