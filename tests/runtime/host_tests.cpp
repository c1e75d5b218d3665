// The host component model: components and owners, published properties with
// their kinds, reading and writing by description, and the collections over
// Qt's item widgets.
#include "runtime/host/uHost.h"
#include "runtime/uLexivane.h"
#include "test_objects.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace lx;
using namespace lx::host;
using lx::test::TAllKinds;

namespace {

// Creates a T as a Qt child of parent and names it, so the parent's destruction also frees it and
// callers never delete the result. The name goes through fromLatin1, so it is meant for plain
// ASCII names.
template <class T> T* Make(QWidget* parent, const char* name) {
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Keeps the input order, so comparing against an expected vector checks the order OwnedComponents
// returns as well as which objects it returns.
std::vector<std::string> Names(const std::vector<QObject*>& objects) {
    std::vector<std::string> r;
    for (QObject* o : objects)
        r.push_back(ComponentName(o));
    return r;
}

// Lists the names in the order PublishedProperties returns them, which the declaration-order
// checks rely on.
std::vector<std::string> PropNames(const THostObject& obj) {
    std::vector<std::string> r;
    for (const auto& p : PublishedProperties(obj))
        r.push_back(p.Name);
    return r;
}

// fMain
//   layMain (a layout, even though named)
//   grpOptions
//     btnOK
//     qt_spacer (Qt's own)
//     (unnamed container)
//       lblDeep
//   Frame11 (holds a form component)
//     lxFrame, btnInner
//   dlgAbout (a window of its own)
//     btnClose
//   mnuFile (a popup)
//     actOpen
//   BTNOK (same name as btnOK but for case)
struct TSampleForm {
    // Only the form is owned here; every other member is a raw pointer into its Qt child tree,
    // freed along with the form when the fixture goes out of scope.
    std::unique_ptr<QWidget> Form = std::make_unique<QWidget>();
    QGroupBox* Group;
    QPushButton* Ok;
    QLabel* Deep;
    Frame1* Frame;
    TLXForm* FrameForm;
    QPushButton* Inner;
    QDialog* Dialog;
    QPushButton* Close;
    QMenu* Menu;
    QAction* Open;

    // The creation order below sets Qt's child order, which the expected depth-first lists in
    // OwnedComponentsInDepthFirstChildOrder follow exactly.
    TSampleForm() {
        Form->setObjectName("fMain");
        // A layout is a QObject child of the form too. Naming it shows that a name alone does not
        // make a component.
        auto* layout = new QVBoxLayout(Form.get());
        layout->setObjectName("layMain");
        Group = Make<QGroupBox>(Form.get(), "grpOptions");
        layout->addWidget(Group);
        Ok = Make<QPushButton>(Group, "btnOK");
        // The pointer is not kept. The name's "qt_" prefix should keep this label out of every
        // owned-component list.
        Make<QLabel>(Group, "qt_spacer");
        // The label sits inside an unnamed QWidget, so owner lookup and search must both pass
        // through a container that is not itself a component.
        Deep = Make<QLabel>(new QWidget(Group), "lblDeep");
        // A Frame1 holding a TLXForm: IsFrame is expected to be true for it, so its children are
        // owned by the frame rather than by fMain.
        Frame = Make<Frame1>(Form.get(), "Frame11");
        FrameForm = Make<TLXForm>(Frame, "lxFrame");
        Inner = Make<QPushButton>(Frame, "btnInner");
        // A QDialog parented to the form is still a window of its own and is expected to count as
        // a form, owning btnClose.
        Dialog = new QDialog(Form.get());
        Dialog->setObjectName("dlgAbout");
        Close = Make<QPushButton>(Dialog, "btnClose");
        // The popup menu is a window but not a form, so the action created on it is still owned by
        // fMain.
        Menu = new QMenu(Form.get());
        Menu->setObjectName("mnuFile");
        Open = Menu->addAction("Open");
        Open->setObjectName("actOpen");
        // Differs from btnOK only by case and comes later in child order. A case-insensitive
        // lookup that takes the first match must therefore return btnOK for either spelling.
        Make<QPushButton>(Form.get(), "BTNOK");
    }
};

} // namespace

// --- components and owners -----------------------------------------------

TEST(HostComponents, OwnerIsTheNearestFormOrFrame) {
    TSampleForm f;
    EXPECT_TRUE(IsForm(f.Form.get()));
    EXPECT_TRUE(IsForm(f.Dialog));
    // The streamed text becomes the failure message, naming the rule being checked.
    EXPECT_FALSE(IsForm(f.Menu)) << "a popup is a window but not a form";
    EXPECT_FALSE(IsForm(f.Group));
    EXPECT_TRUE(IsFrame(f.Frame));
    EXPECT_FALSE(IsFrame(f.Group));
    EXPECT_FALSE(IsFrame(f.Form.get())) << "a form is not a frame";

    // Each object is paired with the nearest ancestor that is a form or frame. Group boxes,
    // unnamed containers and menus are passed over, and the top form has no owner (null).
    const struct {
        QObject* Obj;
        QObject* Owner;
    } cases[] = {{f.Ok, f.Form.get()},     // not the group box
                 {f.Deep, f.Form.get()},   // through an unnamed container
                 {f.Group, f.Form.get()},  // a container itself
                 {f.Frame, f.Form.get()},  // the frame itself belongs to the form
                 {f.Inner, f.Frame},       // inside the frame
                 {f.FrameForm, f.Frame},   // its form component too
                 {f.Close, f.Dialog},      // a window of its own
                 {f.Open, f.Form.get()},   // the menu is no owner
                 {f.Form.get(), nullptr}}; // the top
    // ComponentName in the message identifies which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(ComponentOwner(c.Obj), c.Owner) << ComponentName(c.Obj);
}

TEST(HostComponents, MainWindowAndRegisteredFrameClassesOwn) {
    // Registers the test frame classes, so a TFrame1 counts as a frame even with no form component
    // inside, while a plain named QWidget does not.
    test::RegisterTestFrames();
    QMainWindow wnd;
    wnd.setObjectName("fMainWnd");
    // The central widget stays unnamed, so it is neither a component nor listed, yet ownership
    // passes through it up to the main window.
    auto* central = new QWidget(&wnd);
    wnd.setCentralWidget(central);
    auto* panel = Make<QWidget>(central, "pnlPlain");
    auto* inPanel = Make<QLabel>(panel, "lblInPanel");
    auto* frame = Make<TFrame1>(central, "Frame21"); // no form component inside
    auto* inFrame = Make<QLabel>(frame, "lblInFrame");

    EXPECT_TRUE(IsForm(&wnd));
    EXPECT_FALSE(IsFrame(panel));
    EXPECT_TRUE(IsFrame(frame));
    EXPECT_EQ(ComponentOwner(inPanel), &wnd);
    EXPECT_EQ(ComponentOwner(inFrame), frame);
    EXPECT_EQ(ComponentOwner(frame), &wnd);
    // Frame21 itself is listed, but its label belongs to the frame and is absent. The panel's
    // label follows the panel because the walk is depth first.
    EXPECT_EQ(Names(OwnedComponents(&wnd)),
              (std::vector<std::string>{"pnlPlain", "lblInPanel", "Frame21"}));
}

TEST(HostComponents, WhatCountsAsAComponent) {
    TSampleForm f;
    QObject unnamed;
    QObject internal;
    internal.setObjectName("qt_internal");
    QObject almost;
    // By contrast, "qt_internal" above has the prefix and is expected not to be a component.
    almost.setObjectName("qtLabel"); // only the "qt_" prefix marks Qt's internals
    EXPECT_TRUE(IsComponent(f.Ok));
    EXPECT_TRUE(IsComponent(&almost));
    EXPECT_FALSE(IsComponent(&unnamed));
    EXPECT_FALSE(IsComponent(&internal));
    // The layout named layMain in the fixture is still rejected.
    EXPECT_FALSE(IsComponent(f.Form->layout())) << "a layout, even a named one";
    EXPECT_FALSE(IsComponent(nullptr));
}

TEST(HostComponents, OwnedComponentsInDepthFirstChildOrder) {
    TSampleForm f;
    // These mirror the fixture tree with layMain, qt_spacer and the unnamed container dropped. The
    // walk lists Frame11 and dlgAbout but does not descend into them.
    const std::vector<std::string> form{"grpOptions", "btnOK",   "lblDeep", "Frame11",
                                        "dlgAbout",   "mnuFile", "actOpen", "BTNOK"};
    EXPECT_EQ(Names(OwnedComponents(f.Form.get())), form)
        << "the frame's and the dialog's components are their own";
    EXPECT_EQ(Names(OwnedComponents(f.Frame)), (std::vector<std::string>{"lxFrame", "btnInner"}));
    EXPECT_EQ(Names(OwnedComponents(f.Dialog)), std::vector<std::string>{"btnClose"});
    // A null owner gives an empty list rather than failing.
    EXPECT_TRUE(OwnedComponents(nullptr).empty());
}

TEST(HostComponents, FindComponentIgnoresAsciiCaseAndTakesTheFirst) {
    TSampleForm f;
    const struct {
        QObject* Owner;
        const char* Name;
        QObject* Found;
    } cases[] = {{f.Form.get(), "btnOK", f.Ok},       {f.Form.get(), "BTNOK", f.Ok},
                 {f.Form.get(), "btnok", f.Ok},       {f.Form.get(), "LBLDEEP", f.Deep},
                 {f.Form.get(), "btnInner", nullptr}, // the frame's
                 {f.Frame, "BTNINNER", f.Inner},      {f.Form.get(), "btnO", nullptr},
                 {f.Form.get(), "", nullptr}};
    // The searched name in the message identifies the failing row.
    for (const auto& c : cases)
        EXPECT_EQ(FindComponent(c.Owner, c.Name), c.Found) << c.Name;

    // Below an object that owns nothing itself (a group box): the first of
    // that name below it, also when the form has another one before it, and
    // as it is after a rename.
    auto* box = Make<QGroupBox>(f.Form.get(), "grpMore");
    // A second lblDeep inside an unnamed child of the new box; it comes after fMain's own lblDeep
    // in child order.
    auto* second = Make<QLabel>(new QWidget(box), "lblDeep");
    const struct {
        QObject* Below;
        const char* Name;
        QObject* Found;
    } below[] = {{f.Group, "btnok", f.Ok},        {f.Group, "LBLDEEP", f.Deep},
                 {box, "lblDeep", second},        {box, "btnOK", nullptr},
                 {f.Group, "btnInner", nullptr},  {f.Group, "dlgAbout", nullptr},
                 {f.Group, "grpOptions", nullptr}};
    for (const auto& c : below)
        EXPECT_EQ(FindComponent(c.Below, c.Name), c.Found) << c.Name;
    // After the rename the old name no longer matches and the new one does, case-insensitively.
    // The name is therefore read from the object at each lookup.
    second->setObjectName("lblOther");
    EXPECT_EQ(FindComponent(box, "lblDeep"), nullptr);
    EXPECT_EQ(FindComponent(box, "LBLOTHER"), second);
    // From the form the first lblDeep in child order is still f.Deep, since grpOptions precedes
    // grpMore.
    EXPECT_EQ(FindComponent(f.Form.get(), "lblDeep"), f.Deep);
}

// --- published properties -----------------------------------------------

TEST(HostProperties, DeclarationOrderBaseFirstWithoutObjectName) {
    // The order is TAllKinds' own declaration order, base class first; objectName never appears.
    TAllKinds obj;
    const std::vector<std::string> expected{"Caption", "Text",  "Letter", "Bytes",   "Initial",
                                            "Count",   "Big",   "Ratio",  "Enabled", "Colour",
                                            "Options", "Lines", "Link",   "Fixed"};
    EXPECT_EQ(PropNames(THostObject(&obj)), expected);

    // A widget: QWidget's, then QAbstractButton's, then QPushButton's; the
    // collections after all of them.
    QTabWidget tabs;
    // The tab widget is here only to show that collection properties come last.
    QPushButton button;
    const auto b = PropNames(THostObject(&button));
    // std::find yields end() for a missing name, so pos returns b.size(). The check on autoDefault
    // therefore also asserts that it is present.
    const auto pos = [&b](const char* n) { return std::find(b.begin(), b.end(), n) - b.begin(); };
    EXPECT_EQ(std::count(b.begin(), b.end(), "objectName"), 0) << "a name is an identity";
    EXPECT_LT(pos("enabled"), pos("text"));
    EXPECT_LT(pos("text"), pos("autoDefault"));
    EXPECT_LT(pos("autoDefault"), static_cast<long>(b.size()));
    // Collections are appended after every meta-object property. For a QTabWidget the last entry
    // is Tabs, of kind Class, with the type name TTabPages.
    const auto t = PublishedProperties(THostObject(&tabs));
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back().Name, "Tabs");
    EXPECT_EQ(t.back().Kind, TTypeKind::Class);
    EXPECT_EQ(t.back().TypeName, "TTabPages");
}

