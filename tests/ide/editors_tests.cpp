// The component and property editors of the design package over the tests'
// host: the property localisation editor, the verbs, the pseudonym dialog,
// the rename steps, the shared-folder lock and the property filter.
#include "../editor/ModalDialog.h"
#include "ScriptedHostUI.h"
#include "TestHost.h"
#include "support/TempDir.h"

#include "engine/uIni.h"
#include "ide/uDsgProcInit.h"
#include "ide/uDsgVars.h"
#include "ide/uEditPseudonymDialog.h"
#include "ide/uLXEditors.h"
#include "ide/uLXPropEditor.h"
#include "ide/uLXPropFilter.h"
#include "platform/CodePage.h"
#include "platform/MessageBus.h"
#include "platform/Registry.h"
#include "platform/SharedBlock.h"
#include "runtime/uLexivane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>

using namespace lx;
using namespace lx::ide;
using host::TMsgButtons;
using host::TMsgKind;
using host::TMsgResult;
using lx::test::TModalScript;
using lx::test::TScriptedHostUI;
using lx::test::TTestIDE;
namespace fs = std::filesystem;

/// A frame class of the tests' programs: it owns its components like a form.
class TAddressFrame : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

namespace {

// One bus folder for the whole program (the hand-over to the editor).
class TBusEnvironment : public ::testing::Environment {
public:
    // Points LX_BUS_DIR at a "bus" folder inside this environment's own temporary folder, once for
    // the whole program, so every test that hands a variable to a separate editor process meets it
    // on the same message bus. The final argument of 1 replaces any value inherited from the
    // shell.
    void SetUp() override { setenv("LX_BUS_DIR", FDir.File("bus").c_str(), 1); }
    void TearDown() override {
        // Closes the bus singleton first and then removes the shared block named "LXParams", so
        // neither outlives the run and FDir can be deleted while nothing in the bus still uses it.
        platform::TMessageBus::Instance().Close();
        platform::TSharedBlock::Remove("LXParams");
    }

private:
    // FDir lives as long as the environment. gtest owns the environment once it is registered, so
    // the bus folder stays in place across all tests.
    lx::test::TempDir FDir;
};
// AddGlobalTestEnvironment takes ownership of the new object. The returned pointer is kept only so
// that registration happens during static initialisation, before main runs the tests.
[[maybe_unused]] auto* const gBus = ::testing::AddGlobalTestEnvironment(new TBusEnvironment);

// U builds a QString from UTF-8 bytes, so the Cyrillic captions and texts the tests expect compare
// as text with what the dialogs show.
QString U(const char* s) {
    return QString::fromUtf8(s);
}

// kUtf8 is the system block naming the encoding. Every pack file the tests write starts with it,
// and the pack content follows directly after it.
const std::string kUtf8 = "<SYSTEM><ENCODING>UTF8</ENCODING></SYSTEM>";

// Value loads the pack into a fresh tree and looks up a dotted path such as "fMain.btnOk.text". A
// missing item returns "<missing>" rather than a null, so a failed EXPECT_EQ prints a readable
// value instead of dereferencing nothing.
std::u16string Value(const std::string& file, const std::string& path) {
    TXMLTreeItem tree;
    LoadPackTree(tree, file);
    TTree* item = tree.GetItem_F(path);
    return item ? std::u16string(static_cast<TXMLTreeItem*>(item)->GetText()) : u"<missing>";
}

// Has does the same load as Value but reports only whether the item exists. Tests use it where a
// whole component item, not just one text, must be gone.
bool Has(const std::string& file, const std::string& path) {
    TXMLTreeItem tree;
    LoadPackTree(tree, file);
    return tree.GetItem_F(path) != nullptr;
}

// Each test gets a fresh temporary project containing the project file, an empty form, a lang
// folder and an IDE with the form open. On that form sit a TLXForm, a label, a button, a tab
// widget with two pages, and a frame holding a nested label. The pack path is set, but the pack
// file is written only by tests that need it.
class EditorsTest : public lx::test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Registering the frame class makes the host treat TAddressFrame as a frame. That is why
        // the nested label is reached as "fMain.frAddress.lblStreet" in the pack paths below.
        host::RegisterFrameClass(&TAddressFrame::staticMetaObject);
        fs::create_directories(Dir.File("ide/lib"));
        fs::create_directories(Dir.File("proj/lang"));
        // The project lists a single unit, fMain, pairing the form file with its source file.
        Dir.Write("proj/Demo.lxproj",
                  "[Project]\nProgram=demo\n[Units]\nfMain=fMain.ui;Main.cpp\n");
        // FormFile identifies the module both for FindModule here and for FireComponentRenamed in
        // the rename tests.
        FormFile = Dir.Write("proj/fMain.ui", "<ui version=\"4.0\"/>\n");
        Pack = Dir.File("proj/lang/RUS.lng");
        Folder = Dir.File("proj/lang/");
        // The package's language folder is set before the IDE and the design services are created,
        // so the editors load their captions from it.
        SetPackageLangDir(LX_IDE_LANG_DIR);
        Ide = std::make_unique<TTestIDE>(Dir.File("ide"));
        InstallDesignServices();
        InstallNameEditor();
        Ide->OpenForm(FormFile, "fMain");
        // Takes the first file editor of the opened module. The static_cast relies on the test IDE
        // creating TTestFormEditor for forms.
        Editor = static_cast<lx::test::TTestFormEditor*>(
            Ide->FindModule(FormFile)->GetModuleFileEditor(0));
        Form = Editor->Form.get();
        // The TLXForm is owned by the form and set to design mode, with no preview. It works alone
        // with RUS.lng as its pack, which is the setup that makes the pack-file verb open a
        // dialog.
        Lx = new TLXForm(Form);
        Lx->setObjectName("lxForm");
        Lx->SetDesigning(true);
        Lx->SetPreview(false);
        Lx->SetStatus(TXMLBaseClass::csWorkAlone);
        Lx->SetFileName(Pack);
        Hello = new QLabel("Hello", Form);
        Hello->setObjectName("lblHello");
        Ok = new QPushButton("OK", Form);
        Ok->setObjectName("btnOk");
        // Two pages give the tab collection nodes "0" and "1". The second page's caption,
        // "Advanced", is what the first test expects in the pack.
        Tabs = new QTabWidget(Form);
        Tabs->setObjectName("tabs");
        Tabs->addTab(new QWidget, "General");
        Tabs->addTab(new QWidget, "Advanced");
        Frame = new TAddressFrame(Form);
        Frame->setObjectName("frAddress");
        Street = new QLabel("Street", Frame);
        Street->setObjectName("lblStreet");
    }
    // Undoes SetUp in reverse order: the name editor, then the design services, then the IDE, all
    // before the temporary folder is removed.
    void TearDown() override {
        UninstallNameEditor();
        ResetDesignServices();
        Ide.reset();
        TempDirTest::TearDown();
    }

    // qobject_cast returns null when the shown dialog is not the property editor, so a wrongly
    // routed script fails on first use.
    static TfLXPropEdtor* PropEditor(QDialog* d) { return qobject_cast<TfLXPropEdtor*>(d); }

    // Selects the tree node of an object (by its path element) and nothing else.
    static void Select(TfLXPropEdtor* d, const QString& name) {
        // Clears the selection first, so each call leaves exactly one node selected. The match is
        // exact against column 0, and the first node found in iteration order wins. A name that
        // appears twice, such as a page index, therefore picks the earlier one.
        d->tvComponents->clearSelection();
        for (QTreeWidgetItemIterator it(d->tvComponents); *it; ++it)
            if ((*it)->text(0) == name) {
                (*it)->setSelected(true);
                return;
            }
        // ADD_FAILURE records the miss without returning early, so the rest of the script still
        // runs and the dialog still gets closed.
        ADD_FAILURE() << "no node " << name.toStdString();
    }
    static int Row(TfLXPropEdtor* d, const std::string& prop) {
        // Searches the frame's Rows data rather than the widget. The index it returns is used both
        // for IsRowChecked/CellText and for topLevelItem, so the two must be in the same order.
        const auto& rows = d->frLXPropEditor->Rows;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].PropName == prop)
                return static_cast<int>(i);
        ADD_FAILURE() << "no row " << prop;
        // Returns -1 on a miss so the caller's call fails visibly rather than hitting some other
        // row.
        return -1;
    }
    // A click on the row's check box, as the developer does it.
    static void ClickCheck(TfLXPropEdtor* d, int row) {
        QTreeWidget* list = d->frLXPropEditor->clbxVarList;
        // Takes the row's rectangle in viewport coordinates. An x of 5 pixels at the row's
        // vertical centre lands on the check indicator at its left edge, so the click goes through
        // the list's own check handling rather than a direct call to clbxVarListCheck.
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, r.center().y()));
    }
    // package.ini holds the per-pack review flags under "lpack_<language>" sections, as the keys
    // read below show.
    std::string Ini() const { return Dir.File("proj/lang/package.ini"); }
    // share.ini holds the [access] section with used, usedby and username, which marks who holds
    // the lang folder.
    std::string Share() const { return Dir.File("proj/lang/share.ini"); }

    std::string FormFile, Pack, Folder;
    std::unique_ptr<TTestIDE> Ide;
    lx::test::TTestFormEditor* Editor = nullptr;
    QWidget* Form = nullptr;
    TLXForm* Lx = nullptr;
    QLabel* Hello = nullptr;
    QPushButton* Ok = nullptr;
    QTabWidget* Tabs = nullptr;
    TAddressFrame* Frame = nullptr;
    QLabel* Street = nullptr;
};

