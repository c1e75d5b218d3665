/*
 * Shows the strings of one module as check-list rows, each row being an index into the frame's own
 * copy in Module.Items. AssignActiveModule replaces that copy, an empty one for null, and
 * RefreshList sorts the copy in place before repainting, so sorting moves the rows themselves. A
 * row's variable is "resourcestring." plus the item's ID, and both the check mark and the pack
 * column read it from Edited. Checking a row stores the item's default text converted to UTF-16.
 */
#include "uResEditorFrame.h"

#include "ide/uLXEditors.h"
#include "ide/uResourceString.h"
#include "platform/CodePage.h"
#include "runtime/host/uHostUI.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace lx::ide {

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Reduces any comparison result to -1, 0 or 1, so negating it for descending order keeps equal
// items equal.
int Sign(int c) {
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

} // namespace

TfrLXResEditor::TfrLXResEditor(QWidget* parent)
    : TCheckListFrame({QStringLiteral("frLXResEditor"),
                       QStringLiteral("lbxResources"),
                       QStringLiteral("pmResources"),
                       QStringLiteral("miCheck"),
                       QStringLiteral("miUnCheck"),
                       QStringLiteral("miEditItem"),
                       U("Выделить"),
                       U("Снять выделение"),
                       {UserText("rsRSIndex"), UserText("rsXMLIndex"), UserText("rsDefValue"),
                        UserText("rsUnitName"), UserText("rsVarName"), UserText("rsPackValue")}},
                      parent),
      lbxResources(FList), pmResources(FMenu) {
    lbxResources->setFrameShape(QFrame::NoFrame);
    QHeaderView* header = lbxResources->header();
    // Pixel widths in TSectionsLst order; the last section then stretches to the frame's width.
    const int widths[kColumns] = {70, 50, 90, 100, 100, 50};
    for (int c = 0; c < kColumns; ++c)
        header->resizeSection(c, widths[c]);
    header->setStretchLastSection(true);
}

TfrLXResEditor::~TfrLXResEditor() = default;

std::array<int, TfrLXResEditor::kColumns> TfrLXResEditor::ColumnMap() const {
    return HeaderOrder<kColumns>();
}

// A later change to the caller's module does not appear until it is assigned again.
void TfrLXResEditor::AssignActiveModule(const TSRRepositoryModule* module) {
    if (module)
        Module.Assign(*module);
    else
        Module = TSRRepositoryModule("");
    RefreshList();
}

void TfrLXResEditor::RefreshList() {
    SortItems();
}

std::string TfrLXResEditor::VarPath(int row) const {
    // Uses the XML ID, not ResID: ID 42 gives "resourcestring.42".
    return "resourcestring." + std::to_string(Module.GetItem(row).ID);
}

bool TfrLXResEditor::IsRowChecked(int row) const {
    return Edited && Edited->GetItem_F(VarPath(row)) != nullptr;
}

QString TfrLXResEditor::CellText(int row, TSectionsLst column) const {
    const TSRRepositoryItemRec& r = Module.Items.at(static_cast<std::size_t>(row));
    switch (column) {
    case clRSIndex:
        // ResID 0 is shown blank; IsGreyRow also greys that row.
        return r.ResID == 0 ? QString() : QString::number(r.ResID);
    case clXMLIndex:
        return QString::number(r.ID);
    case clValue:
        return QString::fromStdString(r.Value);
    case clUnitName:
        return QString::fromStdString(r.UnitName);
    case clVarName:
        return QString::fromStdString(r.Name);
    case clPackValue: {
        TTree* item = Edited ? Edited->GetItem_F(VarPath(row)) : nullptr;
        return item ? QString::fromStdU16String(static_cast<TXMLTreeItem*>(item)->GetText())
                    : QString();
    }
    }
    return {};
}

// Both indices are checked by at(), so an index out of range throws.
int TfrLXResEditor::CompareItems(int i, int j) const {
    const TSRRepositoryItemRec& a = Module.Items.at(static_cast<std::size_t>(i));
    const TSRRepositoryItemRec& b = Module.Items.at(static_cast<std::size_t>(j));
    int c = 0;
    switch (SortColumn) {
    case clRSIndex:
        // Compared as 32-bit unsigned, so a value that is negative as a signed number sorts above
        // every non-negative one.
        c = Sign(static_cast<std::uint32_t>(a.ResID) < static_cast<std::uint32_t>(b.ResID)   ? -1
                 : static_cast<std::uint32_t>(a.ResID) > static_cast<std::uint32_t>(b.ResID) ? 1
                                                                                             : 0);
        break;
    case clXMLIndex:
        c = Sign(static_cast<std::uint32_t>(a.ID) < static_cast<std::uint32_t>(b.ID)   ? -1
                 : static_cast<std::uint32_t>(a.ID) > static_cast<std::uint32_t>(b.ID) ? 1
                                                                                       : 0);
        break;
    case clValue:
        // Text columns compare bytewise and are case-sensitive.
        c = Sign(a.Value.compare(b.Value));
        break;
    case clUnitName:
        c = Sign(a.UnitName.compare(b.UnitName));
        break;
    case clVarName:
        c = Sign(a.Name.compare(b.Name));
        break;
    case clPackValue:
        c = 0; // the present order stays
        break;
    }
    return SortDescending ? -c : c;
}

// Passes over neighbours, as stable as the order the list had: equal items
// never swap.
void TfrLXResEditor::SortItems() {
    // Pass k stops before the last k items, which are already in place. Example, IDs 3, 1, 2
    // ascending: pass 0 gives 1, 3, 2 and then 1, 2, 3, and pass 1 swaps nothing.
    const int n = Module.GetCount();
    for (int k = 0; k + 1 < n; ++k)
        for (int j = 0; j + 1 < n - k; ++j)
            if (CompareItems(j, j + 1) > 0)
                Module.Exchange(j, j + 1);
    RepaintRows();
}

void TfrLXResEditor::lbxResourcesCheck(int row, bool repaint, int mode) {
    // Rows with ResID 0 are not refused here, so a grey string can still be checked.
    if (row < 0 || row >= Module.GetCount() || !Edited)
        return;
    // "resourcestring" stays, even when it becomes empty.
    if (!SetVariable(
            VarPath(row), mode, [&] { return platform::Utf8ToUtf16(Module.GetItem(row).Value); },
            false))
        return;
    if (repaint)
        RepaintRows();
}

} // namespace lx::ide
