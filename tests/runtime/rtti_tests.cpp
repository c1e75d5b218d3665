// Property paths and property values as text: the path of an object, finding
// an object by its path (with pseudonyms and frames), GetPropText/SetPropText.
#include "runtime/ClassRTTI.h"
#include "runtime/uLexivane.h"
#include "runtime/uRepository.h"
#include "test_objects.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

using namespace lx;
using host::THostObject;
using lx::test::TAllKinds;

namespace {

// fMain
//   btnOK "OK"
//   tabs: pages A, B, C
//   Frame11 (class Frame1, holds lxFrame): btnInner
//   Frame21 (class TFrame1, a registered frame class): lblInner
struct TPathForm {
    // Members are initialised in declaration order, so Form exists before the children that take
    // Form.get(), and Frame exists before Inner, which is parented to it. The children are owned
    // by their Qt parents, so only Form needs an owning pointer.
    std::unique_ptr<QWidget> Form = std::make_unique<QWidget>();
    QPushButton* Ok = new QPushButton("OK", Form.get());
    QTabWidget* Tabs = new QTabWidget(Form.get());
    Frame1* Frame = new Frame1(Form.get());
    QPushButton* Inner = new QPushButton("inner", Frame);
    TFrame1* Registered = new TFrame1(Form.get());
    QLabel* RegInner = new QLabel("reg", Registered);
    // Pages is the "Tabs" collection of the tab widget. It is filled at the end of the
    // constructor, after the three pages exist, so its valid item indices are 0 to 2.
    std::shared_ptr<host::TCollection> Pages;

    TPathForm() {
        // The registered frame classes must be in place before any lookup. FindObjectByPath then
        // treats Frame21's class, TFrame1, as a frame and accepts "Frame1" as well as "TFrame1"
        // for it.
        test::RegisterTestFrames();
        Form->setObjectName("fMain");
        Ok->setObjectName("btnOK");
        Tabs->setObjectName("tabs");
        // Three pages give items 0, 1 and 2; BadCollectionIndexThrows counts on 3 being out of
        // range.
        for (const char* t : {"A", "B", "C"})
            Tabs->addTab(new QWidget, t);
        // Frame11 holds a form component, so its children are reached only through "Frame11". A
        // path such as "fMain.btnInner" names nothing.
        Frame->setObjectName("Frame11");
        (new TLXForm(Frame))->setObjectName("lxFrame");
        Inner->setObjectName("btnInner");
        Registered->setObjectName("Frame21");
        RegInner->setObjectName("lblInner");
        // The collection is taken only after the tabs are added.
        Pages = host::CollectionProperty(THostObject(Tabs), "Tabs");
    }
    // Item does not check i; whatever Pages does with an index out of range applies.
    THostObject Item(int i) const { return THostObject::OfItem(Pages, i); }
};

// Builds a repository holding only the given pseudonym pairs.
TFormRepository Repository(std::initializer_list<TPseudonym> pairs) {
    TFormRepository r;
    r.SetPseudonymes(pairs);
    return r;
}

// Used only in failure messages; null objects print as "<null>" instead of being passed to
// GetComponentFullName.
std::string Describe(const THostObject& o) {
    return o.IsNull() ? std::string("<null>") : GetComponentFullName(o, nullptr);
}

} // namespace

