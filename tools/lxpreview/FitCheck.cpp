/*
 * Finds texts that do not fit their widgets on a form. CheckFit shows the form off screen at its
 * designed size and lets layouts settle. It reports when the window grew or exceeds the screen,
 * then has TChecker walk the shown, named widgets. TChecker sends each type to its own check,
 * which compares the size a text needs, from font metrics and the style, with the size the widget
 * has now. Pages of visible stacked widgets that are not current are shown in turn and checked
 * with their areas dropped. MarkProblems then outlines the remaining areas on a picture.
 */
#include "FitCheck.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <set>

namespace lxpreview {

namespace {

// The size hint QTabBar computes for a tab from its full text.
struct TTabBarAccess : QTabBar {
    using QTabBar::tabSizeHint;
};

// Runs three rounds. With All, every posted and pending event of the application is processed.
// Otherwise only events posted to the form and its descendants are sent (event type 0 means all of
// them), and the children are looked up again each round.
void Settle(QWidget* form, TSettle settle) {
    for (int i = 0; i < 3; ++i) {
        if (settle == TSettle::All) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            continue;
        }
        QCoreApplication::sendPostedEvents(form, 0);
        for (QWidget* w : form->findChildren<QWidget*>())
            QCoreApplication::sendPostedEvents(w, 0);
    }
}

// For example, "640x480".
QString Size(QSize s) {
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// How much a style adds around contents of that type: measured on contents
// wide enough that no minimum width of the style takes over.
int Padding(const QWidget* w, QStyle::ContentsType type, const QStyleOption& opt) {
    // If the style returns 1016 px for contents 1000 px wide, the padding is 16. A smaller result
    // is clamped to 0.
    constexpr int kProbe = 1000;
    const QSize s =
        w->style()->sizeFromContents(type, &opt, QSize(kProbe, w->fontMetrics().height()), w);
    return std::max(0, s.width() - kProbe);
}

// Holds the output vector by reference, the set of paths already reported, and whether the current
// pass is in the picture. Problems are pushed in the order widgets are met.
class TChecker {
public:
    TChecker(QWidget* form, std::vector<TFitProblem>& out) : FForm(form), FOut(out) {}

    /// The room a text needs and has, for the editor's own words.
    struct TRoom {
        int Need = 0, Has = 0;
        bool Height = false;
    };

    /// Checks the widgets below `top` that are shown now; `visible` tells
    /// whether they appear in a picture of the form as it is.
    void Check(QWidget* top, bool visible) {
        // The flag stays in force for every Report until the next Check.
        FVisible = visible;
        QList<QWidget*> widgets = top->findChildren<QWidget*>();
        // `top` is included, since a page widget may itself be a checked type.
        widgets.prepend(top);
        for (QWidget* w : widgets) {
            // The form itself is skipped, and so is anything hidden relative to the form. Widgets
            // on other pages are therefore seen only while their page is current.
            if (w == FForm || !w->isVisibleTo(FForm))
                continue;
            const QString name = w->objectName();
            // Widgets with no name, or with Qt's internal "qt_" names, have no path to report
            // under.
            if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
                continue;
            // The first cast that matches decides, so a widget gets exactly one check. A tab
            // widget is checked through its bar, and a tree or table through its header.
            if (auto* l = qobject_cast<QLabel*>(w))
                Label(l);
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                Button(b);
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                GroupBox(g);
            else if (auto* t = qobject_cast<QTabWidget*>(w))
                Tabs(t->tabBar(), Path(t), t);
            else if (auto* bar = qobject_cast<QTabBar*>(w))
                Tabs(bar, Path(bar), nullptr);
            else if (auto* c = qobject_cast<QComboBox*>(w))
                Combo(c);
            else if (auto* tb = qobject_cast<QToolBar*>(w))
                ToolBar(tb);
            else if (auto* tv = qobject_cast<QTreeView*>(w))
                Header(tv->header(), Path(tv), tv);
            else if (auto* table = qobject_cast<QTableView*>(w))
                Header(table->horizontalHeader(), Path(table), table);
        }
    }

    /// One problem for each path: a widget outside the pages is met again
    /// while each page is shown.
    void Report(const QString& path, const QString& message, QRect area, const QObject* subject,
                TRoom room, int item = -1) {
        // insert's second is false for a path already present, so a duplicate is dropped and the
        // first report stands.
        if (!FSeen.insert(path).second)
            return;
        // Off-picture passes keep the problem but give it an empty area, so MarkProblems draws
        // nothing for it.
        FOut.push_back({path, message, FVisible ? area : QRect(), subject, item, room.Need,
                        room.Has, room.Height});
    }
    // Window problems bypass the path deduplication and carry no area, no item and no sizes.
    void ReportWindow(const QString& message) {
        FOut.push_back({FForm->objectName(), message, {}, FForm, -1, 0, 0, false});
    }

private:
    QWidget* FForm;
    std::vector<TFitProblem>& FOut;
    std::set<QString> FSeen;
    bool FVisible = true;

    // "form.widget" from object names alone, however deep the widget sits.
    QString Path(const QWidget* w) const {
        return FForm->objectName() + QLatin1Char('.') + w->objectName();
    }
    QRect Area(const QWidget* w, QRect r) const {
        // Converts a rectangle from the widget's coordinates to the form's, keeping its size.
        return QRect(w->mapTo(FForm, r.topLeft()), r.size());
    }
    QRect Area(const QWidget* w) const { return Area(w, w->rect()); }
    // Needs(120, 90, "the button") gives "the text needs 120 px, the button has 90".
    static QString Needs(int need, int has, const char* what) {
        return QStringLiteral("the text needs %1 px, %2 has %3").arg(need).arg(what).arg(has);
    }

    void Label(QLabel* l) {
        // Empty labels and labels showing a pixmap are skipped.
        if (l->text().isEmpty() || !l->pixmap().isNull())
            return;
        if (l->wordWrap()) {
            // A wrapped label is checked for the height its text needs at its current width.
            const int need = l->heightForWidth(l->width());
            if (need > l->height())
                Report(Path(l),
                       QStringLiteral("the wrapped text needs %1 px of height, the label has %2")
                           .arg(need)
                           .arg(l->height()),
                       Area(l), l, {need, l->height(), true});
            return;
        }
        // Width is checked first; height is reported only when the width fits.
        const QSize hint = l->sizeHint();
        if (hint.width() > l->width())
            Report(Path(l), Needs(hint.width(), l->width(), "the label"), Area(l), l,
                   {hint.width(), l->width(), false});
        else if (hint.height() > l->height())
            Report(Path(l),
                   QStringLiteral("the text needs %1 px of height, the label has %2")
                       .arg(hint.height())
                       .arg(l->height()),
                   Area(l), l, {hint.height(), l->height(), true});
    }

    void Button(QAbstractButton* b) {
        // Buttons of tool bars and tab bars are checked with their bars.
        if (qobject_cast<QToolBar*>(b->parentWidget()) || qobject_cast<QTabBar*>(b->parentWidget()))
            return;
        const QString text = b->text();
        if (text.isEmpty())
            return;
        // TextShowMnemonic measures the text as shown, so an '&' accelerator marker adds no width.
        const int textWidth = b->fontMetrics().size(Qt::TextShowMnemonic, text).width();
        // The icon adds its width plus 4 px beside the text.
        int iconWidth = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        int padding = 0;
        if (auto* tool = qobject_cast<QToolButton*>(b)) {
            if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                return;
            // In these styles the icon does not sit beside the text, so it adds no width.
            if (tool->toolButtonStyle() == Qt::ToolButtonTextOnly ||
                tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
                iconWidth = 0;
            QStyleOptionToolButton opt;
            opt.initFrom(tool);
            opt.text = text;
            opt.toolButtonStyle = tool->toolButtonStyle();
            padding = Padding(b, QStyle::CT_ToolButton, opt);
        } else {
            QStyleOptionButton opt;
            opt.initFrom(b);
            opt.text = text;
            QStyle::ContentsType type = QStyle::CT_PushButton;
            if (qobject_cast<QCheckBox*>(b))
                type = QStyle::CT_CheckBox;
            else if (qobject_cast<QRadioButton*>(b))
                type = QStyle::CT_RadioButton;
            else if (auto* push = qobject_cast<QPushButton*>(b)) {
                // These features let the style include the room it gives default and flat buttons.
                if (push->autoDefault() || push->isDefault())
                    opt.features |= QStyleOptionButton::AutoDefaultButton;
                if (push->isFlat())
                    opt.features |= QStyleOptionButton::Flat;
            }
            padding = Padding(b, type, opt);
        }
        // For example, text 80 plus icon 16+4 plus padding 20 is 120, which is reported for a 100
        // px button.
        const int need = textWidth + iconWidth + padding;
        if (need > b->width())
            Report(Path(b), Needs(need, b->width(), "the button"), Area(b), b,
                   {need, b->width(), false});
    }

    void GroupBox(QGroupBox* g) {
        if (g->title().isEmpty())
            return;
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (g->isFlat())
            opt.features |= QStyleOptionFrame::Flat;
        QRect title =
            g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        if (g->isCheckable())
            title |= g->style()->subControlRect(QStyle::CC_GroupBox, &opt,
                                                QStyle::SC_GroupBoxCheckBox, g);
        // The same margin after the title as before it.
        const int need = title.right() + 1 + std::max(0, title.left());
        // The title's right edge plus its left offset again: left 8, right 107 gives 108 + 8 =
        // 116.
        if (need > g->width())
            Report(Path(g),
                   QStringLiteral("the title needs %1 px, the group box has %2")
                       .arg(need)
                       .arg(g->width()),
                   Area(g), g, {need, g->width(), false});
    }

    // A tab widget's tab is an item of the tab widget, a plain bar's of the bar.
    void Tabs(QTabBar* bar, const QString& path, const QTabWidget* pages) {
        // tabSizeHint is protected in QTabBar. This member pointer, taken through TTabBarAccess,
        // lets it be called on the bar with ->*.
        const auto hintOf = &TTabBarAccess::tabSizeHint;
        // West and east bars stack their tabs vertically, so heights are compared and the room is
        // flagged as height.
        const bool vertical =
            bar->shape() == QTabBar::RoundedWest || bar->shape() == QTabBar::RoundedEast ||
            bar->shape() == QTabBar::TriangularWest || bar->shape() == QTabBar::TriangularEast;
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i) || bar->tabText(i).isEmpty())
                continue;
            const QRect r = bar->tabRect(i);
            const QSize hint = (bar->*hintOf)(i);
            const int need = vertical ? hint.height() : hint.width();
            const int has = vertical ? r.height() : r.width();
            const QString tabPath = path + QStringLiteral(".tab ") + QString::number(i);
            const QRect area = Area(bar, r & bar->rect());
            const QRect barArea = Area(bar);
            const QObject* subject = pages ? static_cast<const QObject*>(pages) : bar;
            // A tab smaller than its hint is reported first. Otherwise, a tab reaching outside the
            // bar is reported with the bar's whole area and size hint.
            if (need > has) {
                Report(tabPath, Needs(need, has, "the tab"), area, subject, {need, has, vertical},
                       i);
            } else if (!bar->rect().contains(r)) {
                const int barNeed = vertical ? bar->sizeHint().height() : bar->sizeHint().width();
                const int barHas = vertical ? bar->height() : bar->width();
                Report(tabPath,
                       QStringLiteral("the tab bar needs %1 px for its tabs, has %2: this tab "
                                      "lies behind its scroll buttons")
                           .arg(barNeed)
                           .arg(barHas),
                       barArea, subject, {barNeed, barHas, vertical}, i);
            }
        }
    }

