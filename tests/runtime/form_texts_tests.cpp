// The texts Qt Designer marks translatable, reached through the host model:
// shortcuts, string properties a form loader keeps as dynamic properties, tree
// items and table cells, and the program's own localised property names.
#include "runtime/ClassRTTI.h"
#include "runtime/host/uHost.h"
#include "runtime/uDsgProc.h"

#include <QAction>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace lx;

namespace {

std::string Text(const host::THostObject& obj, const std::string& prop) {
    std::u16string t;
    if (!GetPropText(obj, prop, t))
        return "<none>";
    return QString::fromStdU16String(t).toStdString();
}

bool Published(const host::THostObject& obj, const std::string& name) {
    const auto props = host::PublishedProperties(obj);
    return std::any_of(props.begin(), props.end(),
                       [&](const host::TPropInfo& p) { return p.Name == name; });
}

} // namespace

TEST(FormTexts, ShortcutsAndDynamicStringsAreTexts) {
    QWidget form;
    form.setObjectName("fMain");
    auto* save = new QAction(&form);
    save->setObjectName("actSave");
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(Text(save, "shortcut"), "Ctrl+S");
    SetPropText(u"Ctrl+Shift+F2", save, "shortcut");
    EXPECT_EQ(save->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F2));

    // A custom widget the loader made as its base class keeps its texts as
    // dynamic properties: string ones are published texts, others are not.
    auto* wheel = new QWidget(&form);
    wheel->setObjectName("wheel");
    wheel->setProperty("hintText", QStringLiteral("Drag the ring"));
    wheel->setProperty("steps", 12);
    wheel->setProperty("_q_internal", QStringLiteral("x"));
    EXPECT_TRUE(Published(wheel, "hintText"));
    EXPECT_FALSE(Published(wheel, "steps"));
    EXPECT_FALSE(Published(wheel, "_q_internal"));
    EXPECT_EQ(Text(wheel, "hintText"), "Drag the ring");
    SetPropText(u"Кольцо", wheel, "hintText");
    EXPECT_EQ(wheel->property("hintText").toString(), QStringLiteral("Кольцо"));
}

// Tree items are numbered depth first, column N's texts carry N; table cells
// row by row. Paths reach both; the owner does not list them among its
// published properties, so a pack written from live widgets (where the
// program's own rows look like designed ones) leaves them out.
TEST(FormTexts, TreeItemsAndTableCellsByPath) {
    QWidget form;
    form.setObjectName("fMain");
    auto* tree = new QTreeWidget(&form);
    tree->setObjectName("treeBooks");
    tree->setColumnCount(2);
    auto* novels = new QTreeWidgetItem(tree, {QStringLiteral("Novels"), QStringLiteral("many")});
    new QTreeWidgetItem(novels, {QStringLiteral("Winter"), QStringLiteral("anon")});
    new QTreeWidgetItem(tree, {QStringLiteral("Poems")});
    auto* table = new QTableWidget(2, 3, &form);
    table->setObjectName("tblLoans");
    table->setItem(1, 2, new QTableWidgetItem(QStringLiteral("never")));

    struct TCase {
        const char* Path;
        const char* Before;
        const char16_t* After;
    };
    const TCase cases[] = {
        {"fMain.treeBooks.Items.0.text", "Novels", u"Romane"},
        {"fMain.treeBooks.Items.1.text1", "anon", u"unbekannt"},
        {"fMain.treeBooks.Items.2.text", "Poems", u"Gedichte"},
        {"fMain.tblLoans.Cells.5.text", "never", u"nie"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        const TResolvedProp r = ResolvePropPath(c.Path, &form, true, nullptr);
        ASSERT_FALSE(r.Object.IsNull());
        EXPECT_EQ(Text(r.Object, r.PropName), c.Before);
        SetPropText(c.After, r.Object, r.PropName);
        EXPECT_EQ(Text(r.Object, r.PropName), QString::fromStdU16String(c.After).toStdString());
    }
    EXPECT_EQ(novels->child(0)->text(1), QStringLiteral("unbekannt"));
    EXPECT_EQ(table->item(1, 2)->text(), QStringLiteral("nie"));
    EXPECT_FALSE(Published(tree, "Items"));
    EXPECT_FALSE(Published(table, "Cells"));
    EXPECT_TRUE(Published(tree, "Columns"));
}

TEST(FormTexts, ProgramsAddTheirOwnPropertyNamesOnce) {
    const auto before = LocalisedPropNames();
    EXPECT_NE(std::find(before.begin(), before.end(), "subTitle"), before.end());
    AddLocalisedPropNames("hintText, emptyText,caption,hintText");
    const auto after = LocalisedPropNames();
    ASSERT_EQ(after.size(), before.size() + 2);
    EXPECT_EQ(after[before.size()], "hintText");
    EXPECT_EQ(after[before.size() + 1], "emptyText");
}
