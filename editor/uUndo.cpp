/*
 * Records every change to the open pack set as a step on a QUndoStack, so that it can be undone
 * and redone, and writes each change to a journal of unsaved work. A change of variables is stored
 * as "places": the subtree at the top of the change, with its position, captured in each pack
 * before and after. TSetChange and TSyncChange take the before state when built and push a step
 * when destroyed. Commands are pushed after their change is already made, so their first redo does
 * nothing, except a pack deletion, which happens in that redo. While a step is applied, FApplying
 * keeps the views' reactions from being recorded; FFailed and FSkipping let Undo and Redo put the
 * stack back when review marks cannot be written.
 */
#include "uUndo.h"

#include "engine/uEngine.h"
#include "engine/uIni.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "runtime/host/uHostUI.h"
#include "runtime/uResourceString.h"
#include "uLangPacks.h"
#include "uPathSeparator.h"
#include "uReviewFlags.h"
#include "uVars.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QUndoStack>

#include <algorithm>
#include <iterator>
#include <map>
#include <unistd.h>

namespace lx::editor {

LX_RESOURCESTRING(sUndoTyping, "Ввод текста [%s] %s");
LX_RESOURCESTRING(sUndoAddPack, "Добавление языка %s");
LX_RESOURCESTRING(sUndoDeletePack, "Удаление языка %s");
LX_RESOURCESTRING(sUndoMenu, "Отменить");
LX_RESOURCESTRING(sUndoMenuNamed, "Отменить: %s");
LX_RESOURCESTRING(sRedoMenu, "Повторить");
LX_RESOURCESTRING(sRedoMenuNamed, "Повторить: %s");
LX_RESOURCESTRING(sMarksNotWritten,
                  "Отметки проверки не удаётся записать в файл [%s]: шаг не отменён и не "
                  "повторён, ничего не изменено.");
LX_RESOURCESTRING(sJournalFailed,
                  "Журнал несохранённой работы [%s] не удаётся записать: после сбоя "
                  "программы изменения, сделанные с этого момента, не восстановить. "
                  "Сохраните пакет, чтобы их не потерять.");

namespace {

TNodeData ToData(const TTree* node) {
    TNodeData d;
    d.Name = node->GetName();
    d.Text = static_cast<const TXMLTreeItem*>(node)->GetText();
    d.Children.reserve(static_cast<std::size_t>(node->GetCount()));
    for (int i = 0; i < node->GetCount(); ++i)
        d.Children.push_back(ToData(node->GetItem_(i)));
    return d;
}

// Builds a node's subtree under `parent` (which has no child of its name).
void FromData(TTree* parent, const TNodeData& d) {
    auto* node = static_cast<TXMLTreeItem*>(parent->AddItem(d.Name));
    if (!d.Text.empty() || !node->GetText().empty())
        node->SetText(d.Text);
    for (const TNodeData& c : d.Children)
        FromData(node, c);
}

std::string ParentOf(const std::string& path) {
    const auto at = path.rfind('_');
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::size_t Depth(const std::string& path) {
    return static_cast<std::size_t>(std::count(path.begin(), path.end(), '_'));
}

// `inner` is `outer` or lies below it (letter case of a-z ignored).
bool Within(const std::string& inner, const std::string& outer) {
    return inner.size() >= outer.size() &&
           platform::SameTextAscii(inner.substr(0, outer.size()), outer) &&
           (inner.size() == outer.size() || inner[outer.size()] == '_');
}

TXMLTreeItem* PackByFile(ILangPack& packs, const std::string& file) {
    for (int i = 0; i < packs.GetPackCount(); ++i)
        if (TXMLTreeItem* p = packs.GetPack(i); p && p->GetFileName() == file)
            return p;
    return nullptr;
}

std::string PackNameOf(const std::string& file) {
    return ExtractFilePackName_(file);
}

// Passed to ReadStr as the default: a result equal to it means the key is absent, which an empty
// stored value would not show.
constexpr const char* kNoKey = "\x01";

// A step of variables and review marks: the places before and after.
class TStatesCommand final : public QUndoCommand {
public:
    TStatesCommand(TSetHistory& h, const QString& name, std::vector<TPlaceState> before,
                   std::vector<TPlaceState> after, std::vector<TMarkState> marksBefore,
                   std::vector<TMarkState> marksAfter, std::string focusUndo, std::string focusRedo,
                   std::function<void(bool)> extra)
        : QUndoCommand(name), H(h), Before(std::move(before)), After(std::move(after)),
          MarksBefore(std::move(marksBefore)), MarksAfter(std::move(marksAfter)),
          FocusUndo(std::move(focusUndo)), FocusRedo(std::move(focusRedo)),
          Extra(std::move(extra)) {}
    // Undo removes what stands at the after-places and rebuilds the before-places, with the review
    // marks as they were before.
    void undo() override { H.ApplyStates(After, Before, MarksBefore, FocusUndo, Extra, false); }
    void redo() override {
        // QUndoStack::push calls redo at once; the data already holds the change then, so only
        // later redos apply it.
        if (First) {
            First = false; // pushed after the change was made
            return;
        }
        H.ApplyStates(Before, After, MarksAfter, FocusRedo, Extra, true);
    }

private:
    TSetHistory& H;
    std::vector<TPlaceState> Before, After;
    std::vector<TMarkState> MarksBefore, MarksAfter;
    std::string FocusUndo, FocusRedo;
    std::function<void(bool)> Extra;
    bool First = true;
};

// Typing in one language's text of one variable; keystrokes that follow
// each other there are one step.
class TTextCommand final : public QUndoCommand {
public:
    TTextCommand(TSetHistory& h, std::string pack, std::string path, std::u16string before,
                 std::u16string after, bool hadMark)
        : QUndoCommand(FillText(sUndoTyping(), {PackNameOf(pack), path})), H(h),
          Pack(std::move(pack)), Path(std::move(path)), Before(std::move(before)),
          After(std::move(after)), HadMark(hadMark) {}
    // Steps of the same id that follow each other on the stack are offered to mergeWith. This is
    // the only command with an id, so the cast there is sound.
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* o = static_cast<const TTextCommand*>(other);
        if (o->Pack != Pack || o->Path != Path)
            return false;
        // The merged step keeps its own Before and takes the newer After: typing "a" and then "ab"
        // gives one step from the old text to "ab".
        After = o->After;
        HadMark = HadMark || o->HadMark;
        return true;
    }
    // Undo restores the review mark by writing "true" when the typing had cleared it; redo writes
    // "false" again.
    void undo() override { H.ApplyTyping(Pack, Path, Before, PackNameOf(Pack), HadMark, true); }
    void redo() override {
        if (First) {
            First = false;
            return;
        }
        H.ApplyTyping(Pack, Path, After, PackNameOf(Pack), HadMark, false);
    }

private:
    TSetHistory& H;
    std::string Pack, Path;
    std::u16string Before, After;
    bool HadMark;
    bool First = true;
};

// Adding or deleting a language: the pack object, its cache file and its
// journal records leave the set together and come back together.
class TPackCommand final : public QUndoCommand {
public:
    TPackCommand(TSetHistory& h, const QString& name, std::string file, int index, bool adding)
        : QUndoCommand(name), H(h), File(std::move(file)), Index(index), Adding(adding) {}
    // Undoing an addition removes the pack, and undoing a deletion restores it. The pack's file
    // bytes, time, object and journal records live in this command while the pack is out.
    void undo() override { Adding ? Remove() : Restore(); }
    void redo() override {
        // A deletion is carried out by this first redo, when DeletePack pushes the step. An
        // addition had already happened.
        if (Adding && First) {
            First = false; // the pack was added before the step was pushed
            return;
        }
        Adding ? Restore() : Remove();
    }

private:
    void Remove() { H.RemovePack(File, Index, Bytes, Time, Kept, Records); }
    void Restore() { H.RestorePack(File, Index, Bytes, Time, Kept, Records); }
    TSetHistory& H;
    std::string File;
    int Index;
    bool Adding;
    bool First = true;
    std::string Bytes;
    std::optional<long long> Time;
    // Owns the pack object while it is out of the set, and hands it back to the set on Restore.
    std::unique_ptr<TXMLTreeItem> Kept;
    std::vector<TJournalRecord> Records; // the pack's journal while it is out
};

} // namespace

// --- Places --------------------------------------------------------------

std::string PlaceTop(TXMLTreeItem& pack, const std::string& path) {
    const TUnderscorePaths sep(&pack);
    // Names are split on '_'. For example, "menu_file_open" gives three names, walked from the
    // pack root down as far as they exist.
    const std::vector<std::string> names = TTree::SplitPath(path, '_');
    std::vector<TTree*> chain{&pack};
    while (chain.size() <= names.size())
        if (TTree* c = chain.back()->FindChild(names[chain.size() - 1]))
            chain.push_back(c);
        else
            break;
    // The number of leading names that exist. When it equals the name count, the whole path
    // exists.
    const std::size_t found = chain.size() - 1; // names that exist
    bool exists = found == names.size();
    // For a new path, the place starts at the first missing name, since everything below it is
    // created with it.
    std::size_t top = exists ? found : found + 1;
    // A parent that would turn from a variable into a folder (it has no
    // children) or back (this is its only child) belongs to the place.
    while (top > 1) {
        const TTree* parent = chain[top - 1];
        if (parent->GetCount() > (exists ? 1 : 0))
            break;
        --top;
        exists = true;
    }
    // Existing names are taken from the tree, which keeps their letter case; the names beyond the
    // found part come from the path as given.
    std::string result;
    for (std::size_t i = 0; i < top && i < names.size(); ++i)
        result += (i ? "_" : "") + (i < found ? chain[i + 1]->GetName() : names[i]);
    return result;
}

// An empty top, or one not found in the pack, gives a state with Exists false that records only
// the pack and the path.
TPlaceState CapturePlace(TXMLTreeItem& pack, const std::string& top) {
    TPlaceState s;
    s.Pack = pack.GetFileName();
    s.Top = top;
    const TUnderscorePaths sep(&pack);
    // Index is the node's position among its parent's children. ApplyPlaces moves the rebuilt node
    // back to that position.
    if (const TTree* node = top.empty() ? nullptr : pack.GetItem_F(top)) {
        s.Exists = true;
        s.Index = node->GetParent()->IndexOfChild(node);
        s.Node = ToData(node);
    }
    return s;
}

// Returns each touched pack file once, including packs whose places were only cleared. States of
// packs no longer in the set are skipped.
std::vector<std::string> ApplyPlaces(ILangPack& packs, const std::vector<TPlaceState>& states) {
    std::vector<std::string> changed;
    // What stands at the places now goes first, then the old states come
    // back, folders before what they hold.
    for (const TPlaceState& s : states) {
        TXMLTreeItem* pack = PackByFile(packs, s.Pack);
        if (!pack)
            continue;
        const TUnderscorePaths sep(pack);
        if (TTree* node = pack->GetItem_F(s.Top)) {
            TTree* parent = node->GetParent();
            parent->DeleteItem(parent->IndexOfChild(node));
        }
        if (std::find(changed.begin(), changed.end(), s.Pack) == changed.end())
            changed.push_back(s.Pack);
    }
    std::vector<const TPlaceState*> back;
    for (const TPlaceState& s : states)
        if (s.Exists)
            back.push_back(&s);
    // Siblings come back in the order of their places, so that each one's
    // position holds once the ones before it are there.
    std::stable_sort(back.begin(), back.end(), [](const TPlaceState* a, const TPlaceState* b) {
        const std::size_t da = Depth(a->Top), db = Depth(b->Top);
        return da != db ? da < db : a->Index < b->Index;
    });
    for (const TPlaceState* s : back) {
        TXMLTreeItem* pack = PackByFile(packs, s->Pack);
        if (!pack)
            continue;
        const TUnderscorePaths sep(pack);
        const std::string parentPath = ParentOf(s->Top);
        // A missing parent chain is created, so that a place can come back below folders that the
        // other state lacked.
        TTree* parent = parentPath.empty() ? pack : pack->GetItem_F(parentPath);
        if (!parent)
            parent = pack->AddGlobalItem(parentPath);
        if (parent->FindChild(s->Node.Name))
            continue; // restored with an outer place already
        FromData(parent, s->Node);
        // FromData appends the node; it is then moved to its saved index, clamped to the last
        // position. Example: saved index 5 in a parent that now holds 3 children moves it to
        // position 2.
        parent->MoveChild(parent->GetCount() - 1, std::min(s->Index, parent->GetCount() - 1));
    }
    return changed;
}

// Returns false when the pack or the item is gone; the callers then neither journal the text nor
// mark the pack unsaved.
bool ApplyText(ILangPack& packs, const std::string& packFile, const std::string& path,
               const std::u16string& text) {
    TXMLTreeItem* pack = PackByFile(packs, packFile);
    if (!pack)
        return false;
    const TUnderscorePaths sep(pack);
    auto* item = static_cast<TXMLTreeItem*>(pack->GetItem_F(path));
    if (!item)
        return false;
    item->SetText(text);
    return true;
}

// Reads one mark; Value is empty when the key is missing from the review flags file.
TMarkState ReadMark(const std::string& pack, const std::string& path) {
    const std::string v = ReadStr(TReviewFlags::Section(pack), TReviewFlags::Key(path), kNoKey,
                                  ReviewFlagsFileName());
    return {pack, path, v == kNoKey ? std::nullopt : std::optional<std::string>(v)};
}

namespace {

// The marks of a step: the file is read once, with the reads' rules (names
// ignoring the case of a-z, the first section and key of a name counting).
std::vector<TMarkState> ReadMarks(const std::vector<std::pair<std::string, std::string>>& keys) {
    std::vector<TMarkState> marks;
    // With no keys the review flags file is not read at all.
    if (keys.empty())
        return marks;
    // Sections and keys are keyed in upper case. try_emplace keeps the first of each name, so a
    // later duplicate section or key is ignored, as in a single read.
    std::map<std::string, std::map<std::string, std::string>> values;
    for (auto& section : platform::TIniFile(ReviewFlagsFileName()).ReadAll()) {
        auto [it, fresh] = values.try_emplace(platform::UpperCaseAscii(section.Name));
        if (fresh)
            for (auto& [key, value] : section.Keys)
                it->second.try_emplace(platform::UpperCaseAscii(key), std::move(value));
    }
    for (const auto& [pack, path] : keys) {
        TMarkState m{pack, path, std::nullopt};
        const auto s = values.find(platform::UpperCaseAscii(TReviewFlags::Section(pack)));
        if (s != values.end())
            if (const auto k = s->second.find(platform::UpperCaseAscii(TReviewFlags::Key(path)));
                k != s->second.end())
                m.Value = k->second;
        marks.push_back(std::move(m));
    }
    return marks;
}

} // namespace

// --- The history ---------------------------------------------------------

TSetHistory::TSetHistory(TLangPackSet& set) : FSet(set), FStack(new QUndoStack(this)) {}

TSetHistory::~TSetHistory() = default;

// Drops every step and rebuilds the unsaved list from the packs' own modified flags, so that the
// history starts from the data as loaded.
void TSetHistory::Reset() {
    FStack->clear();
    FDirty.clear();
    for (int i = 0; i < FSet.GetPackCount(); ++i)
        if (TXMLTreeItem* p = FSet.GetPack(i); p && p->IsModified())
            FDirty.push_back(p->GetFileName());
    FCounts.Reset(FSet);
    emit StateChanged();
}

void TSetHistory::Recount() {
    FCounts.Reset(FSet);
    emit StateChanged();
}

// After saving, only packs still modified stay unsaved, and the journal is compacted to the
// records of those packs.
void TSetHistory::PacksSaved() {
    FDirty.clear();
    for (int i = 0; i < FSet.GetPackCount(); ++i)
        if (TXMLTreeItem* p = FSet.GetPack(i); p && p->IsModified())
            FDirty.push_back(p->GetFileName());
    FJournal.Compact(FDirty);
    emit StateChanged();
}

bool TSetHistory::Unsaved(const std::string& packFile) const {
    return std::find(FDirty.begin(), FDirty.end(), packFile) != FDirty.end();
}

// Keeps FDirty free of duplicates.
void TSetHistory::Dirty(const std::string& packFile) {
    if (!Unsaved(packFile))
        FDirty.push_back(packFile);
}

// On failure the error is shown and FFailed is set. Undo and Redo check that flag after the stack
// has moved.
bool TSetHistory::WriteMarks(const std::vector<TMarkState>& marks) {
    std::vector<TFlagValue> values;
    values.reserve(marks.size());
    for (const TMarkState& m : marks)
        values.push_back({m.Pack, m.Path, m.Value});
    const std::string file = ReviewFlagsFileName();
    if (TReviewFlags().WriteValues(file, values))
        return true;
    host::HostUI().ShowError(FillText(sMarksNotWritten(), {file}));
    FFailed = true;
    return false;
}

// QUndoStack::undo moves its index even when the step applied nothing. On failure, redo runs with
// FSkipping set, so the command returns at once and only the index goes back.
void TSetHistory::Undo() {
    FFailed = false;
    FStack->undo();
    if (FFailed) {
        // Nothing was applied: the step goes back to where it stood.
        FSkipping = true;
        FStack->redo();
        FSkipping = false;
        FFailed = false;
    }
}

void TSetHistory::Redo() {
    FFailed = false;
    FStack->redo();
    if (FFailed) {
        FSkipping = true;
        FStack->undo();
        FSkipping = false;
        FFailed = false;
    }
}

namespace {

// Whatever a step writes into the journal: a failure is said once, and the
// work goes on (the packs in memory are whole; saving keeps them).
void Journalled(TJournal& journal, const TJournalRecord& record) {
    // Only the first failure is reported: once the journal has failed, later failed appends stay
    // silent.
    const bool failedBefore = journal.Failed();
    if (!journal.Append(record) && !failedBefore)
        host::HostUI().ShowError(FillText(sJournalFailed(), {JournalFileName()}));
}

} // namespace

void TSetHistory::Push(const QString& name, std::vector<TPlaceState> before,
                       std::vector<TPlaceState> after, std::vector<TMarkState> marksBefore,
                       std::vector<TMarkState> marksAfter, const std::string& focusUndo,
                       const std::string& focusRedo, std::function<void(bool redo)> extra) {
    // Only what changed is kept.
    for (std::size_t i = before.size(); i-- > 0;)
        if (before[i] == after[i]) {
            before.erase(before.begin() + static_cast<std::ptrdiff_t>(i));
            after.erase(after.begin() + static_cast<std::ptrdiff_t>(i));
        }
    for (std::size_t i = marksBefore.size(); i-- > 0;)
        if (marksBefore[i].Value == marksAfter[i].Value) {
            marksBefore.erase(marksBefore.begin() + static_cast<std::ptrdiff_t>(i));
            marksAfter.erase(marksAfter.begin() + static_cast<std::ptrdiff_t>(i));
        }
    // A step is pushed only if a place or a mark changed, or an extra action must run on undo and
    // redo.
    if (before.empty() && marksBefore.empty() && !extra)
        return;
    std::vector<std::string> packs;
    for (std::size_t i = 0; i < before.size(); ++i) {
        FCounts.Change(before[i], after[i]);
        Dirty(after[i].Pack);
        if (std::find(packs.begin(), packs.end(), after[i].Pack) == packs.end())
            packs.push_back(after[i].Pack);
    }
    // Only the after-states are journalled, since replaying a journal needs the result, not the
    // old state.
    if (!after.empty()) {
        TJournalRecord r;
        r.Kind = TJournalRecord::Places;
        r.States = after;
        Journalled(FJournal, r);
    }
    // A changed mark may belong to any pack, so all review counts are recounted; otherwise only
    // the packs whose places changed are recounted.
    if (!marksBefore.empty())
        FCounts.RecountReview(FSet);
    else
        for (const std::string& p : packs)
            FCounts.RecountReview(FSet, p);
    FStack->push(new TStatesCommand(*this, name, std::move(before), std::move(after),
                                    std::move(marksBefore), std::move(marksAfter), focusUndo,
                                    focusRedo, std::move(extra)));
    emit StateChanged();
}

void TSetHistory::Typed(int pack, const std::string& path, std::u16string before,
                        std::u16string after, bool clearedMark) {
    TXMLTreeItem* p = FSet.GetPack(pack);
    // Ignored during ApplyTyping, ApplyStates and Replay, so that the text a step puts into an
    // editor is not recorded as new typing.
    if (!p || FApplying || before == after)
        return;
    const std::string file = p->GetFileName();
    TJournalRecord r;
    r.Kind = TJournalRecord::Text;
    r.Pack = file;
    r.Path = path;
    r.Value = after;
    Journalled(FJournal, r);
    // StateChanged is emitted only when the pack first becomes unsaved or a mark was cleared, not
    // on every keystroke.
    const bool wasDirty = Unsaved(file);
    Dirty(file);
    if (clearedMark)
        FCounts.RecountReview(FSet, file);
    FStack->push(
        new TTextCommand(*this, file, path, std::move(before), std::move(after), clearedMark));
    if (!wasDirty || clearedMark)
        emit StateChanged();
}

void TSetHistory::ApplyStates(const std::vector<TPlaceState>& from,
                              const std::vector<TPlaceState>& to,
                              const std::vector<TMarkState>& marks, const std::string& focus,
                              const std::function<void(bool)>& extra, bool redo) {
    // The marks first: when they cannot be written the step changes nothing.
    if (FSkipping || (!marks.empty() && !WriteMarks(marks)))
        return;
    // Set before anything changes: TSetChange, TSyncChange, Typed and PackAdded created by the
    // views' reactions see it and record nothing.
    FApplying = true;
    // Only the target states are applied; `from` serves the counts, paired by index with `to`.
    ApplyPlaces(FSet, to);
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
        FCounts.Change(from[i], to[i]);
        Dirty(to[i].Pack);
    }
    if (!to.empty()) {
        TJournalRecord r;
        r.Kind = TJournalRecord::Places;
        r.States = to;
        Journalled(FJournal, r);
    }
    FCounts.RecountReview(FSet);
    // The views follow while the step is still being applied, so that
    // nothing they do is recorded as a new step.
    emit Applied(focus);
    if (extra)
        extra(redo);
    FApplying = false;
    emit StateChanged();
}

