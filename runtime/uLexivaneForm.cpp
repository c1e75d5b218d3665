// TXMLForm: applying packs to a form, writing a form into a pack, preview.
#include "uLexivane.h"

#include "ClassRTTI.h"
#include "host/uHost.h"
#include "host/uHostUI.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "uPackIndex.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QSet>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>
#include <QToolBar>
#include <QTranslator>

#include <algorithm>
#include <mutex>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace lx {

using host::THostObject;

namespace {

// Hears every text that a form built from a design passes through Qt's
// translation while it is built (uic's retranslateUi, QUiLoader), by context
// (the design's class name). Those are the form's designed translatable
// texts: a property holding one of them at first show still has what the
// design put there. It translates nothing itself.
class TFormTextRecorder final : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char*,
                      int) const override {
        if (context && sourceText && *sourceText) {
            // A form opened again passes the same texts again: those are
            // found by their bytes, without making strings.
            const TPair pair{context, sourceText};
            std::lock_guard lock(FMutex);
            if (FHeard.find(pair) != FHeard.end())
                return {};
            FHeard.insert(std::string(pair.first) + '\0' + std::string(pair.second));
            FTexts[QString::fromUtf8(context)].insert(QString::fromUtf8(sourceText));
        }
        return {};
    }
    // Empty for Qt: installing it then sends no LanguageChange to the
    // windows (which would make programs retranslate), and it can be
    // installed while the application object is still being built.
    bool isEmpty() const override { return true; }
    bool KnowsContext(const QString& context) const {
        std::lock_guard lock(FMutex);
        return FTexts.contains(context);
    }
    bool Knows(const QString& context, const QString& text) const {
        std::lock_guard lock(FMutex);
        const auto it = FTexts.constFind(context);
        return it != FTexts.constEnd() && it->contains(text);
    }

private:
    // The pairs heard, each kept as context '\0' text (a context is a C
    // string, so it holds no '\0'), and looked up by the pair itself.
    using TPair = std::pair<std::string_view, std::string_view>;
    static TPair Split(std::string_view key) {
        const auto zero = key.find('\0');
        return {key.substr(0, zero), key.substr(zero + 1)};
    }
    struct THash {
        using is_transparent = void;
        std::size_t operator()(const TPair& p) const {
            return std::hash<std::string_view>{}(p.first) * 31 +
                   std::hash<std::string_view>{}(p.second);
        }
        std::size_t operator()(const std::string& key) const { return (*this)(Split(key)); }
    };
    struct TEqual {
        using is_transparent = void;
        static TPair Of(const TPair& p) { return p; }
        static TPair Of(const std::string& key) { return Split(key); }
        template <class A, class B> bool operator()(const A& a, const B& b) const {
            return Of(a) == Of(b);
        }
    };
    mutable std::mutex FMutex;
    mutable std::unordered_set<std::string, THash, TEqual> FHeard;
    mutable QHash<QString, QSet<QString>> FTexts;
};

TFormTextRecorder* gRecorder = nullptr;
QPointer<QCoreApplication> gRecorderApp;

// Installed as the application object is created, before any form is built;
// a form component created without that start-up call installs it too.
void InstallFormTextRecorder() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || gRecorderApp == app)
        return;
    static TFormTextRecorder recorder;
    gRecorder = &recorder;
    gRecorderApp = app;
    QCoreApplication::installTranslator(gRecorder);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFormTextRecorder)

namespace {

// Whether two strings hold the same text; strings that share their
// characters (a property holding the text it was given) need no comparison.
bool SameText(const QString& a, const QString& b) {
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// Whether a property still holds the text the design or a pack put there. A
// program that only marked a key in it ("&File" for "File", as menus get their
// keys) has not made the text its own: the next language still replaces it.
bool SameButKeys(QStringView current, QStringView ours) {
    if (current == ours)
        return true;
    auto withoutKeys = [](QStringView t) {
        QString r;
        r.reserve(t.size());
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (t[i] == u'&' && i + 1 < t.size() && t[i + 1] != u'&')
                continue; // the mark of a key
            r += t[i];
            if (t[i] == u'&')
                ++i; // "&&" is a literal '&', kept once
        }
        return r;
    };
    return withoutKeys(current) == withoutKeys(ours);
}

// The text of a variable given by its node names, when the pack has it.
bool PackText(const TTree* pack, const std::vector<std::string>& names, std::u16string& text) {
    const TTree* n = pack;
    for (const auto& name : names) {
        n = n ? n->FindChild(name) : nullptr;
        if (!n)
            return false;
    }
    if (n->GetCount() > 0)
        return false;
    text = static_cast<const TXMLTreeItem*>(n)->GetText();
    return true;
}

} // namespace

