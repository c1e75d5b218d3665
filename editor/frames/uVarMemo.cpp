/*
 * Shows the current variable's text in each ticked language pack as a column of TfrTextEditor
 * widgets in a scroll area, with the pinned model language's editor kept above the scrolling ones.
 * Refresh rebuilds the column from FPacks, FBrowser and FPath. Editors are created once per pack
 * index and reused. Their callbacks route typing, ticking, review marking and document-editor
 * requests back here, where the pack tree is changed and undo steps are recorded. Application-wide
 * focus changes update FCurrent, FFocused and FMenuTag. Free functions read and write the editor
 * settings and convert text between its stored and displayed forms.
 */
#include "uVarMemo.h"

#include "editor/uPathSeparator.h"

#include "editor/uLangPacks.h"
#include "editor/uOLEEditor.h"
#include "editor/uOleClasses.h"
#include "editor/uUndo.h"
#include "editor/uVars.h"
#include "engine/uConsistency.h"
#include "engine/uEngine.h"
#include "engine/uIni.h"
#include "engine/uPackCodec.h"
#include "platform/Locales.h"
#include "platform/Text.h"
#include "runtime/host/uHostUI.h"
#include "runtime/uResourceString.h"
#include "uTextEditor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QScrollBar>

#include <algorithm>
#include <map>

namespace lx::editor {

LX_RESOURCESTRING(sUndoTick, "Добавление в язык %s: %s");
LX_RESOURCESTRING(sUndoUntick, "Удаление из языка %s: %s");
LX_RESOURCESTRING(sMemoDeleteTextQ,
                  "Вы действительно хотите удалить текст переменную [%s] из языкового пакета [%s]");
LX_RESOURCESTRING(sMemoSelectEditor, "Выбрать OLE редактор...");
LX_RESOURCESTRING(
    sMemoTextWouldBeLost,
    "Переменная [%s] языкового пакета [%s] содержит текст. Добавление переменной [%s] "
    "сделало бы её папкой, и этот текст был бы потерян.");

namespace {

// Refresh reads this with a default of true; when it is set, the tick box of an existing variable
// is disabled.
constexpr char kDisableDeletionKey[] = "fMain.miDisableVarTextDeletion.Checked";
// In compact mode, when no line count is set, the open editor shows this many lines.
constexpr int kCompactOpenLines = 4;

// A null pack or an empty path gives null, so callers can pass GetPack's result without checking
// it.
TXMLTreeItem* FindItem(TXMLTreeItem* pack, const std::string& path) {
    if (!pack || path.empty())
        return nullptr;
    const TUnderscorePaths sep(pack);
    return static_cast<TXMLTreeItem*>(pack->GetItem_F(path));
}

// A variable of the pack above `path` whose text adding `path` would drop
// (a folder's text is not kept in the pack file).
TXMLTreeItem* TextHoldingAncestor(TXMLTreeItem* pack, const std::string& path) {
    const TUnderscorePaths sep(pack);
    // Each prefix ending before an '_' is checked in turn; for "a_b_c" that is "a", then "a_b",
    // and never the full path. A missing prefix ends the search with null. The first prefix with
    // no children and non-empty text is returned.
    for (auto at = path.find('_'); at != std::string::npos; at = path.find('_', at + 1)) {
        auto* item = static_cast<TXMLTreeItem*>(pack->GetItem_F(path.substr(0, at)));
        if (!item)
            return nullptr;
        if (item->GetCount() == 0 && !item->GetText().empty())
            return item;
    }
    return nullptr;
}

// The direction a pack's language is written in, by its LCID.
Qt::LayoutDirection DirectionOf(unsigned lcid) {
    // Results are cached per LCID for the life of the process. An LCID of 0, or one with no locale
    // name, gives left to right.
    static std::map<unsigned, Qt::LayoutDirection> known;
    const auto it = known.find(lcid);
    if (it != known.end())
        return it->second;
    const std::string locale = lcid ? platform::LocaleNameOfLCID(lcid) : std::string();
    const Qt::LayoutDirection d =
        locale.empty() ? Qt::LeftToRight : QLocale(QString::fromStdString(locale)).textDirection();
    known.emplace(lcid, d);
    return d;
}

// The editors menu gives its pictures room for the tick and the icon.
class TEditorsMenuStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        // Reporting 32 as the small icon size makes the menu leave room for the 32-pixel-wide
        // pictures made by TickedIcon.
        if (metric == PM_SmallIconSize)
            return 32;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// A 32 x 16 picture: the tick (when ticked) and 16 pixels further the icon.
QIcon TickedIcon(const QIcon& icon, bool ticked) {
    QPixmap picture(32, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    if (ticked) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(32, 32, 32), 2));
        // The tick is drawn inside the left 16 pixels, and the icon is painted into the right 16 x
        // 16 square.
        const QPointF tick[] = {{3, 8}, {6, 12}, {12, 4}};
        painter.drawPolyline(tick, 3);
    }
    if (!icon.isNull())
        icon.paint(&painter, QRect(16, 0, 16, 16));
    painter.end();
    QIcon both;
    // The same picture is registered for Off and On, so the action's own checked state changes
    // nothing; only the ticked argument decides whether a tick is drawn.
    both.addPixmap(picture, QIcon::Normal, QIcon::Off);
    both.addPixmap(picture, QIcon::Normal, QIcon::On);
    return both;
}

