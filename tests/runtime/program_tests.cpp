// The components in windows built as real programs build them: uic code from
// Designer files, and a constructor that fills widgets after setupUi. What the
// program put into a widget stays, at first show and at every change of
// language; what the design put there follows the packs, and goes back to the
// designed text when a pack lacks it.
#include "platform/CodePage.h"
#include "runtime/uLexivane.h"
#include "support/TempDir.h"
#include "support_qt/ScriptedHostUI.h"
#include "ui_fStats.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace lx;

// Failures show texts rather than their UTF-16 units.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// A statistics dialog as programs write them: the constructor puts the host
// name from the settings, a composed question and a count into labels whose
// designed texts are placeholders, and the title with a date.
class StatsDialog : public QDialog {
public:
    explicit StatsDialog(QWidget* parent = nullptr) : QDialog(parent) {
        ui.setupUi(this);
        setWindowTitle(QStringLiteral("Statistics (since 1 Jan)")); // translatable in the design
        ui.lblHost->setText(QStringLiteral("myhost.example"));      // notr in the design
        ui.lblQuestion->setText(QStringLiteral("Delete 3 files?")); // notr in the design
        ui.lblCount->setText(QStringLiteral("12 files"));           // translatable in the design
    }
    Ui::fStats ui;
};

// A reusable sub-form with a form component of its own, built as uic builds
// one (its widgets first, then the component).
class AddrFrame : public QWidget {
    Q_OBJECT
public:
    explicit AddrFrame(QWidget* parent) : QWidget(parent) {
        Street = new QLabel(QStringLiteral("Street"), this);
        Street->setObjectName(QStringLiteral("lblStreet"));
        (new TLXForm(this))->setObjectName(QStringLiteral("lxAddr"));
    }
    QLabel* Street;
};

using TTexts = std::map<std::string, std::string>;

// Packs written before notr texts were left out hold every text of the form.
void WritePack(const std::string& file, unsigned lcid, const TTexts& texts,
               const std::string& form = "fStats") {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    TXMLTreeItem pack;
    pack.SetEncoding(TPackEncoding::UTF8);
    pack.SetLCID(lcid);
    pack.SetTreeSeparator('.');
    for (const auto& [path, value] : texts)
        static_cast<TXMLTreeItem*>(pack.AddGlobalItem(form.empty() ? path : form + "." + path))
            ->SetText(platform::Utf8ToUtf16(value));
    pack.SetTreeSeparator('_');
    pack.SaveToFile(file);
}

class ProgramWindows : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ResetDesignServices();
    }
    void TearDown() override {
        ResetDesignServices();
        TempDirTest::TearDown();
    }
    std::string Lang(const std::string& name) const { return Dir.Path() + "/lang/" + name; }
    test::TScriptedHostUI UI;
};

} // namespace

