/*
 * Builds one language's editor: a fixed-height strip with the pack's tick box, a hint label, two
 * warning labels and two tool buttons, over a panel where a red frame and the text field fill the
 * rest. User actions leave the widget only through the On... callbacks, and each one is given the
 * index that Setup stored, so Setup must run first because FIndex starts at -1. The owner answers
 * by calling the Set... methods. FSetting is raised around text loads so that textChanged is not
 * reported as typing, while SetTextAsTyped leaves it down on purpose.
 */
#include "uTextEditor.h"

#include "editor/uVars.h"
#include "runtime/uResourceString.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lx::editor {

LX_RESOURCESTRING(sEditorMarkHint, "Пометить элемент, как требующий последующего перевода...");
LX_RESOURCESTRING(sEditorDocumentHint, "Редактировать текст в редакторе документов");
LX_RESOURCESTRING(sEditorNeedsEditing,
                  "Необходимо редактирование значение этой переменной в других пакетах");
LX_RESOURCESTRING(sEditorUnstorable, "Кодировка %s не сохранит: %s");
LX_RESOURCESTRING(sEditorInconsistent, "Не согласуется с %s: %s");

namespace {

// CheckClicked reads this setting with a default of true; when it is set, ticking the box also
// disables it, so the variable cannot be taken out again from here.
constexpr char kDisableDeletionKey[] = "fMain.miDisableVarTextDeletion.Checked";

// The text area: the red review frame fills it, the text field sits one
// pixel inside it on every side.
class TMainPanel : public QWidget {
public:
    // The frame and field it creates are written back through the reference parameters, so the
    // owning editor holds its own pointers to them. The frame starts hidden and is shown only for
    // a text that needs review.
    TMainPanel(QWidget* parent, QFrame*& frame, QPlainTextEdit*& memo) : QWidget(parent) {
        setObjectName(QStringLiteral("MainPanel"));
        FFrame = frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("shpMain"));
        frame->setStyleSheet(QStringLiteral("QFrame#shpMain { border: 1px solid red; }"));
        frame->hide();
        FMemo = memo = new QPlainTextEdit(this);
        memo->setObjectName(QStringLiteral("TntMemo"));
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setTabChangesFocus(false); // tab characters are text
    }

protected:
    // There is no layout here, so both children are placed by hand. For example, a 300 x 120 panel
    // gives the frame 0,0 300 x 120 and the field 1,1 298 x 118, so the red 1-pixel border shows
    // only around the text and only while the frame is visible.
    void resizeEvent(QResizeEvent*) override {
        FFrame->setGeometry(rect());
        FMemo->setGeometry(rect().adjusted(1, 1, -1, -1));
    }

private:
    QFrame* FFrame;
    QPlainTextEdit* FMemo;
};

} // namespace