    void Header(QHeaderView* h, const QString& path, const QWidget* view) {
        if (!h || h->isHidden() || !h->model())
            return;
        // Sections are walked in visual order but reported by logical index. Hidden sections and
        // those without header text are skipped.
        for (int v = 0; v < h->count(); ++v) {
            const int section = h->logicalIndex(v);
            if (h->isSectionHidden(section) ||
                h->model()->headerData(section, h->orientation()).toString().isEmpty())
                continue;
            const int need = h->sectionSizeHint(section);
            const int has = h->sectionSize(section);
            // The area starts at the section's position in the header's viewport and is mapped to
            // the form, at the header's full height.
            if (need > has)
                Report(path + QStringLiteral(".column ") + QString::number(section),
                       Needs(need, has, "the header section"),
                       Area(h->viewport(),
                            QRect(h->sectionViewportPosition(section), 0, has, h->height())),
                       view, {need, has, false}, section);
        }
    }

    void Combo(QComboBox* c) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        // The padding is measured once. Each item is then compared with the combo's own width, so
        // every item that would be cut when selected is reported under its own path.
        const int padding = Padding(c, QStyle::CT_ComboBox, opt);
        for (int i = 0; i < c->count(); ++i) {
            const QString text = c->itemText(i);
            if (text.isEmpty())
                continue;
            const int icon = c->itemIcon(i).isNull() ? 0 : c->iconSize().width() + 4;
            const int need = c->fontMetrics().horizontalAdvance(text) + icon + padding;
            if (need > c->width())
                Report(Path(c) + QStringLiteral(".item ") + QString::number(i),
                       Needs(need, c->width(), "the combo box"), Area(c), c,
                       {need, c->width(), false}, i);
        }
    }

    void ToolBar(QToolBar* tb) {
        // Qt's extension button, which opens the overflow menu. Its area is used when it is shown,
        // the whole bar's otherwise.
        const QWidget* more = tb->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        for (QAction* a : tb->actions()) {
            if (!a->isVisible() || a->isSeparator() || a->text().isEmpty())
                continue;
            // An action whose widget is shown in the bar fits. No widget, or a hidden one, means
            // it is only in the overflow menu.
            const QWidget* w = tb->widgetForAction(a);
            if (w && w->isVisibleTo(FForm))
                continue;
            // An unnamed action is reported under its text.
            const QString name = a->objectName().isEmpty() ? a->text() : a->objectName();
            Report(Path(tb) + QLatin1Char('.') + name,
                   QStringLiteral("the action does not fit in the tool bar (%1 px): it is only "
                                  "in the tool bar's overflow menu")
                       .arg(tb->width()),
                   more && more->isVisibleTo(FForm) ? Area(more) : Area(tb), a, {});
        }
    }
};

} // namespace