QFont ToQFont(const TPackFont& f) {
    QFont font(QString::fromStdString(f.Name));
    // A size of zero or less keeps QFont's default point size.
    if (f.Size > 0)
        font.setPointSize(f.Size);
    return font;
}

} // namespace

bool CompactEditors() {
    return ReadBoolSetting("editors", "Compact", false);
}

bool SetCompactEditors(bool on) {
    return WriteBoolSetting("editors", "Compact", on);
}

int EditorLines() {
    // The value is clamped to 0..100, so 250 reads as 100 and -3 as 0. 0 is also the default and
    // means no fixed line count (see ApplyHeights).
    return std::clamp(ReadInt("editors", "Lines", 0, MainIniFileName()), 0, 100);
}

bool SetEditorLines(int lines) {
    return WriteInt("editors", "Lines", lines, MainIniFileName());
}

int ConsistencyModelIndex(ILangPack& packs) {
    // A chosen pack name is matched against each pack's file-derived name, ignoring ASCII case.
    // Without a match, the model is the first ticked pack that exists; -1 means there is none.
    const std::string chosen = ConsistencyModelPack();
    if (!chosen.empty())
        for (int i = 0; i < packs.GetPackCount(); ++i)
            if (TXMLTreeItem* pack = packs.GetPack(i);
                pack && platform::SameTextAscii(ExtractFilePackName_(pack->GetFileName()), chosen))
                return i;
    for (int i = 0; i < packs.GetPackCount(); ++i)
        if (packs.IsPackChecked(i) && packs.GetPack(i))
            return i;
    return -1;
}

QString DisplayText(const std::u16string& stored) {
    QString text = QString::fromStdU16String(stored);
    // Only &lt; and &gt; are turned back, and CRLF becomes LF: "x &lt;b&gt;\r\ny" is shown as "x
    // <b>\ny".
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::u16string StoredText(const QString& typed) {
    QString text = typed;
    // Every LF becomes CRLF, which reverses DisplayText's line-break change; a lone \r is left as
    // it is.
    text.replace(QChar(u'\n'), QStringLiteral("\r\n"));
    return text.toStdU16String();
}

TfrVarMemo::TfrVarMemo(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("frVarMemo"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The contents widget is not resized by the scroll area; Arrange sets its size from the
    // stacked editors.
    setWidgetResizable(false);
    FContents = new QWidget(this);
    FContents->setObjectName(QStringLiteral("pnlEditors"));
    setWidget(FContents);
    hide(); // nothing to show before a variable is chosen
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // A focus that leaves a widget just hidden (the editor of a language
        // that lacks the new variable) moved by itself, not by the translator.
        if (!old || old->isVisible())
            TrackCurrent(now);
        // FocusMoved runs for every focus change, while TrackCurrent runs only when the old widget
        // is null or still visible.
        FocusMoved(now);
    });
}

void TfrVarMemo::SetLangPack(ILangPack* packs) {
    // Passing the same pointer again does not rebuild the column.
    if (packs == FPacks)
        return;
    FPacks = packs;
    Refresh();
}

void TfrVarMemo::SetSelectSeveral(TSelectSeveral select) {
    FSelectSeveral = std::move(select);
    // The review button is offered only while a selection callback is set.
    for (TfrTextEditor* e : FEditors)
        if (e)
            e->SetMarkShown(static_cast<bool>(FSelectSeveral));
}

