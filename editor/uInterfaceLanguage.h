#pragma once
// Which of the editor's own packs speaks to the user at start: the choice
// saved in the registry when there is one, else the language of the system
// locale when a pack speaks it, else English.

#include <map>
#include <string>
#include <vector>

namespace lx::editor {

/// One of the editor's interface packs: its file name and the locale of its
/// language ("ru_RU").
struct TInterfacePack {
    std::string File;
    std::string Locale;
};

/// The interface packs of a folder, with the locales their LCIDs name.
std::vector<TInterfacePack> InterfacePacks(const std::string& folder,
                                           const std::vector<std::string>& files);

/// The system's language for messages ("pt_BR"), from LC_ALL, LC_MESSAGES
/// and LANG, the first that is set and not empty; the code set and modifier
/// are dropped. Empty for the C and POSIX locales and when nothing is set.
std::string SystemLanguageOf(const std::map<std::string, std::string>& env);
/// The same from the program's environment.
std::string SystemLanguage();

/// The index of the pack to start with: the saved one (letter case ignored)
/// when the folder has it; else the pack of the system's language and
/// country, then of its language; else the English one; -1 when none fits.
int ChooseInterfacePack(const std::vector<TInterfacePack>& packs, const std::string& saved,
                        const std::string& systemLanguage);

} // namespace lx::editor
