// The browse cutter against a full JSON parse of the same answer, for answers of 10, 1,000
// and 10,000 entries. Items per second that stay level across sizes show linear time.

#include "browse/BrowseCutter.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// Builds one answer with `entries` items and a count field equal to `entries`. Even items are
// containers with av false and odd ones are audio with av true, so entries 2 gives "Artist 0"
// (container) and then "Artist 1" (audio).
std::string browseAnswer(int entries) {
    std::string text =
        R"({"id":"req-Library","channel":"ch7","result":{"item":{"title":"Artists","url":"/stable/library/artists/","type":"container"},"count":)" +
        std::to_string(entries) + R"(,"items":[)";
    for (int i = 0; i < entries; ++i) {
        // A comma goes before every item except the first, which keeps the items array valid JSON.
        if (i > 0) {
            text += ',';
        }
        const auto n = std::to_string(i);
        text += R"({"title":"Artist )" + n + R"(","subtitle":")" + n +
                R"( albums","icon":"skin:iconArtist","url":"/stable/library/artists/)" + n +
                R"(/","type":")" + (i % 2 == 0 ? "container" : "audio") + R"(","av":)" +
                (i % 2 == 0 ? "false" : "true") + "}";
    }
    // Closes the items array, the result object and the outer object.
    text += "]}}";
    return text;
}

constexpr std::string_view kIconBase = "http://icons.example/icons/png/light/";

void BM_BrowseCutter(benchmark::State& state) {
    // The answer is built once, before the timed loop, so only the cut is measured.
    const auto text = browseAnswer(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto level = zd::cutBrowseAnswer(text, zd::BrowseLevelKind::Library, kIconBase);
        benchmark::DoNotOptimize(level);
    }
    // Items count the entries in the answer and bytes count its length, so per-item rates can be
    // compared across the three sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_JsonParse(benchmark::State& state) {
    const auto text = browseAnswer(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto json = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(json);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK(BM_BrowseCutter)->Arg(10)->Arg(1000)->Arg(10000);
BENCHMARK(BM_JsonParse)->Arg(10)->Arg(1000)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
