#include "uHost.h"

#include "platform/Text.h"

#include <QComboBox>
#include <QEvent>
#include <QKeySequence>
#include <QLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMetaProperty>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QToolBox>
#include <QTreeWidget>
#include <QWidget>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace lx::host {

namespace {

// Columns of a tree item whose texts are offered (Designer forms rarely have
// more than a handful).
constexpr int kTreeItemColumns = 8;

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}

std::vector<std::unique_ptr<TCollectionType>>& CollectionTypes();
std::vector<const QMetaObject*>& FrameClasses() {
    static std::vector<const QMetaObject*> classes;
    return classes;
}
// Most programs register no frame class: the frame test then takes no lock.
std::atomic<bool> gAnyFrameClass{false};

// The widgets that hold a form component directly, with how many they hold,
// and the holder of each form component: the frame test is one lookup.
struct TFormHolders {
    std::mutex Mutex;
    std::unordered_map<const QObject*, const QObject*> HolderOf;
    std::unordered_map<const QObject*, int> Count;

    void Forget(const QObject* component) {
        const auto it = HolderOf.find(component);
        if (it == HolderOf.end())
            return;
        const auto c = Count.find(it->second);
        if (c != Count.end() && --c->second <= 0)
            Count.erase(c);
        HolderOf.erase(it);
    }
};
// Never destroyed: widgets may go away after static destructors have run.
TFormHolders& FormHolders() {
    static auto* holders = new TFormHolders;
    return *holders;
}

// Bumped whenever a watched object tree gains, loses or renames an object.
std::atomic<std::uint64_t> gStructureGeneration{1};