TXMLForm::TXMLForm(QWidget* parent) : TXMLBaseClass(parent) {
    host::MarkFormComponent(this);
    InstallFormTextRecorder();
}

TXMLForm::~TXMLForm() {
    host::UnmarkFormComponent(this);
}

// The widget holding the component is a frame: it follows the component.
bool TXMLForm::event(QEvent* e) {
    if (e->type() == QEvent::ParentChange)
        host::MarkFormComponent(this);
    return TXMLBaseClass::event(e);
}

QByteArray TXMLForm::GetPseudonymesData() const {
    return FRepository.Write().toBase64();
}

void TXMLForm::SetPseudonymesData(const QByteArray& base64) {
    const auto decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return; // not a stored list: keep the one we have
    try {
        FRepository.Read(*decoded);
    } catch (const std::exception&) {
        // A damaged list leaves the pseudonyms as they were.
    }
}

QObject* TXMLForm::FormOwner() const {
    return host::ComponentOwner(this);
}

namespace {

// Setting a tab's text lays the whole tab bar out again when the bar is on
// screen (every tab's size and elided text) and then the tab widget around
// it, so a tab widget of N tabs would be laid out N times per apply. A pack
// lists the tab texts of one tab widget one after another: those are set on
// the bar while it does not count as shown, and when the run ends the last
// text is set again through the tab widget, with the bar shown: the bar and
// the tab widget are laid out once, with all their new texts, just as the
// last of one-by-one setTabText calls leaves them. Nothing but tab texts is
// set while the bar is held, and a run always ends before the apply does.
class TTabTextRun {
public:
    TTabTextRun() = default;
    TTabTextRun(const TTabTextRun&) = delete;
    TTabTextRun& operator=(const TTabTextRun&) = delete;
    ~TTabTextRun() { End(); }

    // Sets the text when it is a tab's title (the run goes on or starts);
    // false for any other write, which ends a run first.
    bool Write(const THostObject& obj, const host::TItemProp* item, const QString& text) {
        // Only the standard collection of a tab widget's tabs: one a program
        // registered for its own class may set anything.
        const bool tabItem = item && obj.Kind() == THostObject::TKind::Item &&
                             obj.Collection()->Type().OwnerClass == &QTabWidget::staticMetaObject &&
                             obj.Collection()->Type().PropName == "Tabs";
        auto* tabs = tabItem ? qobject_cast<QTabWidget*>(obj.Collection()->Owner()) : nullptr;
        if (!tabs || item->Name != "text") {
            if (tabs && tabs == FTabs)
                return false; // a tab's tool tip: no layout, the run goes on
            End();
            return false;
        }
        if (tabs != FTabs) {
            End();
            FTabs = tabs;
            FHidden = tabs->tabBar()->isVisible();
            if (FHidden)
                tabs->tabBar()->setAttribute(Qt::WA_WState_Visible, false);
        }
        tabs->tabBar()->setTabText(obj.Index(), text);
        FLast = obj.Index();
        return true;
    }

    void End() {
        if (FTabs && FHidden)
            FTabs->tabBar()->setAttribute(Qt::WA_WState_Visible, true);
        if (FTabs && FLast >= 0 && FLast < FTabs->count())
            FTabs->setTabText(FLast, FTabs->tabText(FLast));
        FTabs = nullptr;
        FHidden = false;
        FLast = -1;
    }

private:
    QPointer<QTabWidget> FTabs;
    bool FHidden = false; // the bar was shown and is held as not shown
    int FLast = -1;
};

} // namespace

struct TXMLForm::TApplyContext {
    TTabTextRun TabTexts;
    TXMLTreeItem* Tree = nullptr;
    QObject* Owner = nullptr;
    bool Known = false;  // Built and Contexts are worked out (on first need)
    bool Built = false;  // the form was built from a design
    QString Contexts[2]; // its names in Qt's translation: object and class name
    bool PacksRead = false;
    std::vector<TXMLTreeItem*> Packs; // the application's packs
};

namespace {

// Calls fn(leaf, names) for every item without children of `top` (top
// included), depth first in child order as the pack lists them; `names` holds
// the node names from the top-level item down to the leaf.
template <class F> void ForEachLeaf(const TTree* top, F&& fn) {
    std::vector<std::string> names{top->GetName()};
    if (top->GetCount() == 0) {
        fn(top, names);
        return;
    }
    std::vector<std::pair<const TTree*, int>> stack{{top, 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next >= node->GetCount()) {
            stack.pop_back();
            names.pop_back();
            continue;
        }
        const TTree* child = node->GetItem_(next++);
        names.push_back(child->GetName());
        if (child->GetCount() == 0) {
            fn(child, names);
            names.pop_back();
        } else {
            stack.push_back({child, 0});
        }
    }
}

} // namespace

