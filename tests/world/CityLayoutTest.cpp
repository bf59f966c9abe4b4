// The city laid out from its description: the same seed gives the same city,
// the story's places stand where they are named, and a broken description
// is an error that names the file and the key.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "engine/reflect/DataFile.h"
#include "world/layout/CityDescription.h"
#include "world/layout/CityLayout.h"

namespace {

using engine::Json;

// Reads the shipped file afresh on each call, so a test may edit its copy without touching another
// test's.
Json ShippedJson() {
  std::ifstream in(std::string(BAYSIDE_DATA_DIR) + "/city/City.json");
  std::stringstream text;
  text << in.rdbuf();
  return engine::reflect::ParseDataText(text.str(), "city/City.json");
}

// The description is a temporary that is gone once this returns, so this suits tests that need
// only the layout. A test that also reads the description keeps its own, as the story places test
// does.
city::CityLayout LayoutOf(const Json& j) { return city::BuildLayout(*city::CityDescription::FromJson(j)); }

// Tests strictly, so a point on a face is outside. The margin narrows x and z but not the height:
// with a 10 m wide box and a margin of 1, a point must be within 4 m of the centre.
bool Inside(const city::Box& b, engine::Vector3 p, float margin = 0) {
  return std::abs(p.x - b.center.x) < b.size.x * 0.5f - margin && std::abs(p.z - b.center.z) < b.size.z * 0.5f - margin &&
         p.y > b.center.y - b.size.y * 0.5f && p.y < b.center.y + b.size.y * 0.5f;
}

// The surface under a point: the highest top of a walkable box below it, -inf for none.
float SurfaceUnder(const city::CityLayout& l, engine::Vector3 p) {
  // Lies so far below the ground that both checks made on the result, near a given height and
  // above -0.5, fail where no surface was found.
  float top = -1e9f;
  for (const city::Box& b : l.boxes) {
    // Seabed, buildings and walls are no ground to stand on; without this a place over water would
    // find the sea floor.
    if (b.piece == city::Piece::Seabed || b.piece == city::Piece::Building || b.piece == city::Piece::Wall) continue;
    const float t = b.center.y + b.size.y * 0.5f;
    // Edges are included, so a point on the seam of two boxes still finds one. The 0.05 lets a top
    // slightly above the point count: for y = 2.26, tops up to 2.31 are accepted.
    if (std::abs(p.x - b.center.x) <= b.size.x * 0.5f && std::abs(p.z - b.center.z) <= b.size.z * 0.5f && t <= p.y + 0.05f)
      top = std::max(top, t);
  }
  return top;
}

TEST(CityLayout, OneSeedGivesTheSameCityInTheSameOrderAndAnotherSeedAnotherCity) {
  const Json j = ShippedJson();
  const city::CityLayout a = LayoutOf(j), b = LayoutOf(j);
  // The boxes and props must match in order as well as in content, so any step that depends on
  // unordered iteration would break this.
  EXPECT_TRUE(a == b);
  EXPECT_GT(a.boxes.size(), 500u);
  EXPECT_GT(a.props.size(), 100u);
  Json other = j;
  // Only the seed changes, so a difference in the nodes would mean that chance had reached the
  // streets.
  other["Seed"] = 99;
  const city::CityLayout c = LayoutOf(other);
  EXPECT_EQ(c.nodes, a.nodes) << "the streets are the description's";
  EXPECT_NE(c.boxes, a.boxes) << "the lots are the seed's";
}

TEST(CityLayout, TheStoryPlacesStandInsideTheGridOnWalkableGroundClearOfBuildings) {
  // Kept in a variable because the grid's corners are needed along with the layout.
  const auto description = city::CityDescription::FromJson(ShippedJson());
  const city::CityDescription& d = *description;
  const city::CityLayout l = city::BuildLayout(d);
  struct Named { const char* name; engine::Vector3 at; };
  const Named story[] = {{"ArenaRoom", {263.79f, 2.22f, -640.38f}},
                         {"ArenaDoor", {247.92f, 2.19f, -644.07f}},
                         {"FirstQuestStart", {383.63f, 2.26f, -36.16f}},
                         {"FirstQuestTarget", {462.864f, 2.26f, 58.02f}}};
  for (const Named& s : story) {
    const city::Place* p = l.FindPlace(s.name);
    ASSERT_NE(p, nullptr) << s.name;
    // Compared exactly: a place keeps the position given for it and is not snapped to the ground
    // or the grid.
    EXPECT_EQ(p->position, s.at) << s.name;
    const engine::Vector2 st = d.StartPoint(), en = d.EndPoint();
    // The smallest of the distances to the four grid edges. The corners are two-dimensional, so
    // their y is compared with the world's z.
    EXPECT_GT(std::min({s.at.x - st.x, en.x - s.at.x, s.at.z - st.y, en.y - s.at.z}), 50.f) << s.name << " has margin";
    // Together with the limit inside SurfaceUnder, a place at 2.26 needs a top between 2.16 and
    // 2.31.
    EXPECT_NEAR(SurfaceUnder(l, s.at), s.at.y, 0.1f) << s.name << " stands on a surface";
  }
  for (const city::Place& p : l.places) {
    // These three kinds are exempt from both the building check and the ground check below.
    if (p.kind == "District" || p.kind == "Landmark" || p.kind == "Roof") continue;
    for (const city::Box& b : l.boxes) {
      if (b.piece == city::Piece::Building || b.piece == city::Piece::Wall) {
        EXPECT_FALSE(Inside(b, p.position)) << p.name << " is inside a building";
      }
    }
    // Seabed does not count as a surface, so a place over open water gets the very low default and
    // fails here.
    EXPECT_GT(SurfaceUnder(l, p.position), -0.5f) << p.name << " stands over water";
  }
  EXPECT_GE(l.PlacesOfKind("Port").size(), 2u);
  EXPECT_GE(l.PlacesOfKind("MetroEnter").size(), 2u);
  // Only the numbers are compared: a metro entrance added without a spawn place, or the reverse,
  // shows up here.
  EXPECT_EQ(l.PlacesOfKind("MetroEnter").size(), l.PlacesOfKind("MetroSpawn").size());
  for (const char* name : {"HospitalRessurectPoint", "PoliceRessurectPoint", "GarageSpot", "Chinatown 57",
                           "Big Police Station", "Pizzeria", "North Beach", "Military Base Yard"})
    EXPECT_NE(l.FindPlace(name), nullptr) << name;
}

TEST(CityLayout, BuildingsReachPastTheTallestRoofAndThePortBasinIsTheLowPoint) {
  const city::CityLayout l = LayoutOf(ShippedJson());
  // Starting from 0 makes absent pieces fail: with no building the height stays under 48.4, and
  // with no basin the depth stays at 0.
  float highest = 0, lowest = 0;
  for (const city::Box& b : l.boxes) {
    if (b.piece == city::Piece::Building) highest = std::max(highest, b.center.y + b.size.y * 0.5f);
    // The basin is found by its name as well as its kind, and the top of the box is the depth of
    // its floor.
    if (b.piece == city::Piece::Seabed && b.name == "Port Basin") lowest = b.center.y + b.size.y * 0.5f;
  }
  EXPECT_GE(highest, 48.4f);
  EXPECT_NEAR(lowest, -6.6f, 0.01f);
  int port = 0;
  for (const city::WaterArea& w : l.water) port += w.port;
  EXPECT_GT(port, 0);
}

TEST(CityLayout, TheStreetGraphLinksBothWaysInCompassOrderAndJoinsTheHandMadeBlock) {
  const city::CityLayout l = LayoutOf(ShippedJson());
  int crossings = 0;
  for (const city::Node& n : l.nodes) {
    crossings += n.IsCrossing();
    ASSERT_FALSE(n.links.empty());
    // Starts below the lowest rank for each node, so its first link passes whatever its direction.
    int lastRank = -1;
    for (const city::NodeLink& k : n.links) {
      const city::Segment& g = l.segments[k.segment];
      // A segment is stored in one direction only, so from the node at its far end it is met the
      // other way round. Either fit is right, but the link must name the segment's other end.
      EXPECT_TRUE((g.from == n.id && g.to == k.node) || (g.to == n.id && g.from == k.node));
      const engine::Vector2 d = l.nodes[k.node].position - n.position;
      // Ranks are 0 for north, 1 for east, 2 for south and 3 for west, taken from the longer
      // component: an offset of (0, 100) gives 0 and (-60, 0) gives 3. The offset's y is the
      // world's z.
      const int rank = std::abs(d.x) < std::abs(d.y) ? (d.y > 0 ? 0 : 2) : (d.x > 0 ? 1 : 3);
      // Strictly rising ranks also rule out two links in one direction, so a node has at most
      // four.
      EXPECT_GT(rank, lastRank) << "node " << n.id;
      lastRank = rank;
      // A node must be at least as wide as the widest street that meets it.
      EXPECT_EQ(n.lanes >= g.lanes, true);
    }
  }
  EXPECT_GT(crossings, 30);
  // The block's own crossing of Main Street and Cross Street is a node of the city's graph.
  const city::Node* old = nullptr;
  for (const city::Node& n : l.nodes)
    if (n.position == engine::Vector2(0, 30)) old = &n;
  ASSERT_NE(old, nullptr);
  EXPECT_TRUE(old->handMade);
  // Four links in strictly rising rank mean one street in each direction, so the block is joined
  // to the city on all sides.
  EXPECT_EQ(old->links.size(), 4u);
  for (const city::Crosswalk& c : l.crosswalks) {
    // -1 is the lowest value allowed for a side, while the node must be a real crossing.
    EXPECT_GE(c.blockLeft, -1);
    EXPECT_TRUE(l.nodes[c.node].IsCrossing());
  }
  // Each prop must belong to a sector, since a negative index would name none.
  for (const city::Prop& p : l.props) EXPECT_GE(p.sector, 0);
}

// One way to spoil the shipped description: the edit makes a single change, and the error is a
// piece of the message it must cause.
struct BadCase {
  const char* name;
  std::function<void(Json&)> edit;
  const char* error;
};

class BrokenDescription : public ::testing::TestWithParam<BadCase> {};

TEST_P(BrokenDescription, IsAnErrorNamingTheFileAndKey) {
  Json j = ShippedJson();
  GetParam().edit(j);
  try {
    // The result is dropped because only the exception matters. Reading the description and
    // building the layout both happen in this call, so either may report the fault. Any other
    // exception type is not caught and fails the test.
    LayoutOf(j);
    FAIL() << "no error";
  } catch (const engine::reflect::DataError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
    // The message must begin with the file's name. LayoutOf passes on nothing but the Json, so the
    // name has to be added by the code it calls.
    EXPECT_EQ(std::string(e.what()).rfind("city/City.json", 0), 0u) << e.what();
  }
}

// The edits address entries by index and so rely on the order in the shipped file: Streets[1] must
// be Main Street, and sector 72 must belong to Old Town and not to Districts[1]. Moving entries in
// the data breaks these cases even when the checks still work. OverlappingStreets appends a copy
// of a street, so the two share one line from end to end.
INSTANTIATE_TEST_SUITE_P(
    City, BrokenDescription,
    ::testing::Values(
        BadCase{"MissingSectorSize", [](Json& j) { j.erase("SectorSize"); }, "field \"SectorSize\": missing"},
        BadCase{"MissingLanes", [](Json& j) { j["Streets"][3].erase("Lanes"); }, "field \"Streets[3].Lanes\": missing"},
        BadCase{"MissingPlacePosition", [](Json& j) { j["Places"][0].erase("Position"); },
                "field \"Places[0].Position\": missing"},
        BadCase{"NegativeSectorSize", [](Json& j) { j["SectorSize"] = -100; }, "field \"SectorSize\": must be more"},
        BadCase{"NegativeLand", [](Json& j) { j["Land"]["Max"] = {-300, 0}; }, "field \"Land.Max\": the area has a negative size"},
        BadCase{"NegativeLaneWidth", [](Json& j) { j["Streets"][0]["LaneWidth"] = -3; },
                "field \"Streets[0].LaneWidth\": must be more"},
        BadCase{"NegativeLandmark", [](Json& j) { j["Landmarks"][1]["Max"] = {0, 0}; },
                "field \"Landmarks[1].Max\": the area has a negative size"},
        BadCase{"RoadOffTheGrid", [](Json& j) { j["Streets"][1]["From"] = {0, -900}; },
                "field \"Streets[1].From\": the street starts off the grid"},
        BadCase{"SlantedRoad", [](Json& j) { j["Streets"][1]["To"] = {10, 120}; }, "field \"Streets[1].To\": a street runs along"},
        BadCase{"OverlappingStreets", [](Json& j) { j["Streets"].push_back(j["Streets"][1]); },
                "runs along \"Main Street\" on the same line"},
        BadCase{"OverlappingDistricts", [](Json& j) { j["Districts"][1]["Sectors"].push_back(72); },
                "field \"Districts[1].Sectors\": sector 72 is in district \"Old Town\" already"},
        BadCase{"SectorOffTheGrid", [](Json& j) { j["Districts"][0]["Sectors"].push_back(100); },
                "field \"Districts[0].Sectors\": sector 100 is not on the grid"},
        BadCase{"PlaceOffTheGrid", [](Json& j) { j["Places"][2]["Position"] = {900, 0, 0}; },
                "field \"Places[2].Position\": the place is off the grid"},
        BadCase{"TwoPlacesOneName", [](Json& j) { j["Places"][1]["Name"] = j["Places"][0]["Name"]; },
                "field \"Places[1].Name\""},
        BadCase{"UnknownKey", [](Json& j) { j["Sectors"] = 3; }, "unknown CityDescription key \"Sectors\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