// Adds the collections of Qt's item widgets; called once, on first use.
void AddStandardCollections(std::vector<std::unique_ptr<TCollectionType>>& types) {
    auto add = [&types](TCollectionType t) {
        types.push_back(std::make_unique<TCollectionType>(std::move(t)));
    };
    add({&QTabWidget::staticMetaObject,
         "Tabs",
         "TTabPages",
         [](QObject* o) { return static_cast<QTabWidget*>(o)->count(); },
         {{"text", [](QObject* o, int i) { return static_cast<QTabWidget*>(o)->tabText(i); },
           [](QObject* o, int i, const QString& v) {
               static_cast<QTabWidget*>(o)->setTabText(i, v);
           }},
          {"toolTip", [](QObject* o, int i) { return static_cast<QTabWidget*>(o)->tabToolTip(i); },
           [](QObject* o, int i, const QString& v) {
               static_cast<QTabWidget*>(o)->setTabToolTip(i, v);
           }},
          {"whatsThis",
           [](QObject* o, int i) { return static_cast<QTabWidget*>(o)->tabWhatsThis(i); },
           [](QObject* o, int i, const QString& v) {
               static_cast<QTabWidget*>(o)->setTabWhatsThis(i, v);
           }}}});
    add({&QToolBox::staticMetaObject,
         "Pages",
         "TToolBoxPages",
         [](QObject* o) { return static_cast<QToolBox*>(o)->count(); },
         {{"text", [](QObject* o, int i) { return static_cast<QToolBox*>(o)->itemText(i); },
           [](QObject* o, int i, const QString& v) {
               static_cast<QToolBox*>(o)->setItemText(i, v);
           }},
          {"toolTip", [](QObject* o, int i) { return static_cast<QToolBox*>(o)->itemToolTip(i); },
           [](QObject* o, int i, const QString& v) {
               static_cast<QToolBox*>(o)->setItemToolTip(i, v);
           }}}});

    // Header sections and list items share their text roles.
    struct TRole {
        const char* name;
        int role;
    };
    const TRole roles[] = {{"text", Qt::DisplayRole},
                           {"toolTip", Qt::ToolTipRole},
                           {"statusTip", Qt::StatusTipRole},
                           {"whatsThis", Qt::WhatsThisRole}};

    {
        TCollectionType t{&QTreeWidget::staticMetaObject,
                          "Columns",
                          "TTreeColumns",
                          [](QObject* o) { return static_cast<QTreeWidget*>(o)->columnCount(); },
                          {}};
        for (const auto& r : roles) {
            const int role = r.role;
            t.ItemProps.push_back({r.name,
                                   [role](QObject* o, int i) {
                                       auto* h = static_cast<QTreeWidget*>(o)->headerItem();
                                       return h ? h->data(i, role).toString() : QString();
                                   },
                                   [role](QObject* o, int i, const QString& v) {
                                       if (auto* h = static_cast<QTreeWidget*>(o)->headerItem())
                                           h->setData(i, role, v);
                                   }});
        }
        add(std::move(t));
    }
    for (int horizontal = 1; horizontal >= 0; --horizontal) {
        TCollectionType t{&QTableWidget::staticMetaObject,
                          horizontal ? "HorizontalHeader" : "VerticalHeader",
                          "THeaderSections",
                          [horizontal](QObject* o) {
                              auto* w = static_cast<QTableWidget*>(o);
                              return horizontal ? w->columnCount() : w->rowCount();
                          },
                          {}};
        for (const auto& r : roles) {
            const int role = r.role;
            t.ItemProps.push_back({r.name,
                                   [role, horizontal](QObject* o, int i) {
                                       auto* w = static_cast<QTableWidget*>(o);
                                       auto* item = horizontal ? w->horizontalHeaderItem(i)
                                                               : w->verticalHeaderItem(i);
                                       return item ? item->data(role).toString() : QString();
                                   },
                                   [role, horizontal](QObject* o, int i, const QString& v) {
                                       auto* w = static_cast<QTableWidget*>(o);
                                       auto* item = horizontal ? w->horizontalHeaderItem(i)
                                                               : w->verticalHeaderItem(i);
                                       if (!item) {
                                           item = new QTableWidgetItem();
                                           if (horizontal)
                                               w->setHorizontalHeaderItem(i, item);
                                           else
                                               w->setVerticalHeaderItem(i, item);
                                       }
                                       item->setData(role, v);
                                   }});
        }
        add(std::move(t));
    }
    {
        TCollectionType t{&QListWidget::staticMetaObject,
                          "Items",
                          "TListItems",
                          [](QObject* o) { return static_cast<QListWidget*>(o)->count(); },
                          {}};
        for (const auto& r : roles) {
            const int role = r.role;
            t.ItemProps.push_back({r.name,
                                   [role](QObject* o, int i) {
                                       auto* item = static_cast<QListWidget*>(o)->item(i);
                                       return item ? item->data(role).toString() : QString();
                                   },
                                   [role](QObject* o, int i, const QString& v) {
                                       if (auto* item = static_cast<QListWidget*>(o)->item(i))
                                           item->setData(role, v);
                                   }});
        }
        add(std::move(t));
    }
    // Tree items, depth first, as a flat list: column 0 keeps the plain role
    // names, column N adds N to them ("text1", "toolTip2").
    {
        TCollectionType t{&QTreeWidget::staticMetaObject,
                          "Items",
                          "TTreeItems",
                          [](QObject* o) {
                              int n = 0;
                              for (QTreeWidgetItemIterator it(static_cast<QTreeWidget*>(o)); *it;
                                   ++it)
                                  ++n;
                              return n;
                          },
                          {}};
        auto nth = [](QObject* o, int i) -> QTreeWidgetItem* {
            for (QTreeWidgetItemIterator it(static_cast<QTreeWidget*>(o)); *it; ++it)
                if (i-- == 0)
                    return *it;
            return nullptr;
        };
        for (int column = 0; column < kTreeItemColumns; ++column)
            for (const auto& r : roles) {
                const int role = r.role;
                t.ItemProps.push_back(
                    {std::string(r.name) + (column ? std::to_string(column) : std::string()),
                     [role, column, nth](QObject* o, int i) {
                         auto* item = nth(o, i);
                         return item ? item->data(column, role).toString() : QString();
                     },
                     [role, column, nth](QObject* o, int i, const QString& v) {
                         if (auto* item = nth(o, i))
                             item->setData(column, role, v);
                     }});
            }
        t.Listed = false;
        add(std::move(t));
    }
    // Table cells row by row; cells without an item count as well, so an index
    // always names the same row and column.
    {
        TCollectionType t{&QTableWidget::staticMetaObject,
                          "Cells",
                          "TTableCells",
                          [](QObject* o) {
                              auto* w = static_cast<QTableWidget*>(o);
                              return w->rowCount() * w->columnCount();
                          },
                          {}};
        auto cell = [](QObject* o, int i) -> QTableWidgetItem* {
            auto* w = static_cast<QTableWidget*>(o);
            return w->columnCount() ? w->item(i / w->columnCount(), i % w->columnCount()) : nullptr;
        };
        for (const auto& r : roles) {
            const int role = r.role;
            t.ItemProps.push_back({r.name,
                                   [role, cell](QObject* o, int i) {
                                       auto* item = cell(o, i);
                                       return item ? item->data(role).toString() : QString();
                                   },
                                   [role, cell](QObject* o, int i, const QString& v) {
                                       if (auto* item = cell(o, i))
                                           item->setData(role, v);
                                   }});
        }
        t.Listed = false;
        add(std::move(t));
    }
    add({&QComboBox::staticMetaObject,
         "Items",
         "TComboItems",
         [](QObject* o) { return static_cast<QComboBox*>(o)->count(); },
         {{"text", [](QObject* o, int i) { return static_cast<QComboBox*>(o)->itemText(i); },
           [](QObject* o, int i, const QString& v) {
               static_cast<QComboBox*>(o)->setItemText(i, v);
           }}}});
}