namespace {

// A plain QString property of an object (objectName is the object's identity,
// not a text of it): its meta-property index, or -1.
int PlainStringProperty(const THostObject& obj, const std::string& prop) {
    QObject* o = obj.Object();
    if (!o)
        return -1;
    const int i = o->metaObject()->indexOfProperty(prop.c_str());
    if (i < 0)
        return -1;
    const QMetaProperty p = o->metaObject()->property(i);
    return p.isReadable() && !p.isEnumType() && p.metaType().id() == QMetaType::QString &&
                   prop != "objectName"
               ? i
               : -1;
}

} // namespace

// The text properties most forms are made of, read and written through the
// same getters and setters the meta-object calls, without boxing each value
// in a QVariant. A property is taken from here only when the class that
// declares it is the one listed, so a subclass that declares its own
// property of that name goes through the meta-object.
//
// `Verbatim`: a non-empty text written reads back as it was written (an
// empty one may read back as something derived: an action's text from its
// icon text, a tool tip from the text), so it need not be read again.
struct TDirectText {
    const QMetaObject* Class;
    const char* Name;
    QString (*Get)(QObject*);
    void (*Set)(QObject*, const QString&);
    bool Verbatim;
};

namespace {

#define LX_DIRECT_TEXT(Cls, Prop, Getter, Setter, Verbatim)                                        \
    TDirectText {                                                                                  \
        &Cls::staticMetaObject, Prop, [](QObject* o) { return static_cast<Cls*>(o)->Getter(); },   \
            [](QObject* o, const QString& t) { static_cast<Cls*>(o)->Setter(t); }, Verbatim        \
    }

const TDirectText* DirectTextOf(const QMetaProperty& p) {
    static const TDirectText kTexts[] = {
        LX_DIRECT_TEXT(QWidget, "windowTitle", windowTitle, setWindowTitle, true),
        LX_DIRECT_TEXT(QWidget, "toolTip", toolTip, setToolTip, true),
        LX_DIRECT_TEXT(QWidget, "statusTip", statusTip, setStatusTip, true),
        LX_DIRECT_TEXT(QWidget, "whatsThis", whatsThis, setWhatsThis, true),
        LX_DIRECT_TEXT(QWidget, "accessibleName", accessibleName, setAccessibleName, true),
        LX_DIRECT_TEXT(QWidget, "accessibleDescription", accessibleDescription,
                       setAccessibleDescription, true),
        LX_DIRECT_TEXT(QLabel, "text", text, setText, true),
        LX_DIRECT_TEXT(QAbstractButton, "text", text, setText, true),
        LX_DIRECT_TEXT(QGroupBox, "title", title, setTitle, true),
        // A line edit cuts a text longer than its maximum length.
        LX_DIRECT_TEXT(QLineEdit, "text", text, setText, false),
        LX_DIRECT_TEXT(QLineEdit, "placeholderText", placeholderText, setPlaceholderText, true),
        LX_DIRECT_TEXT(QAbstractSpinBox, "specialValueText", specialValueText, setSpecialValueText,
                       true),
        LX_DIRECT_TEXT(QSpinBox, "prefix", prefix, setPrefix, true),
        LX_DIRECT_TEXT(QSpinBox, "suffix", suffix, setSuffix, true),
        LX_DIRECT_TEXT(QDoubleSpinBox, "prefix", prefix, setPrefix, true),
        LX_DIRECT_TEXT(QDoubleSpinBox, "suffix", suffix, setSuffix, true),
        LX_DIRECT_TEXT(QTextEdit, "placeholderText", placeholderText, setPlaceholderText, true),
        LX_DIRECT_TEXT(QPlainTextEdit, "placeholderText", placeholderText, setPlaceholderText,
                       true),
        LX_DIRECT_TEXT(QMenu, "title", title, setTitle, true),
        LX_DIRECT_TEXT(QAction, "text", text, setText, true),
        LX_DIRECT_TEXT(QAction, "iconText", iconText, setIconText, true),
        LX_DIRECT_TEXT(QAction, "toolTip", toolTip, setToolTip, true),
        LX_DIRECT_TEXT(QAction, "statusTip", statusTip, setStatusTip, true),
        LX_DIRECT_TEXT(QAction, "whatsThis", whatsThis, setWhatsThis, true),
    };
    if (!p.isWritable())
        return nullptr;
    const QMetaObject* declaring = p.enclosingMetaObject();
    for (const TDirectText& t : kTexts)
        if (t.Class == declaring && qstrcmp(t.Name, p.name()) == 0)
            return &t;
    return nullptr;
}

#undef LX_DIRECT_TEXT

QStringView View(std::u16string_view s) {
    return QStringView(s.data(), static_cast<qsizetype>(s.size()));
}

QString ToQString(std::u16string_view s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

} // namespace

// How a binding reads and writes its property: directly for the common text
// properties, through the meta-object for other plain strings, through the
// collection's item accessors for an item, and by kind otherwise.
bool TXMLForm::ReadText(const TBinding& b, QString& text) {
    if (b.Direct) {
        text = b.Direct->Get(b.Object.Object());
        return true;
    }
    if (b.Item) {
        text = b.Item->Get(b.Object.Collection()->Owner(), b.Object.Index());
        return true;
    }
    if (b.MetaIndex >= 0) {
        QObject* o = b.Object.Object();
        text = o->metaObject()->property(b.MetaIndex).read(o).toString();
        return true;
    }
    std::u16string value;
    if (!GetPropText(b.Object, b.PropName, value))
        return false;
    text = QString::fromStdU16String(value);
    return true;
}

void TXMLForm::WriteText(const TBinding& b, const QString& text) {
    if (b.Direct) {
        b.Direct->Set(b.Object.Object(), text);
        return;
    }
    if (b.Item) {
        b.Item->Set(b.Object.Collection()->Owner(), b.Object.Index(), text);
        return;
    }
    if (b.MetaIndex < 0) {
        SetPropText(text.toStdU16String(), b.Object, b.PropName);
        return;
    }
    QObject* o = b.Object.Object();
    const QMetaProperty p = o->metaObject()->property(b.MetaIndex);
    if (p.isWritable())
        p.write(o, text);
}

namespace {

// Counts the applies running on a form for as long as one runs.
struct TDepth {
    explicit TDepth(int& depth) : Depth(depth) { ++Depth; }
    ~TDepth() { --Depth; }
    TDepth(const TDepth&) = delete;
    TDepth& operator=(const TDepth&) = delete;
    int& Depth;
};

// The plans kept per form: a program switches among a few languages.
constexpr std::size_t kPlansKept = 4;

// The key of a variable among the bindings: its node names ('\0' is in no
// name a pack can hold).
std::string PathKey(const std::vector<std::string>& names) {
    std::string key;
    for (const auto& n : names) {
        key += n;
        key += '\0';
    }
    return key;
}

} // namespace

bool TXMLForm::BindingsValid(QObject* owner) const {
    return FBindingsOwner == owner && FBindingsStructure == host::StructureStamp(owner) &&
           FBindingsPseudonymes == FRepository.Pseudonymes();
}

void TXMLForm::DropBindings() {
    FBindings.clear();
    FBindingOfPath.clear();
    FPlans.clear();
    FBindingsOwner = nullptr;
    FBindingsStructure = 0;
    FBindingsPseudonymes.clear();
    FSettled = false;
}

void TXMLForm::Rebind(TBinding& binding, const THostObject& root) {
    const TResolvedProp found = ResolvePropPath(binding.Names, root, true, &FRepository);
    binding.Object = found.Object;
    binding.PropName = found.PropName;
    binding.MetaIndex = found.IsNull() ? -1 : PlainStringProperty(found.Object, found.PropName);
    binding.Direct = nullptr;
    binding.Item = nullptr;
    if (binding.MetaIndex >= 0)
        binding.Direct =
            DirectTextOf(found.Object.Object()->metaObject()->property(binding.MetaIndex));
    else if (!found.IsNull())
        binding.Item = host::FindItemProp(found.Object, found.PropName);
    binding.Volatile = found.IndexRejected;
    binding.State = nullptr;
}

std::size_t TXMLForm::BindingOf(const std::vector<std::string>& names, const THostObject& root,
                                bool& fresh) {
    std::string key = PathKey(names);
    if (const auto it = FBindingOfPath.find(key); it != FBindingOfPath.end()) {
        fresh = false;
        return it->second;
    }
    TBinding b;
    b.Names = names;
    Rebind(b, root); // may throw: nothing is kept then
    fresh = true;
    FBindings.push_back(std::move(b));
    FBindingOfPath.emplace(std::move(key), FBindings.size() - 1);
    return FBindings.size() - 1;
}

// Only the top-level items whose names can begin a path to this form are
// walked (its name, a pseudonym of it, a frame's class name; each possibly
// split at '_'), in pack order; every leaf there is resolved as before, so the
// texts set and their order are those of a walk of the whole pack.
//
// What a leaf resolves to is kept per variable (its binding), and the leaves
// of each pack the form applied are kept with their bindings (a plan), so
// switching between packs it has shown sets the texts without looking up a
// name. Bindings hold while no object of the form (or of a frame on it) was
// added, removed, re-parented or renamed and the pseudonyms are the same;
// that is checked before every use, so an object deleted meanwhile, even by a
// text just set, is never touched: its leaf is resolved again. A binding to a
// collection item also needs the item to be there still, and one whose path
// met a collection index that did not fit is resolved at every use.
bool TXMLForm::ApplyTree(TXMLTreeItem* tree) {
    QObject* owner = FormOwner();
    if (!owner || !tree)
        return true;
    std::uint64_t packGeneration = 0;
    std::shared_ptr<const TPackIndex> index = XMLAppServer().PackIndexOf(tree, &packGeneration);
    const bool cached = index != nullptr;
    if (!cached)
        index = std::make_shared<const TPackIndex>(*tree);
    if (cached && !IsDesigning() && FShown.Tree == tree && FShown.Pack == packGeneration &&
        FShown.Owner == owner && FShown.Structure == host::StructureStamp(owner) &&
        FShown.Pseudonymes == FRepository.Pseudonymes())
        return true; // the form shows this pack already
    FShown = {};

    const THostObject root(owner);
    TApplyContext ctx;
    ctx.Tree = tree;
    ctx.Owner = owner;

    // Bindings are kept for packs the server holds (a private tree dies with
    // its apply), at run time, for objects of this thread (only those report
    // their changes). An apply that a text set by an outer one started (a
    // program reacting to it) leaves them to the outer one.
    const bool nested = FApplyDepth > 0;
    const TDepth depth(FApplyDepth);
    if (!nested)
        ++FApplyEpoch;
    const bool keep =
        cached && !nested && !IsDesigning() && owner->thread() == QThread::currentThread();
    if (!nested && (!keep || !BindingsValid(owner)))
        DropBindings();
    if (keep && !FBindingsOwner) {
        FBindingsOwner = owner;
        FBindingsStructure = host::StructureStamp(owner);
        FBindingsPseudonymes = FRepository.Pseudonymes();
    }
    // Whether the form's objects changed since the bindings were made; its
    // stamp is asked again only when something changed anywhere.
    std::uint64_t seen = host::StructureGeneration();
    bool changed = FBindingsStructure != host::StructureStamp(owner);
    const auto formChanged = [&] {
        if (const std::uint64_t now = host::StructureGeneration(); now != seen) {
            seen = now;
            changed = FBindingsStructure != host::StructureStamp(owner);
        }
        return changed;
    };
    const auto usable = [&](const TBinding& b) {
        if (b.Volatile || formChanged())
            return false;
        if (b.State && !b.State->Owner)
            return false;
        return b.Object.Kind() != THostObject::TKind::Item ||
               b.Object.Index() < b.Object.Collection()->Count();
    };
    const auto apply = [&](TBinding& b, const QString& text) {
        if (!b.Object.IsNull())
            LocaliseProperty(ctx, b, text);
    };

    const TPlan* plan = nullptr;
    if (keep)
        for (const TPlan& p : FPlans)
            if (p.Tree == tree && p.Pack == packGeneration)
                plan = &p;
    bool failed = false;
    bool rebound = false;
    std::vector<std::size_t> applied; // the bindings this apply went through
    try {
        if (plan) {
            for (const TStep& step : plan->Steps) {
                TBinding& b = FBindings[step.Binding];
                if (!usable(b)) {
                    Rebind(b, root);
                    rebound = true;
                }
                apply(b, step.Text);
            }
            applied = plan->Bindings;
        } else {
            TPlan fresh{tree, packGeneration, {}, {}};
            const std::string rootName = host::ComponentName(owner);
            std::vector<int> positions;
            index->AddPositionsFor(rootName, positions);
            for (const auto& p : FRepository.Pseudonymes())
                if (p.ComponentName == rootName)
                    index->AddPositionsFor(p.Pseudonym, positions);
            if (host::IsFrame(owner)) {
                const std::string cls = QString::fromLatin1(owner->metaObject()->className())
                                            .section(QStringLiteral("::"), -1)
                                            .toStdString();
                index->AddPositionsFor(cls, positions);
                if (!cls.empty() && (cls[0] == 'T' || cls[0] == 't'))
                    index->AddPositionsFor(std::string_view(cls).substr(1), positions);
            }
            std::sort(positions.begin(), positions.end());
            positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
            for (const int pos : positions) {
                if (pos >= tree->GetCount())
                    continue;
                // The node names, not the joined full name: a name may hold
                // '_' or '.', which the resolver reads on its own terms.
                ForEachLeaf(tree->GetItem_(pos),
                            [&](const TTree* node, const std::vector<std::string>& names) {
                                const auto* leaf = static_cast<const TXMLTreeItem*>(node);
                                if (!keep) {
                                    TBinding b;
                                    b.Names = names;
                                    Rebind(b, root);
                                    apply(b, ToQString(leaf->GetText()));
                                    return;
                                }
                                bool isNew = false;
                                const std::size_t i = BindingOf(names, root, isNew);
                                TBinding& b = FBindings[i];
                                if (!isNew && !usable(b))
                                    Rebind(b, root);
                                fresh.Steps.push_back({i, ToQString(leaf->GetText())});
                                apply(b, fresh.Steps.back().Text);
                            });
            }
            if (keep) {
                for (const TStep& step : fresh.Steps)
                    fresh.Bindings.push_back(step.Binding);
                std::sort(fresh.Bindings.begin(), fresh.Bindings.end());
                fresh.Bindings.erase(std::unique(fresh.Bindings.begin(), fresh.Bindings.end()),
                                     fresh.Bindings.end());
                applied = fresh.Bindings;
                if (FPlans.size() >= kPlansKept)
                    FPlans.erase(FPlans.begin());
                FPlans.push_back(std::move(fresh));
            }
        }
    } catch (const std::exception&) {
        failed = true;
        ctx.TabTexts.End();
        QString text = QString::fromLatin1(rsIOERROR);
        text.replace(QStringLiteral("%s"), QString::fromStdString(tree->GetFileName()));
        host::HostUI().ShowMessage(text);
    }
    ctx.TabTexts.End(); // before anything else is set or shown
    // The form changed while the texts were set: what was resolved before
    // may name other objects now.
    const bool settled =
        plan && !rebound && !failed && FSettled && plan->Bindings == FSettledBindings;
    if (keep && FBindingsStructure != host::StructureStamp(owner))
        DropBindings();
    if (!IsDesigning() && !nested) {
        if (!settled || !FSettled)
            RestoreDesignedTexts();
        // Dropped bindings (a form that changed) leave it unsettled.
        FSettled = keep && !failed && FBindingsOwner != nullptr;
        if (FSettled)
            FSettledBindings = std::move(applied);
    }
    if (cached && !failed && !IsDesigning())
        FShown = {tree, packGeneration, host::StructureStamp(owner), owner,
                  FRepository.Pseudonymes()};
    return true;
}

TXMLForm::TPropKey TXMLForm::KeyOf(const THostObject& obj, const std::string& prop) {
    switch (obj.Kind()) {
    case THostObject::TKind::Object:
        return {obj.Object(), std::string(), -1, prop};
    case THostObject::TKind::Collection:
        return {obj.Collection()->Owner(), host::CollectionPropName(*obj.Collection()), -2, prop};
    case THostObject::TKind::Item:
        return {obj.Collection()->Owner(), host::CollectionPropName(*obj.Collection()), obj.Index(),
                prop};
    case THostObject::TKind::None:
        break;
    }
    return {nullptr, std::string(), -1, prop};
}

THostObject TXMLForm::ObjectOfKey(const TPropKey& key) {
    const auto& [object, collection, index, prop] = key;
    if (collection.empty())
        return THostObject(object);
    const auto coll = host::CollectionProperty(THostObject(object), collection);
    if (!coll)
        return {};
    if (index == -2)
        return THostObject::OfCollection(coll);
    if (index < 0 || index >= coll->Count())
        return {};
    return coll->Item(index);
}

// Whether a value seen for the first time is the one the design put there.
// A form built from a design (uic, QUiLoader) passed its translatable texts
// through Qt's translation, where they were heard; its other texts are known
// from the packs, which hold what the design had. A value that is neither was
// put there by the program. A form built in code has no design to compare
// with: its values count as designed.
bool TXMLForm::IsDesignedText(TApplyContext& ctx, const std::vector<std::string>& names,
                              const QString& current) {
    if (!ctx.Known) {
        ctx.Known = true;
        ctx.Contexts[0] = ctx.Owner->objectName();
        ctx.Contexts[1] = QString::fromLatin1(ctx.Owner->metaObject()->className())
                              .section(QStringLiteral("::"), -1);
        ctx.Built = gRecorder && (gRecorder->KnowsContext(ctx.Contexts[0]) ||
                                  gRecorder->KnowsContext(ctx.Contexts[1]));
    }
    if (!ctx.Built || FValuesAreDesigned)
        return true;
    for (const QString& c : ctx.Contexts)
        if (gRecorder && gRecorder->Knows(c, current))
            return true;
    std::u16string text;
    if (PackText(ctx.Tree, names, text) && View(text) == current)
        return true;
    if (!ctx.PacksRead) {
        ctx.PacksRead = true;
        TXMLAppServer& server = XMLAppServer();
        if (TXMLApp* app = server.App())
            for (int i = 0; i < app->GetPacksCount(); ++i) {
                try {
                    if (TXMLTreeItem* pack = server.GetXMLData(app->GetPackPath(i)))
                        ctx.Packs.push_back(pack);
                } catch (const std::exception&) {
                    // a pack that does not read tells nothing
                }
            }
    }
    for (TXMLTreeItem* pack : ctx.Packs)
        if (PackText(pack, names, text) && View(text) == current)
            return true;
    return false;
}

// A switch among packs the form has shown finds most properties holding the
// very string the previous apply gave them (Qt's setters keep the string they
// are given), so "unchanged since" is a pointer comparison, and the text
// written is the plan's string: nothing is copied or allocated per text.
void TXMLForm::LocaliseProperty(TApplyContext& ctx, TBinding& b, const QString& text) {
    const THostObject& obj = b.Object;
    QString current;
    if (IsDesigning() || !ReadText(b, current)) {
        if (!ctx.TabTexts.Write(obj, b.Item, text))
            WriteText(b, text);
        return;
    }
    TPropState* state = b.State;
    bool seen = state != nullptr;
    if (!state) {
        const TPropKey key = KeyOf(obj, b.PropName);
        auto it = FProps.find(key);
        if (it == FProps.end()) {
            it = FProps.emplace(key, TPropState{}).first;
        } else if (!it->second.Owner) {
            it->second = TPropState{}; // another object now lives at that address
        } else {
            seen = true;
        }
        state = &it->second;
        b.State = state;
        if (!seen) {
            state->Owner = std::get<0>(key);
            state->Program = !IsDesignedText(ctx, b.Names, current);
            state->Designed = current;
        }
    }
    if (seen && !state->Program && !(state->HasApplied && SameText(current, state->Applied)) &&
        !SameButKeys(current, state->Designed) &&
        !(state->HasApplied && SameButKeys(current, state->Applied)))
        state->Program = true;
    if (state->Program)
        return;
    state->Epoch = FApplyEpoch;
    if (SameText(current, text)) {
        // Already there (the designed text at first show): nothing to write.
        state->Applied = text;
        state->HasApplied = true;
        return;
    }
    if (!ctx.TabTexts.Write(obj, b.Item, text))
        WriteText(b, text);
    // What the property holds now, as the next apply will read it.
    if (b.Direct && b.Direct->Verbatim && !text.isEmpty()) {
        state->Applied = text;
        state->HasApplied = true;
        return;
    }
    state->HasApplied = ReadText(b, current);
    if (!state->HasApplied)
        state->Applied.clear();
    else if (SameText(current, text))
        state->Applied = text;
    else
        state->Applied = current;
}

// A property the previous pack set and this one has no text for goes back to
// its designed text, unless the program changed it since.
void TXMLForm::RestoreDesignedTexts() {
    for (auto it = FProps.begin(); it != FProps.end();) {
        TPropState& state = it->second;
        if (!state.Owner) {
            DropBindings(); // they may point at this entry
            it = FProps.erase(it);
            continue;
        }
        if (!state.Program && state.HasApplied && state.Epoch != FApplyEpoch) {
            const THostObject obj = ObjectOfKey(it->first);
            const std::string& prop = std::get<3>(it->first);
            std::u16string current;
            if (obj.IsNull() || !GetPropText(obj, prop, current) ||
                !SameButKeys(View(current), state.Applied)) {
                state.Program = true;
            } else {
                SetPropText(state.Designed.toStdU16String(), obj, prop);
                state.HasApplied = false;
            }
        }
        ++it;
    }
}

void TXMLForm::SetFileName(const std::string& value) {
    if (platform::SameTextAscii(value, StoredFileName())) {
        TXMLBaseClass::SetFileName(value);
        return;
    }
    const bool refresh = GetPreview() && !IsLoading();
    if (refresh)
        RestoreView();
    TXMLBaseClass::SetFileName(value);
    if (refresh)
        LoadPreview();
}

void TXMLForm::SetStatus(TXMLClientStatus value) {
    if (value == GetStatus())
        return;
    TXMLBaseClass::SetStatus(value);
    RefreshPreview();
}

void TXMLForm::SetPreview(bool value) {
    if (value == FPreview)
        return;
    if (!IsLoading()) {
        if (value)
            LoadPreview();
        else
            RestoreView();
    }
    FPreview = value;
}

void TXMLForm::LoadPreview() {
    if (!IsDesigning() || FPreviewActive)
        return;
    FPreviewActive = true;
    SaveFormToFile(DesignServices().GetBackUpFileName(), "");
    FPreviewFileName = GetManFileName();
    LoadAndApply(FPreviewFileName);
}

void TXMLForm::RestoreView() {
    if (!IsDesigning() || !FPreviewActive)
        return;
    const std::string backup = DesignServices().GetBackUpFileName();
    if (!FPreviewFileName.empty())
        SaveFormToFile(FPreviewFileName, backup);
    LoadAndApply(backup);
    FPreviewActive = false;
}

void TXMLForm::RefreshPreview() {
    if (!IsDesigning() || !GetPreview() || IsLoading())
        return;
    RestoreView();
    LoadPreview();
}

void TXMLForm::Loaded() {
    TXMLBaseClass::Loaded();
    if (GetPreview())
        LoadPreview();
}

namespace {

struct TFormWriter {
    TXMLTreeItem* Pack;
    TXMLTreeItem* Compare;
    std::vector<std::string> Allowed;
    const TFormRepository* Repository;

