/*
 * Keeps a project's resource file (a fixed header followed by one data block) in two copies: a
 * working file that Designer edits and a saved copy. The working copy is applied to the saved one
 * on save, rolled back from it, and both are removed for projects that were never saved or name no
 * unit. It also answers questions about the active project's units. It reads the package's
 * settings, asking the install wizard when a value is missing. Finally it fills the run-time
 * library's design-services table with these functions, wrapping the resource-file ones so that
 * their errors become messages instead of exceptions.
 */
#include "uDsgProcInit.h"

#include "engine/uEngine.h"
#include "ide/services/IDEServices.h"
#include "ide/uDsgVars.h"
#include "ide/uInstallWizard.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "runtime/host/uHostUI.h"
#include "runtime/uLexivane.h"

#include <QToolBar>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace lx::ide {

namespace fs = std::filesystem;

// --- the resource file ----------------------------------------------------------

bool WriteToResFile(const std::string& file, const TXMLAppDataBlock& block) {
    // The file is the header followed directly by the raw bytes of the block, with no length or
    // checksum in between.
    std::string data = XMLAppResHeader();
    data.append(reinterpret_cast<const char*>(block.data()), block.size());
    // Any std::exception from the write is rethrown as ELXError with the same message, so callers
    // need to catch only one type; on success the result is always true.
    try {
        platform::WriteFileAtomic(file, data);
    } catch (const std::exception& e) {
        throw ELXError(e.what());
    }
    return true;
}

bool WriteToResFile(const TXMLAppDataBlock& block) {
    const std::string file = GetLexivaneResFileName(true);
    // Without an active project or a project file name there is no working file, so nothing is
    // written and no error is raised.
    if (file.empty())
        return false;
    return WriteToResFile(file, block);
}

bool ReadFromResFile(const std::string& file, TXMLAppDataBlock& block) {
    // The block is zeroed first, so every false return and every exception leaves the caller with
    // the default block.
    block.fill(0);
    if (file.empty() || !platform::FileExists(file))
        return false;
    std::string data;
    try {
        data = platform::ReadWholeFile(file);
    } catch (const std::exception& e) {
        throw ELXError(e.what());
    }
    // A file longer than header plus block is accepted; only the bytes right after the header are
    // used.
    if (data.size() < kLXResFileSize)
        throw ELXError(file + ": the resource file is shorter than " +
                       std::to_string(kLXResFileSize) + " bytes");
    // The block starts at byte 76, right after the header, which is why the size check above needs
    // 76 + kXMLAppDataSize bytes.
    std::memcpy(block.data(), data.data() + 76, kXMLAppDataSize);
    return true;
}

bool ReadFromResFile(TXMLAppDataBlock& block) {
    const std::string file = GetLexivaneResFileName(true);
    if (file.empty()) {
        block.fill(0);
        return false;
    }
    return ReadFromResFile(file, block);
}

void ClearResFile() {
    TXMLAppDataBlock block{};
    // Any write error propagates to the caller as ELXError.
    WriteToResFile(block);
}

bool CreateDefResFile(const std::string& file, bool overwrite) {
    // An existing file is left untouched unless overwrite is set, and false then tells the caller
    // that nothing was written.
    if (!overwrite && platform::FileExists(file))
        return false;
    return WriteToResFile(file, TXMLAppDataBlock{});
}

static void CopyIfExists(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty() || !platform::FileExists(from))
        return;
    // The copy reads the whole source and writes it atomically, so the target is either the old or
    // the new content; read or write errors propagate.
    platform::WriteFileAtomic(to, platform::ReadWholeFile(from));
}

static std::string ActiveProjectFile() {
    IOTAProject* p = GetActiveProject();
    return p ? p->FileName() : std::string();
}

void ApplyResFile(const std::string& projectFile) {
    const std::string w = GetLexivaneResFileName(projectFile, true);
    // Copies the working file (".lxres") over the saved copy (".~lxres"); when the project has no
    // working file, the saved copy is left as it is.
    if (!w.empty() && platform::FileExists(w))
        CopyIfExists(w, GetLexivaneResFileName(projectFile, false));
}

void ApplyResFile() {
    ApplyResFile(ActiveProjectFile());
}

void RollBackResFile(const std::string& projectFile) {
    const std::string w = GetLexivaneResFileName(projectFile, true);
    // The reverse of ApplyResFile: the saved copy replaces the working file, but only when the
    // working file exists, and CopyIfExists does nothing when there is no saved copy.
    if (!w.empty() && platform::FileExists(w))
        CopyIfExists(GetLexivaneResFileName(projectFile, false), w);
}

