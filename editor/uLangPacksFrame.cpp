#include "uLangPacksFrame.h"

#include "frames/uTextEditor.h"
#include "platform/Locales.h"
#include "runtime/uResourceString.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace lx::editor {

LX_RESOURCESTRING(sPackListCaption, "Список языков:");

namespace {

// A pack's tick box that gives way to the font button and the encoding box
// beside it: its caption is cut with an ellipsis to the room there is, and
// shows whole in its tool tip.
class TPackTick final : public QCheckBox {
public:
    TPackTick(const QString& caption, QWidget* parent)
        : QCheckBox(ShownAsIs(caption), parent), FFull(caption) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setMinimumWidth(40);
        setToolTip(caption);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QCheckBox::resizeEvent(e);
        const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) +
                              style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
        setText(ShownAsIs(
            fontMetrics().elidedText(FFull, Qt::ElideRight, std::max(0, width() - indicator - 4))));
    }

private:
    QString FFull;
};

// A pack's encoding box. The wheel scrolls the list it sits in and never
// changes an encoding: a change of encoding is chosen on purpose, by a
// click or the keyboard.
class TCharsetBox final : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent* e) override {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* list = qobject_cast<QAbstractScrollArea*>(w)) {
                QCoreApplication::sendEvent(list->viewport(), e);
                return;
            }
        e->ignore();
    }
};

} // namespace

void TfrLangPacks::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        FCaption->setText(sPackListCaption());
    QWidget::changeEvent(event);
}

TfrLangPacks::TfrLangPacks(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frLangPacks"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    FCaption = new QLabel(sPackListCaption(), this);
    FCaption->setObjectName(QStringLiteral("lblCaption"));
    layout->addWidget(FCaption);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sbxPacks"));
    scroll->setWidgetResizable(true);
    // The rows fit the width (captions give way), so the per-pack controls
    // stay in sight at the right.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FScroll = scroll;
    FList = new QWidget(scroll);
    FList->setObjectName(QStringLiteral("clbPacks"));
    FRows = new QVBoxLayout(FList);
    FRows->setContentsMargins(0, 0, 0, 0);
    FRows->setSpacing(0);
    FRows->addStretch();
    scroll->setWidget(FList);
    layout->addWidget(scroll);
    FSet.SetDefaultFont(
        {1, font().pointSize() > 0 ? font().pointSize() : 10, font().family().toStdString()});
    FSet.SetOnPacksChanged([this](ILangPack*) { Rebuild(); });
}

void TfrLangPacks::SetGoMenu(QMenu* menu, std::function<void(int)> onGo) {
    FGoMenu = menu;
    FOnGo = std::move(onGo);
    BuildGoMenu();
}

void TfrLangPacks::Rebuild() {
    while (FRows->count() > 1) {
        QLayoutItem* item = FRows->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < FSet.GetPackCount(); ++i) {
        TXMLTreeItem* pack = FSet.GetPack(i);
        auto* row = new QWidget(FList);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(2, 0, 2, 0);
        QString caption = QString::fromStdString(ExtractFilePackName_(pack->GetFileName()));
        if (const unsigned lcid = pack->GetLCID())
            caption += QStringLiteral(" - ") +
                       QString::fromStdString(platform::EnglishDisplayNameOfLCID(lcid));
        auto* tick = new TPackTick(caption, row);
        tick->setObjectName(QStringLiteral("chkPack%1").arg(i));
        tick->setChecked(FSet.IsPackChecked(i));
        auto* fontButton = new QToolButton(row);
        fontButton->setObjectName(QStringLiteral("bbtnFont%1").arg(i));
        fontButton->setText(QStringLiteral("F"));
        fontButton->setFixedSize(20, 20);
        auto* charset = new TCharsetBox(row);
        charset->setFocusPolicy(Qt::StrongFocus); // the wheel does not take the focus
        charset->setObjectName(QStringLiteral("cbxCharset%1").arg(i));
        charset->addItems(
            {QStringLiteral("ANSI"), QStringLiteral("UTF-8"), QStringLiteral("HTML")});
        charset->setCurrentIndex(static_cast<int>(pack->GetEncoding()));
        charset->setFixedWidth(65);
        fontButton->setEnabled(tick->isChecked());
        charset->setEnabled(tick->isChecked());
        h->addWidget(tick, 1);
        h->addWidget(fontButton);
        h->addWidget(charset);
        FRows->insertWidget(FRows->count() - 1, row);

        connect(tick, &QCheckBox::toggled, this, [this, i, fontButton, charset](bool on) {
            FSet.SetPackChecked(i, on);
            fontButton->setEnabled(on);
            charset->setEnabled(on);
            BuildGoMenu();
            emit PacksChanged();
        });
        connect(charset, &QComboBox::activated, this, [this, i, charset](int index) {
            TXMLTreeItem* p = FSet.GetPack(i);
            if (!p)
                return;
            const auto encoding = static_cast<TPackEncoding>(index);
            if (TLangPackSet::ConfirmEncoding(*p, encoding))
                p->SetEncoding(encoding);
            else
                charset->setCurrentIndex(static_cast<int>(p->GetEncoding()));
        });
        connect(fontButton, &QToolButton::clicked, this, [this, i] {
            const TPackFont f = FSet.GetPackFont(i);
            bool ok = false;
            const QFont chosen =
                QFontDialog::getFont(&ok, QFont(QString::fromStdString(f.Name), f.Size), this);
            if (!ok)
                return;
            FSet.SavePackFont({f.Charset, chosen.pointSize(), chosen.family().toStdString()});
            emit PacksChanged(); // the open language editors take the new font
        });
    }
    // The list shows every pack (up to eight rows; more scroll): the panel
    // never gets smaller than that.
    const int rows = std::min(std::max(FSet.GetPackCount(), 1), 8);
    const int rowHeight =
        std::max(22, FRows->count() > 1 ? FRows->itemAt(0)->sizeHint().height() : 22);
    FScroll->setMinimumHeight(rows * rowHeight + 2 * FScroll->frameWidth());
    BuildGoMenu();
    emit PacksChanged();
}

void TfrLangPacks::BuildGoMenu() {
    if (!FGoMenu)
        return;
    FGoMenu->clear();
    int number = 0;
    for (int i = 0; i < FSet.GetPackCount(); ++i) {
        if (!FSet.IsPackChecked(i))
            continue;
        ++number;
        auto* item = FGoMenu->addAction(ShownAsIs(
            QString::fromStdString(ExtractFilePackName_(FSet.GetPack(i)->GetFileName()))));
        item->setObjectName(QStringLiteral("mi%1").arg(number));
        item->setData(i);
        if (number <= 9)
            item->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + number)));
        connect(item, &QAction::triggered, this, [this, i] {
            if (FOnGo)
                FOnGo(i);
        });
    }
}

} // namespace lx::editor
