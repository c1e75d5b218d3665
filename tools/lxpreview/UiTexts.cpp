/*
 * Parses a Designer .ui file as XML and walks its widget tree depth first, turning every property
 * or attribute that holds a <string> into a TUiText appended to the form in document order.
 * ReadUiForm checks the document, resets the form, and fills its class, root name and custom
 * widget list before handing the top widget to TReader. That order matters: TReader's Inherits
 * reads the custom widget list to decide how a promoted widget's items, columns and page
 * attributes are named. Strings marked notr are kept too, with Notr set, so the caller decides
 * what to skip.
 */
#include "UiTexts.h"

#include <QDomDocument>
#include <QFile>

namespace lxpreview {

namespace {

// Only direct child elements are returned, in document order, and an empty tag takes them all. A
// form without <customwidgets> passes a null element here and gets an empty list.
QList<QDomElement> Children(const QDomElement& e, const QString& tag = QString()) {
    QList<QDomElement> r;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        if (tag.isEmpty() || c.tagName() == tag)
            r.push_back(c);
    return r;
}

// Appends to the referenced form's Texts while it walks, so the form must outlive the reader.
class TReader {
public:
    explicit TReader(TUiForm& form) : FForm(form) {}

    // `page` is this widget's position among its parent's child widgets, or -1 when it sits in a
    // layout or is the top widget. The counters start at 0 for each widget, so item numbering
    // restarts per owner.
    void Widget(const QDomElement& w, const QString& parentClass, const QString& parentName,
                int page) {
        const QString cls = w.attribute(QStringLiteral("class"));
        const QString name = w.attribute(QStringLiteral("name"));
        int pages = 0, items = 0, columns = 0, rows = 0, treeItems = 0;
        for (const QDomElement& c : Children(w)) {
            const QString tag = c.tagName();
            if (tag == QLatin1String("property")) {
                // A widget's own property: no collection, index -1, and the property's name as
                // Designer wrote it.
                Add(c, name, QString(), -1, c.attribute(QStringLiteral("name")));
            } else if (tag == QLatin1String("attribute")) {
                // An <attribute> belongs to the page this widget is in its parent container, so it
                // is filed under the parent's name and this widget's page index.
                PageAttribute(c, parentClass, parentName, page);
            } else if (tag == QLatin1String("widget")) {
                // Every child widget advances the count, so the third child widget of a tab widget
                // is tab 2.
                Widget(c, cls, name, pages++);
            } else if (tag == QLatin1String("layout")) {
                // Widgets in a layout get no parent class or name, so an <attribute> they carry is
                // never taken as a page text.
                Layout(c);
            } else if (tag == QLatin1String("action") || tag == QLatin1String("actiongroup")) {
                Action(c);
            } else if (tag == QLatin1String("column")) {
                // Columns of a table (or a class extending it) are its horizontal header sections;
                // any other widget's, such as a tree's, are "Columns".
                const bool table = Inherits(cls, "QTableWidget");
                ItemProps(c, name, table ? "HorizontalHeader" : "Columns", columns++, false);
            } else if (tag == QLatin1String("row")) {
                ItemProps(c, name, "VerticalHeader", rows++, false);
            } else if (tag == QLatin1String("item")) {
                // A table item is a cell addressed by row and column; a tree item is numbered with
                // its nested items; any other item is a list or combo box item.
                if (Inherits(cls, "QTableWidget"))
                    Cell(c, name);
                else if (Inherits(cls, "QTreeWidget"))
                    TreeItem(c, name, treeItems);
                else
                    ItemProps(c, name, "Items", items++, false);
            }
        }
    }

private:
    TUiForm& FForm;

    // A class of the form's own custom widgets counts as the class it extends.
    bool Inherits(QString cls, const char* base) const {
        // Follows the Extends chain at most eight steps, so a cycle among custom widgets ends with
        // false. Example: MyTable extends QTableWidget gives true on the second pass. When a class
        // is listed twice, its last entry decides.
        for (int depth = 0; depth < 8; ++depth) {
            if (cls == QLatin1String(base))
                return true;
            QString next;
            for (const auto& cw : FForm.CustomWidgets)
                if (cw.Class == cls)
                    next = cw.Extends;
            if (next.isEmpty())
                return false;
            cls = next;
        }
        return false;
    }

    // A layout item holds a widget or a nested layout; anything else in it (a spacer) has no texts
    // and is passed over.
    void Layout(const QDomElement& l) {
        for (const QDomElement& item : Children(l, QStringLiteral("item")))
            for (const QDomElement& c : Children(item)) {
                if (c.tagName() == QLatin1String("widget"))
                    Widget(c, QString(), QString(), -1);
                else if (c.tagName() == QLatin1String("layout"))
                    Layout(c);
            }
    }

    // A group's own properties are not recorded; only the actions inside it, at any depth of
    // nested groups.
    void Action(const QDomElement& a) {
        if (a.tagName() == QLatin1String("actiongroup")) {
            for (const QDomElement& c : Children(a))
                if (c.tagName() == QLatin1String("action") ||
                    c.tagName() == QLatin1String("actiongroup"))
                    Action(c);
            return;
        }
        const QString name = a.attribute(QStringLiteral("name"));
        for (const QDomElement& p : Children(a, QStringLiteral("property")))
            Add(p, name, QString(), -1, p.attribute(QStringLiteral("name")));
    }

