/*
 * Shows a modal dialog in which the user picks rows: one row in a plain list, any number in a
 * check list, or a model row in a drop-down plus ticked target rows. A row's text may be split
 * into columns at the character with code 1, and a delegate and a combo box draw those columns
 * under one shared header's sections. Fill must run before exec: it sets the prompt, header, rows
 * and mode, and sizes the dialog to the prompt's lines and the number of rows. UpdateOk, run on
 * each selection or tick change, enables OK only when the mode's needs are met. SelectOne,
 * SelectSeveral and SelectModelAndTargets each build, fill and run the dialog, writing results
 * back only when it is accepted.
 */
#include "uGetSelection.h"

#include "runtime/uLexivane.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace lx::editor {

namespace {

// Pixel sizes: the dialog's starting client width and height, and the least height of a prompt
// line, a list row and a drop-down row; Fill and the delegate raise the last three to what the
// font needs.
constexpr int kClientWidth = 369;
constexpr int kClientHeight = 260;
constexpr int kPromptLine = 14;
constexpr int kListRow = 13;
constexpr int kDropDownRow = 16;
// What the dialog of the smallest height keeps for other than the rows.
constexpr int kListAtBase = 150;

// Draws a row's columns (cut at the character with code 1) under the
// header's sections, each clipped to its section; without sections the
// whole text from the row's left edge.
void DrawColumns(QPainter* p, const QRect& row, const QString& text, const QHeaderView* header,
                 int indent, const QColor& color) {
    // save and restore keep this pen and clip from reaching the caller's later drawing.
    p->save();
    p->setPen(color);
    const QStringList columns = text.split(QChar(1));
    // A hidden header counts as none, so a row is then drawn as one text, code-1 characters
    // included.
    const int sections = header && !header->isHidden() ? header->count() : 0;
    if (sections == 0) {
        p->drawText(row.adjusted(indent, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    } else {
        // Columns beyond the number of sections are not drawn, and sections beyond the columns
        // stay empty.
        for (int k = 0; k < sections && k < columns.size(); ++k) {
            const int left = header->sectionViewportPosition(k);
            const int right = left + header->sectionSize(k);
            // A cell starts at its section or at the row's left edge, whichever lies further
            // right, plus the indent: for a section from 0 to 120, a row starting at 20 after a
            // check box and indent 2, the cell runs from 22 to 120, 98 pixels wide.
            QRect cell(std::max(left, row.left()) + indent, row.top(),
                       right - std::max(left, row.left()) - indent, row.height());
            // Clipping to the cell keeps a long column from running into the next section.
            p->setClipRect(cell.intersected(row));
            p->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft, columns[k]);
        }
    }
    p->restore();
}

class TColumnsDelegate : public QStyledItemDelegate {
public:
    // The header is read at each paint, not copied, so resized sections show on the next repaint.
    TColumnsDelegate(const QHeaderView* header, int rowHeight, int indent, QObject* parent)
        : QStyledItemDelegate(parent), FHeader(header), FRowHeight(rowHeight), FIndent(indent) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        // initStyleOption fills the text, check state, palette and state flags from the item.
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear(); // background, check box and focus only
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
        opt.text = text;
        QRect row = opt.rect;
        // With a check box the columns start where the style puts the item's text, to the right of
        // the box rather than over it.
        if (opt.features & QStyleOptionViewItem::HasCheckIndicator)
            row.setLeft(style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w).left());
        // Selected rows use the highlighted-text colour so the text stays readable on the
        // selection.
        const QColor color = opt.state & QStyle::State_Selected
                                 ? opt.palette.color(QPalette::HighlightedText)
                                 : opt.palette.color(QPalette::Text);
        DrawColumns(p, row, text, FHeader, FIndent, color);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The row height of the original (13, 16) where the font allows it.
        const QSize s = QStyledItemDelegate::sizeHint(option, index);
        // At least FRowHeight, or two pixels more than the font height when that is larger: a
        // 15-pixel font gives 17.
        return {s.width(), std::max(FRowHeight, option.fontMetrics.height() + 2)};
    }

private:
    const QHeaderView* FHeader;
    int FRowHeight;
    int FIndent;
};

// The drop-down shows its chosen row in columns as well.
class TColumnsCombo : public QComboBox {
public:
    TColumnsCombo(const QHeaderView* header, QWidget* parent)
        : QComboBox(parent), FHeader(header) {}

protected:
    // The style draws the frame and arrow with the text cleared, then the chosen row is drawn in
    // columns inside the edit field, 4 pixels in, the same indent the drop-down's own rows use.
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        const QString text = opt.currentText;
        opt.currentText.clear();
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        p.drawControl(QStyle::CE_ComboBoxLabel, opt);
        const QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        DrawColumns(&p, field, text, FHeader, 4, palette().color(QPalette::Text));
    }