TEST(HostProperties, KindsAndDeclaredTypeNames) {
    TAllKinds obj;
    QLabel label;
    const struct {
        QObject* Obj;
        const char* Name;
        TTypeKind Kind;
        const char* TypeName;
    } cases[] = {
        {&obj, "Text", TTypeKind::WString, "QString"},
        {&obj, "Letter", TTypeKind::WChar, "QChar"},
        {&obj, "Bytes", TTypeKind::LString, "QByteArray"},
        {&obj, "Initial", TTypeKind::Char, "char"},
        {&obj, "Count", TTypeKind::Integer, "int"},
        {&obj, "Big", TTypeKind::Int64, "qlonglong"},
        {&obj, "Ratio", TTypeKind::Float, "double"},
        {&obj, "Enabled", TTypeKind::Enumeration, "bool"},
        {&obj, "Colour", TTypeKind::Enumeration, "lx::test::TAllKinds::TColour"},
        {&obj, "Options", TTypeKind::Other, "lx::test::TAllKinds::TOptions"},
        {&obj, "Lines", TTypeKind::Class, "QStringList"},
        {&obj, "Link", TTypeKind::Class, "QObject*"},
        {&label, "alignment", TTypeKind::Other, "Qt::Alignment"},
    };
    for (const auto& c : cases) {
        TPropInfo info;
        ASSERT_TRUE(FindProperty(THostObject(c.Obj), c.Name, info)) << c.Name;
        // TypeKindName in the message shows the actual kind when it differs.
        EXPECT_EQ(info.Kind, c.Kind) << c.Name << ": " << TypeKindName(info.Kind);
        EXPECT_EQ(info.TypeName, c.TypeName) << c.Name;
    }
    TPropInfo info;
    // Lookup is case-sensitive: "text" does not find "Text". objectName cannot be found even
    // though every QObject has it.
    EXPECT_FALSE(FindProperty(THostObject(&obj), "text", info)) << "names match exactly";
    EXPECT_FALSE(FindProperty(THostObject(&obj), "objectName", info));
}

