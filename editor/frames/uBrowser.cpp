/*
 * Shows the editor's variable tree: the variables of all ticked language packs, merged into one
 * browse tree (FTree), in a QTreeWidget with the model language's text beside each name. A stack
 * of combo boxes narrows the view to one folder, and a filter hides rows by name or text. Adding,
 * deleting, renaming and drag moves change FTree and every pack that holds the item, inside one
 * undo step. FNodes maps browse-tree items to their rows and must be cleared before FTree or any
 * row is destroyed. After each change ResyncCombos re-lists the combos, because their entries
 * address children by position.
 */
#include "uBrowser.h"

#include "editor/uPathSeparator.h"

#include "editor/uCNWizard.h"
#include "editor/uGetSelection.h"
#include "editor/uLangPacks.h"
#include "editor/uNameCase.h"
#include "editor/uNavigation.h"
#include "editor/uSynchronize.h"
#include "editor/uUndo.h"
#include "editor/uUnionTree.h"
#include "editor/uVars.h"
#include "engine/uFindStrUtilsPro.h"
#include "engine/uIni.h"
#include "platform/CodePage.h"
#include "platform/Text.h"
#include "runtime/host/uHostUI.h"
#include "runtime/uResourceString.h"
#include "uVarMemo.h"

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QComboBox>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace lx::editor {

LX_RESOURCESTRING(sNameColumn, "Переменная");
LX_RESOURCESTRING(sFilterHint, "Фильтр: часть имени или текста");
LX_RESOURCESTRING(sShowAll, "Показывать все");
LX_RESOURCESTRING(sRenameVar, "Переименовать переменную");
LX_RESOURCESTRING(sDeleteVar, "Удалить переменную");
LX_RESOURCESTRING(sUndoAddVar, "Добавление переменной %s");
LX_RESOURCESTRING(sUndoDeleteVar, "Удаление переменной %s");
LX_RESOURCESTRING(sUndoRenameVar, "Переименование %s в %s");
LX_RESOURCESTRING(sUndoMoveVar, "Перемещение %s в %s");
LX_RESOURCESTRING(sUndoSync, "Синхронизация языков");
LX_RESOURCESTRING(sBadItemName, "Bad item name.");
LX_RESOURCESTRING(sDeleteVarQ, "   Вы действительно хотите удалить переменную [%s]?");
LX_RESOURCESTRING(sChooseFolderCaption, "Выбор папки");
LX_RESOURCESTRING(sChooseFolderPrompt,
                  "   Переменная [%s] содержала текст. В связи с добавлением элемента эта "
                  "переменная стала папкой и не может больше содержать этот текст.\r\n   Введите "
                  "имя переменной в которую бы Вы хотели перенести текст и нажмите кнопку <Ok>.");
LX_RESOURCESTRING(sFolderTargetRefused,
                  "   Имя [%s] не подходит: оно недопустимо, называет папку, эту же переменную "
                  "или переменную, которая уже содержит текст. Введите другое имя.");
LX_RESOURCESTRING(sMoveQ, "Была активирована функция перемещения переменной. Вы действительно "
                          "хотите переместить переменную %s в %s");
LX_RESOURCESTRING(sMoveNameClash,
                  "   В папке [%s] уже есть элемент с именем [%s]. Перемещение отменено.");
LX_RESOURCESTRING(sMoveIntoText, "   Переменная [%s] содержит текст и не может стать папкой. "
                                 "Перемещение отменено.");
LX_RESOURCESTRING(sSyncCaption, "Выбор языка для синхронизации");
LX_RESOURCESTRING(sSyncPrompt, "   Из выпадающего списка выберите язык-образец, и пометте "
                               "галочками языки-получатели данных");
LX_RESOURCESTRING(sCannotWriteFlags, "   Не удалось записать пометку в файл [%s].");
LX_RESOURCESTRING(sSyncSummary,
                  "Синхронизация: скопировано переменных: %s; помечено для проверки: %s.");

namespace {

// Role that holds, in column 0 of each row, the row's TTree item as a quintptr; ItemOf, TNode and
// the delegate read it back with reinterpret_cast.
constexpr int kItemRole = Qt::UserRole + 1;
// MIME type of a drag; its payload is the dragged variable's full path, so a drag entering from
// outside can still be mapped to a row through NodeOf.
constexpr char kDragFormat[] = "application/x-glotrix-variable";

// The tree view: drags carry the dragged variable's path; the frame decides
// what a drop does (the view itself never moves a row).
class TBrowserView : public QTreeWidget {
public:
    TBrowserView(TfrBrowser* frame, QWidget* parent) : QTreeWidget(parent), FFrame(frame) {}

protected:
    // The drag proceeds only if the frame accepted the row as FDragNode. QDrag::exec blocks until
    // the drop or cancel, so DragEnded runs after DragDropped has already done its work.
    void startDrag(Qt::DropActions) override {
        QTreeWidgetItem* node = currentItem();
        if (!node)
            return;
        FFrame->DragStarted(node);
        if (!FFrame->Dragging())
            return;
        auto* mime = new QMimeData;

        // The dragged variable's full path becomes the payload; a row with no item ends the drag
        // before any QDrag is made.
        const auto* item =
            reinterpret_cast<const TTree*>(node->data(0, kItemRole).value<quintptr>());
        if (!item)
            return;
        mime->setData(kDragFormat, QByteArray::fromStdString(item->GetFullName()));
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->exec(Qt::MoveAction);
        FFrame->DragEnded();
    }
    // Only drags of this format are taken. A drag the frame did not start (FDragNode unset) is
    // adopted here by looking its path up with NodeOf.
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (!e->mimeData()->hasFormat(kDragFormat)) {
            e->ignore();
            return;
        }
        if (!FFrame->Dragging())
            FFrame->DragStarted(FFrame->NodeOf(e->mimeData()->data(kDragFormat).toStdString()));
        e->acceptProposedAction();
    }
    // DragOver decides per position; a false return (no row, or a row inside the dragged subtree)
    // shows the no-drop cursor.
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (!e->mimeData()->hasFormat(kDragFormat) ||
            !FFrame->DragOver(itemAt(e->position().toPoint()), e->position().toPoint())) {
            e->ignore();
            return;
        }
        e->acceptProposedAction();
    }
    // The view never moves the row itself; DragDropped moves the item in the packs, the browse
    // tree and the view.
    void dropEvent(QDropEvent* e) override {
        if (!e->mimeData()->hasFormat(kDragFormat)) {
            e->ignore();
            return;
        }
        FFrame->DragDropped(itemAt(e->position().toPoint()));
        e->acceptProposedAction();
    }

private:
    TfrBrowser* FFrame;
};

// Red for a variable marked for review in a ticked pack; otherwise the
// palette's colours (white on the selection, black elsewhere).
// A node of the view: beside the name, the model language's text of the
// variable, looked up only when the row is drawn (or its tip shown).
class TNode final : public QTreeWidgetItem {
public:
    // The frame pointer is kept only to call ModelTextOf on demand, so texts are never stored in
    // the rows and always reflect the model pack.
    explicit TNode(const TfrBrowser* frame) : FFrame(frame) {}
    QVariant data(int column, int role) const override {
        // Column 1's display text and every tooltip are computed here; all other roles, including
        // the name in column 0, come from the stored data.
        if ((column == 1 && role == Qt::DisplayRole) || role == Qt::ToolTipRole) {
            const auto* item = reinterpret_cast<const TTree*>(
                QTreeWidgetItem::data(0, kItemRole).value<quintptr>());
            // Folders (items with children) show no text and no tip.
            if (!item || item->GetCount() > 0)
                return {};
            const QString text = FFrame->ModelTextOf(item->GetFullName());
            // The column shows only the first line, the tip the whole text: "Hello\nWorld" shows
            // "Hello" beside the name and both lines in the tip.
            return role == Qt::DisplayRole ? text.section(QChar(u'\n'), 0, 0) : text;
        }
        return QTreeWidgetItem::data(column, role);
    }

private:
    const TfrBrowser* FFrame;
};

// Paints a row's text red, selected or not, when GetNeedToChange reports the variable as marked
// for review in any ticked pack; other rows keep the palette's colours.
class TReviewDelegate : public QStyledItemDelegate {
public:
    TReviewDelegate(TfrBrowser* frame, QObject* parent)
        : QStyledItemDelegate(parent), FFrame(frame) {}

protected:
    // The base initStyleOption fills the option first; only the two text colours are then
    // overridden, so fonts and icons stay as the style set them.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto* item = reinterpret_cast<const TTree*>(index.data(kItemRole).value<quintptr>());
        // An empty pack name asks about every ticked pack at once; a flags lookup runs for each
        // painted row.
        if (item && FFrame->GetNeedToChange(item->GetFullName(), "")) {
            option->palette.setColor(QPalette::Text, Qt::red);
            option->palette.setColor(QPalette::HighlightedText, Qt::red);
        }
    }

private:
    TfrBrowser* FFrame;
};

// Whether `item` could be renamed to `name` (the rule of SetName: no name a
// sibling uses, ignoring case, and no empty name or one with '<', '>' or the
// separator).
bool CanName(const TTree* item, const std::string& name) {
    // Keeping the current name is always allowed, even if IsValidName would refuse it.
    if (name == item->GetName())
        return true;
    if (!item->IsValidName(name))
        return false;
    // The root has no parent and so no siblings to clash with.
    return !item->GetParent() || !item->GetParent()->FindChild(name);
}

