#pragma once
// Checks that a translation keeps what the program relies on in the model's
// text: placeholders, accelerators, surrounding spaces, line breaks and tags.

#include <string>
#include <vector>

namespace lx {

/// The problems of `translation` against `model`, one message each, empty
/// when there are none. Texts are UTF-16, as the packs hold them.
std::vector<std::string> ConsistencyProblems(const std::u16string& model,
                                             const std::u16string& translation);

} // namespace lx
