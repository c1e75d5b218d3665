#include "uSearch.h"

#include "editor/uGetSelection.h"
#include "editor/uNavigation.h"
#include "editor/uPackCache.h"
#include "editor/uReviewFlags.h"
#include "editor/uUndo.h"
#include "editor/uUnionTree.h"
#include "editor/uVars.h"
#include "engine/uConsistency.h"
#include "engine/uFindStrUtilsPro.h"
#include "platform/CodePage.h"
#include "platform/Text.h"
#include "runtime/host/uHostUI.h"
#include "runtime/uResourceString.h"
#include "uVarMemo.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <tuple>
#include <unordered_map>

namespace lx::editor {

LX_RESOURCESTRING(sSearchStart, "Поиск");
LX_RESOURCESTRING(sSearchStop, "Остановить");
LX_RESOURCESTRING(sSearchFound, "Найдено: %s");
LX_RESOURCESTRING(sSearchDone, "Найдено: %s (просмотрены все переменные: %s)");
LX_RESOURCESTRING(sSearchStopped, "Поиск остановлен: найдено %s, просмотрено %s из %s");
LX_RESOURCESTRING(sResultsMenu, "Найденные");
LX_RESOURCESTRING(sResultsSelectAll, "Выделить все");
LX_RESOURCESTRING(sResultsMark, "Пометить...");
LX_RESOURCESTRING(sResultsDelete, "Удалить...");
LX_RESOURCESTRING(sResultsMarkCaption, "Пометить для проверки");
LX_RESOURCESTRING(sResultsMarkPrompt,
                  "   Выберите языки, в которых выделенные переменные (%s) требуют проверки");
LX_RESOURCESTRING(sResultsDeleteQ,
                  "   Удалить выделенные переменные (%s) во всех языках, отмеченных и нет?");
LX_RESOURCESTRING(sResultsCannotMark, "   Не удалось записать пометки в файл [%s].");

namespace {

// The names from the root down to an item, upper case, each ended by a
// character no name holds: the same key for an item of any tree, whatever
// its separator.
std::string PathKey(const TTree* item) {
    std::vector<const std::string*> names;
    for (; item && item->GetParent(); item = item->GetParent())
        names.push_back(&item->GetName());
    std::string key;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        key += platform::UpperCaseAscii(**it);
        key += '\x01';
    }
    return key;
}

// The item a lookup by its own path finds: each name the first of its kind
// among its siblings (a later sibling of the same name is never looked up).
bool FoundByPath(const TTree* item) {
    for (; item && item->GetParent(); item = item->GetParent())
        if (item->GetParent()->FindChild(item->GetName()) != item)
            return false;
    return true;
}

// One walk over each pack, by whichever thread takes it: the items whose
// text holds the search text (any pack, ticked or not), and whether a ticked
// pack has the structure of the first ticked one (the same child counts, and
// names equal ignoring the case of a-z, position by position). Such a pack
// adds nothing to the union the first one starts, so only the others need
// merging; in a working folder of one structure that leaves a single pack.
class TPackScan {
public:
    TPackScan(const TSearchInput& input, const TFoldedFinder& text, const std::atomic<bool>& stop)
        : FInput(input), FText(text), FStop(stop), FHits(input.Packs.size()),
          FSame(input.Packs.size(), 0) {
        for (std::size_t p = 0; p < input.Packs.size() && FFirst < 0; ++p)
            if (input.Ticked[p] && input.Packs[p])
                FFirst = static_cast<int>(p);
    }

    void Work() {
        for (std::size_t p = FNext++; p < FInput.Packs.size(); p = FNext++) {
            const TXMLTreeItem* pack = FInput.Packs[p];
            const bool ticked = FInput.Ticked[p];
            if (!pack || (!ticked && FText.Folded().empty()))
                continue;
            const bool later = ticked && static_cast<int>(p) != FFirst;
            const bool same = Walk(*pack, later ? FInput.Packs[FFirst] : nullptr, FHits[p]);
            FSame[p] = later && same && !FStop;
        }
    }