TEST_F(EditorsTest, LocalisingPropertiesWritesThePackAndMarksTheNewVariablesForReview) {
    // The pack starts out with one translated variable, so btnOk's text counts as already
    // localised, and everything else checked here counts as new.
    Dir.Write("proj/lang/RUS.lng", kUtf8 + "<fMain><btnOk><text>Ок</text></btnOk></fMain>");
    TScriptedHostUI ui;
    TModalScript script;
    QStringList treeNodes;
    // The script runs while the modal editor is shown. Everything inside acts on the live dialog
    // before OK closes it and the results are saved.
    script.On("fLXPropEdtor", [&](QDialog* dlg) {
        TfLXPropEdtor* d = PropEditor(dlg);
        for (QTreeWidgetItemIterator it(d->tvComponents); *it; ++it)
            treeNodes << (*it)->text(0);
        // The property already in the pack shows checked, with its pack text.
        Select(d, "btnOk");
        const int okText = Row(d, "text");
        EXPECT_TRUE(d->frLXPropEditor->IsRowChecked(okText));
        EXPECT_EQ(d->frLXPropEditor->CellText(okText, clPackValue), U("Ок"));
        EXPECT_EQ(d->frLXPropEditor->CellText(okText, clDefValue), "OK");
        // Allowed properties first, one separator, then the others.
        const auto& rows = d->frLXPropEditor->Rows;
        // Finds the single separator row. The loop below then requires IsAllowedVarName to be true
        // exactly for rows before it and false for rows after it, using iterator order as
        // position.
        const auto sep = std::find_if(rows.begin(), rows.end(),
                                      [](const TVarListDataRec& r) { return r.IsSeparator(); });
        ASSERT_NE(sep, rows.end());
        for (auto r = rows.begin(); r != rows.end(); ++r)
            if (r != sep) {
                EXPECT_EQ(d->frLXPropEditor->IsAllowedVarName(r->PropName), r < sep) << r->PropName;
            }
        Select(d, "lblHello");
        ClickCheck(d, Row(d, "text"));
        EXPECT_TRUE(d->frLXPropEditor->IsRowChecked(Row(d, "text")));
        Select(d, "lblStreet");
        ClickCheck(d, Row(d, "text"));
        Select(d, "1"); // the second tab page of the tabs' collection
        // Checks the second page's text through the frame's own entry point rather than by a
        // click, because the page node has no widget row geometry set up by Select.
        d->frLXPropEditor->clbxVarListCheck(Row(d, "text"), true, 1);
        // A property outside the filter does not react.
        Select(d, "lblHello");
        const int notAllowed = Row(d, "styleSheet");
        // The styleSheet row lies after the separator. A check request on it must leave it
        // unchecked and show nothing.
        d->frLXPropEditor->clbxVarListCheck(notAllowed, true, -1);
        EXPECT_FALSE(d->frLXPropEditor->IsRowChecked(notAllowed));
        d->btnOk->click();
    });
    // The form component's editor has two verbs. Verb 0 opens the property editor as a modal
    // dialog, which the script above handles.
    TLexivaneEditor verbs(Lx, Editor);
    ASSERT_EQ(verbs.GetVerbCount(), 2);
    EXPECT_EQ(verbs.GetVerb(0), U("Локализовать свойства формы..."));
    verbs.ExecuteVerb(0);

    // The tree shows the form, the frame and its nested label, plus a "Tabs" collection node with
    // page indexes "0" and "1" under the tab widget. That is why the page text lives at
    // "fMain.tabs.Tabs.1.text".
    EXPECT_TRUE(treeNodes.contains("fMain") && treeNodes.contains("frAddress") &&
                treeNodes.contains("lblStreet") && treeNodes.contains("Tabs") &&
                treeNodes.contains("0") && treeNodes.contains("1"))
        << treeNodes.join(",").toStdString();
    EXPECT_EQ(Value(Pack, "fMain.btnOk.text"), u"Ок");
    EXPECT_EQ(Value(Pack, "fMain.lblHello.text"), u"Hello");
    EXPECT_EQ(Value(Pack, "fMain.frAddress.lblStreet.text"), u"Street");
    EXPECT_EQ(Value(Pack, "fMain.tabs.Tabs.1.text"), u"Advanced");
    // New variables are marked for review; the one the translators had is not.
    EXPECT_EQ(ReadStr("lpack_RUS", "needtochange_fMain_lblHello_text", "", Ini()), "true");
    EXPECT_EQ(ReadStr("lpack_RUS", "needtochange_fMain_frAddress_lblStreet_text", "", Ini()),
              "true");
    EXPECT_EQ(ReadStr("lpack_RUS", "needtochange_fMain_tabs_Tabs_1_text", "", Ini()), "true");
    // btnOk's text was in the pack before the dialog opened, so it gets no review flag and its key
    // reads as empty.
    EXPECT_EQ(ReadStr("lpack_RUS", "needtochange_fMain_btnOk_text", "", Ini()), "");
    // Unlike the review keys, this key keeps the dots of the component path, here
    // fMain.frAddress.lblStreet.
    EXPECT_EQ(ReadStr("lpack_RUS", "old_fMain.frAddress.lblStreet", "", Ini()), "old");
    // The folder was taken for the edit and given back.
    EXPECT_EQ(ReadStr("access", "used", "", Share()), "false");
    // A positive count shows that the designer was told the form changed after the pack was
    // written.
    EXPECT_GT(Editor->ModifiedMarks, 0);
    EXPECT_TRUE(ui.Questions().empty());
}

