// bench_search: the editor's search over 10 languages of 20,000 variables
// each (`--languages N --variables N`), with a text criterion: the whole
// walk, and the time until the first result reaches the caller. It prints
// how much text the packs hold first: what a case-folded copy of every text
// would add to the editor's memory.
#include "BenchSizes.h"
#include "PackGenerator.h"

#include "editor/frames/uSearch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace lx;

bench::TBenchSizes gSizes{{"languages", 10}, {"variables", 20000}};

// The tag that starts every text of language `lang`: [A] ... [Z], [AA], [AB] ...
std::u16string Tag(int lang) {
    std::u16string letters;
    for (int n = lang + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), char16_t(u'A' + (n - 1) % 26));
    return u"[" + letters + u"]";
}

// Languages with the same variables and their own texts.
struct TPacks {
    std::vector<std::unique_ptr<TXMLTreeItem>> Packs;
    TPacks() {
        auto model = std::make_unique<TXMLTreeItem>();
        bench::TPackLimits limits;
        limits.Utf8Bytes = static_cast<std::size_t>(-1);
        limits.Items = gSizes["variables"];
        bench::GeneratePack(*model, limits);
        for (int lang = 0; lang < gSizes.Int("languages"); ++lang) {
            auto pack = std::make_unique<TXMLTreeItem>();
            pack->Assign(model.get());
            const std::u16string tag = Tag(lang) + u" ";
            pack->ForEach([&](TTree* n) {
                auto* item = static_cast<TXMLTreeItem*>(n);
                if (n->GetCount() == 0)
                    item->SetText(tag + item->GetText());
            });
            Packs.push_back(std::move(pack));
        }
    }
    editor::TSearchInput Input() const {
        editor::TSearchInput in;
        for (const auto& p : Packs) {
            in.Packs.push_back(p.get());
            in.Ticked.push_back(true);
        }
        return in;
    }
};

const TPacks& Packs() {
    static const TPacks packs;
    return packs;
}

void Search(benchmark::State& state, const std::u16string& text) {
    const editor::TSearchInput input = Packs().Input();
    editor::TSearchCriteria c;
    c.InText = true;
    c.Text = text;
    const std::atomic<bool> stop{false};
    std::size_t found = 0;
    double firstMs = 0;
    for (auto _ : state) {
        found = 0;
        const auto start = std::chrono::steady_clock::now();
        editor::RunSearch(
            input, c, stop,
            [&](const std::string&, int) {
                if (found++ == 0)
                    firstMs = std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - start)
                                  .count();
            },
            [](int) {});
    }
    state.counters["results"] = static_cast<double>(found);
    state.counters["first_result_ms"] = firstMs;
}

// A text found in no pack: every variable is compared in every language.
void BM_SearchTextNowhere(benchmark::State& state) {
    Search(state, u"qqzzxx");
}
// A text of the last language only: each hit after a miss in every other one.
void BM_SearchTextLastLanguage(benchmark::State& state) {
    Search(state, Tag(gSizes.Int("languages") - 1));
}

} // namespace

BENCHMARK(BM_SearchTextNowhere)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTextLastLanguage)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (!gSizes.Parse(argc, argv))
        return 2;
    std::size_t units = 0;
    std::size_t texts = 0;
    for (const auto& pack : Packs().Packs)
        pack->ForEach([&](TTree* n) {
            units += static_cast<const TXMLTreeItem*>(n)->GetText().size();
            texts += n->GetCount() == 0 ? 1 : 0;
        });
    std::printf("texts: %zu, %zu UTF-16 units (%.0f MB)\n", texts, units,
                static_cast<double>(units) * 2 / (1024 * 1024));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    lx::bench::PrintPeakMemory();
    return 0;
}