    /// The ticked packs to merge, in order: the first, and those of another structure.
    std::vector<const TTree*> ToMerge() const {
        std::vector<const TTree*> packs;
        for (std::size_t p = 0; p < FInput.Packs.size(); ++p)
            if (FInput.Ticked[p] && FInput.Packs[p] && !FSame[p])
                packs.push_back(FInput.Packs[p]);
        return packs;
    }
    /// Marks the items of `order` whose path some hit's lookup gives.
    std::vector<char> Mark(const TUnionOrder& order) const {
        std::vector<char> marks(order.Items.size(), 0);
        std::unordered_map<std::string, std::vector<int>> byKey;
        for (std::size_t k = 0; k < order.Items.size(); ++k)
            byKey[PathKey(order.Items[k])].push_back(static_cast<int>(k));
        for (const auto& hits : FHits)
            for (const TTree* n : hits)
                if (FoundByPath(n))
                    if (const auto it = byKey.find(PathKey(n)); it != byKey.end())
                        for (int k : it->second)
                            marks[static_cast<std::size_t>(k)] = 1;
        return marks;
    }

private:
    // Walks `pack` in global-index order, gathering the hits; true when
    // `first` (null: nothing to compare) has the same structure, or the walk
    // stopped before finding a difference.
    bool Walk(const TTree& pack, const TTree* first, std::vector<const TTree*>& hits) const {
        constexpr int kAhead = 8;
        struct TFrame {
            const TTree* Node;
            const TTree* Peer; // the same position in `first`
            int Next;
        };
        const bool text = !FText.Folded().empty();
        bool same = !first || first->GetCount() == pack.GetCount();
        std::vector<TFrame> stack{{&pack, same ? first : nullptr, 0}};
        while (!stack.empty()) {
            TFrame& top = stack.back();
            if (top.Next >= top.Node->GetCount()) {
                stack.pop_back();
                continue;
            }
            if (FStop)
                break;
            const int j = top.Next++;
            const TTree* child = top.Node->GetItem_(j);
            // The walk waits on memory rather than on work: the siblings to
            // come are fetched ahead, each one's text a little later.
            if (j + kAhead < top.Node->GetCount()) {
                __builtin_prefetch(top.Node->GetItem_(j + kAhead));
                if (top.Peer && j + kAhead < top.Peer->GetCount())
                    __builtin_prefetch(top.Peer->GetItem_(j + kAhead));
            }
            if (text && j + kAhead / 2 < top.Node->GetCount())
                __builtin_prefetch(
                    static_cast<const TXMLTreeItem*>(top.Node->GetItem_(j + kAhead / 2))
                        ->GetText()
                        .data());
            const TTree* peer = nullptr;
            if (same && top.Peer) {
                peer = top.Peer->GetItem_(j);
                if (peer->GetCount() != child->GetCount() ||
                    !platform::SameTextAscii(peer->GetName(), child->GetName())) {
                    same = false;
                    peer = nullptr;
                    if (!text)
                        break;
                }
            }
            if (text && FText.In(static_cast<const TXMLTreeItem*>(child)->GetText()))
                hits.push_back(child);
            if (child->GetCount() > 0)
                stack.push_back({child, peer, 0});
        }
        return same;
    }

    const TSearchInput& FInput;
    const TFoldedFinder& FText;
    const std::atomic<bool>& FStop;
    int FFirst = -1;
    std::atomic<std::size_t> FNext{0};
    std::vector<std::vector<const TTree*>> FHits;
    std::vector<char> FSame;
};

// Where the search takes its packs from: the first ticked packs' union, the
// packs whose items each variable needs, and those items block by block.
struct TWalk {
    const TSearchInput& Input;
    const TSearchCriteria& Criteria;
    TUnionOrder Order;
    TFoldedFinder Name;
    bool HasText;                     // a text criterion that filters
    std::vector<std::size_t> Missing; // packs a type 2 result lacks a variable in (any of them)
    std::vector<std::size_t> Needed;  // packs whose items are looked up
    std::vector<std::pair<int, int>> Blocks; // whole subtrees of the root's children
    std::vector<char> TextHits; // per item of the union: some pack's text holds the text

    TWalk(const TSearchInput& input, const TSearchCriteria& c, const TTree& unionTree, bool hasText)
        : Input(input), Criteria(c), Order(unionTree),
          Name(c.InName ? platform::FoldCaseUtf8(c.NameText) : std::u16string()), HasText(hasText) {
        const std::size_t packs = input.Packs.size();
        std::vector<bool> needed(packs, false);
        if (c.Type == 2)
            for (std::size_t i = 0; i < packs; ++i)
                if (c.Scope == kScopeAll || (c.Scope == kScopeTicked && input.Ticked[i]) ||
                    c.Scope == static_cast<int>(i)) {
                    Missing.push_back(i);
                    needed[i] = true;
                }
        if (c.Type == 3 && input.Model >= 0 && static_cast<std::size_t>(input.Model) < packs)
            for (std::size_t i = 0; i < packs; ++i)
                needed[i] = needed[i] || input.Ticked[i] || static_cast<int>(i) == input.Model;
        for (std::size_t i = 0; i < packs; ++i)
            if (needed[i])
                Needed.push_back(i);
        const int count = static_cast<int>(Order.Items.size());
        for (int first = 0; first < count;) {
            int last = first + 1;
            while (last < count && Order.Parent[static_cast<std::size_t>(last)] >= 0)
                ++last;
            Blocks.emplace_back(first, last);
            first = last;
        }
    }

