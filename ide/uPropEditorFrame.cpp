/*
 * Lists the text and string-list properties of the given objects as check-list rows. SetObjects
 * puts the names that pass the "Filter"/"props" list of ConfigFile first; when ShowFiltered is
 * false the rest follow after one separator row, and then the rows are sorted.
 * RecreateAllowedVarNameList fills that list and has to run before SetObjects, because with an
 * empty AllowedNames no row passes and every row is grey. Each row's variable path (owner path
 * plus property) is looked up in Edited for the check mark and in Unchanged for the pack column.
 * Checking a row stores the property's current text through SetVariable.
 */
#include "uPropEditorFrame.h"

#include "engine/uIni.h"
#include "ide/uLXEditors.h"
#include "ide/uResourceString.h"
#include "platform/CodePage.h"
#include "runtime/ClassRTTI.h"
#include "runtime/host/uHostUI.h"
#include "runtime/uDsgProc.h"
#include "runtime/uRepository.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace lx::ide {

using host::THostObject;

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// Only the bytes a to z change, so UTF-8 sequences for non-Latin letters stay as they are and
// comparisons ignore case for Latin letters only.
std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

} // namespace

// All four character and string kinds are shown; of every other kind, only a type named exactly
// "QStringList" is.
bool IsShownProperty(const host::TPropInfo& info) {
    switch (info.Kind) {
    case host::TTypeKind::LString:
    case host::TTypeKind::Char:
    case host::TTypeKind::WString:
    case host::TTypeKind::WChar:
        return true;
    default:
        return info.TypeName == "QStringList";
    }
}

std::u16string PropValue(const THostObject& obj, const std::string& prop) {
    std::u16string text;
    GetPropText(obj, prop, text);
    return text;
}

// The base frame takes the object names of the frame, list, menu and its three actions, two menu
// captions and the six column captions from the user texts; the base's FList and FMenu are then
// kept under this frame's names.
TfrLXPropEditor::TfrLXPropEditor(QWidget* parent)
    : TCheckListFrame({QStringLiteral("frLXPropEditor"),
                       QStringLiteral("clbxVarList"),
                       QStringLiteral("pmVarList"),
                       QStringLiteral("Check"),
                       QStringLiteral("UnCheck"),
                       QStringLiteral("EditItem"),
                       U("Пометить"),
                       U("Убрать выделение"),
                       {UserText("rsPropName"), UserText("rsVarName"), UserText("rsPseudonym"),
                        UserText("rsPropType"), UserText("rsDefValue"), UserText("rsPackValue")}},
                      parent),
      clbxVarList(FList), pmVarList(FMenu) {
    UseSeparatorRows();
}

TfrLXPropEditor::~TfrLXPropEditor() = default;

// An existing non-empty value is never overwritten. Folder creation reports errors only through
// ec, so a folder that cannot be made just leaves the key unwritten.
void TfrLXPropEditor::CreateDefCFGValues() {
    if (!ReadStr("Filter", "props", "", ConfigFile).empty())
        return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(ConfigFile).parent_path(), ec);
    WriteStr("Filter", "props", kDefaultAllowedPropNames, ConfigFile);
}

// Splits on commas without trimming, so "Caption,Hint" gives two names, "A,,B" gives an empty
// middle name, " Hint" keeps its space and a trailing comma adds an empty last name.
void TfrLXPropEditor::RecreateAllowedVarNameList() {
    CreateDefCFGValues();
    AllowedNames.clear();
    std::string props = ReadStr("Filter", "props", "", ConfigFile);
    // A configuration that cannot be written still gets the default filter.
    if (props.empty())
        props = kDefaultAllowedPropNames;
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = props.find(',', at);
        // On the last piece comma is npos, which substr reads as "to the end"; otherwise the
        // length is the distance to the comma.
        AllowedNames.push_back(props.substr(at, comma == std::string::npos ? comma : comma - at));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
}

// Both sides are upper-cased on every call, because AllowedNames keeps the case it was read in.
bool TfrLXPropEditor::IsAllowedVarName(const std::string& name) const {
    const std::string u = UpperAscii(name);
    return std::any_of(AllowedNames.begin(), AllowedNames.end(),
                       [&](const std::string& a) { return UpperAscii(a) == u; });
}

std::array<int, kColumnCount> TfrLXPropEditor::ColumnMap() const {
    return HeaderOrder<kColumnCount>();
}

// Example: with Caption allowed and Name not, one object gives Caption, then "-", then Name. The
// separator is added only when an allowed row precedes the first other row.
void TfrLXPropEditor::SetObjects(const std::vector<THostObject>& objects) {
    FObjects = objects;
    Rows.clear();
    for (const THostObject& o : objects)
        for (const host::TPropInfo& p : host::PublishedProperties(o))
            if (IsShownProperty(p) && IsAllowedVarName(p.Name))
                Rows.push_back({p.Name, o});
    if (!ShowFiltered) {
        bool first = true;
        for (const THostObject& o : objects)
            for (const host::TPropInfo& p : host::PublishedProperties(o))
                if (IsShownProperty(p) && !IsAllowedVarName(p.Name)) {
                    if (first && !Rows.empty())
                        Rows.push_back({"-", {}});
                    first = false;
                    Rows.push_back({p.Name, o});
                }
    }
    clbxVarListSort();
}