private:
    const QHeaderView* FHeader;
};

} // namespace

TfGetSelection::TfGetSelection(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fGetSelection"));
    // A fixed-size hint and no minimize or maximize buttons; Fill still sets the size itself.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    // A read-only text field without frame, scroll bars or margin, on the window's background, so
    // it reads like a label whose text can still be selected.
    FPrompt = new QPlainTextEdit(this);
    FPrompt->setObjectName(QStringLiteral("memPromt"));
    FPrompt->setReadOnly(true);
    FPrompt->setFrameShape(QFrame::NoFrame);
    FPrompt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FPrompt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FPrompt->setBackgroundRole(QPalette::Window);
    FPrompt->viewport()->setAutoFillBackground(false);
    FPrompt->document()->setDocumentMargin(0);
    layout->addWidget(FPrompt);

    FMain = new QFrame(this);
    FMain->setObjectName(QStringLiteral("pnlMain"));
    static_cast<QFrame*>(FMain)->setFrameShape(QFrame::StyledPanel);
    auto* mainLayout = new QVBoxLayout(FMain);
    mainLayout->setContentsMargins(1, 1, 1, 1);
    mainLayout->setSpacing(0);
    FHeaderModel = new QStandardItemModel(this);
    // One header serves both lists and the drop-down, whose delegates and combo hold this pointer;
    // it starts hidden and Fill shows it only when headers are given.
    FHeader = new QHeaderView(Qt::Horizontal, FMain);
    FHeader->setObjectName(QStringLiteral("HeaderControl"));
    FHeader->setModel(FHeaderModel);
    FHeader->setSectionsClickable(false);
    FHeader->setStretchLastSection(false);
    FHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FHeader->hide();
    mainLayout->addWidget(FHeader);
    // Fill shows the check list when ticks are given and this plain list otherwise.
    FList = new QListWidget(FMain);
    FList->setObjectName(QStringLiteral("ListBox"));
    FList->setItemDelegate(new TColumnsDelegate(FHeader, kListRow, 2, FList));
    FList->setUniformItemSizes(true);
    FList->hide();
    mainLayout->addWidget(FList);
    FCheckList = new QListWidget(FMain);
    FCheckList->setObjectName(QStringLiteral("CheckBox"));
    FCheckList->setItemDelegate(new TColumnsDelegate(FHeader, kListRow, 2, FCheckList));
    FCheckList->setUniformItemSizes(true);
    FCheckList->hide();
    mainLayout->addWidget(FCheckList);

    auto* select = new TColumnsCombo(FHeader, this);
    FSelect = select;
    FSelect->setObjectName(QStringLiteral("cbxSelect"));
    // Drop-down rows take the taller least row height and a 4-pixel indent, matching
    // TColumnsCombo's chosen-row drawing.
    FSelect->setItemDelegate(new TColumnsDelegate(FHeader, kDropDownRow, 4, FSelect));
    FSelect->hide();
    layout->addWidget(FSelect);
    layout->addWidget(FMain, 1);
    // The drop-down sits above the list, over the top of the panel.
    layout->removeWidget(FSelect);
    // Index 1 places it after the prompt and before the panel.
    layout->insertWidget(1, FSelect);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    FOk = new QPushButton(QString::fromUtf8("Ок"), this);
    FOk->setObjectName(QStringLiteral("btnOk"));
    // Default button, so Enter accepts while OK is enabled.
    FOk->setDefault(true);
    auto* cancel = new QPushButton(QString::fromUtf8("Отмена"), this);
    cancel->setObjectName(QStringLiteral("Button1"));
    buttons->addWidget(FOk);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Each change that can alter the mode's needs reruns UpdateOk: a new model, a new list
    // selection, a tick (itemChanged) or a check-list selection.
    connect(FSelect, &QComboBox::currentIndexChanged, this, [this] { UpdateOk(); });
    connect(FList, &QListWidget::itemSelectionChanged, this, [this] { UpdateOk(); });
    connect(FCheckList, &QListWidget::itemChanged, this, [this] { UpdateOk(); });
    connect(FCheckList, &QListWidget::itemSelectionChanged, this, [this] { UpdateOk(); });
    // The delegates read section positions while painting, so resizing a section repaints both
    // lists and the drop-down.
    connect(FHeader, &QHeaderView::sectionResized, this, [this] {
        FList->viewport()->update();
        FCheckList->viewport()->update();
        FSelect->update();
    });
    auto* lx = new TLXForm(this); // the dialog's texts in the editor's language
    lx->setObjectName(QStringLiteral("lxForm"));
    setMinimumSize(kClientWidth, kClientHeight);
    resize(kClientWidth, kClientHeight);
}