    // The results of one block: their positions in the union's order and paths.
    void Run(std::size_t block, TChildFinder& finder, std::vector<int>& hits,
             std::vector<std::string>& paths, const std::atomic<bool>& stop) const {
        const auto [first, last] = Blocks[block];
        const std::size_t packs = Input.Packs.size();
        // matched[p] holds pack p's items of the block (empty: not needed).
        std::vector<std::vector<const TTree*>> matched(packs);
        for (std::size_t p : Needed) {
            if (stop)
                return;
            if (Input.Packs[p])
                MatchItems(Order, first, last, *Input.Packs[p], finder, matched[p]);
            else
                matched[p].assign(static_cast<std::size_t>(last - first), nullptr);
        }
        auto item = [&](std::size_t p, int k) -> const TXMLTreeItem* {
            return static_cast<const TXMLTreeItem*>(
                matched[p][static_cast<std::size_t>(k - first)]);
        };
        for (int k = first; k < last; ++k) {
            const TTree* node = Order.Items[static_cast<std::size_t>(k)];
            if (node->GetCount() > 0)
                continue; // folders are not results
            std::string path = node->GetFullName();
            // The SYSTEM items describe the files, not texts to translate.
            if (path.size() > 7 && platform::SameTextAscii(path.substr(0, 7), "SYSTEM_"))
                continue;
            if (Criteria.Type == 1 && !Input.Flagged.count(platform::UpperCaseAscii(path)))
                continue;
            if (Criteria.Type == 2 &&
                std::none_of(Missing.begin(), Missing.end(),
                             [&](std::size_t p) { return item(p, k) == nullptr; }))
                continue;
            if (Criteria.Type == 3 && !Inconsistent(k, item))
                continue;
            if (Criteria.InName && !Name.Folded().empty() && !Name.In(platform::Utf8ToUtf16(path)))
                continue;
            if (HasText && !TextHits[static_cast<std::size_t>(k)])
                continue;
            hits.push_back(k);
            paths.push_back(std::move(path));
        }
    }

    // Some ticked pack other than the model holds a text that breaks a check
    // against the model's text of the same variable.
    template <class TItem> bool Inconsistent(int k, const TItem& item) const {
        const int model = Input.Model;
        if (model < 0 || static_cast<std::size_t>(model) >= Input.Packs.size())
            return false;
        const TXMLTreeItem* own = item(static_cast<std::size_t>(model), k);
        if (!own || own->GetCount() > 0)
            return false;
        for (std::size_t i = 0; i < Input.Packs.size(); ++i) {
            if (static_cast<int>(i) == model || !Input.Ticked[i])
                continue;
            if (const TXMLTreeItem* other = item(i, k);
                other && other->GetCount() == 0 &&
                !ConsistencyProblems(own->GetText(), other->GetText()).empty())
                return true;
        }
        return false;
    }
};

} // namespace

namespace {

// A combo box that hears when its list is about to open.
class TScopeBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> BeforePopup;
    void showPopup() override {
        if (BeforePopup)
            BeforePopup();
        QComboBox::showPopup();
    }
};

} // namespace