// The column has no margins or spacing, so a collapsed editor is exactly its strip, which is fixed
// at kEditorCollapsedHeight.
TfrTextEditor::TfrTextEditor(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    FCtrlPanel = new QFrame(this);
    FCtrlPanel->setObjectName(QStringLiteral("CtrlPanel"));
    FCtrlPanel->setFixedHeight(kEditorCollapsedHeight);
    FCtrlPanel->setStyleSheet(
        QStringLiteral("QFrame#CtrlPanel { background: rgb(244, 243, 233); "
                       "border: 1px solid rgb(226, 220, 198); border-radius: 4px; }"));
    auto* strip = new QHBoxLayout(FCtrlPanel);
    strip->setContentsMargins(4, 0, 4, 0);
    FCheck = new QCheckBox(FCtrlPanel);
    FCheck->setObjectName(QStringLiteral("cbxMain"));
    FCheck->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    FMarkLabel = new QLabel(FCtrlPanel);
    FMarkLabel->setObjectName(QStringLiteral("stxtMain"));
    FMarkLabel->hide();
    // The label is watched so that a mouse release on it acts like the review button (see
    // eventFilter).
    FMarkLabel->installEventFilter(this);
    FMark = new QToolButton(FCtrlPanel);
    FMark->setObjectName(QStringLiteral("ToolButton2"));
    FMark->setAutoRaise(true);
    FMark->setText(QStringLiteral("!"));
    FEditorButton = new QToolButton(FCtrlPanel);
    FEditorButton->setObjectName(QStringLiteral("ToolButton3"));
    FEditorButton->setAutoRaise(true);
    FEditorButton->setText(QStringLiteral("…"));
    FEditorButton->setPopupMode(QToolButton::MenuButtonPopup);
    FEditorButton->setFocusPolicy(Qt::NoFocus);
    FEditorButton->setEnabled(false); // until the pack holds the variable
    // The button is watched so that hovering over it or pressing it tells the owner which language
    // a choice in the shared editors menu is for.
    FEditorButton->installEventFilter(this);
    FUnstorable = new QLabel(FCtrlPanel);
    FUnstorable->setObjectName(QStringLiteral("lblUnstorable"));
    FUnstorable->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    FUnstorable->hide();
    // The reasons may be long: the label takes the room left in the strip and
    // its tool tip shows them one a line.
    FInconsistent = new QLabel(FCtrlPanel);
    FInconsistent->setObjectName(QStringLiteral("lblInconsistent"));
    FInconsistent->setStyleSheet(QStringLiteral("color: rgb(192, 96, 0);"));
    FInconsistent->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FInconsistent->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FInconsistent->hide();
    strip->addWidget(FCheck);
    strip->addWidget(FMarkLabel);
    strip->addStretch();
    strip->addWidget(FInconsistent, 1);
    strip->addWidget(FUnstorable);
    strip->addWidget(FMark);
    strip->addWidget(FEditorButton);
    column->addWidget(FCtrlPanel);
    // FFrame and FMemo are set by this constructor through its reference parameters, so they only
    // become valid here; the textChanged connection and the undo setting below depend on that.
    FMainPanel = new TMainPanel(this, FFrame, FMemo);
    column->addWidget(FMainPanel, 1);

    // This is connected to clicked rather than toggled, so only a user click or ClickCheck runs
    // CheckClicked. Setup's setChecked does not run it.
    connect(FCheck, &QCheckBox::clicked, this, [this] { CheckClicked(); });
    connect(FMark, &QToolButton::clicked, this, [this] {
        if (OnMarkClick)
            OnMarkClick(FIndex);
    });
    connect(FEditorButton, &QToolButton::clicked, this, [this] {
        if (OnEditorClick)
            OnEditorClick(FIndex);
    });
    // Undo is the set's (Ctrl+Z in the main window): the field's own would
    // change the text behind the set's history.
    FMemo->setUndoRedoEnabled(false);
    // FSetting is true only while Setup or ClearText fill the field, so those loads never reach
    // OnTextChange.
    connect(FMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (!FSetting && OnTextChange)
            OnTextChange(FIndex, FMemo->toPlainText());
    });
}

void TfrTextEditor::Setup(int index, bool enabled, const QString& caption, const QFont& font,
                          const QString& text, bool needsReview, bool exists) {
    FIndex = index;
    FCheck->setEnabled(enabled);
    FCheck->setChecked(exists); // clicked() is not emitted for this
    FCaption = caption;
    FCheck->setText(ShownAsIs(caption));
    // The box is fixed to its caption's width, so the spare width in the strip goes to the stretch
    // and the inconsistency label.
    FCheck->setFixedWidth(FCheck->sizeHint().width());
    // The palette is a copy of the current one, so black has to be set explicitly to undo the red
    // left by an earlier Setup for a text that needed review.
    QPalette captionColours = FCheck->palette();
    captionColours.setColor(QPalette::WindowText, needsReview ? Qt::red : Qt::black);
    captionColours.setColor(QPalette::ButtonText, needsReview ? Qt::red : Qt::black);
    FCheck->setPalette(captionColours);
    FFrame->setVisible(needsReview);
    FEditorButton->setEnabled(exists);
    FMark->setToolTip(sEditorMarkHint());
    FEditorButton->setToolTip(sEditorDocumentHint());
    FMarkLabel->setText(sEditorNeedsEditing());
    FMemo->setFont(font);
    // setPlainText emits textChanged during the call, so the flag has to be up around it.
    FSetting = true;
    FMemo->setPlainText(text);
    FSetting = false;
}

