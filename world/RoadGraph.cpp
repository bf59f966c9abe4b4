/*
 * Converts hand-placed road nodes into a graph of road points, saves and loads that graph, and
 * computes lanes and routes on it. On the authoring side, FromScene turns Node links into indexes,
 * Converter makes one point per linked node, and CutLongEdges splits edges that are too long
 * before the result is written as text. At run time ReadRoadMap restores the points, and
 * RoadGraphOps derives lane segments from pairs of neighbours and picks the next neighbour to head
 * for. Points refer to each other by shared pointer, and a link in one direction does not imply
 * the link back.
 */
#include "world/RoadGraph.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"

using engine::Vector3;
namespace math = engine::math;

namespace {
const Vector3 kUp(0, 1, 0);

// Gives a zero vector when the points coincide, instead of dividing by zero.
Vector3 Direction(const Vector3& from, const Vector3& to) {
  const Vector3 d = to - from;
  const float len = math::Magnitude(d);
  return len > 0 ? d / len : Vector3(0);
}
// Scales to unit length and keeps y, so the result is level only if the input was.
Vector3 Horizontal(const Vector3& v) {
  const float len = math::Magnitude(v);
  return len > 0 ? v / len : Vector3(0);
}
}  // namespace

// ---- runtime graph ----

float RoadPoint::GetSpaceLineWidthToNode(const RoadPoint* toNode) const {
  for (const RoadLink& l : RoadLinks)
    if (l.Link.get() == toNode) return static_cast<float>(l.SpacerLineWidth);
  return 0;
}

std::string WriteRoadMap(const RoadPointList& points) { return engine::json::Serialize(points); }

RoadMap ReadRoadMap(std::string_view text, std::string_view resourceName) {
  RoadMap map(engine::json::Deserialize<RoadPointList>(text));
  size_t dropped = 0;
  for (auto& p : map.points()) {
    // Null points are only skipped here, because erasing them would upset the running loop; they
    // are removed after it.
    if (!p) continue;
    const size_t before = p->RoadLinks.size();
    std::erase_if(p->RoadLinks, [](const RoadLink& l) { return !l.Link; });
    dropped += before - p->RoadLinks.size();
    // The values are floats widened for the text: narrowed back, the largest
    // float ("no speed limit") and every position read back exactly.
    auto narrow = [](double& v) { v = static_cast<double>(static_cast<float>(v)); };
    narrow(p->Point.x);
    narrow(p->Point.y);
    narrow(p->Point.z);
    narrow(p->SpeedLimit);
    for (RoadLink& l : p->RoadLinks) narrow(l.SpacerLineWidth);
    // A NaN position would poison every lane computed from it.
    if (!std::isfinite(p->Point.x) || !std::isfinite(p->Point.y) || !std::isfinite(p->Point.z))
      throw engine::json::ConversionError(std::string(resourceName) + ": a road point has no finite position");
  }
  std::erase_if(map.points(), [](const auto& p) { return !p; });
  if (dropped > 0)
    engine::log::Warning("{}: {} empty road link slot(s) dropped (a one-way link cut into pieces)", resourceName,
                         dropped);
  return map;
}

// ---- authoring graph ----

void NodeLink::Reflect(engine::reflect::FieldList<NodeLink>& l) {
  l.Field("Link", &NodeLink::Link);
  l.Field("SpacerLineWidth", &NodeLink::SpacerLineWidth);
}

ENGINE_REFLECT(Node, engine::Behaviour) {
  t.Field("LineCount", &Node::LineCount);
  t.Field("SpeedLimit", &Node::SpeedLimit);
  t.Field("DebugSize", &Node::DebugSize);
  t.Field("Links", &Node::Links);
  t.Field("NodeLinks", &Node::NodeLinks);
}

// Zero can mean a link with no spacer or no link at all.
float Node::GetSpaceLineWidthToNode(const Node* toNode) const {
  for (const NodeLink& l : NodeLinks)
    if (l.Link.Get() == toNode) return l.SpacerLineWidth;
  return 0;
}

