// Parsing every shipped data file: the data parse every reader goes through
// (depth limit and repeated keys checked while the value is built) against the
// JSON library's own parse of the same texts.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/reflect/DataFile.h"

namespace {

// Every .json under data/ that the data parse reads, once: name and text. The
// road maps are object graphs nested as deep as their chains, read by the
// object-graph reader (bench_roads measures them).
const std::vector<std::pair<std::string, std::string>>& ShippedTexts() {
  static const auto texts = [] {
    std::vector<std::pair<std::string, std::string>> out;
    const auto roads = std::filesystem::path(BAYSIDE_DATA_DIR) / "roads";
    for (const auto& e : std::filesystem::recursive_directory_iterator(BAYSIDE_DATA_DIR))
      if (e.is_regular_file() && e.path().extension() == ".json" && e.path().parent_path() != roads) {
        std::ifstream in(e.path(), std::ios::binary);
        out.emplace_back(e.path().string(), std::string(std::istreambuf_iterator<char>(in), {}));
      }
    return out;
  }();
  return texts;
}

int64_t Bytes() {
  int64_t n = 0;
  for (const auto& [name, text] : ShippedTexts()) n += static_cast<int64_t>(text.size());
  return n;
}

void BM_ShippedDataLibraryParse(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& [name, text] : ShippedTexts()) benchmark::DoNotOptimize(engine::Json::parse(text));
  state.SetBytesProcessed(state.iterations() * Bytes());
  state.counters["files"] = static_cast<double>(ShippedTexts().size());
}
BENCHMARK(BM_ShippedDataLibraryParse)->Unit(benchmark::kMillisecond);

void BM_ShippedDataCheckedParse(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& [name, text] : ShippedTexts())
      benchmark::DoNotOptimize(engine::reflect::ParseDataText(text, name));
  state.SetBytesProcessed(state.iterations() * Bytes());
  state.counters["files"] = static_cast<double>(ShippedTexts().size());
}
BENCHMARK(BM_ShippedDataCheckedParse)->Unit(benchmark::kMillisecond);

}  // namespace
