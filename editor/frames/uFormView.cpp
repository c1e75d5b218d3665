#include "uFormView.h"

#include "FitCheck.h"
#include "UiLoader.h"
#include "UiTexts.h"
#include "editor/uPathSeparator.h"
#include "editor/uVars.h"
#include "engine/uEngine.h"
#include "engine/uIni.h"
#include "platform/Text.h"
#include "runtime/ClassRTTI.h"
#include "runtime/host/uHostUI.h"
#include "runtime/uResourceString.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>
#include <filesystem>

namespace lx::editor {

LX_RESOURCESTRING(sFormNoForms, "Форм Designer (.ui) нет в папке %s");
LX_RESOURCESTRING(sFormNoFolder, "Папка форм не задана");
LX_RESOURCESTRING(sFormNone, "Переменная не принадлежит ни одной форме");
LX_RESOURCESTRING(sFormBroken, "Форма %s не загружается");
LX_RESOURCESTRING(sFormFolderButton, "Папка форм...");
LX_RESOURCESTRING(sFormFolderCaption, "Папка с формами программы (.ui)");
LX_RESOURCESTRING(sFormFitWidth, "Текст не помещается: нужно ещё %s пикс. в ширину");
LX_RESOURCESTRING(sFormFitHeight, "Текст не помещается: нужно ещё %s пикс. в высоту");
LX_RESOURCESTRING(sFormFitToolBar,
                  "Действие не помещается в панель инструментов: оно только в её меню");

namespace {

constexpr char kSection[] = "formview";

bool FolderHasForms(const std::string& folder) {
    return !folder.empty() && !QDir(QString::fromStdString(folder))
                                   .entryList({QStringLiteral("*.ui")}, QDir::Files)
                                   .isEmpty();
}

std::vector<std::string> Split(const std::string& path) {
    return TTree::SplitPath(path, '_');
}

// How long the fit check waits after a selection or a keystroke: typing on
// goes unchecked until a pause.
constexpr int kFitDelayMs = 150;

// A form as the program's Designer file makes it, never shown on screen, at
// its designed size (or the size its contents ask for when none is stored).
std::unique_ptr<QWidget> LoadUi(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    lxpreview::TLoader loader(QFileInfo(file).absolutePath(), false);
    std::unique_ptr<QWidget> form(loader.load(&f));
    if (!form)
        return nullptr;
    form->setAttribute(Qt::WA_DontShowOnScreen);
    if (form->size().isEmpty() || !form->testAttribute(Qt::WA_Resized))
        form->adjustSize();
    return form;
}

// What a variable's path leads to in the form: the widget that shows it (an
// action or an item is shown by the widget that holds it), the object itself
// (an action, a widget) and the item's index (a tab, a combo box item,
// a column; else -1). Null when the path leads nowhere or to the form itself.
struct TTarget {
    QObject* Object = nullptr;
    int Item = -1;
};

QWidget* WidgetOf(QWidget* form, const std::string& path, TTarget* target = nullptr) {
    QWidget* widget = nullptr;
    try {
        const TResolvedProp r =
            ResolvePropPath(Split(path), host::THostObject(form), true, nullptr);
        if (target) {
            target->Object = r.Object.Object();
            target->Item =
                r.Object.Kind() == host::THostObject::TKind::Item ? r.Object.Index() : -1;
        }
        // An action is shown by its tool bar's button, or by the tool bar
        // when the button has no room there.
        if (auto* action = qobject_cast<QAction*>(r.Object.Object()))
            for (QObject* o : action->associatedObjects())
                if (auto* bar = qobject_cast<QToolBar*>(o); bar && !bar->isHidden()) {
                    QWidget* button = bar->widgetForAction(action);
                    widget = button && !button->isHidden() ? button : bar;
                    break;
                }
        for (host::THostObject o = r.Object; !o.IsNull() && !widget; o = PathParent(o))
            widget = qobject_cast<QWidget*>(o.Object());
    } catch (const std::exception&) {
        return nullptr;
    }
    return widget == form ? nullptr : widget;
}

// The page that holds the widget comes to the front, in every stack and tab
// widget above it.
void BringForward(QWidget* form, QWidget* widget) {
    for (QWidget* w = widget; w && w != form; w = w->parentWidget()) {
        QWidget* up = w->parentWidget();
        if (auto* stack = qobject_cast<QStackedWidget*>(up)) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
            else
                stack->setCurrentWidget(w);
        }
    }
}

} // namespace