// A path a new variable may take: non-empty, with every part a valid name.
bool ValidPath(const TTree& tree, const std::string& path) {
    if (path.empty())
        return false;
    const auto names = TTree::SplitPath(path, tree.GetTreeSeparator());
    // SplitPath drops a trailing empty part: a path ending in the separator is not valid.
    if (names.empty() || path.back() == tree.GetTreeSeparator())
        return false;
    return std::all_of(names.begin(), names.end(),
                       [&](const std::string& n) { return tree.IsValidName(n); });
}

// The item a path names. A path with an empty name in it (a leading,
// trailing or doubled separator) names nothing, although the tree's own
// lookup would skip the empty part.
bool WellFormed(const std::string& path) {
    // Uses '_' directly rather than the tree's separator: "_A", "A_" and "A__B" all fail, so
    // Lookup returns null for them.
    return !path.empty() && path.front() != '_' && path.back() != '_' &&
           path.find("__") == std::string::npos;
}

// Null for malformed paths, otherwise whatever GetItem_F finds in the browse tree.
TTree* Lookup(const TTree& tree, const std::string& path) {
    return WellFormed(path) ? tree.GetItem_F(path) : nullptr;
}

// Substitutes the values into the resource string's current-language text, one per %s in order.
QString Fill(const TResourceString& text, const std::vector<std::string>& values) {
    return FillText(text(), values);
}

} // namespace

// Builds the layout top to bottom: the combo panel, then the filter and the tree. FDragPos is a
// raw heap QPoint freed in the destructor.
TfrBrowser::TfrBrowser(QWidget* parent)
    : QWidget(parent), FTree(std::make_unique<TTree>()), FDragPos(new QPoint) {
    setObjectName(QStringLiteral("frBrowser"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FTop = new QWidget(this);
    FTop->setObjectName(QStringLiteral("pnlTop"));
    auto* top = new QVBoxLayout(FTop);
    top->setContentsMargins(2, 2, 2, 2);
    top->setSpacing(2);
    FComboLayout = new QVBoxLayout;
    FComboLayout->setSpacing(2);
    top->addLayout(FComboLayout);
    auto* bevel = new QFrame(FTop);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    top->addWidget(bevel);
    layout->addWidget(FTop);
    // Creates combo box 0 (always shown) so the combo stack is never empty before Refresh fills
    // it.
    Combo(0);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    // Filter as you type: names and texts.
    FFilter = new QLineEdit(bottom);
    FFilter->setObjectName(QStringLiteral("edtFilter"));
    FFilter->setPlaceholderText(sFilterHint());
    FFilter->setClearButtonEnabled(true);
    bottomLayout->addWidget(FFilter);
    // Each keystroke refilters at once through SetFilter, which ignores changes that trim to the
    // same text.
    connect(FFilter, &QLineEdit::textChanged, this, [this](const QString& t) { SetFilter(t); });
    FView = new TBrowserView(this, bottom);
    FView->setObjectName(QStringLiteral("TreeView"));
    // The name, and the model language's text beside it.
    FView->setColumnCount(2);
    FView->header()->setStretchLastSection(true);
    FView->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    FView->setSortingEnabled(false); // the browser keeps the order itself
    FView->setIndentation(19);
    FView->setSelectionMode(QAbstractItemView::SingleSelection);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FView->setDragEnabled(true);
    FView->setAcceptDrops(true);
    FView->setDragDropMode(QAbstractItemView::DragDrop);
    FView->setDefaultDropAction(Qt::MoveAction);
    FView->setUniformRowHeights(true);
    FView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The delegate is parented to the view and so deleted with it.
    FView->setItemDelegate(new TReviewDelegate(this, FView));
    // The frame filters the view's keys to catch F2 for renaming.
    FView->installEventFilter(this);
    bottomLayout->addWidget(FView);
    layout->addWidget(bottom, 1);

    // The rename field is a child of the viewport, so the row rectangles from visualItemRect place
    // it directly over the row being renamed.
    FRenameEdit = new QLineEdit(FView->viewport());
    FRenameEdit->setObjectName(QStringLiteral("edtCT"));
    FRenameEdit->setFrame(false);
    FRenameEdit->hide();
    // Its keys and focus loss go through eventFilter, which decides what may be typed and when the
    // rename ends.
    FRenameEdit->installEventFilter(this);

    FPopup = new QMenu(this);
    FPopup->setObjectName(QStringLiteral("PopupMenu"));
    QAction* rename = FPopup->addAction(sRenameVar());
    rename->setObjectName(QStringLiteral("pmiRenameVar"));
    QAction* remove = FPopup->addAction(sDeleteVar());
    remove->setObjectName(QStringLiteral("pmiDeleteVar"));
    connect(rename, &QAction::triggered, this, [this] { StartRename(); });
    connect(remove, &QAction::triggered, this, [this] { DeleteSelected(); });
    // The popup acts on the current row, so a right-click first makes the row under the pointer
    // current; on empty space the previous current row stays.
    connect(FView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QTreeWidgetItem* node = FView->itemAt(pos))
            FView->setCurrentItem(node); // right-click selects
        FPopup->popup(FView->viewport()->mapToGlobal(pos));
    });

    // While a drag hovers over one row for 700 ms, tmrExpandTimer toggles that row open or shut.
    FExpandTimer = new QTimer(this);
    FExpandTimer->setObjectName(QStringLiteral("tmrExpand"));
    FExpandTimer->setInterval(700);
    FExpandTimer->setSingleShot(true);
    connect(FExpandTimer, &QTimer::timeout, this, &TfrBrowser::tmrExpandTimer);
    // Repeats every 250 ms during a drag and scrolls when the pointer is above or below the
    // viewport.
    FScrollTimer = new QTimer(this);
    FScrollTimer->setObjectName(QStringLiteral("tmrScroller"));
    FScrollTimer->setInterval(250);
    connect(FScrollTimer, &QTimer::timeout, this, &TfrBrowser::tmrScrollerTimer);

    // User selection changes are reported; programmatic ones go through SelectNode with signals
    // blocked and are reported explicitly when wanted.
    connect(FView, &QTreeWidget::currentItemChanged, this, [this] { ReportSelection(); });
    connect(FView, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* node) { DoubleClicked(node); });
}

TfrBrowser::~TfrBrowser() {
    // The nodes refer to the browse tree: they go first.
    FNodes.clear();
    // Signals stay blocked so clearing the view does not call ReportSelection on a half-destroyed
    // frame.
    FView->blockSignals(true);
    FView->clear();
    delete FDragPos;
}

// Setting the same object again does nothing; any other value, including null, rebuilds the whole
// browser.
void TfrBrowser::SetLangPack(ILangPack* packs) {
    if (packs == FPacks)
        return;
    FPacks = packs;
    Refresh();
}

// Counts through FTree's GetItemsCount with its argument true.
int TfrBrowser::GetVarCount() const {
    return FTree->GetItemsCount(true);
}

// --- Items, nodes, packs -----------------------------------------------------

TTree* TfrBrowser::ItemOf(const QTreeWidgetItem* node) const {
    // Null for a null row; rows made by MakeNode always hold an item.
    return node ? reinterpret_cast<TTree*>(node->data(0, kItemRole).value<quintptr>()) : nullptr;
}

std::string TfrBrowser::PathOf(const QTreeWidgetItem* node) const {
    const TTree* item = ItemOf(node);
    return item ? item->GetFullName() : std::string();
}

// Null when the path is malformed, names nothing, or names an item with no row in the current view
// (for example one outside the folder the combos chose).
QTreeWidgetItem* TfrBrowser::NodeOf(const std::string& path) const {
    const TTree* item = Lookup(*FTree, path);
    const auto it = item ? FNodes.find(item) : FNodes.end();
    return it == FNodes.end() ? nullptr : it->second;
}

// Packs are addressed by full paths joined with '_', the browse tree's separator.
TXMLTreeItem* TfrBrowser::PackItem(int pack, const std::string& path) const {
    TXMLTreeItem* p = FPacks ? FPacks->GetPack(pack) : nullptr;
    if (!p || !WellFormed(path))
        return nullptr;
    // The lookup runs while a TUnderscorePaths object over the pack is alive; the same pairing
    // precedes every path lookup made in a pack throughout this file.
    const TUnderscorePaths sep(p);
    return static_cast<TXMLTreeItem*>(p->GetItem_F(path));
}

// --- Refresh and the path combo boxes ---------------------------------------

