/*
 * Builds a rich-text editor widget: a toolbar with font, size, bold, italic, underline, find,
 * replace and a spelling label, then a hidden find-and-replace bar, then a QTextEdit. The toolbar
 * controls merge their format into the editor's current character format, and the editor's format
 * changes set the style buttons back, so the two stay in step. SetLanguage swaps the speller and
 * its highlighter together, and the context menu offers that speller's suggestions for an unknown
 * word. TDocumentRange reads and writes the whole text for automation, with '\r' ending each
 * paragraph and '\v' for a manual line break; TWordDocument adds that range, and two factory
 * functions create either kind.
 */
#include "uDocumentEditors.h"

#include "editor/uSpellCheck.h"
#include "runtime/uResourceString.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace lx::editor {

// The texts of the toolbar, the find bar and the context menu; in sDocSpelling, SetLanguage puts
// the locale in place of %s.
LX_RESOURCESTRING(sDocBold, "Полужирный");
LX_RESOURCESTRING(sDocItalic, "Курсив");
LX_RESOURCESTRING(sDocUnderline, "Подчёркнутый");
LX_RESOURCESTRING(sDocBoldShort, "Ж");
LX_RESOURCESTRING(sDocItalicShort, "К");
LX_RESOURCESTRING(sDocUnderlineShort, "Ч");
LX_RESOURCESTRING(sDocFind, "Найти...");
LX_RESOURCESTRING(sDocReplace, "Заменить...");
LX_RESOURCESTRING(sDocFindLabel, "Найти:");
LX_RESOURCESTRING(sDocReplaceLabel, "Заменить на:");
LX_RESOURCESTRING(sDocFindNext, "Найти далее");
LX_RESOURCESTRING(sDocReplaceOne, "Заменить");
LX_RESOURCESTRING(sDocReplaceAll, "Заменить все");
LX_RESOURCESTRING(sDocNoSuggestions, "Нет вариантов");
LX_RESOURCESTRING(sDocNoDictionary, "Нет словаря для проверки орфографии");
LX_RESOURCESTRING(sDocSpelling, "Орфография: %s");

