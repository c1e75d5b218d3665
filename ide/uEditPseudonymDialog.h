#pragma once
// The pseudonym dialog: the name under which a component's texts are kept in
// its form's pack, or none and what happens to the data stored so far.

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QWidget;
class QObject;

namespace lx::ide {

enum class TPseudonimAction { paNone, paChangeData, paDeleteData };

class TfEditPseudonymDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfEditPseudonymDialog(QWidget* parent = nullptr);

    void SetDefValues();
    void SetDefValues(const std::string& defaultPseudonym);
    void rbtnUseClick();
    void cbxUseOnlyAvailablePseudomumesClick();
    /// The choice made with "Ок".
    void Results(std::string& pseudonym, TPseudonimAction& action) const;
    /// Fits the height to the visible parts (the message only when shown).
    void FitHeight();

    std::string CurrentPseudonym;
    QLineEdit* edtCaption;
    QWidget* pnlMessage;
    QPlainTextEdit* memMessage;
    QWidget* pnlMain;
    QRadioButton* rbtnUse;
    QComboBox* cbxPseudonymesList;
    QCheckBox* cbxUseOnlyAvailablePseudomumes;
    QRadioButton* rbtnDoNotUse;
    QRadioButton* rbtnChangeData;
    QRadioButton* rbtnDeleteData;
    QRadioButton* rbtnNone;
};

/// Chooses a pseudonym for a component: `pseudonym` holds its present one (or
/// empty) and receives the chosen one (empty for none). True on "Ок"; on
/// cancel neither argument changes.
bool EditPseudonymDlg(QObject* component, std::string& pseudonym,
                      const std::vector<std::string>& offered, TPseudonimAction& action);
/// The same after a rename from `oldName` to `newName`; `pseudonym` starts empty.
bool EditPseudonymDlg(const std::string& oldName, const std::string& newName, QObject* component,
                      std::string& pseudonym, const std::vector<std::string>& offered,
                      TPseudonimAction& action);

} // namespace lx::ide