int RunSearch(const TSearchInput& input, const TSearchCriteria& c, const std::atomic<bool>& stop,
              const std::function<void(const std::string&, int)>& found,
              const std::function<void(int)>& started, const std::function<void(int)>& walked) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // Every pack is walked once on every core: the text looked for, the
    // structure compared with the first ticked pack's. The union is then
    // made of the packs that may add to it, and its items are marked by the
    // hits' paths.
    const TFoldedFinder text(c.InText ? platform::FoldCase(c.Text) : std::u16string());
    TPackScan scan(input, text, stop);
    {
        std::vector<std::thread> scanners;
        for (std::size_t t = 1; t < std::min(cores, input.Packs.size()); ++t)
            scanners.emplace_back([&] { scan.Work(); });
        scan.Work();
        for (std::thread& t : scanners)
            t.join();
    }
    TTree unionTree;
    MergeAll(scan.ToMerge(), unionTree);
    TWalk walk(input, c, unionTree, !text.Folded().empty());
    if (!text.Folded().empty())
        walk.TextHits = scan.Mark(walk.Order);
    const int count = static_cast<int>(walk.Order.Items.size());
    started(count - 1);

    // The blocks are searched on every core, in order of need; their results
    // are handed on here, in the union's order, as each block is done.
    struct TBlock {
        std::vector<int> Hits;
        std::vector<std::string> Paths;
        bool Done = false;
    };
    std::vector<TBlock> blocks(walk.Blocks.size());
    std::mutex mutex;
    std::condition_variable ready;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> quit{false};
    auto work = [&] {
        TChildFinder finder;
        for (std::size_t b = next++; b < blocks.size() && !quit && !stop; b = next++) {
            std::vector<int> hits;
            std::vector<std::string> paths;
            walk.Run(b, finder, hits, paths, stop);
            const std::lock_guard<std::mutex> lock(mutex);
            blocks[b].Hits = std::move(hits);
            blocks[b].Paths = std::move(paths);
            blocks[b].Done = true;
            ready.notify_all();
        }
        const std::lock_guard<std::mutex> lock(mutex);
        ready.notify_all();
    };
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < std::min(cores, blocks.size()); ++t)
        workers.emplace_back(work);

    int looked = 0;
    bool stopped = false;
    for (std::size_t b = 0; b < blocks.size() && !stopped; ++b) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            ready.wait(lock, [&] { return blocks[b].Done || stop; });
            if (!blocks[b].Done)
                break;
        }
        const auto [first, last] = walk.Blocks[b];
        std::size_t h = 0;
        for (int k = first; k < last; ++k) {
            if (stop) {
                stopped = true;
                break;
            }
            looked = k + 1;
            if (walked && (k & 255) == 0)
                walked(looked);
            if (h < blocks[b].Hits.size() && blocks[b].Hits[h] == k)
                found(blocks[b].Paths[h++], k);
        }
        blocks[b].Paths.clear();
    }
    quit = true;
    for (std::thread& t : workers)
        t.join();
    if (walked)
        walked(looked);
    return count;
}

TSearchThread::TSearchThread(TfrSearch* frame, TSearchInput input, TSearchCriteria criteria)
    : QThread(frame), FInput(std::move(input)), FCriteria(std::move(criteria)) {}

// Results go to the user-interface thread in batches: the first one at once,
// then whenever a batch is full or some milliseconds have passed, so that a
// large result list neither floods the event queue nor waits for the end.
void TSearchThread::run() {
    QStringList batch;
    int last = 0;
    int walked = 0;
    QElapsedTimer clock;
    clock.start();
    bool first = true;
    RunSearch(
        FInput, FCriteria, FStop,
        [&](const std::string& path, int index) {
            batch.append(QString::fromStdString(path));
            last = index;
            if (first || batch.size() >= 512 || clock.elapsed() >= 40) {
                emit Found(batch, last);
                batch.clear();
                clock.restart();
                first = false;
            }
        },
        [&](int maximum) { emit Maximum(maximum); },
        [&](int count) {
            if (clock.elapsed() >= 40 || count == 1)
                emit Walked(count);
            walked = count;
        });
    if (!batch.isEmpty())
        emit Found(batch, last);
    emit Walked(walked);
}

