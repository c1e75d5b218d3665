// Speed and memory of the pack engine: reading, writing and walking packs, with
// pugixml on the same bytes as the reference.
//
// Every pack is generated (PackGenerator) with a fixed seed, so runs compare.
// After the benchmarks a summary gives each goal with the figures of this run
// and their ratio.
//
// Sizes: --sizes=1,20 (the packs read and written, in MiB of UTF8; the last
// one is also measured for memory) and --walk=100000 (the walks run on half,
// once and twice as many items). Other options go to Google Benchmark.
#include "PackGenerator.h"

#include "engine/uEngine.h"
#include "platform/CodePage.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace lx;
using lx::bench::GeneratePack;
using lx::bench::PackBytes;
using lx::bench::TPackLimits;

namespace {

// The three encodings every read and write case runs in. TCorpus::Bytes is indexed by each value
// cast to std::size_t, so each of these must cast to a number below 3.
constexpr std::array<TPackEncoding, 3> kEncodings = {TPackEncoding::ANSI, TPackEncoding::UTF8,
                                                     TPackEncoding::HTML};

// One pack size. Name becomes the last part of each benchmark's name, and the summary looks cases
// up by it. Utf8Bytes is the size handed to the generator.
struct TSize {
    std::string Name;
    std::size_t Utf8Bytes;
};
// These defaults are replaced as a whole by --sizes. The last entry is the only one measured for
// memory and compared in the memory goal.
std::vector<TSize> gSizes = {{"1MB", std::size_t{1} << 20}, {"20MB", std::size_t{20} << 20}};
// The foreach cases run on half, once and twice this many items. The summary compares the last
// two, so its names must match the "foreach/N" names the registration makes.
long gWalkItems = 100000;

// One generated pack in every encoding.
struct TCorpus {
    std::size_t Items = 0;            // generated items, SYSTEM items excluded
    std::array<std::string, 3> Bytes; // indexed by TPackEncoding
    std::string Wrapped;              // the UTF8 bytes inside <r>...</r>, for pugixml