TRichTextDocument::TRichTextDocument(QWidget* parent) : TOleObject(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    FTools = new QToolBar(this);
    FTools->setObjectName(QStringLiteral("tbarDocument"));
    FFont = new QFontComboBox(FTools);
    FFont->setObjectName(QStringLiteral("cbxFont"));
    // Taken by clicking only, not by Tab, so keyboard focus stays with the text.
    FFont->setFocusPolicy(Qt::ClickFocus);
    FSize = new QSpinBox(FTools);
    FSize->setObjectName(QStringLiteral("edtFontSize"));
    FSize->setRange(6, 72);
    FSize->setFocusPolicy(Qt::ClickFocus);
    FTools->addWidget(FFont);
    FTools->addWidget(FSize);
    FEdit = new QTextEdit(this);
    FEdit->setObjectName(QStringLiteral("edtDocument"));
    FEdit->setTabChangesFocus(false);
    FEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    // A font sized in pixels gives pointSize() -1, so 10 points is shown instead. Both controls
    // get their first values before the connects below, so setting them here merges no format into
    // the editor.
    FSize->setValue(FEdit->font().pointSize() > 0 ? FEdit->font().pointSize() : 10);
    FFont->setCurrentFont(FEdit->font());
    // Only the family goes into the merged format, so the size, weight and other properties of the
    // selection or cursor position are kept.
    connect(FFont, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        QTextCharFormat format;
        format.setFontFamilies({f.family()});
        FEdit->mergeCurrentCharFormat(format);
    });
    connect(FSize, &QSpinBox::valueChanged, this, [this](int size) {
        QTextCharFormat format;
        format.setFontPointSize(size);
        FEdit->mergeCurrentCharFormat(format);
    });
    // The style buttons show their letter in their style; the tool tip names them.
    auto addStyle = [this](const QString& name, const QString& letter, const QString& hint,
                           const QKeySequence& key, auto apply) {
        // Each style action is checkable, so triggered passes the new checked state as `on`, and
        // apply turns it into a format that holds just that one property.
        QAction* a = FTools->addAction(letter);
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setCheckable(true);
        // The shortcut fires only while focus is inside this document, so several documents open
        // at once do not compete for the same keys.
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The sample is the format with the style switched on, read back to give the button its
        // own font: for bold, fontWeight() is QFont::Bold, so the letter is drawn bold.
        QTextCharFormat sample;
        apply(sample, true);
        QFont look = a->font();
        look.setBold(sample.fontWeight() >= QFont::Bold);
        look.setItalic(sample.fontItalic());
        look.setUnderline(sample.fontUnderline());
        a->setFont(look);
        connect(a, &QAction::triggered, this, [this, apply](bool on) {
            QTextCharFormat format;
            apply(format, on);
            FEdit->mergeCurrentCharFormat(format);
        });
        return a;
    };
    QAction* bold = addStyle(
        QStringLiteral("actBold"), sDocBoldShort(), sDocBold(), QKeySequence::Bold,
        [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    QAction* italic =
        addStyle(QStringLiteral("actItalic"), sDocItalicShort(), sDocItalic(), QKeySequence::Italic,
                 [](QTextCharFormat& f, bool on) { f.setFontItalic(on); });
    QAction* underline = addStyle(QStringLiteral("actUnderline"), sDocUnderlineShort(),
                                  sDocUnderline(), QKeySequence::Underline,
                                  [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); });
    // When the cursor moves into text with another format, the check marks follow it; bold uses
    // the same test, a weight of at least QFont::Bold, as the button font above.
    connect(FEdit, &QTextEdit::currentCharFormatChanged, this,
            [bold, italic, underline](const QTextCharFormat& f) {
                bold->setChecked(f.fontWeight() >= QFont::Bold);
                italic->setChecked(f.fontItalic());
                underline->setChecked(f.fontUnderline());
            });
    FTools->addSeparator();
    QAction* find = FTools->addAction(sDocFind());
    find->setObjectName(QStringLiteral("actFind"));
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Find opens the bar with focus in the find field; replace passes true, which ShowFindBar uses
    // only to choose the focused field.
    connect(find, &QAction::triggered, this, [this] { ShowFindBar(false); });
    QAction* replace = FTools->addAction(sDocReplace());
    replace->setObjectName(QStringLiteral("actReplace"));
    replace->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    replace->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(replace, &QAction::triggered, this, [this] { ShowFindBar(true); });
    // SetLanguage finds this label again by its object name, so the name and the label must stay
    // as they are.
    auto* spelling = new QLabel(FTools);
    spelling->setObjectName(QStringLiteral("lblSpelling"));
    FTools->addSeparator();
    FTools->addWidget(spelling);
    column->addWidget(FTools);

    // The find bar: what to find, what to put instead, and the three actions.
    FFindBar = new QWidget(this);
    FFindBar->setObjectName(QStringLiteral("pnlFind"));
    auto* bar = new QHBoxLayout(FFindBar);
    bar->setContentsMargins(4, 2, 4, 2);
    FFindText = new QLineEdit(FFindBar);
    FFindText->setObjectName(QStringLiteral("edtFind"));
    FReplaceText = new QLineEdit(FFindBar);
    FReplaceText->setObjectName(QStringLiteral("edtReplace"));
    auto* next = new QPushButton(sDocFindNext(), FFindBar);
    next->setObjectName(QStringLiteral("btnFindNext"));
    auto* one = new QPushButton(sDocReplaceOne(), FFindBar);
    one->setObjectName(QStringLiteral("btnReplace"));
    auto* all = new QPushButton(sDocReplaceAll(), FFindBar);
    all->setObjectName(QStringLiteral("btnReplaceAll"));
    bar->addWidget(new QLabel(sDocFindLabel(), FFindBar));
    bar->addWidget(FFindText, 1);
    bar->addWidget(new QLabel(sDocReplaceLabel(), FFindBar));
    bar->addWidget(FReplaceText, 1);
    bar->addWidget(next);
    bar->addWidget(one);
    bar->addWidget(all);
    connect(next, &QPushButton::clicked, this, [this] { FindNext(FFindText->text()); });
    // Enter in the find field does the same as the Find next button.
    connect(FFindText, &QLineEdit::returnPressed, this, [this] { FindNext(FFindText->text()); });
    connect(one, &QPushButton::clicked, this,
            [this] { ReplaceNext(FFindText->text(), FReplaceText->text()); });
    connect(all, &QPushButton::clicked, this,
            [this] { ReplaceAll(FFindText->text(), FReplaceText->text()); });
    // The bar starts hidden and is shown by ShowFindBar; Escape in either field hides it again
    // through eventFilter, which these filters route here.
    FFindBar->hide();
    FFindText->installEventFilter(this);
    FReplaceText->installEventFilter(this);
    column->addWidget(FFindBar);
    column->addWidget(FEdit, 1);
    connect(FEdit, &QWidget::customContextMenuRequested, this, &TRichTextDocument::ShowContextMenu);
    // Focus given to the document goes on to the editor.
    setFocusProxy(FEdit);
    // With an empty locale this clears the speller and highlighter and sets the label to the
    // no-dictionary text, so a new document starts without spell checking.
    SetLanguage(QString());
}

