#pragma once
// The two graphs traffic and pedestrians move on. Designers draw each as Node
// objects joined by NodeLinks; the conversion turns a set of nodes into road
// points joined by road links (every road stored both ways, no edge over 50 m)
// and writes them as a road-map resource, an object graph of RoadPoint
// records. At run time the traffic manager reads the two resources and offers
// the lane geometry and route choice drivers and pedestrians follow.
#include <cfloat>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Serializer.h"
#include "engine/math/Random.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/reflect/Registry.h"

// ---- runtime graph ----

struct RoadPoint;

// The resource keeps its floats widened to double, so every value reads back
// exactly (the largest float included, which stands for "no speed limit").
struct RoadVector {
  double x = 0, y = 0, z = 0;
  template <class R>
  static void Describe(R& r) {
    r.Name("Game.Traffic.Vector3").ValueType().Member("x", &RoadVector::x).Member("y", &RoadVector::y).Member(
        "z", &RoadVector::z);
  }
};

struct RoadLink {
  std::shared_ptr<RoadPoint> Link;
  double SpacerLineWidth = 0;  // metres each direction's lanes sit off the centre line
  template <class R>
  static void Describe(R& r) {
    r.Name("Game.Traffic.RoadLink").Member("Link", &RoadLink::Link).Member("SpacerLineWidth", &RoadLink::SpacerLineWidth);
  }
};

struct RoadPoint {
  static constexpr double NoSpeedLimit = FLT_MAX;

  RoadVector Point;
  std::vector<RoadLink> RoadLinks;
  int LineCount = 1;
  double SpeedLimit = NoSpeedLimit;
  bool isDone = false;  // runtime only, never stored

  template <class R>
  static void Describe(R& r) {
    r.Name("Game.Traffic.RoadPoint")
        .Member("Point", &RoadPoint::Point)
        .Member("RoadLinks", &RoadPoint::RoadLinks)
        .Member("LineCount", &RoadPoint::LineCount)
        .Member("SpeedLimit", &RoadPoint::SpeedLimit);
  }

  engine::Vector3 Position() const {
    return {static_cast<float>(Point.x), static_cast<float>(Point.y), static_cast<float>(Point.z)};
  }
  void SetPosition(const engine::Vector3& p) { Point = {p.x, p.y, p.z}; }
  float Width(size_t slot) const { return static_cast<float>(RoadLinks[slot].SpacerLineWidth); }
  // The width of the first link to toNode, 0 when there is none.
  float GetSpaceLineWidthToNode(const RoadPoint* toNode) const;
};

using RoadPointList = std::vector<std::shared_ptr<RoadPoint>>;

// Owns the points of one graph. The links point both ways, so the points keep
// each other alive; the map unties them when it goes.
class RoadMap {
 public:
  RoadMap() = default;
  explicit RoadMap(RoadPointList points) : points_(std::move(points)) {}
  RoadMap(RoadMap&&) = default;
  RoadMap& operator=(RoadMap&& o) noexcept {
    if (this != &o) {
      Untie();
      points_ = std::move(o.points_);
    }
    return *this;
  }
  RoadMap(const RoadMap&) = delete;
  RoadMap& operator=(const RoadMap&) = delete;
  ~RoadMap() { Untie(); }

  const RoadPointList& points() const { return points_; }
  RoadPointList& points() { return points_; }
  size_t size() const { return points_.size(); }
  RoadPoint* operator[](size_t i) const { return points_[i].get(); }

 private:
  void Untie() {
    for (auto& p : points_)
      if (p) p->RoadLinks.clear();
  }
  RoadPointList points_;
};

// Writes the points as a road-map resource (root array in the given order).
std::string WriteRoadMap(const RoadPointList& points);
// Reads a road-map resource. Link slots left empty (a one-way link over 50 m
// cut by an older conversion) are dropped with a warning naming the resource;
// a text that holds no array of road points throws engine::json::ConversionError.
RoadMap ReadRoadMap(std::string_view text, std::string_view resourceName);

// ---- authoring graph ----

class Node;

struct NodeLink {
  engine::Ref<Node> Link;
  float SpacerLineWidth = 0;
  static void Reflect(engine::reflect::FieldList<NodeLink>& l);
};

class Node : public engine::Behaviour {
 public:
  int LineCount = 1;
  float SpeedLimit = std::numeric_limits<float>::infinity();
  float DebugSize = 10;
  std::vector<engine::Ref<Node>> Links;  // an older layout; ProblemFixer turns it into NodeLinks
  std::vector<NodeLink> NodeLinks;

  float GetSpaceLineWidthToNode(const Node* toNode) const;
  std::vector<Node*> GetLinkedNodesList() const;
};

// A node graph without scene objects, as the road-map tool builds it from the
// city description: node i links to the nodes named by index.
struct GraphNode {
  struct Out {
    int to = -1;  // -1: a missing target
    float SpacerLineWidth = 0;
  };
  engine::Vector3 position{0};
  int LineCount = 1;
  float SpeedLimit = std::numeric_limits<float>::infinity();
  std::vector<Out> links;
};

class RoadMapPreprocessor {
 public:
  static constexpr float NodesMaxDistance = 50;

  // Drops links to nothing or to the node itself and adds the missing way back
  // of every one-way link, with its width.
  static void CureNodes(std::vector<GraphNode>& nodes);
  static void CureNodes(const std::vector<Node*>& nodes);
  // Road points of the nodes in creation order, the points cut into long edges last.
  static RoadMap BuildRoadPoints(const std::vector<GraphNode>& nodes);
  // The resource text; empty for no input.
  static std::string PrebuildRoadPoints(const std::vector<GraphNode>& nodes);
  static std::string PrebuildRoadPoints(const std::vector<Node*>& nodes);
  static std::vector<GraphNode> FromScene(const std::vector<Node*>& nodes);
  void Rebuild() {}
};

// ---- lane geometry and route choice ----

struct LaneSegment {
  engine::Vector3 start{0}, end{0};
};

class RoadGraphOps {
 public:
  static constexpr float LinePointUpShift = 0.5f;
  float RoadLineSize = 3;
  float SideWalkLineSize = 0.3f;

  LaneSegment CalcTargetPoint(const RoadPoint& from, const RoadPoint& to, int line) const;
  LaneSegment CalcTargetSidewalkPoint(const RoadPoint& from, const RoadPoint& to, int line) const;
  static engine::Vector3 LineNormal(const RoadPoint& normalPoint, const RoadPoint& oppositePoint, float& turnRadius);
  static engine::Vector3 CrossRoadShift(const RoadPoint& atPoint, const engine::Vector3& direction, float shift);
  static float CalculateSpacerLineWidth(const RoadPoint& a, const RoadPoint& b);
  // On reaching `to`: the next edge and lane. At a point without links the route stays.
  static void GetNextRoute(RoadPoint*& from, RoadPoint*& to, int& line, engine::Random& rng);
  // The target of the point's only link, or of a random one; the point itself when it has none.
  static RoadPoint* BestDestinationPoint(RoadPoint* point, engine::Random& rng);

 private:
  LaneSegment Lane(const RoadPoint& from, const RoadPoint& to, int line, float lineSize, float crossShift,
                   float lift) const;
};