TEST(RttiPaths, FullNames) {
    TPathForm f;
    // This wraps the collection itself, which stands between the tab widget and its items in a
    // path.
    const THostObject pages = THostObject::OfCollection(f.Pages);
    // An empty repository must give the same names as no repository at all.
    const TFormRepository none;
    // The item's index, the button's and the form's names have pseudonyms;
    // only the last element of a path takes one.
    const TFormRepository repo = Repository(
        {{"2", "Third"}, {"btnOK", "Button1"}, {"fMain", "MainForm"}, {"Tabs", "Sheets"}});
    // With the repository, only the last element is replaced. For example, f.Ok gives
    // "fMain.Button1": fMain keeps its name even though it has the pseudonym "MainForm". Item 0
    // stays "0" because only "2" has a pseudonym.
    const struct {
        THostObject Obj;
        const char* Plain;
        const char* Pseudonymised;
    } cases[] = {
        {THostObject(f.Form.get()), "fMain", "MainForm"},
        {THostObject(f.Ok), "fMain.btnOK", "fMain.Button1"},
        {pages, "fMain.tabs.Tabs", "fMain.tabs.Sheets"},
        {f.Item(2), "fMain.tabs.Tabs.2", "fMain.tabs.Tabs.Third"},
        {f.Item(0), "fMain.tabs.Tabs.0", "fMain.tabs.Tabs.0"},
        {THostObject(f.Frame), "fMain.Frame11", "fMain.Frame11"},
        {THostObject(f.Inner), "fMain.Frame11.btnInner", "fMain.Frame11.btnInner"},
    };
    // Each object is named three ways: with no repository, with the empty one and with the
    // pseudonyms.
    for (const auto& c : cases) {
        EXPECT_EQ(GetComponentFullName(c.Obj, nullptr), c.Plain);
        EXPECT_EQ(GetComponentFullName(c.Obj, &none), c.Plain);
        EXPECT_EQ(GetComponentFullName(c.Obj, &repo), c.Pseudonymised);
    }
    // GetObjName gives only the last element, pseudonymised: item 2 becomes "Third".
    EXPECT_EQ(GetObjName(f.Item(2), &repo), "Third");
    EXPECT_EQ(GetCollectionCaption(*f.Pages), "Tabs");
    // PathParent climbs one path element at a time: item to collection, then collection to tab
    // widget.
    EXPECT_TRUE(PathParent(f.Item(2)) == pages);
    EXPECT_TRUE(PathParent(pages) == THostObject(f.Tabs));
}

TEST(RttiPaths, FindObjectByPath) {
    TPathForm f;
    const THostObject form(f.Form.get());
    const THostObject frame(f.Frame);
    const THostObject registered(f.Registered);
    const TFormRepository repo = Repository({{"btnOK", "Button1"}, {"Frame11", "frm"}});
    // IsRoot true means the first element must name Root itself; false means the path starts among
    // Root's children, as "btnok" does. The root's name must match exactly, while child names and
    // pseudonyms match in any case. Collection names must match exactly, and an index may carry a
    // "+". A pseudonym is known only when the repository is passed.
    const struct {
        const char* Path;
        THostObject Root;
        bool IsRoot;
        const TFormRepository* Repo;
        THostObject Expected; // null: names nothing
    } cases[] = {
        {"fMain", form, true, nullptr, form},
        {"fmain", form, true, nullptr, {}}, // the root's name exactly
        {"fMain.btnOK", form, true, nullptr, THostObject(f.Ok)},
        {"fMain.BTNOK", form, true, nullptr, THostObject(f.Ok)},
        {"btnok", form, false, nullptr, THostObject(f.Ok)},
        {"fMain.Button1", form, true, &repo, THostObject(f.Ok)},
        {"fMain.button1", form, true, &repo, THostObject(f.Ok)},
        {"fMain.Button1", form, true, nullptr, {}},
        {"fMain.tabs.Tabs", form, true, nullptr, THostObject::OfCollection(f.Pages)},
        {"fMain.tabs.Tabs.2", form, true, nullptr, f.Item(2)},
        {"fMain.tabs.Tabs.+0", form, true, nullptr, f.Item(0)},
        {"fMain.frm.btnInner", form, true, &repo, THostObject(f.Inner)},
        {"fMain.Frame11.BTNINNER", form, true, nullptr, THostObject(f.Inner)},
        {"fMain.btnInner", form, true, nullptr, {}}, // the frame's own
        {"fMain.nothing", form, true, nullptr, {}},
        {"fMain.btnOK.nothing", form, true, nullptr, {}},
        {"fMain.tabs.tabs", form, true, nullptr, {}}, // collection names exactly
        {"fMain.tabs.Tabs.2.text", form, true, nullptr, {}},
        {"", form, true, nullptr, {}},
        // A frame as the root: its own name, or its class with or without "T".
        {"Frame11.btnInner", frame, true, nullptr, THostObject(f.Inner)},
        {"Frame1.btnInner", frame, true, nullptr, THostObject(f.Inner)},
        {"FRAME1.btnInner", frame, true, nullptr, THostObject(f.Inner)},
        {"TFrame1.btnInner", frame, true, nullptr, {}},
        {"Frame1.lblInner", registered, true, nullptr, THostObject(f.RegInner)},
        {"tframe1.lblInner", registered, true, nullptr, THostObject(f.RegInner)},
        {"QWidget", form, true, nullptr, {}}, // a form is no frame
        {"QPushButton", THostObject(f.Ok), true, nullptr, {}},
    };
    // Each case checks both a hit and a miss, since Expected may be null.
    for (const auto& c : cases) {
        const THostObject found = FindObjectByPath(c.Path, c.Root, c.IsRoot, c.Repo);
        EXPECT_TRUE(found == c.Expected)
            << '"' << c.Path << "\" found " << Describe(found) << ", not " << Describe(c.Expected);
    }
}

