/*
 * Runs a dialog in which the user picks the property names that may be localised at all.
 * FillClasses walks the root component and its named owned components, keeping one sample object
 * per class name. Selecting classes makes Scan list the published properties of those samples,
 * grouped under one node per type kind. AllowedNames is the shared state: clicks on a node's check
 * image add or remove names, and UpdateImages redraws every check from it. ShowFilterWindow reads
 * the names from a comma-separated entry of the configuration file, runs the dialog and writes
 * them back only when it is accepted.
 */
#include "uLXPropFilter.h"

#include "engine/uIni.h"
#include "ide/uLXEditors.h"
#include "ide/uPropEditorFrame.h"
#include "ide/uResourceString.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace lx::ide {

using host::THostObject;

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// kImageRole holds a node's check state (0, 1 or 2, as NodeImage reads it). kKindRole marks the
// type-kind group nodes, which ToggleNode treats as whole groups.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kKindRole = Qt::UserRole + 2;

// Draws a 13x13 grey box. Image 1 adds a tick and image 2 a filled grey square for a partly
// checked group. Any other value leaves the box empty.
QIcon CheckImage(int image) {
    QPixmap pm(13, 13);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(0, 0, 12, 12);
    if (image == 1) {
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(3, 6, 5, 9);
        p.drawLine(5, 9, 10, 3);
    } else if (image == 2) {
        p.fillRect(3, 3, 7, 7, QColor(0x80, 0x80, 0x80));
    }
    return QIcon(pm);
}

// Stores the state and draws the icon together, so NodeImage reads the same state the icon shows.
void SetImage(QTreeWidgetItem* node, int image) {
    node->setData(0, kImageRole, image);
    node->setIcon(0, CheckImage(image));
}

} // namespace

// A null node, or one never given an image, reads as 0, unchecked.
int TfLXPropFilter::NodeImage(const QTreeWidgetItem* node) {
    return node ? node->data(0, kImageRole).toInt() : 0;
}

TfLXPropFilter::TfLXPropFilter(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fLXPropFilter"));
    setWindowTitle(U("Фильтр"));
    resize(520, 420);
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(U("Используемые компоненты:"), this));
    lbxClasses = new QListWidget(this);
    lbxClasses->setObjectName(QStringLiteral("lbxClasses"));
    lbxClasses->setSelectionMode(QAbstractItemView::MultiSelection);
    left->addWidget(lbxClasses);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(U("Свойства:"), this));
    tvProps = new QTreeWidget(this);
    tvProps->setObjectName(QStringLiteral("tvProps"));
    tvProps->setHeaderHidden(true);
    tvProps->setExpandsOnDoubleClick(false);
    // Watching the viewport lets eventFilter catch presses on the check image before the tree
    // handles them.
    tvProps->viewport()->installEventFilter(this);
    right->addWidget(tvProps);
    lists->addLayout(left);
    lists->addLayout(right);
    layout->addLayout(lists, 1);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    layout->addWidget(lblProgress);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(U("Отмена"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // showEvent starts this timer. Its handler stops it at once, selects every class and scans, so
    // the first scan runs from the event loop after the dialog is shown, with all classes
    // selected.
    tmrSelectAll = new QTimer(this);
    tmrSelectAll->setInterval(10);
    connect(tmrSelectAll, &QTimer::timeout, this, [this] {
        tmrSelectAll->stop();
        lbxClasses->selectAll();
        Scan();
    });
    // Each click on a class rescans all selected classes from scratch.
    connect(lbxClasses, &QListWidget::itemClicked, this, [this] { Scan(); });
    // Expansion on double click is switched off on the tree and done here instead. It is skipped
    // when a check image was toggled less than 10 ms earlier.
    connect(tvProps, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        if (QDateTime::currentMSecsSinceEpoch() - LastToggleTime > 10)
            node->setExpanded(!node->isExpanded());
    });
    LocaliseDialog(this);
}

// The comparison ignores case, so "Caption" and "caption" count as the same allowed name.
bool TfLXPropFilter::IsAllowed(const std::string& name) const {
    const QString n = QString::fromStdString(name);
    return std::any_of(AllowedNames.begin(), AllowedNames.end(), [&](const std::string& a) {
        return QString::fromStdString(a).compare(n, Qt::CaseInsensitive) == 0;
    });
}