void TfrBrowser::Refresh() {
    // The selection is remembered by path, because every row and item is about to be recreated.
    const std::string selected = GetSelectedVar();
    // The row being renamed is about to be deleted, so the rename is dropped.
    if (FRenameEdit->isVisible())
        CancelRename();
    // The nodes refer to the old browse tree: they go before it.
    FView->blockSignals(true);
    FNodes.clear();
    FView->clear();
    FView->blockSignals(false);
    // A fresh browse tree is merged from the ticked packs only; unticked packs add no names.
    FTree = std::make_unique<TTree>();
    FTickedNames.clear();
    if (FPacks) {
        FTickedNames = FPacks->GetPackNames(true);
        std::vector<const TTree*> ticked;
        for (int i = 0; i < FPacks->GetPackCount(); ++i)
            if (FPacks->IsPackChecked(i))
                ticked.push_back(FPacks->GetPack(i));
        MergeAll(ticked, *FTree);
    }
    // The language whose texts show beside the names: the pinned model, or
    // the one the others are checked against.
    FModel = FPacks ? PinnedModelIndex(*FPacks) : -1;
    if (FModel < 0 && FPacks)
        FModel = ConsistencyModelIndex(*FPacks);
    {
        TXMLTreeItem* model = FPacks ? FPacks->GetPack(FModel) : nullptr;
        // Half the width for the names, the first time there is a width.
        if (!FColumnSized && FView->viewport()->width() > 100) {
            // Done once, when the viewport is wider than 100 pixels; later refreshes keep whatever
            // width the user dragged the column to.
            FView->header()->resizeSection(0, FView->viewport()->width() / 2);
            FColumnSized = true;
        }
        // Column 1's header names the model pack's language, taken from its file name; with no
        // model it is blank and ModelTextOf returns nothing.
        FView->setHeaderLabels({sNameColumn(), model ? QString::fromStdString(ExtractFilePackName_(
                                                           model->GetFileName()))
                                                     : QString()});
    }
    // The SYSTEM items describe the files, not texts to translate.
    if (TTree* system = FTree->FindChild("SYSTEM"))
        FTree->DeleteItem(FTree->IndexOfChild(system));
    // Combo 0 is refilled from the new tree and reset to "show all" silently; ComboChanged(0) then
    // hides the deeper combos and fills the view with the whole tree.
    FillCombo(0, FTree.get());
    QComboBox* first = Combo(0);
    first->blockSignals(true);
    first->setCurrentIndex(0);
    first->blockSignals(false);
    ComboChanged(0);
    // The old selection comes back only when lookup finds an item whose full name equals the saved
    // path exactly and that item has a row.
    if (!selected.empty())
        if (const TTree* item = FTree->GetItem_F(selected); item && item->GetFullName() == selected)
            if (auto it = FNodes.find(item); it != FNodes.end())
                FView->setCurrentItem(it->second);
}

// Re-reads the resource strings after a change of language: placeholder, each combo's "show all"
// entry, and the two popup actions found by object name.
void TfrBrowser::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        FFilter->setPlaceholderText(sFilterHint());
        for (QComboBox* box : FCombos)
            if (box->count() > 0)
                box->setItemText(0, sShowAll());
        const QList<QAction*> items = FPopup->actions();
        for (QAction* a : items) {
            if (a->objectName() == QLatin1String("pmiRenameVar"))
                a->setText(sRenameVar());
            else if (a->objectName() == QLatin1String("pmiDeleteVar"))
                a->setText(sDeleteVar());
        }
    }
    QWidget::changeEvent(event);
}

// Creates combo boxes lazily up to index k and returns combo k. Every combo after the first starts
// hidden.
QComboBox* TfrBrowser::Combo(int k) {
    while (static_cast<int>(FCombos.size()) <= k) {
        const int n = static_cast<int>(FCombos.size());
        auto* box = new QComboBox(FTop);
        box->setObjectName(QStringLiteral("cbxItem%1").arg(n));
        box->setEditable(false);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        FComboLayout->addWidget(box);
        // activated fires only for user choices, not for setCurrentIndex, so programmatic resets
        // never recurse into ComboChanged. n is captured by value so each box reports its own
        // level.
        connect(box, &QComboBox::activated, this, [this, n] { ComboChanged(n); });
        if (n > 0)
            box->hide();
        FCombos.push_back(box);
    }
    return FCombos[static_cast<std::size_t>(k)];
}

// Combo 0 always counts; after it, combos count while they are not hidden, stopping at the first
// hidden one.
int TfrBrowser::VisibleCombos() const {
    int n = 0;
    while (n < static_cast<int>(FCombos.size()) &&
           (n == 0 || !FCombos[static_cast<std::size_t>(n)]->isHidden()))
        ++n;
    return n;
}

// Combo box k lists the children of the folder chosen in combo box k-1.
TTree* TfrBrowser::ComboFolder(int k) const {
    // Follows the choices of combos 0..k-1 from the root. Index 0 is "show all" and index i names
    // child i-1; for example, choices 2 then 1 give the root's second child, then that folder's
    // first child. A "show all" on any earlier level gives null.
    TTree* folder = FTree.get();
    for (int j = 0; j < k && folder; ++j) {
        const int index = FCombos[static_cast<std::size_t>(j)]->currentIndex();
        // A stale index beyond the folder's children also yields null instead of an out-of-range
        // child.
        folder = index > 0 && index <= folder->GetCount() ? folder->GetItem_(index - 1) : nullptr;
    }
    return folder;
}

// Entry 0 is always "show all"; the folder's children follow in the tree's own order, unsorted,
// which is why indexes map to GetItem_(index - 1). A null folder leaves only "show all".
void TfrBrowser::FillCombo(int k, TTree* folder) {
    QComboBox* box = Combo(k);
    box->blockSignals(true);
    box->clear();
    box->addItem(sShowAll());
    if (folder)
        for (int i = 0; i < folder->GetCount(); ++i)
            box->addItem(QString::fromStdString(folder->GetItem_(i)->GetName()));
    box->blockSignals(false);
}

// The folder whose contents the view shows: the choice path of every visible combo but the last,
// which is still on "show all" or holds the current deeper choice.
TTree* TfrBrowser::ViewFolder() const {
    return ComboFolder(VisibleCombos() - 1);
}

// Called when combo k changes, either by the user or recursively. A real choice fills and shows
// combo k+1 and recurses. "Show all" hides every deeper combo and shows this level's folder in the
// view, selecting the first top-level row.
void TfrBrowser::ComboChanged(int k) {
    QComboBox* box = Combo(k);
    TTree* folder = ComboFolder(k);
    const int index = box->currentIndex();
    // The chosen child may be a variable; the next combo then lists nothing but "show all", and
    // the recursive call shows that item's (empty) set of children.
    if (folder && index > 0 && index <= folder->GetCount()) {
        QComboBox* next = Combo(k + 1);
        FillCombo(k + 1, folder->GetItem_(index - 1));
        next->blockSignals(true);
        next->setCurrentIndex(0);
        next->blockSignals(false);
        // Recurses before show(), but FillView receives the folder directly, so the
        // not-yet-visible combo does not matter.
        ComboChanged(k + 1);
        next->show();
        return;
    }
    // Combos below the changed level would address positions in a folder no longer chosen, so they
    // are hidden (they stay allocated for reuse).
    for (std::size_t j = static_cast<std::size_t>(k) + 1; j < FCombos.size(); ++j)
        FCombos[j]->hide();
    FillView(folder);
    SelectNode(FView->topLevelItemCount() > 0 ? FView->topLevelItem(0) : nullptr);
    ReportSelection();
}

// The items currently chosen in the visible combos, top-down, stopping at the first "show all".
// Mutators take this before changing the tree and hand it to ResyncCombos afterwards.
std::vector<TTree*> TfrBrowser::ChosenItems() const {
    std::vector<TTree*> chosen;
    TTree* folder = FTree.get();
    const int visible = VisibleCombos();
    for (int k = 0; k < visible && folder; ++k) {
        const int index = FCombos[static_cast<std::size_t>(k)]->currentIndex();
        if (index <= 0 || index > folder->GetCount())
            break;
        folder = folder->GetItem_(index - 1);
        chosen.push_back(folder);
    }
    return chosen;
}

// The entries of a combo box address children by position, so after every
// change of the browse tree they are listed again; a chosen folder that is
// gone (deleted, or moved elsewhere) gives way to "show all" on its level.
void TfrBrowser::ResyncCombos(std::vector<TTree*> chosen, bool rebuildView) {
    // Walks the chosen chain from the root. Each combo is refilled from the current folder and
    // pointed at the chosen item's new position, if that item still hangs there. For example, with
    // chosen [A, B] where B was deleted, combo 0 shows A, combo 1 falls back to "show all", and
    // the view is rebuilt.
    TTree* folder = FTree.get();
    std::size_t k = 0;
    for (;; ++k) {
        FillCombo(static_cast<int>(k), folder);
        QComboBox* box = Combo(static_cast<int>(k));
        // Compares the parent pointer, so an item moved to another folder or deleted counts as
        // gone from this level.
        const bool hangsHere = k < chosen.size() && chosen[k]->GetParent() == folder;
        box->blockSignals(true);
        box->setCurrentIndex(hangsHere ? folder->IndexOfChild(chosen[k]) + 1 : 0);
        box->blockSignals(false);
        box->show();
        if (!hangsHere) {
            // A dropped choice changes the view's folder, so the view must be rebuilt even if the
            // caller did not ask for it.
            rebuildView = rebuildView || k < chosen.size();
            break;
        }
        folder = chosen[k];
    }
    for (std::size_t j = k + 1; j < FCombos.size(); ++j)
        FCombos[j]->hide();
    // Without a rebuild the caller has already patched the rows itself, as adding, renaming and
    // moving do.
    if (rebuildView) {
        FillView(folder);
        SelectNode(FView->topLevelItemCount() > 0 ? FView->topLevelItem(0) : nullptr);
        ReportSelection();
    }
}