void TfrTextEditor::SetExpandedHeight(int height) {
    // There is a floor of the strip height plus 8 pixels, so the text panel keeps some room; for
    // example, 20 becomes 33 and 200 stays 200.
    FExpandedHeight = std::max(height, kEditorCollapsedHeight + 8);
    // A text of a line or two needs no scroll bar beside it.
    FMemo->setVerticalScrollBarPolicy(
        FExpandedHeight < kEditorExpandedHeight ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
    // A collapsed editor keeps its strip height; the new value is applied when SetExpanded(true)
    // runs.
    if (IsExpanded())
        setFixedHeight(FExpandedHeight);
}

// The result is the strip height plus the line spacing per line, plus the field's frame and
// document margin on both sides, plus a fixed 4 pixels. For example, with frame 1, margin 4,
// spacing 16 and 3 lines: 25 + 48 + (2 + 8 + 2 + 2) = 87.
int TfrTextEditor::HeightForLines(int lines) const {
    const int margins =
        2 * FMemo->frameWidth() + 2 * static_cast<int>(FMemo->document()->documentMargin()) + 2 + 2;
    return kEditorCollapsedHeight + lines * FMemo->fontMetrics().lineSpacing() + margins;
}

void TfrTextEditor::SetExpanded(bool expanded) {
    // Hiding the main panel is what marks the editor as collapsed; IsExpanded reads it back from
    // there.
    setFixedHeight(expanded ? FExpandedHeight : kEditorCollapsedHeight);
    FMainPanel->setVisible(expanded);
}

bool TfrTextEditor::IsExpanded() const {
    // isHidden, unlike isVisible, gives the right answer even while the whole editor is hidden or
    // not yet shown.
    return !FMainPanel->isHidden();
}

void TfrTextEditor::SetTextFont(const QFont& font) {
    FMemo->setFont(font);
}

void TfrTextEditor::SetTextDirection(Qt::LayoutDirection direction) {
    FMemo->setLayoutDirection(direction);
    QTextOption option = FMemo->document()->defaultTextOption();
    // When the document already has this direction, the function returns here and its text option
    // is left untouched.
    if (option.textDirection() == direction)
        return;
    option.setTextDirection(direction);
    // Lines start at the side the language starts at.
    option.setAlignment((direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
                        Qt::AlignAbsolute);
    FMemo->document()->setDefaultTextOption(option);
}

void TfrTextEditor::SetReviewFrame(bool shown) {
    FFrame->setVisible(shown);
}

void TfrTextEditor::SetMarkShown(bool shown) {
    FMark->setVisible(shown);
}

// click() toggles the box and emits clicked, so CheckClicked runs and OnCheck is asked exactly as
// for a user click.
void TfrTextEditor::ClickCheck() {
    FCheck->setFocus();
    FCheck->click();
}

void TfrTextEditor::FocusText() {
    FMemo->setFocus();
}

void TfrTextEditor::FocusCheck() {
    FCheck->setFocus();
}

// The handler may change checked, so the box is set back to the handler's answer afterwards.
// setChecked emits no clicked, so that does not re-enter this method.
void TfrTextEditor::CheckClicked() {
    bool checked = FCheck->isChecked();
    if (OnCheck)
        OnCheck(FIndex, checked, FCaption);
    if (FCheck->isChecked() != checked)
        FCheck->setChecked(checked);
    // Once the variable exists in the pack, the setting may forbid taking it out.
    if (checked && ReadBoolSetting("settings", kDisableDeletionKey, true))
        FCheck->setEnabled(false);
    // The document editor button is usable only while the variable exists in the pack.
    FEditorButton->setEnabled(checked);
    // After ticking, focus goes to the field so the new text can be typed at once.
    if (checked)
        FMemo->setFocus();
}

// The owner may give the same menu to several editors; OnEditorMenuTarget tells it which language
// the menu serves.
void TfrTextEditor::SetEditorsMenu(QMenu* menu) {
    FEditorButton->setMenu(menu);
}

void TfrTextEditor::SetTextAsTyped(const QString& text) {
    FMemo->setPlainText(text); // reported by textChanged, as typing is
}

void TfrTextEditor::ClearText() {
    // The flag keeps the clearing from being reported as typing.
    FSetting = true;
    FMemo->clear();
    FSetting = false;
}

bool TfrTextEditor::eventFilter(QObject* watched, QEvent* event) {
    // This event is only reported, never consumed, so the button still opens its menu or clicks as
    // usual.
    if (watched == FEditorButton && OnEditorMenuTarget &&
        (event->type() == QEvent::Enter || event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::ContextMenu))
        OnEditorMenuTarget(FIndex);
    // A release on the label runs the review action and is consumed here.
    if (watched == FMarkLabel && event->type() == QEvent::MouseButtonRelease && OnMarkClick) {
        OnMarkClick(FIndex);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrTextEditor::SetUnstorable(const QString& chars, const QString& encoding) {
    // With no characters, the label is cleared and hidden, so UnstorableWarning then returns an
    // empty string.
    if (chars.isEmpty()) {
        FUnstorable->clear();
        FUnstorable->hide();
        return;
    }
    QStringList shown; // surrogate pairs stay whole
    // A high surrogate takes the next unit with it, and a trailing lone one stands alone. For
    // example, "a", "b" and a character outside the Basic Multilingual Plane (three code points,
    // four units) become three items joined with spaces.
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const bool pair = chars[i].isHighSurrogate() && i + 1 < chars.size();
        shown << chars.mid(i, pair ? 2 : 1);
        if (pair)
            ++i;
    }
    FUnstorable->setText(FillText(
        sEditorUnstorable(), {encoding.toStdString(), shown.join(QLatin1Char(' ')).toStdString()}));
    FUnstorable->show();
}

QString TfrTextEditor::UnstorableWarning() const {
    // The label's text counts only while it is shown; a hidden label gives an empty QString.
    return FUnstorable->isHidden() ? QString() : FUnstorable->text();
}

void TfrTextEditor::SetInconsistent(const QStringList& reasons, const QString& model) {
    // With no reasons, the label, its text and its tool tip are all cleared and the label is
    // hidden.
    if (reasons.isEmpty()) {
        FInconsistent->clear();
        FInconsistent->setToolTip(QString());
        FInconsistent->hide();
        return;
    }
    // The label puts the reasons on one line joined by "; ". The tool tip starts them on a new
    // line, one per line: {"a","b"} gives "a; b" in the label and "\na\nb" in the tip.
    FInconsistent->setText(
        FillText(sEditorInconsistent(),
                 {model.toStdString(), reasons.join(QStringLiteral("; ")).toStdString()}));
    FInconsistent->setToolTip(
        FillText(sEditorInconsistent(),
                 {model.toStdString(), "\n" + reasons.join(QLatin1Char('\n')).toStdString()}));
    FInconsistent->show();
}

QString TfrTextEditor::InconsistencyWarning() const {
    // This follows the same rule as UnstorableWarning: it returns empty while the label is hidden.
    return FInconsistent->isHidden() ? QString() : FInconsistent->text();
}

} // namespace lx::editor