TfrFormView::TfrFormView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frFormView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // The note over the button: the panel may be narrow.
    FNote = new QLabel(this);
    FNote->setObjectName(QStringLiteral("lblFormNote"));
    FNote->setWordWrap(true);
    FFolderButton = new QToolButton(this);
    FFolderButton->setObjectName(QStringLiteral("btnFormFolder"));
    FFolderButton->setText(sFormFolderButton());
    connect(FFolderButton, &QToolButton::clicked, this, [this] { ChooseFolder(); });
    layout->addWidget(FNote);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FFolderButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    FScroll = new QScrollArea(this);
    FScroll->setObjectName(QStringLiteral("scrForm"));
    FPicture = new QLabel;
    FPicture->setObjectName(QStringLiteral("imgForm"));
    FPicture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FScroll->setWidget(FPicture);
    FScroll->setWidgetResizable(true);
    layout->addWidget(FScroll, 1);
    FFit = new QLabel(this);
    FFit->setObjectName(QStringLiteral("lblFormFit"));
    FFit->setWordWrap(true);
    FFit->hide();
    layout->addWidget(FFit);
    FFitTimer = new QTimer(this);
    FFitTimer->setSingleShot(true);
    FFitTimer->setInterval(kFitDelayMs);
    connect(FFitTimer, &QTimer::timeout, this, [this] { CheckFit(); });
}

TfrFormView::~TfrFormView() = default;

void TfrFormView::SetWorkDir(const std::string& folder) {
    FWorkDir = folder;
    FIndexed = false;
    FForm.reset();
    FFormFile.clear();
    FFitForm.reset();
    Update(); // the variable told before the folder was known shows now
}

std::string TfrFormView::FormsFolder() const {
    const std::string chosen = ReadStr(kSection, "Folder", "", MainIniFileName());
    if (!chosen.empty())
        return chosen;
    // Only a folder on this machine (or a mounted share) is looked into.
    if (FWorkDir.empty() || !std::filesystem::is_directory(FWorkDir))
        return {};
    if (FolderHasForms(FWorkDir))
        return FWorkDir;
    std::filesystem::path folder(FWorkDir);
    if (folder.filename().empty())
        folder = folder.parent_path(); // "…/lang/" names lang
    const std::string up = folder.parent_path().string();
    return FolderHasForms(up) ? up : FWorkDir;
}

bool TfrFormView::HasForms() const {
    return FolderHasForms(FormsFolder());
}

// Each form file is read as XML once (no widgets made): its top widget's
// name is the first element of its variables' paths.
void TfrFormView::BuildIndex() {
    FIndex.clear();
    FIndexFolder = FormsFolder();
    FIndexed = true;
    if (FIndexFolder.empty())
        return;
    const QDir dir(QString::fromStdString(FIndexFolder));
    for (const QString& name : dir.entryList({QStringLiteral("*.ui")}, QDir::Files, QDir::Name)) {
        lxpreview::TUiForm form;
        QString error;
        if (!lxpreview::ReadUiForm(dir.filePath(name), form, error) || form.RootName.isEmpty())
            continue; // not a form: nothing of it can be shown
        FIndex.try_emplace(platform::UpperCaseAscii(form.RootName.toStdString()),
                           dir.filePath(name));
    }
}

// The form's name may itself hold '_': every leading run of elements is tried.
QString TfrFormView::FormFileOf(const std::string& path) {
    if (!FIndexed)
        BuildIndex();
    const std::string upper = platform::UpperCaseAscii(path);
    for (std::size_t end = upper.find('_');; end = upper.find('_', end + 1)) {
        if (const auto it = FIndex.find(upper.substr(0, end)); it != FIndex.end())
            return it->second; // the form's folder itself shows the form
        if (end == std::string::npos)
            return {};
    }
}

void TfrFormView::SetVarPath(const std::string& path) {
    FPath = path;
    Update();
}

void TfrFormView::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        FFolderButton->setText(sFormFolderButton());
        if (FFit->isVisibleTo(this))
            ScheduleFit(); // the line is said again in the new language
    }
    QWidget::changeEvent(e);
}

void TfrFormView::LanguageChanged() {
    if (FForm && FLanguage && FLanguage() != FFormLanguage)
        Update();
}