// Entries match NodeLinks by index, so a link whose node is gone appears as null.
std::vector<Node*> Node::GetLinkedNodesList() const {
  std::vector<Node*> out;
  out.reserve(NodeLinks.size());
  for (const NodeLink& l : NodeLinks) out.push_back(l.Link.Get());
  return out;
}

// ---- conversion ----

void RoadMapPreprocessor::CureNodes(std::vector<GraphNode>& nodes) {
  // Makes links mutual. The first pass drops links to the node itself or out of range, so the
  // second can index by target unchecked. The second adds each missing link back with the same
  // width: if 0 links to 1 with width 2 and 1 has no link to 0, 1 gains a link to 0 with width 2.
  const int count = static_cast<int>(nodes.size());
  for (int i = 0; i < count; ++i) {
    auto& links = nodes[static_cast<size_t>(i)].links;
    std::erase_if(links, [&](const GraphNode::Out& l) { return l.to < 0 || l.to >= count || l.to == i; });
  }
  for (int i = 0; i < count; ++i) {
    for (size_t k = 0; k < nodes[static_cast<size_t>(i)].links.size(); ++k) {
      const GraphNode::Out l = nodes[static_cast<size_t>(i)].links[k];
      auto& back = nodes[static_cast<size_t>(l.to)].links;
      if (std::none_of(back.begin(), back.end(), [&](const GraphNode::Out& b) { return b.to == i; }))
        back.push_back({i, l.SpacerLineWidth});
    }
  }
}

// The same cure on scene nodes, changed in place. A target outside the list still gains its link
// back, but its own links are not cleaned.
void RoadMapPreprocessor::CureNodes(const std::vector<Node*>& nodes) {
  for (Node* node : nodes) {
    if (!node) continue;
    std::erase_if(node->NodeLinks, [&](const NodeLink& l) { return !l.Link.Get() || l.Link.Get() == node; });
  }
  for (Node* node : nodes) {
    if (!node) continue;
    for (size_t k = 0; k < node->NodeLinks.size(); ++k) {
      const NodeLink l = node->NodeLinks[k];
      // Cannot be null, since the first pass erased the empty links of this node.
      Node* target = l.Link.Get();
      auto& back = target->NodeLinks;
      if (std::none_of(back.begin(), back.end(), [&](const NodeLink& b) { return b.Link.Get() == node; }))
        back.push_back({node, l.SpacerLineWidth});
    }
  }
}

// Keeps one output entry per input slot, so indexes match the list; a null node becomes an entry
// without links.
std::vector<GraphNode> RoadMapPreprocessor::FromScene(const std::vector<Node*>& nodes) {
  std::unordered_map<const Node*, int> index;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i]) index.emplace(nodes[i], static_cast<int>(i));
  std::vector<GraphNode> out(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node* n = nodes[i];
    if (!n) continue;
    out[i].position = n->transform()->position();
    out[i].LineCount = n->LineCount;
    out[i].SpeedLimit = n->SpeedLimit;
    for (const NodeLink& l : n->NodeLinks) {
      auto it = index.find(l.Link.Get());
      // A link to nothing, or to a node outside the list, becomes -1. CureNodes drops such links,
      // and Converter leaves their slots empty.
      out[i].links.push_back({it == index.end() ? -1 : it->second, l.SpacerLineWidth});
    }
  }
  return out;
}

namespace {

// State of one conversion. A target index must be negative or lie within nodes, as only the lower
// bound is checked.
struct Converter {
  const std::vector<GraphNode>& nodes;
  std::vector<char> visited;
  std::vector<std::shared_ptr<RoadPoint>> pointOf;  // by node index
  RoadPointList created;                          // creation order

  // With several links to the same target, the first one's width is used for all of them.
  static float WidthTo(const GraphNode& n, int target) {
    for (const auto& l : n.links)
      if (l.to == target) return l.SpacerLineWidth;
    return 0;
  }