TfrSearch::TfrSearch(QWidget* parent) : QWidget(parent), FResultTree(std::make_unique<TTree>()) {
    setObjectName(QStringLiteral("frSearch"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* grid = new QGridLayout;
    FTypeLabel = new QLabel(QString::fromUtf8("Искать:"), this);
    FTypeLabel->setObjectName(QStringLiteral("lblSearchType"));
    FType = new QComboBox(this);
    FType->setObjectName(QStringLiteral("cbxSearchType"));
    FType->addItems({QString::fromUtf8("Все элементы"),
                     QString::fromUtf8("Элементы которые требуют редактирования"),
                     QString::fromUtf8("Переменные не имеющие аналогов на всех языках"),
                     QString::fromUtf8("Переменные, не согласующиеся с образцом")});
    FType->setCurrentIndex(-1); // no choice: all items
    FType->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FType->setMinimumContentsLength(8);
    FInName = new QCheckBox(QString::fromUtf8("Искать в имени переменной:"), this);
    FInName->setObjectName(QStringLiteral("cbxSearchInVariables"));
    FNameText = new QLineEdit(this);
    FNameText->setObjectName(QStringLiteral("edtSearchInVariables"));
    FInText = new QCheckBox(QString::fromUtf8("Искать текст:"), this);
    FInText->setObjectName(QStringLiteral("cbxSearchInText"));
    FText = new QLineEdit(this);
    FText->setObjectName(QStringLiteral("edtSearchInText"));
    // The search type gets a row of its own, the whole width of the view; its
    // list opens as wide as its longest entry, and the chosen one shows whole
    // in the tool tip.
    grid->addWidget(FTypeLabel, 0, 0, 1, 2);
    grid->addWidget(FType, 1, 0, 1, 2);
    // Where missing and marked variables are looked for: the ticked
    // languages, all of them, or one (listed afresh whenever the list opens).
    FScopeLabel = new QLabel(QString::fromUtf8("В языках:"), this);
    FScopeLabel->setObjectName(QStringLiteral("lblSearchScope"));
    auto* scope = new TScopeBox(this);
    scope->BeforePopup = [this] { FillScope(); };
    FScope = scope;
    FScope->setObjectName(QStringLiteral("cbxSearchScope"));
    FScope->addItems({QString::fromUtf8("Отмеченные языки"), QString::fromUtf8("Все языки")});
    FScope->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FScope->setMinimumContentsLength(8);
    FScopeLabel->setBuddy(FScope);
    grid->addWidget(FScopeLabel, 2, 0);
    grid->addWidget(FScope, 2, 1);
    grid->addWidget(FInName, 3, 0, 1, 2);
    grid->addWidget(FNameText, 4, 0, 1, 2);
    grid->addWidget(FInText, 5, 0, 1, 2);
    grid->addWidget(FText, 6, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    connect(FType, &QComboBox::currentIndexChanged, this, [this] { UpdateScopeEnabled(); });
    UpdateScopeEnabled();
    FType->view()->setMinimumWidth(FType->view()->sizeHintForColumn(0) + 24);
    connect(FType, &QComboBox::currentTextChanged, FType, &QComboBox::setToolTip);
    layout->addLayout(grid);
    FAction = new QPushButton(sSearchStart(), this);
    FAction->setObjectName(QStringLiteral("btnAction"));
    FAction->setAutoDefault(true);
    FAction->setDefault(true);
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(FAction, 1);
    layout->addLayout(actionRow);
    FProgress = new QProgressBar(this);
    FProgress->setObjectName(QStringLiteral("ProgressBar"));
    FProgress->hide();
    layout->addWidget(FProgress);
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("lblSearchStatus"));
    FStatus->setWordWrap(true);
    FStatus->hide();
    layout->addWidget(FStatus);
    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("ListBox"));
    FList->setUniformItemSizes(true);
    // A few rows are enough at the smallest: the criteria above must not make
    // the main window grow past its default height.
    FList->setMinimumHeight(FList->fontMetrics().height() * 3);
    FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(FList, 1);
    // The results' own commands, for the rows selected, in a menu beside
    // the search button (the view keeps its size).
    FResultActions = new QToolButton(this);
    FResultActions->setObjectName(QStringLiteral("btnResults"));
    FResultActions->setText(sResultsMenu());
    FResultActions->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(FResultActions);
    for (const auto& [name, text, run] :
         {std::tuple{"actSelectAllResults", sResultsSelectAll(),
                     std::function<void()>([this] { SelectAllResults(); })},
          std::tuple{"actMarkResults", sResultsMark(),
                     std::function<void()>([this] { MarkResultsForReview(); })},
          std::tuple{"actDeleteResults", sResultsDelete(),
                     std::function<void()>([this] { DeleteResults(); })}}) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, run);
    }
    FResultActions->setMenu(menu);
    actionRow->addWidget(FResultActions);
    connect(FList, &QListWidget::itemSelectionChanged, this, [this] { UpdateResultActions(); });
    UpdateResultActions();

    // Typing into a criterion's field ticks it.
    connect(FNameText, &QLineEdit::textEdited, FInName, [this] { FInName->setChecked(true); });
    connect(FText, &QLineEdit::textEdited, FInText, [this] { FInText->setChecked(true); });
    for (QLineEdit* e : {FNameText, FText})
        connect(e, &QLineEdit::returnPressed, FAction, &QPushButton::click);
    connect(FAction, &QPushButton::clicked, this, [this] {
        if (FWorker)
            StopSearch();
        else
            StartSearch();
    });
    connect(FList, &QListWidget::itemClicked, this, [this] {
        if (!FWorker)
            ReportSelection();
    });
    connect(FList, &QListWidget::currentRowChanged, this, [this] {
        if (!FWorker)
            ReportSelection();
    });
}