void TfrVarMemo::SetVarPath(const std::string& path) {
    FPath = path;
    // The signal is emitted after Refresh, so listeners already see the editors for the new path.
    Refresh();
    emit VarPathChanged();
}

TfrTextEditor* TfrVarMemo::Editor(int index) const {
    // Both negative and too-large indices give null, and so does a slot whose editor was never
    // created.
    if (index < 0 || static_cast<std::size_t>(index) >= FEditors.size())
        return nullptr;
    return FEditors[static_cast<std::size_t>(index)];
}

std::string TfrVarMemo::PackName(int index) {
    TXMLTreeItem* pack = FPacks ? FPacks->GetPack(index) : nullptr;
    return pack ? ExtractFilePackName_(pack->GetFileName()) : std::string();
}

void TfrVarMemo::UpdateFonts() {
    if (!FPacks)
        return;
    for (std::size_t k = 0; k < FEditors.size(); ++k)
        if (FEditors[k] && static_cast<int>(k) < FPacks->GetPackCount())
            FEditors[k]->SetTextFont(ToQFont(FPacks->GetPackFont(static_cast<int>(k))));
}

TfrTextEditor* TfrVarMemo::EnsureEditor(int index) {
    // The vector grows with null slots, so indices of packs that are never shown hold no widget.
    if (static_cast<std::size_t>(index) >= FEditors.size())
        FEditors.resize(static_cast<std::size_t>(index) + 1, nullptr);
    TfrTextEditor*& editor = FEditors[static_cast<std::size_t>(index)];
    // The callbacks are bound once, at creation. The index each one receives comes from the
    // editor's Setup, so it is the pack index.
    if (!editor) {
        editor = new TfrTextEditor(FContents);
        editor->setObjectName(QStringLiteral("frMain%1").arg(index));
        editor->OnTextChange = [this](int i, const QString& text) { TextTyped(i, text); };
        editor->OnCheck = [this](int i, bool& checked, const QString&) {
            CheckChanged(i, checked);
        };
        editor->OnMarkClick = [this](int i) { AskReviewLanguages(i); };
        editor->OnEditorClick = [this](int i) { EditInDocumentEditor(i); };
        // The last language whose button was hovered or pressed is the one that menu choices act
        // on.
        editor->OnEditorMenuTarget = [this](int i) { FMenuTag = i; };
        // Every editor gets the one menu from EditorsMenu.
        editor->SetEditorsMenu(EditorsMenu());
    }
    return editor;
}

void TfrVarMemo::Refresh() {
    // The panel hides itself unless both the packs and the browser are set, there is at least one
    // pack, and GetVarKind reports 1 for the path.
    if (!FPacks || !FBrowser || FPacks->GetPackCount() == 0 || FBrowser->GetVarKind(FPath) != 1) {
        hide();
        return;
    }
    const int count = FPacks->GetPackCount();
    // The pinned model shows whatever its tick says.
    const int model = PinnedModelIndex(*FPacks);
    FCompact = CompactEditors();
    FLines = EditorLines();
    // Editors beyond the pack count, and those of unticked packs other than the model, are hidden
    // before the rest are set up.
    for (std::size_t k = 0; k < FEditors.size(); ++k)
        if (FEditors[k] &&
            (static_cast<int>(k) >= count || (!FPacks->IsPackChecked(int(k)) && int(k) != model)))
            FEditors[k]->hide();
    const bool keepTexts = ReadBoolSetting("settings", kDisableDeletionKey, true);
    for (int i = 0; i < count; ++i) {
        if (!FPacks->IsPackChecked(i) && i != model)
            continue;
        TXMLTreeItem* pack = FPacks->GetPack(i);
        if (!pack)
            continue;
        TfrTextEditor* editor = EnsureEditor(i);
        const std::string name = ExtractFilePackName_(pack->GetFileName());
        const bool needsReview = FBrowser->GetNeedToChange(FPath, name);
        const TXMLTreeItem* item = FindItem(pack, FPath);
        const bool exists = item != nullptr;
        const QString text = exists ? DisplayText(item->GetText()) : QString();
        // An editor is expanded exactly when its pack holds the variable.
        editor->SetExpanded(exists);
        // An existing variable's box is locked while keepTexts is set; a missing variable's box
        // always stays enabled so that it can be ticked.
        editor->Setup(i, !(exists && keepTexts), QString::fromStdString(name),
                      ToQFont(FPacks->GetPackFont(i)), text, needsReview, exists);
        editor->SetTextDirection(DirectionOf(pack->GetLCID()));
        editor->SetMarkShown(static_cast<bool>(FSelectSeveral));
        ShowUnstorable(i, exists ? item->GetText() : std::u16string());
        editor->show();
    }
    // PlaceModel runs first because ApplyHeights and Arrange both use FPinned.
    PlaceModel(model);
    ShowInconsistencies();
    ApplyHeights();
    Arrange();
    show();
}