void TfrFormView::TextEdited(int index) {
    if (!FForm || isHidden() || !FLanguage || index != FLanguage())
        return;
    ApplyVariable(FForm.get(), FPath);
    FFitEdited.insert(FPath);
    Outline();
    Render();
    ScheduleFit(); // the mark stays as it is until the typing pauses
}

void TfrFormView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Update();
}

void TfrFormView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (FForm && isVisible())
        Render();
}

void TfrFormView::Update() {
    if (isHidden() || !isVisible())
        return; // nothing is done for a panel nobody looks at
    if (!FIndexed || FIndexFolder != FormsFolder())
        BuildIndex();
    if (FIndexFolder.empty()) {
        FNote->setText(sFormNoFolder());
    } else if (FIndex.empty()) {
        FNote->setText(FillText(sFormNoForms(), {FIndexFolder}));
    }
    const QString file = FPath.empty() ? QString() : FormFileOf(FPath);
    if (file.isEmpty()) {
        if (!FIndex.empty())
            FNote->setText(sFormNone());
        FForm.reset();
        FFormFile.clear();
        FHighlight = {};
        ClearFit();
        FPicture->clear();
        return;
    }
    const int language = FLanguage ? FLanguage() : -1;
    if (file != FFormFile || language != FFormLanguage || !FForm) {
        if (!LoadForm(file)) {
            FNote->setText(FillText(sFormBroken(), {file.toStdString()}));
            ClearFit();
            FPicture->clear();
            return;
        }
        FFormLanguage = language;
        ApplyLanguage(FForm.get());
    }
    FNote->setText(QFileInfo(file).fileName());
    ClearFit(); // another variable, form or language: checked anew
    Outline();
    Render();
    ScheduleFit();
}

bool TfrFormView::LoadForm(const QString& file) {
    FForm.reset();
    FFormFile.clear();
    FForm = LoadUi(file);
    if (!FForm)
        return false;
    FFormFile = file;
    return true;
}

// Every text the language has for the form goes where its path leads, as the
// program's own form component would put it; what the language lacks keeps
// the designed text.
void TfrFormView::ApplyLanguage(QWidget* form) {
    TXMLTreeItem* pack = FPacks && FFormLanguage >= 0 ? FPacks->GetPack(FFormLanguage) : nullptr;
    if (!pack || !form)
        return;
    const TUnderscorePaths sep(pack);
    TTree* mine = pack->GetItem_F(form->objectName().toStdString());
    if (!mine)
        return;
    std::vector<std::string> leaves;
    mine->ForEach([&leaves](TTree* n) {
        if (n->GetCount() == 0)
            leaves.push_back(n->GetFullName());
        return true;
    });
    for (const auto& path : leaves)
        ApplyVariable(form, path);
}

void TfrFormView::ApplyVariable(QWidget* form, const std::string& path) {
    TXMLTreeItem* pack = FPacks && FFormLanguage >= 0 ? FPacks->GetPack(FFormLanguage) : nullptr;
    if (!pack || !form || path.empty())
        return;
    const TXMLTreeItem* item;
    {
        const TUnderscorePaths sep(pack);
        item = static_cast<const TXMLTreeItem*>(pack->GetItem_F(path));
    }
    if (!item || item->GetCount() > 0)
        return;
    try {
        const TResolvedProp r =
            ResolvePropPath(Split(path), host::THostObject(form), true, nullptr);
        if (!r.IsNull())
            SetPropText(item->GetText(), r.Object, r.PropName);
    } catch (const std::exception&) {
        // A path the form does not have (an index out of range): nothing to show.
    }
}

// The selected variable's widget: its page is brought to the front, and its
// place is outlined (an action or an item outlines the widget that holds it).
void TfrFormView::Outline() {
    FHighlight = {};
    FOutlined = nullptr;
    if (!FForm || FPath.empty())
        return;
    QWidget* widget = WidgetOf(FForm.get(), FPath);
    if (!widget)
        return;
    BringForward(FForm.get(), widget);
    FOutlined = widget;
    Place();
}

// Widgets in layouts have their places once the form was laid out: taking
// the picture lays it out, so the place is read again after that.
void TfrFormView::Place() {
    QWidget* shown = FOutlined;
    // A tool bar button without room is hidden: its bar is outlined instead.
    if (shown && shown->isHidden() && qobject_cast<QToolBar*>(shown->parentWidget()))
        shown = shown->parentWidget();
    FHighlight =
        shown && FForm ? QRect(shown->mapTo(FForm.get(), QPoint(0, 0)), shown->size()) : QRect();
}

