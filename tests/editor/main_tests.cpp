// The main window on real widgets (offscreen): opening, the pack panel, the
// Go menu, saving and writing back, the close question and the recent list;
// and the program's registration switches.
#include "WorkFolderTest.h"
#include "editor/frames/uBrowser.h"
#include "editor/frames/uTextEditor.h"
#include "editor/frames/uVarMemo.h"
#include "editor/frames/uVarNameEditor.h"
#include "editor/uAbout.h"
#include "editor/uAccess.h"
#include "editor/uCNWizard.h"
#include "editor/uFTPAccount.h"
#include "editor/uGetSelection.h"
#include "editor/uInstance.h"
#include "editor/uLangPackOptions.h"
#include "editor/uLangPacksFrame.h"
#include "editor/uMain.h"
#include "editor/uOptions.h"
#include "editor/uPackCache.h"
#include "editor/uProgressViewer.h"
#include "editor/uSplashForm.h"
#include "editor/uStartUp.h"
#include "editor/uVars.h"
#include "engine/uIni.h"
#include "platform/Registry.h"
#include "runtime/ClassRTTI.h"
#include "runtime/uLexivane.h"
#include "runtime/uResUtils.h"
#include "support/TempDir.h"
#include "support_qt/ScriptedHostUI.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <set>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

using namespace lx;
using namespace lx::editor;
using lx::test::TempDir;