std::vector<std::unique_ptr<TCollectionType>>& CollectionTypes() {
    static std::vector<std::unique_ptr<TCollectionType>> types;
    static std::once_flag once;
    std::call_once(once, [] { AddStandardCollections(types); });
    return types;
}

// The collection types of each class, worked out once per class.
std::unordered_map<const QMetaObject*, std::vector<const TCollectionType*>>& TypesByClass() {
    static std::unordered_map<const QMetaObject*, std::vector<const TCollectionType*>> byClass;
    return byClass;
}

std::vector<const TCollectionType*> CollectionTypesOf(const QObject* obj) {
    const QMetaObject* mo = obj->metaObject();
    std::lock_guard lock(RegistryMutex());
    auto& byClass = TypesByClass();
    if (const auto it = byClass.find(mo); it != byClass.end())
        return it->second;
    std::vector<const TCollectionType*> r;
    for (const auto& t : CollectionTypes())
        if (mo->inherits(t->OwnerClass))
            r.push_back(t.get());
    byClass.emplace(mo, r);
    return r;
}

TTypeKind KindOf(const QMetaProperty& p) {
    if (p.isEnumType())
        return p.isFlagType() ? TTypeKind::Other : TTypeKind::Enumeration;
    switch (p.metaType().id()) {
    case QMetaType::QString:
        return TTypeKind::WString;
    case QMetaType::QChar:
        return TTypeKind::WChar;
    case QMetaType::QByteArray:
        return TTypeKind::LString;
    case QMetaType::Char:
    case QMetaType::SChar:
        return TTypeKind::Char;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::UChar:
        return TTypeKind::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return TTypeKind::Int64;
    case QMetaType::Double:
    case QMetaType::Float:
        return TTypeKind::Float;
    case QMetaType::Bool:
        return TTypeKind::Enumeration;
    case QMetaType::QKeySequence:
        // Shortcuts are texts in a form ("Ctrl+S") and are translated with it.
        return TTypeKind::WString;
    case QMetaType::QStringList:
        return TTypeKind::Class;
    case QMetaType::QObjectStar:
        return TTypeKind::Class;
    default:
        break;
    }
    if (p.metaType().flags() & QMetaType::PointerToQObject)
        return TTypeKind::Class;
    return TTypeKind::Other;
}

bool MetaProperty(const QObject* obj, const std::string& name, QMetaProperty& out) {
    const int i = obj->metaObject()->indexOfProperty(name.c_str());
    if (i < 0)
        return false;
    out = obj->metaObject()->property(i);
    return out.isReadable();
}

// Qt 6 names enumeration and flag properties by their meta-type
// ("QFlags<Qt::AlignmentFlag>"); the enumerator knows the declared name.
std::string DeclaredTypeName(const QMetaProperty& p) {
    if (p.isEnumType()) {
        const QMetaEnum e = p.enumerator();
        if (e.isValid())
            return std::string(e.scope()) + "::" + e.name();
    }
    return p.typeName();
}

// A dynamic property holding a string; Qt's own ("_q_…") are no texts.
bool IsDynamicText(const QObject* obj, const QByteArray& name) {
    // Most objects have no dynamic property: a path that does not fit them
    // (tried while resolving one) is turned down at once.
    if (name.startsWith("_q_") || name.startsWith("_lx_") ||
        obj->dynamicPropertyNames().isEmpty() ||
        obj->metaObject()->indexOfProperty(name.constData()) >= 0)
        return false;
    return obj->property(name.constData()).metaType().id() == QMetaType::QString;
}

const TItemProp* ItemProp(const THostObject& obj, const std::string& name) {
    if (obj.Kind() != THostObject::TKind::Item)
        return nullptr;
    for (const auto& p : obj.Collection()->Type().ItemProps)
        if (p.Name == name)
            return &p;
    return nullptr;
}

} // namespace

const char* TypeKindName(TTypeKind kind) {
    switch (kind) {
    case TTypeKind::LString:
        return "tkLString";
    case TTypeKind::Char:
        return "tkChar";
    case TTypeKind::WString:
        return "tkWString";
    case TTypeKind::WChar:
        return "tkWChar";
    case TTypeKind::Integer:
        return "tkInteger";
    case TTypeKind::Int64:
        return "tkInt64";
    case TTypeKind::Float:
        return "tkFloat";
    case TTypeKind::Enumeration:
        return "tkEnumeration";
    case TTypeKind::Class:
        return "tkClass";
    case TTypeKind::Other:
        break;
    }
    return "tkUnknown";
}

THostObject::THostObject(QObject* obj) : FKind(obj ? TKind::Object : TKind::None), FObject(obj) {}

THostObject THostObject::OfCollection(std::shared_ptr<TCollection> c) {
    THostObject h;
    h.FKind = TKind::Collection;
    h.FCollection = std::move(c);
    return h;
}

