// The road graph: the conversion of node graphs into road points (long edges
// cut, links both ways), the road-map resource's object-graph text, the lane
// geometry and the route choice that drivers and pedestrians follow.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/json/Serializer.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/runtime/Runtime.h"
#include "tests/testing/Testing.h"
#include "world/RoadGraph.h"

namespace {

using engine::Vector3;
namespace math = engine::math;

// Builds small node graphs by hand, turns them into road points and checks the text, the point
// structure and the lane and route answers. At() and Link() make the plain graph;
// RoadMapPreprocessor converts it either to text, which ReadRoadMap turns back into linked points,
// or straight to a RoadMap. RoadGraphOps then works on pairs of those points. Points are numbered
// depth first along the link slots, so the order in which links are added decides the indices and
// slots the tests read.
GraphNode At(float x, float z, int lines = 1) {
  GraphNode n;
  n.position = Vector3(x, 0, z);
  n.LineCount = lines;
  return n;
}
// Appends one slot at each end. After Link(0, 1) and Link(1, 2), node 1 holds 0 in slot 0 and 2 in
// slot 1, and the tests index the slots on that basis.
void Link(std::vector<GraphNode>& g, int a, int b, float width = 0) {
  g[static_cast<size_t>(a)].links.push_back({b, width});
  g[static_cast<size_t>(b)].links.push_back({a, width});
}

TEST(RoadMapText, TwoLinkedPointsAreWrittenAsTheObjectGraphByteForByte) {
  std::vector<GraphNode> g{At(0, 0), At(10, 0)};
  g[0].links.push_back({1, 2});
  g[1].links.push_back({0, 2});
  g[1].SpeedLimit = 13.5f;
  const std::string text = RoadMapPreprocessor::PrebuildRoadPoints(g);
  // A (0) links to B: B (2) is written in full inside A's link (1), B's link
  // back (3) refers to A, and the root array's second element refers to B.
  const std::string b =
      R"({"$id":"2","Point":{"x":10.0,"y":0.0,"z":0.0},"RoadLinks":[{"Link":{"$ref":"0"},"SpacerLineWidth":2.0}],)"
      R"("LineCount":1,"SpeedLimit":13.5})";
  // Link objects use up the numbers 1 and 3 though no "$id" is written for them, which is why B is
  // "2". A sets no speed limit, so the largest float is written, in 15 digits, and must read back
  // as NoSpeedLimit.
  const std::string expected =
      R"({"$content":[{"$id":"0","Point":{"x":0.0,"y":0.0,"z":0.0},"RoadLinks":[{"Link":)" + b +
      R"(,"SpacerLineWidth":2.0}],"LineCount":1,"SpeedLimit":3.40282346638529E+38},{"$ref":"2"}],)"
      R"("$type":"Game.Traffic.RoadPoint[]"})";
  EXPECT_EQ(text, expected);
  RoadMap back = ReadRoadMap(text, "SerializedMapForVehicle");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0]->RoadLinks[0].Link.get(), back[1]);
  EXPECT_EQ(back[1]->RoadLinks[0].Link.get(), back[0]);
  EXPECT_EQ(back[1]->SpeedLimit, 13.5);
  EXPECT_EQ(back[0]->SpeedLimit, RoadPoint::NoSpeedLimit);
  // Writing the points just read must give the same bytes, so ids and key order do not depend on
  // where the points came from.
  EXPECT_EQ(WriteRoadMap(back.points()), text);
}

// A point is written in full inside the link that first reaches it, so the last one lies thousands
// of objects deep. Reading or writing with one call per level could run out of stack here.
TEST(RoadMapText, AChainOfTenThousandPointsNestsAsDeepAsItIsLongAndReadsBack) {
  std::vector<GraphNode> g;
  for (int i = 0; i < 10000; ++i) g.push_back(At(static_cast<float>(i) * 10, 0));
  for (int i = 0; i + 1 < 10000; ++i) Link(g, i, i + 1, 1);
  const std::string text = RoadMapPreprocessor::PrebuildRoadPoints(g);
  RoadMap map = ReadRoadMap(text, "SerializedMapForPedestrian");
  ASSERT_EQ(map.size(), 10000u);
  EXPECT_EQ(map[9999]->Position().x, 99990.0f);
  // An inner point has the earlier neighbour in slot 0, because its link was made one loop turn
  // before the one to the next.
  EXPECT_EQ(map[5000]->RoadLinks.size(), 2u);
  EXPECT_EQ(map[5000]->RoadLinks[1].Link.get(), map[5001]);
  EXPECT_EQ(map[5000]->RoadLinks[0].Link.get(), map[4999]);
}

