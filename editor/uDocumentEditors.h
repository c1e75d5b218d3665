#pragma once
// The two document classes that ship with the editor: a rich-text document,
// reached through the clipboard and key presses, and a word-processor
// document, which also answers automation (Range().Text). Both give a
// translator room for long texts: fonts, find and replace, and spell
// checking in the text's language.

#include "editor/uOleClasses.h"

#include <memory>

class QAction;
class QFontComboBox;
class QLineEdit;
class QSpinBox;
class QTextEdit;
class QToolBar;

namespace lx::editor {

class TSpeller;
class TSpellHighlighter;

class TRichTextDocument : public TOleObject {
    Q_OBJECT
public:
    explicit TRichTextDocument(QWidget* parent = nullptr);
    ~TRichTextDocument() override;

    QWidget* DocumentWidget() override;
    void SetLanguage(const QString& locale) override;
    QTextEdit* Editor() const { return FEdit; }
    /// True while the text's language has a dictionary.
    bool HasSpeller() const { return static_cast<bool>(FSpeller); }
    /// The words underlined as unknown.
    QStringList Misspelled() const;

    /// Find and replace, as the bar's buttons do them. FindNext selects the
    /// next occurrence after the cursor, from the top again at the end;
    /// false when there is none.
    bool FindNext(const QString& what);
    /// Replaces the selection when it is `what`, then finds the next one.
    bool ReplaceNext(const QString& what, const QString& with);
    /// Replaces every occurrence; the number replaced.
    int ReplaceAll(const QString& what, const QString& with);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowContextMenu(const QPoint& at);
    void ShowFindBar(bool replace);
    QToolBar* FTools;
    QFontComboBox* FFont;
    QSpinBox* FSize;
    QWidget* FFindBar;
    QLineEdit* FFindText;
    QLineEdit* FReplaceText;
    QTextEdit* FEdit;
    std::shared_ptr<TSpeller> FSpeller;
    TSpellHighlighter* FHighlighter = nullptr;
};

/// The whole text of a word-processor document, as automation reads and
/// writes it: paragraphs end in a carriage return, the last one too.
class TDocumentRange : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    explicit TDocumentRange(QTextEdit* edit, QObject* parent);
    QString Text() const;
    void SetText(const QString& text);

private:
    QTextEdit* FEdit;
};

class TWordDocument : public TRichTextDocument {
    Q_OBJECT
public:
    explicit TWordDocument(QWidget* parent = nullptr);
    /// The range of the whole document (owned by the document).
    Q_INVOKABLE QObject* Range();

private:
    TDocumentRange* FRange;
};

TOleObject* CreateRichTextDocument(QWidget* parent);
TOleObject* CreateWordDocument(QWidget* parent);

} // namespace lx::editor
