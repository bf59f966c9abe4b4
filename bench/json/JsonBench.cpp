// The object-graph serializer on a road map's shape: a depth-first chain of
// points, each nesting four levels (point -> its links -> a link -> the next
// point, written in full inside it), written and read, with the most frames
// the explicit stacks held ("stack"). And every shipped data file read with
// the text reader: it must stay within 1.2x of the recursive reader it
// replaced (measured against that commit's build when the reader changes).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/json/Serializer.h"

namespace ej = engine::json;

namespace {

struct Point;
struct Link {
  std::shared_ptr<Point> Target;
  float Width = 1.5f;
  template <class R>
  static void Describe(R& r) {
    r.Name("Game.Traffic.RoadLink").Member("Link", &Link::Target).Member("SpacerLineWidth", &Link::Width);
  }
};
struct Position {
  float x = 0, y = 0, z = 0;
  template <class R>
  static void Describe(R& r) {
    r.Name("Game.Traffic.Position").ValueType().Member("x", &Position::x).Member("y", &Position::y).Member("z", &Position::z);
  }
};
struct Point {
  Position At;
  std::vector<Link> Links;
  int LineCount = 1;
  float SpeedLimit = 3.4028235e38f;
  template <class R>
  static void Describe(R& r) {
    r.Name("Game.Traffic.RoadPoint")
        .Member("Point", &Point::At)
        .Member("RoadLinks", &Point::Links)
        .Member("LineCount", &Point::LineCount)
        .Member("SpeedLimit", &Point::SpeedLimit);
  }
};
using Points = std::vector<std::shared_ptr<Point>>;

// A road of n points, each linked to the next and back to the one before (so
// every point but the first is met in full inside its predecessor's link, and
// the way back is a reference); the root array lists every point.
Points Road(int n) {
  Points all;
  for (int i = 0; i < n; ++i) {
    all.push_back(std::make_shared<Point>());
    all.back()->At = {static_cast<float>(i) * 12.5f, 0.25f, static_cast<float>(i % 7) * 3.0f};
  }
  for (int i = 0; i < n; ++i) {
    if (i + 1 < n) all[static_cast<size_t>(i)]->Links.push_back({all[static_cast<size_t>(i + 1)], 1.5f});
    if (i > 0) all[static_cast<size_t>(i)]->Links.push_back({all[static_cast<size_t>(i - 1)], 1.5f});
  }
  return all;
}
// Taken apart point by point: freeing a linked chain would recurse down it.
void Unlink(Points& all) {
  for (auto& p : all)
    if (p) p->Links.clear();
}

void BM_RoadMapWrite(benchmark::State& state) {
  Points road = Road(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = ej::Serialize(road);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  ej::Writer w;
  benchmark::DoNotOptimize(ej::Traits<Points>::Write(road, w));
  state.counters["stack"] = static_cast<double>(w.peakDepth());
  state.counters["bytes"] = static_cast<double>(bytes);
  Unlink(road);
}
BENCHMARK(BM_RoadMapWrite)->ArgName("points")->Arg(60)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RoadMapRead(benchmark::State& state) {
  Points road = Road(static_cast<int>(state.range(0)));
  const std::string text = ej::Serialize(road);
  Unlink(road);
  for (auto _ : state) {
    Points back = ej::Deserialize<Points>(text);
    if (back.size() != road.size()) state.SkipWithError("the road read back differs");
    state.PauseTiming();
    Unlink(back);
    state.ResumeTiming();
  }
  ej::Reader r;
  Points back;
  ej::Traits<Points>::Read(ej::Parse(text), back, r);
  state.counters["stack"] = static_cast<double>(r.peakDepth());
  Unlink(back);
}
BENCHMARK(BM_RoadMapRead)->ArgName("points")->Arg(60)->Arg(10000)->Unit(benchmark::kMillisecond);

// Every .json under data/, read once.
const std::vector<std::string>& ShippedTexts() {
  static const auto texts = [] {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(BAYSIDE_DATA_DIR))
      if (e.is_regular_file() && e.path().extension() == ".json") {
        std::ifstream in(e.path(), std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
    return out;
  }();
  return texts;
}
int64_t ShippedBytes() {
  int64_t n = 0;
  for (const auto& t : ShippedTexts()) n += static_cast<int64_t>(t.size());
  return n;
}

void BM_ShippedDataRead(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& t : ShippedTexts()) benchmark::DoNotOptimize(ej::Parse(t));
  state.SetBytesProcessed(state.iterations() * ShippedBytes());
  state.counters["files"] = static_cast<double>(ShippedTexts().size());
}
BENCHMARK(BM_ShippedDataRead)->Unit(benchmark::kMillisecond);

}  // namespace