void TSetHistory::ApplyTyping(const std::string& packFile, const std::string& path,
                              const std::u16string& text, const std::string& packName, bool hasMark,
                              bool mark) {
    // The mark is written as "true" on undo and "false" on redo, under the pack's name as its
    // section, and before the text changes.
    if (FSkipping ||
        (hasMark && !WriteMarks({{packName, path, std::string(mark ? "true" : "false")}})))
        return;
    FApplying = true;
    // The text is journalled and the pack marked unsaved only when the item was found.
    if (ApplyText(FSet, packFile, path, text)) {
        TJournalRecord r;
        r.Kind = TJournalRecord::Text;
        r.Pack = packFile;
        r.Path = path;
        r.Value = text;
        Journalled(FJournal, r);
        Dirty(packFile);
    }
    FCounts.RecountReview(FSet, packFile);
    emit Applied(path);
    FApplying = false;
    emit StateChanged();
}

void TSetHistory::PackAdded(int index) {
    TXMLTreeItem* p = FSet.GetPack(index);
    // Skipped while a pack is restored, so that undoing a deletion is not recorded as an addition.
    if (!p || FApplying)
        return;
    FCounts.AddPack(*p);
    FCounts.RecountReview(FSet, p->GetFileName());
    FStack->push(new TPackCommand(*this, FillText(sUndoAddPack(), {PackNameOf(p->GetFileName())}),
                                  p->GetFileName(), index, true));
    emit StateChanged();
}

