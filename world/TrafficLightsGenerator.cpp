/*
 * Fills one container object with copies of traffic light templates in two separate ways: one
 * works from the road nodes, the other from scene objects that bear WorkpieceName. Both begin with
 * PrepareContainer, so a run replaces the sets of the previous one, whichever way made them. The
 * copies below the container are the whole result; no list of them is kept.
 * ClearTrafficLightsLinks works apart from this, on the lights found in the world.
 */
#include "world/TrafficLightsGenerator.h"

#include <stdexcept>

#include "engine/math/Math.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/Templates.h"
#include "world/RoadGraph.h"
#include "world/TrafficLight.h"

ENGINE_REFLECT(TrafficLightsGenerator, engine::Behaviour) {
  t.Field("VehicleNodesContainer", &TrafficLightsGenerator::VehicleNodesContainer);
  t.Field("FourthTrafficLights", &TrafficLightsGenerator::FourthTrafficLights);
  t.Field("TripleTrafficLights", &TrafficLightsGenerator::TripleTrafficLights);
  t.Field("WorkpieceName", &TrafficLightsGenerator::WorkpieceName);
  t.Field("ConfigurateWorkpiecePrefab", &TrafficLightsGenerator::ConfigurateWorkpiecePrefab);
  t.Method("GenerateTrafficLightsPacks", &TrafficLightsGenerator::GenerateTrafficLightsPacks);
  t.Method("GenerateTrafficLightsOnWorkpiece", &TrafficLightsGenerator::GenerateTrafficLightsOnWorkpiece);
  t.Method("ClearTrafficLightsLinks", &TrafficLightsGenerator::ClearTrafficLightsLinks);
}

// An existing container is emptied and reused, so references to the container itself stay valid.
void TrafficLightsGenerator::PrepareContainer() {
  engine::World& world = engine::World::Get();
  engine::SceneObject* box = world.Find(TrafficLightsContainerName);
  if (box) {
    // Copied first: destroying a child changes the list.
    const std::vector<engine::Transform*> children = box->transform()->children();
    for (engine::Transform* c : children) world.DestroyImmediate(c->gameObject());
  } else {
    box = world.CreateObject(TrafficLightsContainerName);
  }
  trafficLightsContainer = box;
}

void TrafficLightsGenerator::GenerateTrafficLightsPacks() {
  engine::SceneObject* nodes = VehicleNodesContainer.Get();
  // Tested before the container is emptied, so a failed call leaves the earlier sets in place.
  if (!nodes) throw std::runtime_error("Vehicle nodes container not found!");
  PrepareContainer();
  engine::SceneObject* box = trafficLightsContainer.Get();
  std::vector<Node*> all;
  nodes->GetComponentsInChildren<Node>(all, true);
  for (Node* node : all) {
    // Two links are a road running through and one is a dead end, so neither gets lights.
    if (node->NodeLinks.size() <= 2) continue;
    engine::SceneObject* original =
        node->NodeLinks.size() == 3 ? TripleTrafficLights.Get() : FourthTrafficLights.Get();
    if (!original) continue;
    // The rotation is the same for each set; the node's own rotation is not used.
    engine::SceneObject* set = engine::Instantiate(original, node->transform()->position(),
                                                   engine::Quaternion(1, 0, 0, 0), box->transform());
    set->name = node->gameObject()->name + "_" + set->name;
  }
}

void TrafficLightsGenerator::GenerateTrafficLightsOnWorkpiece() {
  // Runs before the check below, so without a prefab or a name the container ends up empty.
  PrepareContainer();
  engine::SceneObject* prefab = ConfigurateWorkpiecePrefab.Get();
  if (!prefab || WorkpieceName.empty()) return;
  engine::SceneObject* box = trafficLightsContainer.Get();
  // Scene order: depth first from the active scene's roots.
  std::vector<engine::SceneObject*> placeholders;
  // A stack, filled in reverse so that popping restores the order: with roots A and B, and C and D
  // below A, the visits go A, C, D, B.
  std::vector<engine::Transform*> open;
  if (engine::Scene* scene = engine::World::Get().activeScene())
    for (auto it = scene->roots.rbegin(); it != scene->roots.rend(); ++it) open.push_back((*it)->transform());
  while (!open.empty()) {
    engine::Transform* t = open.back();
    open.pop_back();
    if (t == box->transform()) continue;
    if (t->gameObject()->name == WorkpieceName) placeholders.push_back(t->gameObject());
    const auto& kids = t->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) open.push_back(*it);
  }
  // Alternates along the scene order: false for the first set, true for the second, false for the
  // third. The list is complete before the first copy is made, so placeholders inside the copies
  // are not picked up.
  bool redFirst = false;
  for (engine::SceneObject* ph : placeholders) {
    engine::SceneObject* set = engine::Instantiate(prefab, box->transform());
    if (auto* light = set->GetComponentInChildren<TrafficLight>(true)) light->RedFirst = redFirst;
    redFirst = !redFirst;
    // Moved so that its own placeholder child lands on the scene's.
    if (engine::Transform* own = set->transform()->Find(WorkpieceName)) {
      // This turn takes own's rotation to the placeholder's: with own at 30 degrees and the
      // placeholder at 90 about the same axis, the set turns by 60.
      const engine::Quaternion turn = ph->transform()->rotation() * engine::math::Inverse(own->rotation());
      set->transform()->SetRotation(turn * set->transform()->rotation());
      // Has to follow the turn, which moves own. With the set at x 0, own at x 2 and the
      // placeholder at x 10, the set moves to 8 and own lands on 10.
      set->transform()->SetPosition(set->transform()->position() + ph->transform()->position() - own->position());
    } else {
      set->transform()->SetPositionAndRotation(ph->transform()->position(), ph->transform()->rotation());
    }
    // Hidden, not destroyed: the walk above tests just the name, so a later run can use it again.
    ph->SetActive(false);
  }
}

// Drops references whose object is gone. The colour entries themselves stay, even with no objects
// left, because TrafficLight needs entry i to be colour i.
void TrafficLightsGenerator::ClearTrafficLightsLinks() {
  std::vector<TrafficLight*> lights;
  engine::World::Get().FindObjectsOfType(lights, true);
  for (TrafficLight* light : lights)
    for (LightObjects& entry : light->LightAndObjects)
      std::erase_if(entry.Objects, [](const engine::Ref<engine::SceneObject>& o) { return !o.Get(); });
}
