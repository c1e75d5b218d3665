/*
 * A side panel that lists the packs of the owned TLangPackSet, one row each with a tick, a font
 * button and an encoding box, above a filter field and buttons that tick several packs at once.
 * Rebuild runs on every change of the set: it recreates all rows and refills FRowWidgets, FTicks
 * and FCaptions so that position i in each is pack i. Batch tick changes go through SetTicks,
 * which writes the set and then rebuilds the Go menu and emits PacksChanged once. Bursts of
 * history changes are merged into one deferred UpdateStates. The Go menu's Ctrl+1…Ctrl+9 keys stay
 * with their languages for as long as the same working folder is open.
 */
#include "uLangPacksFrame.h"

#include "frames/uTextEditor.h"
#include "platform/Locales.h"
#include "platform/Text.h"
#include "runtime/uResourceString.h"
#include "uPackCache.h"
#include "uUndo.h"
#include "uVars.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace lx::editor {

// The %s markers in these texts are filled by FillText with its arguments in the order given.
LX_RESOURCESTRING(sPackListCaption, "Список языков:");
LX_RESOURCESTRING(sPacksFilter, "Найти язык");
LX_RESOURCESTRING(sPacksAll, "Все");
LX_RESOURCESTRING(sPacksAllHint, "Отметить все показанные языки");
LX_RESOURCESTRING(sPacksNone, "Ни одного");
LX_RESOURCESTRING(sPacksNoneHint, "Снять отметки со всех показанных языков");
LX_RESOURCESTRING(sPacksOnly, "Только эти");
LX_RESOURCESTRING(sPacksOnlyHint, "Отметить только запомненные языки: %s");
LX_RESOURCESTRING(sPacksRemember, "Запомнить отмеченные языки как «Только эти»");
LX_RESOURCESTRING(sPinModel, "Закрепить как язык-образец");
LX_RESOURCESTRING(sUnpinModel, "Открепить язык-образец");
LX_RESOURCESTRING(sPinnedModel, "%s (язык-образец)");
LX_RESOURCESTRING(sGoLanguage, "Язык...");
LX_RESOURCESTRING(sGoLanguageCaption, "Перейти к языку");
LX_RESOURCESTRING(sPackCounts, "%s/%s");
LX_RESOURCESTRING(sPackToReview, "%s, на проверку %s");
LX_RESOURCESTRING(sPackCountsHint, "%s: переменных %s из %s, нет %s, помечено для проверки %s");
LX_RESOURCESTRING(sPackUnsavedHint, "есть несохранённые изменения (*)");
LX_RESOURCESTRING(sPackUnsentHint, "сохранён, но не переписан в рабочую папку (↑)");
LX_RESOURCESTRING(sCaptionUnsaved, "не сохранены: %s");
LX_RESOURCESTRING(sCaptionUnsent, "не переписаны в папку: %s");

namespace {

// A pack's tick box that gives way to the font button and the encoding box
// beside it: its caption is cut with an ellipsis to the room there is, and
// shows whole in its tool tip.
class TPackTick final : public QCheckBox {
public:
    /// `caption` begins with the pack name `name`; the language's state
    /// goes right after the name, so that a cut row still shows both.
    TPackTick(const QString& caption, const QString& name, QWidget* parent)
        : QCheckBox(ShownAsIs(caption), parent), FFull(caption), FCaption(caption), FName(name) {
        // The Ignored width policy lets the layout make the tick narrower than its text, so the
        // font button and the encoding box keep their fixed room and the caption is cut instead.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setMinimumWidth(40);
        setToolTip(caption);
    }
    // Puts the state right after the pack name. With caption "DEU - German", name "DEU" and state
    // "31/35", FFull becomes "DEU 31/35 - German". An empty state restores the plain caption.
    void SetState(const QString& state, const QString& hint) {
        setProperty("packState", state);
        FFull = state.isEmpty() ? FCaption
                                : FName + QLatin1Char(' ') + state + FCaption.mid(FName.size());
        setToolTip(hint.isEmpty() ? FCaption : FCaption + QLatin1Char('\n') + hint);
        // A hidden tick has no reliable width yet, so its text is set in full here, and
        // resizeEvent cuts it once the layout gives it a size.
        if (isVisible())
            Elide();
        else
            setText(ShownAsIs(FFull)); // cut to its room once it has one
    }