void TfGetSelection::Fill(const QString& caption, const QString& prompt,
                          const std::vector<std::string>& rows,
                          const std::vector<std::string>& headers, int mode, bool model,
                          int selected, const std::vector<bool>* ticks) {
    // FMode is what UpdateOk tests its flags against.
    FMode = mode;
    setWindowTitle(caption);
    FPrompt->setPlainText(prompt);
    // 14 pixels a line where the font fits in it; the dialog grows with the
    // prompt. A long line wraps at the dialog's width, so the lines counted
    // are the lines shown, or the end of the prompt would be cut off.
    const QFontMetrics metrics = FPrompt->fontMetrics();
    // A font with line spacing 12 keeps 14; one with 16 raises it to 16.
    const int line = std::max(kPromptLine, metrics.lineSpacing());
    // A little narrower than the field, so that a word that only just fits
    // by this count cannot wrap in the field itself.
    const int wrapWidth = kClientWidth - 2 * 8 - 2 * metrics.averageCharWidth();
    // With an average character width of 6, wrapWidth is 369 - 16 - 12 = 341 pixels.
    int lines = 0;
    // Each paragraph is measured wrapped, its height divided by the line spacing and rounded up,
    // at least one; an empty paragraph is measured as a space so it counts one line. A 40-pixel
    // paragraph at spacing 14 counts 3 lines.
    for (const QString& paragraph : prompt.split(QChar(u'\n'))) {
        const QRect r = metrics.boundingRect(QRect(0, 0, wrapWidth, 100000), Qt::TextWordWrap,
                                             paragraph.isEmpty() ? QStringLiteral(" ") : paragraph);
        lines += std::max(1, (r.height() + metrics.lineSpacing() - 1) / metrics.lineSpacing());
    }
    lines = std::max(1, lines);
    // A fixed height, so the prompt neither scrolls nor takes the list's room.
    FPrompt->setFixedHeight(lines * line);
    // One prompt line fits in the starting height and each further line adds its height: three
    // lines at 14 pixels give a base of 288.
    const int base = kClientHeight + lines * line - line;

    // clear() drops the previous call's columns, so a refill starts without any.
    FHeaderModel->clear();
    if (!headers.empty()) {
        QStringList titles;
        for (const auto& h : headers)
            titles << QString::fromStdString(h);
        FHeaderModel->setColumnCount(static_cast<int>(titles.size()));
        FHeaderModel->setHorizontalHeaderLabels(titles);
        const int n = static_cast<int>(titles.size());
        // With 351 pixels and three headers the first two sections get 117 each; the last is made
        // very wide so it reaches past the right edge, since the header does not stretch it.
        const int width = kClientWidth - 2 * 8 - 2;
        for (int k = 0; k + 1 < n; ++k)
            FHeader->resizeSection(k, width / n);
        FHeader->resizeSection(n - 1, 10000);
        FHeader->show();
    } else {
        FHeader->hide();
    }

    // The drop-down appears only in the model mode and holds the same rows as the list.
    FSelect->setVisible(model);
    FSelect->clear();
    if (model) {
        for (const auto& r : rows)
            FSelect->addItem(QString::fromStdString(r));
        // No model is chosen at first, so under kNeedChoice OK stays disabled until one is picked.
        FSelect->setCurrentIndex(-1);
    }
    // Whether ticks is given decides which list receives the rows and is shown.
    QListWidget* list = ticks ? FCheckList : FList;
    list->clear();
    // Signals are held back while rows go in, so UpdateOk and the tick signal do not run for each
    // row; UpdateOk runs once at the end.
    list->blockSignals(true);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(rows[i]), list);
        if (ticks) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // A row without an entry in ticks starts unticked.
            item->setCheckState(i < ticks->size() && (*ticks)[i] ? Qt::Checked : Qt::Unchecked);
        }
    }
    // The starting selection applies only to the plain list and only when in range; -1 leaves
    // nothing selected.
    if (!ticks && selected >= 0 && selected < list->count())
        list->setCurrentRow(selected);
    list->blockSignals(false);
    FList->setVisible(!ticks);
    FCheckList->setVisible(ticks != nullptr);
    // Every row in sight when the screen has room for them (a set of many
    // languages), and the user may make the dialog larger or smaller still.
    const int rowHeight = std::max(kListRow, list->sizeHintForRow(0));
    // Rows that fit in the starting height: (260 - 150) / 13 = 8. With 20 rows of 13 pixels the
    // dialog grows 12 × 13 = 156 beyond base.
    const int shownAtBase = (kClientHeight - kListAtBase) / std::max(1, rowHeight);
    int height = base + std::max(0, static_cast<int>(rows.size()) - shownAtBase) * rowHeight;
    // Growth stops 80 pixels short of the screen's free height, but never below base.
    if (const QScreen* screen = this->screen())
        height = std::min(height, std::max(base, screen->availableGeometry().height() - 80));
    // The user may shrink the dialog back to the starting height.
    setMinimumSize(kClientWidth, std::min(base, kClientHeight));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(kClientWidth, height);
    UpdateOk();
}