// Designer's default names and programmers' names with '_', beside plain
// ones. Pack files split names at '_', so the packs reach them as
// "label.2.text"; a name that is one node ("label_2") still works.
TEST(RttiPaths, NamesWithUnderscores) {
    // None of these widgets is a frame. The group box is therefore not a path element, and
    // label_total_sum is reached as "fMain.label.total.sum".
    QWidget form;
    form.setObjectName("fMain");
    auto* plain = new QLabel("plain", &form);
    plain->setObjectName("label");
    auto* label2 = new QLabel("two", &form);
    label2->setObjectName("label_2");
    auto* button3 = new QPushButton("three", &form);
    button3->setObjectName("pushButton_3");
    auto* group4 = new QGroupBox("four", &form);
    group4->setObjectName("groupBox_4");
    auto* sum = new QLabel("sum", group4);
    sum->setObjectName("label_total_sum");
    auto* tabs = new QTabWidget(&form);
    tabs->setObjectName("tw_tabs");
    tabs->addTab(new QWidget, "A");
    tabs->addTab(new QWidget, "B");
    const THostObject root(&form);
    const auto pages = host::CollectionProperty(THostObject(tabs), "Tabs");
    const TFormRepository repo = Repository({{"label_2", "lblSecond"}});
    // A path's pieces may join with '_' to make one name. Examples: "label.2" reaches label_2, and
    // "label_total.sum" reaches label_total_sum. "label.total.text" and "label.9.text" fail
    // because no such name exists. "fMain_label" is a single element that is not the root's name.
    const struct {
        const char* Path;
        const TFormRepository* Repo;
        THostObject Object; // null: names nothing
        const char* Prop;
    } cases[] = {
        {"fMain.label.text", nullptr, THostObject(plain), "text"},
        {"fMain.label.2.text", nullptr, THostObject(label2), "text"},
        {"fMain.label_2.text", nullptr, THostObject(label2), "text"},
        {"fMain.LABEL.2.text", nullptr, THostObject(label2), "text"},
        {"fMain.pushButton.3.text", nullptr, THostObject(button3), "text"},
        {"fMain.groupBox.4.title", nullptr, THostObject(group4), "title"},
        {"fMain.label.total.sum.text", nullptr, THostObject(sum), "text"},
        {"fMain.label_total.sum.text", nullptr, THostObject(sum), "text"},
        {"fMain.tw.tabs.Tabs.1.text", nullptr, THostObject::OfItem(pages, 1), "text"},
        {"fMain.lblSecond.text", &repo, THostObject(label2), "text"},
        {"fMain.label.2.toolTip", nullptr, THostObject(label2), "toolTip"},
        {"fMain.label.9.text", nullptr, {}, ""},
        {"fMain.label.2.nothing", nullptr, {}, ""},
        {"fMain.label.total.text", nullptr, {}, ""},
        {"fMain.label", nullptr, {}, ""}, // no property
        {"fMain_label.text", nullptr, {}, ""},
    };
    for (const auto& c : cases) {
        // ResolvePropPath splits the path into the object and the name of the property that
        // follows it. A path with no property, such as "fMain.label", resolves to null.
        const TResolvedProp found = ResolvePropPath(c.Path, root, true, c.Repo);
        EXPECT_TRUE(found.Object == c.Object)
            << '"' << c.Path << "\" found " << Describe(found.Object) << ", not "
            << Describe(c.Object);
        EXPECT_EQ(found.PropName, c.Prop) << c.Path;
    }
    // Objects alone, and the value of a full path.
    EXPECT_TRUE(FindObjectByPath("fMain.label.2", root, true, nullptr) == THostObject(label2));
    EXPECT_TRUE(FindObjectByPath("fMain.label", root, true, nullptr) == THostObject(plain));
    // GetComponentPropValue resolves the path as above, then reads the property's text.
    EXPECT_EQ(GetComponentPropValue("fMain.label.total.sum.text", root), u"sum");

    // The form's own name may hold '_' too; pack elements come as a list.
    form.setObjectName("dlg_main");
    // The list form takes the pieces already split, as pack files give them.
    EXPECT_TRUE(ResolvePropPath(std::vector<std::string>{"dlg", "main", "label", "2", "text"}, root,
                                true, nullptr)
                    .Object == THostObject(label2));
    // "dlg" alone is only part of the root's name, so nothing is found.
    EXPECT_TRUE(ResolvePropPath("dlg.label.2.text", root, true, nullptr).IsNull());
}