// --- The tree view -----------------------------------------------------------

QTreeWidgetItem* TfrBrowser::MakeNode(TTree* item) {
    // Each row registers itself in FNodes so later edits can find it from the item.
    auto* node = new TNode(this);
    node->setText(0, QString::fromStdString(item->GetName()));
    // Only the pointer is stored; the row must not outlive the item, which is why FNodes and the
    // rows are always cleared before items are deleted.
    node->setData(0, kItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
    FNodes[item] = node;
    return node;
}

// Sorted alphabetically at every level with the locale's comparison, folders
// and variables mixed. Sort keys are made once per node, and the nodes of a
// level are added in one call, so that a view of many thousand variables
// builds quickly.
void TfrBrowser::AddSubtreeNodes(QTreeWidgetItem* parent, TTree* folder) {
    // Iterative rather than recursive: pending holds folders whose rows exist but whose children
    // are not yet added, so deep trees cost no call stack.
    QCollator collator;
    struct TLevel {
        QTreeWidgetItem* parent;
        TTree* folder;
    };
    std::vector<TLevel> pending{{parent, folder}};
    std::vector<std::pair<QCollatorSortKey, TTree*>> keyed;
    while (!pending.empty()) {
        const TLevel level = pending.back();
        pending.pop_back();
        keyed.clear();
        keyed.reserve(static_cast<std::size_t>(level.folder->GetCount()));
        for (int i = 0; i < level.folder->GetCount(); ++i) {
            TTree* child = level.folder->GetItem_(i);
            keyed.emplace_back(collator.sortKey(QString::fromStdString(child->GetName())), child);
        }
        // stable_sort keeps tree order among names the collator ranks equal.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
        QList<QTreeWidgetItem*> nodes;
        nodes.reserve(static_cast<qsizetype>(keyed.size()));
        for (const auto& [key, child] : keyed) {
            QTreeWidgetItem* node = MakeNode(child);
            nodes.append(node);
            // Only folders with children are queued; an empty folder gets a row with no children.
            if (child->GetCount() > 0)
                pending.push_back({node, child});
        }
        // A null parent means the top level of the view.
        if (level.parent)
            level.parent->addChildren(nodes);
        else
            FView->addTopLevelItems(nodes);
    }
}

// Replaces all rows with the folder's subtree, silently; callers report the selection themselves.
// FNodes is cleared first because clear() deletes the rows it points to.
void TfrBrowser::FillView(TTree* folder) {
    FView->blockSignals(true);
    FNodes.clear();
    FView->clearSelection();
    FView->clear();
    if (folder)
        AddSubtreeNodes(nullptr, folder);
    // A rebuilt view keeps the active filter.
    if (!FFilterText.isEmpty())
        ApplyFilter();
    FView->blockSignals(false);
}

// --- Filter and steps ----------------------------------------------------------

void TfrBrowser::SetFilter(const QString& text) {
    // Leading and trailing blanks never count, so typing a space changes nothing.
    const QString wanted = text.trimmed();
    if (wanted == FFilterText)
        return;
    FFilterText = wanted;
    // Keeps the line edit in step when the filter is set from outside it; the resulting
    // textChanged trims to the same text and returns at the equality check.
    if (FFilter->text().trimmed() != wanted)
        FFilter->setText(wanted);
    {
        const QSignalBlocker quiet(FView);
        ApplyFilter();
    }
    // A selection the filter hid gives way to the first variable shown.
    QTreeWidgetItem* current = FView->currentItem();
    if (current && !current->isHidden())
        return;
    // The first visible row that has no children becomes current; if no such row remains, the
    // iterator ends at null and SelectNode clears the selection.
    QTreeWidgetItemIterator it(FView, QTreeWidgetItemIterator::NotHidden);
    while (*it && ItemOf(*it) && ItemOf(*it)->GetCount() > 0)
        ++it;
    SelectNode(*it);
    ReportSelection();
}

// Each ticked pack is matched to the browse tree once (child by child, at
// the same position first, see MatchItems) and the texts of the variables
// not yet found are looked at: a variable whose text hit in one language is
// not looked at in the others. Then each node once, children before their
// folder: a keystroke costs a pass over the packs and the view, whatever
// the filter.
void TfrBrowser::ApplyFilter() {
    // The filter text is case-folded once; the finder matches it against texts and names.
    const TFoldedFinder wanted(platform::FoldCase(FFilterText.toStdU16String()));
    std::unordered_set<const TTree*> textHits;
    // Texts are searched only with a non-empty filter and loaded packs; textHits collects browse
    // items whose text in some ticked pack contains the filter.
    if (!wanted.Folded().empty() && FPacks && FTree) {
        const TUnionOrder order(*FTree);
        const int count = static_cast<int>(order.Items.size());
        // One flag per position of order.Items; matched from MatchItems is read by the same index
        // k.
        std::vector<char> textHit(order.Items.size(), 0);
        std::vector<const TTree*> matched;
        for (int i = 0; i < FPacks->GetPackCount(); ++i) {
            TXMLTreeItem* pack = FPacks->GetPack(i);
            if (!pack || !FPacks->IsPackChecked(i))
                continue;
            // A pack none of whose texts holds the wanted text is not matched.
            bool holds = false;
            // Cheap pre-scan: the callback returns false as soon as a leaf's text holds the
            // filter, and a pack with no such text is skipped before MatchItems runs.
            pack->ForEach([&](TTree* n) {
                holds =
                    n->GetCount() == 0 && wanted.In(static_cast<const TXMLTreeItem*>(n)->GetText());
                return !holds;
            });
            if (!holds)
                continue;
            TChildFinder finder;
            // matched is refilled for this pack, parallel to order.Items, with null where the pack
            // has no counterpart.
            MatchItems(order, 0, count, *pack, finder, matched);
            for (std::size_t k = 0; k < matched.size(); ++k) {
                const TTree* item = matched[k];
                // Both sides must be leaves; a position already hit by an earlier pack is not
                // searched again.
                if (!textHit[k] && item && item->GetCount() == 0 &&
                    order.Items[k]->GetCount() == 0 &&
                    wanted.In(static_cast<const TXMLTreeItem*>(item)->GetText()))
                    textHit[k] = 1;
            }
        }
        // Converted to a set of items so the row pass can test each leaf cheaply.
        for (std::size_t k = 0; k < order.Items.size(); ++k)
            if (textHit[k])
                textHits.insert(order.Items[k]);
    }
    // Post-order: a folder is shown when any child is shown, a leaf when the filter is empty, its
    // text hit, or its full path contains the filter. A folder with no children is therefore
    // hidden while a filter is active.
    std::function<bool(QTreeWidgetItem*)> apply = [&](QTreeWidgetItem* node) {
        bool shown = false;
        for (int c = 0; c < node->childCount(); ++c)
            shown = apply(node->child(c)) || shown;
        const TTree* item = ItemOf(node);
        if (!shown && item && item->GetCount() == 0)
            shown = wanted.Folded().empty() || textHits.count(item) > 0 ||
                    wanted.In(platform::Utf8ToUtf16(item->GetFullName()));
        // setHidden is called only on a change, avoiding relayout for rows already right.
        if (node->isHidden() == shown)
            node->setHidden(!shown);
        // Matches are revealed by expanding their folders; clearing the filter later leaves them
        // expanded.
        if (shown && !wanted.Folded().empty() && node->childCount() > 0 && !node->isExpanded())
            node->setExpanded(true);
        return shown;
    };
    for (int i = 0; i < FView->topLevelItemCount(); ++i)
        apply(FView->topLevelItem(i));
}

// Finds the next or previous visible variable whose full path passes the test; the comparison is
// on full paths.
bool TfrBrowser::SelectNextVar(const std::function<bool(const std::string&)>& wanted,
                               bool forward) {
    return SelectNextItem([&](const TTree* item) { return wanted(item->GetFullName()); }, forward);
}

// Candidates are the visible rows in display order; folders are never chosen and the current row
// is excluded.
bool TfrBrowser::SelectNextItem(const std::function<bool(const TTree*)>& wanted, bool forward) {
    std::vector<QTreeWidgetItem*> nodes;
    // The iterator walks in display order, including rows inside collapsed folders, as long as
    // they are not hidden.
    for (QTreeWidgetItemIterator it(FView, QTreeWidgetItemIterator::NotHidden); *it; ++it)
        nodes.push_back(*it);
    const auto cur = std::find(nodes.begin(), nodes.end(), FView->currentItem());
    const int from = cur == nodes.end() ? -1 : static_cast<int>(cur - nodes.begin());
    // from is -1 when nothing is current; FindWanted then scans from the edge in the given
    // direction.
    const int at = FindWanted(static_cast<int>(nodes.size()), from, forward, [&](int k) {
        if (k == from)
            return false;
        const TTree* item = ItemOf(nodes[static_cast<std::size_t>(k)]);
        return item && item->GetCount() == 0 && wanted(item);
    });
    if (at < 0)
        return false;
    QTreeWidgetItem* node = nodes[static_cast<std::size_t>(at)];
    // Ancestors are expanded so the chosen row can be scrolled into sight.
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    // setCurrentItem is not blocked, so the change is reported like a click.
    FView->setCurrentItem(node);
    FView->scrollToItem(node);
    return true;
}

// Inserts a new row before the first sibling the collator ranks greater, after any equal ones:
// siblings "a", "c" and a new "b" put it at position 1. It is a linear scan, fine for the single
// rows AddVarInner inserts.
void TfrBrowser::InsertSorted(QTreeWidgetItem* parent, QTreeWidgetItem* node) {
    QCollator collator;
    const QString text = node->text(0);
    const int count = parent ? parent->childCount() : FView->topLevelItemCount();
    int at = 0;
    while (at < count) {
        const QTreeWidgetItem* sibling = parent ? parent->child(at) : FView->topLevelItem(at);
        if (collator.compare(text, sibling->text(0)) < 0)
            break;
        ++at;
    }
    if (parent)
        parent->insertChild(at, node);
    else
        FView->insertTopLevelItem(at, node);
}

// Re-sorts one level after a moved row joins it; takeChildren and addChildren keep each row and
// its subtree.
void TfrBrowser::SortChildren(QTreeWidgetItem* parent) {
    QCollator collator;
    QList<QTreeWidgetItem*> nodes = parent->takeChildren();
    std::stable_sort(nodes.begin(), nodes.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return collator.compare(a->text(0), b->text(0)) < 0;
    });
    parent->addChildren(nodes);
}

