// lxrecord: the resource file that carries a program's language settings
// (the embedded language record) into its build.
#include "platform/Files.h"
#include "runtime/uLexivane.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

using namespace lx;

namespace {

const char* kUsage = R"(usage:
  lxrecord make OUT.lxres [--exists] [--forced] [--pack NAME] [--folder F] [--unit FILE]
  lxrecord show FILE.lxres
  lxrecord extract FILE.lxres OUT.bin

A resource file holds one 1024-byte record: whether the program has an
application component, whether its pack is forced on every form, the current
pack, the pack folder and the source file of the form that holds it. Programs
built with lx_add_language_record() read it at run time.

exit status: 0 success, 1 failure, 2 usage error
)";

// Returns the fixed header that starts every resource file. make writes it before the record, and
// ReadRecord compares the first 76 bytes of a file against it.
const std::string& Header() {
    return XMLAppResHeader();
}

// Prints the reason and a hint to stderr, then returns 2, the usage-error exit status, so callers
// can simply write return Usage(...).
int Usage(const std::string& why) {
    std::fprintf(stderr, "lxrecord: %s\nTry 'lxrecord --help'.\n", why.c_str());
    return 2;
}

// On success, copies the record bytes that follow the header into block and returns true. On a
// read failure, a wrong size or a header mismatch, it sets error, leaves block untouched and
// returns false.
bool ReadRecord(const std::string& file, TXMLAppDataBlock& block, std::string& error) {
    std::string data;
    try {
        data = platform::ReadWholeFile(file);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    // A valid file is exactly one header plus one record. The error text gives the total as 1100
    // bytes, which is 76 header bytes plus the 1024-byte record, so truncated or padded files are
    // refused.
    if (data.size() != 76 + kXMLAppDataSize || data.compare(0, 76, Header()) != 0) {
        error = file + ": not a language record resource file (1100 bytes expected)";
        return false;
    }
    std::memcpy(block.data(), data.data() + 76, kXMLAppDataSize);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage("no command");
    const std::string cmd = argv[1];
    if (cmd == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    try {
        if (cmd == "make") {
            if (argc < 3)
                return Usage("make needs OUT.lxres");
            TXMLAppData d;
            // Options start after OUT.lxres. Fields not set by an option keep the defaults of
            // TXMLAppData.
            for (int i = 3; i < argc; ++i) {
                const std::string a = argv[i];
                // Takes the next argument as the option's value by advancing i. For example,
                // --pack NAME sets CurrentPack to NAME, and the loop resumes after NAME. An option
                // left last without a value returns false.
                auto value = [&](std::string& out) {
                    if (i + 1 >= argc)
                        return false;
                    out = argv[++i];
                    return true;
                };
                bool ok = true;
                if (a == "--exists")
                    d.XMLAppExists = true;
                else if (a == "--forced")
                    d.ForcedUseXMLApp = true;
                else if (a == "--pack")
                    ok = value(d.CurrentPack);
                else if (a == "--folder")
                    ok = value(d.PackFolder);
                else if (a == "--unit")
                    ok = value(d.UnitFileName);
                else
                    ok = false;
                // An unknown option or a missing value exits with status 2 before any file is
                // written.
                if (!ok)
                    return Usage("bad argument '" + a + "'");
            }
            const TXMLAppDataBlock block = EncodeXMLAppData(d);
            // Builds the header followed by the encoded block, the same layout ReadRecord accepts.
            std::string out = Header();
            out.append(reinterpret_cast<const char*>(block.data()), block.size());
            platform::WriteFileAtomic(argv[2], out);
            return 0;
        }
        if (cmd == "show" || cmd == "extract") {
            // show takes only the resource file, while extract also takes the output path.
            if (argc != (cmd == "show" ? 3 : 4))
                return Usage("wrong number of arguments for '" + cmd + "'");
            TXMLAppDataBlock block{};
            std::string error;
            if (!ReadRecord(argv[2], block, error)) {
                std::fprintf(stderr, "lxrecord: %s\n", error.c_str());
                return 1;
            }
            if (cmd == "extract") {
                // Writes only the raw record bytes, without the header.
                platform::WriteFileAtomic(
                    argv[3],
                    std::string_view(reinterpret_cast<const char*>(block.data()), block.size()));
                return 0;
            }
            const TXMLAppData d = DecodeXMLAppData(block);
            std::printf("exists %d\nforced %d\npack %s\nfolder %s\nunit %s\n", d.XMLAppExists,
                        d.ForcedUseXMLApp, d.CurrentPack.c_str(), d.PackFolder.c_str(),
                        d.UnitFileName.c_str());
            return 0;
        }
    } catch (const std::exception& e) {
        // Exceptions from reading, encoding or writing are reported here and give exit status 1.
        std::fprintf(stderr, "lxrecord: %s\n", e.what());
        return 1;
    }
    // Reached when cmd matches none of --help, make, show or extract.
    return Usage("unknown command '" + cmd + "'");
}
