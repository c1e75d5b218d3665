#pragma once
// The pack-set panel: the packs of the open working folder with their ticks,
// per-pack font buttons and encoding boxes. It owns the pack set and offers
// it to the other panels as ILangPack. For sets of many languages it finds a
// language by name, ticks all, none or a remembered set at once, moves
// between the ticks with the keyboard, and pins the model language.

#include "uLangPacks.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace lx::editor {

class TfrLangPacks : public QWidget {
    Q_OBJECT
public:
    explicit TfrLangPacks(QWidget* parent = nullptr);

    TLangPackSet& Set() { return FSet; }
    ILangPack* LangPack() { return &FSet; }
    const std::string& WorkDir() const { return FSet.WorkDir(); }

    /// Where the Go menu is built, and what its items call (with the pack index).
    void SetGoMenu(QMenu* menu, std::function<void(int)> onGo);
    /// Commands the Go menu lists after the languages (not owned).
    void SetGoMenuTail(std::vector<QAction*> actions);
    /// Lays the list out again from the set (after every change).
    void Rebuild();

    /// Shows only the languages whose row holds `text` (any letter case).
    void SetFilter(const QString& text);
    /// Ticks (or unticks) every language the filter shows, in one change.
    void TickShown(bool on);
    /// Ticks exactly the remembered languages ("only these").
    void TickOnlyThese();
    /// Remembers the ticked languages as "only these".
    void RememberOnlyThese();
    /// Pins pack `index` as the model language (-1: none).
    void PinModel(int index);
    /// Goes to a language chosen by typing its name (ticking it when it is
    /// not); `typed` fills the chooser's field.
    void GoToLanguage(const QString& typed = {});
    /// Each language's counts and marks of unsaved and unsent work, right
    /// after its name in the list (the tick's "packState" property).
    void UpdateStates();

signals:
    /// The set or a tick changed.
    void PacksChanged();

protected:
    /// The texts follow the interface language.
    void changeEvent(QEvent* event) override;
    /// Down in the filter goes to the first language shown.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetTicks(const std::vector<bool>& on);
    void Step(int from, int delta);
    void SetTexts();
    void BuildGoMenu();
    /// The pack names of Ctrl+1 ... Ctrl+9 (empty: a free key).
    std::vector<std::string> AssignGoKeys();
    void Go(int index);
    TLangPackSet FSet;
    QLabel* FCaption;
    QLineEdit* FFilter;
    QToolButton* FAll;
    QToolButton* FNone;
    QToolButton* FOnly;
    QAction* FRemember;
    QWidget* FList;
    QScrollArea* FScroll;
    QVBoxLayout* FRows;
    std::vector<QWidget*> FRowWidgets; // by pack index
    std::vector<QCheckBox*> FTicks;
    std::vector<QString> FCaptions;
    QMenu* FGoMenu = nullptr;
    std::function<void(int)> FOnGo;
    bool FStatesPending = false;
    std::vector<std::string> FGoKeys;
    std::vector<QAction*> FGoTail;
    std::string FGoKeysFolder;
};

/// What the pack list shows of a language: "31/35, 2 to review", "*" for
/// unsaved and an arrow for saved but unsent work, and the same in words.
struct TPackStateText {
    QString Text, Hint;
    bool Unsaved = false, Unsent = false;
};
TPackStateText PackStateOf(TLangPackSet& set, int index);
/// The caption's addition: the languages with unsaved, and with unsent work.
QString SetStateCaption(TLangPackSet& set);

/// The language chooser of the Go menu: rows "NAME - Language", filtered as
/// the user types; the row chosen (Enter, double click), or -1.
int ChooseLanguage(const std::vector<QString>& rows, const QString& typed, QWidget* parent);

} // namespace lx::editor