    // Picks the bytes of one encoding by the enum's value, so the index follows kEncodings' values
    // and not its order.
    const std::string& Of(TPackEncoding e) const { return Bytes[static_cast<std::size_t>(e)]; }
};

// Packs are built on first use, so that a filtered run only builds what it needs.
const TCorpus& Corpus(std::size_t utf8Bytes) {
    // Static, so each size is generated once and shared by every case of that size until the
    // process ends. The keys are byte sizes, so two sizes give two corpora.
    static std::map<std::size_t, std::unique_ptr<TCorpus>> cache;
    // operator[] inserts an empty pointer on the first lookup, and the !slot test below turns that
    // into "not built yet".
    auto& slot = cache[utf8Bytes];
    if (!slot) {
        slot = std::make_unique<TCorpus>();
        TXMLTreeItem tree;
        TPackLimits limits;
        limits.Utf8Bytes = utf8Bytes;
        // Only the size limit is set, so the generator's own defaults settle everything else. The
        // count it returns is what BM_Read checks the read tree against.
        slot->Items = GeneratePack(tree, limits);
        for (TPackEncoding e : kEncodings)
            slot->Bytes[static_cast<std::size_t>(e)] = PackBytes(tree, e);
        // The pugixml cases parse these wrapped bytes, so their file_MB and MB/s count the seven
        // bytes of "<r></r>" as well.
        slot->Wrapped = "<r>" + slot->Of(TPackEncoding::UTF8) + "</r>";
    }
    return *slot;
}

// A pack of `items` items, read from its UTF8 file as a program would.
const TXMLTreeItem& WalkTree(std::size_t items) {
    // Keyed by item count, so the three foreach sizes and the three global_index sizes each get
    // their own tree.
    static std::map<std::size_t, std::unique_ptr<TXMLTreeItem>> cache;
    auto& slot = cache[items];
    if (!slot) {
        TXMLTreeItem generated;
        TPackLimits limits;
        // The byte limit is set to the largest size_t, so the item count alone ends generation.
        limits.Utf8Bytes = static_cast<std::size_t>(-1);
        limits.Items = items;
        GeneratePack(generated, limits);
        slot = std::make_unique<TXMLTreeItem>();
        // The walked tree is the one OpenFromBytes builds from the UTF8 bytes, not the generator's
        // own tree.
        slot->OpenFromBytes(PackBytes(generated, TPackEncoding::UTF8), "");
    }
    return *slot;
}

// The SYSTEM folder with ENCODING and LCID, which the generator adds on top.
constexpr std::size_t kSystemItems = 3;

// Google Benchmark's counters and rates take std::int64_t; this converts sizes for them.
std::int64_t Int(std::size_t n) {
    return static_cast<std::int64_t>(n);
}

// uordblks counts bytes in chunks allocated from the heap proper, and hblkhd counts bytes in
// blocks malloc got from mmap. Large allocations land in the second, so a sum of both is needed to
// see a whole tree.
std::size_t HeapInUse() {
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

// Called after the timed loop, when state.iterations() holds the final count. file_MB uses 10^6
// bytes, as the summary's MB does.
void SetFileCounters(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(state.iterations() * Int(bytes));
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

// The untimed block reads the pack once and requires the items generated plus the three SYSTEM
// items, and the encoding the bytes were written in. For example, 1000 generated items must read
// back as 1003. The check tree is freed before timing starts.
void BM_Read(benchmark::State& state, TPackEncoding e, std::size_t size) {
    const TCorpus& corpus = Corpus(size);
    const std::string& bytes = corpus.Of(e);
    {
        TXMLTreeItem check;
        check.OpenFromBytes(bytes, "");
        if (static_cast<std::size_t>(check.GetItemsCount(true)) != corpus.Items + kSystemItems ||
            check.GetEncoding() != e) {
            state.SkipWithError("the pack did not read back as generated");
            return;
        }
    }
    for (auto _ : state) {
        // The tree is built and destroyed in each iteration, so the time includes freeing it.
        // BM_Destroy measures that share alone.
        TXMLTreeItem t;
        t.OpenFromBytes(bytes, "");
        benchmark::DoNotOptimize(t.GetCount());
    }
    SetFileCounters(state, bytes.size());
}

// Reading and writing back must reproduce the exact bytes before anything is timed. The timed loop
// then writes the same tree again and again.
void BM_Write(benchmark::State& state, TPackEncoding e, std::size_t size) {
    const std::string& bytes = Corpus(size).Of(e);
    TXMLTreeItem t;
    t.OpenFromBytes(bytes, "");
    if (t.SaveToBytes() != bytes) {
        state.SkipWithError("writing the pack read back gave other bytes");
        return;
    }
    for (auto _ : state) {
        std::string out = t.SaveToBytes();
        benchmark::DoNotOptimize(out.data());
    }
    SetFileCounters(state, bytes.size());
}

// Only the parse into pugixml's DOM is timed, with no engine tree built.
void BM_PugiParse(benchmark::State& state, std::size_t size) {
    const std::string& wrapped = Corpus(size).Wrapped;
    for (auto _ : state) {
        pugi::xml_document doc;
        const pugi::xml_parse_result r = doc.load_buffer(wrapped.data(), wrapped.size());
        if (!r) {
            state.SkipWithError(r.description());
            return;
        }
        benchmark::DoNotOptimize(doc.first_child().internal_object());
    }
    SetFileCounters(state, wrapped.size());
}

// The engine's tree built from pugixml's DOM through the public API: an
// element with element children becomes a folder, any other a variable whose
// text is its character data. pugixml has already replaced &lt; and &gt;.
void BuildFromDom(pugi::xml_node element, TXMLTreeItem& tree) {
    // An explicit stack instead of recursion, so deep folders cannot overflow the call stack.
    // Every element child of a popped node is added in one pass, so sibling order is kept even
    // though folders are filled last-pushed first.
    std::vector<std::pair<pugi::xml_node, TTree*>> stack{{element, &tree}};
    // The name is reused across elements so its buffer is kept.
    std::string name;
    while (!stack.empty()) {
        // The pair is copied out before pop_back, which would otherwise leave a reference to a
        // removed element.
        const auto [src, dst] = stack.back();
        stack.pop_back();
        for (pugi::xml_node c = src.first_child(); c; c = c.next_sibling()) {
            // Character data, comments and other node kinds are not items. A variable's text is
            // read below through child_value.
            if (c.type() != pugi::node_element)
                continue;
            name = c.name();
            auto* item = static_cast<TXMLTreeItem*>(dst->AddItem(name));
            // Any element child makes a folder, and then the element's own character data is
            // dropped. An element with no element child, even an empty one, becomes a variable,
            // with empty text if it has none.
            if (c.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; }))
                stack.emplace_back(c, item);
            else
                item->SetText(platform::Utf8ToUtf16(c.child_value()));
        }
    }
}

// Before timing, the tree built from pugixml must save to the same bytes as the engine's own read
// of the UTF8 file. The timed loop covers parsing plus building, so comparing it with
// pugixml_parse gives the cost of building the tree.
void BM_PugiTree(benchmark::State& state, std::size_t size) {
    const TCorpus& corpus = Corpus(size);
    const std::string& wrapped = corpus.Wrapped;
    {
        pugi::xml_document doc;
        doc.load_buffer(wrapped.data(), wrapped.size());
        TXMLTreeItem check;
        BuildFromDom(doc.document_element(), check);
        TXMLTreeItem engine;
        engine.OpenFromBytes(corpus.Of(TPackEncoding::UTF8), "");
        // The tree built through AddItem has no encoding of its own; it is set to UTF8 so its
        // saved bytes can equal the engine's.
        check.SetEncoding(TPackEncoding::UTF8);
        if (check.SaveToBytes() != engine.SaveToBytes()) {
            state.SkipWithError("the tree built from pugixml differs from the engine's");
            return;
        }
    }
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(wrapped.data(), wrapped.size());
        TXMLTreeItem t;
        BuildFromDom(doc.document_element(), t);
        benchmark::DoNotOptimize(t.GetCount());
    }
    SetFileCounters(state, wrapped.size());
}

