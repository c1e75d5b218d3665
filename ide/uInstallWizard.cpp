/*
 * Builds and runs the wizard that asks for the palette page and the tool bar, then stores the
 * answers in the configuration file. TfWizardWP stacks four full-size panels on the base wizard's
 * page area, and PageChanged shows one of them at a time with its header texts.
 * InstallWizardExecute reads the stored values, fills the lists through DetectPalettePages and
 * DetectToolBars, runs the dialog and writes the confirmed answers back. A file-level flag keeps
 * the wizard from opening twice while the package is loaded, unless the caller asks for it anyway.
 */
#include "uInstallWizard.h"

#include "ide/uDsgProcInit.h"
#include "ide/uDsgVars.h"
#include "ide/uLXEditors.h"
#include "ide/uResourceString.h"
#include "platform/IniFile.h"
#include "runtime/host/uHostUI.h"
#include "runtime/uDsgProc.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

#include <filesystem>
#include <system_error>

namespace lx::ide {

namespace {

// Set just before the dialog runs, so a cancelled wizard also counts as shown; only
// ResetInstallWizardShown clears it.
bool gShown = false;

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// A user text of the package's pack, or the built-in one when the pack lacks it.
QString TextOr(const char* key, const char* builtIn) {
    // An empty user text counts as missing, so a pack entry deliberately left blank also falls
    // back to the built-in text.
    const QString t = UserText(key);
    return t.isEmpty() ? U(builtIn) : t;
}

// Each panel covers the whole parent, so the four page panels overlap exactly and only visibility
// tells them apart. The size is taken once, when the panel is made.
QWidget* MakePanel(const char* name, QWidget* parent) {
    auto* p = new QWidget(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setGeometry(0, 0, parent->width(), parent->height());
    return p;
}

// Labels wrap and hug the top-left corner, so long texts flow down inside their fixed rectangle
// instead of being centred or cut to one line.
QLabel* MakeLabel(const char* name, const char* text, QWidget* parent, int x, int y, int w, int h) {
    auto* l = new QLabel(U(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, h);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

// The page's header keys and their built-in texts.
struct TPageTexts {
    const char* HeaderKey;
    const char* Header;
    const char* SubHeaderKey;
    const char* SubHeader;
};
// Indexed by page number 0 to 3, in the same order as the panels array in PageChanged; a page
// added to one must be added to the other.
const TPageTexts kPageTexts[] = {
    {"rsIWHeader1", "Добро пожаловать", "rsIWSubHeader1", "Настройка компонентов Glotrix"},
    {"rsIWHeader2", "Страница палитры", "rsIWSubHeader2",
     "Выберите страницу палитры для компонентов"},
    {"rsIWHeader3", "Панель инструментов", "rsIWSubHeader3",
     "Выберите панель инструментов для выбора языка"},
    {"rsIWHeader4", "Готово", "rsIWSubHeader4", "Компоненты Glotrix установлены"},
};

const char* const kWelcome =
    "В палитру компонентов Qt Designer были установлены новые компоненты:\n\n"
    "• TLXForm — локализует формы, фреймы и модули данных: их тексты берутся из текущего "
    "языкового пакета;\n"
    "• TLXResource — локализует ресурсы приложения: его ресурсные строки;\n"
    "• TLXApp — собирает все формы и ресурсы приложения и переключает языковые пакеты сразу "
    "во всех;\n"
    "• TLXWebApp — локализует формы, которые показывает веб-интерфейс приложения.\n\n"
    "Для продолжения нажмите кнопку 'Далее'.";

// The starting index handed to GetToolBars, which may change it; after that call the value is
// whatever GetToolBars leaves.
int DefaultToolBarIndex() {
    return 1;
}

} // namespace

bool InstallWizardShown() {
    return gShown;
}

void ResetInstallWizardShown() {
    gShown = false;
}

// The controls are placed at fixed coordinates derived from the page area's size at this point, so
// later resizing does not move them.
TfWizardWP::TfWizardWP(QWidget* parent) : TfWizard(parent) {
    setObjectName(QStringLiteral("fWizardWP"));
    setWindowTitle(U("Qt Designer - Настройка компонентов Glotrix"));
    btnCancel->setText(U("Отмена"));
    btnBack->setText(U("< &Назад"));
    const int w = pnlPages->width();

    pnlWelcome = MakePanel("pnlWelcome", pnlPages);
    MakeLabel("lblWelcome", "Вас приветствует настройщик компонентов Glotrix", pnlWelcome, 16, 8,
              w - 32, 18)
        ->setStyleSheet(QStringLiteral("font-weight: bold"));
    // Read-only and without a frame, with the window's background, so the scrollable welcome text
    // looks like a label.
    memWelcome = new QTextEdit(pnlWelcome);
    memWelcome->setObjectName(QStringLiteral("memWelcome"));
    memWelcome->setReadOnly(true);
    memWelcome->setFrameShape(QFrame::NoFrame);
    memWelcome->setStyleSheet(QStringLiteral("QTextEdit { background: palette(window); }"));
    memWelcome->setPlainText(U(kWelcome));
    memWelcome->setGeometry(12, 30, w - 24, pnlPages->height() - 36);

    pnlSelectPalettePage = MakePanel("pnlSelectPalettePage", pnlPages);
    MakeLabel("lblPalettePageInfo",
              "Настройщик добавит компоненты Glotrix на страницу палитры компонентов Qt Designer "
              "выбраную ниже. Вы можете указать имя новой страницы или выбрать из списка уже "
              "существующих страниц. Для продолжения нажмите кнопку 'Далее'.",
              pnlSelectPalettePage, 16, 6, w - 32, 58);
    MakeLabel("lblPalettePage", "Страница палитры компонентов:", pnlSelectPalettePage, 16, 68,
              w - 32, 16);
    // The text set here is only the initial one: InstallWizardExecute overwrites it with the
    // stored or default palette page.
    edtPaletePage = new QLineEdit(U("Glotrix"), pnlSelectPalettePage);
    edtPaletePage->setObjectName(QStringLiteral("edtPaletePage"));
    edtPaletePage->setGeometry(16, 85, w - 32, 22);
    MakeLabel("lblPalettePages", "Существующие страницы:", pnlSelectPalettePage, 16, 113, w - 32,
              16);
    lbxPaletePages = new QListWidget(pnlSelectPalettePage);
    lbxPaletePages->setObjectName(QStringLiteral("lbxPaletePages"));
    lbxPaletePages->setGeometry(16, 130, w - 32, pnlPages->height() - 136);

    pnlSelectToolBars = MakePanel("pnlSelectToolBars", pnlPages);
    MakeLabel("lblToolBarInfo",
              "Мастер может добавить новые элементы управления на панель инструментов Qt "
              "Designer. Вы можете указать имя новой панели или выбрать из списка уже "
              "существующих панелей. Для продолжения нажмите кнопку 'Далее'.",
              pnlSelectToolBars, 16, 6, w - 32, 58);
    MakeLabel("lblToolBar", "Панель инструментов:", pnlSelectToolBars, 16, 68, w - 32, 16);
    edtToolBar = new QLineEdit(pnlSelectToolBars);
    edtToolBar->setObjectName(QStringLiteral("edtToolBar"));
    edtToolBar->setGeometry(16, 85, w - 32, 22);
    MakeLabel("lblToolBars", "Существующие панели инструментов:", pnlSelectToolBars, 16, 113,
              w - 32, 16);
    lbxToolBars = new QListWidget(pnlSelectToolBars);
    lbxToolBars->setObjectName(QStringLiteral("lbxToolBars"));
    lbxToolBars->setGeometry(16, 130, w - 32, pnlPages->height() - 136);

    pnlFinish = MakePanel("pnlFinish", pnlPages);
    MakeLabel("lblFinished",
              "Компоненты Glotrix были удачно установлены в палитру компонентов Qt Designer.",
              pnlFinish, 16, 8, w - 32, 36);
    MakeLabel("lblWish",
              "Желаем приятной работы с Glotrix: пусть ваши программы легко заговорят на любом "
              "языке.",
              pnlFinish, 16, 52, w - 32, 36);
    MakeLabel("lblPressFinish", "Нажмите кнопку 'Готово' для выхода из программы установки.",
              pnlFinish, 16, 100, w - 32, 18);

    // A click copies the entry's text into the line edit above the list; typing in the line edit
    // afterwards still wins.
    connect(lbxPaletePages, &QListWidget::itemClicked, this, [this] { lbxPaletePagesClick(); });
    connect(lbxToolBars, &QListWidget::itemClicked, this, [this] { lbxToolBarsClick(); });
    // The base wizard calls back with itself as sender; the cast holds because this handler is
    // installed only on a TfWizardWP.
    OnPageChanged = [](TfWizard* sender, int page) {
        static_cast<TfWizardWP*>(sender)->PageChanged(page);
    };
    // Page changes are never vetoed and cancel needs no extra step: both handlers are set but do
    // nothing.
    OnPageChanging = [](TfWizard*, int, int&) {};
    OnCancelClick = [](TfWizard*) {};
    // Shows the welcome panel and its headers before the dialog is first displayed.
    PageChanged(0);
    // Runs last, once every widget and its object name exist.
    LocaliseDialog(this);
}

void TfWizardWP::PageChanged(int page) {
    QWidget* const panels[] = {pnlWelcome, pnlSelectPalettePage, pnlSelectToolBars, pnlFinish};
    // Out-of-range pages are ignored, leaving headers and panels as they were.
    if (page < 0 || page >= 4)
        return;
    const TPageTexts& t = kPageTexts[page];
    SetHeader(TextOr(t.HeaderKey, t.Header));
    SetSubHeader(TextOr(t.SubHeaderKey, t.SubHeader));
    for (int i = 0; i < 4; ++i)
        panels[i]->setVisible(i == page);
}

void TfWizardWP::DetectPalettePages() {
    std::vector<std::string> pages;
    GetPalettePages(pages);
    // Cleared first, so calling it again lists the current pages without duplicates.
    lbxPaletePages->clear();
    for (const auto& p : pages)
        lbxPaletePages->addItem(QString::fromStdString(p));
}

// List entries are display texts while `current` is an object name, so the match goes through
// GetToolBarNameByIndex. Example: current "tbStandard" found at i = 2 selects row 2 and copies its
// text into the box. When no match is found, the index from GetToolBars stays; an index outside
// the list selects nothing and clears the box.
void TfWizardWP::DetectToolBars(const std::string& current) {
    std::vector<std::string> bars;
    bool canAddNew = false;
    int index = DefaultToolBarIndex();
    GetToolBars(bars, canAddNew, index);
    lbxToolBars->clear();
    for (const auto& b : bars)
        lbxToolBars->addItem(QString::fromStdString(b));
    // The tool bar chosen before stays chosen when it still exists.
    for (int i = 0; !current.empty() && i < static_cast<int>(bars.size()); ++i)
        if (GetToolBarNameByIndex(i) == current) {
            index = i;
            break;
        }
    if (index >= 0 && index < lbxToolBars->count()) {
        lbxToolBars->setCurrentRow(index);
        edtToolBar->setText(lbxToolBars->item(index)->text());
    } else {
        lbxToolBars->setCurrentRow(-1);
        edtToolBar->clear();
    }
    // The box is editable only when GetToolBars reports that a new tool bar may be added;
    // otherwise only list entries can be chosen.
    edtToolBar->setReadOnly(!canAddNew);
}

void TfWizardWP::lbxPaletePagesClick() {
    if (QListWidgetItem* item = lbxPaletePages->currentItem())
        edtPaletePage->setText(item->text());
}

void TfWizardWP::lbxToolBarsClick() {
    if (QListWidgetItem* item = lbxToolBars->currentItem())
        edtToolBar->setText(item->text());
}

std::string TfWizardWP::GetSelectedToolBar() const {
    const QString text = edtToolBar->text();
    // Example: box "standard" and entry "Standard" at row 1 give the object name of row 1. A typed
    // text matching no entry gives an empty string.
    for (int i = 0; i < lbxToolBars->count(); ++i)
        if (lbxToolBars->item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
            return GetToolBarNameByIndex(i);
    return {};
}

bool InstallWizardExecute(TInstallWizardDataRec& rec, bool showAlways) {
    const std::string cfg = GetCFGFileName();
    // The stored values are read before the shown check, so `rec` holds them (or the defaults)
    // even when the wizard is not opened.
    rec = {};
    {
        // Scoped so the reading file object is gone before the writing one is made at the end.
        const platform::TIniFile ini(cfg);
        rec.PalettePage = ini.ReadString("Components", "PalletePage", kDefaultPalettePage);
        rec.ToolBar = ini.ReadString("Components", "ToolBar", KnownToolBars()[1]);
    }
    // The shown flag is checked only after `rec` is filled; the stored values are returned without
    // asking.
    if (gShown && !showAlways)
        return false;
    // Without a widget application there is nobody to ask.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    // Set before exec, so a cancel or a failed write still counts as shown for this load.
    gShown = true;

    TfWizardWP wizard;
    // Four pages, matching the four panels and the four entries of kPageTexts.
    wizard.InitializeDialog(4, kFirstPageButtons);
    wizard.edtPaletePage->setText(QString::fromStdString(rec.PalettePage));
    wizard.DetectPalettePages();
    wizard.DetectToolBars(rec.ToolBar);
    if (wizard.exec() != QDialog::Accepted)
        return false;

    const std::string page = wizard.edtPaletePage->text().toStdString();
    // With no tool bar listed (the IDE has not built its main window yet) the
    // question could not be asked: the stored tool bar stays as it is.
    const bool askedToolBar = wizard.lbxToolBars->count() > 0;
    const std::string bar = askedToolBar ? wizard.GetSelectedToolBar() : rec.ToolBar;
    // A failure to create the folder is not reported here; it surfaces as a failed write just
    // below.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(cfg).parent_path(), ec);
    platform::TIniFile ini(cfg);
    // The tool bar key is written only when the question was asked. On any failed write `rec`
    // keeps the stored values, because the assignments below are skipped.
    if (!ini.WriteString("Components", "PalletePage", page) ||
        (askedToolBar && !ini.WriteString("Components", "ToolBar", bar))) {
        host::HostUI().ShowError(
            U("Не удалось записать настройки в файл %1.").arg(QString::fromStdString(cfg)));
        return false;
    }
    // Only after both writes succeed does `rec` take the new answers.
    rec.PalettePage = page;
    rec.ToolBar = bar;
    return true;
}

} // namespace lx::ide