// The pinned model's editor sits above the scrolling editors, so that it
// stays in sight directly above whichever language is being edited.
void TfrVarMemo::PlaceModel(int model) {
    // Qt hides a widget whose parent changes, so both editors are made visible again explicitly.
    if (FPinned != model) {
        if (TfrTextEditor* old = Editor(FPinned)) {
            // The old model returns to the scrolling contents and shows only if its pack is
            // ticked.
            old->setParent(FContents); // back among the others, hidden
            old->setVisible(FPacks && FPacks->IsPackChecked(FPinned));
        }
        FPinned = model;
        if (TfrTextEditor* pinned = Editor(model)) {
            // Parented to the scroll area itself rather than to the contents, the model does not
            // scroll; Arrange places it in the viewport's top margin.
            pinned->setParent(this);
            pinned->show();
        }
    }
}

// Every language shows its whole text, or in compact mode one line but the
// one being edited (and the model).
void TfrVarMemo::ApplyHeights() {
    for (std::size_t k = 0; k < FEditors.size(); ++k) {
        TfrTextEditor* editor = FEditors[k];
        if (!editor)
            continue;
        const int index = static_cast<int>(k);
        // Compact, the languages open show a few lines unless told otherwise.
        const int full = FLines > 0 ? editor->HeightForLines(FLines)
                         : FCompact ? editor->HeightForLines(kCompactOpenLines)
                                    : kEditorExpandedHeight;
        const bool oneLine = FCompact && index != FFocused && index != FPinned;
        editor->SetExpandedHeight(oneLine ? editor->HeightForLines(1) : full);
    }
}

void TfrVarMemo::TrackCurrent(QWidget* now) {
    // The first TfrTextEditor found on the way up decides. isAncestorOf limits this to editors of
    // this panel, whether they sit in the contents or are the pinned model, and the signal is
    // emitted only on a change.
    for (QWidget* w = now; w && w != this; w = w->parentWidget())
        if (auto* editor = qobject_cast<TfrTextEditor*>(w)) {
            if (editor->Index() != FCurrent && isAncestorOf(editor)) {
                FCurrent = editor->Index();
                emit CurrentPackChanged(FCurrent);
            }
            return;
        }
}

void TfrVarMemo::FocusMoved(QWidget* now) {
    // The editors menu serves the language last entered.
    for (QWidget* w = now; w && w != this && isAncestorOf(w); w = w->parentWidget())
        if (auto* editor = qobject_cast<TfrTextEditor*>(w)) {
            FMenuTag = editor->Index();
            break;
        }
    if (!FCompact || !now || !isAncestorOf(now))
        return; // leaving the panel keeps the language last edited open
    for (QWidget* w = now; w && w != this; w = w->parentWidget())
        if (auto* editor = qobject_cast<TfrTextEditor*>(w)) {
            if (editor->Index() == FFocused)
                return;
            FFocused = editor->Index();
            // Opening a newly focused editor changes heights, so the layout is redone before
            // scrolling to it; the pinned model is always in sight.
            ApplyHeights();
            Arrange();
            if (FFocused != FPinned)
                ensureWidgetVisible(editor, 0, 0);
            return;
        }
}

// What the pack's encoding would lose of the text shows while it is typed.
void TfrVarMemo::ShowUnstorable(int index, const std::u16string& text) {
    TXMLTreeItem* pack = FPacks ? FPacks->GetPack(index) : nullptr;
    TfrTextEditor* editor = Editor(index);
    if (!pack || !editor)
        return;
    // An empty result removes the warning from the editor.
    const std::u16string lost = UnstorableChars(text, pack->GetEncoding());
    editor->SetUnstorable(QString::fromStdU16String(lost),
                          QString::fromLatin1(EncodingName(pack->GetEncoding())));
}