// Removes the FNodes entries for a row and all its descendants before the row is deleted, so no
// map entry points at freed rows.
void TfrBrowser::ForgetNodes(QTreeWidgetItem* node) {
    std::vector<QTreeWidgetItem*> pending{node};
    while (!pending.empty()) {
        QTreeWidgetItem* n = pending.back();
        pending.pop_back();
        FNodes.erase(ItemOf(n));
        for (int i = 0; i < n->childCount(); ++i)
            pending.push_back(n->child(i));
    }
}

// Changes the current row without emitting currentItemChanged; a null row also clears the
// selection.
void TfrBrowser::SelectNode(QTreeWidgetItem* node) {
    FView->blockSignals(true);
    FView->setCurrentItem(node);
    if (!node)
        FView->clearSelection();
    FView->blockSignals(false);
}

// Tells the name field (unless it is the one selecting, see BeginUpdate) and
// the value panel which variable is current.
void TfrBrowser::ReportSelection() {
    // Suppressed during a drag, because DragOver moves the current row under the pointer;
    // DragEnded and DragDropped report the final row.
    if (FDragNode)
        return;
    // The value panel is only told when a name editor is attached too.
    if (FNameEditor) {
        const std::string path = PathOf(FView->currentItem());
        // While FUpdating is set the name field itself caused the change, so it is not sent its
        // own path back.
        if (!FUpdating)
            FNameEditor->SetVarName(path);
        if (FVarMemo)
            FVarMemo->SetVarPath(path);
    }
    emit SelectedVarChanged();
}

// Looks the path up in the model pack (FModel); a folder, a missing path or no model gives an
// empty string.
QString TfrBrowser::ModelTextOf(const std::string& path) const {
    TXMLTreeItem* model = FPacks ? FPacks->GetPack(FModel) : nullptr;
    if (!model)
        return {};
    const TUnderscorePaths sep(model);
    const auto* item = static_cast<const TXMLTreeItem*>(model->GetItem_F(path));
    // DisplayText turns the stored UTF-16 text into what the row and tip show.
    return item && item->GetCount() == 0 ? DisplayText(item->GetText()) : QString();
}

// --- IBrowserCtrl ------------------------------------------------------------

std::string TfrBrowser::GetSelectedVar() {
    return PathOf(FView->currentItem());
}

// Unknown or filtered-out paths do nothing.
void TfrBrowser::SelectVar(const std::string& path) {
    QTreeWidgetItem* node = NodeOf(path);
    if (!node)
        return;
    FView->setCurrentItem(node); // reported when it changes, as a click would be
    // A row out of sight comes to the middle, with its neighbours around it.
    FView->scrollToItem(node);
    // Checks where the row ended up after scrollToItem: if it sits above the viewport or in its
    // last visible row, it is centred so its neighbours show too.
    const QRect row = FView->visualItemRect(node);
    if (row.top() < 0 || row.bottom() >= FView->viewport()->height() - row.height())
        FView->scrollToItem(node, QAbstractItemView::PositionAtCenter);
}

// True for folders as well as variables.
bool TfrBrowser::VarExists(const std::string& path) {
    return Lookup(*FTree, path) != nullptr;
}

void TfrBrowser::ClearValues() {
    if (FVarMemo)
        FVarMemo->SetVarPath("");
}

// Returns 0 for a folder, 1 for a variable and 2 when the path names nothing.
int TfrBrowser::GetVarKind(const std::string& path) {
    const TTree* node = Lookup(*FTree, path);
    if (!node)
        return 2;
    return node->GetCount() > 0 ? 0 : 1;
}

bool TfrBrowser::CanAddVar(const std::string& path) {
    return ValidPath(*FTree, path);
}

// Marks a variable for review in one pack, in the flags file; a failed write is reported but not
// retried.
void TfrBrowser::SetNeedToChange(const std::string& pack, const std::string& path) {
    const std::string file = ReviewFlagsFileName();
    if (!FFlags.Set(file, pack, path, true))
        host::HostUI().ShowError(Fill(sCannotWriteFlags, {file}));
    // Repaints so TReviewDelegate turns the row red or black at once.
    FView->viewport()->update();
}

void TfrBrowser::ClearNeedToChange(const std::string& pack, const std::string& path) {
    const std::string file = ReviewFlagsFileName();
    if (!FFlags.Set(file, pack, path, false))
        host::HostUI().ShowError(Fill(sCannotWriteFlags, {file}));
    FView->viewport()->update();
}

// With an empty pack name, true if any ticked pack has the mark; that form is used for painting
// rows.
bool TfrBrowser::GetNeedToChange(const std::string& path, const std::string& pack) {
    if (!FPacks)
        return false;
    const std::string file = ReviewFlagsFileName();
    if (!pack.empty())
        return FFlags.Get(file, pack, path);
    // FTickedNames is refreshed in Refresh, so ticks changed later count only after the next
    // Refresh.
    for (const auto& name : FTickedNames)
        if (FFlags.Get(file, name, path))
            return true;
    return false;
}

// --- Adding ------------------------------------------------------------------

void TfrBrowser::AddVar(const std::string& path) {
    // BeginUpdate and EndUpdate bracket the add, so selection reports during it skip the name
    // field (see ReportSelection).
    BeginUpdate();
    AddVarInner(path);
    EndUpdate();
}

// A former variable's text may move only to a variable that can hold it and
// holds no text yet: a valid path that is not the former variable or one of
// its folders, names no folder and no variable with text in any pack, and
// does not run through a variable with text (which would become a folder)
// other than the folders of the path being added.
bool TfrBrowser::FolderTargetUsable(const std::string& target, const std::string& former,
                                    const std::string& path) const {
    // Checks run from cheap to costly: the path's own form, then its relation to the former
    // variable, then every pack.
    if (!ValidPath(*FTree, target))
        return false;
    // Upper-cased ASCII copies make the prefix tests case-blind. With former "A_B", targets "A_B"
    // and "A" are refused, since "A" is a folder of the former variable.
    const std::string t = platform::UpperCaseAscii(target), f = platform::UpperCaseAscii(former);
    if (t == f || (f.size() > t.size() && f.compare(0, t.size(), t) == 0 && f[t.size()] == '_'))
        return false;
    if (!FPacks)
        return true;
    // The folders of the path being added lose their texts to this add anyway.
    const std::string p = platform::UpperCaseAscii(path);
    // True when prefix names a folder of the path being added: with path "X_Y_Z", "X" and "X_Y"
    // qualify, "X_Q" does not.
    auto onPath = [&p](const std::string& prefix) {
        const std::string u = platform::UpperCaseAscii(prefix);
        return p.size() > u.size() && p.compare(0, u.size(), u) == 0 && p[u.size()] == '_';
    };
    // Prefixes of the target other than itself are its would-be folders.
    const auto names = TTree::SplitPath(target, '_');
    for (int i = 0; i < FPacks->GetPackCount(); ++i) {
        // In any pack, a target that is already a folder or already holds text would lose that or
        // mix texts.
        if (const TXMLTreeItem* item = PackItem(i, target))
            if (item->GetCount() > 0 || !item->GetText().empty())
                return false;
        std::string prefix;
        // A folder of the target that holds text would have to give it up; that is allowed only
        // when the add is already turning that folder into a folder.
        for (std::size_t n = 0; n + 1 < names.size(); ++n) {
            prefix += (n ? "_" : "") + names[n];
            if (const TXMLTreeItem* item = PackItem(i, prefix))
                if (!item->GetText().empty() && !onPath(prefix))
                    return false;
        }
    }
    return true;
}