void RollBackResFile() {
    RollBackResFile(ActiveProjectFile());
}

void ClearUnsetResFile(const std::string& projectFile) {
    const std::string w = GetLexivaneResFileName(projectFile, true);
    const std::string s = GetLexivaneResFileName(projectFile, false);
    // An empty name means there is no project file name, and then both names are empty.
    if (w.empty())
        return;
    // A project file that does not exist on disk was never saved, so its resource files are
    // removed without reading them.
    bool remove = !platform::FileExists(projectFile);
    if (!remove) {
        TXMLAppDataBlock block{};
        bool read = false;
        try {
            read = ReadFromResFile(w, block);
        } catch (const ELXError&) {
            // A missing working file also ends here with read false, so nothing is removed and a
            // saved copy, if any, stays.
            read = false; // a damaged file is kept for the developer to look at
        }
        if (read) {
            const TXMLAppData data = DecodeXMLAppData(block);
            // A unit named relative to the project (a record made outside
            // Designer) lies in the project's folder.
            std::string unit = data.UnitFileName;
            if (!unit.empty() && !platform::IsAbsolutePath(unit))
                unit = platform::JoinPath(fs::path(projectFile).parent_path().string(), unit);
            // For example, a project "/w/App.lxproj" whose block names "Main.pas" is checked
            // against "/w/Main.pas"; the files are removed when that is missing or when no unit is
            // named.
            remove = unit.empty() || !platform::FileExists(unit);
        }
    }
    if (remove) {
        // The error_code overloads never throw, so a missing file (or a failure on the first
        // removal) does not stop the second removal.
        std::error_code ec;
        fs::remove(w, ec);
        fs::remove(s, ec);
    }
}

// --- project structure -------------------------------------------------------------

