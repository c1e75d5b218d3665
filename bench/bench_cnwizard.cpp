// bench_cnwizard: the template rename wizard's pass over template text and
// over a folder of template files. Sizes: `--pairs N` (the largest folder
// move; 10, 100, ... up to N are run), `--template-kb N` (the text of the
// text pass), `--files N` and `--file-kb N` (the folder rewritten).
#include "BenchSizes.h"

#include "editor/uCNWizardThread.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace lx::editor;

namespace {

lx::bench::TBenchSizes gSizes{
    {"pairs", 1000}, {"template-kb", 1024}, {"files", 200}, {"file-kb", 20}};

// A folder move of `count` variables: the folder's pair, then one pair per variable.
TVarNames FolderMove(int count) {
    TVarNames pairs = {{"LANG_MAIN", "LANG_SITE_MAIN"}};
    for (int i = 0; i < count; ++i)
        pairs.push_back(
            {"LANG_MAIN_ITEM" + std::to_string(i), "LANG_SITE_MAIN_ITEM" + std::to_string(i)});
    return pairs;
}

// HTML with a reference to a variable about every 60 bytes.
std::string Template(std::size_t bytes, int names) {
    std::string t;
    for (int i = 0; t.size() < bytes; ++i)
        t += "<p class=\"text\">{MAIN_ITEM" + std::to_string(i % names) +
             "}</p>\n<div>plain words</div>\n";
    return t;
}

void BM_ApplyPairs(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const TVarNames pairs = FolderMove(count);
    const std::string text = Template(gSizes["template-kb"] << 10, count);
    for (auto _ : state)
        benchmark::DoNotOptimize(ApplyPairs(text, pairs, false));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Template files (200 of 20 KB unless told otherwise) in two folders, each rewritten (atomically)
// on every pass: the pairs alternate so that every pass changes every file.
void BM_RewriteFolder(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("bench_cnwizard_" + std::to_string(getpid()));
    const int files = gSizes.Int("files");
    for (int i = 0; i < files; ++i) {
        fs::create_directories(root / (i % 2 ? "a" : "b"));
        std::ofstream(root / (i % 2 ? "a" : "b") / ("page" + std::to_string(i) + ".html"))
            << Template(gSizes["file-kb"] << 10, 100);
    }
    const TVarNames forth = {{"LANG_MAIN", "LANG_SITE"}};
    const TVarNames back = {{"LANG_SITE", "LANG_MAIN"}};
    bool odd = false;
    for (auto _ : state) {
        for (const auto& f : ListTemplateFiles(root.string(), {"*.html"}))
            RewriteTemplateFile(f, odd ? back : forth, false);
        odd = !odd;
    }
    state.SetItemsProcessed(state.iterations() * files);
    fs::remove_all(root);
}

} // namespace

int main(int argc, char** argv) {
    if (!gSizes.Parse(argc, argv))
        return 2;
    auto* apply = benchmark::RegisterBenchmark("BM_ApplyPairs", BM_ApplyPairs);
    for (std::size_t n = 10; n < gSizes["pairs"]; n *= 10)
        apply->Arg(static_cast<std::int64_t>(n));
    apply->Arg(static_cast<std::int64_t>(gSizes["pairs"]))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RewriteFolder", BM_RewriteFolder)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
