#pragma once
// The editor of one language in the value panel: a strip with the pack's
// tick box (the variable exists in that pack) and the review button, over
// the text field. Expanded it shows the text; collapsed only the strip.

#include <QFrame>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace lx::editor {

/// A text shown in a button, a check box or a menu as it is: a '&' in it
/// ("Bosnia & Herzegovina") is no key mark.
inline QString ShownAsIs(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

/// Heights of an editor with its text (expanded) and without (collapsed).
inline constexpr int kEditorExpandedHeight = 150;
inline constexpr int kEditorCollapsedHeight = 25;

class TfrTextEditor : public QWidget {
    Q_OBJECT
public:
    explicit TfrTextEditor(QWidget* parent = nullptr);

    /// Configures the editor for one pack: `Exists` ticks the box (without its
    /// click handling), `Enabled` lets the user change it; a caption in red
    /// and a red frame around the text mark a text that needs review.
    void Setup(int index, bool enabled, const QString& caption, const QFont& font,
               const QString& text, bool needsReview, bool exists);
    int Index() const { return FIndex; }
    /// Expanded: strip and text; collapsed: the strip only.
    void SetExpanded(bool expanded);
    /// The height of the expanded editor (strip and text).
    void SetExpandedHeight(int height);
    /// The expanded height that shows `lines` lines of text in its font.
    int HeightForLines(int lines) const;
    bool IsExpanded() const;
    void SetTextFont(const QFont& font);
    /// The direction the language is written in: a right-to-left language
    /// starts its lines at the right, whatever the interface's direction.
    void SetTextDirection(Qt::LayoutDirection direction);
    /// The red frame around the text.
    void SetReviewFrame(bool shown);
    /// Names the characters of the text the pack's encoding cannot store
    /// (`chars` empty: the warning goes).
    void SetUnstorable(const QString& chars, const QString& encoding);
    QString UnstorableWarning() const;
    /// Names what the text breaks of the model language's text (a dropped
    /// placeholder, a missing accelerator...), one reason each (`reasons`
    /// empty: the warning goes).
    void SetInconsistent(const QStringList& reasons, const QString& model);
    QString InconsistencyWarning() const;
    /// The review button is offered only where marking can be done.
    void SetMarkShown(bool shown);
    /// Ticks or unticks the box as a user's click does.
    void ClickCheck();
    /// Empties the text field without reporting it as typed.
    void ClearText();
    void FocusText();
    void FocusCheck();
    /// The drop-down menu of document editors beside the button that opens
    /// the text in the current one.
    void SetEditorsMenu(QMenu* menu);
    QToolButton* EditorButton() const { return FEditorButton; }
    /// Shows `text` as the text typed: it is reported like typing.
    void SetTextAsTyped(const QString& text);
    QCheckBox* Check() const { return FCheck; }
    QPlainTextEdit* Memo() const { return FMemo; }

    /// The text the user typed (every change).
    std::function<void(int index, const QString& text)> OnTextChange;
    /// The user ticked or unticked the box; the handler may set `checked`
    /// back (a refused removal).
    std::function<void(int index, bool& checked, const QString& caption)> OnCheck;
    /// The review button.
    std::function<void(int index)> OnMarkClick;
    /// The document editor button: open the text in the current editor.
    std::function<void(int index)> OnEditorClick;
    /// The pointer came over the document editor button or asked for its
    /// menu: a choice in the menu is for this language.
    std::function<void(int index)> OnEditorMenuTarget;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CheckClicked();
    int FIndex = -1;
    QString FCaption;
    int FExpandedHeight = kEditorExpandedHeight;
    QFrame* FCtrlPanel;
    QCheckBox* FCheck;
    QLabel* FMarkLabel;
    QLabel* FUnstorable;
    QLabel* FInconsistent;
    QToolButton* FMark;
    QToolButton* FEditorButton;
    QWidget* FMainPanel;
    QFrame* FFrame;
    QPlainTextEdit* FMemo;
    bool FSetting = false; // the text is being set, not typed
};

} // namespace lx::editor