namespace {

class MainWindow : public test::TWorkFolderTest {
protected:
    QAction* Action(TfMain& w, const char* name) {
        auto* a = w.findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
};

} // namespace

TEST_F(MainWindow, OpensAFolderAndShowsItsPacks) {
    TfMain w;
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Редактор языковых пакетов"));
    EXPECT_FALSE(Action(w, "miSaveAll")->isEnabled());
    w.OpenWorkingFolder(Work);
    EXPECT_EQ(w.windowTitle(),
              QString::fromUtf8("Приложение для работы с языкавыми пакетами - [%1]")
                  .arg(QString::fromStdString(Work)));
    EXPECT_TRUE(Action(w, "miSaveAll")->isEnabled());
    EXPECT_FALSE(w.findChild<QMenu*>("miNet")->isEnabled()); // a local folder

    auto* rus = w.findChild<QCheckBox*>("chkPack1");
    ASSERT_NE(rus, nullptr);
    // The name, how many of the set's variables the pack holds, the language.
    EXPECT_EQ(rus->text(), QString::fromUtf8("RUS 1/1 - Russian (Russia)"));
    EXPECT_TRUE(rus->isChecked());
    EXPECT_EQ(w.findChild<QComboBox*>("cbxCharset1")->currentText(), "UTF-8");
    EXPECT_NE(w.findChild<QToolButton*>("bbtnFont0"), nullptr);

    // The Go menu: one item per ticked pack, Ctrl+1 ...
    QMenu* go = w.findChild<QMenu*>("miGo");
    ASSERT_EQ(test::GoPackItems(go).size(), 2);
    EXPECT_EQ(test::GoPackItems(go)[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_2));
    rus->setChecked(false); // unticked: gone from the menu, stored per folder
    EXPECT_EQ(test::GoPackItems(go).size(), 1);
    EXPECT_EQ(ReadStr(Work, "RUS", "", PacksCfgFileName()), "false");
    EXPECT_FALSE(w.findChild<QComboBox*>("cbxCharset1")->isEnabled());
}

TEST_F(MainWindow, SaveWritesALocalFolderBackAtOnce) {
    TfMain w;
    w.OpenWorkingFolder(Work);
    TXMLTreeItem* enu = w.LangPacks()->Set().GetPack(0);
    static_cast<TXMLTreeItem*>(enu->AddGlobalItem("a"))->SetText(u"changed");
    Action(w, "miSaveAll")->trigger();
    TXMLTreeItem back;
    back.OpenFromFile(Work + "/ENU.lng");
    EXPECT_EQ(back.GetItemValue_("a"), u"changed");
    EXPECT_FALSE(w.LangPacks()->Set().AnyPackModified());
}

TEST_F(MainWindow, TheCloseQuestion) {
    TfMain w;
    w.OpenWorkingFolder(Work);
    TXMLTreeItem* enu = w.LangPacks()->Set().GetPack(0);
    static_cast<TXMLTreeItem*>(enu->AddGlobalItem("a"))->SetText(u"unsaved");

    UI.Expect(host::TMsgResult::Cancel);
    EXPECT_FALSE(w.close()); // Cancel keeps the window and the set
    EXPECT_EQ(w.LangPacks()->WorkDir(), Work);
    EXPECT_EQ(UI.Questions().back().Buttons, host::TMsgButtons::YesNoCancel);

    UI.Expect(host::TMsgResult::Yes); // writes back, then closes
    EXPECT_TRUE(w.CloseQuestion());
    EXPECT_EQ(w.LangPacks()->WorkDir(), "");
    TXMLTreeItem back;
    back.OpenFromFile(Work + "/ENU.lng");
    EXPECT_EQ(back.GetItemValue_("a"), u"unsaved");
    EXPECT_EQ(ReadStr("access", "used", "", Work + "/share.ini"), "false");
    EXPECT_FALSE(Action(w, "miSaveAll")->isEnabled());
}

TEST_F(MainWindow, RecentFoldersSubmenu) {
    Dir.Write("other/DEU.lng", "<a>eins</a>\r");
    TfMain w;
    w.OpenWorkingFolder(Work);
    w.OpenWorkingFolder(Dir.File("other"));
    QMenu* reopen = w.findChild<QMenu*>("miReopen");
    ASSERT_EQ(reopen->actions().size(), 1); // the open folder is not listed
    EXPECT_EQ(reopen->actions()[0]->text(),
              QStringLiteral("&0:  %1").arg(QString::fromStdString(Work)));
    reopen->actions()[0]->trigger();
    EXPECT_EQ(w.LangPacks()->WorkDir(), Work);
    EXPECT_EQ(w.findChild<QMenu*>("miReopen")->actions()[0]->objectName(), "mi_ro0");
}

TEST(MainWindowText, FTPAddressesShowNoPassword) {
    EXPECT_EQ(TfMain::DisplayFolder("ftp://anna:secret@host:21/packs"), "ftp://anna@host:21/packs");
    EXPECT_EQ(TfMain::DisplayFolder("ftp://host/packs"), "ftp://host/packs");
    EXPECT_EQ(TfMain::DisplayFolder("/home/a:b@c"), "/home/a:b@c");
}

TEST_F(MainWindow, RegistrationSwitches) {
    const std::string exe = GLOTRIXED_PATH;
    auto run = [&](const std::string& args) {
        const std::string cmd =
            "LX_REGISTRY='" + Dir.File("registry.ini") + "' '" + exe + "' " + args;
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    platform::TRegistry reg(Dir.File("registry.ini"));
    const auto HKLM = platform::TRootKey::HKEY_LOCAL_MACHINE;
    EXPECT_EQ(run("-silent -reg"), 0);
    EXPECT_EQ(reg.ReadString(HKLM, "SOFTWARE\\GLOTRIX\\EDITOR", "exe").value_or(""),
              std::filesystem::canonical(exe).string());
    EXPECT_EQ(run("-silent -unreg"), 0);
    EXPECT_FALSE(reg.KeyExists(HKLM, "SOFTWARE\\GLOTRIX\\EDITOR"));
    EXPECT_EQ(run("-silent"), 0); // exits at once, nothing written
    EXPECT_FALSE(reg.KeyExists(HKLM, "SOFTWARE\\GLOTRIX\\EDITOR"));
}

TEST_F(MainWindow, ShowsTheActionsOfLongOperations) {
    TfMain w;
    auto* status = w.findChild<QLineEdit*>("edtStatus");
    ASSERT_NE(status, nullptr);
    ProgressManager().BeginAction("Загрузка");
    ProgressManager().BeginAction("файлов");
    EXPECT_EQ(status->text(), QString::fromUtf8("Загрузка файлов"));
    EXPECT_FALSE(w.menuBar()->isEnabled()); // no commands while it runs
    ProgressManager().WorkBegin(&w, 0, 2048);
    ProgressManager().Work(&w, 0, 512);
    EXPECT_EQ(status->text(), QString::fromUtf8("Загрузка файлов (25%)"));
    ProgressManager().EndAction();
    ProgressManager().EndAction();
    EXPECT_TRUE(w.menuBar()->isEnabled());
}

// The editor in its own languages: the packs of lang/, the choice kept in the
// registry for the next start (and for the design package).
TEST_F(MainWindow, InterfaceLanguage) {
    const test::TRussianSystem russian;
    const std::string source = std::string(std::getenv("LX_TEST_DATA")) + "/../lang";
    std::filesystem::create_directories(Dir.File("lang"));
    for (const char* f : {"RUS.lng", "ENU.lng"})
        std::filesystem::copy_file(source + "/" + f, Dir.File("lang") + "/" + f);
    platform::TRegistry reg;
    const auto HKLM = platform::TRootKey::HKEY_LOCAL_MACHINE;
    {
        TfMain w;
        w.show();
        EXPECT_EQ(w.findChild<QMenu*>("miFile")->title(), QString::fromUtf8("&Файл"));
        QMenu* languages = w.findChild<QMenu*>("miLanguage");
        ASSERT_EQ(languages->actions().size(), 2);
        EXPECT_EQ(languages->actions()[0]->text(), "English");
        EXPECT_TRUE(languages->actions()[1]->isChecked()); // Russian, the default
        languages->actions()[0]->trigger();
        EXPECT_EQ(w.findChild<QMenu*>("miFile")->title(), "&File");
        EXPECT_EQ(Action(w, "miSaveAll")->text(), "Sa&ve Pack"); // S is taken above it
        EXPECT_EQ(w.windowTitle(), "Language pack editor");      // built in code, translated too
        EXPECT_TRUE(QString::fromStdString(LockMessage("Boris"))
                        .startsWith("   This language pack is being edited by \"Boris\""));
        w.OpenWorkingFolder(Work);
        EXPECT_EQ(w.windowTitle(),
                  QStringLiteral("Language pack editor - [%1]").arg(QString::fromStdString(Work)));
        w.OpenWorkingFolder("");
        EXPECT_EQ(reg.ReadString(HKLM, "SOFTWARE\\GLOTRIX\\SHARED", "lang").value_or(""),
                  "ENU.lng");
    }
    TfMain again; // the next start takes the language from the registry
    again.show();
    EXPECT_EQ(again.findChild<QMenu*>("miFile")->title(), "&File");
    EXPECT_EQ(again.App()->GetCurrentPack(), "ENU.lng");
}

// The interface language is in place when the window is made, before any
// question of the start-up; Qt's own button texts follow it; a failed
// opening leaves the plain caption.
TEST_F(MainWindow, EveryTextInTheChosenLanguage) {
    const std::string source = std::string(std::getenv("LX_TEST_DATA")) + "/../lang";
    std::filesystem::create_directories(Dir.File("lang"));
    for (const char* f : {"RUS.lng", "ENU.lng"})
        std::filesystem::copy_file(source + "/" + f, Dir.File("lang") + "/" + f);
    platform::TRegistry().WriteString(platform::TRootKey::HKEY_LOCAL_MACHINE,
                                      "SOFTWARE\\GLOTRIX\\SHARED", "lang", "ENU.lng");
    {
        TfMain w; // not shown yet
        EXPECT_EQ(w.windowTitle(), "Language pack editor");
        // No display name: the window system would add it to every window and
        // dialog title, which then no longer fit.
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), QGuiApplication::applicationName());
        UI.Expect(host::TMsgResult::Abort);
        w.OpenWorkingFolder(Dir.File("nowhere"));
        ASSERT_EQ(UI.Questions().size(), 1u);
        EXPECT_TRUE(UI.Questions()[0].Text.startsWith("The resource ["));
        EXPECT_EQ(w.windowTitle(), "Language pack editor"); // no "- []"
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
    }
    platform::TRegistry().WriteString(platform::TRootKey::HKEY_LOCAL_MACHINE,
                                      "SOFTWARE\\GLOTRIX\\SHARED", "lang", "RUS.lng");
    TfMain w;
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Редактор языковых пакетов"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf8("&Да"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Retry"),
              QString::fromUtf8("Повторить"));
}