// Each language holding the variable is checked against the model's text
// while it is typed; the model's own editor shows nothing.
void TfrVarMemo::ShowInconsistencies() {
    if (!FPacks)
        return;
    const int model = ConsistencyModelIndex(*FPacks);
    const TXMLTreeItem* modelItem = model >= 0 ? FindItem(FPacks->GetPack(model), FPath) : nullptr;
    const QString modelName = QString::fromStdString(PackName(model));
    for (int i = 0; i < FPacks->GetPackCount() && i < static_cast<int>(FEditors.size()); ++i) {
        TfrTextEditor* editor = Editor(i);
        if (!editor)
            continue;
        const TXMLTreeItem* item = FindItem(FPacks->GetPack(i), FPath);
        QStringList reasons;
        // Texts are compared only when both variables exist and have no children. The model's own
        // editor, and any language lacking the variable, get no reasons, so their warning is
        // removed.
        if (i != model && modelItem && item && item->GetCount() == 0 && modelItem->GetCount() == 0)
            for (const std::string& r : ConsistencyProblems(modelItem->GetText(), item->GetText()))
                reasons << QString::fromStdString(r);
        editor->SetInconsistent(reasons, modelName);
    }
}

void TfrVarMemo::SetView(int index, bool expanded) {
    TfrTextEditor* editor = Editor(index);
    if (!editor)
        return;
    editor->SetExpanded(expanded);
    // The width is matched to the viewport at once, and the review frame shows only while the
    // editor is expanded.
    editor->resize(viewport()->width(), editor->height());
    editor->SetReviewFrame(expanded && FBrowser &&
                           FBrowser->GetNeedToChange(FPath, PackName(index)));
}

// The shown editors of ticked packs, in pack order, one under the other;
// the pinned model above them all.
void TfrVarMemo::Arrange() {
    int top = 0;
    // The pinned editor is offset by the scroll area's frame width, and its height becomes the
    // viewport's top margin; the margins are reset only when that height changes.
    if (TfrTextEditor* pinned = Editor(FPinned); pinned && !pinned->isHidden()) {
        const int frame = frameWidth();
        pinned->setGeometry(frame, frame, viewport()->width(), pinned->height());
        top = pinned->height();
    }
    if (top != FTopMargin) {
        FTopMargin = top;
        setViewportMargins(0, top, 0, 0);
    }
    const int width = viewport()->width();
    int y = 0;
    // Editors are stacked from y 0: heights 25, 87 and 25 give tops 0, 25 and 112 and a contents
    // height of 137.
    for (std::size_t k = 0; k < FEditors.size(); ++k) {
        TfrTextEditor* editor = FEditors[k];
        if (!editor || editor->isHidden() || static_cast<int>(k) == FPinned || !FPacks ||
            static_cast<int>(k) >= FPacks->GetPackCount() ||
            !FPacks->IsPackChecked(static_cast<int>(k)))
            continue;
        editor->setGeometry(0, y, width, editor->height());
        y += editor->height();
    }
    FContents->resize(width, y);
    // One wheel or arrow step scrolls by one strip height.
    verticalScrollBar()->setSingleStep(kEditorCollapsedHeight);
}

void TfrVarMemo::resizeEvent(QResizeEvent* e) {
    // The base handler runs first, so Arrange reads the new viewport width.
    QScrollArea::resizeEvent(e);
    Arrange();
}

// Every change is stored at once; typing in a language ends its review.
void TfrVarMemo::TextTyped(int index, const QString& text) {
    if (!FPacks || FPath.empty() || !FBrowser)
        return;
    TXMLTreeItem* item = FindItem(FPacks->GetPack(index), FPath);
    // Missing variables and variables with children are left untouched.
    if (!item || item->GetCount() > 0)
        return;
    TSetHistory* history = FPacks->History();
    std::u16string before;
    bool marked = false;
    // The old text and the review mark are read before they change, so the undo step can restore
    // both.
    if (history) {
        before = item->GetText();
        marked = FBrowser->GetNeedToChange(FPath, PackName(index));
    }
    item->SetText(StoredText(text));
    ShowUnstorable(index, item->GetText());
    ShowInconsistencies();
    // Typing ends the review: the browser's mark is cleared here and the editor's frame is hidden
    // below.
    FBrowser->ClearNeedToChange(PackName(index), FPath);
    if (history)
        history->Typed(index, FPath, std::move(before), item->GetText(), marked);
    if (TfrTextEditor* editor = Editor(index))
        editor->SetReviewFrame(false);
    emit TextEdited(index);
}