// pugixml hands its output over in chunks through write, and this appends each chunk to one
// string.
struct TStringWriter : pugi::xml_writer {
    std::string Out;
    void write(const void* data, std::size_t size) override {
        Out.append(static_cast<const char*>(data), size);
    }
};

void BM_PugiSave(benchmark::State& state, std::size_t size) {
    const std::string& wrapped = Corpus(size).Wrapped;
    pugi::xml_document doc;
    doc.load_buffer(wrapped.data(), wrapped.size());
    for (auto _ : state) {
        TStringWriter w;
        // About an eighth more room than the input, so appends seldom reallocate. For example, a
        // 20 MiB input reserves about 22.5 MiB.
        w.Out.reserve(wrapped.size() + wrapped.size() / 8);
        doc.save(w, "  ", pugi::format_indent | pugi::format_no_declaration);
        benchmark::DoNotOptimize(w.Out.data());
    }
    SetFileCounters(state, wrapped.size());
}

// Adding up the texts' sizes makes every visited node's text be touched, not just the node.
// visited is reset on each pass, so after the loop it holds one walk's node count, which sets the
// rate and the N for the O(N) fit.
void BM_ForEach(benchmark::State& state) {
    const TXMLTreeItem& tree = WalkTree(static_cast<std::size_t>(state.range(0)));
    std::size_t visited = 0;
    for (auto _ : state) {
        visited = 0;
        std::size_t chars = 0;
        tree.ForEach([&](TTree* n) {
            ++visited;
            chars += static_cast<TXMLTreeItem*>(n)->GetText().size();
        });
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * Int(visited));
    state.SetComplexityN(Int(visited));
}