TfrSearch::~TfrSearch() {
    if (FWorker) {
        FWorker->Stop();
        FWorker->disconnect(this);
        FWorker->wait();
    }
}

void TfrSearch::SetLinks(IMainControl* main, ILangPack* packs, IVarMemo* memo,
                         IVarNameEditor* name) {
    FMainControl = main;
    FLangPack = packs;
    FVarMemo = memo;
    FNameEditor = name;
}

// The review flags of the packs of a scope as the browser reads them.
std::unordered_set<std::string> TfrSearch::FlaggedPaths(int scope) const {
    if (!FLangPack)
        return {};
    std::vector<std::string> names = FLangPack->GetPackNames(scope == kScopeTicked);
    if (scope >= 0)
        names = static_cast<std::size_t>(scope) < names.size()
                    ? std::vector<std::string>{names[static_cast<std::size_t>(scope)]}
                    : std::vector<std::string>{};
    TReviewFlags flags;
    return flags.FlaggedPaths(FFlagsFile.empty() ? ReviewFlagsFileName() : FFlagsFile, names);
}

void TfrSearch::SetCriteriaEnabled(bool on) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{FTypeLabel, FType, FInName, FNameText, FInText, FText})
        w->setEnabled(on);
    UpdateScopeEnabled();
}

// The scope counts for the searches of missing and marked variables only.
void TfrSearch::UpdateScopeEnabled() {
    const int type = FType->currentIndex();
    const bool on = FType->isEnabled() && (type == 1 || type == 2);
    FScopeLabel->setEnabled(on);
    FScope->setEnabled(on);
}

// Entries 0 and 1 (ticked, all) stay; one entry per pack follows, named as
// the pack list names it. The pack chosen stays chosen while it is open.
void TfrSearch::FillScope() {
    const QString chosen = FScope->currentIndex() >= 2 ? FScope->currentText() : QString();
    const int keep = FScope->currentIndex() < 2 ? std::max(0, FScope->currentIndex()) : 0;
    const QSignalBlocker quiet(FScope);
    while (FScope->count() > 2)
        FScope->removeItem(2);
    if (FLangPack)
        for (const std::string& name : FLangPack->GetPackNames(false))
            FScope->addItem(QString::fromStdString(name));
    const int again = chosen.isEmpty() ? -1 : FScope->findText(chosen);
    FScope->setCurrentIndex(again >= 2 ? again : keep);
}

int TfrSearch::ChosenScope() const {
    const int index = FScope->currentIndex();
    if (index == 1)
        return kScopeAll;
    return index >= 2 ? index - 2 : kScopeTicked;
}

void TfrSearch::SetScope(int scope) {
    FillScope();
    FScope->setCurrentIndex(scope == kScopeAll ? 1 : scope >= 0 ? scope + 2 : 0);
}

void TfrSearch::StartSearch() {
    if (FWorker)
        return;
    SetCriteriaEnabled(false);
    if (FMainControl)
        FMainControl->EnableFrames(false, this, true);
    FProgress->setRange(0, 0);
    FProgress->setValue(0);
    FProgress->show();
    FTotal = 0;
    FWalked = 0;
    FAction->setText(sSearchStop());
    FList->clear();
    FResultList.clear();
    FResults.clear();
    FFolders.clear();
    FTreeStale = true;

    TSearchCriteria c;
    c.Type = std::max(0, FType->currentIndex());
    c.InName = FInName->isChecked();
    c.NameText = FNameText->text().toStdString();
    c.InText = FInText->isChecked();
    c.Text = FText->text().toStdU16String();
    FillScope();
    c.Scope = ChosenScope();
    TSearchInput input;
    if (FLangPack)
        for (int i = 0; i < FLangPack->GetPackCount(); ++i) {
            input.Packs.push_back(FLangPack->GetPack(i));
            input.Ticked.push_back(FLangPack->IsPackChecked(i));
        }
    if (c.Type == 1)
        input.Flagged = FlaggedPaths(c.Scope);
    if (c.Type == 3 && FLangPack)
        input.Model = ConsistencyModelIndex(*FLangPack);

    FWorker = new TSearchThread(this, std::move(input), std::move(c));
    // The bar follows the items looked at, found or not.
    connect(FWorker, &TSearchThread::Maximum, this, [this](int maximum) {
        FTotal = std::max(0, maximum + 1);
        FProgress->setRange(0, FTotal);
    });
    connect(FWorker, &TSearchThread::Walked, this, [this](int count) {
        FWalked = std::max(FWalked, count);
        FProgress->setValue(FWalked);
        ShowStatus(true);
    });
    connect(FWorker, &TSearchThread::Found, this, [this](const QStringList& paths, int index) {
        AddResults(paths);
        FList->addItems(paths);
        FWalked = std::max(FWalked, index + 1);
        FProgress->setValue(FWalked);
        ShowStatus(true);
    });
    ShowStatus(true);
    connect(FWorker, &QThread::finished, this, &TfrSearch::SearchFinished);
    emit SearchRunning(true);
    FWorker->start();
    UpdateResultActions();
}

