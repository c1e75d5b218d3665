/*
 * Builds the dialog for adding or editing a language pack. It holds a locale list sorted by
 * display name with each LCID drawn at the right, a name field with duplicate and character
 * checks, an option to name the pack after the language's abbreviation, and an encoding list. In
 * add mode, choosing a language proposes an encoding by testing the language's ICU exemplar
 * letters against ANSI. With the option on, it also fills in the name. CheckName enables Ok only
 * for a valid, unused name. NewPackOptions and EditPackOptions run the dialog modally.
 */
#include "uLangPackOptions.h"

#include "engine/uPackCodec.h"
#include "platform/Locales.h"
#include "platform/Text.h"
#include "runtime/uLexivane.h"
#include "runtime/uResourceString.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

#include <unicode/ulocdata.h>
#include <unicode/uset.h>

namespace lx::editor {

LX_RESOURCESTRING(sAddPackCaption, "Add new language pack");
LX_RESOURCESTRING(sEditPackCaption, "Edit language pack options");

namespace {

// A locale entry: the display name at the left, the identifier right-aligned
// in the last 40 pixels.
class TLocaleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints the name in the item rect narrowed by 40 pixels, then the identifier in the last 40
    // pixels. The identifier uses the pen for the selected or normal state, so the two texts never
    // overlap.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem name = option;
        initStyleOption(&name, index);
        name.rect.setRight(option.rect.right() - 40);
        QStyledItemDelegate::paint(painter, name, index);
        QRect id = option.rect;
        id.setLeft(option.rect.right() - 40);
        painter->save();
        painter->setPen(option.palette.color(
            option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(id, Qt::AlignRight | Qt::AlignVCenter,
                          index.data(TfLangPackOptions::IdentifierRole).toString());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width() + 40, 16};
    }
};

std::vector<platform::TLocaleInfo> LocalesByName() {
    std::vector<platform::TLocaleInfo> list = platform::AvailableLocales();
    // stable_sort keeps the order AvailableLocales gives for names that differ only in letter
    // case.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return QString::fromStdString(a.DisplayName)
                   .compare(QString::fromStdString(b.DisplayName), Qt::CaseInsensitive) < 0;
    });
    return list;
}

} // namespace