    /// Up and Down move to the previous and next language shown.
    std::function<void(int delta)> OnStep;

protected:
    // Only Up or Down with no modifier are taken. Every other key, such as Space for toggling,
    // goes to QCheckBox.
    void keyPressEvent(QKeyEvent* e) override {
        if (OnStep && e->modifiers() == Qt::NoModifier &&
            (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
            OnStep(e->key() == Qt::Key_Up ? -1 : 1);
            return;
        }
        QCheckBox::keyPressEvent(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        QCheckBox::resizeEvent(e);
        Elide();
    }

private:
    // The room for text is the width less the indicator, the label spacing and 4 px, and never
    // less than 0. For example, a 150 px tick with a 20 px indicator and spacing leaves 126 px
    // before the ellipsis.
    void Elide() {
        const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) +
                              style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
        setText(ShownAsIs(
            fontMetrics().elidedText(FFull, Qt::ElideRight, std::max(0, width() - indicator - 4))));
    }

    QString FFull, FCaption, FName;
};

// A pack's encoding box. The wheel scrolls the list it sits in and never
// changes an encoding: a change of encoding is chosen on purpose, by a
// click or the keyboard.
class TCharsetBox final : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // The event goes to the viewport of the nearest enclosing scroll area, which is the pack list.
    // QComboBox::wheelEvent is never called, so the wheel cannot change the selection. Without
    // such an ancestor, the ignored event goes on to the parent.
    void wheelEvent(QWheelEvent* e) override {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* list = qobject_cast<QAbstractScrollArea*>(w)) {
                QCoreApplication::sendEvent(list->viewport(), e);
                return;
            }
        e->ignore();
    }
};

} // namespace

void TfrLangPacks::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        SetTexts();
    QWidget::changeEvent(event);
}

// Down in the filter field calls Step(-1, 1), which starts the search at index 0 and focuses the
// first row still shown. Returning true keeps the key from the line edit.
bool TfrLangPacks::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FFilter && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
        Step(-1, 1);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// This is also called after RememberOnlyThese, because FOnly's tool tip lists the remembered
// names.
void TfrLangPacks::SetTexts() {
    FCaption->setText(sPackListCaption());
    FFilter->setPlaceholderText(sPacksFilter());
    FAll->setText(sPacksAll());
    FAll->setToolTip(sPacksAllHint());
    FNone->setText(sPacksNone());
    FNone->setToolTip(sPacksNoneHint());
    FOnly->setText(sPacksOnly());
    std::string names;
    // The names are joined with ", ". With nothing remembered, the hint's %s is filled with an
    // empty string.
    for (const std::string& n : OnlyTheseLanguages())
        names += (names.empty() ? "" : ", ") + n;
    FOnly->setToolTip(FillText(sPacksOnlyHint(), {names}));
    FRemember->setText(sPacksRemember());
}