// Every text of the packs names a real text of the window, and the Russian
// pack holds the window's own texts.
TEST_F(MainWindow, OwnPacksMatchTheWindow) {
    const std::string source = std::string(std::getenv("LX_TEST_DATA")) + "/../lang";
    TfMain w;
    TfStartUp startUp("ftp://host/packs", {});
    TfAbout about;
    TfGetSelection selection;
    TfFTPAccount ftpAccount(TFTPUserData{});
    TfOptions options(nullptr, -1);
    TfLangPackOptions packOptions(true, "", 0, 0, {});
    TfCNWizard wizard({});
    const std::vector<std::pair<std::string, QWidget*>> forms = {
        {"fStartUp.", &startUp},      {"fAbout.", &about},
        {"fOptions.", &options},      {"fLangPackOptions.", &packOptions},
        {"fCNWizard.", &wizard},      {"fGetSelection.", &selection},
        {"fFTPAccount.", &ftpAccount}};
    TXMLTreeItem rus, enu;
    rus.OpenFromFile(source + "/RUS.lng");
    enu.OpenFromFile(source + "/ENU.lng");
    rus.SetTreeSeparator('.');
    enu.SetTreeSeparator('.');
    int count = 0;
    rus.ForEach([&](TTree* n) {
        if (n->GetCount() > 0 || n->GetFullName().rfind("SYSTEM.", 0) == 0)
            return;
        const std::string path = n->GetFullName();
        QWidget* form = &w;
        for (const auto& [prefix, f] : forms)
            if (path.rfind(prefix, 0) == 0)
                form = f;
        // The window marks a key in every menu caption ("&").
        std::u16string shown = GetComponentPropValue(path, host::THostObject(form));
        std::erase(shown, u'&');
        EXPECT_EQ(shown, static_cast<TXMLTreeItem*>(n)->GetText()) << path;
        EXPECT_NE(enu.GetItem_F(path), nullptr) << path;
        EXPECT_NE(enu.GetItemValue_(path), static_cast<TXMLTreeItem*>(n)->GetText()) << path;
        ++count;
    });
    EXPECT_GT(count, 10);
    // Every text built in code has its English translation.
    ASSERT_FALSE(ProgramStringTable().empty());
    for (const auto& [id, text] : ProgramStringTable()) {
        const std::string path = "resourcestring." + std::to_string(id);
        EXPECT_NE(enu.GetItem_F(path), nullptr) << path;
        const bool russian = std::any_of(text.begin(), text.end(),
                                         [](char16_t c) { return c >= 0x400 && c < 0x500; });
        if (russian) { // a few defaults ("Language", "bytes") are English already
            EXPECT_NE(enu.GetItemValue_(path), text) << path;
        }
    }
}

TEST(StartUpDialog, ChoosesTheDefaultAnotherOrAnEmptyProject) {
    TfStartUp d("ftp://anna:secret@host/packs", {"/home/a/packs", "/srv/b"});
    EXPECT_EQ(d.windowTitle(), "Welcome to GlotrixEd Editor");
    EXPECT_EQ(d.findChild<QLineEdit*>("edtDefault")->text(), "ftp://anna@host/packs");
    EXPECT_EQ(d.Choice(), "ftp://anna:secret@host/packs");
    d.findChild<QRadioButton*>("rbtnOther")->setChecked(true);
    EXPECT_EQ(d.Choice(), "/home/a/packs");
    d.findChild<QComboBox*>("cbxOther")->setEditText("/typed/folder");
    EXPECT_EQ(d.Choice(), "/typed/folder");
    d.findChild<QRadioButton*>("rbtnEmpty")->setChecked(true);
    EXPECT_EQ(d.Choice(), "");
}

