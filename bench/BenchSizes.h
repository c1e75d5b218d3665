#pragma once
// Sizes of a benchmark's data from its command line: `--languages 100
// --variables 20000` (or `--languages=100`). The options are taken out of
// argv before Google Benchmark reads the rest, and the sizes in use are
// printed, so a result always says what it measured. Peak memory of the
// process is printed at the end.

#include <sys/resource.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lx::bench {

class TBenchSizes {
public:
    /// `options`: name (without "--") and default value, in the order shown.
    TBenchSizes(std::initializer_list<std::pair<const char*, std::size_t>> options)
        : FOrder(options.begin(), options.end()) {
        for (const auto& [name, value] : options)
            FValues[name] = value;
    }

    /// Takes the known options out of argv. False (after a message on
    /// stderr) for a value that is not a positive whole number.
    bool Parse(int& argc, char** argv) {
        int out = 1;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            bool taken = false;
            for (auto& [name, value] : FValues) {
                const std::string flag = "--" + name;
                std::string text;
                if (arg == flag && i + 1 < argc)
                    text = argv[++i];
                else if (arg.rfind(flag + "=", 0) == 0)
                    text = arg.substr(flag.size() + 1);
                else
                    continue;
                char* end = nullptr;
                const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
                if (text.empty() || *end != '\0' || v == 0 || text[0] == '-') {
                    std::fprintf(stderr, "%s: --%s wants a positive whole number, not \"%s\"\n",
                                 argv[0], name.c_str(), text.c_str());
                    return false;
                }
                value = static_cast<std::size_t>(v);
                taken = true;
                break;
            }
            if (!taken)
                argv[out++] = argv[i];
        }
        argc = out;
        argv[argc] = nullptr;
        std::string line;
        for (const auto& [name, value] : FOrder) {
            (void)value;
            line += " --" + std::string(name) + " " + std::to_string(FValues[name]);
        }
        std::printf("sizes:%s\n", line.c_str());
        std::fflush(stdout);
        return true;
    }

    std::size_t operator[](const std::string& name) const { return FValues.at(name); }
    int Int(const std::string& name) const { return static_cast<int>(FValues.at(name)); }

private:
    std::vector<std::pair<const char*, std::size_t>> FOrder;
    std::map<std::string, std::size_t> FValues;
};

/// Peak resident memory of the process so far, in megabytes.
inline double PeakMemoryMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

inline void PrintPeakMemory() {
    std::printf("peak memory of the process: %.0f MB\n", PeakMemoryMB());
}

} // namespace lx::bench
