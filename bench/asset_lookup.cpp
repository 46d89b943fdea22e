// The embedded store's cost per request: the perfect-hash lookup alone, and lookup plus
// decompression of the largest and of a typical (median-sized) file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/lib/assets/store.h"

using namespace quorin::assets;

namespace {

std::vector<const Asset*> by_compressed_size() {
  std::vector<const Asset*> assets;
  for (const Asset& asset : embedded().assets.entries) assets.push_back(&asset);
  std::sort(assets.begin(), assets.end(),
            [](const Asset* a, const Asset* b) { return a->compressed_size < b->compressed_size; });
  return assets;
}

void BM_Lookup(benchmark::State& state) {
  std::vector<std::string_view> keys;
  for (const Asset& asset : embedded().assets.entries) keys.push_back(asset.key);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(find(embedded().assets, keys[i]));
    i = i + 1 == keys.size() ? 0 : i + 1;
  }
  state.SetLabel(std::to_string(keys.size()) + " keys");
}
BENCHMARK(BM_Lookup);

void BM_LookupMissing(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(find(embedded().assets, "/assets/not-there.js"));
}
BENCHMARK(BM_LookupMissing);

void get_benchmark(benchmark::State& state, const Asset* asset) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto body = get(embedded(), asset->key);
    bytes = body ? body->size() : 0;
    benchmark::DoNotOptimize(body);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetLabel(std::string(asset->key) + ", " + std::to_string(asset->compressed_size) + " -> " +
                 std::to_string(bytes) + " bytes");
}

void BM_GetLargest(benchmark::State& state) { get_benchmark(state, by_compressed_size().back()); }
BENCHMARK(BM_GetLargest)->Unit(benchmark::kMicrosecond);

void BM_GetTypical(benchmark::State& state) {
  const auto assets = by_compressed_size();
  get_benchmark(state, assets[assets.size() / 2]);
}
BENCHMARK(BM_GetTypical)->Unit(benchmark::kMicrosecond);

}  // namespace