TEST_F(EditorsTest, OnlyNewComponentsAreThoseAddedSinceTheLastConfirmation) {
    TScriptedHostUI ui;
    {
        // The braces end this script before the helper below creates its own, so each dialog
        // opening is handled by exactly one script.
        TModalScript script;
        script.On("fLXPropEdtor", [](QDialog* d) { PropEditor(d)->btnOk->click(); });
        // The first run is confirmed with OK, which records every current component as seen.
        ASSERT_TRUE(CheckForNewComponents(Lx, nullptr, Editor));
    }
    auto nodesOfOnlyNew = [&] {
        QStringList nodes;
        TModalScript script;
        script.On("fLXPropEdtor", [&](QDialog* dlg) {
            TfLXPropEdtor* d = PropEditor(dlg);
            // setCurrentIndex alone does not emit activated, which Qt sends only for user choices.
            // So the signal is emitted by hand to make the dialog switch to "only new" mode.
            d->cbxSelection->setCurrentIndex(1);
            emit d->cbxSelection->activated(1);
            for (QTreeWidgetItemIterator it(d->tvComponents); *it; ++it)
                nodes << (*it)->text(0);
            d->btnCancel->click();
        });
        CheckForNewComponents(Lx, nullptr, Editor);
        return nodes;
    };
    // Directly after a confirmation, nothing is new, so the tree is empty.
    EXPECT_EQ(nodesOfOnlyNew(), QStringList());
    auto* added = new QLabel("Added", Frame);
    added->setObjectName("lblZip");
    // The new label shows up together with its owners, fMain and frAddress, so it can be reached
    // in the tree. The untouched siblings do not appear.
    EXPECT_EQ(nodesOfOnlyNew(), (QStringList{"fMain", "frAddress", "lblZip"}));
}

TEST_F(EditorsTest, UncheckingAsksOnlyForVariablesThatAreInThePack) {
    // Two variables in the pack: lblHello's text, which the test removes, and btnOk's text, which
    // keeps fMain in the tree.
    Dir.Write("proj/lang/RUS.lng", kUtf8 + "<fMain><lblHello><text>Привет</text></"
                                           "lblHello><btnOk><text>Ок</text></btnOk></fMain>");
    TScriptedHostUI ui;
    TModalScript script;
    script.On("fLXPropEdtor", [&](QDialog* dlg) {
        TfLXPropEdtor* d = PropEditor(dlg);
        TfrLXPropEditor* f = d->frLXPropEditor;
        Select(d, "lblHello");
        // Answers are queued before the call that asks. The No keeps the row checked. The Yes on
        // the next identical call unchecks it.
        ui.Expect(TMsgResult::No);
        f->clbxVarListCheck(Row(d, "text"), true, 0);
        EXPECT_TRUE(f->IsRowChecked(Row(d, "text")));
        ui.Expect(TMsgResult::Yes);
        f->clbxVarListCheck(Row(d, "text"), true, 0);
        EXPECT_FALSE(f->IsRowChecked(Row(d, "text")));
        // The emptied component item went with its last variable.
        EXPECT_EQ(f->Edited->GetItem_F("fMain.lblHello"), nullptr);
        EXPECT_NE(f->Edited->GetItem_F("fMain"), nullptr);
        // Checked only in this dialog: unchecked without a question.
        f->clbxVarListCheck(Row(d, "toolTip"), true, 1);
        EXPECT_TRUE(f->IsRowChecked(Row(d, "toolTip")));
        f->clbxVarListCheck(Row(d, "toolTip"), true, -1);
        EXPECT_FALSE(f->IsRowChecked(Row(d, "toolTip")));
        d->btnOk->click();
    });
    ASSERT_TRUE(CheckForNewComponents(Lx, nullptr, Editor));
    ASSERT_EQ(ui.Questions().size(), 2u);
    EXPECT_EQ(ui.Questions()[0].Text, U("Удалить переменную из языкового пакета?"));
    EXPECT_EQ(ui.Questions()[0].Buttons, TMsgButtons::YesNo);
    // After OK, the pack no longer has the lblHello item at all, and the other component's text is
    // kept as it was.
    EXPECT_FALSE(Has(Pack, "fMain.lblHello"));
    EXPECT_EQ(Value(Pack, "fMain.btnOk.text"), u"Ок");
}

