/*
 * Asks which languages a variable needs editing in and records the ticked packs as one undoable
 * review-mark step, then marks them in the view.
 */
#include "uReviewDialog.h"

#include "runtime/uResourceString.h"
#include "uGetSelection.h"
#include "uUndo.h"
#include "uVars.h"

namespace lx::editor {

LX_RESOURCESTRING(sReviewCaption, "Выбор языков");
LX_RESOURCESTRING(sUndoReview, "Пометка для проверки %s");
LX_RESOURCESTRING(sReviewPrompt,
                  "   Выберите языки в которых необходимо редактирование этой переменной [%s]");

bool AskReviewLanguages(ILangPack& packs, IBrowserCtrl& view, int pack, const std::string& path,
                        const TSelectSeveral& select) {
    std::vector<std::string> header;
    const std::vector<std::string> rows = packs.GetPackList(header, false);
    std::vector<bool> ticks(rows.size(), false);
    // Only the current pack starts ticked; a pack index out of range, such as -1, leaves every row
    // unticked.
    if (pack >= 0 && static_cast<std::size_t>(pack) < ticks.size())
        ticks[static_cast<std::size_t>(pack)] = true;
    const QString caption = sReviewCaption(), prompt = FillText(sReviewPrompt(), {path});
    // A non-empty select callback replaces the standard SelectSeveral dialog; refusing it changes
    // nothing.
    if (!(select ? select(caption, prompt, rows, ticks, header)
                 : SelectSeveral(caption, prompt, rows, ticks, header)))
        return false;
    const std::vector<std::string> names = packs.GetPackNames(false);
    std::vector<std::pair<std::string, std::string>> marks;
    // Rows and pack names are paired by index, and the loop stops at the shorter list.
    for (std::size_t r = 0; r < ticks.size() && r < names.size(); ++r)
        if (ticks[r])
            marks.emplace_back(names[r], path);
    TSetChange step(&packs, FillText(sUndoReview(), {path}), {}, marks);
    step.SetFocus(path, path);
    for (const auto& [name, var] : marks)
        view.SetNeedToChange(name, var);
    return true;
}

} // namespace lx::editor