void TfrVarMemo::CheckChanged(int index, bool& checked) {
    TXMLTreeItem* pack = FPacks ? FPacks->GetPack(index) : nullptr;
    if (!pack || FPath.empty()) {
        // checked carries the box's new state and is written back to the box by the editor, so
        // flipping it undoes the click.
        checked = !checked; // nothing to add to or take from
        return;
    }
    const std::string name = PackName(index);
    if (!checked) {
        if (TXMLTreeItem* item = FindItem(pack, FPath)) {
            const auto answer = host::HostUI().Ask(host::TMsgKind::Confirmation,
                                                   FillText(sMemoDeleteTextQ(), {FPath, name}),
                                                   host::TMsgButtons::YesNo);
            if (answer == host::TMsgResult::Yes) {
                // The undo step is created before the item is removed and lives until the end of
                // this block.
                TSetChange step(FPacks, FillText(sUndoUntick(), {name, FPath}), {FPath}, {}, index);
                item->Delete();
                delete item;
            } else {
                // Answering No ticks the box again. When the variable is not found, nothing is
                // removed and the box stays unticked.
                checked = true;
            }
        }
    } else if (TXMLTreeItem* holder = TextHoldingAncestor(pack, FPath)) {
        const TUnderscorePaths sep(pack);
        host::HostUI().ShowError(
            FillText(sMemoTextWouldBeLost(), {holder->GetFullName(), name, FPath}));
        checked = false;
    } else {
        TSetChange step(FPacks, FillText(sUndoTick(), {name, FPath}), {FPath}, {}, index);
        const TUnderscorePaths sep(pack);
        pack->AddGlobalItem(FPath);
        if (TfrTextEditor* editor = Editor(index))
            editor->ClearText();
    }
    // The view, warnings and layout are updated whatever the outcome above.
    SetView(index, checked);
    ShowInconsistencies();
    Arrange();
}

// The language gone to opens (in compact mode) and comes to the top of the
// scrolling editors, directly under the pinned model.
void TfrVarMemo::FocusPack(int index) {
    TfrTextEditor* editor = Editor(index);
    // The call is ignored while the panel or the language's editor is hidden.
    if (isHidden() || !editor || editor->isHidden())
        return;
    if (FFocused != index) {
        FFocused = index;
        ApplyHeights();
        Arrange();
    }
    if (FCurrent != index) {
        FCurrent = index;
        emit CurrentPackChanged(index);
    }
    if (index != FPinned)
        verticalScrollBar()->setValue(editor->y());
    if (editor->Check()->isChecked())
        editor->FocusText();
    else
        editor->ClickCheck();
}

void TfrVarMemo::AskReviewLanguages(int index) {
    if (!FPacks || !FBrowser || !FSelectSeveral || FPath.empty())
        return;
    // The column is rebuilt only when the dialog reports a change.
    if (editor::AskReviewLanguages(*FPacks, *FBrowser, index, FPath, FSelectSeveral))
        Refresh();
}

QMenu* TfrVarMemo::EditorsMenu() {
    // The menu is built on first use, and the same menu is then shared by all editors.
    if (!FEditorsMenu)
        BuildEditorsMenu();
    return FEditorsMenu;
}

// The listed editors in list order above the separator, the current one
// ticked; entries that are no class identifier get no item.
void TfrVarMemo::BuildEditorsMenu() {
    FEditorsMenu = new QMenu(this);
    auto* style = new TEditorsMenuStyle;
    // A style set on a widget is not owned by it, so parenting the style to the menu deletes it
    // together with the menu.
    style->setParent(FEditorsMenu);
    FEditorsMenu->setStyle(style);
    FEditorsMenu->setObjectName(QStringLiteral("pmenuEditors"));
    FEditorItems = new QActionGroup(FEditorsMenu);
    FEditorItems->setExclusive(true);
    QAction* separator = FEditorsMenu->addSeparator();
    separator->setObjectName(QStringLiteral("N1"));
    FSelectEditor = FEditorsMenu->addAction(sMemoSelectEditor());
    FSelectEditor->setObjectName(QStringLiteral("miSelectEditor"));
    connect(FSelectEditor, &QAction::triggered, this, [this] { ChooseNewEditor(); });
    const TStringArray list = ReadOleEditorList();
    const std::string current = CurrentOleEditor();
    // Each item is inserted at the top, so walking the list backwards keeps list order: for [A, B,
    // C], C goes in, then B above it, then A. Entries for which ReadClassId gives nothing are
    // skipped.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (const auto id = ReadClassId(*it))
            AddEditorItem(*it, *id, *it == current);
}