TEST_F(EditorsTest, TheHeaderLabelsAndSortFollowDraggedColumns) {
    TScriptedHostUI ui;
    TModalScript script;
    script.On("fLXPropEdtor", [&](QDialog* dlg) {
        TfLXPropEdtor* d = PropEditor(dlg);
        TfrLXPropEditor* f = d->frLXPropEditor;
        QTreeWidget* list = f->clbxVarList;
        Select(d, "btnOk");
        // The type column dragged to the front: its label and its cells move.
        list->header()->moveSection(clPropType, 0);
        const auto map = f->ColumnMap();
        EXPECT_EQ(map[0], clPropType);
        EXPECT_EQ(map[1], clPropName);
        EXPECT_EQ(list->headerItem()->text(map[0]), U("Тип"));
        QTreeWidgetItem* first = list->topLevelItem(0);
        // Cells follow their column: the type column's cells hold "tk" kind names, and the check
        // box moves with the first visual column.
        EXPECT_TRUE(first->text(map[0]).startsWith("tk")) << first->text(map[0]).toStdString();
        EXPECT_NE(first->data(map[0], Qt::CheckStateRole), QVariant());
        // A click on the moved section sorts by the column it shows.
        list->header()->sectionClicked(list->header()->logicalIndex(1)); // property name
        EXPECT_EQ(f->SortColumn, clPropName);
        EXPECT_TRUE(f->SortDescending); // it was the sorted column: direction reversed
        EXPECT_EQ(list->header()->sortIndicatorSection(), clPropName);
        // lastAllowed ends as the index of the last row before the separator, or -1 if the first
        // row is the separator, in which case the order check below runs zero times.
        int lastAllowed = -1;
        for (int i = 0;
             i < static_cast<int>(f->Rows.size()) && !f->Rows[std::size_t(i)].IsSeparator(); ++i)
            lastAllowed = i;
        for (int i = 0; i < lastAllowed; ++i)
            EXPECT_GE(f->CellText(i, clPropName).toUpper(),
                      f->CellText(i + 1, clPropName).toUpper());
        d->btnCancel->click();
    });
    // Cancel closes the editor without saving, and the call reports false.
    EXPECT_FALSE(CheckForNewComponents(Lx, nullptr, Editor));
}

TEST_F(EditorsTest, ALockedFolderWarnsAndIgnoringItRefusesTheWrite) {
    // A lock held by another process, left in share.ini before any editor opens.
    Dir.Write("proj/lang/share.ini", "[access]\nused=true\nusedby=12345\nusername=Anna\n");
    TScriptedHostUI ui;
    ui.Expect(TMsgResult::Cancel);
    EXPECT_FALSE(CheckForNewComponents(Lx, nullptr, Editor));
    ASSERT_EQ(ui.Questions().size(), 1u);
    EXPECT_EQ(ui.Questions()[0].Kind, TMsgKind::Warning);
    // Cancel on the Cancel/Ignore warning stops before the editor opens, and the call returns
    // false.
    EXPECT_EQ(ui.Questions()[0].Buttons, TMsgButtons::CancelIgnore);

    // Forget clears the recorded questions, so the count below starts again from zero: the warning
    // answered Ignore, then the error answered Ok.
    ui.Forget();
    ui.Expect(TMsgResult::Ignore);
    ui.Expect(TMsgResult::Ok);
    TModalScript script;
    script.On("fLXPropEdtor", [&](QDialog* dlg) {
        TfLXPropEdtor* d = PropEditor(dlg);
        Select(d, "lblHello");
        d->frLXPropEditor->clbxVarListCheck(Row(d, "text"), true, 1);
        d->btnOk->click();
    });
    // The dialog still runs and is confirmed, and the call returns true, but the pack is not
    // written.
    EXPECT_TRUE(CheckForNewComponents(Lx, nullptr, Editor));
    ASSERT_EQ(ui.Questions().size(), 2u);
    EXPECT_EQ(ui.Questions()[1].Kind, TMsgKind::Error);
    EXPECT_EQ(ui.Questions()[1].Text, U("Папка языковых пакетов занята: изменения не сохранены."));
    // No pack file exists afterwards, which shows the write was refused rather than done partly.
    EXPECT_FALSE(fs::exists(Pack));
    // The other user's lock is left as it was.
    EXPECT_EQ(ReadStr("access", "usedby", "", Share()), "12345");
    EXPECT_EQ(ReadStr("access", "used", "", Share()), "true");
}

