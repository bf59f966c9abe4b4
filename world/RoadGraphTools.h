#pragma once
// The road graphs' editing tools, callable by name: placing nodes and linking
// them. Picking nodes with the mouse is left to the editor; these keep the
// selection and do the changes.
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "world/RoadGraph.h"

class TrafficPointClick : public engine::Behaviour {
 public:
  static inline bool SelectCarTraffic = false;
  static inline bool SelectPedestrianTraffic = false;
  static inline bool SelectPedestrianNodeNet = false;
  static inline int netLenth = 5;
  static inline float distanceBetweenNodes = 10;
  static inline bool connectNextNode = true;

  bool CarTrafficSelected = false;
  bool PedestrianTrafficSelected = false;
  bool PedestrianNodeNetSelected = false;
  int NodeNetLenth = 5;
  float DistanceBetweenNodes = 5;
  bool ConnectNextNode = true;
  engine::Ref<Node> CarsNode;
  engine::Ref<Node> PedestrainNode;
  std::vector<engine::Ref<Node>> tmpArray;  // every placed node, in order

  // The scene's tool, or null with an error logged.
  static TrafficPointClick* Instance();
  // Records a node placed by the editor as the last one of its graph.
  void Placed(Node* node);
  void CtrlZ();
  void ClearLastLinks();
};

class TrafficNodeClick : public engine::Behaviour {
 public:
  engine::Ref<Node> Source;
  engine::Ref<Node> Target;

  void CreateLink();
  void DeleteLink();
  void ClearSources();
};

class NodeHelper {
 public:
  // The last link of the list to the node, or null.
  static NodeLink* FindLink(std::vector<NodeLink>& list, const Node* node);
  static void CloneNode() {}
  static void LinkNodes() {}
  static void UnlinkNodes() {}
};