// The untimed check requires index i to give the i-th node of ForEach, and the count itself to
// give null. The case is registered for an N-squared fit on trees of 500 to 2000 items.
void BM_GlobalIndex(benchmark::State& state) {
    const TXMLTreeItem& tree = WalkTree(static_cast<std::size_t>(state.range(0)));
    const int count = tree.GetItemsCount(true);
    {
        int i = 0;
        bool same = true;
        // Once one index disagrees, same stays false and the later comparisons are skipped by &&.
        tree.ForEach([&](TTree* n) { same = same && tree.GetItemByGlobalIndex(i++) == n; });
        if (!same || tree.GetItemByGlobalIndex(count) != nullptr) {
            state.SkipWithError("GetItemByGlobalIndex disagrees with ForEach");
            return;
        }
    }
    for (auto _ : state) {
        std::size_t chars = 0;
        for (int i = 0; i < count; ++i)
            chars += static_cast<TXMLTreeItem*>(tree.GetItemByGlobalIndex(i))->GetText().size();
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetComplexityN(count);
}

// Destroying a tree read from the pack (the reading itself is not timed): the
// share of BM_Read that goes to freeing the tree again. A fixed number of
// iterations, since each needs an untimed read.
void BM_Destroy(benchmark::State& state, TPackEncoding e, std::size_t size) {
    // Each iteration reads a tree untimed and times only its release. The registration fixes 20
    // iterations.
    const std::string& bytes = Corpus(size).Of(e);
    for (auto _ : state) {
        state.PauseTiming();
        auto t = std::make_unique<TXMLTreeItem>();
        t->OpenFromBytes(bytes, "");
        state.ResumeTiming();
        t.reset();
    }
    SetFileCounters(state, bytes.size());
}

// Heap in use for a freshly read pack, per byte of its file.
void BM_Memory(benchmark::State& state, TPackEncoding e, std::size_t size) {
    // Corpus(size) runs before the loop, so building the corpus never falls between the two heap
    // readings. perByte keeps the last iteration's figure. For example, a 20 MiB file whose read
    // grows the heap by 40 MiB gives 2.0, under the summary's 2.5 goal.
    const std::string& bytes = Corpus(size).Of(e);
    double perByte = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        auto t = std::make_unique<TXMLTreeItem>();
        t->OpenFromBytes(bytes, "");
        const std::size_t after = HeapInUse();
        perByte = static_cast<double>(after - before) / static_cast<double>(bytes.size());
        // The tree is freed with timing paused, so the time is that of the read alone.
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
    state.counters["mem_per_byte"] = perByte;
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}

// The same for pugixml's document of the wrapped UTF8 bytes, for contrast.
void BM_PugiMemory(benchmark::State& state, std::size_t size) {
    // Divided by the wrapped size, the figure compares with BM_Memory's per byte of each one's own
    // file.
    const std::string& wrapped = Corpus(size).Wrapped;
    double perByte = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        auto doc = std::make_unique<pugi::xml_document>();
        doc->load_buffer(wrapped.data(), wrapped.size());
        const std::size_t after = HeapInUse();
        perByte = static_cast<double>(after - before) / static_cast<double>(wrapped.size());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["mem_per_byte"] = perByte;
    state.counters["file_MB"] = static_cast<double>(wrapped.size()) / 1e6;
}

// For example, ("read", "UTF8", "20MB") gives "read/UTF8/20MB", and (…, nullptr, "20MB") gives
// "pugixml_parse/20MB". The summary builds the same strings to find its cases, so both must change
// together.
std::string Name(const char* what, const char* encoding, const std::string& size) {
    std::string r = what;
    if (encoding)
        r += std::string("/") + encoding;
    if (!size.empty())
        r += "/" + size;
    return r;
}

// Reads gSizes and gWalkItems, so it has to run after the options are taken.
void RegisterAll() {
    for (const TSize& s : gSizes) {
        for (TPackEncoding e : kEncodings)
            benchmark::RegisterBenchmark(Name("read", EncodingName(e), s.Name).c_str(), BM_Read, e,
                                         s.Utf8Bytes)
                ->Unit(benchmark::kMillisecond);
        for (TPackEncoding e : kEncodings)
            benchmark::RegisterBenchmark(Name("write", EncodingName(e), s.Name).c_str(), BM_Write,
                                         e, s.Utf8Bytes)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(Name("destroy", "UTF8", s.Name).c_str(), BM_Destroy,
                                     TPackEncoding::UTF8, s.Utf8Bytes)
            ->Iterations(20)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(Name("pugixml_parse", nullptr, s.Name).c_str(), BM_PugiParse,
                                     s.Utf8Bytes)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(Name("pugixml_tree", nullptr, s.Name).c_str(), BM_PugiTree,
                                     s.Utf8Bytes)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(Name("pugixml_save", nullptr, s.Name).c_str(), BM_PugiSave,
                                     s.Utf8Bytes)
            ->Unit(benchmark::kMillisecond);
    }
    // With the default of 100000 this registers foreach/50000, foreach/100000 and foreach/200000.
    benchmark::RegisterBenchmark("foreach", BM_ForEach)
        ->Arg(gWalkItems / 2)
        ->Arg(gWalkItems)
        ->Arg(gWalkItems * 2)
        ->Complexity(benchmark::oN)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("global_index", BM_GlobalIndex)
        ->Arg(500)
        ->Arg(1000)
        ->Arg(2000)
        ->Complexity(benchmark::oNSquared)
        ->Unit(benchmark::kMillisecond);
    // Memory is measured only on the last size, and only for UTF8 and ANSI.
    const TSize& large = gSizes.back();
    for (TPackEncoding e : {TPackEncoding::UTF8, TPackEncoding::ANSI})
        benchmark::RegisterBenchmark(Name("memory", EncodingName(e), large.Name).c_str(), BM_Memory,
                                     e, large.Utf8Bytes)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(Name("pugixml_memory", nullptr, large.Name).c_str(), BM_PugiMemory,
                                 large.Utf8Bytes)
        ->Unit(benchmark::kMillisecond);
}

// Prints what the console reporter prints, and keeps each run's figures for
// the summary.
class TSummaryReporter : public benchmark::ConsoleReporter {
public:
    // MemPerByte stays -1 for cases that do not measure memory, and BytesPerSecond stays 0 for
    // cases without a byte rate. The summary's lists filter on these.
    struct TFigures {
        double BytesPerSecond = 0;
        double SecondsPerIteration = 0; // CPU time, as the library's rates use
        double MemPerByte = -1;
    };
    // In the order the benchmarks ran.
    std::vector<std::pair<std::string, TFigures>> Runs;

    // The base class prints the usual console table first. Figures are then collected from the
    // same reports.
    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& r : reports) {
            // With --benchmark_repetitions the median stands for the case.
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            // Skips the mean and stddev aggregates, failed or skipped cases, and runs with no
            // iterations, whose per-iteration time would divide by zero.
            if ((r.run_type != Run::RT_Iteration && !median) || r.error_occurred ||
                r.iterations == 0)
                continue;
            TFigures f;
            if (auto it = r.counters.find("bytes_per_second"); it != r.counters.end())
                f.BytesPerSecond = it->second.value;
            if (auto it = r.counters.find("mem_per_byte"); it != r.counters.end())
                f.MemPerByte = it->second.value;
            // Total CPU time divided by iterations: seconds of CPU for one pass.
            f.SecondsPerIteration = r.cpu_accumulated_time / static_cast<double>(r.iterations);
            // Repetitions and their median share this name, so the median found later overwrites
            // the entry of the repetitions.
            const std::string name = r.run_name.str();
            if (TFigures* known = FindMutable(name))
                *known = f; // the median replaces the repetitions
            else
                Runs.emplace_back(name, f);
        }
    }

    TFigures* FindMutable(const std::string& name) {
        for (auto& [n, f] : Runs)
            if (n == name)
                return &f;
        return nullptr;
    }
    // FindMutable does not change Runs, so casting away const for the lookup is harmless here.
    const TFigures* Find(const std::string& name) const {
        return const_cast<TSummaryReporter*>(this)->FindMutable(name);
    }

    static std::string Figure(const TFigures& f) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%9.3f ms %7.1f MB/s", f.SecondsPerIteration * 1e3,
                      f.BytesPerSecond / 1e6);
        return buf;
    }

    static void Goal(const std::string& what, const std::string& a, const std::string& b,
                     double ratio, double goal, bool atLeast) {
        // atLeast makes the goal a floor, as for speed; otherwise it is a ceiling, as for memory
        // and walk growth.
        const bool met = atLeast ? ratio >= goal : ratio <= goal;
        std::printf("  %-20s %-30s %-30s %6.2fx   %s %.2fx   %s\n", what.c_str(), a.c_str(),
                    b.c_str(), ratio, atLeast ? ">=" : "<=", goal, met ? "met" : "MISSED");
    }

    // Speed of case `a` against case `b` (bytes of each one's own file per second).
    void Speed(const std::string& a, const std::string& b, double goal) const {
        const TFigures* fa = Find(a);
        const TFigures* fb = Find(b);
        // A case filtered out of the run has no figures, and its goal line is left out. A zero
        // reference rate would divide by zero.
        if (!fa || !fb || fb->BytesPerSecond <= 0)
            return;
        // Only the reference's first part is shown, for example "read/UTF8/20MB / pugixml_tree".
        // With no '/', find gives npos and the whole name is kept.
        Goal(a + " / " + b.substr(0, b.find('/')), Figure(*fa), Figure(*fb),
             fa->BytesPerSecond / fb->BytesPerSecond, goal, true);
    }

    void PrintSummary() const {
        std::printf("\nSpeed (MB = 10^6 bytes of file; CPU time):\n");
        for (const auto& [name, f] : Runs)
            if (f.BytesPerSecond > 0)
                std::printf("  %-24s %9.1f MB/s   %10.3f ms\n", name.c_str(),
                            f.BytesPerSecond / 1e6, f.SecondsPerIteration * 1e3);
        std::printf("\nGoals, with the figures of this run (case, reference, ratio):\n");
        for (const TSize& s : gSizes) {
            // Reading must be at least 1.5 times as fast as parsing plus building with pugixml,
            // and at least half as fast as pugixml's bare parse. Writing must match pugixml's
            // save.
            Speed("read/UTF8/" + s.Name, "pugixml_tree/" + s.Name, 1.5);
            Speed("read/UTF8/" + s.Name, "pugixml_parse/" + s.Name, 0.5);
            for (TPackEncoding e : kEncodings)
                Speed(std::string("write/") + EncodingName(e) + "/" + s.Name,
                      "pugixml_save/" + s.Name, 1.0);
        }
        const std::string large = gSizes.back().Name;
        // Can be null when the pugixml memory case was filtered out, and then -1 is printed for
        // it.
        const TFigures* pugi = Find("pugixml_memory/" + large);
        for (const char* e : {"UTF8", "ANSI"})
            if (const TFigures* f = Find(std::string("memory/") + e + "/" + large)) {
                char a[64], b[64];
                std::snprintf(a, sizeof a, "%.2f heap bytes per file byte", f->MemPerByte);
                std::snprintf(b, sizeof b, "pugixml's DOM %.2f", pugi ? pugi->MemPerByte : -1.0);
                // Here the ratio is the case's own heap bytes per file byte, and it must not
                // exceed 2.5.
                Goal(std::string("memory/") + e + "/" + large, a, b, f->MemPerByte, 2.5, false);
            }
        const std::string one = "foreach/" + std::to_string(gWalkItems);
        const std::string two = "foreach/" + std::to_string(gWalkItems * 2);
        if (const TFigures* f1 = Find(one))
            if (const TFigures* f2 = Find(two); f2 && f1->SecondsPerIteration > 0) {
                char a[64], b[64];
                std::snprintf(a, sizeof a, "%s %.3f ms", two.c_str(),
                              f2->SecondsPerIteration * 1e3);
                std::snprintf(b, sizeof b, "%s %.3f ms", one.c_str(),
                              f1->SecondsPerIteration * 1e3);
                // Doubling the items may at most multiply the time by 2.2. For example, 4.0 ms at
                // 100000 and 8.4 ms at 200000 give 2.1, which is met.
                Goal("walk, twice the items", a, b,
                     f2->SecondsPerIteration / f1->SecondsPerIteration, 2.2, false);
            }
        std::printf("\nMemory once read (heap bytes per byte of file):\n");
        for (const auto& [name, f] : Runs)
            if (f.MemPerByte >= 0)
                std::printf("  %-24s %6.2f\n", name.c_str(), f.MemPerByte);
        std::printf("\nWalks:\n");
        for (const auto& [name, f] : Runs)
            if (name.rfind("foreach/", 0) == 0 || name.rfind("global_index/", 0) == 0)
                std::printf("  %-24s %10.3f ms\n", name.c_str(), f.SecondsPerIteration * 1e3);
    }
};

