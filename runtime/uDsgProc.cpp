/*
 * Supplies the run-time side of the design-service table and the list of localisable property
 * names. RunTimeDesignServices fills each entry with a default that reports no design state, no
 * project and empty names. The exceptions are the program file, which comes from the running
 * executable, and the language record, which is read from a Qt resource. DesignServices keeps one
 * table for the program, built from those defaults on first use, and ResetDesignServices puts them
 * back.
 */
#include "uDsgProc.h"

#include "engine/uArrayFuncions.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <QFile>

#include <climits>
#include <cstring>
#include <unistd.h>

namespace lx {

// Built once: 76 zero bytes with 32-bit values written little-endian at fixed offsets, the record
// size at offset 32, and LX_APP as UTF-16 little-endian units from offset 44, its terminating zero
// included (bytes 44 to 57).
const std::string& XMLAppResHeader() {
    static const std::string header = [] {
        std::string h(76, '\0');
        auto put32 = [&h](std::size_t at, std::uint32_t v) {
            for (std::size_t i = 0; i < 4; ++i)
                h[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        put32(4, 32);
        put32(8, 0x0000FFFF);
        put32(12, 0x0000FFFF);
        put32(32, static_cast<std::uint32_t>(kXMLAppDataSize));
        put32(36, 44);
        put32(40, 0x000AFFFF);
        const char16_t name[] = u"LX_APP";
        for (std::size_t i = 0; i < 7; ++i) {
            h[44 + 2 * i] = static_cast<char>(name[i] & 0xFF);
            h[45 + 2 * i] = static_cast<char>(name[i] >> 8);
        }
        return h;
    }();
    return header;
}

std::string RunningModuleFileName() {
    // The running program's name does not change while it runs.
    static const std::string name = [] {
        char buf[PATH_MAX];
        // readlink adds no terminating zero, so the string is built from the returned length; a
        // failure gives the name "program".
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        std::string exe =
            n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string("program");
        // Only the base name is kept, e.g. "/opt/x/bin/tool" gives "tool"; the folder comes from
        // platform::AppDir.
        const auto slash = exe.find_last_of('/');
        return slash == std::string::npos ? exe : exe.substr(slash + 1);
    }();
    return platform::AppDir() + name;
}

TDesignServices RunTimeDesignServices() {
    TDesignServices s;
    s.DesignState = [] { return false; };
    s.GetProjectExeFileName = [] { return RunningModuleFileName(); };
    s.GetProjectDPRFileName = [] { return std::string(); };
    s.GetProjectDofFileName = [] { return std::string(); };
    s.GetBackUpFileName = [] { return platform::ChangeFileExt(RunningModuleFileName(), ".tlng"); };
    s.GetUnitFileName = [](const QObject*) { return std::string(); };
    // The buffer is cleared first, so a missing resource, or one whose size is not exactly
    // kXMLAppDataSize, returns false with nothing left over from the caller.
    s.ReadDataFromResFile = [](TXMLAppDataBlock& buffer) {
        buffer.fill(0);
        QFile f(QString::fromLatin1(kXMLAppDataResource));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray data = f.readAll();
        if (static_cast<std::size_t>(data.size()) != kXMLAppDataSize)
            return false;
        std::memcpy(buffer.data(), data.constData(), kXMLAppDataSize);
        return true;
    };
    s.WriteDataToResFile = [](const TXMLAppDataBlock&) {};
    s.GetModuleOwn = [](const std::string&) { return 1; };
    s.UseAllowedPropNamesList = [](std::vector<std::string>& names) {
        names.clear();
        return 0;
    };
    s.GetLXCompLangName = [] { return std::string(); };
    s.ExistsActiveProject = [] { return false; };
    s.GetDelphiDir = [] { return std::string(); };
    s.ClearDataInResFile = [] {};
    s.GetProjectUnits = [](std::vector<std::string>& units) { units.clear(); };
    s.GetUnitRelation = [](const std::string&) { return 1; };
    s.GetPalletePage = [] { return std::string(kDefaultPalettePage); };
    return s;
}

namespace {
std::vector<std::string>& AddedPropNames() {
    static std::vector<std::string> names;
    return names;
}
} // namespace

void AddLocalisedPropNames(const std::string& names) {
    // Each piece is trimmed of spaces and tabs: " Label ,text" adds "Label" but skips "text",
    // which matches "Text" ignoring ASCII case. Names added earlier count as known, so a repeat is
    // not stored twice, even within one call.
    for (std::string n : explode(names, ",", true)) {
        const auto first = n.find_first_not_of(" \t");
        const auto last = n.find_last_not_of(" \t");
        n = first == std::string::npos ? std::string() : n.substr(first, last - first + 1);
        bool known = false;
        for (const std::string& k : LocalisedPropNames())
            known = known || platform::SameTextAscii(k, n);
        if (!known && !n.empty())
            AddedPropNames().push_back(n);
    }
}

std::vector<std::string> LocalisedPropNames() {
    const TStringArray defaults = explode(kDefaultAllowedPropNames, ",", true);
    std::vector<std::string> names(defaults.begin(), defaults.end());
    names.insert(names.end(), AddedPropNames().begin(), AddedPropNames().end());
    return names;
}

TDesignServices& DesignServices() {
    static TDesignServices services = RunTimeDesignServices();
    return services;
}

void ResetDesignServices() {
    DesignServices() = RunTimeDesignServices();
}

} // namespace lx