TfrLangPacks::TfrLangPacks(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frLangPacks"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    FCaption = new QLabel(this);
    FCaption->setObjectName(QStringLiteral("lblCaption"));
    layout->addWidget(FCaption);
    FFilter = new QLineEdit(this);
    FFilter->setObjectName(QStringLiteral("edtPackFilter"));
    FFilter->setClearButtonEnabled(true);
    // The panel watches the filter's key presses for Down; see eventFilter.
    FFilter->installEventFilter(this);
    layout->addWidget(FFilter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    auto button = [this, buttons](const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    FAll = button("btnPacksAll");
    FNone = button("btnPacksNone");
    FOnly = button("btnPacksOnly");
    // The main part of the button ticks the remembered set, and its arrow opens the menu with the
    // Remember command.
    FOnly->setPopupMode(QToolButton::MenuButtonPopup);
    auto* onlyMenu = new QMenu(FOnly);
    FRemember = onlyMenu->addAction(QString());
    FRemember->setObjectName(QStringLiteral("miRememberOnly"));
    FOnly->setMenu(onlyMenu);
    buttons->addStretch();
    layout->addLayout(buttons);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sbxPacks"));
    scroll->setWidgetResizable(true);
    // The rows fit the width (captions give way), so the per-pack controls
    // stay in sight at the right.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FScroll = scroll;
    FList = new QWidget(scroll);
    FList->setObjectName(QStringLiteral("clbPacks"));
    FRows = new QVBoxLayout(FList);
    FRows->setContentsMargins(0, 0, 0, 0);
    FRows->setSpacing(0);
    // This trailing stretch stays as the last item of FRows. Rebuild inserts the rows before it,
    // which keeps them at the top when there are few.
    FRows->addStretch();
    scroll->setWidget(FList);
    layout->addWidget(scroll, 1);
    SetTexts();
    connect(FFilter, &QLineEdit::textChanged, this, &TfrLangPacks::SetFilter);
    connect(FAll, &QToolButton::clicked, this, [this] { TickShown(true); });
    connect(FNone, &QToolButton::clicked, this, [this] { TickShown(false); });
    connect(FOnly, &QToolButton::clicked, this, &TfrLangPacks::TickOnlyThese);
    connect(FRemember, &QAction::triggered, this, &TfrLangPacks::RememberOnlyThese);
    // Charset 1 and the panel's point size. A font sized in pixels reports a point size of -1, so
    // 10 is used in its place.
    FSet.SetDefaultFont(
        {1, font().pointSize() > 0 ? font().pointSize() : 10, font().family().toStdString()});
    // Any change of the set lays out every row again.
    FSet.SetOnPacksChanged([this](ILangPack*) { Rebuild(); });
    // The counts follow the work; a burst of changes shows once.
    connect(FSet.History(), &TSetHistory::StateChanged, this, [this] {
        // The flag stays set until the zero-delay timer runs UpdateStates after the pending
        // events. Further StateChanged signals in the meantime schedule nothing more.
        if (FStatesPending)
            return;
        FStatesPending = true;
        QTimer::singleShot(0, this, &TfrLangPacks::UpdateStates);
    });
}

// The result is built step by step. With 31 present of 35 and 2 to review, the text is "31/35",
// then "31/35, на проверку 2", then " *" is added when unsaved and " ↑" when unsent. The hint
// gathers the same facts in words. If GetPack or History yields null, the result has empty texts
// and both flags false.
TPackStateText PackStateOf(TLangPackSet& set, int index) {
    TPackStateText t;
    TXMLTreeItem* pack = set.GetPack(index);
    TSetHistory* history = set.History();
    if (!pack || !history)
        return t;
    const std::string file = pack->GetFileName();
    const TPackCounts& counts = history->Counts();
    const std::string name = ExtractFilePackName_(file);
    const std::string present = std::to_string(counts.Present(file)),
                      total = std::to_string(counts.Total()),
                      review = std::to_string(counts.Review(file));
    t.Text = FillText(sPackCounts(), {present, total});
    if (counts.Review(file) > 0)
        t.Text = FillText(sPackToReview(), {t.Text.toStdString(), review});
    t.Unsaved = history->Unsaved(file);
    t.Unsent = IsChangedSinceDownload(file);
    t.Hint = FillText(sPackCountsHint(),
                      {name, present, total, std::to_string(counts.Missing(file)), review});
    if (t.Unsaved) {
        t.Text += QStringLiteral(" *");
        t.Hint += QStringLiteral("; ") + sPackUnsavedHint();
    }
    if (t.Unsent) {
        t.Text += QString::fromUtf8(" \u2191");
        t.Hint += QStringLiteral("; ") + sPackUnsentHint();
    }
    return t;
}

// Lists pack names by state, for example "не сохранены: DEU, FRA; не переписаны в папку: DEU". The
// result is empty when no pack is unsaved or unsent.
QString SetStateCaption(TLangPackSet& set) {
    std::string unsaved, unsent;
    for (int i = 0; i < set.GetPackCount(); ++i) {
        const TPackStateText t = PackStateOf(set, i);
        const std::string name = ExtractFilePackName_(set.GetPack(i)->GetFileName());
        if (t.Unsaved)
            unsaved += (unsaved.empty() ? "" : ", ") + name;
        if (t.Unsent)
            unsent += (unsent.empty() ? "" : ", ") + name;
    }
    QString text;
    if (!unsaved.empty())
        text += FillText(sCaptionUnsaved(), {unsaved});
    if (!unsent.empty())
        text += (text.isEmpty() ? QString() : QStringLiteral("; ")) +
                FillText(sCaptionUnsent(), {unsent});
    return text;
}

// The flag is cleared first, so a change made during this call schedules a fresh update. FTicks
// position i is pack i, as Rebuild fills it in order.
void TfrLangPacks::UpdateStates() {
    FStatesPending = false;
    for (std::size_t i = 0; i < FTicks.size(); ++i) {
        const TPackStateText t = PackStateOf(FSet, static_cast<int>(i));
        static_cast<TPackTick*>(FTicks[i])->SetState(t.Text, t.Hint);
    }
}

// BuildGoMenu does nothing until a menu has been set here. Both setters therefore rebuild the
// menu, whichever of them comes last.
void TfrLangPacks::SetGoMenu(QMenu* menu, std::function<void(int)> onGo) {
    FGoMenu = menu;
    FOnGo = std::move(onGo);
    BuildGoMenu();
}

void TfrLangPacks::SetGoMenuTail(std::vector<QAction*> actions) {
    FGoTail = std::move(actions);
    BuildGoMenu();
}

// Every item except the trailing stretch is removed, together with its row widget and the row's
// children. The index vectors are then cleared so they can be refilled in pack order.
void TfrLangPacks::Rebuild() {
    while (FRows->count() > 1) {
        QLayoutItem* item = FRows->takeAt(0);
        delete item->widget();
        delete item;
    }
    FRowWidgets.clear();
    FTicks.clear();
    FCaptions.clear();
    const int pinned = PinnedModelIndex(FSet);
    for (int i = 0; i < FSet.GetPackCount(); ++i) {
        TXMLTreeItem* pack = FSet.GetPack(i);
        auto* row = new QWidget(FList);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(2, 0, 2, 0);
        // The caption is "NAME - English language name" when the pack has a nonzero LCID.
        // FCaptions keeps it without the pin mark, for the filter and the language chooser.
        QString caption = QString::fromStdString(ExtractFilePackName_(pack->GetFileName()));
        if (const unsigned lcid = pack->GetLCID())
            caption += QStringLiteral(" - ") +
                       QString::fromStdString(platform::EnglishDisplayNameOfLCID(lcid));
        FCaptions.push_back(caption);
        if (i == pinned)
            caption = FillText(sPinnedModel(), {caption.toStdString()});
        auto* tick = new TPackTick(
            caption, QString::fromStdString(ExtractFilePackName_(pack->GetFileName())), row);
        tick->setObjectName(QStringLiteral("chkPack%1").arg(i));
        tick->setChecked(FSet.IsPackChecked(i));
        // Each row captures its own index, so Up and Down step on from this row.
        tick->OnStep = [this, i](int delta) { Step(i, delta); };
        if (i == pinned) {
            QFont bold = tick->font();
            bold.setBold(true);
            tick->setFont(bold);
        }
        // The row's menu pins the model language.
        tick->setContextMenuPolicy(Qt::CustomContextMenu);
        // The menu is made each time it opens, and the pin state is read at that moment.
        connect(tick, &QWidget::customContextMenuRequested, this, [this, i, tick](QPoint at) {
            QMenu menu(this);
            const bool isPinned = PinnedModelIndex(FSet) == i;
            QAction* pin = menu.addAction(isPinned ? sUnpinModel() : sPinModel());
            pin->setObjectName(QStringLiteral("miPinModel"));
            // PinModel calls Rebuild, which deletes this tick. Running it directly would destroy
            // the tick while its context-menu handler is still inside menu.exec.
            connect(pin, &QAction::triggered, this, [this, i, isPinned] {
                // Later, once the menu is gone: pinning rebuilds the rows.
                QMetaObject::invokeMethod(
                    this, [this, i, isPinned] { PinModel(isPinned ? -1 : i); },
                    Qt::QueuedConnection);
            });
            menu.exec(tick->mapToGlobal(at));
        });
        auto* fontButton = new QToolButton(row);
        fontButton->setObjectName(QStringLiteral("bbtnFont%1").arg(i));
        fontButton->setText(QStringLiteral("F"));
        fontButton->setFixedSize(20, 20);
        auto* charset = new TCharsetBox(row);
        // A combo box's default focus policy takes focus on the wheel. StrongFocus takes it only
        // on click or Tab.
        charset->setFocusPolicy(Qt::StrongFocus); // the wheel does not take the focus
        charset->setObjectName(QStringLiteral("cbxCharset%1").arg(i));
        charset->addItems(
            {QStringLiteral("ANSI"), QStringLiteral("UTF-8"), QStringLiteral("HTML")});
        // The combo box index and TPackEncoding are cast to each other here and in the activated
        // handler. The item order must therefore match the enum's values.
        charset->setCurrentIndex(static_cast<int>(pack->GetEncoding()));
        charset->setFixedWidth(65);
        fontButton->setEnabled(tick->isChecked());
        charset->setEnabled(tick->isChecked());
        h->addWidget(tick, 1);
        h->addWidget(fontButton);
        h->addWidget(charset);
        // The row is inserted at count()-1, just before the trailing stretch.
        FRows->insertWidget(FRows->count() - 1, row);
        FRowWidgets.push_back(row);
        FTicks.push_back(tick);

        // This handler runs for one tick toggled by the user. SetTicks blocks these signals and
        // does the same work once for the whole batch.
        connect(tick, &QCheckBox::toggled, this, [this, i, fontButton, charset](bool on) {
            FSet.SetPackChecked(i, on);
            fontButton->setEnabled(on);
            charset->setEnabled(on);
            BuildGoMenu();
            emit PacksChanged();
        });
        // activated fires only on a user choice, not on setCurrentIndex. If ConfirmEncoding
        // refuses, the box goes back to the pack's current encoding.
        connect(charset, &QComboBox::activated, this, [this, i, charset](int index) {
            TXMLTreeItem* p = FSet.GetPack(i);
            if (!p)
                return;
            const auto encoding = static_cast<TPackEncoding>(index);
            if (TLangPackSet::ConfirmEncoding(*p, encoding))
                p->SetEncoding(encoding);
            else
                charset->setCurrentIndex(static_cast<int>(p->GetEncoding()));
        });
        connect(fontButton, &QToolButton::clicked, this, [this, i] {
            const TPackFont f = FSet.GetPackFont(i);
            bool ok = false;
            const QFont chosen =
                QFontDialog::getFont(&ok, QFont(QString::fromStdString(f.Name), f.Size), this);
            if (!ok)
                return;
            // The pack's charset is kept; only the size and family come from the dialog.
            FSet.SavePackFont({f.Charset, chosen.pointSize(), chosen.family().toStdString()});
            emit PacksChanged(); // the open language editors take the new font
        });
    }
    // The list shows every pack (up to eight rows; more scroll): the panel
    // never gets smaller than that.
    const int rows = std::min(std::max(FSet.GetPackCount(), 1), 8);
    const int rowHeight =
        std::max(22, FRows->count() > 1 ? FRows->itemAt(0)->sizeHint().height() : 22);
    FScroll->setMinimumHeight(rows * rowHeight + 2 * FScroll->frameWidth());
    // The current filter is applied again to the new rows.
    SetFilter(FFilter->text());
    BuildGoMenu();
    UpdateStates();
    emit PacksChanged();
}

// The text is trimmed, and an empty filter shows all rows. Matching uses FCaptions, so the state
// and the pin mark are not searched.
void TfrLangPacks::SetFilter(const QString& text) {
    const QString wanted = text.trimmed();
    for (std::size_t i = 0; i < FRowWidgets.size(); ++i)
        FRowWidgets[i]->setVisible(wanted.isEmpty() ||
                                   FCaptions[i].contains(wanted, Qt::CaseInsensitive));
}

// Many ticks change as one: the other panels rebuild once.
void TfrLangPacks::SetTicks(const std::vector<bool>& on) {
    // Only indices present in both the set and `on` are looked at, so a shorter vector leaves the
    // remaining packs as they are. Signals are blocked, so no per-row handler fires. The row's
    // other controls are enabled or disabled here directly instead.
    bool changed = false;
    for (int i = 0; i < FSet.GetPackCount() && i < static_cast<int>(on.size()); ++i) {
        const bool want = on[static_cast<std::size_t>(i)];
        if (FSet.IsPackChecked(i) == want)
            continue;
        FSet.SetPackChecked(i, want);
        changed = true;
        if (static_cast<std::size_t>(i) < FTicks.size()) {
            QCheckBox* tick = FTicks[static_cast<std::size_t>(i)];
            tick->blockSignals(true);
            tick->setChecked(want);
            tick->blockSignals(false);
            for (QWidget* control :
                 FRowWidgets[static_cast<std::size_t>(i)]->findChildren<QWidget*>())
                if (control != tick)
                    control->setEnabled(want);
        }
    }
    // If nothing changed, the menu is not rebuilt and no signal is sent.
    if (!changed)
        return;
    BuildGoMenu();
    emit PacksChanged();
}

// isHidden reads the flag SetFilter set on the row itself. Unlike isVisible, it gives the right
// answer even while the panel is not on screen.
void TfrLangPacks::TickShown(bool on) {
    std::vector<bool> ticks;
    for (int i = 0; i < FSet.GetPackCount(); ++i) {
        const bool shown = static_cast<std::size_t>(i) < FRowWidgets.size() &&
                           !FRowWidgets[static_cast<std::size_t>(i)]->isHidden();
        ticks.push_back(shown ? on : FSet.IsPackChecked(i));
    }
    SetTicks(ticks);
}

// SetTicks reads these flags by pack index, so they take the order of GetPackNames(false). Names
// are compared with platform::SameTextAscii.
void TfrLangPacks::TickOnlyThese() {
    const std::vector<std::string> only = OnlyTheseLanguages();
    if (only.empty())
        return; // nothing remembered yet: no language is unticked by surprise
    std::vector<bool> ticks;
    for (const std::string& name : FSet.GetPackNames(false))
        ticks.push_back(std::any_of(only.begin(), only.end(), [&](const std::string& o) {
            return platform::SameTextAscii(o, name);
        }));
    SetTicks(ticks);
}

void TfrLangPacks::RememberOnlyThese() {
    SetOnlyTheseLanguages(FSet.GetPackNames(true));
    SetTexts();
}

// If GetPack yields no pack, for example for -1, an empty name is stored and no pack stays pinned.
// Rebuild then redraws the bold row and the caption mark.
void TfrLangPacks::PinModel(int index) {
    TXMLTreeItem* pack = FSet.GetPack(index);
    SetPinnedModelPack(pack ? ExtractFilePackName_(pack->GetFileName()) : std::string());
    Rebuild();
}

// Up and Down walk the ticks of the languages shown, keeping the one with
// the focus in sight.
void TfrLangPacks::Step(int from, int delta) {
    // Steps through the rows from `from` in the direction of `delta`, skipping hidden rows. It
    // stops at either end without wrapping. `from` = -1 with delta 1 starts at row 0.
    for (int i = from + delta; i >= 0 && i < static_cast<int>(FTicks.size()); i += delta) {
        if (FRowWidgets[static_cast<std::size_t>(i)]->isHidden())
            continue;
        QCheckBox* tick = FTicks[static_cast<std::size_t>(i)];
        tick->setFocus(Qt::TabFocusReason);
        FScroll->ensureWidgetVisible(tick, 0, 0);
        return;
    }
}

// The menu is rebuilt from scratch. It holds "Язык..." on Ctrl+G when there are packs, one item
// per ticked pack, and then the tail commands after a separator.
void TfrLangPacks::BuildGoMenu() {
    if (!FGoMenu)
        return;
    FGoMenu->clear();
    if (FSet.GetPackCount() > 0) {
        QAction* any = FGoMenu->addAction(sGoLanguage());
        any->setObjectName(QStringLiteral("miGoLanguage"));
        any->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
        connect(any, &QAction::triggered, this, [this] { GoToLanguage(); });
        FGoMenu->addSeparator();
    }
    const std::vector<std::string> keys = AssignGoKeys();
    int number = 0;
    for (int i = 0; i < FSet.GetPackCount(); ++i) {
        if (!FSet.IsPackChecked(i))
            continue;
        ++number;
        const std::string name = ExtractFilePackName_(FSet.GetPack(i)->GetFileName());
        auto* item = FGoMenu->addAction(ShownAsIs(QString::fromStdString(name)));
        // Item names number the ticked packs 1, 2, … in pack order, whatever key each one holds.
        item->setObjectName(QStringLiteral("mi%1").arg(number));
        item->setData(i);
        // Slot k gives Ctrl+(k+1). For example, a language in slot 2 gets Ctrl+3.
        for (std::size_t k = 0; k < keys.size(); ++k)
            if (platform::SameTextAscii(keys[k], name))
                item->setShortcut(
                    QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + static_cast<int>(k))));
        connect(item, &QAction::triggered, this, [this, i] { Go(i); });
    }
    if (!FGoTail.empty()) {
        FGoMenu->addSeparator();
        for (QAction* a : FGoTail)
            FGoMenu->addAction(a);
    }
}