void TfrSearch::StopSearch() {
    if (FWorker)
        FWorker->Stop();
}

void TfrSearch::StopAndWait() {
    if (!FWorker)
        return;
    FWorker->Stop();
    FWorker->wait();
    // The results still queued, and the end, are taken in now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    SearchFinished();
}

void TfrSearch::SearchFinished() {
    if (!FWorker)
        return;
    FWorker->wait();
    FWorker->deleteLater();
    FWorker = nullptr;
    FProgress->hide();
    ShowStatus(false);
    FAction->setText(sSearchStart());
    SetCriteriaEnabled(true);
    if (FMainControl)
        FMainControl->EnableFrames(true, this, true);
    {
        const QSignalBlocker quiet(FList);
        FList->setCurrentRow(FList->count() > 0 ? 0 : -1);
    }
    ReportSelection();
    UpdateResultActions();
    emit SearchRunning(false);
}

// --- Acting on the results ---------------------------------------------------

void TfrSearch::UpdateResultActions() {
    const bool idle = !FWorker;
    const bool any = !FList->selectedItems().isEmpty();
    for (QAction* a : FResultActions->menu()->actions())
        a->setEnabled(
            idle &&
            (a->objectName() == QLatin1String("actSelectAllResults") ? FList->count() > 0 : any));
}

void TfrSearch::SelectAllResults() {
    FList->selectAll();
}

std::vector<std::string> TfrSearch::SelectedResults() const {
    std::vector<std::string> paths;
    for (int i = 0; i < FList->count(); ++i)
        if (FList->item(i)->isSelected())
            paths.push_back(FList->item(i)->text().toStdString());
    return paths;
}

void TfrSearch::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        FResultActions->setText(sResultsMenu());
        for (QAction* a : FResultActions->menu()->actions()) {
            if (a->objectName() == QLatin1String("actSelectAllResults"))
                a->setText(sResultsSelectAll());
            else if (a->objectName() == QLatin1String("actMarkResults"))
                a->setText(sResultsMark());
            else if (a->objectName() == QLatin1String("actDeleteResults"))
                a->setText(sResultsDelete());
        }
    }
    QWidget::changeEvent(event);
}

bool TfrSearch::MarkResultsForReview() {
    const std::vector<std::string> paths = SelectedResults();
    if (paths.empty() || !FLangPack || FWorker)
        return false;
    std::vector<std::string> header;
    const std::vector<std::string> rows = FLangPack->GetPackList(header, false);
    std::vector<bool> ticks;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        ticks.push_back(FLangPack->IsPackChecked(i));
    const QString caption = sResultsMarkCaption();
    const QString prompt = FillText(sResultsMarkPrompt(), {std::to_string(paths.size())});
    if (!(FSelectSeveral ? FSelectSeveral(caption, prompt, rows, ticks, header)
                         : SelectSeveral(caption, prompt, rows, ticks, header)))
        return false;
    const std::vector<std::string> all = FLangPack->GetPackNames(false);
    std::vector<std::string> names;
    for (std::size_t r = 0; r < ticks.size() && r < all.size(); ++r)
        if (ticks[r])
            names.push_back(all[r]);
    const std::string file = FFlagsFile.empty() ? ReviewFlagsFileName() : FFlagsFile;
    std::vector<std::pair<std::string, std::string>> marks;
    for (const std::string& pack : names)
        for (const std::string& path : paths)
            marks.emplace_back(pack, path);
    {
        // One undoable step for every mark set here.
        TSetChange step(FLangPack, sResultsMarkCaption(), {}, marks);
        if (!MarkPathsForReview(file, names, paths)) {
            host::HostUI().ShowError(FillText(sResultsCannotMark(), {file}));
            return false;
        }
    }
    if (FVarMemo)
        FVarMemo->Refresh();
    emit PacksEdited();
    return true;
}