  // The node walk, iterative so that a long chain does not deepen the stack:
  // a node's point is made before its targets', and its slots are filled
  // after each target's walk, as a recursive walk would.
  void Walk(int start) {
    struct Frame {
      int node;
      size_t next;
    };
    std::vector<Frame> stack;
    auto enter = [&](int i) -> bool {
      const GraphNode& n = nodes[static_cast<size_t>(i)];
      // A node without links gets no point, and links to it stay empty.
      if (visited[static_cast<size_t>(i)] || n.links.empty()) return false;
      visited[static_cast<size_t>(i)] = 1;
      auto rp = std::make_shared<RoadPoint>();
      rp->SetPosition(n.position);
      rp->LineCount = n.LineCount;
      // JSON has no number for infinity or NaN, so such limits are replaced before they can be
      // written.
      rp->SpeedLimit = std::isfinite(n.SpeedLimit) ? n.SpeedLimit : RoadPoint::NoSpeedLimit;
      rp->RoadLinks.resize(n.links.size());
      // Recorded before the targets are walked, so a cycle finds this point: with 0 and 1 linked
      // both ways, 1 fills its slot with 0 while 0 is still on the stack.
      pointOf[static_cast<size_t>(i)] = rp;
      created.push_back(rp);
      stack.push_back({i, 0});
      return true;
    };
    enter(start);
    while (!stack.empty()) {
      Frame& f = stack.back();
      const GraphNode& n = nodes[static_cast<size_t>(f.node)];
      if (f.next == n.links.size()) {
        stack.pop_back();
        continue;
      }
      // A successful enter pushes onto the stack and may move its frames, so f must not be used
      // afterwards; the loop restarts and fetches the top anew.
      const int target = n.links[f.next].to;
      // Walk the target first; come back to fill this slot.
      if (target >= 0 && !visited[static_cast<size_t>(target)] && enter(target)) continue;
      RoadPoint& rp = *pointOf[static_cast<size_t>(f.node)];
      // A slot whose target has no point stays empty instead of being removed, which keeps the
      // slots in step with n.links.
      if (target >= 0 && pointOf[static_cast<size_t>(target)])
        rp.RoadLinks[f.next] = RoadLink{pointOf[static_cast<size_t>(target)], WidthTo(n, target)};
      ++f.next;
    }
  }
};

// Replaces each long edge from self with a chain of evenly spaced points, linked in both
// directions. The new points go into a separate list, so the caller's list does not change while
// it is being walked. An edge to a visited point is skipped, having been judged from that end.
void CutLongEdges(const std::shared_ptr<RoadPoint>& self, std::unordered_set<const RoadPoint*>& visited,
                  RoadPointList& cut) {
  RoadPoint& rp = *self;
  visited.insert(&rp);
  for (size_t i = 0; i < rp.RoadLinks.size(); ++i) {
    // A copy of the pointer, since the slot it comes from is overwritten below.
    std::shared_ptr<RoadPoint> t = rp.RoadLinks[i].Link;
    if (!t || visited.count(t.get())) continue;
    const float d = math::Distance(rp.Position(), t->Position());
    if (d <= RoadMapPreprocessor::NodesMaxDistance) continue;
    // The length is above the maximum, so n is at least 1 and previous is set after the loop. An
    // edge 2.5 times the maximum gets 2 points and 3 pieces of about 0.83 times the maximum; the
    // pieces always come out shorter than the limit.
    const int n = static_cast<int>(d / RoadMapPreprocessor::NodesMaxDistance);
    const float spacing = d / static_cast<float>(n + 1);
    // Has to be read before the links are redirected, because the widths are looked up by the
    // neighbour's address.
    const float w = (t->GetSpaceLineWidthToNode(&rp) + rp.GetSpaceLineWidthToNode(t.get())) * 0.5f;
    const Vector3 dir = Direction(rp.Position(), t->Position());
    std::shared_ptr<RoadPoint> previous;
    for (int k = 1; k <= n; ++k) {
      auto p = std::make_shared<RoadPoint>();
      p->SetPosition(rp.Position() + dir * (spacing * static_cast<float>(k)));
      p->LineCount = rp.LineCount;
      p->RoadLinks.resize(2);
      // In each new point, slot 0 leads back towards self and slot 1 on towards t.
      if (previous) {
        p->RoadLinks[0] = RoadLink{previous, w};
        previous->RoadLinks[1] = RoadLink{p, w};
      } else {
        p->RoadLinks[0] = RoadLink{self, w};
        rp.RoadLinks[i] = RoadLink{p, w};
      }
      // Counted as visited, so that t's own pass skips its link into the chain.
      visited.insert(p.get());
      cut.push_back(p);
      previous = p;
    }
    // Points t's first link to self at the end of the chain instead; without this the way back
    // would still be one long edge.
    for (RoadLink& back : t->RoadLinks)
      if (back.Link.get() == &rp) {
        back = RoadLink{previous, w};
        break;
      }
    previous->RoadLinks[1] = RoadLink{t, w};
  }
}

}  // namespace

