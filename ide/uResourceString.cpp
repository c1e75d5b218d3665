/*
 * Looks up a user text in the package's pack. It gets the pack's name from GetLXCompLangName and
 * its tree from XMLAppServer, then reads "USERVARIABLES.<name>" as UTF-8. UserText only wraps the
 * result as a QString.
 */
#include "uResourceString.h"

#include "engine/uEngine.h"
#include "ide/uDsgProcInit.h"
#include "platform/CodePage.h"
#include "runtime/uLexivane.h"

#include <cstdio>

namespace lx::ide {

std::string GetUserVariable(const std::string& name) {
    const std::string pack = GetLXCompLangName();
    if (pack.empty())
        return {};
    TXMLTreeItem* tree = nullptr;
    // No pack name, an exception or a null tree all yield empty text, so captions just go blank.
    try {
        tree = XMLAppServer().GetXMLData(pack);
    } catch (const std::exception& e) {
        // A damaged pack leaves the package with its built-in texts.
        std::fprintf(stderr, "lxxdsg: %s\n", e.what());
        return {};
    }
    if (!tree)
        return {};
    return platform::Utf16ToUtf8(tree->GetItemValue_("USERVARIABLES." + name));
}

QString UserText(const std::string& name) {
    return QString::fromStdString(GetUserVariable(name));
}

} // namespace lx::ide