struct BadMap {
  const char* name;
  const char* text;
};
class BrokenRoadMap : public ::testing::TestWithParam<BadMap> {};
TEST_P(BrokenRoadMap, IsAConfigurationError) {
  EXPECT_THROW(ReadRoadMap(GetParam().text, "SerializedMapForVehicle"), std::exception);
}
// UnknownRef names an id that no object declares, NaN puts a quoted string where a number belongs,
// and Broken stops in the middle of an object. A bare array without "$content" is not what fails
// them: the next test reads one successfully.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenRoadMap,
    ::testing::Values(
        BadMap{"NotAnArray", R"({"Point":{"x":0,"y":0,"z":0}})"},
        BadMap{"UnknownRef", R"([{"Point":{"x":0,"y":0,"z":0},"RoadLinks":[{"Link":{"$ref":"7"}}],"LineCount":1}])"},
        BadMap{"NaN", R"([{"Point":{"x":"NaN","y":0,"z":0},"RoadLinks":[],"LineCount":1}])"},
        BadMap{"Broken", R"([{"Point":)"}),
    [](const auto& info) { return std::string(info.param.name); });

// B refers to "0" before A's "$id" has been met, so a reference cannot be settled at the place
// where it is read. An empty slot is dropped with a warning, while an unknown reference is an
// error.
TEST(RoadMapText, IdAfterOtherKeysAndEmptyLinkSlotsAreAccepted) {
  // B's "$id" comes last, after the link that refers back to A; A's second
  // slot is empty, as an older conversion left a one-way edge it cut.
  const char* text = R"([{"Point":{"x":0,"y":0,"z":0},"RoadLinks":[{"Link":{"Point":{"x":5,"y":0,"z":0},)"
                     R"("RoadLinks":[{"Link":{"$ref":"0"},"SpacerLineWidth":1}],"LineCount":2,"$id":"2"}},)"
                     R"({"Link":null,"SpacerLineWidth":0}],"LineCount":1,"$id":"0"},{"$ref":"2"}])";
  testing_support::LogCapture log;
  RoadMap map = ReadRoadMap(text, "SerializedMapForVehicle");
  EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "SerializedMapForVehicle: 1 empty road link slot(s) dropped"));
  ASSERT_EQ(map.size(), 2u);
  ASSERT_EQ(map[0]->RoadLinks.size(), 1u);
  EXPECT_EQ(map[0]->RoadLinks[0].Link.get(), map[1]);
  EXPECT_EQ(map[1]->RoadLinks[0].Link.get(), map[0]);
  EXPECT_EQ(map[1]->LineCount, 2);
}

// ---- conversion ----