TEST_F(EditorsTest, AFormComponentWithoutPackFileAsksForOne) {
    // With no pack file set, the editor asks first. No leads to a warning, and the call returns
    // false.
    Lx->SetFileName("");
    TScriptedHostUI ui;
    ui.Expect(TMsgResult::No);
    ui.Expect(TMsgResult::Ok);
    EXPECT_FALSE(CheckForNewComponents(Lx, nullptr, Editor));
    ASSERT_EQ(ui.Questions().size(), 2u);
    EXPECT_EQ(ui.Questions()[0].Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(ui.Questions()[1].Kind, TMsgKind::Warning);

    // Yes and a chosen file: the file is set through the designer and used.
    ui.Forget();
    ui.Expect(TMsgResult::Yes);
    // Yes followed by a chosen path: the file name is set through the designer, as PropertySets
    // records, and the confirmed dialog then creates the pack.
    ui.ExpectPath(QString::fromStdString(Pack));
    TModalScript script;
    script.On("fLXPropEdtor", [](QDialog* d) { PropEditor(d)->btnOk->click(); });
    EXPECT_TRUE(CheckForNewComponents(Lx, nullptr, Editor));
    EXPECT_EQ(Lx->StoredFileName(), Pack);
    EXPECT_NE(
        std::find(Editor->PropertySets.begin(), Editor->PropertySets.end(), "lxForm.FileName"),
        Editor->PropertySets.end());
    EXPECT_TRUE(fs::exists(Pack));
}

TEST_F(EditorsTest, TheAddComponentVerbIsOfferedWhereALocalisedFormIsFoundUpTheOwners) {
    // Both labels get the verb. Street's form is found through its owners, the frame and then the
    // form, which carries a TLXForm.
    EXPECT_EQ(TLexivaneEditorForStdCtrls(Hello, Editor).GetVerbCount(), 1);
    EXPECT_EQ(TLexivaneEditorForStdCtrls(Street, Editor).GetVerbCount(), 1);
    EXPECT_EQ(TLexivaneEditorForStdCtrls(Hello, Editor).GetVerb(0),
              U("Добавить компонент в языковой пакет"));
    // Double-click keeps the designer's own behaviour.
    EXPECT_FALSE(TLexivaneEditorForStdCtrls(Hello, Editor).Edit());
    QWidget plain;
    plain.setObjectName("fPlain");
    auto* label = new QLabel("x", &plain);
    // A widget whose owners have no TLXForm and no designer gets no verbs.
    EXPECT_EQ(TLexivaneEditorForStdCtrls(label, nullptr).GetVerbCount(), 0);

    // The verb opens the editor with the widget selected.
    TScriptedHostUI ui;
    TModalScript script;
    script.On("fLXPropEdtor", [&](QDialog* dlg) {
        TfLXPropEdtor* d = PropEditor(dlg);
        // The verb opens the editor with only Street selected, so Row finds the text row of that
        // component without a Select call.
        const auto selected = d->SelectedObjects();
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_EQ(selected[0].Object(), Street);
        d->frLXPropEditor->clbxVarListCheck(Row(d, "text"), true, 1);
        d->btnOk->click();
    });
    TLexivaneEditorForStdCtrls(Street, Editor).ExecuteVerb(0);
    EXPECT_EQ(Value(Pack, "fMain.frAddress.lblStreet.text"), u"Street");
    EXPECT_GT(Editor->ModifiedMarks, 0);
}

const TVerb* FindVerb(const std::vector<TVerb>& verbs, const QString& start) {
    // Matches by caption prefix and returns the first hit. The pointer points into the caller's
    // vector, so that vector must be a named local and not a temporary.
    for (const TVerb& v : verbs)
        if (v.Caption.startsWith(start))
            return &v;
    ADD_FAILURE() << "no verb " << start.toStdString();
    return nullptr;
}

TEST_F(EditorsTest, TheLibrarysPropertyEditorsAreVerbsThatSetValuesThroughTheDesigner) {
    Dir.Write("proj/lang/ENU.lng", kUtf8);
    Dir.Write("proj/lang/RUS.lng", kUtf8);
    fs::create_directories(Dir.File("other"));
    auto* app = new TLXApp(Form);
    app->setObjectName("lxApp");
    app->SetDesigning(true);
    app->SetPackFolder(Folder);
    // Adds a pseudonym entry from btnOk to btnSave in the form's repository. The pseudonym verb
    // below lists it as "btnOk = btnSave".
    Lx->GetRepository().Update("btnOk", "btnSave");
    TScriptedHostUI ui;

    TLexivaneEditor appEditor(app, Editor);
    // The app editor reports one top-level verb, while Verbs() also returns submenus such as the
    // current pack list and the folder choice.
    ASSERT_EQ(appEditor.GetVerbCount(), 1);
    EXPECT_EQ(appEditor.GetVerb(0), U("Языки проекта..."));
    const std::vector<TVerb> appVerbs = appEditor.Verbs();
    const TVerb* packs = FindVerb(appVerbs, U("Текущий пакет"));
    ASSERT_TRUE(packs);
    ASSERT_EQ(packs->Children.size(), 2u);
    EXPECT_EQ(packs->Children[0].Caption, "ENU.lng");
    EXPECT_EQ(packs->Children[1].Caption, "RUS.lng");
    // Running a child verb sets the current pack through the designer. The last PropertySets entry
    // names the property that was changed.
    packs->Children[1].Run();
    EXPECT_EQ(app->GetCurrentPack(), "RUS.lng");
    EXPECT_EQ(Editor->PropertySets.back(), "lxApp.CurrentPack");
    const TVerb* folder = FindVerb(appVerbs, U("Папка языковых пакетов..."));
    ASSERT_TRUE(folder);
    // The folder verb takes its answer from the scripted path dialog. Its prompt is recorded as
    // the last question.
    ui.ExpectPath(QString::fromStdString(Dir.File("other")));
    folder->Run();
    EXPECT_EQ(app->GetPackFolder(), Dir.File("other"));
    EXPECT_EQ(Editor->PropertySets.back(), "lxApp.PackFolder");
    EXPECT_TRUE(ui.Questions().back().Text.startsWith(U("Выберите папку")));

    // The form component: its pack file (a dialog, since it works alone) and
    // its pseudonyms, shown and not editable.
    const std::vector<TVerb> formVerbs = TLexivaneEditor(Lx, Editor).Verbs();
    const TVerb* file = FindVerb(formVerbs, U("Файл пакета"));
    ASSERT_TRUE(file);
    // Enabled together with a non-empty Run shows the pack-file entry can be invoked for a form
    // that works alone.
    EXPECT_TRUE(file->Enabled && file->Run);
    const TVerb* pseudonyms = FindVerb(formVerbs, U("Псевдонимы"));
    ASSERT_TRUE(pseudonyms);
    ASSERT_EQ(pseudonyms->Children.size(), 1u);
    EXPECT_EQ(pseudonyms->Children[0].Caption, "btnOk = btnSave");
    // Pseudonym entries are listed for display only and are disabled.
    EXPECT_FALSE(pseudonyms->Children[0].Enabled);

    // The about box.
    TModalScript script;
    QStringList about;
    script.On("fLXAbout", [&](QDialog* d) {
        about << d->windowTitle();
        for (QLabel* l : d->findChildren<QLabel*>())
            about << l->text();
        // The about box is closed through its own button so that aboutVerb->Run returns.
        d->findChild<QPushButton*>("btnClose")->click();
    });
    const TVerb* aboutVerb = FindVerb(formVerbs, U("О компонентах..."));
    ASSERT_TRUE(aboutVerb);
    aboutVerb->Run();
    // The expected list is the window title followed by the label texts, in the order findChildren
    // returns them.
    EXPECT_EQ(about, (QStringList{U("О программе"), "Glotrix", "Version 1.3 (Build 2480)"}));
}

// --- the hand-over to the editor ----------------------------------------------------

// Waits (with a safety limit) while the event loop runs.
bool Eventually(const std::function<bool()>& holds) {
    // Polls up to 600 times at 50 ms each, so about 30 seconds. qWait keeps the event loop running
    // between checks, and the final call of holds decides the result.
    for (int i = 0; i < 600 && !holds(); ++i)
        QTest::qWait(50);
    return holds();
}

std::vector<std::int64_t> Editors() {
    // Every endpoint on the bus except this process's own handle, which leaves the editor
    // processes started by the hand-over.
    std::vector<std::int64_t> pids = platform::TMessageBus::Instance().Endpoints();
    std::erase(pids, platform::TMessageBus::Handle());
    return pids;
}

bool Drive(std::int64_t pid, const std::string& command) {
    std::int64_t result = 0;
    // Success needs both that Send succeeds and that the editor answers with 1. A process that
    // ignores the registered driver message therefore counts as failure.
    return platform::TMessageBus::Instance().Send(
               pid, platform::RegisterBusMessage("GlotrixEd-TestDriver"), 0, 0, command, &result) &&
           result == 1;
}

TEST_F(EditorsTest, EditItemHandsTheVariableToARealEditorAndShowsTheTranslatorsText) {
    Dir.Write("proj/lang/RUS.lng", kUtf8 + "<fMain><btnOk><text>Ок</text></btnOk></fMain>");
    // The user name in main.ini and the registry entry naming the driven editor's executable are
    // in place before the hand-over starts.
    WriteStr("user", "name", "Anna", Dir.File("main.ini"));
    platform::TRegistry().WriteString(platform::TRootKey::HKEY_LOCAL_MACHINE,
                                      "SOFTWARE\\GLOTRIX\\EDITOR", "exe", LX_DRIVEN_EDITOR);
    TScriptedHostUI ui;
    TModalScript script;
    std::string workdir, selected;
    QString packValue;
    script.On("fLXPropEdtor", [&](QDialog* dlg) {
        TfLXPropEdtor* d = PropEditor(dlg);
        Select(d, "lblHello");
        QTreeWidget* list = d->frLXPropEditor->clbxVarList;
        list->topLevelItem(Row(d, "text"))->setSelected(true);
        ASSERT_TRUE(d->frLXPropEditor->miEditItem->isEnabled() || d->frLXPropEditor->HandOver);
        // trigger returns only after the hand-over ends, so the cell read below already holds the
        // translator's text.
        d->frLXPropEditor->miEditItem->trigger(); // blocks until the editor is done
        packValue = d->frLXPropEditor->CellText(Row(d, "text"), clPackValue);
        EXPECT_TRUE(d->frLXPropEditor->IsRowChecked(Row(d, "text")));
        d->btnOk->click();
    });
    // The wait dialog is shown while the external editor runs. This script drives that editor from
    // inside it.
    script.On("fWait4Editor", [&](QDialog*) {
        std::int64_t editor = 0;
        ASSERT_TRUE(Eventually([&] {
            const auto pids = Editors();
            editor = pids.empty() ? 0 : pids.front();
            if (!editor)
                return false;
            // The state file is removed before each request, so an old file is never read as the
            // editor's answer.
            const std::string file = Dir.File("state");
            fs::remove(file);
            if (!Drive(editor, "state " + file))
                return false;
            std::istringstream lines(lx::test::TempDir::Read(file));
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("workdir=", 0) == 0)
                    workdir = line.substr(8);
                if (line.rfind("selected=", 0) == 0)
                    selected = line.substr(9);
            }
            // Polling continues until both fields have arrived, since the editor may answer before
            // it has loaded the pack.
            return !workdir.empty() && !selected.empty();
        }));
        // The pack was saved before the hand-over, and the folder given up.
        EXPECT_EQ(Value(Pack, "fMain.lblHello.text"), u"Hello");
        ASSERT_TRUE(Drive(editor, "settext 0 fMain_lblHello_text Привет от переводчика"));
        ASSERT_TRUE(Drive(editor, "click btnOk"));
    });
    ASSERT_TRUE(CheckForNewComponents(Lx, nullptr, Editor));
    EXPECT_EQ(fs::path(workdir), fs::path(Dir.File("proj/lang")));
    EXPECT_EQ(selected, "fMain_lblHello_text");
    EXPECT_EQ(packValue, U("Привет от переводчика"));
    // Confirming the editor afterwards keeps the translator's text.
    EXPECT_EQ(Value(Pack, "fMain.lblHello.text"), u"Привет от переводчика");
    EXPECT_EQ(Value(Pack, "fMain.btnOk.text"), u"Ок");
    // SIGKILL removes any editor processes still running, so later tests see no stray endpoints on
    // the bus.
    for (const std::int64_t pid : Editors())
        ::kill(static_cast<pid_t>(pid), SIGKILL);
}