TEST_F(MainWindow, SettingsMenusKeepTheirStates) {
    {
        TfMain w;
        EXPECT_TRUE(Action(w, "miBufHTML")->isChecked()); // the defaults
        EXPECT_TRUE(Action(w, "miDisableVarTextDeletion")->isChecked());
        EXPECT_FALSE(Action(w, "miCNWizard")->isEnabled());
        Action(w, "miBufPHP")->trigger(); // a radio group writes all its states
        Action(w, "miDisableVarTextDeletion")->trigger();
        Action(w, "miStatusBar")->trigger();
        EXPECT_FALSE(w.findChild<QToolBar*>("pnlStatus")->isVisibleTo(&w));
    }
    const std::string ini = MainIniFileName();
    EXPECT_EQ(ReadStr("settings", "fMain.miBufPHP.Checked", "", ini), "true");
    EXPECT_EQ(ReadStr("settings", "fMain.miBufHTML.Checked", "", ini), "false");
    EXPECT_EQ(ReadStr("settings", "fMain.miBufStd.Checked", "", ini), "false");
    EXPECT_EQ(ReadStr("settings", "fMain.miDisableVarTextDeletion.Checked", "", ini), "false");
    EXPECT_EQ(ReadStr("positions", "fMain.miStatusBar.Checked", "", ini), "false");
    TfMain again;
    EXPECT_TRUE(Action(again, "miBufPHP")->isChecked());
    EXPECT_FALSE(Action(again, "miBufHTML")->isChecked());
    EXPECT_FALSE(Action(again, "miStatusBar")->isChecked());
}

TEST_F(MainWindow, ModalModeOkSavesAndCancelDoesNot) {
    TfMain w;
    w.OpenWorkingFolder(Work);
    w.SetModalMode(true);
    EXPECT_TRUE(w.findChild<QWidget*>("pnlModalBottom")->isVisibleTo(&w));
    EXPECT_FALSE(w.menuBar()->isVisibleTo(&w));
    static_cast<TXMLTreeItem*>(w.LangPacks()->Set().GetPack(0)->AddGlobalItem("a"))
        ->SetText(u"from the IDE");
    w.findChild<QPushButton*>("btnOk")->click();
    EXPECT_FALSE(w.findChild<QWidget*>("pnlModalBottom")->isVisibleTo(&w));
    EXPECT_EQ(w.LangPacks()->WorkDir(), ""); // closed without a question
    TXMLTreeItem back;
    back.OpenFromFile(Work + "/ENU.lng");
    EXPECT_EQ(back.GetItemValue_("a"), u"from the IDE");

    w.OpenWorkingFolder(Work);
    w.SetModalMode(true);
    static_cast<TXMLTreeItem*>(w.LangPacks()->Set().GetPack(0)->AddGlobalItem("a"))
        ->SetText(u"dropped");
    w.findChild<QPushButton*>("btnCancel")->click();
    EXPECT_EQ(w.LangPacks()->WorkDir(), "");
    back.OpenFromFile(Work + "/ENU.lng");
    EXPECT_EQ(back.GetItemValue_("a"), u"from the IDE");
    EXPECT_TRUE(UI.Questions().empty());
}

// Ok of the modal mode whose save the user stops (a text the encoding
// cannot store) keeps the set and the mode: nothing typed is dropped.
TEST_F(MainWindow, ModalOkWhoseSaveIsStoppedKeepsTheSet) {
    TfMain w;
    w.OpenWorkingFolder(Work);
    w.SetModalMode(true);
    TXMLTreeItem* enu = w.LangPacks()->Set().GetPack(0); // ANSI
    static_cast<TXMLTreeItem*>(enu->AddGlobalItem("a"))->SetText(u"ça");
    UI.Expect(host::TMsgResult::Cancel);
    w.FinishModal(true);
    EXPECT_EQ(w.LangPacks()->WorkDir(), Work);
    EXPECT_TRUE(enu->IsModified());
    EXPECT_TRUE(w.findChild<QWidget*>("pnlModalBottom")->isVisibleTo(&w));
    UI.Expect(host::TMsgResult::Yes); // converted to UTF8, saved and written back
    w.FinishModal(true);
    EXPECT_TRUE(w.LangPacks()->WorkDir().empty());
    TXMLTreeItem sent;
    sent.OpenFromFile(Work + "/ENU.lng");
    EXPECT_EQ(sent.GetItemValue_("a"), u"ça");
}

TEST_F(MainWindow, TakingTheSetOver) {
    WriteStr("access", "used", "true", Work + "/share.ini");
    WriteStr("access", "usedby", "someone", Work + "/share.ini");
    TfMain w;
    UI.Expect(host::TMsgResult::Ignore);
    w.OpenWorkingFolder(Work);
    EXPECT_FALSE(PackAccessGranted());
    // The window says that the set is open without its lock, until taken over.
    EXPECT_TRUE(w.windowTitle().contains(QString::fromUtf8("без блокировки")))
        << w.windowTitle().toStdString();
    Action(w, "miSetAsEditor")->trigger();
    EXPECT_TRUE(PackAccessGranted());
    EXPECT_FALSE(w.windowTitle().contains(QString::fromUtf8("без блокировки")));
    EXPECT_EQ(ReadStr("access", "usedby", "", Work + "/share.ini"), GetUserGUID());
}

TEST(Splash, ShowsWhileActionsRun) {
    StartUp().SplashEnabled = true;
    TfSplash splash;
    EXPECT_EQ(splash.size(), QSize(454, 276));
    EXPECT_FALSE(
        splash.findChild<QLabel*>("imgSplash")->pixmap().isNull()); // the picture is built in
    EXPECT_EQ(splash.ActionLabel(), QString::fromUtf8("Действие:"));
    ProgressManager().BeginAction("");
    EXPECT_TRUE(splash.isVisible());
    ProgressManager().BeginAction("Загрузка");
    ProgressManager().WorkBegin(&splash, 0, 0);
    ProgressManager().Work(&splash, 0, 300);
    EXPECT_EQ(splash.ActionLabel(), QString::fromUtf8("Загрузка (300 bytes)"));
    ProgressManager().EndAction();
    ProgressManager().EndAction();
    EXPECT_FALSE(splash.isVisible());

    StartUp().SplashEnabled = false; // -s0
    ProgressManager().BeginAction("x");
    EXPECT_FALSE(splash.isVisible());
    ProgressManager().EndAction();
    StartUp().SplashEnabled = true;
}