TfLangPackOptions::TfLangPackOptions(bool addMode, const std::string& name, unsigned lcid,
                                     int encoding, std::vector<std::string> existing,
                                     QWidget* parent)
    : QDialog(parent), FAddMode(addMode), FExisting(std::move(existing)) {
    setObjectName(QStringLiteral("fLangPackOptions"));
    setWindowTitle(addMode ? sAddPackCaption() : sEditPackCaption());
    auto* layout = new QVBoxLayout(this);

    auto* baseGroup = new QGroupBox(QStringLiteral("Base language:"), this);
    baseGroup->setObjectName(QStringLiteral("gbxBaseLanguage"));
    auto* baseLayout = new QVBoxLayout(baseGroup);
    FLanguage = new QComboBox(baseGroup);
    FLanguage->setObjectName(QStringLiteral("cbxLanguage"));
    FLanguage->setItemDelegate(new TLocaleDelegate(FLanguage));
    // Stays -1 when lcid is 0 or no listed locale has it. The combo then starts with no selection,
    // and Lcid() returns 0.
    int selected = -1;
    for (const auto& l : LocalesByName()) {
        FLanguage->addItem(QString::fromStdString(l.DisplayName), l.Lcid);
        // The LCID is the item's user data, which Lcid() reads. The identifier text goes under
        // IdentifierRole for the delegate to draw.
        FLanguage->setItemData(FLanguage->count() - 1, IdentifierText(l.Lcid), IdentifierRole);
        if (lcid != 0 && l.Lcid == lcid)
            selected = FLanguage->count() - 1;
    }
    FLanguage->setCurrentIndex(selected);
    baseLayout->addWidget(FLanguage);
    layout->addWidget(baseGroup);

    auto* nameGroup = new QGroupBox(QStringLiteral("Pack Name:"), this);
    nameGroup->setObjectName(QStringLiteral("gbxPackName"));
    auto* nameLayout = new QVBoxLayout(nameGroup);
    FName = new QLineEdit(QString::fromStdString(name), nameGroup);
    FName->setObjectName(QStringLiteral("edtPackName"));
    nameLayout->addWidget(FName);
    FExists = new QLabel(QString::fromUtf8("Пакет с таким именем уже существует."), nameGroup);
    FExists->setObjectName(QStringLiteral("lblNameExists"));
    FExists->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    FExists->hide();
    nameLayout->addWidget(FExists);
    FInvalid = new QLabel(
        QString::fromUtf8("Имя пакета не может содержать символы \\ / : * ? \" < > |."), nameGroup);
    FInvalid->setObjectName(QStringLiteral("lblNameInvalid"));
    FInvalid->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    FInvalid->hide();
    nameLayout->addWidget(FInvalid);
    FUseISO3 = new QCheckBox(QString::fromUtf8("Использовать ISO3 базового языка"), nameGroup);
    FUseISO3->setObjectName(QStringLiteral("chkUseISO3"));
    // The abbreviation option starts on for an empty name and for a name equal to the language's
    // abbreviation, ignoring letter case. It can be changed only when adding.
    FUseISO3->setChecked(name.empty() ||
                         platform::SameTextAscii(name, platform::AbbreviationOfLCID(lcid)));
    FUseISO3->setEnabled(addMode);
    // The name is editable only when adding with the abbreviation option off. In edit mode it
    // stays fixed.
    FName->setEnabled(addMode && !FUseISO3->isChecked());
    nameLayout->addWidget(FUseISO3);
    layout->addWidget(nameGroup);

    auto* encodingGroup = new QGroupBox(QStringLiteral("Encoding:"), this);
    encodingGroup->setObjectName(QStringLiteral("gbxEncoding"));
    auto* encodingLayout = new QVBoxLayout(encodingGroup);
    FEncoding = new QComboBox(encodingGroup);
    FEncoding->setObjectName(QStringLiteral("cbxEncoding"));
    FEncoding->addItems({QStringLiteral("ANSI"), QStringLiteral("UTF8"), QStringLiteral("HTML")});
    // Indexes follow the list order: 0 ANSI, 1 UTF8, 2 HTML. Any other value falls back to ANSI.
    FEncoding->setCurrentIndex(encoding >= 0 && encoding <= 2 ? encoding : 0);
    encodingLayout->addWidget(FEncoding);
    layout->addWidget(encodingGroup);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    FOk = new QPushButton(QStringLiteral("Ok"), this);
    FOk->setObjectName(QStringLiteral("btnOk"));
    FOk->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(FOk);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    connect(FLanguage, &QComboBox::currentIndexChanged, this, &TfLangPackOptions::LanguageChanged);
    connect(FName, &QLineEdit::textChanged, this, &TfLangPackOptions::CheckName);
    // Turning the option on refills the name from the current language at once. LanguageChanged
    // also resets the proposed encoding.
    connect(FUseISO3, &QCheckBox::clicked, this, [this] {
        FName->setEnabled(FAddMode && !FUseISO3->isChecked());
        LanguageChanged();
    });
    CheckName();                  // an empty name cannot be confirmed from the start
    auto* lx = new TLXForm(this); // the dialog's texts in the editor's language
    lx->setObjectName(QStringLiteral("lxForm"));
}

// The name becomes a file name in the cache: nothing that could leave the
// folder or that a Windows share refuses.
bool TfLangPackOptions::ValidPackName(const std::string& name) {
    // Checks byte by byte, so UTF-8 bytes of 128 and above pass, while control bytes below 32
    // fail.
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 32 ||
               std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
    });
}

QString TfLangPackOptions::IdentifierText(unsigned lcid) {
    // Four upper-case hexadecimal digits after '$': 1049 gives "$0419", 3082 gives "$0C0A".
    return QStringLiteral("$%1").arg(lcid, 4, 16, QLatin1Char('0')).toUpper();
}