TRichTextDocument::~TRichTextDocument() = default;

QWidget* TRichTextDocument::DocumentWidget() {
    return FEdit;
}

void TRichTextDocument::SetLanguage(const QString& locale) {
    // An empty locale means no spell checking; otherwise the speller is held as a shared pointer,
    // and when ForLanguage gives none the line below makes no highlighter.
    FSpeller = locale.isEmpty() ? nullptr : TSpeller::ForLanguage(locale);
    // The old highlighter is deleted before a new one is attached to the same document, so this
    // class keeps at most one marking the text.
    delete FHighlighter;
    FHighlighter = FSpeller ? new TSpellHighlighter(FEdit->document(), FSpeller) : nullptr;
    if (auto* label = findChild<QLabel*>(QStringLiteral("lblSpelling")))
        label->setText(FSpeller ? QString(sDocSpelling()).replace(QStringLiteral("%s"), locale)
                                : sDocNoDictionary());
}

QStringList TRichTextDocument::Misspelled() const {
    // Empty while no highlighter exists, that is while no dictionary is set.
    return FHighlighter ? FHighlighter->Misspelled() : QStringList();
}

void TRichTextDocument::ShowFindBar(bool replace) {
    FFindBar->show();
    // The replace field is enabled in both modes; `replace` only decides where focus goes.
    FReplaceText->setEnabled(true);
    // A selection within one paragraph becomes the text to find; a selection across paragraphs
    // holds QChar::ParagraphSeparator and is not taken.
    if (FEdit->textCursor().hasSelection() &&
        !FEdit->textCursor().selectedText().contains(QChar::ParagraphSeparator))
        FFindText->setText(FEdit->textCursor().selectedText());
    (replace && !FFindText->text().isEmpty() ? FReplaceText : FFindText)->setFocus();
    // With the old search text selected, typing replaces it.
    FFindText->selectAll();
}

bool TRichTextDocument::FindNext(const QString& what) {
    if (what.isEmpty())
        return false;
    // QTextEdit::find searches forward from the cursor with its default flags and selects the
    // match.
    if (FEdit->find(what))
        return true;
    // Nothing after the cursor: the cursor moves to the start and the search runs once more, so a
    // match before the old position is still found. With no match anywhere the cursor is left at
    // the start and false is returned.
    QTextCursor top = FEdit->textCursor();
    top.movePosition(QTextCursor::Start);
    FEdit->setTextCursor(top);
    return FEdit->find(what);
}

bool TRichTextDocument::ReplaceNext(const QString& what, const QString& with) {
    if (what.isEmpty())
        return false;
    QTextCursor c = FEdit->textCursor();
    // Only a selection that is exactly `what` is replaced, so a first press with nothing selected
    // just finds the first occurrence and a second press replaces it.
    if (c.hasSelection() && c.selectedText() == what)
        c.insertText(with);
    return FindNext(what);
}