    // Tab and tool box page texts are attributes of the page widget.
    void PageAttribute(const QDomElement& a, const QString& parentClass, const QString& parentName,
                       int page) {
        // Only the listed attributes are texts: a tab's title becomes Tabs.N.text, a tool box
        // label Pages.N.text, and tool tips keep their names; in any other parent the attribute is
        // dropped.
        const QString attr = a.attribute(QStringLiteral("name"));
        if (Inherits(parentClass, "QTabWidget")) {
            if (attr == QLatin1String("title"))
                Add(a, parentName, QStringLiteral("Tabs"), page, QStringLiteral("text"));
            else if (attr == QLatin1String("toolTip") || attr == QLatin1String("whatsThis"))
                Add(a, parentName, QStringLiteral("Tabs"), page, attr);
        } else if (Inherits(parentClass, "QToolBox")) {
            if (attr == QLatin1String("label"))
                Add(a, parentName, QStringLiteral("Pages"), page, QStringLiteral("text"));
            else if (attr == QLatin1String("toolTip"))
                Add(a, parentName, QStringLiteral("Pages"), page, attr);
        }
    }

    // An item's properties; in a tree every "text" starts the next column.
    void ItemProps(const QDomElement& item, const QString& owner, const char* coll, int index,
                   bool columns, int row = -1, int column = -1) {
        // `col` starts at -1, so the first "text" becomes 0 and keeps its bare name. Example:
        // text, toolTip, text, toolTip in a tree item give text, toolTip, text1, toolTip1.
        int col = -1;
        for (const QDomElement& p : Children(item, QStringLiteral("property"))) {
            QString prop = p.attribute(QStringLiteral("name"));
            if (columns) {
                if (prop == QLatin1String("text"))
                    ++col;
                if (col > 0)
                    prop += QString::number(col);
            }
            Add(p, owner, QString::fromLatin1(coll), index, prop, row, column);
        }
    }

    // One counter is shared across the whole tree, parent before children: a top item is 0, its
    // first child 1, and the next top item continues after the last child.
    void TreeItem(const QDomElement& item, const QString& owner, int& counter) {
        ItemProps(item, owner, "Items", counter++, true);
        for (const QDomElement& c : Children(item, QStringLiteral("item")))
            TreeItem(c, owner, counter);
    }

    // Cells carry index -1 and the row and column attributes instead; a missing attribute reads as
    // 0.
    void Cell(const QDomElement& item, const QString& owner) {
        ItemProps(item, owner, "Cells", -1, false, item.attribute(QStringLiteral("row")).toInt(),
                  item.attribute(QStringLiteral("column")).toInt());
    }

    void Add(const QDomElement& holder, const QString& object, const QString& coll, int index,
             const QString& prop, int row = -1, int column = -1) {
        // Only <string> values are texts; a number, bool or other typed value gives no entry.
        const QDomElement s = holder.firstChildElement(QStringLiteral("string"));
        if (s.isNull())
            return;
        TUiText t;
        t.Object = object;
        t.Coll = coll;
        t.Index = index;
        t.Row = row;
        t.Column = column;
        t.Prop = prop;
        t.Text = s.text();
        t.Comment = s.attribute(QStringLiteral("comment"));
        // Notr is set only by the exact value "true".
        t.Notr = s.attribute(QStringLiteral("notr")) == QLatin1String("true");
        // Entries are never merged here: two strings with the same path both stay, and the caller
        // decides which one counts.
        FForm.Texts.push_back(std::move(t));
    }
};

} // namespace

// On failure `error` is set and `form` is left as it was, since it is reset only after the
// document has passed its checks.
bool ReadUiForm(const QString& fileName, TUiForm& form, QString& error) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open");
        return false;
    }
    QDomDocument doc;
    QString message;
    int line = 0, column = 0;
    // A parse error reports Qt's message with the line and column where reading stopped.
    if (!doc.setContent(&f, &message, &line, &column)) {
        error = QStringLiteral("not a form: %1 (line %2, column %3)")
                    .arg(message)
                    .arg(line)
                    .arg(column);
        return false;
    }
    const QDomElement ui = doc.documentElement();
    const QDomElement top = ui.firstChildElement(QStringLiteral("widget"));
    // The root element must be <ui> and must have a <widget> child; an empty or foreign XML file
    // fails here.
    if (ui.tagName() != QLatin1String("ui") || top.isNull()) {
        error = QStringLiteral("not a form: no <ui> with a <widget>");
        return false;
    }
    form = TUiForm();
    form.Class = ui.firstChildElement(QStringLiteral("class")).text().trimmed();
    form.RootName = top.attribute(QStringLiteral("name"));
    // The custom widget list is complete before the walk begins, because Inherits consults it for
    // every widget.
    for (const QDomElement& cw :
         Children(ui.firstChildElement(QStringLiteral("customwidgets")), "customwidget"))
        form.CustomWidgets.push_back(
            {cw.firstChildElement(QStringLiteral("class")).text().trimmed(),
             cw.firstChildElement(QStringLiteral("extends")).text().trimmed()});
    // The top widget has no parent class and page -1, so attributes on it are never page texts.
    TReader(form).Widget(top, QString(), QString(), -1);
    return true;
}

} // namespace lxpreview
