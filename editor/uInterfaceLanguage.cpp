/*
 * Lists interface packs with the locales their LCIDs name and reads the message locale from the
 * environment. It then picks a starting pack: by saved file name, then by full locale, then by
 * language alone, then English.
 */
#include "uInterfaceLanguage.h"

#include "engine/uEngine.h"
#include "platform/Locales.h"
#include "platform/Text.h"

#include <cstdlib>

namespace lx::editor {

namespace {

std::string LanguageOf(const std::string& locale) {
    // Takes the part before the first '_', or the whole string if there is none: "pt_BR" gives
    // "pt", "en" gives "en".
    return locale.substr(0, locale.find('_'));
}

} // namespace

std::vector<TInterfacePack> InterfacePacks(const std::string& folder,
                                           const std::vector<std::string>& files) {
    std::vector<TInterfacePack> packs;
    for (const std::string& f : files) {
        TInterfacePack p{f, {}};
        try {
            TXMLTreeItem pack;
            pack.OpenFromFile(folder + f);
            p.Locale = platform::LocaleNameOfLCID(pack.GetLCID());
        } catch (const std::exception&) {
            // A damaged pack names no language; it can still be chosen by name.
        }
        packs.push_back(std::move(p));
    }
    return packs;
}

std::string SystemLanguageOf(const std::map<std::string, std::string>& env) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const auto it = env.find(name);
        if (it == env.end() || it->second.empty())
            continue;
        // Cuts off the code set and modifier: "pt_BR.UTF-8" gives "pt_BR", "de_DE@euro" gives
        // "de_DE".
        std::string locale = it->second.substr(0, it->second.find_first_of(".@"));
        // The first set variable decides, so LC_ALL=C gives an empty result even when LANG names a
        // language.
        if (locale == "C" || locale == "POSIX")
            return {};
        return locale;
    }
    return {};
}

std::string SystemLanguage() {
    std::map<std::string, std::string> env;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name))
            env[name] = v;
    return SystemLanguageOf(env);
}

int ChooseInterfacePack(const std::vector<TInterfacePack>& packs, const std::string& saved,
                        const std::string& systemLanguage) {
    const int count = static_cast<int>(packs.size());
    auto find = [&](auto fits) {
        for (int i = 0; i < count; ++i)
            if (fits(packs[static_cast<std::size_t>(i)]))
                return i;
        return -1;
    };
    int at = -1;
    // Example: saved empty, system "pt_BR", packs with locales "pt_PT" and "en_US". There is no
    // exact match, so the language pass returns the "pt_PT" pack.
    if (!saved.empty())
        at = find([&](const TInterfacePack& p) { return platform::SameTextAscii(p.File, saved); });
    if (at < 0 && !systemLanguage.empty()) {
        at = find([&](const TInterfacePack& p) {
            return !p.Locale.empty() && platform::SameTextAscii(p.Locale, systemLanguage);
        });
        if (at < 0)
            at = find([&](const TInterfacePack& p) {
                return !p.Locale.empty() &&
                       platform::SameTextAscii(LanguageOf(p.Locale), LanguageOf(systemLanguage));
            });
    }
    // The comparison is case-sensitive. A pack with no locale has language "", so it never counts
    // as English.
    if (at < 0)
        at = find([](const TInterfacePack& p) { return LanguageOf(p.Locale) == "en"; });
    return at;
}

} // namespace lx::editor
