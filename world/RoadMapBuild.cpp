/*
 * Turns the city layout into a vehicle graph and a pedestrian graph, and those into resource
 * texts. Vehicle nodes keep the layout's indices and the street midpoints follow them; pedestrian
 * nodes come four to a block, with crosswalk links between rings. Links are indices into the same
 * vector, so the order of insertion matters. A street that breaks a rule throws before any graph
 * is returned, and both graphs are cured last, once their links are in.
 */
#include "world/RoadMapBuild.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "engine/math/Math.h"

using engine::Vector2;
using engine::Vector3;

namespace {

std::string Where(const city::Segment& s) {
  return "street segment " + std::to_string(s.id) + " (nodes " + std::to_string(s.from) + " to " +
         std::to_string(s.to) + ")";
}

// Half of both directions' lanes, rounded up and at least one: 3 lanes give 2, 0 give 1.
int LanesPerDirection(int lanes) { return std::max(1, (lanes + 1) / 2); }

}  // namespace

CityRoadGraphs BuildCityRoadGraphs(const city::CityLayout& layout, float roadLineSize, float sideWalkLineSize) {
  CityRoadGraphs g;
  const float y = city::kRoadTop;

  // ---- roads ----
  // A crossing or street end has the fewest lanes of its streets, so a lane
  // chosen there lies on every street leaving it; the node in the middle of
  // each street has the street's own lanes, where traffic spreads out.
  const size_t nodeCount = layout.nodes.size();
  // Sized up front so that layout node i is graph node i, and a segment's from and to serve
  // directly as link targets.
  g.vehicle.resize(nodeCount);
  for (size_t i = 0; i < nodeCount; ++i) {
    const city::Node& n = layout.nodes[i];
    GraphNode& out = g.vehicle[i];
    out.position = Vector3(n.position.x, y, n.position.y);
    // The largest int lets the first street win the minimum below; a node without streets is set
    // to 1 after the loop.
    out.LineCount = std::numeric_limits<int>::max();
    out.SpeedLimit = std::numeric_limits<float>::infinity();
    std::set<int> targets;
    for (const city::NodeLink& l : n.links) {
      if (l.segment < 0 || l.segment >= static_cast<int>(layout.segments.size()) || l.node < 0 ||
          l.node >= static_cast<int>(nodeCount))
        throw RoadMapError("node " + std::to_string(n.id) + " links to no street");
      const city::Segment& s = layout.segments[static_cast<size_t>(l.segment)];
      // The set refuses a second street to the same neighbour; a link back to the node itself is
      // refused too.
      if (l.node == static_cast<int>(i) || !targets.insert(l.node).second)
        throw RoadMapError(Where(s) + ": a duplicate link between nodes " + std::to_string(n.id) + " and " +
                           std::to_string(l.node));
      if (engine::math::Distance(n.position, layout.nodes[static_cast<size_t>(l.node)].position) < 0.01f)
        throw RoadMapError(Where(s) + ": its two nodes coincide");
      out.LineCount = std::min(out.LineCount, LanesPerDirection(s.lanes));
      // A limit of 0 or less counts as none and leaves the value infinite.
      if (s.speedLimit > 0) out.SpeedLimit = std::min(out.SpeedLimit, s.speedLimit);
    }
    if (n.links.empty()) out.LineCount = 1;
  }
  for (const city::Segment& s : layout.segments) {
    if (s.from < 0 || s.to < 0 || s.from >= static_cast<int>(nodeCount) || s.to >= static_cast<int>(nodeCount))
      throw RoadMapError(Where(s) + ": an end on no node");
    GraphNode mid;
    const Vector2 m = (layout.nodes[static_cast<size_t>(s.from)].position + layout.nodes[static_cast<size_t>(s.to)].position) * 0.5f;
    mid.position = Vector3(m.x, y, m.y);
    mid.LineCount = LanesPerDirection(s.lanes);
    if (s.speedLimit > 0) mid.SpeedLimit = s.speedLimit;
    // The segment's spacer is the full gap between directions, while a link stores each side's
    // share: 2 m becomes 1 m.
    const float w = s.spacerLineWidth * 0.5f;
    // The index the midpoint gets from the push below, taken before the vector grows.
    const int at = static_cast<int>(g.vehicle.size());
    mid.links = {{s.from, w}, {s.to, w}};
    g.vehicle.push_back(mid);
    g.vehicle[static_cast<size_t>(s.from)].links.push_back({at, w});
    g.vehicle[static_cast<size_t>(s.to)].links.push_back({at, w});

    // Lanes on their road: the outermost lane's middle, where traffic drives.
    const float outer = w + roadLineSize * (static_cast<float>(mid.LineCount) - 0.5f);
    // With 3 m lanes, 2 per direction and no spacer, outer is 3 * 1.5 = 4.5 m, so the road must be
    // about 9 m wide; 1 cm is allowed for rounding.
    if (outer > s.Width() * 0.5f + 0.01f)
      throw RoadMapError(Where(s) + ": its outer lane runs " + std::to_string(outer) +
                         " m from the centre line, off a " + std::to_string(s.Width()) + " m road");
    // Room on each half for the lanes' set-back at a crossing end.
    for (int end : {s.from, s.to}) {
      if (!layout.nodes[static_cast<size_t>(end)].IsCrossing()) continue;
      // Uses the crossing's own lane count, final since the node loop: 2 lanes of 3 m give 12 m,
      // so the street must be longer than 24 m.
      const float setback = 2 * roadLineSize * static_cast<float>(g.vehicle[static_cast<size_t>(end)].LineCount);
      if (s.Length() * 0.5f <= setback)
        throw RoadMapError(Where(s) + ": " + std::to_string(s.Length()) +
                           " m, too short for the lanes' set-back of " + std::to_string(setback) +
                           " m at its crossing");
    }
  }

  // ---- sidewalks ----
  // Ring corners: block b's are nodes 4b .. 4b+3 (south-west, south-east,
  // north-east, north-west).
  const float walkY = layout.curbHeight;
  for (const city::Block& b : layout.blocks) {
    const city::Rect r = layout.WalkRing(b);
    const Vector2 corners[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
    const int base = static_cast<int>(g.pedestrian.size());
    for (int k = 0; k < 4; ++k) {
      GraphNode n;
      n.position = Vector3(corners[k].x, walkY, corners[k].y);
      // Links to the next corner only, the fourth back to the first. The target may not exist yet,
      // which is fine for an index; CureNodes adds the opposite direction.
      n.links.push_back({base + (k + 1) % 4, 0});
      g.pedestrian.push_back(n);
    }
  }
  // Finds a block's corners by position, four per block, so it relies on the ring loop having
  // pushed them in block order. On a tie the lower corner wins.
  auto nearestCorner = [&](int block, Vector2 to) {
    int best = -1;
    float bestD = std::numeric_limits<float>::max();
    for (int k = 0; k < 4; ++k) {
      const GraphNode& n = g.pedestrian[static_cast<size_t>(block * 4 + k)];
      const float d = engine::math::Distance(Vector2(n.position.x, n.position.z), to);
      if (d < bestD) {
        bestD = d;
        best = block * 4 + k;
      }
    }
    return best;
  };
  for (const city::Crosswalk& c : layout.crosswalks) {
    // A crosswalk needs a different block on each side; others add no link.
    if (c.blockLeft < 0 || c.blockRight < 0 || c.blockLeft == c.blockRight) continue;
    const int a = nearestCorner(c.blockLeft, c.area.Center());
    const int b = nearestCorner(c.blockRight, c.area.Center());
    auto& links = g.pedestrian[static_cast<size_t>(a)].links;
    // Two crosswalks may pick the same pair of corners; the second adds nothing.
    if (std::none_of(links.begin(), links.end(), [&](const GraphNode::Out& l) { return l.to == b; }))
      links.push_back({b, 0});
  }
  (void)sideWalkLineSize;
  RoadMapPreprocessor::CureNodes(g.vehicle);
  RoadMapPreprocessor::CureNodes(g.pedestrian);
  return g;
}

// Uses the default lane sizes, so the checks above run with 3 m road lanes.
CityRoadMaps BuildCityRoadMaps(const city::CityLayout& layout) {
  const CityRoadGraphs g = BuildCityRoadGraphs(layout);
  return {RoadMapPreprocessor::PrebuildRoadPoints(g.vehicle), RoadMapPreprocessor::PrebuildRoadPoints(g.pedestrian)};
}
