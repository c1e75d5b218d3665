#pragma once
// Language synchronisation: every item a model pack has and a recipient
// lacks is created in the recipient with the model's text. Items the
// recipient has keep their texts; the model is never changed.

#include <vector>

namespace lx {
class TTree;
class TXMLTreeItem;
} // namespace lx

namespace lx::editor {

/// Fills each recipient (the model itself is skipped) from the model, in
/// the model's global-index order, a folder before its contents. The SYSTEM
/// items describe each pack's own file (its encoding and language) and are
/// not copied. Returns the number of items created over all recipients.
/// With `created`, its entry k receives the variables (items the model
/// holds as leaves) created in recipients[k], in the order created.
int SynchronizeFromModel(const TXMLTreeItem& model, const std::vector<TXMLTreeItem*>& recipients,
                         std::vector<std::vector<TTree*>>* created = nullptr);

/// main.ini [synchronize] fMain.miSyncMarks.Checked: synchronisation marks
/// the variables it copies for review in each recipient (on unless
/// switched off), so that a copied model text is not taken for a translation.
bool SyncMarksForReview();
constexpr bool kSyncMarksDefault = true;

} // namespace lx::editor