// A real question (Qt's message box) during a long action: the splash,
// which stays on top, steps aside while it is open and comes back after it.
TEST(Splash, NeverCoversAQuestion) {
    StartUp().SplashEnabled = true;
    TfSplash splash;
    ProgressManager().BeginAction("Загрузка");
    ASSERT_TRUE(splash.isVisible());
    bool hiddenWhileAsked = false;
    bool boxSeen = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        boxSeen = box != nullptr;
        hiddenWhileAsked = !splash.isVisible();
        if (box)
            box->close();
    });
    host::TQtHostUI real;
    real.Ask(host::TMsgKind::Warning, "?", host::TMsgButtons::OK);
    EXPECT_TRUE(boxSeen);
    EXPECT_TRUE(hiddenWhileAsked);
    EXPECT_TRUE(splash.isVisible()); // the action still runs
    ProgressManager().EndAction();
    EXPECT_FALSE(splash.isVisible());
}

// The first panels working together: the browser shows the union of the
// ticked packs, the name field and the value panel follow its selection, and
// typing a text changes the pack.
TEST_F(MainWindow, PanelsWorkTogether) {
    Dir.Write("work/DEU.lng", "<SYSTEM>\r  <ENCODING>UTF8</ENCODING>\r</SYSTEM>\r<a>eins</a>\r"
                              "<f>\r  <onlyDe>nur</onlyDe>\r</f>\r");
    TfMain w;
    w.OpenWorkingFolder(Work);
    TfrBrowser& browser = *w.Browser();
    EXPECT_TRUE(browser.VarExists("a"));
    EXPECT_TRUE(browser.VarExists("f_onlyDe"));
    EXPECT_FALSE(browser.VarExists("SYSTEM_ENCODING")); // not a text to translate
    EXPECT_EQ(browser.GetVarKind("f"), 0);
    EXPECT_EQ(browser.GetVarKind("a"), 1);
    EXPECT_EQ(browser.GetVarKind("nope"), 2);

    browser.SelectVar("A"); // ignoring case, as names compare
    EXPECT_EQ(w.NameEditor()->GetVarName(), "a");
    EXPECT_EQ(w.VarMemo()->GetVarPath(), "a");
    ASSERT_NE(w.VarMemo()->Editor(0), nullptr);
    ASSERT_NE(w.VarMemo()->Editor(2), nullptr);
    QPlainTextEdit* deu = w.VarMemo()->Editor(0)->Memo();
    QPlainTextEdit* rus = w.VarMemo()->Editor(2)->Memo();
    EXPECT_EQ(deu->toPlainText(), "eins");
    EXPECT_EQ(rus->toPlainText(), QString::fromUtf8("один"));
    rus->setPlainText(QString::fromUtf8("первый\nвторой"));
    EXPECT_EQ(w.LangPacks()->Set().GetPack(2)->GetItemValue_("a"), u"первый\r\nвторой");
    EXPECT_TRUE(w.LangPacks()->Set().AnyPackModified());

    // Typing an existing path in the name field selects it.
    auto* name = w.findChild<QComboBox*>("edtVarName");
    name->clearEditText();
    QTest::keyClicks(name, "f_onlyDe");
    name->hidePopup(); // '_' opened the list of f
    EXPECT_EQ(browser.GetSelectedVar(), "f_onlyDe");
    EXPECT_FALSE(w.VarMemo()->Editor(1)->IsExpanded()); // ENU lacks it
    EXPECT_FALSE(w.VarMemo()->Editor(1)->Check()->isChecked());

    UI.Expect(host::TMsgResult::Ok);
    Action(w, "N7")->trigger();
    EXPECT_EQ(
        UI.Questions().back().Text,
        QString::fromUtf8("Всего %1 переменных для редактирования").arg(browser.GetVarCount()));
    EXPECT_EQ(browser.GetVarCount(), 3); // a, f, f_onlyDe

    // Unticking DEU takes its only variable out of the browser.
    w.findChild<QCheckBox*>("chkPack0")->setChecked(false);
    EXPECT_FALSE(browser.VarExists("f_onlyDe"));
    browser.SelectVar("a");
    EXPECT_TRUE(w.VarMemo()->Editor(0)->isHidden());
    EXPECT_FALSE(w.VarMemo()->Editor(1)->isHidden());
}

TEST(AboutBox, ProductVersionAndPicture) {
    TfAbout box;
    EXPECT_EQ(box.findChild<QLabel*>("lblProduct")->text(), "Glotrix");
    EXPECT_EQ(box.findChild<QLabel*>("lblVersion")->text(), "Version 1.3 (Build 2480)");
    EXPECT_FALSE(box.findChild<QLabel*>("imgAbout")->pixmap().isNull());
    EXPECT_EQ(box.findChild<QPushButton*>("btnClose")->text(), QString::fromUtf8("Закрыть"));
}

