#pragma once
// A page-stepping dialog: a header band with a title and a subtitle, a page
// area a derived dialog fills with one panel per page, and a bottom band with
// Back, Next (or Finish), Ok and Cancel. Next and Back step through the pages
// and choose the buttons of the page reached.

#include <QDialog>

#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace lx::ide {

enum class TDlgButton : std::uint8_t {
    dbOk,
    dbCancel,
    dbBack,
    dbBackDisable,
    dbNext,
    dbFinish,
    dbNone
};

/// A set of buttons in one byte: bit 1 << value for each member.
class TDlgButtons {
public:
    constexpr TDlgButtons() = default;
    constexpr TDlgButtons(std::initializer_list<TDlgButton> members) {
        for (TDlgButton b : members)
            FBits = static_cast<std::uint8_t>(FBits | Bit(b));
    }
    static constexpr TDlgButtons FromByte(std::uint8_t bits) {
        TDlgButtons s;
        s.FBits = bits;
        return s;
    }
    constexpr std::uint8_t Byte() const { return FBits; }
    constexpr bool Has(TDlgButton b) const { return (FBits & Bit(b)) != 0; }
    /// True when every member of `other` is a member of this set.
    constexpr bool HasAll(TDlgButtons other) const { return (FBits & other.FBits) == other.FBits; }
    constexpr bool operator==(const TDlgButtons&) const = default;

private:
    static constexpr std::uint8_t Bit(TDlgButton b) {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(b));
    }
    std::uint8_t FBits = 0;
};

/// A plain dialog: "Ok" and "Cancel".
inline constexpr TDlgButtons kDialogButtons{TDlgButton::dbOk, TDlgButton::dbCancel};
/// The first page: Back shown but disabled.
inline constexpr TDlgButtons kFirstPageButtons{TDlgButton::dbCancel, TDlgButton::dbBack,
                                               TDlgButton::dbBackDisable, TDlgButton::dbNext};
inline constexpr TDlgButtons kMiddlePageButtons{TDlgButton::dbCancel, TDlgButton::dbBack,
                                                TDlgButton::dbNext};
/// The last page: Next reads "&Finish >".
inline constexpr TDlgButtons kLastPageButtons{TDlgButton::dbCancel, TDlgButton::dbBack,
                                              TDlgButton::dbNext, TDlgButton::dbFinish};

class TfWizard;
/// Before a page change; may change the target page.
using TPogressChangeEvent =
    std::function<void(TfWizard* sender, int oldPageIndex, int& newPageIndex)>;
/// After a page change.
using TProgressEvent = std::function<void(TfWizard* sender, int newPageIndex)>;
using TNotifyEvent = std::function<void(TfWizard* sender)>;

class TfWizard : public QDialog {
    Q_OBJECT
public:
    /// Size of the client area, and of the two bands.
    static constexpr int kClientWidth = 496;
    static constexpr int kClientHeight = 352;
    static constexpr int kHeaderHeight = 57;
    static constexpr int kBottomHeight = 51;

    explicit TfWizard(QWidget* parent = nullptr);

    /// Starts on page 0 of `pageCount`; a middle-page set becomes the first-page set.
    void InitializeDialog(int pageCount, TDlgButtons buttons);
    /// Stores the set and places, shows and labels the buttons for it.
    void SetButtonsPos(TDlgButtons buttons);
    /// One step: dbNext (or dbFinish) forward, dbBack back, dbNone the page
    /// shown when the dialog opens. On the last page, Next closes the dialog
    /// with OK.
    void DoProgress(TDlgButton button);

    void btnNextClick();
    void btnBackClick();
    void btnCancelClick();

    QString Header() const;
    void SetHeader(const QString& text);
    QString SubHeader() const;
    void SetSubHeader(const QString& text);

    TDlgButtons Buttons;
    int PageCount = 0;
    int PageIndex = 0;
    TPogressChangeEvent OnPageChanging;
    TProgressEvent OnPageChanged;
    TNotifyEvent OnCancelClick;

    QWidget* pnlHeader;
    QLabel* lblHeader;
    QLabel* lblSubHeader;
    /// The page area: derived dialogs put their page panels here.
    QWidget* pnlPages;
    QWidget* pnlBottom;
    QPushButton* btnBack;
    QPushButton* btnNext;
    QPushButton* btnOk;
    QPushButton* btnCancel;

public slots:
    /// Cancel, Escape and the window's close button: OnCancelClick, then the
    /// dialog closes with the result Cancel.
    void reject() override;

protected:
    /// Shows the current page (DoProgress with dbNone).
    virtual void FormShow();
    void showEvent(QShowEvent* event) override;
};

} // namespace lx::ide