THostObject THostObject::OfItem(std::shared_ptr<TCollection> c, int index) {
    THostObject h;
    h.FKind = TKind::Item;
    h.FCollection = std::move(c);
    h.FIndex = index;
    return h;
}

std::string THostObject::ClassName() const {
    switch (FKind) {
    case TKind::Object:
        return FObject ? FObject->metaObject()->className() : "";
    case TKind::Collection:
        return FCollection->Type().TypeName;
    case TKind::Item:
        return FCollection->Type().TypeName + "Item";
    case TKind::None:
        break;
    }
    return {};
}

bool THostObject::operator==(const THostObject& o) const {
    if (FKind != o.FKind)
        return false;
    switch (FKind) {
    case TKind::Object:
        return FObject == o.FObject;
    case TKind::Collection:
    case TKind::Item:
        return FCollection->Owner() == o.FCollection->Owner() &&
               &FCollection->Type() == &o.FCollection->Type() && FIndex == o.FIndex;
    case TKind::None:
        break;
    }
    return true;
}

int TCollection::Count() const {
    return FOwner ? FType->Count(FOwner) : 0;
}

THostObject TCollection::Item(int index) const {
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return THostObject::OfItem(std::make_shared<TCollection>(*this), index);
}

void RegisterCollectionType(TCollectionType type) {
    std::lock_guard lock(RegistryMutex());
    CollectionTypes().push_back(std::make_unique<TCollectionType>(std::move(type)));
    TypesByClass().clear();
}

namespace {
void MarkEveryIndexDirty();
} // namespace

void RegisterFrameClass(const QMetaObject* cls) {
    {
        std::lock_guard lock(RegistryMutex());
        FrameClasses().push_back(cls);
        gAnyFrameClass = true;
    }
    // Widgets of that class own their components from now on: every walk
    // may change.
    MarkEveryIndexDirty();
}