TEST_F(MainWindow, ToolBarsAndTheClipboardPanel) {
    TfMain w;
    w.show();
    w.OpenWorkingFolder(Work);
    EXPECT_TRUE(w.findChild<QToolBar*>("tBarHotKeys")->isVisible());
    EXPECT_FALSE(w.findChild<QToolBar*>("tbarNet")->isVisible()); // a local folder
    EXPECT_TRUE(Action(w, "tbtnSaveAll")->isEnabled());
    Action(w, "miStandartBar")->trigger();
    EXPECT_FALSE(w.findChild<QToolBar*>("tBarHotKeys")->isVisible());
    EXPECT_EQ(ReadStr("positions", "fMain.miStandartBar.Checked", "", MainIniFileName()), "false");

    QGuiApplication::clipboard()->setText("fMain_Caption");
    w.ShowClipboardHint();
    EXPECT_EQ(w.findChild<QLineEdit*>("edtBufHint")->text(), "fMain_Caption");

    // A tool bar button runs its command.
    static_cast<TXMLTreeItem*>(w.LangPacks()->Set().GetPack(0)->AddGlobalItem("a"))->SetText(u"tb");
    Action(w, "tbtnSaveAll")->trigger();
    TXMLTreeItem back;
    back.OpenFromFile(Work + "/ENU.lng");
    EXPECT_EQ(back.GetItemValue_("a"), u"tb");
}

TEST(IDERequests, SharedTextAndFolderRules) {
    struct TCase {
        std::string text, folder, item;
    } cases[] = {
        {"C:\\Packs\\RUS.lng\rfMain_btnOK_Caption", "C:\\Packs", "fMain_btnOK_Caption"},
        {"/srv/packs/\r", "/srv/packs", ""},
        {"\rfMain_x", "", "fMain_x"},
        {"/srv/packs", "", ""}, // no carriage return: nothing to open
    };
    for (const auto& c : cases) {
        const TIDERequest r = ParseIDERequestText(c.text);
        EXPECT_EQ(r.Folder, c.folder) << c.text;
        EXPECT_EQ(r.StartItem, c.item) << c.text;
    }
    EXPECT_EQ(ReduceRequestedFolder("C:\\"), "C:");
}

TEST_F(MainWindow, AnIDERequestOpensAndSelects) {
    TfMain w;
    w.HandleIDERequest(3, 4242, Work + "/RUS.lng\ra");
    EXPECT_EQ(w.LangPacks()->WorkDir(), Work);
    EXPECT_EQ(StartUp().IDEWindow, 4242);
    EXPECT_EQ(w.Browser()->GetSelectedVar(), "a");
    EXPECT_TRUE(w.findChild<QWidget*>("pnlModalBottom")->isVisibleTo(&w));
    w.FinishModal(false);
    StartUp() = TStartUpState{};
}

TEST_F(MainWindow, WindowPositionsAreKept) {
    WriteInt("positions", "fMain.Width", 900, MainIniFileName());
    WriteInt("positions", "fMain.Height", 600, MainIniFileName());
    WriteInt("positions", "fMain.pnlLeft.Width", 260, MainIniFileName());
    {
        TfMain w;
        w.show();
        EXPECT_EQ(w.width(), 900);
        // The splitter's handle takes a pixel or two from the stored width.
        EXPECT_NEAR(w.findChild<QSplitter*>("splMain")->sizes().value(0), 260, 3);
        w.findChild<QSplitter*>("splMain")->setSizes({300, 600});
    }
    EXPECT_NEAR(ReadInt("positions", "fMain.pnlLeft.Width", 0, MainIniFileName()), 300, 3);
    EXPECT_GT(ReadInt("positions", "fMain.frLangPacks.Height", 0, MainIniFileName()), 0);
}