void TfrFormView::Render() {
    if (!FForm)
        return;
    if (auto* l = FForm->layout())
        l->activate();
    FShot = FForm->grab();
    Place();
    Paint();
}

// The form is shown whole, made smaller to the panel's width when wider. The
// selected variable's widget is outlined in the selection colour; red is kept
// for a text that does not fit, as lxpreview marks it.
void TfrFormView::Paint() {
    if (FShot.isNull())
        return;
    QPixmap picture = FShot;
    {
        QPainter p(&picture);
        p.setBrush(Qt::NoBrush);
        if (FHighlight.isValid()) {
            p.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 3));
            p.drawRect(FHighlight.adjusted(1, 1, -2, -2));
        }
        if (FFitMark.isValid()) {
            p.setPen(QPen(QColor(255, 0, 0), 2));
            p.drawRect(FFitMark.adjusted(1, 1, -1, -1));
        }
    }
    const int room = FScroll->viewport()->width() - 4;
    if (room > 50 && picture.width() > room)
        picture = picture.scaledToWidth(room, Qt::SmoothTransformation);
    FPicture->setPixmap(picture);
}

void TfrFormView::ChooseFolder() {
    QString folder = QString::fromStdString(FormsFolder());
    if (!host::HostUI().SelectFolder(sFormFolderCaption(), folder))
        return;
    WriteStr(kSection, "Folder", folder.toStdString(), MainIniFileName());
    FIndexed = false;
    FForm.reset();
    FFormFile.clear();
    FFitForm.reset();
    Update();
}

bool TfrFormView::FitCheckPending() const {
    return FFitTimer->isActive();
}

void TfrFormView::ClearFit() {
    FFitTimer->stop();
    FFitMark = {};
    FFit->clear();
    FFit->hide();
}

void TfrFormView::ScheduleFit() {
    if (FForm && FOutlined)
        FFitTimer->start(); // again from now: one check after the last keystroke
}

// Runs from the timer, never from a keystroke: the copy of the form gets the
// texts typed since its last check, is laid out at the designed size and
// checked; the shown form and the translator's focus stay as they are.
void TfrFormView::CheckFit() {
    if (!FForm || !FOutlined || !isVisible())
        return;
    if (!FFitForm || FFitFile != FFormFile || FFitLanguage != FFormLanguage) {
        FFitForm = LoadUi(FFormFile);
        FFitEdited.clear();
        if (!FFitForm)
            return;
        // Never a window of its own to the desktop: it takes no focus and
        // keeps the program from quitting with its last real window.
        FFitForm->setAttribute(Qt::WA_ShowWithoutActivating);
        FFitForm->setAttribute(Qt::WA_QuitOnClose, false);
        FFitFile = FFormFile;
        FFitLanguage = FFormLanguage;
        FFitDesigned = FFitForm->size();
        ApplyLanguage(FFitForm.get());
    }
    for (const auto& path : FFitEdited)
        ApplyVariable(FFitForm.get(), path);
    FFitEdited.clear();
    TTarget target;
    QWidget* widget = WidgetOf(FFitForm.get(), FPath, &target);
    if (!widget)
        return;
    BringForward(FFitForm.get(), widget);
    const auto problems = lxpreview::CheckFit(FFitForm.get(), FFitDesigned, QSize(INT_MAX, INT_MAX),
                                              lxpreview::TSettle::FormOnly);
    FFitForm->hide();
    FFitMark = {};
    QString line;
    for (const auto& problem : problems) {
        // The selected action, or the selected widget or item of a widget.
        const bool mine = (problem.Subject == target.Object || problem.Subject == widget) &&
                          problem.Item == target.Item;
        if (!mine || problem.Subject == FFitForm.get())
            continue;
        FFitMark = problem.Area.isEmpty() ? FHighlight : problem.Area;
        if (problem.Need > problem.Has)
            line = FillText(problem.Height ? sFormFitHeight() : sFormFitWidth(),
                            {std::to_string(problem.Need - problem.Has)});
        else
            line = sFormFitToolBar();
        break;
    }
    FFit->setText(line);
    FFit->setVisible(!line.isEmpty());
    Paint();
}

} // namespace lx::editor