    bool IsAllowed(const std::string& name) const {
        if (Allowed.empty())
            return true;
        for (const auto& a : Allowed)
            if (platform::SameTextAscii(a, name))
                return true;
        return false;
    }

    void WriteProps(const THostObject& obj) {
        const std::string objPath = GetComponentFullName(obj, Repository);
        const auto* widget = qobject_cast<const QWidget*>(obj.Object());
        for (const auto& prop : host::PublishedProperties(obj)) {
            if (!IsAllowed(prop.Name))
                continue;
            // A window title means nothing on a widget that is not a window,
            // except tool bars and dock widgets, which show theirs.
            if (widget && !widget->isWindow() && !host::IsForm(widget) &&
                prop.Name == "windowTitle" && !qobject_cast<const QToolBar*>(widget) &&
                !qobject_cast<const QDockWidget*>(widget))
                continue;
            std::u16string text;
            if (!GetPropText(obj, prop.Name, text))
                continue;
            const std::string path = objPath + "." + prop.Name;
            // Texts the developer did not change while previewing stay out of
            // a pack that does not have them.
            if (Compare && !Pack->GetItem_F(path) && Compare->GetItemValue_(path) == text)
                continue;
            // An empty text gets no new item: it would clear what a user
            // typed (a line edit's text) at every change of language, and it
            // leaves translators nothing to translate. Items already in the
            // pack are kept up to date.
            if (text.empty() && !Pack->GetItem_F(path))
                continue;
            auto* item = static_cast<TXMLTreeItem*>(Pack->AddGlobalItem(path));
            if (item)
                item->SetText(text);
        }
    }

