#pragma once
// The install wizard: asks on which palette page the components are placed
// and on which tool bar the language box stands, and keeps both answers in
// the package's configuration file (section "Components", keys "PalletePage"
// and "ToolBar").

#include "ide/uWizard.h"

#include <string>

class QLineEdit;
class QListWidget;
class QTextEdit;

namespace lx::ide {

struct TInstallWizardDataRec {
    std::string PalettePage;
    /// The object name of a tool bar of the IDE's main window.
    std::string ToolBar;
};

/// Fills `rec` with the stored values (or the defaults "Glotrix" and the
/// default tool bar), then shows the wizard unless it was shown already while
/// the package is loaded and `showAlways` is false. True when the developer
/// confirmed and both answers were written; `rec` then holds them. Otherwise
/// `rec` keeps the stored values or the defaults and nothing is written.
bool InstallWizardExecute(TInstallWizardDataRec& rec, bool showAlways);

/// Whether the wizard was opened while the package is loaded.
bool InstallWizardShown();
/// Forgets that it was (the package loaded anew).
void ResetInstallWizardShown();

class TfWizardWP : public TfWizard {
    Q_OBJECT
public:
    explicit TfWizardWP(QWidget* parent = nullptr);

    /// Header texts and the panel of `page`.
    void PageChanged(int page);
    void DetectPalettePages();
    /// Lists the tool bars and selects `current` (an object name) when it is
    /// one of them, else the entry at the default index.
    void DetectToolBars(const std::string& current = {});
    void lbxPaletePagesClick();
    void lbxToolBarsClick();
    /// The object name of the tool bar whose entry equals the tool bar box
    /// (ignoring letter case); empty when none does.
    std::string GetSelectedToolBar() const;

    QWidget* pnlWelcome;
    QWidget* pnlSelectPalettePage;
    QWidget* pnlSelectToolBars;
    QWidget* pnlFinish;
    QTextEdit* memWelcome;
    QLineEdit* edtPaletePage;
    QListWidget* lbxPaletePages;
    QLineEdit* edtToolBar;
    QListWidget* lbxToolBars;
};

} // namespace lx::ide