struct CutCase {
  const char* name;
  float length;
  // Both ends included, so the length is shared by points - 1 edges.
  int points;
  float spacing;
};
class LongEdge : public ::testing::TestWithParam<CutCase> {};
// An edge of 50 stays whole. One of 100 becomes three edges of 33.3 and not two of 50, 120 becomes
// three of 40, and 151 four of 37.75. The walk relies on the far end being map[1] and on cut
// points holding the way back in slot 0 and the way on in slot 1.
TEST_P(LongEdge, IsCutIntoEdgesOfAtMostFiftyMetres) {
  // The ends differ in lanes, and one has a speed limit, to show what cut points take over: 2
  // lanes and no limit.
  std::vector<GraphNode> g{At(0, 0, 2), At(0, GetParam().length, 3)};
  g[0].SpeedLimit = 14;
  Link(g, 0, 1, 2);
  RoadMap map = RoadMapPreprocessor::BuildRoadPoints(g);
  ASSERT_EQ(static_cast<int>(map.size()), GetParam().points);
  // Walk from the first end to the other.
  const RoadPoint* prev = map[0];
  const RoadPoint* at = map[0]->RoadLinks[0].Link.get();
  float z = 0;
  while (at != map[1]) {
    z += GetParam().spacing;
    EXPECT_NEAR(at->Point.z, z, 1e-3);
    EXPECT_EQ(at->LineCount, 2);
    EXPECT_EQ(at->SpeedLimit, RoadPoint::NoSpeedLimit);
    ASSERT_EQ(at->RoadLinks.size(), 2u);
    EXPECT_EQ(at->RoadLinks[0].Link.get(), prev);
    EXPECT_EQ(at->RoadLinks[0].SpacerLineWidth, 2);
    prev = at;
    at = at->RoadLinks[1].Link.get();
  }
  EXPECT_EQ(map[1]->RoadLinks[0].Link.get(), prev);
  // What is left after the last cut point is an edge too; for the uncut case z is still 0.
  EXPECT_LE(GetParam().length - z, 50.0f);
}
INSTANTIATE_TEST_SUITE_P(Cases, LongEdge,
                         ::testing::Values(CutCase{"Short", 50, 2, 50}, CutCase{"Of100", 100, 4, 100.0f / 3},
                                           CutCase{"Of120", 120, 4, 40}, CutCase{"Of151", 151, 5, 151.0f / 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Conversion, CureNodesMakesLinksTwoWayAndANodeWithoutLinksMakesNoPoint) {
  std::vector<GraphNode> g{At(0, 0), At(20, 0), At(40, 0), At(60, 0)};
  g[0].links = {{1, 1.5f}, {0, 1}, {-1, 1}};  // to itself and to nothing: dropped
  g[1].links = {{2, 2}};
  RoadMapPreprocessor::CureNodes(g);
  ASSERT_EQ(g[0].links.size(), 1u);
  ASSERT_EQ(g[1].links.size(), 2u);
  EXPECT_EQ(g[1].links[1].to, 0);
  EXPECT_EQ(g[1].links[1].SpacerLineWidth, 1.5f);
  EXPECT_EQ(g[2].links.size(), 1u);
  EXPECT_TRUE(g[3].links.empty());
  RoadMap map = RoadMapPreprocessor::BuildRoadPoints(g);
  EXPECT_EQ(map.size(), 3u);
  // Depth first: node 0, then 1, then 2.
  EXPECT_EQ(map[2]->Point.x, 40);
  EXPECT_TRUE(RoadMapPreprocessor::PrebuildRoadPoints(std::vector<GraphNode>{}).empty());
}

TEST(Conversion, SceneNodesConvertLikeTheirPlainGraph) {
  engine::Runtime rt;
  std::vector<Node*> nodes;
  for (int i = 0; i < 3; ++i) {
    engine::SceneObject* o = rt.world().CreateObject("Node" + std::to_string(i));
    o->transform()->SetPosition(Vector3(static_cast<float>(i) * 30, 0, 0));
    nodes.push_back(o->AddComponent<Node>());
  }
  nodes[0]->NodeLinks.push_back({nodes[1], 2});
  nodes[1]->NodeLinks.push_back({nodes[2], 2});
  nodes[2]->NodeLinks.push_back({nodes[2], 2});
  RoadMapPreprocessor::CureNodes(nodes);
  EXPECT_EQ(nodes[1]->GetLinkedNodesList(), (std::vector<Node*>{nodes[2], nodes[0]}));
  EXPECT_EQ(nodes[2]->GetLinkedNodesList(), (std::vector<Node*>{nodes[1]}));
  EXPECT_EQ(nodes[0]->GetSpaceLineWidthToNode(nodes[2]), 0);
  std::vector<GraphNode> g{At(0, 0), At(30, 0), At(60, 0)};
  // Link() would leave node 1 with the order 0, 2, but curing the scene nodes keeps its own link
  // first and appends the way back, giving 2, 0. The slots are rewritten by hand because their
  // order shows in the text.
  Link(g, 0, 1, 2);
  g[1].links.clear();
  g[1].links = {{2, 2}, {0, 2}};
  g[2].links = {{1, 2}};
  EXPECT_EQ(RoadMapPreprocessor::PrebuildRoadPoints(nodes), RoadMapPreprocessor::PrebuildRoadPoints(g));
}

// ---- lanes ----

class Lanes : public ::testing::Test {
 protected:
  RoadGraphOps ops;
  RoadMap Road(std::vector<GraphNode> g) { return RoadMapPreprocessor::BuildRoadPoints(g); }
};

TEST_F(Lanes, KeepToTheRightOfTheCentreLineByTheSpacerAndHalfALane) {
  std::vector<GraphNode> g{At(0, 0, 2), At(0, 40, 2)};
  Link(g, 0, 1, 2);
  RoadMap map = Road(g);
  // Travelling +z, the right is +x.
  for (int line = 1; line <= 2; ++line) {
    const LaneSegment s = ops.CalcTargetPoint(*map[0], *map[1], line);
    const float off = 2 + 3 * (static_cast<float>(line) - 0.5f);
    EXPECT_NEAR(math::Distance(s.start, Vector3(off, 0.5f, 0)), 0, 1e-4) << line;
    EXPECT_NEAR(math::Distance(s.end, Vector3(off, 0.5f, 40)), 0, 1e-4) << line;
    const LaneSegment back = ops.CalcTargetPoint(*map[1], *map[0], line);
    EXPECT_NEAR(back.start.x, -off, 1e-4);
  }
  const LaneSegment walk = ops.CalcTargetSidewalkPoint(*map[0], *map[1], 1);
  // Walkers keep just 0.15 outside the spacer and stay at height 0, where the lanes lie at 0.5.
  EXPECT_NEAR(walk.start.x, 2.15f, 1e-4);
  EXPECT_NEAR(walk.start.y, 0, 1e-6);
}

TEST_F(Lanes, StopTwelveMetresBeforeATwoLaneCrossingAndStartTwelveAfterIt) {
  std::vector<GraphNode> g{At(0, -40), At(0, 0, 2), At(0, 40), At(40, 0)};
  Link(g, 0, 1);
  Link(g, 1, 2);
  Link(g, 1, 3);
  RoadMap map = Road(g);
  const RoadPoint* cross = map[1];
  ASSERT_EQ(cross->RoadLinks.size(), 3u);
  const RoadPoint* south = map[0];
  // Slot 1 is the way north, as Link(1, 2) was the second call to touch the crossing.
  const RoadPoint* north = cross->RoadLinks[1].Link.get();
  EXPECT_NEAR(ops.CalcTargetPoint(*south, *cross, 1).end.z, -12, 1e-4);
  EXPECT_NEAR(ops.CalcTargetPoint(*cross, *north, 1).start.z, 12, 1e-4);
  EXPECT_NEAR(ops.CalcTargetSidewalkPoint(*south, *cross, 1).end.z, -0.6f, 1e-4);
}

TEST_F(Lanes, SpacerWidthIsTheMeanOfBothWaysOrTheOneThatExists) {
  RoadPoint a, b, c;
  a.RoadLinks.push_back({nullptr, 0});
  // The points live on the stack, so the shared pointers get a deleter that does nothing. The
  // slots are emptied at the end, while both points still exist.
  auto pb = std::shared_ptr<RoadPoint>(&b, [](RoadPoint*) {});
  auto pa = std::shared_ptr<RoadPoint>(&a, [](RoadPoint*) {});
  a.RoadLinks = {{pb, 2}};
  EXPECT_EQ(RoadGraphOps::CalculateSpacerLineWidth(a, b), 2);
  b.RoadLinks = {{pa, 4}};
  EXPECT_EQ(RoadGraphOps::CalculateSpacerLineWidth(b, a), 3);
  EXPECT_EQ(RoadGraphOps::CalculateSpacerLineWidth(a, c), 0);
  a.RoadLinks.clear();
  b.RoadLinks.clear();
}

// ---- routes ----

TEST(Routes, ADeadEndTurnsBackAndAPointWithoutLinksKeepsTheRoute) {
  std::vector<GraphNode> g{At(0, 0, 3), At(0, 30, 3)};
  Link(g, 0, 1);
  RoadMap map = RoadMapPreprocessor::BuildRoadPoints(g);
  engine::Random rng(7);
  // Lines count from 1, so index 0 stays unused.
  bool lanes[4] = {};
  for (int i = 0; i < 60; ++i) {
    RoadPoint* from = map[0];
    RoadPoint* to = map[1];
    int line = 1;
    RoadGraphOps::GetNextRoute(from, to, line, rng);
    ASSERT_EQ(from, map[1]);
    ASSERT_EQ(to, map[0]);
    ASSERT_GE(line, 1);
    ASSERT_LE(line, 3);
    lanes[line] = true;
  }
  EXPECT_TRUE(lanes[1] && lanes[2] && lanes[3]);

  RoadPoint lonely;
  RoadPoint* from = map[0];
  RoadPoint* to = &lonely;
  int line = 2;
  // With no link to follow, from, to and line must come back as they went in.
  RoadGraphOps::GetNextRoute(from, to, line, rng);
  EXPECT_EQ(from, map[0]);
  EXPECT_EQ(to, &lonely);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(RoadGraphOps::BestDestinationPoint(&lonely, rng), &lonely);
  EXPECT_EQ(RoadGraphOps::BestDestinationPoint(map[0], rng), map[1]);
}

TEST(Routes, OnAStraightRoadTheLaneStaysWithinTheLanesAhead) {
  std::vector<GraphNode> g{At(0, 0, 2), At(0, 30, 2), At(0, 60, 1)};
  Link(g, 0, 1);
  Link(g, 1, 2);
  RoadMap map = RoadMapPreprocessor::BuildRoadPoints(g);
  engine::Random rng(3);
  for (int i = 0; i < 20; ++i) {
    RoadPoint* from = map[0];
    RoadPoint* to = map[1];
    int line = 2;
    RoadGraphOps::GetNextRoute(from, to, line, rng);
    EXPECT_EQ(to, map[2]);  // never straight back
    EXPECT_EQ(line, 1);     // held, limited to the one lane ahead
  }
}

}  // namespace