// A new item at the top of the menu. It remembers its own list entry, so a
// choice names the editor the user saw, whatever entries the menu skipped.
QAction* TfrVarMemo::AddEditorItem(const std::string& entry, const QUuid& id, bool checked) {
    // The actions are taken before the new one is added. value(0) is the current first action, or
    // null for an empty menu, in which case insertAction appends.
    const QList<QAction*> items = FEditorsMenu->actions();
    auto* item = new QAction(ShownAsIs(QString::fromStdString(GetOleClassName(id))), FEditorsMenu);
    item->setCheckable(true);
    // The tick is drawn at the left of the item and the class's icon beside it.
    const QIcon icon = GetOleClassIcon(id);
    auto draw = [item, icon](bool on) { item->setIcon(TickedIcon(icon, on)); };
    // Redrawing on toggled also removes the tick picture when the exclusive group unticks an item.
    connect(item, &QAction::toggled, item, draw);
    item->setChecked(checked);
    draw(checked);
    // The list entry is kept in the action's data, and ChooseListedEditor reads it back from
    // there.
    item->setData(QString::fromStdString(entry));
    FEditorItems->addAction(item);
    FEditorsMenu->insertAction(items.value(0), item);
    connect(item, &QAction::triggered, this, [this, item] { ChooseListedEditor(item); });
    return item;
}

void TfrVarMemo::ChooseNewEditor() {
    const auto id = SelectOleClass(window());
    // A cancelled selection changes nothing.
    if (!id)
        return;
    const std::string entry = ClassIdToString(*id);
    TStringArray list = ReadOleEditorList();
    QAction* item = nullptr;
    // A class listed already keeps its one place and item.
    if (InArray(entry, list)) {
        for (QAction* a : FEditorItems->actions())
            if (platform::SameTextAscii(a->data().toString().toStdString(), entry))
                item = a;
    } else {
        // A new class goes to the front of the saved list, matching its place at the top of the
        // menu.
        ArrayInsert(entry, 0, list);
        WriteOleEditorList(list);
    }
    SetCurrentOleEditor(entry);
    if (!item)
        item = AddEditorItem(entry, *id, true);
    item->setChecked(true);
    // The chosen editor opens at once for the language the menu was last aimed at.
    if (FMenuTag != -1)
        EditInDocumentEditor(FMenuTag, *id);
}

void TfrVarMemo::ChooseListedEditor(QAction* item) {
    item->setChecked(true);
    const std::string entry = item->data().toString().toStdString();
    SetCurrentOleEditor(entry);
    if (FMenuTag != -1)
        EditInDocumentEditor(FMenuTag, ReadClassId(entry));
}

void TfrVarMemo::EditInDocumentEditor(int index, std::optional<QUuid> id) {
    // Without an explicit class, the current editor's class is used.
    if (!id)
        id = ReadClassId(CurrentOleEditor());
    TXMLTreeItem* pack = FPacks ? FPacks->GetPack(index) : nullptr;
    const TXMLTreeItem* item = FindItem(pack, FPath);
    TfrTextEditor* editor = Editor(index);
    // Only a text the pack holds can come back into it.
    if (!id || !item || item->GetCount() > 0 || !editor)
        return;
    // An LCID of 0 gives an empty locale.
    const unsigned lcid = pack->GetLCID();
    const QString locale =
        lcid ? QString::fromStdString(platform::LocaleNameOfLCID(lcid)) : QString();
    QString result;
    // A false result leaves the text and the pack untouched.
    if (!EditTextWithOle(*id, DisplayText(item->GetText()), result, locale, window()))
        return;
    // The text field keeps line breaks as single characters.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The textChanged signal from SetTextAsTyped reaches TextTyped, which stores the text and
    // records the undo step.
    editor->SetTextAsTyped(result); // stored as typed, its review ended
    // Focus is moved only when the field can take it.
    if (editor->Memo()->isVisible() && editor->Memo()->isEnabled())
        editor->FocusText();
}

} // namespace lx::editor
