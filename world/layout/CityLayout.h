#pragma once
// The city laid out from its description: everything the scene's builder
// places and everything the road-map tool joins into graphs, as plain values.
// The same description (and so the same seed) gives the same lists, in the
// same order, on every machine: the generator draws from its own integer
// random sequence and walks the description in file order.
//
// Coordinates: points in the plane are (x, z) as Vector2; heights are world y.
//
// The street network, for the road and sidewalk graphs:
//  - `nodes` are the street ends and the points where two streets cross. A
//    node's `links` name, for every street segment that meets it, the segment
//    and the node at its other end, in the order north (+z), east (+x),
//    south, west. `Lanes()` of a node is the most lanes of its segments; a node
//    with three or more links is a crossing (traffic lights, crosswalks).
//  - `segments` join two nodes along one street: `a` at node `from`, `b` at
//    node `to`, with the street's lane count (both directions together, half
//    each way; an odd count gives the extra lane to from -> to), lane width,
//    the spacer line between the directions and the speed limit. The lane k
//    (0 = the innermost) of the direction from -> to lies at
//    `LaneOffset(k)` to the right of the centre line, of the other direction
//    as far to the left. A segment is `handMade` where it crosses a hand-made
//    area: its geometry is the scene's own, its graph is the city's.
//  - `blocks` are the land between streets. A block's `sidewalk` is its whole
//    raised surface; pedestrians walk the ring at `SidewalkWidth() / 2` inside
//    its edge (`WalkRing()`), and cross a street on the `crosswalks`, each of
//    which joins the walk rings of the two blocks on either side of the
//    segment it lies across, set back `CrosswalkSetback()` from its node.
// Then what the builder places: ground, beach and pad surfaces, curbs,
// buildings, props, water with its bed, and the named places.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Types.h"
#include "world/layout/CityDescription.h"

namespace city {

struct Rect {
  engine::Vector2 min{0, 0};
  engine::Vector2 max{0, 0};
  engine::Vector2 Center() const { return (min + max) * 0.5f; }
  engine::Vector2 Size() const { return max - min; }
  bool Contains(engine::Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  bool Overlaps(const Rect& o) const {
    return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
  }
  bool Empty() const { return max.x - min.x <= 1e-3f || max.y - min.y <= 1e-3f; }
  Rect Intersect(const Rect& o) const;
  Rect Grown(float by) const { return Rect{min - engine::Vector2(by, by), max + engine::Vector2(by, by)}; }
  bool operator==(const Rect&) const = default;
};

// The kinds of pieces; each is one mesh and one material in the built scene.
enum class Piece : std::uint8_t {
  Ground, Beach, Pad, Road, Crossing, Crosswalk, Sidewalk, Curb, Building, Wall, Prop, Water, Seabed
};
const char* PieceName(Piece p);

struct NodeLink {
  int segment = -1;
  int node = -1;  // the node at the segment's other end
  bool operator==(const NodeLink&) const = default;
};

struct Node {
  int id = -1;
  engine::Vector2 position{0, 0};
  std::vector<NodeLink> links;
  int lanes = 0;
  float width = 0;  // the widest street through it: the crossing's square
  bool handMade = false;
  int sector = -1;
  bool IsCrossing() const { return links.size() >= 3; }
  bool operator==(const Node&) const = default;
};

struct Segment {
  int id = -1;
  int street = -1;  // index into the description's streets
  int from = -1, to = -1;
  engine::Vector2 a{0, 0}, b{0, 0};
  int lanes = 0;
  float laneWidth = 0;
  float spacerLineWidth = 0;
  float speedLimit = 0;
  bool handMade = false;
  int sector = -1;
  float Width() const { return lanes * laneWidth + spacerLineWidth; }
  float Length() const;
  // Distance from the centre line of lane k (0 = innermost) of one direction.
  float LaneOffset(int k) const { return spacerLineWidth * 0.5f + laneWidth * (k + 0.5f); }
  bool operator==(const Segment&) const = default;
};

// A box in the world, upright.
struct Box {
  Piece piece = Piece::Ground;
  engine::Vector3 center{0, 0, 0};
  engine::Vector3 size{0, 0, 0};
  int sector = -1;
  std::string name;  // a landmark's name, a water area's; empty for plain pieces
  bool operator==(const Box&) const = default;
};

struct Block {
  int id = -1;
  Rect sidewalk;  // the raised surface between the street edges
  int district = -1;
  int sector = -1;
  bool handMade = false;
  bool operator==(const Block&) const = default;
};

struct Crosswalk {
  int segment = -1;
  int node = -1;   // the crossing it stands by
  Rect area;
  int blockLeft = -1, blockRight = -1;  // the blocks it joins (-1: none there)
  bool operator==(const Crosswalk&) const = default;
};

enum class PropKind : std::uint8_t { Bench, Bin, Hydrant, Crate };
const char* PropKindName(PropKind k);

struct Prop {
  PropKind kind = PropKind::Bench;
  engine::Vector3 position{0, 0, 0};  // the middle of its foot
  float yaw = 0;
  int sector = -1;
  bool operator==(const Prop&) const = default;
};

struct WaterArea {
  std::string name;
  Rect area;
  float surface = 0;
  float bed = 0;
  bool port = false;
  int sector = -1;
  bool operator==(const WaterArea&) const = default;
};

struct Place {
  std::string name;
  std::string kind;
  std::string group;
  engine::Vector3 position{0, 0, 0};
  float yaw = 0;
  int sector = -1;
  int district = -1;
  bool operator==(const Place&) const = default;
};

struct CityLayout {
  std::vector<Node> nodes;
  std::vector<Segment> segments;
  std::vector<Block> blocks;
  std::vector<Crosswalk> crosswalks;
  // Every box the builder places (ground, roads, crossings, crosswalks,
  // sidewalks, curbs, buildings, walls, pads, beaches, seabeds), in build order.
  std::vector<Box> boxes;
  std::vector<Prop> props;
  std::vector<WaterArea> water;
  std::vector<Place> places;

  float sidewalkWidth = 0;
  float curbHeight = 0;

  const Place* FindPlace(const std::string& name) const;
  std::vector<const Place*> PlacesOfKind(const std::string& kind) const;
  // The pedestrians' ring around a block, inside its sidewalk.
  Rect WalkRing(const Block& b) const { return b.sidewalk.Grown(-sidewalkWidth * 0.5f); }
  float SidewalkWidth() const { return sidewalkWidth; }
  static constexpr float CrosswalkSetback() { return 1.5f; }
  static constexpr float CrosswalkWidth() { return 4.0f; }
  bool operator==(const CityLayout&) const = default;
};

// The top of the raised pieces: roads and crossings stand this far above
// the ground, sidewalks the description's curb height.
inline constexpr float kRoadTop = 0.02f;
inline constexpr float kGroundTop = 0.0f;

// Lays the city out; throws a DataError naming the description's file for a
// street network it cannot lay (no street on the land, streets that overlap along their length).
CityLayout BuildLayout(const CityDescription& d);

}  // namespace city
