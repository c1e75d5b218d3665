/*
 * A fixed-size wizard shell: a header panel, a page area the caller fills, and a bottom bar.
 * SetButtonsPos lays out the bar either as Ok/Cancel or as Back/Next/Cancel. InitializeDialog sets
 * the page count and the starting buttons. Every non-spontaneous show runs DoProgress with no
 * button, which fires both page handlers for the current page. Next and Back move PageIndex and
 * switch the button set at the first, middle and last pages, and Next on the last page accepts.
 * Cancel and Escape pass through reject, which calls OnCancelClick first.
 */
#include "uWizard.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace lx::ide {

namespace {
// The Next button's two captions.
const char* const rsNextCaption = "&Next >";
const char* const rsFinishCaption = "&Finish >";

constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonTop = 17;

// Every button starts at x 0 and SetButtonsPos moves it later. Auto-default is off, so only the
// default that SetButtonsPos chooses answers Enter.
QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(0, kButtonTop, kButtonWidth, kButtonHeight);
    b->setAutoDefault(false);
    return b;
}
} // namespace

TfWizard::TfWizard(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fWizard"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);

    pnlHeader = new QWidget(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    pnlHeader->setGeometry(0, 0, kClientWidth, kHeaderHeight);
    pnlHeader->setAutoFillBackground(true);
    QPalette pal = pnlHeader->palette();
    // The header is filled with the palette's Base colour instead of the window colour.
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    pnlHeader->setPalette(pal);
    lblHeader = new QLabel(pnlHeader);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont bold = lblHeader->font();
    bold.setBold(true);
    lblHeader->setFont(bold);
    lblHeader->setGeometry(16, 7, kClientWidth - 16 - 8, 18);
    lblSubHeader = new QLabel(pnlHeader);
    lblSubHeader->setObjectName(QStringLiteral("lblSubHeader"));
    lblSubHeader->setGeometry(28, 27, kClientWidth - 28 - 8, 26);
    lblSubHeader->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblSubHeader->setWordWrap(true);
    auto* headerLine = new QFrame(this);
    headerLine->setFrameShape(QFrame::HLine);
    headerLine->setFrameShadow(QFrame::Sunken);
    headerLine->setGeometry(0, kHeaderHeight - 2, kClientWidth, 2);

    pnlPages = new QWidget(this);
    pnlPages->setObjectName(QStringLiteral("pnlPages"));
    // The page area takes the height left between the header and the bottom bar.
    pnlPages->setGeometry(0, kHeaderHeight, kClientWidth,
                          kClientHeight - kHeaderHeight - kBottomHeight);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setGeometry(0, kClientHeight - kBottomHeight, kClientWidth, kBottomHeight);
    auto* bottomLine = new QFrame(pnlBottom);
    bottomLine->setFrameShape(QFrame::HLine);
    bottomLine->setFrameShadow(QFrame::Sunken);
    bottomLine->setGeometry(0, 0, kClientWidth, 2);
    btnBack = MakeButton("btnBack", QStringLiteral("< &Back"), pnlBottom);
    btnNext = MakeButton("btnNext", QString::fromLatin1(rsNextCaption), pnlBottom);
    btnOk = MakeButton("btnOk", QStringLiteral("Ok"), pnlBottom);
    btnCancel = MakeButton("btnCancel", QStringLiteral("Cancel"), pnlBottom);

    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    SetButtonsPos(kDialogButtons);
}

QString TfWizard::Header() const {
    return lblHeader->text();
}

void TfWizard::SetHeader(const QString& text) {
    lblHeader->setText(text);
}

QString TfWizard::SubHeader() const {
    return lblSubHeader->text();
}

void TfWizard::SetSubHeader(const QString& text) {
    lblSubHeader->setText(text);
}

// Only two cases lay out buttons: exactly kDialogButtons, or a set holding every flag of
// kMiddlePageButtons. Any other set is stored in Buttons with the bar left as it was.
void TfWizard::SetButtonsPos(TDlgButtons buttons) {
    Buttons = buttons;
    if (buttons == kDialogButtons) {
        btnOk->move(327, kButtonTop);
        btnCancel->move(407, kButtonTop);
        btnOk->show();
        btnCancel->show();
        btnBack->hide();
        btnNext->hide();
        btnNext->setDefault(false);
        btnOk->setDefault(true);
    } else if (buttons.HasAll(kMiddlePageButtons)) {
        btnBack->move(247, kButtonTop);
        btnNext->move(323, kButtonTop);
        btnCancel->move(408, kButtonTop);
        btnBack->show();
        btnNext->show();
        btnCancel->show();
        // dbBackDisable greys Back, and dbFinish changes Next's caption to the finish text.
        btnBack->setEnabled(!buttons.Has(TDlgButton::dbBackDisable));
        btnNext->setText(QString::fromLatin1(buttons.Has(TDlgButton::dbFinish) ? rsFinishCaption
                                                                               : rsNextCaption));
        btnOk->hide();
        btnOk->setDefault(false);
        btnNext->setDefault(true);
    }
}

void TfWizard::InitializeDialog(int pageCount, TDlgButtons buttons) {
    PageIndex = 0;
    PageCount = pageCount;
    // Asking for the middle set at start gives the first-page set, since the wizard opens on page
    // 0.
    Buttons = buttons == kMiddlePageButtons ? kFirstPageButtons : buttons;
    SetButtonsPos(Buttons);
}

// Example, PageCount 3 on page 1, Next: target 2 is last, so the last-page buttons are set, then
// OnPageChanged(2) runs and PageIndex becomes 2. Next again accepts at once, without either
// handler.
void TfWizard::DoProgress(TDlgButton button) {
    const bool forward = button == TDlgButton::dbNext || button == TDlgButton::dbFinish;
    if (forward && PageIndex == PageCount - 1) {
        accept();
        return;
    }
    int target = PageIndex;
    if (forward)
        ++target;
    else if (button == TDlgButton::dbBack)
        --target;
    // OnPageChanging runs before any button change and may move the target.
    if (OnPageChanging)
        OnPageChanging(this, PageIndex, target);
    // A step before the first page or past the last (Back on the first page,
    // or a target a handler set out of range) leaves the dialog as it is.
    if (target < 0 || target >= PageCount)
        return;
    const int last = PageCount - 1;
    // With one page, target 0 is also last, so this branch wins over the first-page one.
    if (target == last && (Buttons.HasAll(kMiddlePageButtons) || Buttons.HasAll(kFirstPageButtons)))
        SetButtonsPos(kLastPageButtons);
    else if (target == 0 &&
             (Buttons.HasAll(kMiddlePageButtons) || Buttons.HasAll(kLastPageButtons)))
        SetButtonsPos(kFirstPageButtons);
    else if (target > 0 && target < last &&
             (Buttons.HasAll(kLastPageButtons) || Buttons.HasAll(kFirstPageButtons)))
        SetButtonsPos(kMiddlePageButtons);
    // PageIndex changes only after this call, so the handler still reads the old page there.
    if (OnPageChanged)
        OnPageChanged(this, target);
    PageIndex = target;
}

void TfWizard::btnNextClick() {
    DoProgress(TDlgButton::dbNext);
}

void TfWizard::btnBackClick() {
    DoProgress(TDlgButton::dbBack);
}

void TfWizard::btnCancelClick() {
    reject();
}

// The handler runs before the dialog closes, and cannot stop the close.
void TfWizard::reject() {
    if (OnCancelClick)
        OnCancelClick(this);
    QDialog::reject();
}

void TfWizard::FormShow() {
    DoProgress(TDlgButton::dbNone);
}

void TfWizard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show the program asks for is not spontaneous; a window-system restore is. FormShow
    // therefore runs on every programmatic show.
    if (!event->spontaneous())
        FormShow();
}

} // namespace lx::ide