TEST(HostProperties, Strings) {
    TAllKinds obj;
    const THostObject h(&obj);
    const QString cyrillic = QStringLiteral("Привет");
    QString v;
    // Round-trips a non-Latin-1 string unchanged.
    ASSERT_TRUE(WriteString(h, "Text", cyrillic));
    EXPECT_EQ(obj.FText, cyrillic);
    ASSERT_TRUE(ReadString(h, "Text", v));
    EXPECT_EQ(v, cyrillic);

    // A QChar property keeps only the first character of the written text, so "Жук" stores 'Ж' and
    // reads back as "Ж".
    ASSERT_TRUE(WriteString(h, "Letter", QStringLiteral("Жук")));
    EXPECT_EQ(obj.FLetter, QChar(u'Ж'));
    ASSERT_TRUE(ReadString(h, "Letter", v));
    EXPECT_EQ(v, QStringLiteral("Ж"));

    ASSERT_TRUE(WriteString(h, "Bytes", "raw"));
    EXPECT_EQ(obj.FBytes, QByteArray("raw"));
    ASSERT_TRUE(ReadString(h, "Bytes", v));
    EXPECT_EQ(v, "raw");

    // A char property likewise keeps only the first byte: "Qx" stores 'Q'.
    ASSERT_TRUE(WriteString(h, "Initial", "Qx"));
    EXPECT_EQ(obj.FInitial, 'Q');
    ASSERT_TRUE(ReadString(h, "Initial", v));
    EXPECT_EQ(v, "Q");

    // Properties that hold no text, read-only ones and missing ones.
    v = "kept";
    // A failed read leaves the output string untouched, whether the property holds no text or does
    // not exist.
    EXPECT_FALSE(ReadString(h, "Count", v));
    EXPECT_FALSE(ReadString(h, "Missing", v));
    EXPECT_EQ(v, "kept");
    EXPECT_FALSE(WriteString(h, "Count", "5"));
    EXPECT_FALSE(WriteString(h, "Fixed", "new"));
    EXPECT_FALSE(WriteString(h, "Missing", "new"));
    // The failed writes changed nothing; FCount keeps its initial 1.
    EXPECT_EQ(obj.FCount, 1);
    ASSERT_TRUE(ReadString(h, "Fixed", v));
    EXPECT_EQ(v, "fixed");
}