// Step one of adding below a former variable: every folder of the new path
// that still has a text in some pack turns into a folder, so its text has to
// go to a variable. Asks for each, from the nearest up; false when the
// translator cancels (then nothing at all is changed).
bool TfrBrowser::AskFolderTargets(const std::string& path, std::vector<std::string>& targets,
                                  std::vector<std::string>& formerVariables) {
    // Without packs no text can be displaced.
    if (!FPacks)
        return true;
    const auto names = TTree::SplitPath(path, '_');
    // A one-part path has no folders to convert.
    if (names.size() < 2)
        return true;
    // The proposal: a new variable beside the one being added.
    std::string parentPath;
    for (std::size_t n = 0; n + 1 < names.size(); ++n)
        parentPath += (n ? "_" : "") + names[n];
    const TTree* parent = FTree->GetItem_F(parentPath);
    std::string proposal;
    // The proposal is the first sNewItem plus a number, counting from 1, that differs from the new
    // variable's last name and from every child of its parent. With children named sNewItem
    // followed by 1 and 2, it is sNewItem followed by 3.
    for (unsigned long n = 1;; ++n) {
        proposal = std::string(sNewItem) + std::to_string(n);
        if (!platform::SameTextAscii(proposal, names.back()) &&
            !(parent && parent->FindChild(proposal)))
            break;
    }
    proposal = parentPath + "_" + proposal;

    // depth counts the parts of each folder path, from the deepest up to 1; the loop stops by the
    // break at depth 1 because depth is unsigned and cannot pass below zero.
    for (std::size_t depth = names.size() - 1; depth >= 1; --depth) {
        std::string former;
        for (std::size_t n = 0; n < depth; ++n)
            former += (n ? "_" : "") + names[n];
        // A folder counts as a former variable if any pack gives it a text.
        bool hasText = false;
        for (int i = 0; i < FPacks->GetPackCount() && !hasText; ++i)
            if (const TXMLTreeItem* item = PackItem(i, former))
                hasText = !item->GetText().empty();
        if (hasText) {
            QString value = QString::fromStdString(proposal);
            for (;;) {
                // Asks until a usable name is entered. Cancel, or an entry that trims to nothing,
                // aborts the whole add with nothing changed yet.
                if (!host::HostUI().InputBox(sChooseFolderCaption(),
                                             Fill(sChooseFolderPrompt, {former}), value))
                    return false;
                const std::string entered = value.trimmed().toStdString();
                if (entered.empty())
                    return false; // an empty entry counts as Cancel
                // Two former variables may not send their texts to the same target, compared
                // case-blind; the shared default proposal is refused the second time and the user
                // must edit it.
                bool clash = !FolderTargetUsable(entered, former, path);
                for (const auto& t : targets)
                    clash = clash || platform::SameTextAscii(t, entered);
                if (!clash) {
                    formerVariables.push_back(former);
                    targets.push_back(entered);
                    break;
                }
                host::HostUI().ShowError(Fill(sFolderTargetRefused, {entered}));
            }
        }
        // Each former variable's name is pushed in the same order as its target, so formers[t] and
        // targets[t] stay paired.
        if (depth == 1)
            break;
    }
    return true;
}

// Adds a variable, first moving the texts of former variables on its path to the chosen targets.
// Those targets are then added by recursive calls that share the outer undo step.
void TfrBrowser::AddVarInner(const std::string& path) {
    if (VarExists(path) || !ValidPath(*FTree, path))
        return;
    std::vector<std::string> targets, formers;
    // A cancel in the prompts leaves packs, tree and view untouched.
    if (!AskFolderTargets(path, targets, formers))
        return;
    // The texts of the former variables move, in every pack that holds them.
    const bool outer = !FAdding;
    std::optional<TSetChange> step;
    if (outer) {
        std::vector<std::string> paths = formers;
        paths.insert(paths.end(), targets.begin(), targets.end());
        // The step is given the path list before anything changes; SetExtra re-adds the path when
        // the step is redone.
        step.emplace(FPacks, Fill(sUndoAddVar, {path}), paths);
        step->SetFocus(path, path);
        step->SetExtra([this, path](bool redo) {
            if (redo)
                AddVar(path);
        });
    }
    // Set before the texts move, so the recursive AddVarInner calls below see it and open no step
    // of their own.
    FAdding = true;
    if (FPacks)
        for (std::size_t t = 0; t < targets.size(); ++t)
            for (int i = 0; i < FPacks->GetPackCount(); ++i) {
                TXMLTreeItem* from = PackItem(i, formers[t]);
                if (!from)
                    continue;
                TXMLTreeItem* pack = FPacks->GetPack(i);
                TXMLTreeItem* to;
                {
                    // AddGlobalItem creates the target and any missing folders; the
                    // TUnderscorePaths object lives only for this call.
                    const TUnderscorePaths sep(pack);
                    to = static_cast<TXMLTreeItem*>(pack->AddGlobalItem(targets[t]));
                }
                // The target gets the text in each pack where the former variable exists, even an
                // empty one; the former text is then cleared so it can become a folder.
                to->SetText(from->GetText());
                if (!from->GetText().empty())
                    from->SetText(std::u16string());
            }

    // Taken before the add, since a new child shifts the positions the combos address.
    const std::vector<TTree*> chosen = ChosenItems();
    TTree* view = ViewFolder();
    // Creates the new variable and any missing folders in the browse tree.
    TTree* item = FTree->AddGlobalItem(path);
    // The nodes from the view's folder down to the new variable.
    if (view && item->IsInSubtreeOf(view) && item != view) {
        // The new item and its ancestors up to, but not including, the view's folder; rows are
        // only made when that folder is an ancestor, so items outside the view get none.
        std::vector<TTree*> chain;
        for (TTree* n = item; n != view; n = n->GetParent())
            chain.push_back(n);
        QTreeWidgetItem* parentNode = nullptr;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            // Walks top-down: existing rows are reused as parents, and missing ones are made and
            // inserted in sorted place under the last one.
            const auto found = FNodes.find(*it);
            if (found != FNodes.end()) {
                parentNode = found->second;
                continue;
            }
            QTreeWidgetItem* node = MakeNode(*it);
            InsertSorted(parentNode, node);
            parentNode = node;
        }
    }
    // The combos are re-listed; the view keeps its rows since they were patched above.
    ResyncCombos(chosen, false);
    // Each target becomes a browse variable; it already holds the moved text in the packs.
    for (const auto& t : targets)
        AddVarInner(t);
    // Only the outermost call clears the flag, so later top-level adds open their own steps again.
    if (outer)
        FAdding = false;
}

// --- Deleting ----------------------------------------------------------------

void TfrBrowser::DeleteSelected(QTreeWidgetItem* node) {
    // With no row given, the current row is deleted; without one nothing happens.
    if (!node)
        node = FView->currentItem();
    if (node)
        DeleteVar(PathOf(node));
}

// Deletes a variable or a whole folder, after confirmation, from the browse tree, every pack that
// has it and the view, in one undo step.
void TfrBrowser::DeleteVar(const std::string& path) {
    TTree* item = Lookup(*FTree, path);
    if (!item)
        return;
    const std::string full = item->GetFullName();
    // Anything but Yes cancels before any change.
    if (host::HostUI().Ask(host::TMsgKind::Confirmation, Fill(sDeleteVarQ, {full}),
                           host::TMsgButtons::YesNo) != host::TMsgResult::Yes)
        return;
    // The undo step exists for the rest of the function, so every removal below belongs to it.
    TSetChange step(FPacks, Fill(sUndoDeleteVar, {full}), {full});
    std::vector<TTree*> chosen = ChosenItems();
    // If a combo choice lies inside the deleted subtree, the chain is cut there and the view must
    // be rebuilt, since it showed part of what is deleted.
    bool cut = false;
    for (std::size_t k = 0; k < chosen.size() && !cut; ++k)
        if (chosen[k]->IsInSubtreeOf(item)) {
            chosen.resize(k);
            cut = true;
        }
    // The item may have no row when it lies outside the view, for example a folder chosen in the
    // combos.
    if (const auto it = FNodes.find(item); it != FNodes.end()) {
        QTreeWidgetItem* node = it->second;
        // The row above becomes current before the row goes, and is reported once, so the editor
        // never points at a deleted variable.
        SelectNode(FView->itemAbove(node));
        ReportSelection();
        ForgetNodes(node);
        FView->blockSignals(true);
        // Deleting the row removes its child rows too; FNodes already forgot them.
        delete node;
        FView->blockSignals(false);
    }
    // The item is deleted only after its rows are gone, because the rows hold its pointer.
    item->Delete();
    delete item;
    // The same full path is removed from every pack, ticked or not.
    if (FPacks)
        for (int i = 0; i < FPacks->GetPackCount(); ++i)
            if (TXMLTreeItem* p = PackItem(i, full)) {
                p->Delete();
                delete p;
            }
    // Rebuilds the view only when a chosen folder was cut.
    ResyncCombos(chosen, cut);
}

// --- Renaming ----------------------------------------------------------------

void TfrBrowser::StartRename(QTreeWidgetItem* node) {
    // The current row is renamed when none is given; rows without an item are ignored.
    if (!node)
        node = FView->currentItem();
    if (!node || !ItemOf(node))
        return;
    FView->scrollToItem(node);
    FRenaming = node;
    const QRect r = FView->visualItemRect(node);
    // Sized to the name plus two extra characters' width, and 8 pixels more, so a few letters can
    // be typed before the text scrolls.
    const int width = FView->fontMetrics().horizontalAdvance(node->text(0) + QStringLiteral("W."));
    FRenameEdit->setGeometry(r.x(), r.y(), width + 8, r.height());
    FRenameEdit->setFont(FView->font());
    FRenameEdit->setText(node->text(0));
    FRenameEdit->show();
    FRenameEdit->setFocus();
    FRenameEdit->selectAll();
}