// --- renaming -----------------------------------------------------------------------

class RenameTest : public EditorsTest {
protected:
    void SetUp() override {
        EditorsTest::SetUp();
        // Both packs hold btnOk and lblHello, so a rename touches two files.
        Dir.Write("proj/lang/RUS.lng",
                  kUtf8 + "<fMain><btnOk><text>Ок</text></btnOk><lblHello><text>Привет</text></"
                          "lblHello></fMain>");
        Dir.Write("proj/lang/ENU.lng",
                  kUtf8 + "<fMain><btnOk><text>OK</text></btnOk><lblHello><text>Hi</text></"
                          "lblHello></fMain>");
        // Flags ENU's btnOk text for review, so the rename test can check that the flag moves to
        // the new name.
        WriteStr("lpack_ENU", "needtochange_fMain_btnOk_text", "true", Ini());
    }
    void Rename(QObject* c, const std::string& to) {
        const std::string from = c->objectName().toStdString();
        // The object is renamed first, and the IDE's rename event is fired afterwards with both
        // names. This matches the designer having already applied the new name.
        c->setObjectName(QString::fromStdString(to));
        Ide->FireComponentRenamed(FormFile, c, from, to);
        // The rename steps are queued, so processEvents runs them before the caller checks
        // results.
        QCoreApplication::processEvents(); // the steps run once the designer's rename is done
    }
    std::string EnuPack() const { return Dir.File("proj/lang/ENU.lng"); }
};

TEST_F(RenameTest, NotUsingAPseudonymRenamesTheVariablesInEveryPackWithTheirFlags) {
    TScriptedHostUI ui;
    TModalScript script;
    script.On("fEditPseudonymDialog", [](QDialog* dlg) {
        auto* d = static_cast<TfEditPseudonymDialog*>(dlg);
        // The old name is offered first; the developer chooses no pseudonym.
        EXPECT_TRUE(d->rbtnUse->isChecked());
        // The caption is the new name and the class name separated by " : ".
        EXPECT_EQ(d->edtCaption->text(), "btnAccept : QPushButton");
        EXPECT_TRUE(d->pnlMessage->isVisible());
        d->rbtnDoNotUse->click();
        // Without a pseudonym, changing the data is the only choice, so it is selected and
        // disabled.
        EXPECT_TRUE(d->rbtnChangeData->isChecked());
        EXPECT_FALSE(d->rbtnChangeData->isEnabled());
        d->findChild<QPushButton*>("btnOk")->click();
    });
    Rename(Ok, "btnAccept");
    for (const std::string& pack : {Pack, EnuPack()}) {
        EXPECT_FALSE(Has(pack, "fMain.btnOk")) << pack;
        EXPECT_TRUE(Has(pack, "fMain.btnAccept.text")) << pack;
    }
    // The renamed variable keeps its ENU text, and its review flag is stored under the new key.
    EXPECT_EQ(Value(EnuPack(), "fMain.btnAccept.text"), u"OK");
    EXPECT_EQ(ReadStr("lpack_ENU", "needtochange_fMain_btnAccept_text", "", Ini()), "true");
    EXPECT_TRUE(Lx->GetRepository().Pseudonymes().empty());
    // The lock is given back after the packs are rewritten.
    EXPECT_EQ(ReadStr("access", "used", "", Share()), "false");
    EXPECT_TRUE(ui.Questions().empty());
}

TEST_F(RenameTest, RenameCasesThatLeaveThePacksAlone) {
    TScriptedHostUI ui;
    {
        SCOPED_TRACE("a component without localised properties just takes its name");
        // Tabs has no localised properties, so it is renamed with no dialog and no question.
        Rename(Tabs, "tabPages");
        EXPECT_TRUE(ui.Questions().empty());
    }
    {
        SCOPED_TRACE("a component with a pseudonym moves its pseudonym");
        // A pseudonym equal to the component's own name is enough for the rename to move the
        // pseudonym instead of touching the packs.
        Lx->GetRepository().Update("btnOk", "btnOk");
        Rename(Ok, "btnAccept");
        EXPECT_EQ(Lx->GetRepository().GetPseudonym("btnAccept"), "btnOk");
        EXPECT_EQ(Lx->GetRepository().GetPseudonym("btnOk"), "");
        EXPECT_EQ(Value(Pack, "fMain.btnOk.text"), u"Ок");
        // The moved pseudonym is written through the designer as the form's Pseudonymes property.
        EXPECT_EQ(Editor->PropertySets.back(), "lxForm.Pseudonymes");
    }
    {
        SCOPED_TRACE("choosing a pseudonym keeps the old name in the pack");
        TModalScript script;
        script.On("fEditPseudonymDialog", [](QDialog* dlg) {
            auto* d = static_cast<TfEditPseudonymDialog*>(dlg);
            // The dialog offers the old name as the pseudonym. Confirming it keeps the pack under
            // lblHello and maps lblGreeting to it.
            EXPECT_EQ(d->cbxPseudonymesList->currentText(), "lblHello");
            d->findChild<QPushButton*>("btnOk")->click();
        });
        Rename(Hello, "lblGreeting");
        EXPECT_EQ(Lx->GetRepository().GetPseudonym("lblGreeting"), "lblHello");
        EXPECT_EQ(Value(Pack, "fMain.lblHello.text"), u"Привет");
    }
}

