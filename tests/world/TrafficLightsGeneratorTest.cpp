// Light sets placed at the road graph's crossings, named after their nodes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/runtime/Runtime.h"
#include "world/RoadGraph.h"
#include "world/TrafficLight.h"
#include "world/TrafficLightsGenerator.h"

namespace {

using engine::Vector3;

// Runs the generator over seven nodes standing 40 apart on the x axis. Nodes 3 to 6 have no links
// of their own and serve only as link targets.
TEST(TrafficLightsGenerator, PlacesTheThreeOrFourWaySetAtEveryCrossingAndReplacesOldOnes) {
  engine::Runtime rt;
  auto& w = rt.world();
  engine::SceneObject* container = w.CreateObject("VehicleNodes");
  std::vector<Node*> nodes;
  for (int i = 0; i < 7; ++i) {
    engine::SceneObject* o = w.CreateObject("Node" + std::to_string(i), container->transform());
    o->transform()->SetPosition(Vector3(static_cast<float>(i) * 40, 0, 0));
    nodes.push_back(o->AddComponent<Node>());
  }
  // Node 0 meets three roads, node 1 four, node 2 two.
  nodes[0]->NodeLinks = {{nodes[3], 1}, {nodes[4], 1}, {nodes[5], 1}};
  nodes[1]->NodeLinks = {{nodes[3], 1}, {nodes[4], 1}, {nodes[5], 1}, {nodes[6], 1}};
  nodes[2]->NodeLinks = {{nodes[3], 1}, {nodes[4], 1}};
  engine::SceneObject* triple = w.CreateObject("Triple");
  engine::SceneObject* fourth = w.CreateObject("Fourth");
  engine::SceneObject* gen = w.CreateObject("Generator");
  auto* g = gen->AddComponent<TrafficLightsGenerator>();
  // Nothing is assigned yet, neither the node container nor the two sets, so the call has to
  // throw.
  EXPECT_THROW(g->GenerateTrafficLightsPacks(), std::runtime_error);
  g->VehicleNodesContainer = container;
  g->TripleTrafficLights = triple;
  g->FourthTrafficLights = fourth;
  // The second pass is the replacement check: the box must again hold two children, where four
  // would mean that the first pass's sets had stayed.
  for (int run = 0; run < 2; ++run) {
    g->GenerateTrafficLightsPacks();
    rt.Step(0.02f);
    engine::SceneObject* box = w.Find(TrafficLightsGenerator::TrafficLightsContainerName);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->transform()->childCount(), 2) << "run " << run;
    std::set<std::string> names;
    for (engine::Transform* c : box->transform()->children()) names.insert(c->gameObject()->name);
    // A name is the node's name, an underscore and the clone's name. Node 2 with its two links
    // gets no set, nor do the nodes without links.
    EXPECT_EQ(names, (std::set<std::string>{"Node0_Triple(Clone)", "Node1_Fourth(Clone)"}));
    // Node 1 stands at 1 * 40 = 40, and its set must be the second child, so this also expects the
    // sets in node order.
    EXPECT_FLOAT_EQ(box->transform()->children()[1]->position().x, 40);
  }
}

TEST(TrafficLightsGenerator, ClearingDropsLampsThatAreGone) {
  engine::Runtime rt;
  engine::SceneObject* set = rt.world().CreateObject("Set");
  // The set stays inactive for the whole test, so clearing must reach lights on inactive objects
  // too.
  set->SetActive(false);
  auto* light = set->AddComponent<TrafficLight>();
  engine::SceneObject* lamp = rt.world().CreateObject("Lamp");
  engine::SceneObject* gone = rt.world().CreateObject("Gone");
  light->LightAndObjects = {{TrafficLightColor::Red, 2, {lamp, gone}}};
  // The lamp is destroyed at once, so the list still has two entries when clearing starts, one of
  // them dead.
  rt.world().DestroyImmediate(gone);
  auto* g = rt.world().CreateObject("Generator")->AddComponent<TrafficLightsGenerator>();
  g->ClearTrafficLightsLinks();
  ASSERT_EQ(light->LightAndObjects[0].Objects.size(), 1u);
  EXPECT_EQ(light->LightAndObjects[0].Objects[0].Get(), lamp);
}

}  // namespace