// Pushing the step runs its redo, which removes the pack. Returns false for an index with no pack.
bool TSetHistory::DeletePack(int index) {
    TXMLTreeItem* p = FSet.GetPack(index);
    if (!p)
        return false;
    FStack->push(new TPackCommand(*this,
                                  FillText(sUndoDeletePack(), {PackNameOf(p->GetFileName())}),
                                  p->GetFileName(), index, false));
    return true;
}

void TSetHistory::RemovePack(const std::string& packFile, int index, std::string& bytes,
                             std::optional<long long>& time, std::unique_ptr<TXMLTreeItem>& keep,
                             std::vector<TJournalRecord>& records) {
    // The pack is found by its file, not by the saved index; the step does nothing if the pack is
    // already out.
    const int at = FSet.IndexOfPack(packFile);
    if (at < 0)
        return;
    (void)index;
    bytes.clear();
    // The file's bytes and time are read before the file is unlinked, so that RestorePack can
    // write it back as it was.
    try {
        bytes = platform::ReadWholeFile(packFile);
    } catch (const std::exception&) {
        bytes.clear(); // a pack without its file comes back without one
    }
    time.reset();
    if (auto t = platform::GetFileTime(packFile))
        time = *t;
    FApplying = true;
    // The set hands the pack object over to `keep`, which the command owns from then on.
    keep = FSet.TakePack(at);
    FCounts.RemovePack(*keep);
    // The pack's journal leaves with it (a pack of that name added later
    // must not receive it) and comes back with it.
    records = FJournal.Extract(packFile);
    ::unlink(packFile.c_str());
    // A removed pack leaves the unsaved list as well, so that it no longer counts as unsaved work.
    FDirty.erase(std::remove(FDirty.begin(), FDirty.end(), packFile), FDirty.end());
    FApplying = false;
    FSet.PacksChanged();
    emit StateChanged();
}

