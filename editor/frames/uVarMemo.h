#pragma once
// The value panel: the text of the current variable in every ticked pack,
// one editor per language stacked from the top. A pack that holds the
// variable shows its text (typing is stored in the pack at once); a pack that
// lacks it shows a collapsed editor whose tick adds it. The panel shows
// nothing for a folder or a path the visible view does not know.

#include "editor/uReviewDialog.h"
#include "editor/uTypes.h"

#include <QScrollArea>
#include <QUuid>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;

namespace lx::editor {

class TfrTextEditor;

class TfrVarMemo : public QScrollArea, public IVarMemo {
    Q_OBJECT
public:
    /// The several-rows choice of the selection dialog: ticks in and out, one
    /// per row; false for Cancel.
    using TSelectSeveral = editor::TSelectSeveral;

    explicit TfrVarMemo(QWidget* parent = nullptr);

    void SetLangPack(ILangPack* packs);
    /// The visible view; no refresh (the view tells the path next).
    void SetBrowser(IBrowserCtrl* browser) { FBrowser = browser; }
    /// The dialog that marks languages for review; the review buttons are
    /// shown only with one.
    void SetSelectSeveral(TSelectSeveral select);

    std::string GetVarPath() override { return FPath; }
    void SetVarPath(const std::string& path) override;
    void UpdateFonts() override;
    void Refresh() override;

    /// The Go menu: the text of pack `index`, or its tick when the pack lacks
    /// the variable (ticking it adds the variable there).
    void FocusPack(int index);
    /// Marks the current variable for review in the languages the user
    /// chooses; the row of pack `index` starts ticked.
    void AskReviewLanguages(int index);
    /// The editor of pack `index`, once it was shown.
    TfrTextEditor* Editor(int index) const;
    /// The language being worked on: the pack whose editor has or last had
    /// the focus; -1 before any had it.
    int CurrentPack() const { return FCurrent; }

    /// The document editors menu (built when the first language editor is
    /// made): the listed editors, the current one ticked, then "choose".
    QMenu* EditorsMenu();
    /// The language a choice in the menu is for (-1: none yet).
    int EditorsMenuTag() const { return FMenuTag; }
    /// Opens the text of pack `index` in the document editor `id` (the
    /// current one when none is given) and stores what comes back.
    void EditInDocumentEditor(int index, std::optional<QUuid> id = std::nullopt);

signals:
    /// The visible view told another variable (or none).
    void VarPathChanged();
    /// The focus went into the editor of another language.
    void CurrentPackChanged(int index);
    /// The text of pack `index` for the current variable was typed.
    void TextEdited(int index);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void BuildEditorsMenu();
    QAction* AddEditorItem(const std::string& entry, const QUuid& id, bool checked);
    void ChooseNewEditor();
    void ChooseListedEditor(QAction* item);
    void FocusMoved(QWidget* now);
    void TrackCurrent(QWidget* now);
    void ApplyHeights();
    void PlaceModel(int model);
    void ShowUnstorable(int index, const std::u16string& text);
    void ShowInconsistencies();
    TfrTextEditor* EnsureEditor(int index);
    void SetView(int index, bool expanded);
    void Arrange();
    void TextTyped(int index, const QString& text);
    void CheckChanged(int index, bool& checked);
    std::string PackName(int index);

    ILangPack* FPacks = nullptr;
    IBrowserCtrl* FBrowser = nullptr;
    std::string FPath;
    TSelectSeveral FSelectSeveral;
    QWidget* FContents;
    std::vector<TfrTextEditor*> FEditors; // by pack index; created on demand
    int FPinned = -1;  // the pinned model's editor, kept above the scrolling ones
    int FFocused = -1; // the language last edited: full height in compact mode
    int FCurrent = -1; // the language whose editor last had the focus, in any mode
    bool FCompact = false;
    int FLines = 0;
    int FTopMargin = 0;
    QMenu* FEditorsMenu = nullptr; // pmenuEditors
    QAction* FSelectEditor = nullptr;
    QActionGroup* FEditorItems = nullptr;
    int FMenuTag = -1;
};

/// How tall the language editors are (main.ini [editors]): Compact "true"
/// shows one line of every language but the one being edited; Lines is the
/// number of text lines of a full editor (0: the usual height).
bool CompactEditors();
bool SetCompactEditors(bool on);
int EditorLines();
bool SetEditorLines(int lines);

/// The pack the other languages are checked against: the one chosen in the
/// options when the set has it, else the first ticked pack; -1 for none.
int ConsistencyModelIndex(ILangPack& packs);

/// The text of a pack value as the editor shows it: "&lt;" and "&gt;" as
/// the characters, line breaks as the text field keeps them.
QString DisplayText(const std::u16string& stored);
/// The text as the pack keeps it: line breaks as CR LF.
std::u16string StoredText(const QString& typed);

} // namespace lx::editor