TEST_F(MainWindow, ToolBarRowsAndPanelWidthsAreKept) {
    const std::string ini = MainIniFileName();
    // The network bar (hidden without a network folder) first in a row of its
    // own, the others below it.
    WriteInt("positions", "fMain.tbarNet.Top", 0, ini);
    WriteInt("positions", "fMain.tBarHotKeys.Top", 40, ini);
    WriteInt("positions", "fMain.pnlStatus.Top", 40, ini);
    WriteInt("positions", "fMain.pnlStatus.Left", 500, ini);
    WriteInt("positions", "fMain.pnlBufHint.Top", 40, ini);
    WriteInt("positions", "fMain.pnlBufHint.Width", 100, ini); // below the least width
    WriteInt("positions", "fMain.Width", 1200, ini);
    {
        TfMain w;
        w.show();
        QApplication::processEvents();
        auto* keys = w.findChild<QToolBar*>("tBarHotKeys");
        auto* status = w.findChild<QToolBar*>("pnlStatus");
        auto* buf = w.findChild<QToolBar*>("pnlBufHint");
        EXPECT_TRUE(w.toolBarBreak(keys)); // a new row starts with the standard buttons
        EXPECT_LT(keys->x(), buf->x());
        EXPECT_LT(buf->x(), status->x());
        EXPECT_EQ(buf->width(), 150);
        EXPECT_EQ(status->width(), 267);

        // Dragging the status panel's right edge.
        auto mouse = [status](QEvent::Type type, int x, Qt::MouseButton button,
                              Qt::MouseButtons buttons) {
            const QPointF at(x, status->height() / 2);
            QMouseEvent e(type, at, status->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(status, &e);
        };
        const int edge = status->width() - 1;
        mouse(QEvent::MouseButtonPress, 100, Qt::LeftButton, Qt::LeftButton); // not the edge
        mouse(QEvent::MouseMove, 200, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, 200, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        EXPECT_EQ(status->width(), 267);
        mouse(QEvent::MouseButtonPress, edge, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, 100, Qt::NoButton, Qt::LeftButton); // below the least: ignored
        QApplication::processEvents();
        EXPECT_EQ(status->width(), 267);
        mouse(QEvent::MouseMove, 210, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, 210, Qt::LeftButton, Qt::NoButton);
        mouse(QEvent::MouseMove, 180, Qt::NoButton, Qt::NoButton); // no longer dragging
        QApplication::processEvents();
        EXPECT_EQ(status->width(), 210);
    }
    EXPECT_EQ(ReadInt("positions", "fMain.pnlStatus.Width", 0, ini), 210);
    EXPECT_EQ(ReadInt("positions", "fMain.pnlBufHint.Width", 0, ini), 150);
    EXPECT_GT(ReadInt("positions", "fMain.tBarHotKeys.Top", 0, ini),
              ReadInt("positions", "fMain.tbarNet.Top", 0, ini));
}

// Real processes on one program folder: a second start hands its folder to
// the running editor and ends; an editor that is killed frees the program
// folder for the next start.
TEST_F(MainWindow, OneEditorPerProgramFolder) {
    Dir.Write("other/RUS.lng", test::kRus);
    const std::string other = Dir.File("other");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LX_BUS_DIR", QString::fromStdString(Dir.File("bus")));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    auto start = [&](QProcess& p, const std::string& folder) {
        p.setProcessEnvironment(env);
        p.start(GLOTRIXED_PATH, {QString::fromStdString("-p" + folder), "-s0"});
        return p.waitForStarted();
    };
    // Waits (with a safety limit) until the condition holds.
    auto eventually = [](const std::function<bool()>& holds) {
        for (int i = 0; i < 600 && !holds(); ++i)
            QTest::qWait(50);
        return holds();
    };
    auto used = [](const std::string& folder) {
        return ReadStr("access", "used", "false", folder + "/share.ini") == "true";
    };

    QProcess first;
    ASSERT_TRUE(start(first, Work));
    ASSERT_TRUE(eventually([&] { return used(Work); }));

    QProcess second;
    ASSERT_TRUE(start(second, other));
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    // The running editor opened the folder; the first one was closed properly.
    EXPECT_TRUE(eventually([&] { return used(other) && !used(Work); }));
    EXPECT_EQ(first.state(), QProcess::Running);

    // A crash: the system frees the program folder's lock with the process.
    {
        TInstanceLock held;
        EXPECT_FALSE(held.Acquire());
        EXPECT_EQ(held.Holder(), first.processId());
    }
    first.kill();
    ASSERT_TRUE(first.waitForFinished(30000));
    {
        TInstanceLock free;
        EXPECT_TRUE(free.Acquire());
    }
    QProcess third;
    ASSERT_TRUE(start(third, other));
    EXPECT_TRUE(eventually([&] {
        return TempDir::Read(InstanceLockFileName()) == std::to_string(third.processId());
    }));
    EXPECT_EQ(third.state(), QProcess::Running);
    third.kill();
    third.waitForFinished(30000);
}

TEST(InstanceRequests, TravelWhole) {
    const TInstanceRequest r{true, "/a b/\xd0\xbf", "fMain_Caption", 4242, true};
    TInstanceRequest back;
    ASSERT_TRUE(DecodeInstanceRequest(EncodeInstanceRequest(r), back));
    EXPECT_TRUE(back.HasFolder);
    EXPECT_EQ(back.Folder, r.Folder);
    EXPECT_EQ(back.Item, r.Item);
    EXPECT_EQ(back.IDEWindow, 4242);
    EXPECT_TRUE(back.ListOnly);
    const std::string text = EncodeInstanceRequest({false, "", "", 0, false});
    EXPECT_FALSE(DecodeInstanceRequest(text.substr(0, text.size() - 1), back)); // incomplete
    EXPECT_FALSE(DecodeInstanceRequest("hello", back));
    std::string window = EncodeInstanceRequest({false, "", "", 12, false});
    window.replace(window.find("12"), 2, "1x");
    EXPECT_FALSE(DecodeInstanceRequest(window, back)); // not a number
}

// At the default 750 x 520 window every pack of the list shows, each with
// its font button and encoding box in sight; the action status is a
// labelled read-out, not an input field.
TEST_F(MainWindow, TheDefaultWindowShowsEveryPackAndItsControls) {
    Dir.Write("work/DEU.lng", "<SYSTEM>\r  <LCID>$0407</LCID>\r</SYSTEM>\r<a>eins</a>\r");
    Dir.Write("work/UKR.lng", "<SYSTEM>\r  <LCID>$0422</LCID>\r</SYSTEM>\r<a>один</a>\r");
    TfMain w;
    w.OpenWorkingFolder(Work);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.size(), QSize(750, 520));
    auto* scroll = w.findChild<QScrollArea*>("sbxPacks");
    ASSERT_NE(scroll, nullptr);
    const QRect view = scroll->viewport()->rect();
    for (int i = 0; i < 4; ++i) {
        for (const QString& name :
             {QStringLiteral("chkPack%1").arg(i), QStringLiteral("bbtnFont%1").arg(i),
              QStringLiteral("cbxCharset%1").arg(i)}) {
            auto* c = w.findChild<QWidget*>(name);
            ASSERT_NE(c, nullptr) << name.toStdString();
            EXPECT_TRUE(c->isVisible()) << name.toStdString();
            const QRect inView(c->mapTo(scroll->viewport(), QPoint(0, 0)), c->size());
            EXPECT_TRUE(view.contains(inView)) << name.toStdString();
        }
    }
    auto* tick = w.findChild<QCheckBox*>("chkPack0");
    // whole, where the row cuts it (the language's counts follow on a line of their own)
    EXPECT_EQ(tick->toolTip().section(QLatin1Char('\n'), 0, 0), "DEU - German (Germany)");
    auto* status = w.findChild<QLineEdit*>("edtStatus");
    EXPECT_FALSE(status->hasFrame());
    EXPECT_EQ(status->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(w.findChild<QLabel*>("lblActionStatus")->isVisible());
}

// Start-up: Qt's own options are not the editor's switches; the variable of
// -i is selected once the folder is open; a registration that cannot be
// written is said in a message box.
TEST_F(MainWindow, StartUpSwitchesAndRegistration) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.insert("LX_BUS_DIR", QString::fromStdString(Dir.File("bus")));
    QProcess editor;
    editor.setProcessEnvironment(env);
    editor.start(GLOTRIXED_PATH,
                 {QString::fromStdString("-p" + Work), "-platform", "offscreen", "-s0"});
    ASSERT_TRUE(editor.waitForStarted());
    for (int i = 0; i < 600 && ReadStr("main", "workdir", "", MainIniFileName()) != Work; ++i)
        QTest::qWait(50);
    EXPECT_EQ(ReadStr("main", "workdir", "", MainIniFileName()), Work); // not "latform"
    editor.kill();
    editor.waitForFinished(30000);

    TfMain w;
    w.OpenWorkingFolder(Work);
    w.SelectStartItem("a");
    EXPECT_EQ(w.Browser()->GetSelectedVar(), "a");

    Dir.Write("plain-file", "x");
    const std::string registry = std::getenv("LX_REGISTRY");
    setenv("LX_REGISTRY", Dir.File("plain-file/registry.ini").c_str(), 1);
    UI.Expect(host::TMsgResult::Ok);
    EXPECT_FALSE(RegisterEditor("/opt/GlotrixEd"));
    setenv("LX_REGISTRY", registry.c_str(), 1);
    ASSERT_EQ(UI.Questions().size(), 1u);
    EXPECT_EQ(UI.Questions()[0].Text, "Error creating system registry entry");
    EXPECT_TRUE(RegisterEditor("/opt/GlotrixEd"));
}