TEST(HostProperties, OrdinalsAndFloats) {
    TAllKinds obj;
    const THostObject h(&obj);
    long long n = 0;
    ASSERT_TRUE(WriteOrdinal(h, "Count", -42));
    EXPECT_EQ(obj.FCount, -42);
    ASSERT_TRUE(ReadOrdinal(h, "Count", n));
    EXPECT_EQ(n, -42);
    // 1<<40 is 1099511627776, beyond int's maximum of 2147483647. The write is refused and FCount
    // keeps -42 instead of being truncated.
    EXPECT_FALSE(WriteOrdinal(h, "Count", 1LL << 40)) << "out of int's range";
    EXPECT_EQ(obj.FCount, -42);
    ASSERT_TRUE(WriteOrdinal(h, "Big", 1LL << 40));
    ASSERT_TRUE(ReadOrdinal(h, "Big", n));
    EXPECT_EQ(n, 1LL << 40);
    // A double is not an ordinal, and an enumeration such as Colour is refused as an ordinal too.
    EXPECT_FALSE(ReadOrdinal(h, "Ratio", n));
    EXPECT_FALSE(WriteOrdinal(h, "Text", 1));
    EXPECT_FALSE(WriteOrdinal(h, "Colour", 1)) << "enumerations go by identifier";

    double d = 0;
    ASSERT_TRUE(WriteFloat(h, "Ratio", -2.25));
    EXPECT_EQ(obj.FRatio, -2.25);
    ASSERT_TRUE(ReadFloat(h, "Ratio", d));
    EXPECT_EQ(d, -2.25);
    EXPECT_FALSE(ReadFloat(h, "Count", d));
    // Kinds are not converted across: writing a float to an int property fails and FCount stays
    // -42.
    EXPECT_FALSE(WriteFloat(h, "Count", 1.0));
    EXPECT_EQ(obj.FCount, -42);
}