    void WriteObject(const THostObject& obj) {
        WriteProps(obj);
        for (const auto& prop : host::PublishedProperties(obj)) {
            if (prop.Kind != host::TTypeKind::Class)
                continue;
            if (auto coll = host::CollectionProperty(obj, prop.Name))
                for (int i = 0; i < coll->Count(); ++i)
                    WriteProps(coll->Item(i));
        }
    }

    void Walk(QObject* owner) {
        WriteObject(THostObject(owner));
        for (QObject* c : host::OwnedComponents(owner)) {
            if (qobject_cast<TLXComponent*>(c))
                continue;
            const bool frame = host::IsFrame(c);
            bool ownForm = false;
            if (frame)
                for (QObject* k : c->children())
                    if (qobject_cast<TXMLForm*>(k))
                        ownForm = true;
            if (ownForm)
                continue;
            if (frame)
                Walk(c);
            else
                WriteObject(THostObject(c));
        }
    }
};

} // namespace

void TXMLForm::SaveFormToFile(const std::string& fileName, const std::string& compareFileName) {
    QObject* top = FormOwner();
    if (!top)
        return;
    while (QObject* up = host::ComponentOwner(top))
        top = up;

    // Packs are read as a fresh tree reads them (separator '_', so the file's
    // own encoding is found) and then addressed with '.'. A pack that does not
    // exist yet is written in UTF8; an existing one keeps its encoding.
    TXMLTreeItem pack(fileName);
    if (platform::FileExists(fileName))
        pack.OpenFromFile(fileName);
    else
        pack.SetEncoding(TPackEncoding::UTF8);
    pack.SetTreeSeparator('.');
    std::unique_ptr<TXMLTreeItem> compare;
    if (!compareFileName.empty()) {
        compare = std::make_unique<TXMLTreeItem>(compareFileName);
        if (platform::FileExists(compareFileName))
            compare->OpenFromFile(compareFileName);
        compare->SetTreeSeparator('.');
    }
    const std::string topName = host::ComponentName(top);
    if (!compare)
        if (TTree* mine = pack.FindChild(topName))
            mine->Clear();

    TFormWriter w{&pack, compare.get(), {}, &FRepository};
    DesignServices().UseAllowedPropNamesList(w.Allowed);
    w.Walk(top);
    if (!pack.GetFileName().empty())
        pack.Save();
}

void TXMLForm::SaveComponentToFile(const std::string& fileName, QObject* component) {
    if (fileName.empty() || !component || !FormOwner())
        return;
    TXMLTreeItem pack(fileName);
    if (platform::FileExists(fileName))
        pack.OpenFromFile(fileName);
    else
        pack.SetEncoding(TPackEncoding::UTF8);
    pack.SetTreeSeparator('.');
    TFormWriter w{&pack, nullptr, {}, &FRepository};
    DesignServices().UseAllowedPropNamesList(w.Allowed);
    w.WriteObject(THostObject(component));
    pack.Save();
}

} // namespace lx
