// TXMLForm: applying packs to a form, writing a form into a pack, preview.
#include "uLexivane.h"

#include "ClassRTTI.h"
#include "host/uHost.h"
#include "host/uHostUI.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "uPackIndex.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QHash>
#include <QSet>
#include <QToolBar>
#include <QTranslator>

#include <algorithm>
#include <mutex>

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
            std::lock_guard lock(FMutex);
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
    mutable std::mutex FMutex;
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

// The text of a variable given by its node names, when the pack has it.
// Whether a property still holds the text the design or a pack put there. A
// program that only marked a key in it ("&File" for "File", as menus get their
// keys) has not made the text its own: the next language still replaces it.
bool SameButKeys(const std::u16string& current, const std::u16string& ours) {
    if (current == ours)
        return true;
    auto withoutKeys = [](const std::u16string& t) {
        std::u16string r;
        r.reserve(t.size());
        for (std::size_t i = 0; i < t.size(); ++i) {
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

struct TXMLForm::TApplyContext {
    TXMLTreeItem* Tree = nullptr;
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

// Only the top-level items whose names can begin a path to this form are
// walked (its name, a pseudonym of it, a frame's class name; each possibly
// split at '_'), in pack order; every leaf there is resolved as before, so the
// texts set and their order are those of a walk of the whole pack.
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
        FShown.Owner == owner && FShown.Structure == host::StructureGeneration() &&
        FShown.Pseudonymes == FRepository.Pseudonymes())
        return true; // the form shows this pack already
    FShown = {};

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

    const THostObject root(owner);
    TApplyContext ctx;
    ctx.Tree = tree;
    ctx.Contexts[0] = owner->objectName();
    ctx.Contexts[1] =
        QString::fromLatin1(owner->metaObject()->className()).section(QStringLiteral("::"), -1);
    ctx.Built = gRecorder && (gRecorder->KnowsContext(ctx.Contexts[0]) ||
                              gRecorder->KnowsContext(ctx.Contexts[1]));
    ++FApplyEpoch;
    bool failed = false;
    try {
        for (const int pos : positions) {
            if (pos >= tree->GetCount())
                continue;
            // The node names, not the joined full name: a name may hold '_'
            // or '.', which the resolver reads on its own terms.
            ForEachLeaf(
                tree->GetItem_(pos), [&](const TTree* leaf, const std::vector<std::string>& names) {
                    const TResolvedProp found = ResolvePropPath(names, root, true, &FRepository);
                    if (!found.IsNull())
                        LocaliseProperty(ctx, found.Object, found.PropName, names,
                                         static_cast<const TXMLTreeItem*>(leaf)->GetText());
                });
        }
    } catch (const std::exception&) {
        failed = true;
        QString text = QString::fromLatin1(rsIOERROR);
        text.replace(QStringLiteral("%s"), QString::fromStdString(tree->GetFileName()));
        host::HostUI().ShowMessage(text);
    }
    if (!IsDesigning())
        RestoreDesignedTexts();
    if (cached && !failed && !IsDesigning())
        FShown = {tree, packGeneration, host::StructureGeneration(), owner,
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
                              const std::u16string& current) {
    if (!ctx.Built || FValuesAreDesigned)
        return true;
    const QString q = QString::fromStdU16String(current);
    for (const QString& c : ctx.Contexts)
        if (gRecorder && gRecorder->Knows(c, q))
            return true;
    std::u16string text;
    if (PackText(ctx.Tree, names, text) && text == current)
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
        if (PackText(pack, names, text) && text == current)
            return true;
    return false;
}

void TXMLForm::LocaliseProperty(TApplyContext& ctx, const THostObject& obj, const std::string& prop,
                                const std::vector<std::string>& names, const std::u16string& text) {
    std::u16string current;
    if (IsDesigning() || !GetPropText(obj, prop, current)) {
        SetPropText(text, obj, prop);
        return;
    }
    const TPropKey key = KeyOf(obj, prop);
    auto it = FProps.find(key);
    if (it != FProps.end() && !it->second.Owner) {
        FProps.erase(it); // another object now lives at that address
        it = FProps.end();
    }
    if (it == FProps.end()) {
        TPropState state;
        state.Owner = std::get<0>(key);
        state.Program = !IsDesignedText(ctx, names, current);
        state.Designed = current;
        it = FProps.emplace(key, std::move(state)).first;
    } else if (!it->second.Program && !(it->second.HasApplied && current == it->second.Applied) &&
               !SameButKeys(current, it->second.Designed) &&
               !(it->second.HasApplied && SameButKeys(current, it->second.Applied))) {
        it->second.Program = true;
    }
    TPropState& state = it->second;
    if (state.Program)
        return;
    state.Epoch = FApplyEpoch;
    if (current == text) {
        // Already there (the designed text at first show): nothing to write.
        state.Applied = current;
        state.HasApplied = true;
        return;
    }
    SetPropText(text, obj, prop);
    // What the property holds now, as the next apply will read it.
    state.HasApplied = GetPropText(obj, prop, state.Applied);
}

// A property the previous pack set and this one has no text for goes back to
// its designed text, unless the program changed it since.
void TXMLForm::RestoreDesignedTexts() {
    for (auto it = FProps.begin(); it != FProps.end();) {
        TPropState& state = it->second;
        if (!state.Owner) {
            it = FProps.erase(it);
            continue;
        }
        if (!state.Program && state.HasApplied && state.Epoch != FApplyEpoch) {
            const THostObject obj = ObjectOfKey(it->first);
            const std::string& prop = std::get<3>(it->first);
            std::u16string current;
            if (obj.IsNull() || !GetPropText(obj, prop, current) ||
                !SameButKeys(current, state.Applied)) {
                state.Program = true;
            } else {
                SetPropText(state.Designed, obj, prop);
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