TEST_F(ProgramWindows, WhatTheProgramPutsIntoAWidgetStays) {
    WritePack(Lang("ENU.lng"), 1033,
              {{"windowTitle", "Statistics"},
               {"lblHost.text", "hostname"},
               {"lblQuestion.text", "message goes here"},
               {"lblNote.text", "note"},
               {"lblStatic.text", "Totals"},
               {"lblCount.text", "TextLabel"},
               {"label_2.text", "Second"},
               {"cbxKind.Items.1.text", "two"},
               {"btnClose.text", "Close"}});
    WritePack(Lang("RUS.lng"), 1049,
              {{"windowTitle", "Статистика"},
               {"lblHost.text", "имя хоста"},
               {"lblQuestion.text", "здесь сообщение"},
               {"lblNote.text", "заметка"},
               {"lblStatic.text", "Итоги"},
               {"lblCount.text", "Метка"},
               {"label_2.text", "Второй"},
               {"cbxKind.Items.1.text", "два"},
               {"btnClose.text", "Закрыть"}});
    // The German pack lacks two texts: they show as designed there.
    WritePack(Lang("DEU.lng"), 1031,
              {{"windowTitle", "Statistik"},
               {"lblHost.text", "Rechnername"},
               {"lblQuestion.text", "Nachricht"},
               {"lblNote.text", "Notiz"},
               {"lblCount.text", "Beschriftung"},
               {"cbxKind.Items.1.text", "zwei"},
               {"btnClose.text", "Schließen"}});

    StatsDialog dlg;
    auto* app = new TLXApp(&dlg);
    app->SetPackFolder("\\lang\\");
    app->SetCurrentPack("RUS"); // before the first show: the program starts in Russian
    dlg.show();
    const auto expect = [&](const char* step, const char* note, const char* fixed,
                            const char* second, const char* two, const char* close) {
        SCOPED_TRACE(step);
        // The program's values, whatever the design marked translatable.
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Statistics (since 1 Jan)"));
        EXPECT_EQ(dlg.ui.lblHost->text(), QStringLiteral("myhost.example"));
        EXPECT_EQ(dlg.ui.lblQuestion->text(), QStringLiteral("Delete 3 files?"));
        // What the design put there follows the pack.
        EXPECT_EQ(dlg.ui.lblNote->text(), QString::fromUtf8(note));
        EXPECT_EQ(dlg.ui.lblStatic->text(), QString::fromUtf8(fixed));
        EXPECT_EQ(dlg.ui.label_2->text(), QString::fromUtf8(second));
        EXPECT_EQ(dlg.ui.cbxKind->itemText(1), QString::fromUtf8(two));
        EXPECT_EQ(dlg.ui.btnClose->text(), QString::fromUtf8(close));
    };
    expect("first show", "заметка", "Итоги", "Второй", "два", "Закрыть");
    EXPECT_EQ(dlg.ui.lblCount->text(), QStringLiteral("12 files"));

    // A value the program sets while the window is open stays as well.
    dlg.ui.lblCount->setText(QStringLiteral("13 files"));
    app->SetCurrentPack("DEU");
    expect("German", "Notiz", "Totals", "Second", "zwei", "Schließen");
    app->SetCurrentPack("RUS");
    expect("Russian again", "заметка", "Итоги", "Второй", "два", "Закрыть");
    EXPECT_EQ(dlg.ui.lblCount->text(), QStringLiteral("13 files"));
    EXPECT_TRUE(UI.Questions().empty());
}

// The main window as uic builds it: the tab page is made without a parent and
// added to the tabs later, the sub-forms on it exist before the application
// component, and the constructor picks the language before the first show.
struct TMainWindow {
    QMainWindow Main;
    QLabel* Title;
    AddrFrame* Home;
    AddrFrame* Work;
    TLXApp* App;
    TMainWindow() {
        Main.setObjectName(QStringLiteral("fMain"));
        auto* central = new QWidget(&Main);
        central->setObjectName(QStringLiteral("central"));
        Title = new QLabel(QStringLiteral("Customers"), central);
        Title->setObjectName(QStringLiteral("lblTitle"));
        auto* tabs = new QTabWidget(central);
        tabs->setObjectName(QStringLiteral("tabs"));
        auto* page = new QWidget();
        page->setObjectName(QStringLiteral("tabCustomer"));
        Home = new AddrFrame(page);
        Home->setObjectName(QStringLiteral("addrHome"));
        Work = new AddrFrame(page);
        Work->setObjectName(QStringLiteral("addrWork"));
        tabs->addTab(page, QStringLiteral("Customer"));
        (new TLXForm(central))->setObjectName(QStringLiteral("lxForm"));
        App = new TLXApp(central);
        App->setObjectName(QStringLiteral("lxApp"));
        App->SetPackFolder("\\lang\\");
        Main.setCentralWidget(central);
        App->SetCurrentPack("RUS");
    }
};