TEST(HostProperties, EnumerationsAndBooleansByIdentifier) {
    TAllKinds obj;
    const THostObject h(&obj);
    std::string ident;
    ASSERT_TRUE(ReadEnumIdent(h, "Colour", ident));
    EXPECT_EQ(ident, "clRed");
    // Identifiers match case-insensitively on write, but reads return the declared spelling,
    // "clBlue".
    ASSERT_TRUE(WriteEnumIdent(h, "Colour", "CLBLUE"));
    EXPECT_EQ(obj.FColour, TAllKinds::clBlue);
    ASSERT_TRUE(ReadEnumIdent(h, "Colour", ident));
    EXPECT_EQ(ident, "clBlue");
    // Unknown and empty identifiers are both refused.
    EXPECT_FALSE(WriteEnumIdent(h, "Colour", "clPurple"));
    EXPECT_FALSE(WriteEnumIdent(h, "Colour", ""));
    EXPECT_EQ(obj.FColour, TAllKinds::clBlue) << "an unknown identifier leaves the value";

    ASSERT_TRUE(ReadEnumIdent(h, "Enabled", ident));
    // A bool reads as "True" or "False". Writing accepts "false" in any case, but other words such
    // as "yes" are refused and the value is left as it was.
    EXPECT_EQ(ident, "True");
    ASSERT_TRUE(WriteEnumIdent(h, "Enabled", "false"));
    EXPECT_FALSE(obj.FEnabled);
    ASSERT_TRUE(ReadEnumIdent(h, "Enabled", ident));
    EXPECT_EQ(ident, "False");
    EXPECT_FALSE(WriteEnumIdent(h, "Enabled", "yes"));
    EXPECT_FALSE(obj.FEnabled);

    // Flags are not enumerations: no single identifier holds their value.
    EXPECT_FALSE(ReadEnumIdent(h, "Options", ident));
    // The refused write leaves the initial opItalic in place.
    EXPECT_FALSE(WriteEnumIdent(h, "Options", "opBold"));
    EXPECT_EQ(obj.FOptions, TAllKinds::TOptions(TAllKinds::opItalic));
}

