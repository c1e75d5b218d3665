#pragma once
// The texts a Qt Designer form stores, read from the .ui file itself: every
// <string> of a property or attribute of a widget, an action, a tab or tool
// box page, or an item of an item widget (list, combo box, tree and table
// rows, columns and cells). Qt's own extractor takes exactly those without
// notr="true"; lxpreview localises the same ones.

#include <QString>

#include <string>
#include <vector>

namespace lxpreview {

struct TUiText {
    QString Object;            ///< objectName of the widget or action
    QString Coll;              ///< "" or the item collection ("Tabs", "Pages", "Items", "Columns",
                               ///< "Cells", "HorizontalHeader", "VerticalHeader")
    int Index = -1;            ///< item index in the collection (Cells: -1, see Row/Column)
    int Row = -1, Column = -1; ///< a table cell
    QString Prop;              ///< the property as the widget or the collection item names it
    QString Text;              ///< the designed text
    QString Comment;           ///< Designer's disambiguation ("comment" attribute)
    bool Notr = false;
};

struct TCustomWidget {
    QString Class, Extends;
};

struct TUiForm {
    QString Class;    ///< the form class (<class>), the context of Qt's translations
    QString RootName; ///< objectName of the top widget
    std::vector<TUiText> Texts;
    std::vector<TCustomWidget> CustomWidgets;
};

/// Reads a .ui file; false with `error` set when it is not a readable form.
bool ReadUiForm(const QString& fileName, TUiForm& form, QString& error);

} // namespace lxpreview