void TfrBrowser::CancelRename() {
    FRenaming = nullptr;
    FRenameEdit->hide();
}

// Ends a rename begun by StartRename. The name must be acceptable in the browse tree and in every
// pack holding the variable before any of them changes.
void TfrBrowser::FinishRename() {
    QTreeWidgetItem* node = FRenaming;
    TTree* item = ItemOf(node);
    // Hiding the edit leaves its text in place, so it is still read after this.
    CancelRename();
    FView->setFocus();
    if (!item)
        return;
    // The text is taken as typed; eventFilter already limited what could be entered.
    const std::string name = FRenameEdit->text().toStdString();
    const std::string old = item->GetFullName();
    // Every pack, ticked or not, is renamed with the browse item.
    std::vector<TXMLTreeItem*> inPacks;
    if (FPacks)
        for (int i = 0; i < FPacks->GetPackCount(); ++i)
            if (TXMLTreeItem* p = PackItem(i, old))
                inPacks.push_back(p);
    // Every check first, so that a refusal renames nothing anywhere.
    bool ok = CanName(item, name);
    for (const TXMLTreeItem* p : inPacks)
        ok = ok && CanName(p, name);
    if (!ok) {
        host::HostUI().ShowError(sBadItemName());
        return;
    }
    // The old path minus the last name, separator included: with old "A_B" and new name "C",
    // parent is "A_" and the new path "A_C".
    const std::string parent = old.substr(0, old.size() - item->GetName().size());
    // The step records both paths, so undo can restore the old name everywhere.
    TSetChange step(FPacks, Fill(sUndoRenameVar, {old, parent + name}), {old, parent + name});
    step.SetFocus(old, parent + name);
    const std::vector<TTree*> chosen = ChosenItems();
    // The packs are renamed before the browse item, while the item's old full name still matches
    // theirs.
    for (TXMLTreeItem* p : inPacks)
        p->SetName(name);
    item->SetName(name);
    // Only the row's text changes; it stays in the position it had among its siblings.
    node->setText(0, QString::fromStdString(name));
    // The combos list names, and a renamed folder may be one of the choices.
    ResyncCombos(chosen, false);
    ReportSelection();
}

// Handles F2 on the tree, which starts a rename, and all input to the rename field.
bool TfrBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FView && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F2) {
            StartRename();
            return true;
        }
    }
    if (watched != FRenameEdit)
        return QWidget::eventFilter(watched, event);
    // Clicking elsewhere drops the rename rather than committing it; the event still passes on.
    if (event->type() == QEvent::FocusOut && FRenameEdit->isVisible()) {
        CancelRename();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter commits and Escape cancels, both returning focus to the tree; Backspace edits
    // normally.
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        FinishRename();
        return true;
    case Qt::Key_Escape:
        CancelRename();
        FView->setFocus();
        return true;
    case Qt::Key_Backspace:
        return false;
    default:
        break;
    }
    // Keys that type no printable character, such as cursor keys, reach the field unchanged.
    const QString text = key->text();
    if (text.isEmpty() || !text[0].isPrint())
        return false; // cursor keys and the like
    const char16_t c = text[0].unicode();
    // ASCII letters are inserted here, upper-cased unless KeepNameCase says names keep their case;
    // returning true stops the field from inserting the key itself.
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
        // Only the first character of the key text is inserted.
        FRenameEdit->insert(KeepNameCase(FTree.get()) ? text.left(1) : text.left(1).toUpper());
        return true;
    }
    // Digits and '-' go in as typed; every other character is dropped.
    return !((c >= u'0' && c <= u'9') || c == u'-') || text.size() != 1;
}

// --- Drag and drop -----------------------------------------------------------

void TfrBrowser::DragStarted(QTreeWidgetItem* node) {
    // Rows without an item cannot be dragged, and FDragNode stays unset.
    if (!node || !ItemOf(node))
        return;
    // From now on ReportSelection stays quiet until DragEnded or DragDropped.
    FDragNode = node;
    FLastEntered = nullptr;
    FScrollTimer->start();
}

// Called for every move of a drag: records the pointer, restarts the expand timer when the row
// under it changes, and accepts only rows outside the dragged subtree.
bool TfrBrowser::DragOver(QTreeWidgetItem* target, const QPoint& pos) {
    *FDragPos = pos;
    const TTree* dragged = ItemOf(FDragNode);
    const TTree* item = ItemOf(target);
    // Hovering on the same row does not restart the 700 ms timer, so resting on a row eventually
    // toggles it.
    if (target != FLastEntered) {
        FLastEntered = target;
        FExpandTag = target;
        FExpandTimer->start();
    }
    // Empty space and the dragged subtree are refused; whether the drop is allowed in the end is
    // decided again by DragDropped.
    if (!dragged || !item || item->IsInSubtreeOf(dragged))
        return false;
    FView->setCurrentItem(target); // not reported while dragging
    return true;
}

// Toggles the remembered row only if the pointer is still over it when the timer fires.
void TfrBrowser::tmrExpandTimer() {
    FExpandTimer->stop();
    if (!FExpandTag || FView->itemAt(*FDragPos) != FExpandTag)
        return;
    FExpandTag->setExpanded(!FExpandTag->isExpanded());
}

// Uses the live cursor position, since no drag-move event arrives while the pointer rests outside
// the view.
void TfrBrowser::tmrScrollerTimer() {
    ScrollForPointer(FView->viewport()->mapFromGlobal(QCursor::pos()).y());
}

// 15 pixels a row, as the original assumed.
void TfrBrowser::ScrollForPointer(int y) {
    // Rows are taken as 15 pixels high. Above the viewport, the view scrolls up by one step plus
    // one per full 15 pixels: at y = -20 that is 20 / 15 + 1 = 2.
    if (y < 0) {
        QTreeWidgetItem* top = FView->itemAt(0, 0);
        if (top && FView->itemAbove(top)) {
            QScrollBar* bar = FView->verticalScrollBar();
            // The scroll only happens while a row above the first visible one exists.
            bar->setValue(bar->value() - (-y / 15 + 1));
        }
    } else if (y > FView->viewport()->height()) {
        // Below the viewport, the current row moves down the same way: with a 300-pixel viewport
        // and y = 340, 40 / 15 + 1 = 3 rows; scrollToItem then brings it into sight.
        QTreeWidgetItem* node = FView->currentItem();
        // The walk stops early at the last visible row, since itemBelow gives null there.
        for (int n = (y - FView->viewport()->height()) / 15 + 1; n > 0 && node; --n)
            if (QTreeWidgetItem* below = FView->itemBelow(node))
                node = below;
        if (node) {
            FView->setCurrentItem(node);
            FView->scrollToItem(node);
        }
    }
}

// Ends a drag that did not move anything: stops both timers and reports the row left current by
// DragOver.
void TfrBrowser::DragEnded() {
    FExpandTimer->stop();
    FScrollTimer->stop();
    // Reports only if a drag was in progress, so a second call does nothing.
    if (FDragNode) {
        FDragNode = nullptr;
        ReportSelection();
    }
}

// A move must lose nothing: no item of the dragged one's name may wait in
// the target folder (in the browse tree or in a pack that takes the move),
// and a target that is a variable with a text would stop holding it.
bool TfrBrowser::MoveRefused(TTree* dragged, TTree* target) {
    // Checks the browse tree, then each ticked pack that holds the dragged item, for a child of
    // the same name under the target, and for a target that holds text.
    const std::string name = dragged->GetName();
    const std::string targetPath = target->GetFullName();
    // FindChild is the same lookup SetName's rule uses, so the match ignores case (see CanName).
    bool clash = target->FindChild(name) != nullptr;
    std::string textHolder;
    // Unticked packs, and packs without the dragged item, do not take part in the move and are not
    // checked.
    if (FPacks)
        for (int i = 0; i < FPacks->GetPackCount(); ++i) {
            if (!FPacks->IsPackChecked(i) || !PackItem(i, dragged->GetFullName()))
                continue;
            const TXMLTreeItem* t = PackItem(i, targetPath);
            if (!t)
                continue;
            clash = clash || t->FindChild(name) != nullptr;
            if (t->GetCount() == 0 && !t->GetText().empty())
                textHolder = targetPath;
        }
    // A name clash is reported first; one error is shown even when both problems apply.
    if (clash) {
        host::HostUI().ShowError(Fill(sMoveNameClash, {targetPath, name}));
        return true;
    }
    // textHolder holds the target's path when any ticked pack gives the target a text.
    if (!textHolder.empty()) {
        host::HostUI().ShowError(Fill(sMoveIntoText, {textHolder}));
        return true;
    }
    return false;
}