TEST_F(RenameTest, AnotherLetterCaseCountsAsARename) {
    TScriptedHostUI ui;
    TModalScript script;
    script.On("fEditPseudonymDialog", [](QDialog* dlg) {
        auto* d = static_cast<TfEditPseudonymDialog*>(dlg);
        d->rbtnDoNotUse->click();
        d->findChild<QPushButton*>("btnOk")->click();
    });
    // Only the letter case differs, and it still goes through the rename dialog and rewrites the
    // packs.
    Rename(Ok, "btnOK");
    TXMLTreeItem tree;
    LoadPackTree(tree, EnuPack());
    ASSERT_NE(tree.GetItem_F("fMain.btnOK"), nullptr);
    // GetName is compared as well, so the stored element must carry the new case, not just be
    // found by the lookup.
    EXPECT_EQ(tree.GetItem_F("fMain.btnOK")->GetName(), "btnOK");
}

TEST_F(RenameTest, WhileTheEditorHoldsTheFolderTheOldNameBecomesThePseudonym) {
    // The folder is locked by another process while the rename happens.
    Dir.Write("proj/lang/share.ini", "[access]\nused=true\nusedby=12345\nusername=Anna\n");
    TScriptedHostUI ui;
    ui.Expect(TMsgResult::Ok);
    TModalScript script;
    script.On("fEditPseudonymDialog", [](QDialog* dlg) {
        auto* d = static_cast<TfEditPseudonymDialog*>(dlg);
        d->rbtnDoNotUse->click();
        d->findChild<QPushButton*>("btnOk")->click();
    });
    // With the packs locked, the old name is kept as a pseudonym even though the dialog chose
    // none. One message naming btnOk reports this.
    Rename(Ok, "btnAccept");
    // Nothing was lost: the texts stay, reached through the pseudonym.
    EXPECT_EQ(Value(EnuPack(), "fMain.btnOk.text"), u"OK");
    EXPECT_EQ(Lx->GetRepository().GetPseudonym("btnAccept"), "btnOk");
    ASSERT_EQ(ui.Questions().size(), 1u);
    EXPECT_TRUE(ui.Questions()[0].Text.contains("btnOk"));
    // The other process's lock entry is left as it was.
    EXPECT_EQ(ReadStr("access", "usedby", "", Share()), "12345");
}

// --- the pseudonym dialog -------------------------------------------------------------

TEST(PseudonymDialog, OpensWithTheChoicesTheComponentAllows) {
    TScriptedHostUI ui;
    QPushButton button;
    button.setObjectName("btnSave");
    // Each case gives the starting pseudonym, the offered list, the dialog actions, and the
    // expected output pseudonym and action.
    struct Case {
        const char* name;
        std::string pseudonym;
        std::vector<std::string> offered;
        std::function<void(TfEditPseudonymDialog*)> act;
        std::string expectPseudonym;
        TPseudonimAction expectAction;
    } cases[] = {
        {"with a pseudonym: it is selected; not using one offers all three choices",
         "save",
         {"cancel", "save"},
         [](TfEditPseudonymDialog* d) {
             EXPECT_TRUE(d->rbtnUse->isChecked());
             EXPECT_EQ(d->cbxPseudonymesList->currentText(), "save");
             EXPECT_FALSE(d->pnlMessage->isVisible());
             d->rbtnDoNotUse->click();
             EXPECT_TRUE(d->rbtnChangeData->isEnabled() && d->rbtnDeleteData->isEnabled() &&
                         d->rbtnNone->isEnabled());
             EXPECT_TRUE(d->rbtnChangeData->isChecked());
             d->rbtnDeleteData->click();
         },
         "",
         TPseudonimAction::paDeleteData},
        {"without a pseudonym: none and nothing to do; change and delete disabled",
         "",
         {"cancel"},
         [](TfEditPseudonymDialog* d) {
             EXPECT_TRUE(d->rbtnDoNotUse->isChecked());
             EXPECT_TRUE(d->rbtnNone->isChecked());
             EXPECT_FALSE(d->rbtnChangeData->isEnabled());
             EXPECT_FALSE(d->rbtnDeleteData->isEnabled());
             EXPECT_FALSE(d->cbxPseudonymesList->isEnabled());
         },
         "",
         TPseudonimAction::paNone},
        {"using a pseudonym with nothing selected gives none",
         "",
         {"cancel"},
         [](TfEditPseudonymDialog* d) { d->rbtnUse->click(); },
         "",
         TPseudonimAction::paNone},
        {"nothing offered: free text",
         "",
         {},
         [](TfEditPseudonymDialog* d) {
             EXPECT_FALSE(d->cbxUseOnlyAvailablePseudomumes->isChecked());
             d->rbtnUse->click();
             EXPECT_TRUE(d->cbxPseudonymesList->isEditable());
             d->cbxPseudonymesList->setEditText("btnStore");
         },
         "btnStore",
         TPseudonimAction::paNone},
    };
    // Every case starts from paChangeData, so any case expecting another action shows the dialog
    // wrote one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TModalScript script;
        script.On("fEditPseudonymDialog", [&](QDialog* dlg) {
            c.act(static_cast<TfEditPseudonymDialog*>(dlg));
            dlg->findChild<QPushButton*>("btnOk")->click();
        });
        std::string pseudonym = c.pseudonym;
        TPseudonimAction action = TPseudonimAction::paChangeData;
        // The single-object overload is used, and OK makes it return true.
        EXPECT_TRUE(EditPseudonymDlg(&button, pseudonym, c.offered, action));
        EXPECT_EQ(pseudonym, c.expectPseudonym);
        EXPECT_EQ(action, c.expectAction);
    }
    // Cancelling after a rename: false, an empty pseudonym, the action untouched.
    TModalScript script;
    script.On("fEditPseudonymDialog",
              [](QDialog* dlg) { dlg->findChild<QPushButton*>("btnCancel")->click(); });
    std::string pseudonym = "x";
    TPseudonimAction action = TPseudonimAction::paNone;
    // The rename overload also takes the old and new names. Cancel makes it return false and
    // empties the pseudonym, while the action keeps the paNone it was given.
    EXPECT_FALSE(EditPseudonymDlg("btnOld", "btnSave", &button, pseudonym, {"btnOld"}, action));
    EXPECT_EQ(pseudonym, "");
    EXPECT_EQ(action, TPseudonimAction::paNone);
}