void TSetHistory::RestorePack(const std::string& packFile, int index, const std::string& bytes,
                              std::optional<long long> time, std::unique_ptr<TXMLTreeItem>& keep,
                              std::vector<TJournalRecord>& records) {
    // Nothing happens unless the object is kept and no pack of that file is in the set.
    if (!keep || FSet.IndexOfPack(packFile) >= 0)
        return;
    // The file is written first. If that throws, the error is shown and `keep` still owns the
    // pack, so the set stays unchanged.
    try {
        platform::WriteFileAtomic(packFile, bytes);
        if (time)
            platform::SetFileTime(packFile, *time);
    } catch (const std::exception& e) {
        host::HostUI().ShowError(QString::fromStdString(e.what()));
        return;
    }
    FApplying = true;
    TXMLTreeItem& pack = *keep;
    // The saved index is clamped to the current pack count, because the set may have shrunk
    // meanwhile.
    FSet.InsertPack(std::min(index, FSet.GetPackCount()), std::move(keep));
    FCounts.AddPack(pack);
    FCounts.RecountReview(FSet, packFile);
    // The extracted records go back into the journal, then the list is cleared, so that they are
    // not appended twice.
    for (const TJournalRecord& r : records)
        Journalled(FJournal, r);
    records.clear();
    if (pack.IsModified())
        Dirty(packFile);
    FApplying = false;
    FSet.PacksChanged();
    emit StateChanged();
}