TEST(HostProperties, StringListsAndObjects) {
    TAllKinds obj;
    QObject target;
    obj.FLink = &target;
    const THostObject h(&obj);
    QStringList lines;
    // The empty third entry is kept, so the list length is preserved exactly.
    ASSERT_TRUE(WriteStringList(h, "Lines", {"a", QStringLiteral("б"), ""}));
    EXPECT_EQ(obj.FLines, (QStringList{"a", QStringLiteral("б"), ""}));
    ASSERT_TRUE(ReadStringList(h, "Lines", lines));
    EXPECT_EQ(lines, obj.FLines);
    // String-list access on a plain string property fails both ways, and FText keeps "text".
    EXPECT_FALSE(ReadStringList(h, "Text", lines));
    EXPECT_FALSE(WriteStringList(h, "Text", {"x"}));
    EXPECT_EQ(obj.FText, "text");

    // Returns the object the property points to, or null when no such property exists.
    EXPECT_EQ(ReadObject(h, "Link"), &target);
    EXPECT_EQ(ReadObject(h, "Missing"), nullptr);
}

// --- collections ----------------------------------------------------------

TEST(HostCollections, StandardItemWidgets) {
    // Make builds a fresh parentless widget. Count and Index describe the collection and the item
    // to test. Before is the item's starting text. Direct reads the same text through the widget's
    // own API, to confirm that a write reached the widget.
    struct TCase {
        const char* Title;
        std::function<QWidget*()> Make;
        const char* Collection;
        const char* TypeName;
        int Count;
        int Index;
        const char* ItemProp;
        QString Before;
        std::function<QString(QWidget*, int)> Direct; // the widget's own view of the text
    };
    const TCase cases[] = {
        {"tab text",
         [] {
             auto* w = new QTabWidget;
             for (const char* t : {"A", "B", "C"})
                 w->addTab(new QWidget, t);
             return w;
         },
         "Tabs", "TTabPages", 3, 2, "text", "C",
         [](QWidget* w, int i) { return static_cast<QTabWidget*>(w)->tabText(i); }},
        {"tab tool tip",
         [] {
             auto* w = new QTabWidget;
             w->addTab(new QWidget, "A");
             w->setTabToolTip(0, "tip");
             return w;
         },
         "Tabs", "TTabPages", 1, 0, "toolTip", "tip",
         [](QWidget* w, int i) { return static_cast<QTabWidget*>(w)->tabToolTip(i); }},
        {"tool box page",
         [] {
             auto* w = new QToolBox;
             w->addItem(new QWidget, "P0");
             w->addItem(new QWidget, "P1");
             return w;
         },
         "Pages", "TToolBoxPages", 2, 1, "text", "P1",
         [](QWidget* w, int i) { return static_cast<QToolBox*>(w)->itemText(i); }},
        {"tree header section",
         [] {
             auto* w = new QTreeWidget;
             w->setHeaderLabels({"Name", "Size"});
             return w;
         },
         "Columns", "TTreeColumns", 2, 1, "text", "Size",
         [](QWidget* w, int i) { return static_cast<QTreeWidget*>(w)->headerItem()->text(i); }},
        {"table column header, created on write", [] { return new QTableWidget(2, 3); },
         "HorizontalHeader", "THeaderSections", 3, 1, "text", "",
         [](QWidget* w, int i) {
             auto* item = static_cast<QTableWidget*>(w)->horizontalHeaderItem(i);
             return item ? item->text() : QStringLiteral("<none>");
         }},
        {"table row header",
         [] {
             auto* w = new QTableWidget(2, 3);
             w->setVerticalHeaderLabels({"r0", "r1"});
             return w;
         },
         "VerticalHeader", "THeaderSections", 2, 0, "text", "r0",
         [](QWidget* w, int i) {
             return static_cast<QTableWidget*>(w)->verticalHeaderItem(i)->text();
         }},
        {"list item tool tip",
         [] {
             auto* w = new QListWidget;
             w->addItems({"x", "y"});
             w->item(1)->setToolTip("why");
             return w;
         },
         "Items", "TListItems", 2, 1, "toolTip", "why",
         [](QWidget* w, int i) { return static_cast<QListWidget*>(w)->item(i)->toolTip(); }},
        {"combo item",
         [] {
             auto* w = new QComboBox;
             w->addItems({"one", "two"});
             return w;
         },
         "Items", "TComboItems", 2, 0, "text", "one",
         [](QWidget* w, int i) { return static_cast<QComboBox*>(w)->itemText(i); }},
    };
    // Cyrillic, to catch any narrowing to Latin-1 on the way to the widget.
    const QString written = QStringLiteral("Новый");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        // The widgets are made without a parent, so the unique_ptr is their only owner.
        std::unique_ptr<QWidget> w(c.Make());
        const THostObject owner(w.get());
        TPropInfo info;
        ASSERT_TRUE(FindProperty(owner, c.Collection, info));
        EXPECT_EQ(info.Kind, TTypeKind::Class);
        EXPECT_EQ(info.TypeName, c.TypeName);

        // The collection reports the widget as its owner and maps back to the same property name
        // it was looked up by.
        auto coll = CollectionProperty(owner, c.Collection);
        ASSERT_NE(coll, nullptr);
        EXPECT_EQ(coll->Owner(), w.get());
        EXPECT_EQ(CollectionPropName(*coll), c.Collection);
        EXPECT_EQ(coll->Count(), c.Count);

        // An item is a host object of kind Item that carries its index, and its text properties
        // are WString.
        const THostObject item = coll->Item(c.Index);
        EXPECT_EQ(item.Kind(), THostObject::TKind::Item);
        EXPECT_EQ(item.Index(), c.Index);
        EXPECT_TRUE(FindProperty(item, c.ItemProp, info));
        EXPECT_EQ(info.Kind, TTypeKind::WString);
        QString v;
        ASSERT_TRUE(ReadString(item, c.ItemProp, v));
        EXPECT_EQ(v, c.Before);
        ASSERT_TRUE(WriteString(item, c.ItemProp, written));
        // The widget's own API shows the new text, so the write went through to the widget.
        EXPECT_EQ(c.Direct(w.get(), c.Index), written);
        ASSERT_TRUE(ReadString(item, c.ItemProp, v));
        EXPECT_EQ(v, written);
        EXPECT_FALSE(ReadString(item, "bogus", v));

        // Valid indices run from 0 to Count-1; both Count and -1 throw std::out_of_range.
        EXPECT_THROW(coll->Item(c.Count), std::out_of_range);
        EXPECT_THROW(coll->Item(-1), std::out_of_range);
    }
}

TEST(HostCollections, OnlyForTheirWidgetClasses) {
    QPushButton button;
    QListWidget list;
    // A collection exists only on the widget class that has it: a button has no Items and a list
    // has no Tabs.
    EXPECT_EQ(CollectionProperty(THostObject(&button), "Items"), nullptr);
    EXPECT_EQ(CollectionProperty(THostObject(&list), "Tabs"), nullptr);
    // Collection names are case-sensitive, like property names.
    EXPECT_EQ(CollectionProperty(THostObject(&list), "items"), nullptr) << "names match exactly";
    auto coll = CollectionProperty(THostObject(&list), "Items");
    ASSERT_NE(coll, nullptr);
    // An empty list still yields its collection, with a count of 0, and any index throws.
    EXPECT_EQ(coll->Count(), 0);
    EXPECT_THROW(coll->Item(0), std::out_of_range);
    // Collections have no properties of their own; items are no meta-objects.
    EXPECT_TRUE(PublishedProperties(THostObject::OfCollection(coll)).empty());
}