// Ctrl+1 ... Ctrl+9 stay with their languages while the folder is open: a
// reload that brings a new pack, or a language ticked or unticked, moves no
// other language to another key. A key whose language is gone or unticked
// is free again; ticked languages without a key take the free ones, the
// lowest first, in pack order (so a folder opened afresh numbers its ticked
// languages in order).
std::vector<std::string> TfrLangPacks::AssignGoKeys() {
    // Opening another folder empties all nine slots. Within one folder, for slots [DEU, FRA, …],
    // unticking DEU and ticking ITA frees slot 0, and ITA then takes it as Ctrl+1.
    if (FGoKeysFolder != FSet.WorkDir()) {
        FGoKeys.assign(9, std::string());
        FGoKeysFolder = FSet.WorkDir();
    }
    std::vector<std::string> ticked;
    for (int i = 0; i < FSet.GetPackCount(); ++i)
        if (FSet.IsPackChecked(i))
            ticked.push_back(ExtractFilePackName_(FSet.GetPack(i)->GetFileName()));
    auto isTicked = [&ticked](const std::string& name) {
        return std::any_of(ticked.begin(), ticked.end(), [&name](const std::string& t) {
            return platform::SameTextAscii(t, name);
        });
    };
    for (std::string& key : FGoKeys)
        if (!key.empty() && !isTicked(key))
            key.clear();
    for (const std::string& name : ticked) {
        const bool hasKey = std::any_of(FGoKeys.begin(), FGoKeys.end(), [&name](const auto& k) {
            return platform::SameTextAscii(k, name);
        });
        if (hasKey)
            continue;
        // With all nine slots taken, any further ticked languages get no key.
        const auto free = std::find(FGoKeys.begin(), FGoKeys.end(), std::string());
        if (free == FGoKeys.end())
            break;
        *free = name;
    }
    return FGoKeys;
}

