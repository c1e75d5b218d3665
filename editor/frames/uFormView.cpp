#include "uFormView.h"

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
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

namespace lx::editor {

LX_RESOURCESTRING(sFormNoForms, "Форм Designer (.ui) нет в папке %s");
LX_RESOURCESTRING(sFormNoFolder, "Папка форм не задана");
LX_RESOURCESTRING(sFormNone, "Переменная не принадлежит ни одной форме");
LX_RESOURCESTRING(sFormBroken, "Форма %s не загружается");
LX_RESOURCESTRING(sFormFolderButton, "Папка форм...");
LX_RESOURCESTRING(sFormFolderCaption, "Папка с формами программы (.ui)");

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
}

TfrFormView::~TfrFormView() = default;

void TfrFormView::SetWorkDir(const std::string& folder) {
    FWorkDir = folder;
    FIndexed = false;
    FForm.reset();
    FFormFile.clear();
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
    if (e->type() == QEvent::LanguageChange)
        FFolderButton->setText(sFormFolderButton());
    QWidget::changeEvent(e);
}

void TfrFormView::LanguageChanged() {
    if (FForm && FLanguage && FLanguage() != FFormLanguage)
        Update();
}

void TfrFormView::TextEdited(int index) {
    if (!FForm || isHidden() || !FLanguage || index != FLanguage())
        return;
    ApplyVariable(FPath);
    Outline();
    Render();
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
        FPicture->clear();
        return;
    }
    const int language = FLanguage ? FLanguage() : -1;
    if (file != FFormFile || language != FFormLanguage || !FForm) {
        if (!LoadForm(file)) {
            FNote->setText(FillText(sFormBroken(), {file.toStdString()}));
            FPicture->clear();
            return;
        }
        FFormLanguage = language;
        ApplyLanguage();
    }
    FNote->setText(QFileInfo(file).fileName());
    Outline();
    Render();
}

bool TfrFormView::LoadForm(const QString& file) {
    FForm.reset();
    FFormFile.clear();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    lxpreview::TLoader loader(QFileInfo(file).absolutePath(), false);
    std::unique_ptr<QWidget> form(loader.load(&f));
    if (!form)
        return false;
    form->setAttribute(Qt::WA_DontShowOnScreen);
    if (form->size().isEmpty() || !form->testAttribute(Qt::WA_Resized))
        form->adjustSize();
    FForm = std::move(form);
    FFormFile = file;
    return true;
}

// Every text the language has for the form goes where its path leads, as the
// program's own form component would put it; what the language lacks keeps
// the designed text.
void TfrFormView::ApplyLanguage() {
    TXMLTreeItem* pack = FPacks && FFormLanguage >= 0 ? FPacks->GetPack(FFormLanguage) : nullptr;
    if (!pack || !FForm)
        return;
    const TUnderscorePaths sep(pack);
    TTree* mine = pack->GetItem_F(FForm->objectName().toStdString());
    if (!mine)
        return;
    std::vector<std::string> leaves;
    mine->ForEach([&leaves](TTree* n) {
        if (n->GetCount() == 0)
            leaves.push_back(n->GetFullName());
        return true;
    });
    for (const auto& path : leaves)
        ApplyVariable(path);
}

void TfrFormView::ApplyVariable(const std::string& path) {
    TXMLTreeItem* pack = FPacks && FFormLanguage >= 0 ? FPacks->GetPack(FFormLanguage) : nullptr;
    if (!pack || !FForm || path.empty())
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
            ResolvePropPath(Split(path), host::THostObject(FForm.get()), true, nullptr);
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
    QWidget* widget = nullptr;
    try {
        const TResolvedProp r =
            ResolvePropPath(Split(FPath), host::THostObject(FForm.get()), true, nullptr);
        for (host::THostObject o = r.Object; !o.IsNull() && !widget; o = PathParent(o))
            widget = qobject_cast<QWidget*>(o.Object());
    } catch (const std::exception&) {
        return;
    }
    if (!widget || widget == FForm.get())
        return;
    for (QWidget* w = widget; w && w != FForm.get(); w = w->parentWidget()) {
        QWidget* up = w->parentWidget();
        if (auto* stack = qobject_cast<QStackedWidget*>(up)) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
            else
                stack->setCurrentWidget(w);
        }
    }
    FOutlined = widget;
    Place();
}

// Widgets in layouts have their places once the form was laid out: taking
// the picture lays it out, so the place is read again after that.
void TfrFormView::Place() {
    FHighlight = FOutlined && FForm
                     ? QRect(FOutlined->mapTo(FForm.get(), QPoint(0, 0)), FOutlined->size())
                     : QRect();
}

// The form is shown whole, made smaller to the panel's width when wider.
void TfrFormView::Render() {
    if (!FForm)
        return;
    if (auto* l = FForm->layout())
        l->activate();
    QPixmap picture = FForm->grab();
    Place();
    if (FHighlight.isValid()) {
        QPainter p(&picture);
        p.setPen(QPen(Qt::red, 3));
        p.drawRect(FHighlight.adjusted(1, 1, -2, -2));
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
    Update();
}

} // namespace lx::editor