// --- the filter dialog ------------------------------------------------------------------

TEST_F(EditorsTest, TheFilterScansTheFormsClassesAndTogglesNames) {
    const std::string cfg = GetCFGFileName();
    // The filter starts with text and toolTip allowed, and ends holding only styleSheet after the
    // toggles below.
    WriteStr("Filter", "props", "text,toolTip", cfg);
    TScriptedHostUI ui;
    TModalScript script;
    // The second function passed alongside the action reports the dialog as ready only when it is
    // not Busy.
    script.On(
        "fLXPropFilter",
        [&](QDialog* dlg) {
            auto* d = static_cast<TfLXPropFilter*>(dlg);
            QStringList classes;
            for (int i = 0; i < d->lbxClasses->count(); ++i)
                classes << d->lbxClasses->item(i)->text();
            EXPECT_TRUE(classes.contains("QLabel") && classes.contains("TAddressFrame") &&
                        classes.contains("TTabPages"))
                << classes.join(",").toStdString();
            // Only QLabel scanned: its text kinds with their check images.
            d->lbxClasses->clearSelection();
            d->lbxClasses->findItems("QLabel", Qt::MatchExactly)[0]->setSelected(true);
            // Scans only the selected QLabel class and groups its property names under their
            // type-kind nodes.
            d->Scan();
            QTreeWidgetItem* wide = d->tvProps->findItems("tkWString", Qt::MatchExactly).value(0);
            ASSERT_NE(wide, nullptr);
            QTreeWidgetItem* text = nullptr;
            QTreeWidgetItem* styleSheet = nullptr;
            for (int i = 0; i < wide->childCount(); ++i) {
                if (wide->child(i)->text(0) == "text")
                    text = wide->child(i);
                if (wide->child(i)->text(0) == "styleSheet")
                    styleSheet = wide->child(i);
            }
            ASSERT_TRUE(text && styleSheet);
            // Images 1 and 0 mark checked and unchecked names. The kind node shows 2 while only
            // some of its children are checked.
            EXPECT_EQ(TfLXPropFilter::NodeImage(text), 1);
            EXPECT_EQ(TfLXPropFilter::NodeImage(styleSheet), 0);
            EXPECT_EQ(TfLXPropFilter::NodeImage(wide), 2);
            d->ToggleNode(styleSheet);
            d->ToggleNode(text);
            EXPECT_EQ(TfLXPropFilter::NodeImage(styleSheet), 1);
            EXPECT_EQ(TfLXPropFilter::NodeImage(text), 0);
            // A partly checked kind node adds all its names. Toggling it once more removes them
            // all, including toolTip from the starting filter.
            d->ToggleNode(wide); // partly checked: all its names are added
            EXPECT_EQ(TfLXPropFilter::NodeImage(wide), 1);
            d->ToggleNode(wide); // all checked: all removed, toolTip too
            EXPECT_EQ(TfLXPropFilter::NodeImage(wide), 0);
            d->ToggleNode(styleSheet);
            // Escape during a scan of every class stops after the first one.
            d->lbxClasses->selectAll();
            // The Escape key press is posted before the scan starts, so it is handled during the
            // scan's own event processing.
            QCoreApplication::postEvent(d, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
            d->Scan();
            EXPECT_TRUE(d->Abort);
            EXPECT_TRUE(d->isVisible()) << "Escape aborted the scan, not the dialog";
            // Only the first class's scan finished, so the selection is left with that one class.
            EXPECT_EQ(d->lbxClasses->selectedItems().size(), 1);
            d->findChild<QPushButton*>("btnOk")->click();
        },
        [](QDialog* dlg) { return !static_cast<TfLXPropFilter*>(dlg)->Busy(); });
    ASSERT_TRUE(ShowFilterWindow(Form, cfg));
    // OK writes the filter back, and only styleSheet remains.
    EXPECT_EQ(ReadStr("Filter", "props", "", cfg), "styleSheet");
}

// A scan asked for while another one runs (the select-all timer firing inside
// a scan's event processing) is run once the current one stops; the tree then
// matches a clean scan of the same selection.
TEST_F(EditorsTest, AScanAskedForDuringAScanRunsAfterIt) {
    TScriptedHostUI ui;
    TModalScript script;
    script.On(
        "fLXPropFilter",
        [&](QDialog* dlg) {
            auto* d = static_cast<TfLXPropFilter*>(dlg);
            auto tree = [d] {
                QStringList rows;
                for (int k = 0; k < d->tvProps->topLevelItemCount(); ++k) {
                    const QTreeWidgetItem* kind = d->tvProps->topLevelItem(k);
                    for (int i = 0; i < kind->childCount(); ++i)
                        rows << kind->text(0) + "/" + kind->child(i)->text(0);
                }
                return rows;
            };
            // Two classes, so the first scan has work left when the second one runs.
            d->lbxClasses->clearSelection();
            // Two classes are selected, so the first scan still has a class left when the queued
            // scan is requested.
            d->lbxClasses->findItems("QLabel", Qt::MatchExactly)[0]->setSelected(true);
            d->lbxClasses->findItems("QPushButton", Qt::MatchExactly)[0]->setSelected(true);
            // The select-all timer comes due during the first class's event processing.
            d->tmrSelectAll->start();
            // Posting the timer event directly makes the select-all timer fire during the first
            // class's event processing, not at some later time.
            QCoreApplication::postEvent(d->tmrSelectAll,
                                        new QTimerEvent(d->tmrSelectAll->timerId()));
            d->Scan();
            EXPECT_FALSE(d->Scanning());
            EXPECT_FALSE(d->tmrSelectAll->isActive());
            // Once the scans stop, the timer is idle and every class is selected, as the queued
            // request asked.
            EXPECT_EQ(d->lbxClasses->selectedItems().size(), d->lbxClasses->count());
            const QStringList afterNested = tree();
            d->Scan();
            // A second, uninterrupted scan of the same selection gives an identical tree, so the
            // nested request left no duplicates or gaps.
            EXPECT_EQ(afterNested, tree());
            EXPECT_TRUE(d->lbxClasses->isEnabled() && d->tvProps->isEnabled());
            d->findChild<QPushButton*>("btnCancel")->click();
        },
        [](QDialog* dlg) { return !static_cast<TfLXPropFilter*>(dlg)->Busy(); });
    // Cancel closes the filter without saving, and the call returns false.
    EXPECT_FALSE(ShowFilterWindow(Form, GetCFGFileName()));
}

} // namespace

#include "editors_tests.moc"
