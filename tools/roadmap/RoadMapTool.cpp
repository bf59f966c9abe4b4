// bayside_roadmap [--out DIR]: writes SerializedMapForVehicle.json and
// SerializedMapForPedestrian.json (to data/roads/ unless told otherwise) from
// the city description. Exits 1 with the reason on a broken description or a
// street network the graphs cannot follow.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/app/Application.h"
#include "world/RoadMapBuild.h"
#include "world/layout/CityDescription.h"
#include "world/layout/CityLayout.h"

namespace fs = std::filesystem;

// Exits 2 on a bad command line, 1 on any standard exception from the work below and 0 once both
// files are written.
int main(int argc, char** argv) {
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // A trailing --out without a directory fails the second test and ends in the usage message.
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else {
      std::fprintf(stderr, "usage: bayside_roadmap [--out DIR]\n");
      return 2;
    }
  }
  try {
    if (out.empty()) {
      auto city = engine::app::Resources::Resolve("city/City.json");
      if (!city) throw std::runtime_error("no data/city/City.json found");
      // Two levels up from data/city/City.json is data, which gives data/roads.
      out = (fs::path(*city).parent_path().parent_path() / "roads").string();
    }
    const city::CityLayout layout = city::BuildLayout(city::CityDescription::Shipped());
    // Both maps are complete before the output directory is touched, so a failed build leaves
    // earlier files as they were.
    const CityRoadMaps maps = BuildCityRoadMaps(layout);
    fs::create_directories(out);
    for (auto [name, text] : {std::pair{"SerializedMapForVehicle.json", &maps.vehicle},
                              std::pair{"SerializedMapForPedestrian.json", &maps.pedestrian}}) {
      const fs::path p = fs::path(out) / name;
      // Binary mode keeps the newline a single byte on every platform, which the size printed
      // below counts on.
      std::ofstream f(p, std::ios::binary);
      f << *text << '\n';
      // A file that could not be opened is caught here too, because writing to it leaves the
      // stream failed.
      if (!f) throw std::runtime_error("cannot write " + p.string());
      std::printf("%s: %zu bytes\n", p.string().c_str(), text->size() + 1);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bayside_roadmap: %s\n", e.what());
    return 1;
  }
  return 0;
}
