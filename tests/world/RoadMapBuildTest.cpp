// The city's road and sidewalk maps: the shipped files are what the road-map
// tool makes of the city description, both read back whole, and a street
// network the graphs cannot follow is refused with the street named.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/math/Math.h"
#include "world/RoadMapBuild.h"
#include "world/layout/CityDescription.h"
#include "world/layout/CityLayout.h"

namespace {

// Builds the road graphs from a city layout and checks them at two levels. The full city's maps
// are generated afresh, compared with the files on disk and read back to test their links. A small
// hand-made layout then shows what a sound network converts to, and spoiled copies of it must
// raise a RoadMapError that names the street segment.
std::string Shipped(const char* name) {
  // Binary mode keeps line ends as stored; the comparison is byte for byte, down to the final
  // newline that the generated text lacks.
  std::ifstream f(std::string(BAYSIDE_SOURCE_DIR) + "/data/roads/" + name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(CityRoadMaps, TheShippedMapsAreTheToolsOutputAndReadBack) {
  const city::CityLayout layout = city::BuildLayout(city::CityDescription::Shipped());
  const CityRoadMaps maps = BuildCityRoadMaps(layout);
  const std::string vehicle = Shipped("SerializedMapForVehicle.json");
  const std::string pedestrian = Shipped("SerializedMapForPedestrian.json");
  // Compared as whole texts; run bayside_roadmap after changing the city.
  EXPECT_TRUE(vehicle == maps.vehicle + "\n") << "data/roads/SerializedMapForVehicle.json is stale";
  EXPECT_TRUE(pedestrian == maps.pedestrian + "\n") << "data/roads/SerializedMapForPedestrian.json is stale";
  RoadMap roads = ReadRoadMap(vehicle, "SerializedMapForVehicle");
  RoadMap walks = ReadRoadMap(pedestrian, "SerializedMapForPedestrian");
  EXPECT_GT(roads.size(), layout.nodes.size());
  // Taking 1 off turns "greater than" into "at least four points per block".
  EXPECT_GT(walks.size(), 4 * layout.blocks.size() - 1);
  for (const RoadMap* m : {&roads, &walks})
    for (const auto& p : m->points()) {
      ASSERT_FALSE(p->RoadLinks.empty());
      for (const RoadLink& l : p->RoadLinks) {
        ASSERT_TRUE(l.Link);
        EXPECT_LE(engine::math::Distance(p->Position(), l.Link->Position()), 50.01f);
        // Every road is stored both ways.
        EXPECT_GT(RoadGraphOps::CalculateSpacerLineWidth(*l.Link, *p) + 1, 0);
        // The far point must hold this same point object in one of its own slots, not merely one
        // at the same position.
        bool back = false;
        for (const RoadLink& b : l.Link->RoadLinks) back |= b.Link == p;
        EXPECT_TRUE(back);
      }
    }
}

// Two crossings 60 m apart on a 4-lane street, each with two side streets.
city::CityLayout Crossings() {
  city::CityLayout l;
  // The id is the index in l.nodes, and street() looks nodes up by it.
  auto node = [&](float x, float z) {
    city::Node n;
    n.id = static_cast<int>(l.nodes.size());
    n.position = {x, z};
    l.nodes.push_back(n);
    return n.id;
  };
  // Copies the end positions into the segment and enters the link at both ends. A node moved later
  // does not take its segments along, so a case that shortens a street sets both.
  auto street = [&](int a, int b, int lanes, float laneWidth) {
    city::Segment s;
    s.id = static_cast<int>(l.segments.size());
    s.from = a;
    s.to = b;
    s.a = l.nodes[static_cast<size_t>(a)].position;
    s.b = l.nodes[static_cast<size_t>(b)].position;
    s.lanes = lanes;
    s.laneWidth = laneWidth;
    s.spacerLineWidth = 0.4f;
    s.speedLimit = 14;
    l.nodes[static_cast<size_t>(a)].links.push_back({s.id, b});
    l.nodes[static_cast<size_t>(b)].links.push_back({s.id, a});
    l.segments.push_back(s);
  };
  const int a = node(0, 0), b = node(60, 0);
  street(a, b, 4, 3.2f);
  for (int c : {a, b}) {
    street(c, node(l.nodes[static_cast<size_t>(c)].position.x, 40), 2, 3.2f);
    street(c, node(l.nodes[static_cast<size_t>(c)].position.x, -40), 2, 3.2f);
  }
  return l;
}

TEST(CityRoadMaps, AGoodNetworkConverts) {
  const CityRoadGraphs g = BuildCityRoadGraphs(Crossings());
  // Two crossings and four side-street ends make 6 nodes. The 5 middle nodes follow, that of
  // segment i at 6 + i, so index 6 belongs to the main street, whose 4 lanes give 2 each way.
  EXPECT_EQ(g.vehicle.size(), 6u + 5u);  // a middle node per street
  EXPECT_EQ(g.vehicle[0].LineCount, 1);  // the side streets' one lane each way
  EXPECT_EQ(g.vehicle[6].LineCount, 2);  // the main street's middle
}

struct Broken {
  const char* name;
  void (*spoil)(city::CityLayout&);
  const char* error;
};
class BrokenNetwork : public ::testing::TestWithParam<Broken> {};
TEST_P(BrokenNetwork, IsRefusedNamingTheStreet) {
  city::CityLayout l = Crossings();
  GetParam().spoil(l);
  // EXPECT_THROW would not let the message be read. Another exception type escapes the handler and
  // fails the test.
  try {
    BuildCityRoadGraphs(l);
    FAIL() << "accepted";
  } catch (const RoadMapError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("street segment"), std::string::npos) << e.what();
  }
}
// Four lanes of 1.5 leave 3 m on each side of the main street, too little for two of the graph's 3
// m lanes. The duplicate repeats a slot of node 0, and the coincident case puts both crossings on
// one spot. Each text is a fragment searched for in the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenNetwork,
    ::testing::Values(
        Broken{"LanesOffTheRoad", [](city::CityLayout& l) { l.segments[0].laneWidth = 1.5f; }, "off a"},
        Broken{"DuplicateLink", [](city::CityLayout& l) { l.nodes[0].links.push_back(l.nodes[0].links[0]); },
               "duplicate link"},
        Broken{"CoincidentNodes", [](city::CityLayout& l) { l.nodes[1].position = l.nodes[0].position; }, "coincide"},
        Broken{"ShortBesideACrossing", [](city::CityLayout& l) { l.nodes[1].position = {10, 0}; l.segments[0].b = {10, 0}; },
               "too short"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