bool AnsiCoversLanguage(unsigned lcid) {
    const std::string locale = platform::LocaleNameOfLCID(lcid);
    // An unknown locale, or any ICU failure below, counts as covered, so the proposal stays ANSI.
    if (locale.empty())
        return true;
    UErrorCode status = U_ZERO_ERROR;
    ULocaleData* data = ulocdata_open(locale.c_str(), &status);
    if (U_FAILURE(status))
        return true;
    USet* letters =
        ulocdata_getExemplarSet(data, nullptr, USET_IGNORE_SPACE, ULOCDATA_ES_STANDARD, &status);
    // The exemplar set belongs to the caller, so data can be closed first. The set itself is
    // closed after the loop.
    ulocdata_close(data);
    if (U_FAILURE(status) || !letters)
        return true;
    std::u16string text;
    // Collects the exemplar letters as UTF-16 so UnstorableChars can test them against the ANSI
    // encoding.
    for (int32_t i = 0, n = uset_size(letters); i < n; ++i) {
        const UChar32 c = uset_charAt(letters, i);
        if (c < 0)
            continue; // a string of several characters
        if (c > 0xFFFF) {
            // Characters above U+FFFF become surrogate pairs. For example, U+1F600 gives 0xD7C0 +
            // 0x7D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            text += static_cast<char16_t>(0xD7C0 + (c >> 10));
            text += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            text += static_cast<char16_t>(c);
        }
    }
    uset_close(letters);
    return UnstorableChars(text, TPackEncoding::ANSI).empty();
}

void TfLangPackOptions::LanguageChanged() {
    // A new pack in a language the ANSI code page cannot write is proposed
    // in UTF8 (the user may still choose otherwise).
    if (FAddMode) {
        const unsigned language = Lcid();
        // Index 1 is UTF8 in the list the constructor fills. No language, or one ANSI can write,
        // gives index 0.
        FEncoding->setCurrentIndex(language && !AnsiCoversLanguage(language) ? 1 : 0);
    }
    // An edited pack keeps its name, so the field keeps showing it.
    if (!FAddMode || !FUseISO3->isChecked())
        return;
    const unsigned lcid = Lcid();
    // Without a language the name is emptied, which CheckName then refuses.
    FName->setText(lcid ? QString::fromStdString(platform::AbbreviationOfLCID(lcid)) : QString());
    CheckName();
}

void TfLangPackOptions::CheckName() {
    const std::string name = PackName();
    // Duplicates are checked only when adding, ignoring letter case, because an edited pack keeps
    // its own name.
    const bool taken = FAddMode && !name.empty() &&
                       std::any_of(FExisting.begin(), FExisting.end(), [&](const std::string& e) {
                           return platform::SameTextAscii(e, name);
                       });
    FExists->setVisible(taken);
    const bool valid = ValidPackName(name);
    FInvalid->setVisible(!name.empty() && !valid);
    FOk->setEnabled(!taken && valid);
}

std::string TfLangPackOptions::PackName() const {
    return FName->text().toStdString();
}

unsigned TfLangPackOptions::Lcid() const {
    return FLanguage->currentIndex() < 0 ? 0u : FLanguage->currentData().toUInt();
}

int TfLangPackOptions::Encoding() const {
    return std::max(0, FEncoding->currentIndex());
}

namespace {
bool RunPackOptions(TfLangPackOptions& dialog, std::string& name, unsigned& lcid, int& encoding) {
    // The output arguments change only on acceptance; on cancel they keep the caller's values.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.PackName();
    lcid = dialog.Lcid();
    encoding = dialog.Encoding();
    return true;
}
} // namespace

bool NewPackOptions(const std::vector<std::string>& existing, std::string& name, unsigned& lcid,
                    int& encoding, QWidget* parent) {
    // Starts with an empty name and LCID 0. The abbreviation option is on, the name field
    // disabled, and Ok off until a language is chosen.
    TfLangPackOptions dialog(true, "", 0, 0, existing, parent);
    return RunPackOptions(dialog, name, lcid, encoding);
}

bool EditPackOptions(std::string& name, unsigned& lcid, int& encoding, QWidget* parent) {
    // No existing names are passed in edit mode, so the duplicate check never fires, and both the
    // name field and the option stay disabled.
    TfLangPackOptions dialog(false, name, lcid, encoding, {}, parent);
    return RunPackOptions(dialog, name, lcid, encoding);
}

} // namespace lx::editor