// Applies journal records to the set, journalling again what was applied. Returns how many could
// not be applied: texts whose pack or item is missing, and place states of missing packs, counted
// one by one.
int TSetHistory::Replay(const std::vector<TJournalRecord>& records) {
    int skipped = 0;
    FApplying = true;
    for (const TJournalRecord& r : records) {
        if (r.Kind == TJournalRecord::Text) {
            if (ApplyText(FSet, r.Pack, r.Path, r.Value)) {
                Journalled(FJournal, r);
                Dirty(r.Pack);
            } else {
                ++skipped;
            }
            continue;
        }
        TJournalRecord kept = r;
        std::erase_if(kept.States,
                      [this](const TPlaceState& s) { return !PackByFile(FSet, s.Pack); });
        // Example: a record of 3 states, one of them for a pack no longer present, adds 1 to
        // skipped and applies the other 2.
        skipped += static_cast<int>(r.States.size() - kept.States.size());
        if (kept.States.empty())
            continue;
        ApplyPlaces(FSet, kept.States);
        for (const TPlaceState& s : kept.States)
            Dirty(s.Pack);
        Journalled(FJournal, kept);
    }
    FApplying = false;
    // Counts are rebuilt once at the end instead of following each record.
    FCounts.Reset(FSet);
    emit StateChanged();
    return skipped;
}