RoadMap RoadMapPreprocessor::BuildRoadPoints(const std::vector<GraphNode>& nodes) {
  // The braces follow the member order of Converter: nodes, visited, pointOf, created.
  Converter c{nodes, std::vector<char>(nodes.size(), 0), RoadPointList(nodes.size()), {}};
  // Starting from each node reaches separate parts of the network too; a node already walked
  // returns at once.
  for (size_t i = 0; i < nodes.size(); ++i) c.Walk(static_cast<int>(i));
  RoadMap map(std::move(c.created));
  std::unordered_set<const RoadPoint*> visited;
  RoadPointList cut;
  // Fixed before cutting, as only the converted points need a pass; the inserted ones are appended
  // afterwards.
  const size_t made = map.size();
  for (size_t i = 0; i < made; ++i) CutLongEdges(map.points()[i], visited, cut);
  for (auto& p : cut) map.points().push_back(std::move(p));
  return map;
}

std::string RoadMapPreprocessor::PrebuildRoadPoints(const std::vector<GraphNode>& nodes) {
  // No nodes give an empty string, not the text of an empty list.
  if (nodes.empty()) return {};
  RoadMap map = BuildRoadPoints(nodes);
  return WriteRoadMap(map.points());
}

std::string RoadMapPreprocessor::PrebuildRoadPoints(const std::vector<Node*>& nodes) {
  return PrebuildRoadPoints(FromScene(nodes));
}

// ---- lane geometry ----

Vector3 RoadGraphOps::CrossRoadShift(const RoadPoint& atPoint, const Vector3& direction, float shift) {
  // Only a point with three or more links counts as a crossing and moves the lane's end, in
  // proportion to its line count.
  if (atPoint.RoadLinks.size() <= 2) return Vector3(0);
  return direction * shift * static_cast<float>(atPoint.LineCount);
}

// Sideways direction at p for a lane between q and p. At a point with two links it follows the
// bisector of the bend, so that the segments on both sides meet. The factor in turnRadius
// stretches the offset on sharp bends: a straight road gives 0, raised to 1, a right angle about
// 1.41.
Vector3 RoadGraphOps::LineNormal(const RoadPoint& p, const RoadPoint& q, float& turnRadius) {
  if (p.RoadLinks.size() == 2 && p.RoadLinks[0].Link && p.RoadLinks[1].Link) {
    const RoadPoint& o = p.RoadLinks[0].Link.get() == &q ? *p.RoadLinks[1].Link : *p.RoadLinks[0].Link;
    const Vector3 a = Direction(q.Position(), p.Position());
    const Vector3 b = Direction(p.Position(), o.Position());
    turnRadius = std::max(1.0f, math::Magnitude(a - b));
    return Horizontal(math::Cross(Horizontal(a + b), kUp));
  }
  turnRadius = 1;
  return math::Cross(Direction(q.Position(), p.Position()), kUp);
}

