/*
 * Maps registry operations onto an INI file whose sections are key paths. Section builds a section
 * name from the root and the key, with separators turned to '\' and outer ones trimmed. Every call
 * opens a new TIniFile on FFileName, so nothing is held between calls. DeleteKey and SubKeyNames
 * compare section names through UpperCaseAscii, so key paths match there ignoring a-z case.
 */
#include "Registry.h"

#include "IniFile.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace lx::platform {

TRegistry::TRegistry() : FFileName(DefaultFileName()) {}

TRegistry::TRegistry(std::string fileName) : FFileName(std::move(fileName)) {}

std::string TRegistry::DefaultFileName() {
    // LX_REGISTRY wins when set and non-empty, then any non-empty XDG_CONFIG_HOME, then
    // HOME/.config, then /tmp.
    if (const char* env = std::getenv("LX_REGISTRY"); env && *env)
        return env;
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        base = "/tmp";
    return base + "/glotrix/registry.ini";
}

std::string TRegistry::Section(TRootKey root, const std::string& key) {
    // For example, (HKEY_CURRENT_USER, "/Software/Glotrix/") gives
    // "HKEY_CURRENT_USER\Software\Glotrix", and an empty key gives the root name alone.
    std::string path =
        root == TRootKey::HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    std::string k;
    for (char c : key)
        k += c == '/' ? '\\' : c;
    while (!k.empty() && k.front() == '\\')
        k.erase(k.begin());
    while (!k.empty() && k.back() == '\\')
        k.pop_back();
    if (!k.empty())
        path += "\\" + k;
    return path;
}

std::optional<std::string> TRegistry::ReadString(TRootKey root, const std::string& key,
                                                 const std::string& value) const {
    std::string v;
    if (TIniFile(FFileName).Read(Section(root, key), value, v))
        return v;
    return std::nullopt;
}

bool TRegistry::WriteString(TRootKey root, const std::string& key, const std::string& value,
                            const std::string& data) {
    std::error_code ec;
    // A failure to create the folder is swallowed through ec, and the outcome is left to the write
    // itself.
    const auto folder = std::filesystem::path(FFileName).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    // The file reader takes one pair of enclosing quotes off a value, so a
    // value that starts and ends with a quote (a quoted program path with a
    // quoted argument) gets one more pair to come back as written.
    const bool enclosed = data.size() >= 2 && (data.front() == '"' || data.front() == '\'') &&
                          data.back() == data.front();
    return TIniFile(FFileName).WriteString(Section(root, key), value,
                                           enclosed ? data.front() + data + data.back() : data);
}

bool TRegistry::DeleteValue(TRootKey root, const std::string& key, const std::string& value) {
    return TIniFile(FFileName).DeleteKey(Section(root, key), value);
}

bool TRegistry::DeleteKey(TRootKey root, const std::string& key) {
    TIniFile ini(FFileName);
    // The key's own section matches, and so does any section starting with it plus '\': "A\B"
    // removes "A\B\C" but not "A\BC". The loop goes on after a failed delete, and `ok` turns false
    // once any delete fails.
    const std::string section = UpperCaseAscii(Section(root, key));
    bool ok = true;
    for (const auto& name : ini.SectionNames()) {
        const std::string n = UpperCaseAscii(name);
        if (n == section || n.rfind(section + "\\", 0) == 0)
            ok = ini.DeleteSection(name) && ok;
    }
    return ok;
}

bool TRegistry::KeyExists(TRootKey root, const std::string& key) const {
    return TIniFile(FFileName).SectionExists(Section(root, key));
}

std::vector<std::string> TRegistry::ValueNames(TRootKey root, const std::string& key) const {
    return TIniFile(FFileName).KeyNames(Section(root, key));
}

std::vector<std::string> TRegistry::SubKeyNames(TRootKey root, const std::string& key) const {
    // The trailing '\' keeps a sibling such as "...\EDITOR2" from counting as below "...\EDITOR".
    const std::string prefix = UpperCaseAscii(Section(root, key)) + "\\";
    std::vector<std::string> names;
    for (const auto& name : TIniFile(FFileName).SectionNames()) {
        if (name.size() <= prefix.size() || UpperCaseAscii(name).rfind(prefix, 0) != 0)
            continue;
        std::string sub = name.substr(prefix.size());
        // Only the first part below the key is kept: with key K, section "ROOT\K\A\B" gives "A". A
        // name already listed, compared ignoring case, is skipped, so the first spelling in the
        // file stays.
        sub = sub.substr(0, sub.find('\\'));
        const bool seen = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return UpperCaseAscii(n) == UpperCaseAscii(sub);
        });
        if (!sub.empty() && !seen)
            names.push_back(sub);
    }
    return names;
}

} // namespace lx::platform