// --- The Edit menu -------------------------------------------------------

namespace {

// In a language editor Ctrl+Z and Ctrl+Shift+Z are left to the window's
// shortcuts, so the keys undo the typing as a step of the set.
class TUndoKeys final : public QObject {
public:
    TUndoKeys(QWidget* window) : QObject(window), FWindow(window) {}

protected:
    // The filter handles only ShortcutOverride. Returning true keeps the edit from taking the keys
    // for its own undo, so the window's Undo and Redo actions receive them.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto* edit = qobject_cast<QPlainTextEdit*>(watched);
        // Only plain text edits in the given window are affected; other windows keep their own
        // undo.
        if (!edit || edit->window() != FWindow)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+Shift+Z is tested explicitly, since the standard Redo sequence need not include it.
        return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
               (key->key() == Qt::Key_Z &&
                key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier));
    }

private:
    QWidget* FWindow;
};

} // namespace

// The actions call the history's Undo and Redo, not the stack's, so that a failed mark write rolls
// the step back.
void AddUndoActions(QMenu* edit, TSetHistory& history, QWidget* window) {
    QUndoStack* stack = history.Stack();
    QAction* undo = edit->addAction(sUndoMenu());
    undo->setObjectName(QStringLiteral("miUndo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = edit->addAction(sRedoMenu());
    redo->setObjectName(QStringLiteral("miRedo"));
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    // Enables each action when the stack can move that way and names it after the step, for
    // example "Отменить: " followed by the step's text.
    auto texts = [stack, undo, redo] {
        undo->setEnabled(stack->canUndo());
        redo->setEnabled(stack->canRedo());
        undo->setText(stack->canUndo()
                          ? FillText(sUndoMenuNamed(), {stack->undoText().toStdString()})
                          : sUndoMenu());
        redo->setText(stack->canRedo()
                          ? FillText(sRedoMenuNamed(), {stack->redoText().toStdString()})
                          : sRedoMenu());
    };
    QObject::connect(undo, &QAction::triggered, &history, &TSetHistory::Undo);
    QObject::connect(redo, &QAction::triggered, &history, &TSetHistory::Redo);
    // The action is the context object, so the connection ends when the action is destroyed.
    QObject::connect(stack, &QUndoStack::indexChanged, undo, texts);
    QObject::connect(stack, &QUndoStack::cleanChanged, undo, texts);
    // The names follow the interface language too.
    QObject::connect(edit, &QMenu::aboutToShow, undo, texts);
    texts();
    // The filter is installed on the whole application, with the window as its parent, so it lives
    // as long as the window.
    qApp->installEventFilter(new TUndoKeys(window));
}

// --- Recording -----------------------------------------------------------

TSetChange::TSetChange(ILangPack* packs, const QString& name, const std::vector<std::string>& paths,
                       const std::vector<std::pair<std::string, std::string>>& marks, int onlyPack)
    : FPacks(packs), FName(name), FMarkKeys(marks) {
    FHistory = packs ? packs->History() : nullptr;
    // With no history, or while a step is being applied, the recorder stays inert and its
    // destructor pushes nothing.
    if (!FHistory || FHistory->Applying()) {
        FHistory = nullptr;
        return;
    }
    // Both undo and redo move the focus to the first path given.
    FFocus = paths.empty() ? std::string() : paths.front();
    FFocusRedo = FFocus;
    for (int i = 0; i < packs->GetPackCount(); ++i) {
        // With onlyPack at 0 or above, only that pack is captured; a negative value captures every
        // pack.
        if (onlyPack >= 0 && i != onlyPack)
            continue;
        TXMLTreeItem* pack = packs->GetPack(i);
        if (!pack)
            continue;
        std::vector<std::string> tops;
        for (const std::string& path : paths)
            if (!path.empty())
                tops.push_back(PlaceTop(*pack, path));
        // A place inside another one is kept by the outer one.
        std::sort(tops.begin(), tops.end(),
                  [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
        // Tops are sorted by length, so an outer place comes before any place inside it. Example:
        // "a" and "a_b" keep only "a"; a repeated top is kept once.
        std::vector<std::string> kept;
        for (const std::string& t : tops)
            if (std::none_of(kept.begin(), kept.end(),
                             [&t](const std::string& k) { return Within(t, k); }))
                kept.push_back(t);
        for (const std::string& t : kept)
            FBefore.push_back(CapturePlace(*pack, t));
    }
    // The marks are read before the change that the recorder's lifetime covers.
    FMarksBefore = ReadMarks(marks);
}

TSetChange::~TSetChange() {
    if (!FHistory)
        return;
    std::vector<TPlaceState> after;
    after.reserve(FBefore.size());
    for (const TPlaceState& b : FBefore) {
        TXMLTreeItem* pack = PackByFile(*FPacks, b.Pack);
        if (!pack)
            continue; // never: a change of variables keeps the packs
        after.push_back(CapturePlace(*pack, b.Top));
    }
    // If a captured pack has left the set, no step is pushed.
    if (after.size() != FBefore.size())
        return;
    std::vector<TMarkState> marksAfter = ReadMarks(FMarkKeys);
    FHistory->Push(FName, std::move(FBefore), std::move(after), std::move(FMarksBefore),
                   std::move(marksAfter), FFocus, FFocusRedo, std::move(FExtra));
}

// The synchronisation only adds: every node it creates hangs below a node
// that was there, after the children that node had. So the children count
// of each node before is all it takes to find the places afterwards.
TSyncChange::TSyncChange(ILangPack* packs, const QString& name,
                         const std::vector<TXMLTreeItem*>& recipients)
    : FPacks(packs), FName(name) {
    FHistory = packs ? packs->History() : nullptr;
    if (!FHistory || FHistory->Applying()) {
        FHistory = nullptr;
        return;
    }
    for (TXMLTreeItem* r : recipients) {
        // Each node is paired with its children count, the recipient itself included. The pairs
        // are sorted so that countOf can search them by pointer.
        TBefore b{r, {}};
        b.Counts.emplace_back(r, r->GetCount());
        r->ForEach([&b](TTree* n) { b.Counts.emplace_back(n, n->GetCount()); });
        std::sort(b.Counts.begin(), b.Counts.end());
        FBefore.push_back(std::move(b));
    }
}

TSyncChange::~TSyncChange() {
    if (!FHistory)
        return;
    std::vector<TPlaceState> before, after;
    for (const TBefore& b : FBefore) {
        const TUnderscorePaths sep(b.Pack);
        auto countOf = [&b](const TTree* n) {
            const auto it = std::lower_bound(b.Counts.begin(), b.Counts.end(),
                                             std::pair<const void*, int>(n, -1));
            // A node that was not counted before the synchronisation gives -1: it was created.
            return it != b.Counts.end() && it->first == n ? it->second : -1;
        };
        std::vector<TTree*> pending{b.Pack};
        while (!pending.empty()) {
            TTree* n = pending.back();
            pending.pop_back();
            const int old = countOf(n);
            if (old < 0)
                continue; // created: inside a place already
            // A node that had no children and has some now was a variable. The before-state is the
            // same capture without children, which keeps its text.
            if (old == 0 && n->GetCount() > 0 && n != b.Pack) {
                // A variable of the recipient became a folder: the place is
                // the variable, its text as it was.
                TPlaceState s = CapturePlace(*b.Pack, n->GetFullName());
                TPlaceState was = s;
                was.Node.Children.clear();
                before.push_back(std::move(was));
                after.push_back(std::move(s));
                continue;
            }
            // Children from the old count on were appended by the synchronisation; each is its own
            // place that did not exist before, so its before-state has Exists false.
            for (int i = old; i < n->GetCount(); ++i) {
                TPlaceState s = CapturePlace(*b.Pack, n->GetItem_(i)->GetFullName());
                TPlaceState was;
                was.Pack = s.Pack;
                was.Top = s.Top;
                before.push_back(std::move(was));
                after.push_back(std::move(s));
            }
            // Only the children that were already there are walked; new ones are inside places
            // already.
            for (int i = 0; i < old && i < n->GetCount(); ++i)
                pending.push_back(n->GetItem_(i));
        }
    }
    std::vector<TMarkState> marksAfter = ReadMarks(FMarkKeys);
    // The step has no focus and no extra action.
    FHistory->Push(FName, std::move(before), std::move(after), std::move(FMarksBefore),
                   std::move(marksAfter), {}, {});
}

// The marks are read before the synchronisation writes them; the destructor reads the same keys
// again to find their new values.
void TSyncChange::AddMarks(const std::vector<std::pair<std::string, std::string>>& marks) {
    if (!FHistory)
        return;
    std::vector<TMarkState> now = ReadMarks(marks);
    FMarkKeys.insert(FMarkKeys.end(), marks.begin(), marks.end());
    FMarksBefore.insert(FMarksBefore.end(), std::make_move_iterator(now.begin()),
                        std::make_move_iterator(now.end()));
}

} // namespace lx::editor
