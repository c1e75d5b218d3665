#pragma once
// The resource-string records and their stored text, without Qt, so that the
// format can be tested and fuzzed on its own.

#include <cstdint>
#include <string>
#include <vector>

namespace lx {

/// One resource string.
struct TSRRepositoryItemRec {
    std::int32_t ResID = 0; ///< string-table identifier; 0 when unknown
    std::int32_t ID = 0;    ///< stable number in packs (the name under resourcestring)
    std::string Value;      ///< default text (UTF-8)
    std::string UnitName;   ///< declaring file without folder; empty while unbound
    std::string Name;       ///< declaring constant; empty while unbound
    bool Flag = false;
    bool operator==(const TSRRepositoryItemRec&) const = default;
};
using TSRRepositoryItems = std::vector<TSRRepositoryItemRec>;

/// The stored text: count|ResID|ID|Value|UnitName|Name|Flag|... with '|'
/// doubled inside the three texts.
std::string WriteSRRepositoryText(const TSRRepositoryItems& items);
/// Reads what WriteSRRepositoryText wrote (anything after the last field is
/// ignored). Every text the writer makes reads back to records that the writer
/// turns into the same text, and to the same records when no unit or constant
/// name holds '|' or starts like a number. Throws std::runtime_error naming the
/// field that is not a number, or the end of the text inside a field.
TSRRepositoryItems ReadSRRepositoryText(const std::string& text);

} // namespace lx
