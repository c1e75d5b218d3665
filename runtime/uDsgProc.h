#pragma once
// The table of design-time services. A design package replaces these with its
// own implementations when it is loaded; programs run with the defaults.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QObject;

namespace lx {

/// The embedded language record: exactly this many bytes.
inline constexpr std::size_t kXMLAppDataSize = 1024;
using TXMLAppDataBlock = std::array<std::uint8_t, kXMLAppDataSize>;

/// The Qt resource the record is read from. The design package writes the
/// same name, so writer and reader always agree.
inline constexpr const char* kXMLAppDataResource = ":/FORCEDUSEXMLAPP";

/// The fixed 76 bytes of a resource file before its record: an empty first
/// resource entry, then the entry of type 10 (raw data) named "LX_APP" holding
/// kXMLAppDataSize bytes. The design package and lxrecord write it alike.
const std::string& XMLAppResHeader();

/// The property names that may be localised when a form's texts are written
/// into a pack from the live widgets (the design package's route): the
/// classic names and the Qt ones that carry user texts (compared ignoring
/// ASCII case, so "Text" also covers "text"). Properties whose value Qt
/// derives when the form leaves them unset (an action's icon text, a progress
/// bar's format, a text edit's HTML) or sets on its own inner widgets (the
/// accessible names of a tab bar's scroll buttons) are not listed: from live
/// widgets a designed value cannot be told from a derived one. lxpreview reads
/// the .ui file instead and takes exactly the texts Designer marks
/// translatable.
inline constexpr const char* kDefaultAllowedPropNames =
    "Caption,Hint,CommandText,FileName,HelpFile,ProviderName,Text,SimpleText,Page,PlainText,"
    "Items,Lines,PasswordChar,Tabs,Strings,TitleCaptions,windowTitle,toolTip,statusTip,"
    "whatsThis,title,placeholderText,suffix,prefix,specialValueText,subTitle,"
    "accessibleDescription";

/// A program's own localised property names (the string properties of its
/// custom widgets): the one place to add them. `names` is a comma-separated
/// list; names already known are ignored.
void AddLocalisedPropNames(const std::string& names);
/// kDefaultAllowedPropNames followed by every name added with
/// AddLocalisedPropNames, in the order added.
std::vector<std::string> LocalisedPropNames();

/// The palette page of the components unless the developer chose another.
inline constexpr const char* kDefaultPalettePage = "Glotrix";

struct TDesignServices {
    std::function<bool()> DesignState;
    std::function<std::string()> GetProjectExeFileName;
    std::function<std::string()> GetProjectDPRFileName;
    std::function<std::string()> GetProjectDofFileName;
    std::function<std::string()> GetBackUpFileName;
    std::function<std::string(const QObject* component)> GetUnitFileName;
    std::function<bool(TXMLAppDataBlock& buffer)> ReadDataFromResFile;
    std::function<void(const TXMLAppDataBlock& buffer)> WriteDataToResFile;
    std::function<int(const std::string& unitFileName)> GetModuleOwn;
    std::function<int(std::vector<std::string>& names)> UseAllowedPropNamesList;
    std::function<std::string()> GetLXCompLangName;
    // Set by the design package; the run-time components do not call them.
    std::function<bool()> ExistsActiveProject;
    std::function<std::string()> GetDelphiDir;
    std::function<void()> ClearDataInResFile;
    std::function<void(std::vector<std::string>& units)> GetProjectUnits;
    std::function<int(const std::string& fileName)> GetUnitRelation;
    std::function<std::string()> GetPalletePage;
};

/// The program's table (one per program).
TDesignServices& DesignServices();
/// Puts the run-time defaults back.
void ResetDesignServices();
/// The run-time defaults, for a design package that replaces only some.
TDesignServices RunTimeDesignServices();

/// The running program's file: the program folder (LX_APP_DIR when set) and
/// the executable's name.
std::string RunningModuleFileName();

} // namespace lx
