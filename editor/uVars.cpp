/*
 * Holds the editor's process-wide start-up state, the paths and keys of its settings files, its
 * command-line and IDE-request parsing, its registry entry and the filling of resource texts. The
 * state and the access flag are function-local statics returned by reference, so what the parsers
 * write is seen by every later caller.
 */
#include "uVars.h"

#include "engine/uIni.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "runtime/host/uHostUI.h"
#include "runtime/uResourceString.h"

#include <charconv>

// Outside any namespace, as the resource's registration function is.
static void RegisterEditorResources() {
    Q_INIT_RESOURCE(editor);
}

namespace lx::editor {

LX_RESOURCESTRING(sRegistryError, "Error creating system registry entry");

bool RegisterEditor(const std::string& exePath) {
    if (platform::TRegistry().WriteString(platform::TRootKey::HKEY_LOCAL_MACHINE,
                                          "SOFTWARE\\GLOTRIX\\EDITOR", "exe", exePath))
        return true;
    host::HostUI().ShowError(sRegistryError());
    return false;
}

// The search resumes after each inserted value. Example: "a %s b %s" with values "%s" and "x"
// becomes "a %s b x", because the second search starts at 4, past the inserted "%s".
QString FillText(QString text, const std::vector<std::string>& values) {
    qsizetype from = 0;
    for (const auto& v : values) {
        const auto at = text.indexOf(QStringLiteral("%s"), from);
        if (at < 0)
            break;
        const QString value = QString::fromStdString(v);
        text.replace(at, 2, value);
        from = at + value.size(); // a value holding "%s" is not filled again
    }
    return text;
}

void InitEditorResources() {
    RegisterEditorResources();
}

TStartUpState& StartUp() {
    static TStartUpState state;
    return state;
}

bool& PackAccessGranted() {
    static bool granted = false;
    return granted;
}

std::string GetAppDir() {
    return platform::WritableAppDir();
}
std::string InterfacePackFolder() {
    const std::string packs = platform::ShippedFolder("lang");
    // Paths are compared as strings. Only when the shipped folder is exactly the program folder
    // plus "lang/" is the fixed relative form returned; otherwise the shipped path is returned.
    return packs == platform::JoinPath(platform::AppDir(), "lang/") ? "\\lang\\" : packs;
}
std::string MainIniFileName() {
    return GetAppDir() + "main.ini";
}
std::string PacksCfgFileName() {
    return GetAppDir() + "packs.cfg";
}

bool ReadBoolSetting(const std::string& section, const std::string& key, bool def) {
    // Passing the default as text makes a missing key read back as `def`. Any stored value other
    // than exactly "true", such as "True" or "1", gives false.
    return ReadStr(section, key, def ? "true" : "false", MainIniFileName()) == "true";
}

bool WriteBoolSetting(const std::string& section, const std::string& key, bool value) {
    return WriteBool(section, key, value, MainIniFileName());
}

namespace {
constexpr char kConsistencyModelKey[] = "ConsistencyModelPack";
}

std::string ConsistencyModelPack() {
    return ReadStr("settings", kConsistencyModelKey, "", MainIniFileName());
}

bool SetConsistencyModelPack(const std::string& name) {
    return WriteStr("settings", kConsistencyModelKey, name, MainIniFileName());
}

bool CNWizardAutoOpen() {
    return ReadBoolSetting("settings", "fMain.miCNWizardAutoOpen.Checked",
                           kCNWizardAutoOpenDefault);
}

TEntryRequest ParseEntryRequest(const std::vector<std::string>& args) {
    TEntryRequest r;
    // Flags are or-ed over every argument, the program name included, so order and repeats do not
    // matter.
    for (const auto& a : args) {
        r.Silent = r.Silent || a == "-silent";
        r.Reg = r.Reg || a == "-reg";
        r.Unreg = r.Unreg || a == "-unreg";
    }
    return r;
}

std::optional<std::string> ParseSwitches(const std::vector<std::string>& args,
                                         TStartUpState& state) {
    std::optional<std::string> folder;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() < 2)
            continue;
        // The value is everything after the first two characters: "-pfolder/" gives "folder/",
        // which ReduceRequestedFolder turns into "folder". A later -p overrides an earlier one.
        const std::string value = a.substr(2);
        switch (a[1]) {
        case 'p':
            folder = ReduceRequestedFolder(value);
            break;
        case 'i':
            state.StartItem = value;
            break;
        case 'h': {
            std::int64_t v = 0;
            const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
            // The whole value must parse as a decimal number. Empty text or trailing characters,
            // as in "-h12x", leave IDEWindow unchanged.
            if (!value.empty() && ec == std::errc() && p == value.data() + value.size())
                state.IDEWindow = v;
            break;
        }
        case 'l':
            state.ListOnly = true;
            break;
        case 's':
            if (a.size() >= 3 && a[2] == '0')
                state.SplashEnabled = false;
            break;
        default:
            break;
        }
    }
    return folder;
}

std::string ReduceRequestedFolder(const std::string& value) {
    std::string f = value;
    // The ".lng" check ignores case and needs more than four characters. "packs/de.lng" gives
    // "packs/" and then "packs", and "de.lng" gives an empty folder.
    if (f.size() > 4 && platform::SameTextAscii(f.substr(f.size() - 4), ".LNG")) {
        const auto slash = f.find_last_of("\\/");
        f = slash == std::string::npos ? std::string() : f.substr(0, slash + 1);
    }
    if (f.size() > 2 && (f.back() == '/' || f.back() == '\\'))
        f.pop_back();
    return f;
}

TIDERequest ParseIDERequestText(const std::string& text) {
    TIDERequest r;
    // Example: "packs\rItem" gives Folder "packs" and StartItem "Item". "\rItem" gives only
    // StartItem.
    const auto cr = text.find('\r');
    if (cr == std::string::npos)
        return r;
    if (cr > 0)
        r.Folder = ReduceRequestedFolder(text.substr(0, cr));
    if (cr + 1 < text.size())
        r.StartItem = text.substr(cr + 1);
    return r;
}

} // namespace lx::editor