// The first object met of each class becomes that class's sample. The pairs are sorted by class
// name before they are split, so row i of lbxClasses always matches FSamples[i].
void TfLXPropFilter::FillClasses() {
    lbxClasses->clear();
    FSamples.clear();
    std::vector<std::pair<std::string, THostObject>> classes;
    auto add = [&](const THostObject& obj) {
        const std::string cls = obj.ClassName();
        if (std::none_of(classes.begin(), classes.end(),
                         [&](const auto& c) { return c.first == cls; }))
            classes.emplace_back(cls, obj);
    };
    // Adds each component's own class. Each class-typed published property that is a collection
    // adds the collection's class and, when it is not empty, the class of its first item. The walk
    // then recurses into the owned components.
    std::function<void(QObject*)> walk = [&](QObject* c) {
        const THostObject obj(c);
        add(obj);
        for (const host::TPropInfo& p : host::PublishedProperties(obj)) {
            if (p.Kind != host::TTypeKind::Class)
                continue;
            if (const auto collection = host::CollectionProperty(obj, p.Name)) {
                add(THostObject::OfCollection(collection));
                if (collection->Count() > 0)
                    add(collection->Item(0));
            }
        }
        // Unnamed owned components are skipped, and so is everything they own.
        for (QObject* owned : host::OwnedComponents(c))
            if (!host::ComponentName(owned).empty())
                walk(owned);
    };
    if (RootComponent)
        walk(RootComponent);
    std::sort(classes.begin(), classes.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [cls, obj] : classes) {
        lbxClasses->addItem(QString::fromStdString(cls));
        FSamples.push_back(obj);
    }
}

// Busy also covers the gap between the show and the timer's first scan, when FScanning is still
// false.
bool TfLXPropFilter::Busy() const {
    return FScanning || tmrSelectAll->isActive();
}

void TfLXPropFilter::Scan() {
    // The scan lets events through between classes, so the select-all timer
    // (or anything else) may ask for a scan while this one runs. Starting a
    // second scan there would clear the tree under this one's nodes; the
    // request is noted instead and this scan starts over with the selection
    // as it then is.
    if (FScanning) {
        FRescan = true;
        return;
    }
    FScanning = true;
    // Both views stay disabled while ScanSelected lets events through, so the selection and the
    // checks cannot change under a pass.
    for (QWidget* w : {static_cast<QWidget*>(lbxClasses), static_cast<QWidget*>(tvProps)})
        w->setEnabled(false);
    // Repeats until a pass ends without a new request arriving during it.
    do {
        FRescan = false;
        ScanSelected();
    } while (FRescan);
    // Sorting and check images are done once, over the nodes of the last pass.
    tvProps->sortItems(0, Qt::AscendingOrder);
    UpdateImages();
    for (QWidget* w : {static_cast<QWidget*>(lbxClasses), static_cast<QWidget*>(tvProps)})
        w->setEnabled(true);
    lblProgress->clear();
    FScanning = false;
}

// Clears the tree, then takes each selected class in turn and adds its shown properties under the
// node of their type kind. A kind node is created on first use. A name already under its kind is
// skipped, so a property shared by two classes appears once.
void TfLXPropFilter::ScanSelected() {
    tvProps->clear();
    Abort = false;
    std::vector<int> selected;
    for (int i = 0; i < lbxClasses->count(); ++i)
        if (lbxClasses->item(i)->isSelected())
            selected.push_back(i);
    std::map<std::string, QTreeWidgetItem*> kinds;
    int done = 0;
    for (int row : selected) {
        for (const host::TPropInfo& p : host::PublishedProperties(FSamples[std::size_t(row)])) {
            if (!IsShownProperty(p))
                continue;
            const std::string kind = host::TypeKindName(p.Kind);
            // The reference into the map lets a newly created kind node be stored under its key.
            QTreeWidgetItem*& node = kinds[kind];
            if (!node) {
                node = new QTreeWidgetItem(tvProps, {QString::fromStdString(kind)});
                node->setData(0, kKindRole, true);
            }
            const QString name = QString::fromStdString(p.Name);
            bool present = false;
            for (int i = 0; i < node->childCount() && !present; ++i)
                present = node->child(i)->text(0) == name;
            if (!present)
                new QTreeWidgetItem(node, {name});
        }
        ++done;
        // The first "%d" gets the count done and the remaining one the total. With the fallback
        // text, the third of 7 classes shows "3 / 7".
        QString progress = UserText("rsFilterProgress");
        if (progress.isEmpty())
            progress = QStringLiteral("%d / %d");
        lblProgress->setText(
            progress.replace(progress.indexOf(QLatin1String("%d")), 2, QString::number(done))
                .replace(QLatin1String("%d"), QString::number(static_cast<int>(selected.size()))));
        // Lets Escape, clicks and the timer run. Their effects are checked right below.
        QApplication::processEvents();
        // A new request drops this pass, and Scan's loop starts over with the current selection.
        if (FRescan)
            return;
        // On Escape, the classes not yet scanned are deselected, so the list matches the
        // properties shown. With 2 of 5 done, selected[2] to selected[4] are deselected.
        if (Abort) {
            for (std::size_t k = static_cast<std::size_t>(done); k < selected.size(); ++k)
                lbxClasses->item(selected[k])->setSelected(false);
            return;
        }
    }
}