// Averages the widths stored in the two directions, or takes the one that exists.
float RoadGraphOps::CalculateSpacerLineWidth(const RoadPoint& a, const RoadPoint& b) {
  const RoadLink* ab = nullptr;
  const RoadLink* ba = nullptr;
  for (const RoadLink& l : a.RoadLinks)
    if (l.Link.get() == &b) {
      ab = &l;
      break;
    }
  for (const RoadLink& l : b.RoadLinks)
    if (l.Link.get() == &a) {
      ba = &l;
      break;
    }
  if (ab && ba) return static_cast<float>(ab->SpacerLineWidth + ba->SpacerLineWidth) * 0.5f;
  if (ab) return static_cast<float>(ab->SpacerLineWidth);
  if (ba) return static_cast<float>(ba->SpacerLineWidth);
  return 0;
}

// Both normals are taken looking towards their own point, so nFrom opposes nTo on a straight road.
// Adding one offset and subtracting the other therefore puts both ends on the same side: for
// travel along +z the lane lies towards +x, and for travel the other way towards -x.
LaneSegment RoadGraphOps::Lane(const RoadPoint& from, const RoadPoint& to, int line, float lineSize,
                               float crossShift, float lift) const {
  const Vector3 d = Direction(from.Position(), to.Position());
  const Vector3 sTo = CrossRoadShift(to, d, crossShift);
  const Vector3 sFrom = CrossRoadShift(from, d, crossShift);
  float rTo = 1, rFrom = 1;
  const Vector3 nTo = LineNormal(to, from, rTo);
  const Vector3 nFrom = LineNormal(from, to, rFrom);
  const float w = CalculateSpacerLineWidth(from, to);
  const float lane = static_cast<float>(line) - 0.5f;
  const Vector3 oTo = nTo * (lineSize * lane * rTo) + nTo * w;
  const Vector3 oFrom = nFrom * (lineSize * lane * rFrom) + nFrom * w;
  const Vector3 up(0, lift, 0);
  // The crossing shifts point inwards at both ends, shortening the segment so that it stops before
  // the junction.
  return {from.Position() + sFrom + oFrom + up, to.Position() - sTo - oTo + up};
}

LaneSegment RoadGraphOps::CalcTargetPoint(const RoadPoint& from, const RoadPoint& to, int line) const {
  // At a crossing with a line count of 2, the end is pulled back by four line sizes.
  return Lane(from, to, line, RoadLineSize, 2 * RoadLineSize, LinePointUpShift);
}

LaneSegment RoadGraphOps::CalcTargetSidewalkPoint(const RoadPoint& from, const RoadPoint& to, int line) const {
  return Lane(from, to, line, SideWalkLineSize, SideWalkLineSize, 0);
}

// ---- route choice ----

void RoadGraphOps::GetNextRoute(RoadPoint*& from, RoadPoint*& to, int& line, engine::Random& rng) {
  if (!to || to->RoadLinks.empty()) return;  // nowhere to go on: the route stays
  const int count = static_cast<int>(to->RoadLinks.size());
  int pick = rng.Range(0, count);
  // Avoids turning back by taking the following slot. With a single link the remainder leads to
  // the same slot again, so a dead end does turn back.
  if (to->RoadLinks[static_cast<size_t>(pick)].Link.get() == from) pick = (pick + 1) % count;
  RoadPoint* next = to->RoadLinks[static_cast<size_t>(pick)].Link.get();
  if (!next) return;
  RoadPoint* reached = to;
  from = reached;
  to = next;
  if (next->LineCount <= reached->LineCount && reached->RoadLinks.size() == 2)
    line = std::clamp(line, 1, std::max(1, next->LineCount));
  else
    line = rng.Range(1, std::max(1, next->LineCount) + 1);
}

// Picks a random neighbour. A point without links is returned unchanged, and a single link is
// followed without drawing from rng.
RoadPoint* RoadGraphOps::BestDestinationPoint(RoadPoint* point, engine::Random& rng) {
  if (!point || point->RoadLinks.empty()) return point;
  if (point->RoadLinks.size() == 1) return point->RoadLinks[0].Link.get();
  const int pick = rng.Range(0, static_cast<int>(point->RoadLinks.size()));
  return point->RoadLinks[static_cast<size_t>(pick)].Link.get();
}