int TRichTextDocument::ReplaceAll(const QString& what, const QString& with) {
    if (what.isEmpty())
        return 0;
    int count = 0;
    // A separate cursor holds the edit block, so every replacement below joins one undo step.
    QTextCursor edit(FEdit->document());
    edit.beginEditBlock(); // one undo step
    // Each search starts from c, which after insertText sits just past the inserted text; a
    // replacement that contains `what`, such as "a" by "aa", is therefore not matched again and
    // the loop ends.
    for (QTextCursor c = FEdit->document()->find(what); !c.isNull();
         c = FEdit->document()->find(what, c)) {
        c.insertText(with);
        ++count;
    }
    edit.endEditBlock();
    return count;
}

void TRichTextDocument::ShowContextMenu(const QPoint& at) {
    // The menu is deleted when this method returns; the added actions are its children and go with
    // it.
    std::unique_ptr<QMenu> menu(FEdit->createStandardContextMenu(at));
    // The word under the click, not under the text cursor.
    QTextCursor word = FEdit->cursorForPosition(at);
    word.select(QTextCursor::WordUnderCursor);
    const QString text = word.selectedText();
    if (FSpeller && !text.isEmpty() && !FSpeller->Check(text)) {
        // Suggestions go before the standard entries; for an empty menu, first is null and
        // insertAction appends them.
        QAction* first = menu->actions().value(0);
        const QStringList suggestions = FSpeller->Suggest(text);
        // At most the first eight suggestions are shown.
        for (const QString& s : suggestions.mid(0, 8)) {
            QAction* a = new QAction(s, menu.get());
            // The cursor is copied into the lambda; mutable lets insertText run on that copy,
            // which replaces the clicked word in the document when the suggestion is chosen.
            connect(a, &QAction::triggered, this, [word, s]() mutable { word.insertText(s); });
            menu->insertAction(first, a);
        }
        if (suggestions.isEmpty()) {
            QAction* none = new QAction(sDocNoSuggestions(), menu.get());
            none->setEnabled(false);
            menu->insertAction(first, none);
        }
        menu->insertSeparator(first);
    }
    menu->exec(FEdit->viewport()->mapToGlobal(at));
}

bool TRichTextDocument::eventFilter(QObject* watched, QEvent* event) {
    // Escape in either find-bar field hides the bar, gives focus back to the text and is consumed;
    // every other event goes to the base class.
    if ((watched == FFindText || watched == FReplaceText) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        FFindBar->hide();
        FEdit->setFocus();
        return true;
    }
    return TOleObject::eventFilter(watched, event);
}

// Keeps the editor pointer without owning it.
TDocumentRange::TDocumentRange(QTextEdit* edit, QObject* parent) : QObject(parent), FEdit(edit) {}

QString TDocumentRange::Text() const {
    QString text;
    // Every block's text is followed by '\r', the last one too, so an empty document gives "\r"
    // and a single paragraph "a" gives "a\r".
    for (QTextBlock b = FEdit->document()->begin(); b.isValid(); b = b.next())
        text += b.text() + QLatin1Char('\r');
    text.replace(QChar::LineSeparator, QLatin1Char('\v')); // a manual line break
    return text;
}

void TDocumentRange::SetText(const QString& text) {
    QString plain = text;
    // CRLF first and lone CR after, so "a\r\nb" gives one line break and not two.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // '\v' becomes a manual line break inside the paragraph again, the reverse of Text().
    plain.replace(QLatin1Char('\v'), QChar::LineSeparator);
    // setPlainText replaces the whole document, its formatting included.
    FEdit->setPlainText(plain);
}

TWordDocument::TWordDocument(QWidget* parent)
    : TRichTextDocument(parent), FRange(new TDocumentRange(Editor(), this)) {}

QObject* TWordDocument::Range() {
    return FRange;
}

// Each factory returns a new document parented to `parent`.
TOleObject* CreateRichTextDocument(QWidget* parent) {
    return new TRichTextDocument(parent);
}

TOleObject* CreateWordDocument(QWidget* parent) {
    return new TWordDocument(parent);
}

} // namespace lx::editor