int TfGetSelection::SelectedRow() const {
    const QList<QListWidgetItem*> s = FList->selectedItems();
    // Reads the plain list only; -1 when nothing is selected.
    return s.isEmpty() ? -1 : FList->row(s.first());
}

int TfGetSelection::ModelRow() const {
    // -1 while no model is chosen.
    return FSelect->currentIndex();
}

std::vector<bool> TfGetSelection::Ticks() const {
    // One entry per check-list row, true where ticked.
    std::vector<bool> t(static_cast<std::size_t>(FCheckList->count()));
    for (int i = 0; i < FCheckList->count(); ++i)
        t[static_cast<std::size_t>(i)] = FCheckList->item(i)->checkState() == Qt::Checked;
    return t;
}

void TfGetSelection::UpdateOk() {
    // isHidden rather than isVisible, so the test holds before the dialog is shown, as when Fill
    // calls this.
    const bool dropDown = !FSelect->isHidden();
    bool ok = true;
    if (FMode & kNeedChoice)
        ok = dropDown ? FSelect->currentIndex() >= 0 : SelectedRow() >= 0;
    if (ok && (FMode & kNeedTick)) {
        // Without the drop-down no row is the model, so any tick counts.
        const int model = dropDown ? FSelect->currentIndex() : -1;
        const std::vector<bool> t = Ticks();
        bool any = false;
        for (std::size_t i = 0; i < t.size(); ++i)
            any = any || (t[i] && static_cast<int>(i) != model);
        ok = any;
    }
    FOk->setEnabled(ok);
}

namespace {

QWidget* DialogParent() {
    // The active window, possibly none, becomes the dialog's parent.
    return QApplication::activeWindow();
}

} // namespace

// `index` gives the first selected row and on OK receives the chosen one; on cancel it is
// unchanged and false is returned. OK is enabled only with a row selected.
bool SelectOne(const QString& caption, const QString& prompt, const std::vector<std::string>& rows,
               int& index, const std::vector<std::string>& headers) {
    TfGetSelection d(DialogParent());
    d.Fill(caption, prompt, rows, headers, TfGetSelection::kNeedChoice, false, index, nullptr);
    if (d.exec() != QDialog::Accepted)
        return false;
    index = d.SelectedRow();
    return true;
}

// `ticks` gives the starting ticks and on OK receives one entry per row; OK needs at least one
// tick.
bool SelectSeveral(const QString& caption, const QString& prompt,
                   const std::vector<std::string>& rows, std::vector<bool>& ticks,
                   const std::vector<std::string>& headers) {
    TfGetSelection d(DialogParent());
    d.Fill(caption, prompt, rows, headers, TfGetSelection::kNeedTick, false, -1, &ticks);
    if (d.exec() != QDialog::Accepted)
        return false;
    ticks = d.Ticks();
    return true;
}

// The rows fill both the drop-down and the check list; on OK `model` is the drop-down's row and
// `ticks` comes back as is, the model row's own tick included. OK needs a model and a tick on
// another row.
bool SelectModelAndTargets(const QString& caption, const QString& prompt,
                           const std::vector<std::string>& rows, int& model,
                           std::vector<bool>& ticks, const std::vector<std::string>& headers) {
    TfGetSelection d(DialogParent());
    d.Fill(caption, prompt, rows, headers, TfGetSelection::kNeedChoice | TfGetSelection::kNeedTick,
           true, -1, &ticks);
    if (d.exec() != QDialog::Accepted)
        return false;
    model = d.ModelRow();
    ticks = d.Ticks();
    return true;
}

} // namespace lx::editor