// After a collection element, the next element must be a plain decimal index within 0 to 2.
// Letters, an empty element, a leading space, trailing characters, a negative number, a number too
// large for int, or one past the end all throw std::out_of_range instead of giving null.
TEST(RttiPaths, BadCollectionIndexThrows) {
    TPathForm f;
    const THostObject form(f.Form.get());
    for (const char* path : {"fMain.tabs.Tabs.x", "fMain.tabs.Tabs.", "fMain.tabs.Tabs.1x",
                             "fMain.tabs.Tabs. 1", "fMain.tabs.Tabs.3", "fMain.tabs.Tabs.-1",
                             "fMain.tabs.Tabs.99999999999", "fMain.tabs.Tabs.x.text"})
        EXPECT_THROW(FindObjectByPath(path, form, true, nullptr), std::out_of_range) << path;
}

TEST(RttiText, GetAndSetPropText) {
    // The sentinel is set before each read, so a GetPropText that writes nothing shows up.
    const std::u16string unchanged = u"<unchanged>";
    // Each case uses a fresh TAllKinds. Input that cannot be parsed ends at Ratio 0.5, Count 1,
    // Colour clRed and Enabled True. Enum names are trimmed and matched in any case, and are given
    // back as declared. Lines are split at "\n" or "\r\n", a trailing break is dropped, and the
    // lines are joined back with "\r\n". A decimal comma is read, and the text is written back
    // with a dot.
    const struct {
        const char* Prop;
        std::u16string Input;
        std::u16string Text; // as GetPropText gives it afterwards
        QVariant Value;      // the property's value afterwards
    } cases[] = {
        {"Text", u"Hello", u"Hello", QStringLiteral("Hello")},
        {"Text", u"Привет, мир", u"Привет, мир", QStringLiteral("Привет, мир")},
        {"Text", u"", u"", QString()},
        {"Letter", u"Я", u"Я", QChar(u'Я')},
        {"Bytes", u"bytes2", u"bytes2", QByteArray("bytes2")},
        {"Initial", u"Z", u"Z", QVariant::fromValue('Z')},
        {"Colour", u"CLGREEN", u"clGreen", QVariant::fromValue(TAllKinds::clGreen)},
        {"Colour", u" clBlue ", u"clBlue", QVariant::fromValue(TAllKinds::clBlue)},
        {"Colour", u"clPurple", u"clRed", QVariant::fromValue(TAllKinds::clRed)},
        {"Lines", u"a\r\nb", u"a\r\nb", QStringList{"a", "b"}},
        {"Lines", u"a\nb\r\n", u"a\r\nb", QStringList{"a", "b"}},
        {"Lines", u"", u"", QStringList{}},
        {"Ratio", u"-2.5", u"-2.5", -2.5},
        {"Ratio", u"3,25", u"3.25", 3.25},
        {"Ratio", u"1.2.3", u"0.5", 0.5},
        {"Ratio", u"x", u"0.5", 0.5},
        {"Count", u"42", u"42", 42},
        {"Count", u"-7", u"-7", -7},
        {"Count", u"abc", u"1", 1},
        {"Count", u"99999999999", u"1", 1}, // out of int's range
        {"Big", u"99999999999", u"99999999999", 99999999999LL},
        {"Enabled", u"True", u"True", true},
        {"Enabled", u"false", u"False", false},
        {"Enabled", u"maybe", u"True", true},
    };
    for (const auto& c : cases) {
        TAllKinds obj;
        const THostObject h(&obj);
        SetPropText(c.Input, h, c.Prop);
        std::u16string text = unchanged;
        EXPECT_TRUE(GetPropText(h, c.Prop, text)) << c.Prop;
        EXPECT_EQ(text, c.Text) << c.Prop << " from "
                                << QString::fromStdU16String(c.Input).toStdString();
        EXPECT_EQ(obj.property(c.Prop), c.Value)
            << c.Prop << " from " << QString::fromStdU16String(c.Input).toStdString();
    }
}