void TfrLangPacks::Go(int index) {
    if (FOnGo)
        FOnGo(index);
}

// The chooser lists FCaptions. An unticked choice is ticked through SetTicks, with the other ticks
// kept, before Go runs.
void TfrLangPacks::GoToLanguage(const QString& typed) {
    if (FCaptions.empty())
        return;
    const int chosen = ChooseLanguage(FCaptions, typed, window());
    if (chosen < 0 || chosen >= FSet.GetPackCount())
        return;
    if (!FSet.IsPackChecked(chosen)) {
        std::vector<bool> ticks;
        for (int i = 0; i < FSet.GetPackCount(); ++i)
            ticks.push_back(i == chosen || FSet.IsPackChecked(i));
        SetTicks(ticks);
    }
    Go(chosen);
}

// Each item stores its row index under Qt::UserRole, so hiding items while filtering does not
// change the index returned. Cancel, or a filter that matches nothing, gives -1.
int ChooseLanguage(const std::vector<QString>& rows, const QString& typed, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("fGoLanguage"));
    dialog.setWindowTitle(sGoLanguageCaption());
    auto* layout = new QVBoxLayout(&dialog);
    auto* field = new QLineEdit(typed, &dialog);
    field->setObjectName(QStringLiteral("edtLanguage"));
    field->setPlaceholderText(sPacksFilter());
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("lbxLanguages"));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto* item = new QListWidgetItem(rows[i], list);
        item->setData(Qt::UserRole, static_cast<int>(i));
    }
    layout->addWidget(field);
    layout->addWidget(list, 1);
    // Typing narrows the list; the first row shown is the one Enter takes.
    auto filter = [field, list] {
        const QString wanted = field->text().trimmed();
        QListWidgetItem* first = nullptr;
        for (int r = 0; r < list->count(); ++r) {
            QListWidgetItem* item = list->item(r);
            const bool shown = item->text().contains(wanted, Qt::CaseInsensitive);
            item->setHidden(!shown);
            if (shown && !first)
                first = item;
        }
        list->setCurrentItem(first);
    };
    QObject::connect(field, &QLineEdit::textChanged, &dialog, filter);
    QObject::connect(field, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    filter();
    // Up and Down in the field walk the list.
    struct TKeys : QObject {
        QListWidget* List;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::KeyPress)
                return false;
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key != Qt::Key_Up && key != Qt::Key_Down)
                return false;
            QCoreApplication::sendEvent(List, e);
            return true;
        }
    } keys;
    keys.List = list;
    field->installEventFilter(&keys);
    dialog.resize(360, 420);
    // The hidden check covers a current item that was left hidden by the filter.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem() ||
        list->currentItem()->isHidden())
        return -1;
    return list->currentItem()->data(Qt::UserRole).toInt();
}

} // namespace lx::editor