int TfrSearch::DeleteResults() {
    const std::vector<std::string> paths = SelectedResults();
    if (paths.empty() || !FLangPack || FWorker)
        return 0;
    if (host::HostUI().Ask(host::TMsgKind::Confirmation,
                           FillText(sResultsDeleteQ(), {std::to_string(paths.size())}),
                           host::TMsgButtons::YesNo) != host::TMsgResult::Yes)
        return 0;
    int deleted = 0;
    {
        // One undoable step for the variables deleted in every pack.
        TSetChange step(FLangPack, sResultsDelete(), paths);
        deleted = DeleteVariables(*FLangPack, paths);
    }
    // The rows go; the lookups are made again from the rows that stay.
    for (int i = FList->count() - 1; i >= 0; --i)
        if (FList->item(i)->isSelected())
            delete FList->takeItem(i);
    std::vector<std::string> rest;
    for (int i = 0; i < FList->count(); ++i)
        rest.push_back(FList->item(i)->text().toStdString());
    FResultList.clear();
    FResults.clear();
    FFolders.clear();
    QStringList again;
    for (const auto& p : rest)
        again << QString::fromStdString(p);
    AddResults(again);
    ShowStatus(false);
    {
        const QSignalBlocker quiet(FList);
        FList->setCurrentRow(FList->count() > 0 ? 0 : -1);
    }
    ReportSelection();
    UpdateResultActions();
    emit PacksEdited();
    return deleted;
}

// While it runs: the results so far; afterwards whether every variable was
// looked at or the search was stopped part way.
void TfrSearch::ShowStatus(bool running) {
    const std::string found = std::to_string(FList->count());
    if (running)
        FStatus->setText(FillText(sSearchFound(), {found}));
    else if (FWalked < FTotal)
        FStatus->setText(
            FillText(sSearchStopped(), {found, std::to_string(FWalked), std::to_string(FTotal)}));
    else
        FStatus->setText(FillText(sSearchDone(), {found, std::to_string(FTotal)}));
    FStatus->show();
}

void TfrSearch::ReportSelection() {
    // Hidden behind the browser, the view no longer owns the current variable.
    if (!FNameEditor || isHidden())
        return;
    const std::string path = GetSelectedVar();
    if (!FUpdating)
        FNameEditor->SetVarName(path);
    if (FVarMemo)
        FVarMemo->SetVarPath(path);
}

std::string TfrSearch::GetSelectedVar() {
    const QListWidgetItem* item = FList->currentItem();
    return item && item->isSelected() ? item->text().toStdString() : std::string();
}

void TfrSearch::SelectVar(const std::string& path) {
    int row = -1;
    for (int i = 0; i < FList->count(); ++i)
        if (platform::SameTextAscii(FList->item(i)->text().toStdString(), path)) {
            row = i;
            break;
        }
    {
        const QSignalBlocker quiet(FList);
        FList->setCurrentRow(row);
    }
    ReportSelection();
}

void TfrSearch::AddResults(const QStringList& paths) {
    for (const QString& p : paths) {
        std::string path = p.toStdString();
        const std::string upper = platform::UpperCaseAscii(path);
        FResults.insert(upper);
        for (auto sep = upper.find('_'); sep != std::string::npos; sep = upper.find('_', sep + 1))
            if (sep > 0)
                FFolders.insert(upper.substr(0, sep));
        FResultList.push_back(std::move(path));
    }
    FTreeStale = true;
}

TTree* TfrSearch::GetTree() {
    if (FTreeStale) {
        FResultTree = std::make_unique<TTree>();
        for (const std::string& path : FResultList)
            FResultTree->AddGlobalItem(path);
        FTreeStale = false;
    }
    return FResultTree.get();
}

bool TfrSearch::VarExists(const std::string& path) {
    const std::string upper = platform::UpperCaseAscii(path);
    return FResults.count(upper) > 0 || FFolders.count(upper) > 0;
}

void TfrSearch::ClearValues() {
    if (FVarMemo)
        FVarMemo->SetVarPath("");
}

int TfrSearch::GetVarKind(const std::string& path) {
    const std::string upper = platform::UpperCaseAscii(path);
    if (FFolders.count(upper))
        return 0;
    return FResults.count(upper) ? 1 : 2;
}

void TfrSearch::SetNeedToChange(const std::string& pack, const std::string& path) {
    if (FFlags)
        FFlags->SetNeedToChange(pack, path);
}

void TfrSearch::ClearNeedToChange(const std::string& pack, const std::string& path) {
    if (FFlags)
        FFlags->ClearNeedToChange(pack, path);
}

bool TfrSearch::GetNeedToChange(const std::string& path, const std::string& pack) {
    return FFlags && FFlags->GetNeedToChange(path, pack);
}

} // namespace lx::editor