static std::string Upper(std::string s) {
    // Only ASCII letters are folded to upper case, so non-ASCII names match only byte for byte.
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string GetUnitFileName(const QObject* component) {
    IOTAProject* p = GetActiveProject();
    if (!p || !component)
        return {};
    // The run-time library asks with the component itself, whose form is
    // its nearest ancestor that names a unit of the project.
    for (const QObject* o = component; o; o = o->parent()) {
        const std::string name = Upper(o->objectName().toStdString());
        for (int i = 0; i < p->GetModuleCount(); ++i) {
            const IOTAModuleInfo m = p->GetModule(i);
            // Names are compared ignoring ASCII case, and an unnamed object never matches, even a
            // module with an empty form name.
            if (!name.empty() && Upper(m.FormName) == name)
                return m.FileName;
        }
    }
    return {};
}

void GetProjectUnits(std::vector<std::string>& list) {
    list.clear();
    IOTAProject* p = GetActiveProject();
    if (!p || p->FileName().empty())
        return;
    // The project file always comes first, followed by each module that has a file name, in the
    // project's module order.
    list.push_back(p->FileName());
    for (int i = 0; i < p->GetModuleCount(); ++i) {
        const std::string f = p->GetModule(i).FileName;
        if (!f.empty())
            list.push_back(f);
    }
}

int GetModuleOwn(const std::string& file) {
    IOTAProject* p = GetActiveProject();
    if (!p)
        return 1;
    const std::string name = fs::path(file).filename().string();
    // Only the file names are compared, case-sensitively, so "/a/Unit1.pas" matches a module
    // "/b/Unit1.pas".
    if (fs::path(p->FileName()).filename().string() == name)
        return 0;
    for (int i = 0; i < p->GetModuleCount(); ++i)
        if (fs::path(p->GetModule(i).FileName).filename().string() == name)
            return 0;
    return 1;
}

int GetUnitRelation(const std::string& file) {
    IOTAProject* p = GetActiveProject();
    if (!p)
        return 1;
    // Unlike GetModuleOwn, this compares the full paths, ignoring ASCII case; the result is again
    // 0 for a project file and 1 otherwise.
    const std::string name = Upper(file);
    if (Upper(p->FileName()) == name)
        return 0;
    for (int i = 0; i < p->GetModuleCount(); ++i)
        if (Upper(p->GetModule(i).FileName) == name)
            return 0;
    return 1;
}

// --- settings and the IDE -------------------------------------------------------------

bool UseAllowedPropNamesList(std::vector<std::string>& list) {
    list.clear();
    const std::string cfg = GetCFGFileName();
    // A configuration without the filter's list (the install wizard writes
    // only its own answers) allows the default names; only a list written
    // empty allows every property.
    constexpr const char* kUnset = "\x01";
    // A missing configuration file is treated the same as a missing key.
    std::string props = platform::FileExists(cfg)
                            ? platform::TIniFile(cfg).ReadString("Filter", "props", kUnset)
                            : std::string(kUnset);
    if (props == kUnset)
        props = kDefaultAllowedPropNames;
    std::size_t at = 0;
    // Splits on commas without trimming: "a,b," gives "a", "b" and "" (an empty last entry), and
    // an empty string gives an empty list.
    while (!props.empty() && at <= props.size()) {
        const auto comma = props.find(',', at);
        list.push_back(
            props.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    // The result is always true, whatever the list holds.
    return true;
}

const std::vector<std::string>& KnownToolBars() {
    static const std::vector<std::string> bars = {"fileToolBar", "editToolBar", "toolsToolBar",
                                                  "formToolBar"};
    return bars;
}

// A missing value runs the install wizard (once while the package is loaded);
// its answer is taken, the default when it leaves the value empty.
namespace {
// `field` selects which of the wizard's answers is wanted; the same call serves both the palette
// page and the tool bar.
std::string AskInstallWizard(std::string TInstallWizardDataRec::*field, std::string fallback) {
    try {
        TInstallWizardDataRec rec;
        InstallWizardExecute(rec, false);
        if (!(rec.*field).empty())
            return rec.*field;
    } catch (const std::exception&) {
        // A failed wizard is reported, and the caller still gets the fallback value.
        host::HostUI().ShowError(QStringLiteral("uInstallWizard.ShowInstallWizard error"));
    }
    return fallback;
}
} // namespace

std::string GetPalletePage() {
    const std::string page =
        platform::TIniFile(GetCFGFileName()).ReadString("Components", "PalletePage", "");
    if (!page.empty())
        return page;
    return AskInstallWizard(&TInstallWizardDataRec::PalettePage, kDefaultPalettePage);
}

std::string GetToolBar() {
    const std::string bar =
        platform::TIniFile(GetCFGFileName()).ReadString("Components", "ToolBar", "");
    if (!bar.empty())
        return bar;
    // The fallback is the second known bar, "editToolBar".
    return AskInstallWizard(&TInstallWizardDataRec::ToolBar, KnownToolBars()[1]);
}

bool GetPalettePages(std::vector<std::string>& list) {
    list.clear();
    IBorlandIDEServices* ide = BorlandIDEServices();
    IPaletteServices* palette = ide ? ide->PaletteServices() : nullptr;
    if (!palette)
        return false;
    // Page names are listed in the palette's own order; an IDE without palette services gives an
    // empty list and false.
    for (int i = 0; i < palette->GetPageCount(); ++i)
        list.push_back(palette->GetPageName(i));
    return true;
}

std::string GetUserVariable(const std::string& name);

static std::vector<QToolBar*> ExistingToolBars(std::vector<std::string>* names) {
    std::vector<QToolBar*> bars;
    IBorlandIDEServices* ide = BorlandIDEServices();
    INTAServices* nta = ide ? ide->NTAServices() : nullptr;
    if (!nta)
        return bars;
    // Only bars the IDE actually has are listed, in KnownToolBars order, and names is filled in
    // step with bars so that an index means the same in both.
    for (const std::string& n : KnownToolBars())
        if (QToolBar* bar = nta->GetToolBar(n)) {
            bars.push_back(bar);
            if (names)
                names->push_back(n);
        }
    return bars;
}

bool GetToolBars(std::vector<std::string>& list, bool& canAddNew, int& defaultIndex) {
    list.clear();
    canAddNew = false;
    for (QToolBar* bar : ExistingToolBars(nullptr)) {
        std::string caption = bar->windowTitle().toStdString();
        // A hidden bar is still listed, with a mark appended to its caption, so the indices stay
        // aligned with GetToolBarNameByIndex.
        if (bar->isHidden())
            caption += " - " + GetUserVariable("rsHiddenMark");
        list.push_back(caption);
    }
    defaultIndex = 1;
    return false;
}

std::string GetToolBarNameByIndex(int index) {
    std::vector<std::string> names;
    ExistingToolBars(&names);
    // An index outside the list of existing bars gives an empty name.
    if (index < 0 || index >= static_cast<int>(names.size()))
        return {};
    return names[static_cast<std::size_t>(index)];
}

namespace {
std::string gPackageLangDir;
}

void SetPackageLangDir(const std::string& folder) {
    gPackageLangDir = folder;
}

std::string GetLXCompLangName() {
    platform::TRegistry reg;
    std::string dir = reg.ReadString(platform::TRootKey::HKEY_LOCAL_MACHINE,
                                     "SOFTWARE\\GLOTRIX\\COMPONENTS", "lang_dir")
                          .value_or("");
    // The registry value takes precedence; the folder set by SetPackageLangDir is used only when
    // the registry gives none.
    if (dir.empty())
        dir = gPackageLangDir;
    if (dir.empty())
        return {};
    // Adds a separator so the file name can be appended directly; a folder ending in either '/' or
    // '\\' is kept as it is.
    if (dir.back() != '/' && dir.back() != '\\')
        dir += '/';
    std::string lang =
        reg.ReadString(platform::TRootKey::HKEY_LOCAL_MACHINE, "SOFTWARE\\GLOTRIX\\SHARED", "lang")
            .value_or("");
    if (lang.empty())
        lang = "RUS.lng";
    // The editor stores the pack's file name; a path keeps only its name.
    lang = fs::path(platform::ToNativeSeparators(lang)).filename().string();
    // The file is looked up ignoring case, so "RUS.lng" can match a file stored as "rus.lng".
    return platform::FindPathIgnoringCase(dir + lang);
}

std::string GetCurrentLangFileName() {
    return GetLXCompLangName();
}

void Register() {
    IBorlandIDEServices* ide = BorlandIDEServices();
    IRegistrationServices* reg = ide ? ide->Registration() : nullptr;
    if (!reg)
        return;
    // Reading the page may run the install wizard when the configuration has no page.
    const std::string page = GetPalletePage();
    // Each component class is registered with its own call, all of them on the same page.
    for (const char* cls : {"TLXApp", "TLXForm", "TLXResource", "TLXWebApp"})
        reg->RegisterComponents(page, {cls});
}

TDesignServices PackageDesignServices() {
    // Starts from the run-time table, so any entry not replaced below keeps its run-time
    // behaviour.
    TDesignServices s = RunTimeDesignServices();
    s.ExistsActiveProject = [] { return ExistsActiveProject(); };
    s.GetDelphiDir = [] { return GetDelphiDir(); };
    s.GetProjectDofFileName = [] { return GetProjectDofFileName(); };
    s.GetProjectExeFileName = [] { return GetProjectExeFileName(); };
    s.GetProjectDPRFileName = [] { return GetProjectDPRFileName(); };
    s.GetUnitFileName = [](const QObject* c) { return GetUnitFileName(c); };
    // The run-time components call these from Designer's event handling,
    // where an exception would end Designer: a damaged or unwritable resource
    // file is reported and the file stays as it is.
    s.WriteDataToResFile = [](const TXMLAppDataBlock& b) {
        try {
            WriteToResFile(b);
        } catch (const std::exception& e) {
            host::HostUI().Ask(host::TMsgKind::Error, QString::fromStdString(e.what()),
                               host::TMsgButtons::OK);
        }
    };
    s.ReadDataFromResFile = [](TXMLAppDataBlock& b) {
        try {
            return ReadFromResFile(b);
        } catch (const std::exception& e) {
            // The block is zeroed again because the error may come from the copy, leaving it
            // partly filled.
            b.fill(0);
            host::HostUI().Ask(host::TMsgKind::Error, QString::fromStdString(e.what()),
                               host::TMsgButtons::OK);
            return false;
        }
    };
    s.ClearDataInResFile = [] { ClearResFile(); };
    s.GetProjectUnits = [](std::vector<std::string>& l) { GetProjectUnits(l); };
    s.GetModuleOwn = [](const std::string& f) { return GetModuleOwn(f); };
    s.GetUnitRelation = [](const std::string& f) { return GetUnitRelation(f); };
    s.GetPalletePage = [] { return GetPalletePage(); };
    s.GetBackUpFileName = [] { return GetBackUpFileName(); };
    s.UseAllowedPropNamesList = [](std::vector<std::string>& l) {
        // The wrapped function always returns true, so this entry always gives 1.
        return UseAllowedPropNamesList(l) ? 1 : 0;
    };
    // Always true, so run-time code that asks this entry sees design time whenever the package's
    // table is installed.
    s.DesignState = [] { return true; };
    s.GetLXCompLangName = [] { return GetLXCompLangName(); };
    return s;
}

void InstallDesignServices() {
    // Replaces the whole table at once; entries the package does not override come from
    // RunTimeDesignServices.
    DesignServices() = PackageDesignServices();
}

} // namespace lx::ide