// Every command is reachable by keyboard: each menu and command has its key
// (mnemonic), the commands named here have shortcuts shown in their menus,
// F10 opens the menu bar, Delete in the browser deletes the variable.
TEST_F(MainWindow, EveryCommandByKeyboard) {
    TfMain w;
    w.OpenWorkingFolder(Work);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    std::vector<QAction*> all;
    std::function<void(const QList<QAction*>&, const QString&)> walk =
        [&](const QList<QAction*>& actions, const QString& where) {
            std::set<QChar> keys;
            for (QAction* a : actions) {
                if (a->isSeparator() || a->text().isEmpty())
                    continue;
                const auto at = a->text().indexOf(QLatin1Char('&'));
                EXPECT_GE(at, 0) << (where + " > " + a->text()).toStdString();
                if (at >= 0) {
                    EXPECT_TRUE(keys.insert(a->text()[at + 1].toLower()).second)
                        << (where + " > " + a->text()).toStdString(); // one key, one command
                }
                all.push_back(a);
                // The Go menu's packs have Ctrl+1 ... Ctrl+9 instead.
                if (a->menu() && a->menu()->objectName() != "miLanguage" &&
                    a->menu()->objectName() != "miGo")
                    walk(a->menu()->actions(), where + " > " + a->text());
            }
        };
    walk(w.menuBar()->actions(), "menu");
    EXPECT_GT(all.size(), 30u);
    for (const char* name : {"miNewPack", "miDeletePack", "miSaveAll", "miOptions", "miRefresh",
                             "miSynhronizePacks", "miDeleteItem", "miRenameItem", "miAddView",
                             "miFindView", "miDowloadFromServer", "miUploadToServer", "miExit"})
        EXPECT_FALSE(Action(w, name)->shortcut().isEmpty()) << name;
    EXPECT_EQ(Action(w, "miDeleteItem")->shortcut(), QKeySequence(Qt::Key_Delete));
    for (QAction* go : w.findChild<QMenu*>("miGo")->actions())
        EXPECT_TRUE(go->isSeparator() || !go->shortcut().isEmpty()) << go->text().toStdString();

    QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(w.SearchViewShown());
    QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
    EXPECT_FALSE(w.SearchViewShown());

    auto* tree = w.findChild<QTreeWidget*>("TreeView");
    ASSERT_NE(tree, nullptr);
    w.Browser()->SelectVar("a");
    tree->setFocus();
    UI.Expect(host::TMsgResult::Yes);
    QTest::keyClick(tree, Qt::Key_Delete);
    ASSERT_EQ(UI.Questions().size(), 1u);
    EXPECT_FALSE(w.Browser()->VarExists("a"));
    // Delete in a text field stays the field's.
    auto* name = w.findChild<QWidget*>("frVarNameEditor")->findChild<QComboBox*>();
    if (name && name->lineEdit()) {
        name->lineEdit()->setFocus();
        QTest::keyClick(name->lineEdit(), Qt::Key_Delete);
        EXPECT_EQ(UI.Questions().size(), 1u);
    }

    QTest::keyClick(&w, Qt::Key_F10);
    EXPECT_NE(w.menuBar()->activeAction(), nullptr);
}
