/*
 * Keeps the placing history and does the link edits behind the node tools. Placed appends to
 * tmpArray and notes the node as the current one of its graph; CtrlZ and ClearLastLinks then work
 * from the end of that list, first dropping handles whose node is gone. The link tool works on a
 * Source and Target pair chosen beforehand.
 */
#include "world/RoadGraphTools.h"

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"

ENGINE_REFLECT(TrafficPointClick, engine::Behaviour) {
  t.Field("CarTrafficSelected", &TrafficPointClick::CarTrafficSelected);
  t.Field("PedestrianTrafficSelected", &TrafficPointClick::PedestrianTrafficSelected);
  t.Field("PedestrianNodeNetSelected", &TrafficPointClick::PedestrianNodeNetSelected);
  t.Field("NodeNetLenth", &TrafficPointClick::NodeNetLenth);
  t.Field("DistanceBetweenNodes", &TrafficPointClick::DistanceBetweenNodes);
  t.Field("ConnectNextNode", &TrafficPointClick::ConnectNextNode);
  t.Method("CtrlZ", &TrafficPointClick::CtrlZ);
  t.Method("ClearLastLinks", &TrafficPointClick::ClearLastLinks);
}

ENGINE_REFLECT(TrafficNodeClick, engine::Behaviour) {
  t.Method("CreateLink", &TrafficNodeClick::CreateLink);
  t.Method("DeleteLink", &TrafficNodeClick::DeleteLink);
  t.Method("ClearSources", &TrafficNodeClick::ClearSources);
}

TrafficPointClick* TrafficPointClick::Instance() {
  auto* tool = engine::World::Get().FindObjectOfType<TrafficPointClick>(true);
  if (!tool) engine::log::Error("TrafficManagerBCKP/TrafficPointClick отсутствует на сцене");
  return tool;
}

// The parent's name decides the graph: a node outside "PedestrianNodes", or without a parent,
// becomes the current car node.
void TrafficPointClick::Placed(Node* node) {
  if (!node) return;
  tmpArray.push_back(node);
  engine::Transform* parent = node->transform()->parent();
  const std::string group = parent ? parent->gameObject()->name : "";
  if (group == "PedestrianNodes") PedestrainNode = node;
  else CarsNode = node;
}

// With A, B, C placed and B already destroyed, one call destroys C, skips B and makes A current
// again.
void TrafficPointClick::CtrlZ() {
  while (!tmpArray.empty() && !tmpArray.back().Get()) tmpArray.pop_back();
  if (tmpArray.empty()) return;
  Node* last = tmpArray.back().Get();
  tmpArray.pop_back();
  engine::World::Get().DestroyImmediate(last->gameObject());
  while (!tmpArray.empty() && !tmpArray.back().Get()) tmpArray.pop_back();
  if (tmpArray.empty()) return;
  Node* now = tmpArray.back().Get();
  engine::Transform* parent = now->transform()->parent();
  const std::string group = parent ? parent->gameObject()->name : "";
  if (group == "VehicleNodes") CarsNode = now;
  else if (group == "PedestrianNodes") PedestrainNode = now;
}

void TrafficPointClick::ClearLastLinks() {
  while (!tmpArray.empty() && !tmpArray.back().Get()) tmpArray.pop_back();
  // Only the links going out of the node are cleared; those other nodes hold to it stay.
  if (!tmpArray.empty()) tmpArray.back()->NodeLinks.clear();
}

void TrafficNodeClick::CreateLink() {
  Node* source = Source.Get();
  Node* target = Target.Get();
  if (!source || !target) return;
  // One direction is enough: CureNodes adds the way back, with the same width, at conversion.
  source->NodeLinks.push_back({target, 0});
  engine::log::Info("New link added in: {} to: {}", source->gameObject()->name, target->gameObject()->name);
  ClearSources();
}

void TrafficNodeClick::DeleteLink() {
  Node* source = Source.Get();
  if (!source) return;
  if (source->NodeLinks.empty()) {
    engine::log::Info("{} don't have links.", source->gameObject()->name);
    return;
  }
  // Takes the newest link whatever Target holds, and keeps Source, so repeated calls peel the
  // links off one by one.
  source->NodeLinks.pop_back();
  engine::log::Info("Last link in: {}was been deleted.", source->gameObject()->name);
}

void TrafficNodeClick::ClearSources() {
  Source = nullptr;
  Target = nullptr;
}

// The result points into the list, so it holds only until the list grows or shrinks.
NodeLink* NodeHelper::FindLink(std::vector<NodeLink>& list, const Node* node) {
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (it->Link.Get() == node) return &*it;
  return nullptr;
}