void WriteMainPacks(const std::string& folder) {
    WritePack(folder + "ENU.lng", 1033,
              {{"fMain.lblTitle.text", "Customers"},
               {"AddrFrame.lblStreet.text", "Street"},
               {"fLogin.lblUser.text", "User"}},
              "");
    WritePack(folder + "RUS.lng", 1049,
              {{"fMain.lblTitle.text", "Клиенты"},
               {"AddrFrame.lblStreet.text", "Улица"},
               {"fLogin.lblUser.text", "Пользователь"}},
              "");
}

TEST_F(ProgramWindows, SubFormsOnTheStartPageStartInTheChosenLanguage) {
    WriteMainPacks(Lang(""));
    TMainWindow w;
    // The start-up hook: every applied language, the first included, once the
    // window's components have it.
    std::vector<std::string> applied;
    QObject::connect(w.App, &TXMLIDEApp::LanguageApplied,
                     [&](unsigned id, const QString& file, const QString& name, bool first) {
                         applied.push_back(std::to_string(id) + " " +
                                           QFileInfo(file).fileName().toStdString() + " " +
                                           name.toStdString() + (first ? " first " : " ") +
                                           w.Home->Street->text().toStdString());
                     });
    w.Main.show();
    EXPECT_EQ(applied, std::vector<std::string>{"1049 RUS.lng Russian first Улица"});
    EXPECT_EQ(w.Title->text(), QString::fromUtf8("Клиенты"));
    EXPECT_EQ(w.Home->Street->text(), QString::fromUtf8("Улица"));
    EXPECT_EQ(w.Work->Street->text(), QString::fromUtf8("Улица"));
    w.App->SetCurrentPack("ENU");
    EXPECT_EQ(w.Home->Street->text(), QStringLiteral("Street"));
    EXPECT_EQ(w.Work->Street->text(), QStringLiteral("Street"));
    w.Main.hide();
    w.Main.show();
    EXPECT_EQ(applied, (std::vector<std::string>{"1049 RUS.lng Russian first Улица",
                                                 "1033 ENU.lng English Street"}));
    EXPECT_TRUE(UI.Questions().empty());
}

// A login dialog runs before the main window is shown.
TEST_F(ProgramWindows, DialogBeforeTheMainWindowTakesTheChosenLanguage) {
    WriteMainPacks(Lang(""));
    TMainWindow w;
    QDialog login;
    login.setObjectName(QStringLiteral("fLogin"));
    auto* user = new QLabel(QStringLiteral("User"), &login);
    user->setObjectName(QStringLiteral("lblUser"));
    (new TLXForm(&login))->setObjectName(QStringLiteral("lxLogin"));
    QString shown;
    QTimer::singleShot(0, &login, [&] {
        shown = user->text();
        login.accept();
    });
    login.exec();
    EXPECT_EQ(shown, QString::fromUtf8("Пользователь"));
    w.Main.show();
    EXPECT_EQ(w.Title->text(), QString::fromUtf8("Клиенты"));
    EXPECT_TRUE(UI.Questions().empty());
}

// Qt's own texts (standard buttons, its dialogs) follow the pack's language,
// and a language written right to left turns the layout around, and back.
TEST_F(ProgramWindows, QtsOwnTextsAndTheLayoutDirectionFollowThePack) {
    WriteMainPacks(Lang(""));
    WritePack(Lang("ARA.lng"), 1025, {{"fMain.lblTitle.text", "عملاء"}}, "");
    TMainWindow w;
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                         w.Main.centralWidget());
    const auto cancelText = [&] {
        QCoreApplication::processEvents(); // Qt hands the change of language on
        return buttons->button(QDialogButtonBox::Cancel)->text();
    };
    w.Main.show();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("Отмена"));
    EXPECT_EQ(cancelText(), QString::fromUtf8("Отмена"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);

    w.App->SetCurrentPack("ARA");
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(w.Main.layoutDirection(), Qt::RightToLeft);
    EXPECT_NE(cancelText(), QString::fromUtf8("Отмена"));

    w.App->SetCurrentPack("ENU"); // Qt's own English, left to right
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(w.Main.layoutDirection(), Qt::LeftToRight);
}

#include "program_tests.moc"