// Takes this program's own options out of argv; false with a message on a bad one.
bool TakeSizeOptions(int& argc, char** argv) {
    // w is where the next kept argument goes, so the options taken out are squeezed out of argv in
    // place.
    int w = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--sizes=", 0) == 0) {
            // Each --sizes replaces the whole list, the defaults included.
            gSizes.clear();
            std::size_t pos = 8;
            // For "--sizes=1,20": pos 8 finds the comma at 9 and takes "1". Then pos 10 finds no
            // comma, so the end is 12 and it takes "20". Then pos 13 ends the loop. A trailing
            // comma or a bare "--sizes=" leaves an empty number, which is rejected.
            while (pos <= arg.size()) {
                const std::size_t comma = std::min(arg.find(',', pos), arg.size());
                const std::string mib = arg.substr(pos, comma - pos);
                char* end = nullptr;
                const unsigned long v = std::strtoul(mib.c_str(), &end, 10);
                if (mib.empty() || *end || v == 0 || v > 4096) {
                    std::fprintf(stderr,
                                 "--sizes: MiB numbers from 1 to 4096, such as --sizes=1,20\n");
                    return false;
                }
                // The name says MB, but the size is v MiB.
                gSizes.push_back({mib + "MB", std::size_t{v} << 20});
                pos = comma + 1;
            }
        } else if (arg.rfind("--walk=", 0) == 0) {
            char* end = nullptr;
            // An empty value leaves end at the terminating zero with 0 read, and the lower bound
            // of 2 rejects it. A bound of 2 keeps the half size at 1 or more.
            gWalkItems = std::strtol(arg.c_str() + 7, &end, 10);
            if (*end || gWalkItems < 2 || gWalkItems > 100000000) {
                std::fprintf(stderr, "--walk: a number of items from 2, such as --walk=100000\n");
                return false;
            }
        } else {
            argv[w++] = argv[i];
        }
    }
    argc = w;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Must come before RegisterAll, which reads the sizes and walk count, and before
    // benchmark::Initialize, which would report these options as unknown.
    if (!TakeSizeOptions(argc, argv))
        return 1;
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed after every case has run, from the figures the reporter kept.
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