bool IsComponent(const QObject* obj) {
    if (!obj || qobject_cast<const QLayout*>(obj))
        return false;
    const QString name = obj->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

namespace {
std::function<bool(const QObject*)> gDesignedFormRoot;
bool IsDesignedFormRoot(const QObject* obj) {
    return gDesignedFormRoot && obj && obj->isWidgetType() && gDesignedFormRoot(obj);
}
} // namespace

void SetDesignedFormRootTest(std::function<bool(const QObject*)> test) {
    gDesignedFormRoot = std::move(test);
}

bool IsForm(const QObject* obj) {
    if (IsDesignedFormRoot(obj))
        return true;
    const auto* w = qobject_cast<const QWidget*>(obj);
    if (!w || !w->isWindow())
        return false;
    const Qt::WindowType t = w->windowType();
    return t != Qt::Popup && t != Qt::ToolTip;
}

bool IsFrame(const QObject* obj) {
    const auto* w = qobject_cast<const QWidget*>(obj);
    if (!w || IsForm(w))
        return false;
    // A form designer puts everything of a main window, its form component
    // too, into the central widget: that widget is part of the window.
    if (const auto* main = qobject_cast<const QMainWindow*>(w->parentWidget()))
        if (main->centralWidget() == w)
            return false;
    if (gAnyFrameClass) {
        std::lock_guard lock(RegistryMutex());
        for (const QMetaObject* cls : FrameClasses())
            if (w->metaObject()->inherits(cls))
                return true;
    }
    TFormHolders& holders = FormHolders();
    std::lock_guard lock(holders.Mutex);
    return holders.Count.count(w) != 0;
}

namespace {
void MarkIndexesAround(const QObject* holder);
} // namespace

// A widget that becomes or stops being a frame changes the walk of the owners
// around it (the owners it lies in, and its own): their name maps are worked
// out again on their next use. Other owners' maps stay as they are, so a form
// opened or closed leaves the maps and bindings of the others alone.
void MarkFormComponent(QObject* component) {
    const QObject* before = nullptr;
    const QObject* after = component->parent();
    {
        TFormHolders& holders = FormHolders();
        std::lock_guard lock(holders.Mutex);
        if (const auto it = holders.HolderOf.find(component); it != holders.HolderOf.end())
            before = it->second;
        holders.Forget(component);
        if (after) {
            holders.HolderOf.emplace(component, after);
            ++holders.Count[after];
        }
    }
    if (before && before != after)
        MarkIndexesAround(before);
    if (after)
        MarkIndexesAround(after);
}

void UnmarkFormComponent(QObject* component) {
    const QObject* before = nullptr;
    {
        TFormHolders& holders = FormHolders();
        std::lock_guard lock(holders.Mutex);
        if (const auto it = holders.HolderOf.find(component); it != holders.HolderOf.end())
            before = it->second;
        holders.Forget(component);
    }
    if (before)
        MarkIndexesAround(before);
}

QObject* ComponentOwner(const QObject* obj) {
    if (IsDesignedFormRoot(obj))
        return nullptr;
    for (QObject* p = obj ? obj->parent() : nullptr; p; p = p->parent())
        if (IsForm(p) || IsFrame(p))
            return p;
    return nullptr;
}

namespace {

// Visits every object an owner's walk passes, in depth-first child order:
// `fn(object, isComponent)`; owners below it are visited but not entered.
template <class F> void WalkOwned(const QObject* owner, F&& fn) {
    std::vector<std::pair<const QObject*, int>> stack{{owner, 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        const QObjectList& kids = node->children();
        if (next >= kids.size()) {
            stack.pop_back();
            continue;
        }
        QObject* child = kids[next++];
        fn(child, IsComponent(child));
        if (!IsForm(child) && !IsFrame(child))
            stack.push_back({child, 0});
    }
}

} // namespace

std::vector<QObject*> OwnedComponents(const QObject* owner) {
    std::vector<QObject*> result;
    if (owner)
        WalkOwned(owner, [&](QObject* child, bool component) {
            if (component)
                result.push_back(child);
        });
    return result;
}

namespace {

// The components of one owner by name (ASCII case folded, the first in child
// order wins), built on first use and rebuilt after the owner's tree changed:
// it watches every object of the walk for children coming and going and for
// renames, so a widget added at run time is found and a deleted one never is.
//
// Only changes that can alter the names found count: an object that comes
// while it has neither a name nor children yet (any object being created) is
// only watched from then on, and an object that goes or is renamed counts when
// it or one below it had a component's name. Qt's own helpers that come and go
// as a window is used (animations, style objects) change nothing then.
class TOwnerIndex final : public QObject {
public:
    explicit TOwnerIndex(const QObject* owner) : FOwner(owner) {}

    QObject* Find(const std::string& name) {
        if (FDirty)
            Rebuild();
        const auto it = FByName.find(platform::LowerCaseAscii(name));
        return it == FByName.end() ? nullptr : it->second;
    }
    void MarkDirty() {
        if (FDirty)
            return;
        FDirty = true;
        Changed();
    }
    // The owner's tree, or a tree of an owner inside it, changed.
    void Changed() {
        ++FGeneration;
        ++gStructureGeneration;
    }
    // A number that changes whenever what lookups from this owner can find
    // changes: its own names, or those of an owner (a frame) inside it.
    std::uint64_t Stamp() {
        if (FDirty)
            Rebuild();
        return FGeneration;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!FDirty &&
            (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (event->type() == QEvent::ChildRemoved) {
                if (FNamed.count(child))
                    MarkChanged();
            } else if (IsComponent(child) || !child->children().isEmpty())
                MarkChanged();
            else
                Watch(child);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void MarkChanged();
    void NameChanged() {
        const QObject* obj = sender();
        if (!obj || FNamed.count(obj) || IsComponent(obj))
            MarkChanged();
    }
    void Watch(QObject* obj) {
        obj->installEventFilter(this);
        connect(obj, &QObject::objectNameChanged, this, &TOwnerIndex::NameChanged,
                Qt::UniqueConnection);
    }
    void Rebuild() {
        FByName.clear();
        FNamed.clear();
        FDirty = false;
        Watch(const_cast<QObject*>(FOwner));
        WalkOwned(FOwner, [this](QObject* obj, bool component) {
            Watch(obj);
            if (!component)
                return;
            FByName.emplace(platform::LowerCaseAscii(obj->objectName().toStdString()), obj);
            // The component and the objects between it and the owner.
            for (const QObject* o = obj; o && o != FOwner && FNamed.insert(o).second;
                 o = o->parent()) {
            }
        });
    }

    const QObject* FOwner;
    bool FDirty = true;
    std::uint64_t FGeneration = 1;
    std::unordered_map<std::string, QObject*> FByName;
    std::unordered_set<const QObject*> FNamed; // components and the objects holding them
};

struct TOwnerIndexes {
    std::mutex Mutex;
    std::unordered_map<const QObject*, TOwnerIndex*> ByOwner;
};
TOwnerIndexes& OwnerIndexes() {
    static auto* indexes = new TOwnerIndexes;
    return *indexes;
}

void DropIndexOf(const QObject* owner) {
    TOwnerIndexes& all = OwnerIndexes();
    TOwnerIndex* gone = nullptr;
    {
        std::lock_guard lock(all.Mutex);
        const auto it = all.ByOwner.find(owner);
        if (it == all.ByOwner.end())
            return;
        gone = it->second;
        all.ByOwner.erase(it);
    }
    delete gone;
}

void MarkEveryIndexDirty() {
    TOwnerIndexes& all = OwnerIndexes();
    std::lock_guard lock(all.Mutex);
    for (const auto& [owner, index] : all.ByOwner)
        index->MarkDirty();
    ++gStructureGeneration;
}

void ChangedAround(const QObject* owner);

void TOwnerIndex::MarkChanged() {
    if (FDirty)
        return;
    MarkDirty();
    ChangedAround(FOwner);
}

TOwnerIndex* ExistingIndexOf(const QObject* owner) {
    TOwnerIndexes& all = OwnerIndexes();
    std::lock_guard lock(all.Mutex);
    const auto it = all.ByOwner.find(owner);
    return it == all.ByOwner.end() ? nullptr : it->second;
}

// The holder's own map, and the maps of every owner it lies in.
void MarkIndexesAround(const QObject* holder) {
    ++gStructureGeneration;
    for (const QObject* o = holder; o; o = ComponentOwner(o))
        if (TOwnerIndex* index = ExistingIndexOf(o))
            index->MarkDirty();
}

// A change in an owner's tree reaches the owners around it: their lookups
// pass through it.
void ChangedAround(const QObject* owner) {
    for (const QObject* o = ComponentOwner(owner); o; o = ComponentOwner(o))
        if (TOwnerIndex* up = ExistingIndexOf(o))
            up->Changed();
}

// The owner's index, made on first use and dropped with the owner.
TOwnerIndex* IndexOf(const QObject* owner) {
    TOwnerIndexes& all = OwnerIndexes();
    std::lock_guard lock(all.Mutex);
    if (const auto it = all.ByOwner.find(owner); it != all.ByOwner.end())
        return it->second;
    auto* index = new TOwnerIndex(owner);
    all.ByOwner.emplace(owner, index);
    QObject::connect(owner, &QObject::destroyed, [owner] { DropIndexOf(owner); });
    return index;
}

} // namespace

namespace {

QObject* FirstNamed(const QObject* root, const std::string& name) {
    QObject* found = nullptr;
    WalkOwned(root, [&](QObject* child, bool component) {
        if (!found && component && platform::SameTextAscii(ComponentName(child), name))
            found = child;
    });
    return found;
}

bool IsBelow(const QObject* obj, const QObject* ancestor) {
    for (const QObject* p = obj ? obj->parent() : nullptr; p; p = p->parent())
        if (p == ancestor)
            return true;
    return false;
}

} // namespace

QObject* FindComponent(const QObject* owner, const std::string& name) {
    if (!owner || name.empty())
        return nullptr;
    // Objects of another thread cannot be watched from this one.
    if (owner->thread() != QThread::currentThread())
        return FirstNamed(owner, name);
    // Below an object that is no owner itself (the tab widget of a path
    // "fMain.tabs.Tabs.0.text") lie only objects of its owner's walk: the
    // owner's map answers, and no second map watches the same objects. Its
    // first object of that name is the first below the object too when it
    // lies there; otherwise another object of the form has the name first,
    // and only the object's own objects are looked through.
    if (!IsForm(owner) && !IsFrame(owner))
        if (const QObject* up = ComponentOwner(owner)) {
            QObject* found = IndexOf(up)->Find(name);
            if (!found || IsBelow(found, owner))
                return found;
            return FirstNamed(owner, name);
        }
    return IndexOf(owner)->Find(name);
}

std::uint64_t StructureGeneration() {
    return gStructureGeneration;
}

std::uint64_t StructureStamp(const QObject* owner) {
    if (!owner || owner->thread() != QThread::currentThread())
        return gStructureGeneration; // not watched from here: any change counts
    return IndexOf(owner)->Stamp();
}

std::string ComponentName(const QObject* obj) {
    return obj ? obj->objectName().toStdString() : std::string();
}

std::vector<TPropInfo> PublishedProperties(const THostObject& obj) {
    std::vector<TPropInfo> props;
    switch (obj.Kind()) {
    case THostObject::TKind::Object: {
        const QMetaObject* mo = obj.Object()->metaObject();
        for (int i = 0; i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            // The name is the component's identity in paths, not a text of it.
            if (!p.isReadable() || qstrcmp(p.name(), "objectName") == 0)
                continue;
            props.push_back({p.name(), KindOf(p), DeclaredTypeName(p)});
        }
        // A form loader that cannot create a custom widget makes its base
        // class and keeps the stored texts as dynamic properties: they are
        // texts of the widget as well.
        for (const QByteArray& name : obj.Object()->dynamicPropertyNames())
            if (IsDynamicText(obj.Object(), name))
                props.push_back({name.toStdString(), TTypeKind::WString, "QString"});
        for (const TCollectionType* t : CollectionTypesOf(obj.Object()))
            if (t->Listed)
                props.push_back({t->PropName, TTypeKind::Class, t->TypeName});
        break;
    }
    case THostObject::TKind::Item:
        for (const auto& p : obj.Collection()->Type().ItemProps)
            props.push_back({p.Name, TTypeKind::WString, "QString"});
        break;
    case THostObject::TKind::Collection:
    case THostObject::TKind::None:
        break;
    }
    return props;
}

// The property PublishedProperties lists under that name, looked up directly.
namespace {

// What a property name names on an object: a meta-property, a dynamic text
// property, a listed collection or an item's text, or nothing.
struct TFoundProp {
    enum class TKind { None, Meta, Dynamic, Collection, ItemText } Kind = TKind::None;
    QMetaProperty Meta;
    const TCollectionType* Type = nullptr;
};

TFoundProp LookUpProperty(const THostObject& obj, const std::string& name) {
    using TKind = TFoundProp::TKind;
    switch (obj.Kind()) {
    case THostObject::TKind::Object: {
        QObject* o = obj.Object();
        const QMetaObject* mo = o->metaObject();
        const int i = mo->indexOfProperty(name.c_str());
        if (i >= 0) {
            const QMetaProperty p = mo->property(i);
            if (p.isReadable() && name != "objectName")
                return {TKind::Meta, p, nullptr};
        } else if (IsDynamicText(o, QByteArray::fromStdString(name))) {
            return {TKind::Dynamic, {}, nullptr};
        }
        for (const TCollectionType* t : CollectionTypesOf(o))
            if (t->Listed && t->PropName == name)
                return {TKind::Collection, {}, t};
        return {};
    }
    case THostObject::TKind::Item:
        for (const auto& p : obj.Collection()->Type().ItemProps)
            if (p.Name == name)
                return {TKind::ItemText, {}, nullptr};
        return {};
    case THostObject::TKind::Collection:
    case THostObject::TKind::None:
        break;
    }
    return {};
}

} // namespace

bool FindProperty(const THostObject& obj, const std::string& name, TPropInfo& info) {
    const TFoundProp found = LookUpProperty(obj, name);
    switch (found.Kind) {
    case TFoundProp::TKind::Meta:
        info = {name, KindOf(found.Meta), DeclaredTypeName(found.Meta)};
        return true;
    case TFoundProp::TKind::Dynamic:
    case TFoundProp::TKind::ItemText:
        info = {name, TTypeKind::WString, "QString"};
        return true;
    case TFoundProp::TKind::Collection:
        info = {name, TTypeKind::Class, found.Type->TypeName};
        return true;
    case TFoundProp::TKind::None:
        break;
    }
    return false;
}

bool HasProperty(const THostObject& obj, const std::string& name) {
    return LookUpProperty(obj, name).Kind != TFoundProp::TKind::None;
}

std::shared_ptr<TCollection> CollectionProperty(const THostObject& obj, const std::string& name) {
    if (obj.Kind() != THostObject::TKind::Object)
        return nullptr;
    for (const TCollectionType* t : CollectionTypesOf(obj.Object()))
        if (t->PropName == name)
            return std::make_shared<TCollection>(obj.Object(), t);
    return nullptr;
}

std::string CollectionPropName(const TCollection& c) {
    return c.Owner() ? c.Type().PropName : "";
}

const TItemProp* FindItemProp(const THostObject& obj, const std::string& name) {
    return ItemProp(obj, name);
}

bool ReadString(const THostObject& obj, const std::string& name, QString& value) {
    if (const TItemProp* ip = ItemProp(obj, name)) {
        value = ip->Get(obj.Collection()->Owner(), obj.Index());
        return true;
    }
    QMetaProperty p;
    if (!obj.Object() || !MetaProperty(obj.Object(), name, p)) {
        if (obj.Object() && IsDynamicText(obj.Object(), QByteArray::fromStdString(name))) {
            value = obj.Object()->property(name.c_str()).toString();
            return true;
        }
        return false;
    }
    const TTypeKind k = KindOf(p);
    const QVariant v = p.read(obj.Object());
    switch (k) {
    case TTypeKind::WString:
        value = p.metaType().id() == QMetaType::QKeySequence
                    ? v.value<QKeySequence>().toString(QKeySequence::PortableText)
                    : v.toString();
        return true;
    case TTypeKind::WChar:
        value = QString(v.toChar());
        return true;
    case TTypeKind::LString:
        value = QString::fromLocal8Bit(v.toByteArray());
        return true;
    case TTypeKind::Char:
        value = QString(QChar(static_cast<ushort>(static_cast<unsigned char>(v.toInt()))));
        return true;
    default:
        return false;
    }
}

bool WriteString(const THostObject& obj, const std::string& name, const QString& value) {
    if (const TItemProp* ip = ItemProp(obj, name)) {
        ip->Set(obj.Collection()->Owner(), obj.Index(), value);
        return true;
    }
    QMetaProperty p;
    if (!obj.Object() || !MetaProperty(obj.Object(), name, p)) {
        if (obj.Object() && IsDynamicText(obj.Object(), QByteArray::fromStdString(name))) {
            obj.Object()->setProperty(name.c_str(), value);
            return true;
        }
        return false;
    }
    if (!p.isWritable())
        return false;
    switch (KindOf(p)) {
    case TTypeKind::WString:
        if (p.metaType().id() == QMetaType::QKeySequence)
            return p.write(obj.Object(), QVariant::fromValue(QKeySequence::fromString(
                                             value, QKeySequence::PortableText)));
        return p.write(obj.Object(), value);
    case TTypeKind::WChar:
        return p.write(obj.Object(), value.isEmpty() ? QChar() : value[0]);
    case TTypeKind::LString:
        return p.write(obj.Object(), value.toLocal8Bit());
    case TTypeKind::Char:
        return p.write(obj.Object(), QVariant::fromValue(static_cast<char>(
                                         value.isEmpty() ? 0 : value.toLocal8Bit()[0])));
    default:
        return false;
    }
}

bool ReadOrdinal(const THostObject& obj, const std::string& name, long long& value) {
    QMetaProperty p;
    if (!obj.Object() || !MetaProperty(obj.Object(), name, p))
        return false;
    const TTypeKind k = KindOf(p);
    if (k != TTypeKind::Integer && k != TTypeKind::Int64)
        return false;
    bool ok = false;
    value = p.read(obj.Object()).toLongLong(&ok);
    return ok;
}

bool WriteOrdinal(const THostObject& obj, const std::string& name, long long value) {
    QMetaProperty p;
    if (!obj.Object() || !MetaProperty(obj.Object(), name, p) || !p.isWritable())
        return false;
    const TTypeKind k = KindOf(p);
    if (k != TTypeKind::Integer && k != TTypeKind::Int64)
        return false;
    QVariant v(value);
    if (!v.convert(p.metaType()) || v.toLongLong() != value)
        return false; // out of the property's range
    return p.write(obj.Object(), v);
}

bool ReadFloat(const THostObject& obj, const std::string& name, double& value) {
    QMetaProperty p;
    if (!obj.Object() || !MetaProperty(obj.Object(), name, p) || KindOf(p) != TTypeKind::Float)
        return false;
    value = p.read(obj.Object()).toDouble();
    return true;
}

bool WriteFloat(const THostObject& obj, const std::string& name, double value) {
    QMetaProperty p;
    if (!obj.Object() || !MetaProperty(obj.Object(), name, p) || !p.isWritable() ||
        KindOf(p) != TTypeKind::Float)
        return false;
    QVariant v(value);
    v.convert(p.metaType());
    return p.write(obj.Object(), v);
}

bool ReadEnumIdent(const THostObject& obj, const std::string& name, std::string& ident) {
    QMetaProperty p;
    if (!obj.Object() || !MetaProperty(obj.Object(), name, p) ||
        KindOf(p) != TTypeKind::Enumeration)
        return false;
    const QVariant v = p.read(obj.Object());
    if (p.metaType().id() == QMetaType::Bool) {
        ident = v.toBool() ? "True" : "False";
        return true;
    }
    const char* key = p.enumerator().valueToKey(v.toInt());
    if (!key)
        return false;
    ident = key;
    return true;
}

bool WriteEnumIdent(const THostObject& obj, const std::string& name, const std::string& ident) {
    QMetaProperty p;
    if (!obj.Object() || !MetaProperty(obj.Object(), name, p) || !p.isWritable() ||
        KindOf(p) != TTypeKind::Enumeration)
        return false;
    if (p.metaType().id() == QMetaType::Bool) {
        if (platform::SameTextAscii(ident, "True"))
            return p.write(obj.Object(), true);
        if (platform::SameTextAscii(ident, "False"))
            return p.write(obj.Object(), false);
        return false;
    }
    const QMetaEnum e = p.enumerator();
    for (int i = 0; i < e.keyCount(); ++i)
        if (platform::SameTextAscii(e.key(i), ident)) {
            QVariant v(e.value(i));
            v.convert(p.metaType());
            return p.write(obj.Object(), v);
        }
    return false;
}

bool ReadStringList(const THostObject& obj, const std::string& name, QStringList& lines) {
    QMetaProperty p;
    if (!obj.Object() || !MetaProperty(obj.Object(), name, p) ||
        p.metaType().id() != QMetaType::QStringList)
        return false;
    lines = p.read(obj.Object()).toStringList();
    return true;
}

bool WriteStringList(const THostObject& obj, const std::string& name, const QStringList& lines) {
    QMetaProperty p;
    if (!obj.Object() || !MetaProperty(obj.Object(), name, p) || !p.isWritable() ||
        p.metaType().id() != QMetaType::QStringList)
        return false;
    return p.write(obj.Object(), lines);
}

QObject* ReadObject(const THostObject& obj, const std::string& name) {
    QMetaProperty p;
    if (!obj.Object() || !MetaProperty(obj.Object(), name, p))
        return nullptr;
    const QVariant v = p.read(obj.Object());
    return v.value<QObject*>();
}

namespace {
bool gDesignMode = false;
}

bool DesignMode() {
    return gDesignMode;
}
void SetDesignMode(bool on) {
    gDesignMode = on;
}

} // namespace lx::host
