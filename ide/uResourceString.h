#pragma once
// The package's user texts: verbs, messages and captions that belong to no
// dialog, read from the package's own pack under "USERVARIABLES".

#include <QString>

#include <string>

namespace lx::ide {

/// The text of "USERVARIABLES.<name>" in the package's pack (GetLXCompLangName),
/// as UTF-8; empty when there is no pack or no such item.
std::string GetUserVariable(const std::string& name);
/// The same as a QString, for the package's widgets.
QString UserText(const std::string& name);

} // namespace lx::ide
