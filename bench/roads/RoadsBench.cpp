// Reading the shipped road and sidewalk maps (the traffic manager's start-up),
// and working out a lane and the next route on them.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "world/RoadGraph.h"

namespace {

// Both benchmarks load their JSON here, outside the timed loops, so disk time is not measured.
// Binary mode keeps the byte counts equal to the file's; a file that cannot be opened gives an
// empty string, not an error.
std::string Shipped(const char* name) {
  std::ifstream f(std::string(BAYSIDE_SOURCE_DIR) + "/data/roads/" + name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void BM_RoadMapReadBoth(benchmark::State& state) {
  const std::string vehicle = Shipped("SerializedMapForVehicle.json");
  const std::string pedestrian = Shipped("SerializedMapForPedestrian.json");
  size_t points = 0;
  for (auto _ : state) {
    RoadMap roads = ReadRoadMap(vehicle, "SerializedMapForVehicle");
    RoadMap walks = ReadRoadMap(pedestrian, "SerializedMapForPedestrian");
    // Assigned, not added up, so the counter reports one read of both maps however many iterations
    // run.
    points = roads.size() + walks.size();
    benchmark::DoNotOptimize(points);
  }
  state.counters["points"] = static_cast<double>(points);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (vehicle.size() + pedestrian.size())));
}
BENCHMARK(BM_RoadMapReadBoth)->Name("RoadMapRead/both")->Unit(benchmark::kMillisecond);

void BM_LaneAndRoute(benchmark::State& state) {
  RoadMap roads = ReadRoadMap(Shipped("SerializedMapForVehicle.json"), "SerializedMapForVehicle");
  RoadGraphOps ops;
  // The fixed seed starts every run from the same generator state, which keeps runs comparable.
  engine::Random rng(1);
  RoadPoint* from = roads[0];
  // Needs a first point with at least one link.
  RoadPoint* to = roads[0]->RoadLinks[0].Link.get();
  int line = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ops.CalcTargetPoint(*from, *to, line));
    // The arguments live outside the loop, so any change made to them here carries into the next
    // iteration's CalcTargetPoint.
    RoadGraphOps::GetNextRoute(from, to, line, rng);
  }
}
BENCHMARK(BM_LaneAndRoute)->Name("Lane/next");

}  // namespace
