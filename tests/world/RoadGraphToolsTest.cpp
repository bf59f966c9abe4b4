// The road graphs' editing tools: links made and removed with their log lines,
// the last placed node undone.
#include <gtest/gtest.h>

#include "engine/object/SceneObject.h"
#include "engine/runtime/Runtime.h"
#include "tests/testing/Testing.h"
#include "world/RoadGraphTools.h"

namespace {

// Drives the node-link tool and the placing tool directly on scene nodes and checks both the graph
// and the log text. The link tool works on its Source and Target: making a link clears Source, so
// it must be set again before a deletion. Deleting leaves Source in place, which lets a second
// call on the same node report that nothing is left.
TEST(RoadGraphTools, LinksAreMadeAndRemovedWithTheirLogLines) {
  engine::Runtime rt;
  testing_support::LogCapture log;
  auto* a = rt.world().CreateObject("A")->AddComponent<Node>();
  auto* b = rt.world().CreateObject("B")->AddComponent<Node>();
  auto* tool = rt.world().CreateObject("Links")->AddComponent<TrafficNodeClick>();
  tool->Source = a;
  tool->Target = b;
  tool->CreateLink();
  ASSERT_EQ(a->NodeLinks.size(), 1u);
  EXPECT_TRUE(log.Contains("New link added in: A to: B"));
  EXPECT_EQ(tool->Source.Get(), nullptr);
  EXPECT_EQ(NodeHelper::FindLink(a->NodeLinks, b), &a->NodeLinks[0]);
  EXPECT_EQ(NodeHelper::FindLink(a->NodeLinks, a), nullptr);
  tool->Source = a;
  tool->DeleteLink();
  EXPECT_TRUE(log.Contains("Last link in: Awas been deleted."));
  tool->DeleteLink();
  EXPECT_TRUE(log.Contains("A don't have links."));
}

TEST(RoadGraphTools, UndoRemovesTheLastPlacedNodeAndTheToolIsFoundByTheScene) {
  engine::Runtime rt;
  testing_support::LogCapture log;
  // Asked before a tool exists, Instance() logs an error and gives null; it finds the tool once
  // the scene has one.
  EXPECT_EQ(TrafficPointClick::Instance(), nullptr);
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "TrafficManagerBCKP/TrafficPointClick"));
  auto* tool = rt.world().CreateObject("Click")->AddComponent<TrafficPointClick>();
  EXPECT_EQ(TrafficPointClick::Instance(), tool);
  engine::SceneObject* cars = rt.world().CreateObject("VehicleNodes");
  auto* first = rt.world().CreateObject("N1", cars->transform())->AddComponent<Node>();
  auto* second = rt.world().CreateObject("N2", cars->transform())->AddComponent<Node>();
  tool->Placed(first);
  tool->Placed(second);
  second->NodeLinks.push_back({first, 1});
  tool->ClearLastLinks();
  EXPECT_TRUE(second->NodeLinks.empty());
  EXPECT_EQ(tool->CarsNode.Get(), second);
  // Removes N2 and makes the node placed before it current again. The lookup below runs without a
  // step, so N2 must be gone from the scene at once.
  tool->CtrlZ();
  EXPECT_EQ(tool->CarsNode.Get(), first);
  EXPECT_EQ(rt.world().Find("VehicleNodes/N2"), nullptr);
}

}  // namespace