// Completes a drag dropped on a row: after the checks and a confirmation, it moves the item in the
// ticked packs, the browse tree and the view in one undo step.
void TfrBrowser::DragDropped(QTreeWidgetItem* target) {
    FExpandTimer->stop();
    FScrollTimer->stop();
    QTreeWidgetItem* node = FDragNode;
    TTree* dragged = ItemOf(node);
    TTree* to = ItemOf(target);
    // Refused: no target, a target inside the dragged subtree, a drop onto the current parent
    // (nothing to move), or a clash or text found by MoveRefused.
    if (!dragged || !to || to->IsInSubtreeOf(dragged) || dragged->GetParent() == to ||
        MoveRefused(dragged, to)) {
        DragEnded();
        return;
    }
    const std::string oldPath = dragged->GetFullName();
    const std::string targetPath = to->GetFullName();
    // The question shows the old path and the new one, target path joined by '_' with the dragged
    // name; anything but Ok cancels.
    if (host::HostUI().Ask(host::TMsgKind::Confirmation,
                           Fill(sMoveQ, {oldPath, targetPath + "_" + dragged->GetName()}),
                           host::TMsgButtons::OkCancel) != host::TMsgResult::Ok) {
        DragEnded();
        return;
    }
    // When the wizard opens on its own, the old and new names of the moved variables are collected
    // for it.
    const bool wizard = CNWizardAutoOpen();
    TVarNames pairs;
    // Collects in one fixed order, the dragged item first and then its descendants through
    // ForEach: first pass appends old names, second fills ToName by the same index after the move.
    auto collect = [&](bool fromNames) {
        std::size_t n = 0;
        auto take = [&](const TTree* t) {
            if (fromNames)
                pairs.push_back({t->GetFullName(), {}});
            else
                pairs[n++].ToName = t->GetFullName();
        };
        take(dragged);
        dragged->ForEach([&](TTree* t) { take(t); });
    };
    if (wizard)
        collect(true);

    // A combo choice inside the dragged subtree will no longer be where the combos say, so the
    // chain is cut at it.
    std::vector<TTree*> chosen = ChosenItems();
    for (std::size_t k = 0; k < chosen.size(); ++k)
        if (chosen[k]->IsInSubtreeOf(dragged)) {
            chosen.resize(k);
            break;
        }
    // The dragged item keeps its name, so only its parent part changes.
    const std::string newPath = targetPath + "_" + dragged->GetName();
    // The step covers the old and new paths and lasts until the function returns.
    TSetChange step(FPacks, Fill(sUndoMoveVar, {oldPath, newPath}), {oldPath, newPath});
    step.SetFocus(oldPath, newPath);
    // The packs first, while the old path still names the item.
    if (FPacks)
        for (int i = 0; i < FPacks->GetPackCount(); ++i) {
            // Only ticked packs move; in the others the variable stays where it was.
            if (!FPacks->IsPackChecked(i))
                continue;
            TXMLTreeItem* from = PackItem(i, oldPath);
            TXMLTreeItem* into = PackItem(i, targetPath);
            if (from && into)
                from->MoveTo(into);
        }
    // The browse tree moves after the packs; the view row is then moved by hand rather than
    // rebuilt.
    dragged->MoveTo(to);
    // Signals are blocked so taking the row out does not report a selection change mid-move.
    FView->blockSignals(true);
    if (QTreeWidgetItem* parent = node->parent())
        parent->removeChild(node);
    else
        FView->takeTopLevelItem(FView->indexOfTopLevelItem(node));
    // The row and its subtree join the target and take their sorted place there.
    target->addChild(node);
    SortChildren(target);
    FView->blockSignals(false);
    // The second pass runs now, while the moved items' full names are the new ones.
    if (wizard) {
        collect(false);
        if (FShowWizard)
            FShowWizard(pairs);
    }
    // Cleared before ResyncCombos and the selection below, so ReportSelection is no longer
    // suppressed.
    FDragNode = nullptr;
    FExpandTimer->stop();
    FScrollTimer->stop();
    // The view is not rebuilt; the row was moved by hand above.
    ResyncCombos(chosen, false);
    if (const auto it = FNodes.find(dragged); it != FNodes.end()) {
        FView->setCurrentItem(it->second);
        FView->scrollToItem(it->second);
    }
    ReportSelection();
}

// --- Double click ------------------------------------------------------------

// A variable two levels deep or more narrows the view to its own folder;
// double-clicking it again, now at the top of the view, shows everything.
void TfrBrowser::DoubleClicked(QTreeWidgetItem* node) {
    // Acts only on the current row, a variable (no children) whose GetLevel is above 1.
    TTree* item = ItemOf(node);
    // The item may have no row when it lies outside the view; then it is not re-selected.
    if (!item || node != FView->currentItem() || item->GetCount() > 0 || item->GetLevel() <= 1)
        return;
    // Still nested in the view: the combos choose each ancestor below the root, top-down, so the
    // view shows the variable's own folder and the variable becomes a top-level row there.
    if (node->parent()) {
        std::vector<TTree*> ancestors;
        // For "A_B_C" the chain is [A, B]; the root is left out since the combos start below it.
        for (TTree* a = item->GetParent(); a && a->GetParent(); a = a->GetParent())
            ancestors.insert(ancestors.begin(), a);
        ResyncCombos(ancestors, true);
    } else {
        // Already at the top of the view: all combos go back to "show all" and the whole tree is
        // shown.
        ResyncCombos({}, true);
    }
    if (const auto it = FNodes.find(item); it != FNodes.end()) {
        FView->setCurrentItem(it->second);
        FView->scrollToItem(it->second);
    }
}

// --- Synchronisation ---------------------------------------------------------

void TfrBrowser::SynchronizePacks() {
    // Nothing to do without packs or with an empty browse tree.
    if (!FPacks || FTree->GetCount() == 0 || FPacks->GetPackCount() == 0)
        return;
    std::vector<std::string> header;
    // The rows offered in the dialog are indexed like the packs, so ticks[r] and the chosen model
    // index address pack r.
    const std::vector<std::string> rows = FPacks->GetPackList(header, false);
    int model = -1;
    std::vector<bool> ticks;
    // The user picks one model and ticks recipients; closing the dialog with a false result
    // cancels.
    if (!SelectModelAndTargets(sSyncCaption(), sSyncPrompt(), rows, model, ticks, header))
        return;
    const TXMLTreeItem* from = FPacks->GetPack(model);
    if (!from)
        return;
    // The model is never its own recipient, even if ticked.
    std::vector<TXMLTreeItem*> recipients;
    for (std::size_t r = 0; r < ticks.size(); ++r)
        if (ticks[r] && static_cast<int>(r) != model)
            if (TXMLTreeItem* p = FPacks->GetPack(static_cast<int>(r)))
                recipients.push_back(p);
    // created is filled per recipient, in the order of recipients, with the items copied into it.
    std::vector<std::vector<TTree*>> created;
    int copied = 0, marked = 0;
    {
        // One step: the copies and the review marks they get.
        TSyncChange step(FPacks, sUndoSync(), recipients);
        // Copies the model's texts into the recipients as SynchronizeFromModel decides, reporting
        // what it created.
        SynchronizeFromModel(*from, recipients, &created);
        // The copied count is the sum over recipients, so one variable copied into two packs
        // counts twice.
        for (const auto& leaves : created)
            copied += static_cast<int>(leaves.size());
        // Marking is optional; when it is done, the marks are recorded in the same step as the
        // copies.
        if (SyncMarksForReview())
            marked = MarkSynchronized(recipients, created, &step);
    }
    // The undo step's scope has closed before the memo refresh and the summary.
    if (FVarMemo)
        FVarMemo->Refresh();
    host::HostUI().ShowMessage(
        Fill(sSyncSummary, {std::to_string(copied), std::to_string(marked)}));
}

// The copies hold the model's texts, not translations: each is marked for
// review in the language that received it, all in one write of the flags.
int TfrBrowser::MarkSynchronized(const std::vector<TXMLTreeItem*>& recipients,
                                 const std::vector<std::vector<TTree*>>& created,
                                 TSyncChange* step) {
    // Collects (pack, path) pairs for every created item, all written in one call at the end.
    std::vector<std::pair<std::string, std::string>> marks;
    // recipients and created are read by the same index; any excess in either is ignored.
    for (std::size_t r = 0; r < recipients.size() && r < created.size(); ++r) {
        if (created[r].empty())
            continue;
        // The pack is identified by the name taken from its file, the same kind of name the flags
        // use elsewhere.
        const std::string pack = ExtractFilePackName_(recipients[r]->GetFileName());
        // Full names are read while a TUnderscorePaths object over the recipient exists.
        const TUnderscorePaths sep(recipients[r]);
        for (const TTree* item : created[r])
            marks.emplace_back(pack, item->GetFullName());
    }
    // The step records the marks so undoing the synchronisation can take them back too.
    if (step)
        step->AddMarks(marks);
    // Returns how many marks were written, or 0 if the flags file could not be written.
    return SetNeedToChangeMany(marks) ? static_cast<int>(marks.size()) : 0;
}

// Writes many review marks in a single update of the flags file.
bool TfrBrowser::SetNeedToChangeMany(
    const std::vector<std::pair<std::string, std::string>>& packPaths) {
    // On failure the error names the file; the view is then not repainted.
    const std::string file = ReviewFlagsFileName();
    if (!FFlags.SetMany(file, packPaths)) {
        host::HostUI().ShowError(Fill(sCannotWriteFlags, {file}));
        return false;
    }
    // Repaints so newly marked rows turn red.
    FView->viewport()->update();
    return true;
}

} // namespace lx::editor