// For flags, object-valued properties and unknown names, GetPropText returns false and leaves the
// text as it was. Property names match only exactly.
TEST(RttiText, PropertiesWithoutText) {
    TAllKinds obj;
    QLabel label;
    label.setAlignment(Qt::AlignRight);
    const THostObject h(&obj);
    std::u16string text = u"kept";
    // Flags (QLabel's alignment among them), objects, missing properties.
    EXPECT_FALSE(GetPropText(h, "Options", text));
    EXPECT_FALSE(GetPropText(THostObject(&label), "alignment", text));
    EXPECT_FALSE(GetPropText(h, "Link", text));
    EXPECT_FALSE(GetPropText(h, "Missing", text));
    EXPECT_FALSE(GetPropText(h, "text", text)) << "names match exactly";
    EXPECT_EQ(text, u"kept");

    // These writes change nothing. Options stays opItalic, the label stays right-aligned, and
    // Fixed still reads "fixed" after "new" is written to it.
    SetPropText(u"opBold", h, "Options");
    SetPropText(u"AlignLeft", THostObject(&label), "alignment");
    SetPropText(u"x", h, "Missing");
    SetPropText(u"new", h, "Fixed");
    EXPECT_EQ(obj.FOptions, TAllKinds::TOptions(TAllKinds::opItalic));
    EXPECT_EQ(label.alignment(), Qt::AlignRight);
    ASSERT_TRUE(GetPropText(h, "Fixed", text));
    EXPECT_EQ(text, u"fixed");
}

TEST(RttiText, CollectionItemsAndComponentPropValue) {
    TPathForm f;
    const THostObject form(f.Form.get());
    // SetPropText on a collection item writes that tab's title.
    SetPropText(u"Вторая", f.Item(1), "text");
    EXPECT_EQ(f.Tabs->tabText(1), QStringLiteral("Вторая"));

    const struct {
        const char* Path;
        std::u16string Value;
    } cases[] = {
        {"fMain.btnOK.text", u"OK"},
        {"fMain.BTNOK.text", u"OK"},
        {"fMain.tabs.Tabs.1.text", u"Вторая"},
        {"fMain.Frame11.btnInner.text", u"inner"},
        {"fMain.btnOK.missing", u""},
        {"fMain.nothing.text", u""},
        {"fMain.tabs.Tabs.7.text", u""}, // a bad index gives no text, not an exception
        {"other.btnOK.text", u""},
    };
    // GetComponentPropValue gives an empty string for anything it cannot resolve. That includes a
    // wrong root name and an index out of range, for which FindObjectByPath throws.
    for (const auto& c : cases)
        EXPECT_EQ(GetComponentPropValue(c.Path, form), c.Value) << c.Path;
}