// Each property node gets 1 when its name is allowed and 0 otherwise. Each kind node gets 0 when
// none of its children are allowed, 1 when all are, and 2 otherwise. For example, 2 allowed of 5
// gives 2. A kind node with no children gets 0.
void TfLXPropFilter::UpdateImages() {
    for (int k = 0; k < tvProps->topLevelItemCount(); ++k) {
        QTreeWidgetItem* kind = tvProps->topLevelItem(k);
        int allowed = 0;
        for (int i = 0; i < kind->childCount(); ++i) {
            const bool on = IsAllowed(kind->child(i)->text(0).toStdString());
            SetImage(kind->child(i), on ? 1 : 0);
            allowed += on ? 1 : 0;
        }
        SetImage(kind, allowed == 0 ? 0 : allowed == kind->childCount() ? 1 : 2);
    }
}

// A fully checked kind node removes all its children's names. An unchecked or partly checked one
// adds all of them. A property node flips its own name. Allowed names that are not in the tree are
// left as they are.
void TfLXPropFilter::ToggleNode(QTreeWidgetItem* node) {
    auto removeName = [this](const std::string& name) {
        const QString n = QString::fromStdString(name);
        std::erase_if(AllowedNames, [&](const std::string& a) {
            return QString::fromStdString(a).compare(n, Qt::CaseInsensitive) == 0;
        });
    };
    auto addName = [this](const std::string& name) {
        if (!IsAllowed(name))
            AllowedNames.push_back(name);
    };
    if (node->data(0, kKindRole).toBool()) {
        const bool remove = NodeImage(node) == 1;
        for (int i = 0; i < node->childCount(); ++i) {
            const std::string name = node->child(i)->text(0).toStdString();
            if (remove)
                removeName(name);
            else
                addName(name);
        }
    } else {
        const std::string name = node->text(0).toStdString();
        if (IsAllowed(name))
            removeName(name);
        else
            addName(name);
    }
    // Recorded so the double-click handler can tell this press from one meant to expand the node.
    LastToggleTime = QDateTime::currentMSecsSinceEpoch();
    UpdateImages();
}

bool TfLXPropFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tvProps->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (QTreeWidgetItem* node = tvProps->itemAt(at)) {
            // The check image lies just left of the node's text.
            const QRect r = tvProps->visualItemRect(node);
            const int textLeft = r.left() + tvProps->iconSize().width() + 6;
            // The zone is the 20 pixels ending at textLeft. A press there toggles and is consumed,
            // so the tree does not also select the node. With a 16-pixel icon and a row starting
            // at x=40, textLeft is 62, and presses at x 42 to 61 toggle.
            if (at.x() >= textLeft - 20 && at.x() < textLeft) {
                ToggleNode(node);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfLXPropFilter::keyPressEvent(QKeyEvent* e) {
    // During a scan, Escape only sets Abort, which ScanSelected sees after processEvents. It does
    // not close the dialog; at other times QDialog handles the key.
    if (FScanning && e->key() == Qt::Key_Escape) {
        Abort = true;
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfLXPropFilter::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    tmrSelectAll->start();
}

// Names are read from the "props" entry of the "Filter" section and split on commas, with empty
// pieces dropped: "a,,b," gives a and b. On acceptance the names are joined with plain commas and
// written back; cancelling leaves the file untouched.
bool ShowFilterWindow(QObject* rootComponent, const std::string& configFile) {
    TfLXPropFilter dlg;
    dlg.RootComponent = rootComponent;
    dlg.ConfigFile = configFile;
    const std::string props = ReadStr("Filter", "props", "", configFile);
    for (std::size_t at = 0;;) {
        const std::size_t comma = props.find(',', at);
        // For the last piece comma is npos, which as a length takes the rest of the string.
        const std::string piece = props.substr(at, comma == std::string::npos ? comma : comma - at);
        if (!piece.empty())
            dlg.AllowedNames.push_back(piece);
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    dlg.FillClasses();
    if (dlg.exec() != QDialog::Accepted)
        return false;
    std::string joined;
    for (const std::string& n : dlg.AllowedNames)
        joined += (joined.empty() ? "" : ",") + n;
    WriteStr("Filter", "props", joined, configFile);
    return true;
}

} // namespace lx::ide