std::vector<TFitProblem> CheckFit(QWidget* form, QSize designed, QSize screen, TSettle settle) {
    std::vector<TFitProblem> out;
    // show() runs layout and resizing as for a real window, but nothing appears on screen.
    form->setAttribute(Qt::WA_DontShowOnScreen);
    form->resize(designed);
    form->show();
    Settle(form, settle);
    // The size after settling; layouts may have grown the form past `designed` to meet their
    // minimums.
    const QSize actual = form->size();
    TChecker checker(form, out);
    if (actual.width() > designed.width() || actual.height() > designed.height())
        checker.ReportWindow(
            QStringLiteral("the window grows from %1 to %2 to show its texts (+%3 px "
                           "wide, +%4 px high)")
                .arg(Size(designed), Size(actual))
                .arg(std::max(0, actual.width() - designed.width()))
                .arg(std::max(0, actual.height() - designed.height())));
    if (actual.width() > screen.width() || actual.height() > screen.height())
        checker.ReportWindow(QStringLiteral("the window needs %1, more than the screen's %2")
                                 .arg(Size(actual), Size(screen)));
    checker.Check(form, true);
    // The pages not shown now, each in turn.
    for (QStackedWidget* stack : form->findChildren<QStackedWidget*>()) {
        if (!stack->isVisibleTo(form))
            continue;
        // The current page is restored and settled after the others have been checked.
        const int current = stack->currentIndex();
        for (int i = 0; i < stack->count(); ++i) {
            if (i == current)
                continue;
            stack->setCurrentIndex(i);
            Settle(form, settle);
            // Hidden pages are not in the picture, so their areas are dropped.
            checker.Check(stack->widget(i), false);
        }
        stack->setCurrentIndex(current);
        Settle(form, settle);
    }
    return out;
}

// A 2 px red outline is drawn, inset by 1 so the stroke stays within the area. Problems with an
// empty area are skipped.
void MarkProblems(QImage& picture, const std::vector<TFitProblem>& problems) {
    QPainter p(&picture);
    p.setPen(QPen(QColor(255, 0, 0), 2));
    p.setBrush(Qt::NoBrush);
    for (const auto& problem : problems)
        if (!problem.Area.isEmpty())
            p.drawRect(problem.Area.adjusted(1, 1, -1, -1));
}

} // namespace lxpreview