// Owner's path relative to Root, then "." and the property, passed through PackPath so it matches
// the form the pack holds.
std::string TfrLXPropEditor::VarPath(int row) const {
    const TVarListDataRec& r = Rows[static_cast<std::size_t>(row)];
    return PackPath(FormPath(r.Owner, Repository, Root) + "." + r.PropName);
}

bool TfrLXPropEditor::IsSeparatorRow(int row) const {
    return Rows[static_cast<std::size_t>(row)].IsSeparator();
}

// Grey marks a row whose property is not in the filter.
bool TfrLXPropEditor::IsGreyRow(int row) const {
    return !IsAllowedVarName(Rows[static_cast<std::size_t>(row)].PropName);
}

// A separator row, or a null Edited, is never checked.
bool TfrLXPropEditor::IsRowChecked(int row) const {
    return !Rows[static_cast<std::size_t>(row)].IsSeparator() && Edited &&
           Edited->GetItem_F(VarPath(row)) != nullptr;
}

// The pseudonym is empty without a Repository, and the type reads "tkUnknown" when FindProperty
// fails. The pack value comes from Unchanged, not Edited, so it shows the stored text rather than
// pending edits.
QString TfrLXPropEditor::CellText(int row, TSectionsLst column) const {
    const TVarListDataRec& r = Rows[static_cast<std::size_t>(row)];
    if (r.IsSeparator())
        return {};
    switch (column) {
    case clPropName:
        return QString::fromStdString(r.PropName);
    case clVarName:
        return QString::fromStdString(GetObjName(r.Owner, nullptr));
    case clPseudonym: {
        const std::string own = GetObjName(r.Owner, nullptr);
        return QString::fromStdString(Repository ? Repository->GetPseudonym(own) : std::string());
    }
    case clPropType: {
        host::TPropInfo info;
        return QString::fromLatin1(host::FindProperty(r.Owner, r.PropName, info)
                                       ? host::TypeKindName(info.Kind)
                                       : "tkUnknown");
    }
    case clDefValue:
        return QString::fromStdU16String(PropValue(r.Owner, r.PropName));
    case clPackValue: {
        TTree* item = Unchanged ? Unchanged->GetItem_F(VarPath(row)) : nullptr;
        return item ? QString::fromStdU16String(static_cast<TXMLTreeItem*>(item)->GetText())
                    : QString();
    }
    }
    return {};
}

// Each key is computed once per row: the SortColumn cell text, upper-cased for the three name
// columns and compared bytewise as UTF-8 for the others. Separator keys stay empty.
void TfrLXPropEditor::clbxVarListSort() {
    const std::size_t n = Rows.size();
    std::vector<std::string> keys(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (Rows[i].IsSeparator())
            continue;
        std::string k = CellText(static_cast<int>(i), SortColumn).toStdString();
        if (SortColumn == clPropName || SortColumn == clVarName || SortColumn == clPseudonym)
            k = UpperAscii(k);
        keys[i] = std::move(k);
    }
    auto compare = [&](std::size_t a, std::size_t b) {
        if (Rows[a].IsSeparator() || Rows[b].IsSeparator())
            return 0;
        const int c = keys[a].compare(keys[b]);
        const int s = c < 0 ? -1 : c > 0 ? 1 : 0;
        return SortDescending ? -s : s;
    };
    // Neighbours swap only when the left one is greater, and a comparison
    // with the separator is equal: allowed and other rows never mix.
    for (bool swapped = true; swapped;) {
        swapped = false;
        // Example, ascending: B, A, -, D, C becomes A, B, -, C, D. The separator stays in place
        // because it never compares greater.
        for (std::size_t i = 0; i + 1 < n; ++i)
            if (compare(i, i + 1) > 0) {
                std::swap(Rows[i], Rows[i + 1]);
                std::swap(keys[i], keys[i + 1]);
                swapped = true;
            }
    }
    // The rows are repainted from the new order in Rows.
    RepaintRows();
}

// Unlike clbxVarListSort, this compares the raw QString cells by UTF-16 code units and does not
// fold case, so "a" sorts after "Z".
int TfrLXPropEditor::clbxVarListCompareExec(int a, int b) const {
    if (Rows[static_cast<std::size_t>(a)].IsSeparator() ||
        Rows[static_cast<std::size_t>(b)].IsSeparator())
        return 0;
    const int c = CellText(a, SortColumn).compare(CellText(b, SortColumn));
    const int s = c < 0 ? -1 : c > 0 ? 1 : 0;
    return SortDescending ? -s : s;
}

// Rows out of range, separator and grey rows, and a missing Edited are ignored. The value is
// passed as a callback that reads the property's current text, and the list is repainted only when
// SetVariable returns true.
void TfrLXPropEditor::clbxVarListCheck(int row, bool repaint, int mode) {
    if (row < 0 || row >= static_cast<int>(Rows.size()) || !Edited)
        return;
    const TVarListDataRec& rec = Rows[static_cast<std::size_t>(row)];
    if (rec.IsSeparator() || !IsAllowedVarName(rec.PropName))
        return;
    if (!SetVariable(
            VarPath(row), mode, [&] { return PropValue(rec.Owner, rec.PropName); }, true))
        return;
    if (repaint)
        RepaintRows();
}

} // namespace lx::ide
