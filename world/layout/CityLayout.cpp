/*
 * Turns a CityDescription into a CityLayout: a street graph, blocks, boxes for the scene,
 * crosswalks, props, water areas and places. BuildLayout makes one Generator, and its Run calls
 * the steps in a fixed order, with later steps reading the nodes, segments, blocks and crosswalks
 * that earlier ones left in the shared out_. Shapes are axis-aligned rectangles in the plane,
 * where a Vector2's y holds world z, cut against each other by Subtract. Buildings and Props draw
 * from one random sequence, so the same description gives the same layout, and one extra draw
 * changes what follows it.
 */
#include "world/layout/CityLayout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace city {

Rect Rect::Intersect(const Rect& o) const {
  Rect r{engine::Vector2(std::max(min.x, o.min.x), std::max(min.y, o.min.y)),
         engine::Vector2(std::min(max.x, o.max.x), std::min(max.y, o.max.y))};
  // Rectangles that don't meet would get a max below their min. Pulling max up leaves zero size
  // instead: x spans 0..2 and 5..6 give min 5, max 2, which becomes 5..5.
  if (r.max.x < r.min.x) r.max.x = r.min.x;
  if (r.max.y < r.min.y) r.max.y = r.min.y;
  return r;
}

float Segment::Length() const { return std::hypot(b.x - a.x, b.y - a.y); }

const char* PieceName(Piece p) {
  switch (p) {
    case Piece::Ground: return "Ground";
    case Piece::Beach: return "Beach";
    case Piece::Pad: return "Pad";
    case Piece::Road: return "Road";
    case Piece::Crossing: return "Crossing";
    case Piece::Crosswalk: return "Crosswalk";
    case Piece::Sidewalk: return "Sidewalk";
    case Piece::Curb: return "Curb";
    case Piece::Building: return "Building";
    case Piece::Wall: return "Wall";
    case Piece::Prop: return "Prop";
    case Piece::Water: return "Water";
    case Piece::Seabed: return "Seabed";
  }
  // Reached only by a value outside the cases above. With no default in the switch, a compiler can
  // warn when a new Piece has no name.
  return "?";
}

const char* PropKindName(PropKind k) {
  switch (k) {
    case PropKind::Bench: return "Bench";
    case PropKind::Bin: return "Bin";
    case PropKind::Hydrant: return "Hydrant";
    case PropKind::Crate: return "Crate";
  }
  return "?";
}

// On duplicate names the first in places wins. The pointer leads into the places vector, so it
// lasts only while that vector is neither changed nor destroyed.
const Place* CityLayout::FindPlace(const std::string& name) const {
  for (const Place& p : places)
    if (p.name == name) return &p;
  return nullptr;
}

// Keeps the order of places. The pointers have the same lifetime limit as the one from FindPlace.
std::vector<const Place*> CityLayout::PlacesOfKind(const std::string& kind) const {
  std::vector<const Place*> out;
  for (const Place& p : places)
    if (p.kind == kind) out.push_back(&p);
  return out;
}

namespace {

using engine::Vector2;
using engine::Vector3;

// The generator's own random sequence (SplitMix64): the same numbers on every
// machine and library, unlike the standard distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    // The sum and the products below are meant to wrap around, which unsigned 64-bit arithmetic
    // guarantees.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // In [0, 1), from the top 24 bits: exact in a float.
  float Unit() { return static_cast<float>(Next() >> 40) / 16777216.0f; }
  // Takes one number from the sequence even when lo equals hi, so the count of draws doesn't
  // depend on the data.
  float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
  // n must be above 0, since zero would be a division by zero.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

Rect RectOf(const Area& a) { return Rect{a.Min, a.Max}; }

// What is left of r once the hole is cut out: up to four pieces.
void Subtract(const Rect& r, const Rect& hole, std::vector<Rect>& out) {
  if (!r.Overlaps(hole)) {
    out.push_back(r);
    return;
  }
  // Clipping the hole to r first keeps the pieces from reaching outside r when the hole sticks
  // out.
  const Rect h = r.Intersect(hole);
  auto keep = [&out](Rect p) {
    if (!p.Empty()) out.push_back(p);
  };
  // West and east take r's full height, south and north only the hole's width, so the pieces never
  // overlap. For r 0..10 on both axes and a hole x 4..6, z 4..12, this leaves west x 0..4, east x
  // 6..10 and south x 4..6, z 0..4; the north strip has no height and is dropped.
  keep(Rect{r.min, Vector2(h.min.x, r.max.y)});                           // west
  keep(Rect{Vector2(h.max.x, r.min.y), r.max});                           // east
  keep(Rect{Vector2(h.min.x, r.min.y), Vector2(h.max.x, h.min.y)});       // south
  keep(Rect{Vector2(h.min.x, h.max.y), Vector2(h.max.x, r.max.y)});       // north
}

// Each hole is cut from what the holes before it left, so holes may overlap each other. If they
// cover everything the result is an empty list.
std::vector<Rect> SubtractAll(std::vector<Rect> pieces, const std::vector<Rect>& holes) {
  for (const Rect& hole : holes) {
    std::vector<Rect> next;
    for (const Rect& p : pieces) Subtract(p, hole, next);
    pieces = std::move(next);
  }
  return pieces;
}

// Works for one Run only, since Run moves the result out. It keeps a reference to the description,
// which must outlive it.
class Generator {
 public:
  explicit Generator(const CityDescription& d) : d_(d), rng_(static_cast<std::uint64_t>(d.Seed)) {
    // The rectangles keep the order of the description's lists. Ground and Water rely on this when
    // they use one index for both the rectangle and its name or depth.
    for (const Area& a : d.HandMade) handMade_.push_back(RectOf(a));
    for (const Area& a : d.PortBasins) basins_.push_back(RectOf(a));
    for (const Area& a : d.Beaches) beaches_.push_back(RectOf(a));
    land_ = RectOf(d.Land);
    out_.sidewalkWidth = d.SidewalkWidth;
    out_.curbHeight = d.CurbHeight;
  }

  // Streets must come before Roads, which walks the nodes and segments. Blocks must come before
  // Roads, Sidewalks, Buildings and Props, and Roads before Props, which keeps clear of the
  // crosswalks. Swapping Buildings and Props would change the random numbers each gets.
  CityLayout Run() {
    Streets();
    Blocks();
    Ground();
    Roads();
    Sidewalks();
    Landmarks();
    Buildings();
    Props();
    Water();
    Places();
    return std::move(out_);
  }

 private:
  // Reports through a ReadContext so that a layout error names file and key like a reading error.
  // A description without an asset path is reported under kFile. The noreturn mark relies on
  // c.Fail not returning.
  [[noreturn]] void Fail(const std::string& key, const std::string& what) const {
    engine::reflect::ReadContext c;
    c.file = d_.assetPath().empty() ? std::string(CityDescription::kFile) : d_.assetPath();
    c.field = key;
    c.Fail(what);
  }
  int Sector(Vector2 p) const { return d_.SectorOf(p); }
  // Gives an index into d_.Districts, or -1 for a sector that no district lists.
  int DistrictOf(int sector) const {
    for (size_t i = 0; i < d_.Districts.size(); ++i)
      for (int s : d_.Districts[i].Sectors)
        if (s == sector) return static_cast<int>(i);
    return -1;
  }
  bool InHandMade(Vector2 p) const {
    for (const Rect& r : handMade_)
      if (r.Contains(p)) return true;
    return false;
  }
  // Any overlap counts here, while InHandMade asks only about a single point.
  bool TouchesHandMade(const Rect& q) const {
    for (const Rect& r : handMade_)
      if (r.Overlaps(q)) return true;
    return false;
  }
  // The pieces of a rectangle outside the hand-made areas, each cut at the sector lines.
  std::vector<Rect> Generated(const Rect& r, bool bySector) const {
    std::vector<Rect> pieces = SubtractAll({r}, handMade_);
    // Roads and crossings ask for whole pieces, so one of their boxes may span several sectors and
    // is filed under the sector of its centre.
    if (!bySector) return pieces;
    std::vector<Rect> cut;
    const Vector2 s = d_.StartPoint();
    for (const Rect& p : pieces) {
      // Sector columns and rows the piece reaches, clamped so that parts off the grid are dropped.
      // With 100-wide sectors, a piece from 150 to 320 past the start gives columns 1 to 3, cut as
      // 150..200, 200..300 and 300..320. A max exactly on a line also names the next column, where
      // the cut has no width and is skipped.
      const int x0 = std::max(0, static_cast<int>(std::floor((p.min.x - s.x) / d_.SectorSize)));
      const int x1 = std::min(d_.SectorLineCount - 1, static_cast<int>(std::floor((p.max.x - s.x) / d_.SectorSize)));
      const int z0 = std::max(0, static_cast<int>(std::floor((p.min.y - s.y) / d_.SectorSize)));
      const int z1 = std::min(d_.SectorLineCount - 1, static_cast<int>(std::floor((p.max.y - s.y) / d_.SectorSize)));
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
          const Rect cell{Vector2(s.x + x * d_.SectorSize, s.y + z * d_.SectorSize),
                          Vector2(s.x + (x + 1) * d_.SectorSize, s.y + (z + 1) * d_.SectorSize)};
          const Rect q = p.Intersect(cell);
          if (!q.Empty()) cut.push_back(q);
        }
    }
    return cut;
  }
  // The rectangle gives the x and z extent, bottom and top the heights. The box is stored as
  // centre and full size.
  void AddBox(Piece piece, const Rect& r, float bottom, float top, std::string name = {}) {
    Box b;
    b.piece = piece;
    const Vector2 c = r.Center(), s = r.Size();
    b.center = Vector3(c.x, (bottom + top) * 0.5f, c.y);
    b.size = Vector3(s.x, top - bottom, s.y);
    b.sector = Sector(c);
    b.name = std::move(name);
    out_.boxes.push_back(std::move(b));
  }

  // Nodes at street ends and crossings, segments between them along each street.
  void Streets() {
    const auto& streets = d_.Streets;
    // Checks each pair of streets once and blames the later one. Only streets in the same
    // direction on exactly the same line can clash.
    for (size_t i = 0; i < streets.size(); ++i)
      for (size_t j = 0; j < i; ++j) {
        const Street &a = streets[i], &b = streets[j];
        const bool aAlongZ = a.From.x == a.To.x, bAlongZ = b.From.x == b.To.x;
        if (aAlongZ != bAlongZ) continue;
        const bool sameLine = aAlongZ ? a.From.x == b.From.x : a.From.y == b.From.y;
        if (!sameLine) continue;
        auto span = [aAlongZ](const Street& s) {
          const float p = aAlongZ ? s.From.y : s.From.x, q = aAlongZ ? s.To.y : s.To.x;
          return std::pair(std::min(p, q), std::max(p, q));
        };
        const auto [a0, a1] = span(a);
        const auto [b0, b1] = span(b);
        // Strict comparison lets two streets meet end to end: 0..50 and 50..100 pass, 0..50 and
        // 40..100 fail.
        if (a0 < b1 && b0 < a1)
          Fail("Streets[" + std::to_string(i) + "]", "runs along \"" + b.Name + "\" on the same line (streets overlap)");
      }

    std::map<std::pair<float, float>, int> byPosition;
    auto node = [&](Vector2 p) {
      // The candidate id is the next free index, so a node's id is also its place in out_.nodes. A
      // position seen before returns the existing id, which is how crossing streets share a node.
      // The key compares floats exactly.
      auto [it, added] = byPosition.emplace(std::pair(p.x, p.y), static_cast<int>(out_.nodes.size()));
      if (added) {
        Node n;
        n.id = it->second;
        n.position = p;
        n.handMade = InHandMade(p);
        n.sector = Sector(p);
        out_.nodes.push_back(n);
      }
      return it->second;
    };
    for (size_t i = 0; i < streets.size(); ++i) {
      const Street& s = streets[i];
      const bool alongZ = s.From.x == s.To.x;
      // Unit vector from From to To; the two must differ, or this divides by zero.
      const Vector2 dir = (s.To - s.From) / std::hypot(s.To.x - s.From.x, s.To.y - s.From.y);
      // Distances from From at which the street gets a node, starting with its two ends.
      std::vector<float> at{0, std::hypot(s.To.x - s.From.x, s.To.y - s.From.y)};
      for (size_t j = 0; j < streets.size(); ++j) {
        const Street& o = streets[j];
        if ((o.From.x == o.To.x) == alongZ) continue;
        // The crossing point: this street's fixed coordinate and the other's.
        const Vector2 p = alongZ ? Vector2(s.From.x, o.From.y) : Vector2(o.From.x, s.From.y);
        // The ends count as inside, so a street that stops on another still joins it.
        auto within = [](float v, float a, float b) { return v >= std::min(a, b) && v <= std::max(a, b); };
        const bool onThis = alongZ ? within(p.y, s.From.y, s.To.y) : within(p.x, s.From.x, s.To.x);
        const bool onOther = alongZ ? within(p.x, o.From.x, o.To.x) : within(p.y, o.From.y, o.To.y);
        // Multiplying by dir turns the coordinate into a distance along the street even when it
        // runs downwards: from z 160 towards -690, a crossing at z 100 gives (100 - 160) * -1 =
        // 60.
        if (onThis && onOther) at.push_back(alongZ ? (p.y - s.From.y) * dir.y : (p.x - s.From.x) * dir.x);
      }
      std::sort(at.begin(), at.end());
      // A crossing that falls on a street's end would otherwise give a segment of no length.
      at.erase(std::unique(at.begin(), at.end()), at.end());
      int prev = -1;
      Vector2 prevPos{};
      for (float t : at) {
        Vector2 p = s.From + dir * t;
        if (alongZ) p.x = s.From.x; else p.y = s.From.y;  // exact on the line
        const int n = node(p);
        // The first node only starts the street; every later one closes a segment back to the node
        // before it.
        if (prev >= 0) {
          Segment g;
          g.id = static_cast<int>(out_.segments.size());
          g.street = static_cast<int>(i);
          g.from = prev;
          g.to = n;
          g.a = prevPos;
          g.b = p;
          g.lanes = s.Lanes;
          g.laneWidth = s.LaneWidth;
          g.spacerLineWidth = s.SpacerLineWidth;
          g.speedLimit = s.SpeedLimit;
          // The midpoint alone decides whether a segment is hand-made and which sector it belongs
          // to, even if it reaches further.
          g.handMade = InHandMade((prevPos + p) * 0.5f);
          g.sector = Sector((prevPos + p) * 0.5f);
          out_.segments.push_back(g);
        }
        prev = n;
        prevPos = p;
      }
    }
    // Runs once all segments exist, so that each node learns of every segment at it and takes the
    // widest one's width, which sizes the crossing square in Roads.
    for (const Segment& g : out_.segments) {
      for (int end = 0; end < 2; ++end) {
        Node& n = out_.nodes[end == 0 ? g.from : g.to];
        n.links.push_back(NodeLink{g.id, end == 0 ? g.to : g.from});
        n.lanes = std::max(n.lanes, g.lanes);
        n.width = std::max(n.width, g.Width());
      }
    }
    // Links in compass order: north, east, south, west.
    for (Node& n : out_.nodes) {
      // North is +z and east is +x. A neighbour at offset (0, 50) ranks 0 and one at (-50, 0)
      // ranks 3.
      auto rank = [&](const NodeLink& l) {
        const Vector2 d = out_.nodes[l.node].position - n.position;
        if (std::abs(d.x) < std::abs(d.y)) return d.y > 0 ? 0 : 2;
        return d.x > 0 ? 1 : 3;
      };
      std::stable_sort(n.links.begin(), n.links.end(),
                       [&](const NodeLink& a, const NodeLink& b) { return rank(a) < rank(b); });
    }
  }

  // Land between the street lines, each cell inside its streets' edges.
  void Blocks() {
    std::vector<float> xs{land_.min.x, land_.max.x}, zs{land_.min.y, land_.max.y};
    // A street along z adds its x to xs, one along x adds its z to zs. The line splits the land
    // over its whole extent, even past the street's ends, where halfWidth gives 0.
    for (const Street& s : d_.Streets) (s.From.x == s.To.x ? xs : zs).push_back(s.From.x == s.To.x ? s.From.x : s.From.y);
    auto tidy = [this](std::vector<float>& v, float lo, float hi) {
      std::sort(v.begin(), v.end());
      v.erase(std::unique(v.begin(), v.end()), v.end());
      v.erase(std::remove_if(v.begin(), v.end(), [&](float x) { return x < lo || x > hi; }), v.end());
      (void)this;
    };
    tidy(xs, land_.min.x, land_.max.x);
    tidy(zs, land_.min.y, land_.max.y);
    // Half the width of the street lying on a line across [lo, hi] of the other axis, 0 for none.
    auto halfWidth = [this](bool alongZ, float line, float lo, float hi) {
      float w = 0;
      for (const Street& s : d_.Streets) {
        if ((s.From.x == s.To.x) != alongZ) continue;
        const float at = alongZ ? s.From.x : s.From.y;
        const float a = alongZ ? s.From.y : s.From.x, b = alongZ ? s.To.y : s.To.x;
        // Exact equality works because the line values were copied from these same coordinates. A
        // street that only touches the end of the span doesn't count. Four lanes of 2.9 with a 0.4
        // spacer give 12, so 6 for the half. Roads takes its width from Segment::Width, and the
        // two must agree for block and road to meet.
        if (at == line && std::min(a, b) < hi && std::max(a, b) > lo)
          w = std::max(w, (s.Lanes * s.LaneWidth + s.SpacerLineWidth) * 0.5f);
      }
      return w;
    };
    std::vector<Rect> holes = basins_;
    holes.insert(holes.end(), beaches_.begin(), beaches_.end());
    for (size_t zi = 0; zi + 1 < zs.size(); ++zi)
      for (size_t xi = 0; xi + 1 < xs.size(); ++xi) {
        const float x0 = xs[xi], x1 = xs[xi + 1], z0 = zs[zi], z1 = zs[zi + 1];
        Rect r{Vector2(x0 + halfWidth(true, x0, z0, z1), z0 + halfWidth(false, z0, x0, x1)),
               Vector2(x1 - halfWidth(true, x1, z0, z1), z1 - halfWidth(false, z1, x0, x1))};
        if (r.Empty()) continue;
        for (const Rect& p : SubtractAll({r}, holes)) {
          // Drops slivers under 4 across, here and again after the hand-made areas are cut out, so
          // later steps don't get strips too thin to use.
          if (p.Size().x < 4 || p.Size().y < 4) continue;
          for (const Rect& q : SubtractAll({p}, handMade_)) {
            if (q.Size().x < 4 || q.Size().y < 4) continue;
            Block b;
            // The id is the block's index in out_.blocks; crosswalks store it.
            b.id = static_cast<int>(out_.blocks.size());
            b.sidewalk = q;
            b.sector = Sector(q.Center());
            b.district = DistrictOf(b.sector);
            out_.blocks.push_back(b);
          }
        }
      }
  }

  void Ground() {
    // Basins are cut out of the land, beaches are not: a beach is a thin box whose top lies 0.05
    // above the ground so that it shows.
    std::vector<Rect> land = SubtractAll({land_}, basins_);
    for (const Rect& r : land)
      for (const Rect& p : Generated(r, true)) AddBox(Piece::Ground, p, kGroundTop - 4, kGroundTop);
    for (size_t i = 0; i < beaches_.size(); ++i)
      for (const Rect& p : Generated(beaches_[i], true)) AddBox(Piece::Beach, p, kGroundTop - 0.1f, kGroundTop + 0.05f, d_.Beaches[i].Name);
  }

  void Roads() {
    // How far a road stops short of a node. Where two or more links meet, the square added below
    // fills that space; a dead end has no square, so the road runs right up to it.
    auto half = [this](int node) {
      const Node& n = out_.nodes[node];
      return n.links.size() >= 2 ? n.width * 0.5f : 0.0f;
    };
    for (const Segment& g : out_.segments) {
      const bool alongZ = g.a.x == g.b.x;
      const float w = g.Width() * 0.5f;
      const float lo = std::min(alongZ ? g.a.y : g.a.x, alongZ ? g.b.y : g.b.x);
      const float hi = std::max(alongZ ? g.a.y : g.a.x, alongZ ? g.b.y : g.b.x);
      // A segment may run towards lower coordinates, so the low end has to be matched to its own
      // node before the cuts are chosen. From 0 to 100, with a dead end at 0 and a 12-wide node at
      // 100, the road covers 0..94.
      const bool fromLow = (alongZ ? g.a.y : g.a.x) == lo;
      const float cutLo = half(fromLow ? g.from : g.to), cutHi = half(fromLow ? g.to : g.from);
      const Rect r = alongZ ? Rect{Vector2(g.a.x - w, lo + cutLo), Vector2(g.a.x + w, hi - cutHi)}
                            : Rect{Vector2(lo + cutLo, g.a.y - w), Vector2(hi - cutHi, g.a.y + w)};
      // A segment shorter than its two cuts is already covered by the squares at its ends.
      if (r.Empty()) continue;
      for (const Rect& p : Generated(r, false)) AddBox(Piece::Road, p, kRoadTop - 0.1f, kRoadTop);
    }
    for (const Node& n : out_.nodes) {
      // Bends and plain joints with two links get a square as well; only real crossings go on to
      // get crosswalks.
      if (n.links.size() < 2) continue;
      const float h = n.width * 0.5f;
      const Rect sq{n.position - Vector2(h, h), n.position + Vector2(h, h)};
      for (const Rect& p : Generated(sq, false)) AddBox(Piece::Crossing, p, kRoadTop - 0.1f, kRoadTop);
      if (!n.IsCrossing()) continue;
      for (const NodeLink& l : n.links) {
        const Segment& g = out_.segments[l.segment];
        const Vector2 d = out_.nodes[l.node].position - n.position;
        const float len = std::hypot(d.x, d.y);
        const Vector2 u = d / len;
        const float near = h + CityLayout::CrosswalkSetback();
        // Skips an arm too short for the crosswalk. The second h leaves room for a crossing at the
        // far end, taken to be as wide as this one.
        if (len < near + CityLayout::CrosswalkWidth() + h) continue;
        const Vector2 c = n.position + u * (near + CityLayout::CrosswalkWidth() * 0.5f);
        // The arm's direction turned to its left, seen walking away from the node: going north (0,
        // 1) gives west (-1, 0).
        const Vector2 across(-u.y, u.x);
        const float gw = g.Width() * 0.5f;
        // Streets run along an axis, so the absolute values pick which half-size goes on x and
        // which on z. An arm going north gets half the road's width on x and half the crosswalk's
        // width on z.
        const Vector2 halfSize = Vector2(std::abs(u.x), std::abs(u.y)) * (CityLayout::CrosswalkWidth() * 0.5f) +
                                 Vector2(std::abs(across.x), std::abs(across.y)) * gw;
        const Rect r{c - halfSize, c + halfSize};
        // Unlike the road, a crosswalk is left out whole rather than cut at a hand-made area.
        if (TouchesHandMade(r)) continue;
        Crosswalk cw;
        cw.segment = g.id;
        cw.node = n.id;
        cw.area = r;
        // Looks 1 past the road's edge, where the block beside it begins. This is -1 when no block
        // lies there, such as next to water.
        cw.blockLeft = BlockAt(c + across * (gw + 1.0f));
        cw.blockRight = BlockAt(c - across * (gw + 1.0f));
        out_.crosswalks.push_back(cw);
        // Rises 0.01 above the road so that the two surfaces don't coincide.
        AddBox(Piece::Crosswalk, r, kRoadTop - 0.05f, kRoadTop + 0.01f);
      }
    }
  }
  int BlockAt(Vector2 p) const {
    for (const Block& b : out_.blocks)
      if (b.sidewalk.Contains(p)) return b.id;
    return -1;
  }

  void Sidewalks() {
    const float top = d_.CurbHeight, curb = 0.25f;
    for (const Block& b : out_.blocks) {
      const Rect& r = b.sidewalk;
      // Covers the whole block, including the part under the buildings.
      AddBox(Piece::Sidewalk, r, kGroundTop - 0.1f, top);
      AddBox(Piece::Curb, Rect{r.min, Vector2(r.max.x, r.min.y + curb)}, kGroundTop - 0.05f, top + 0.03f);
      AddBox(Piece::Curb, Rect{Vector2(r.min.x, r.max.y - curb), r.max}, kGroundTop - 0.05f, top + 0.03f);
      // The west and east curbs stop short by one curb width because the south and north ones
      // already fill the corners.
      AddBox(Piece::Curb, Rect{Vector2(r.min.x, r.min.y + curb), Vector2(r.min.x + curb, r.max.y - curb)},
             kGroundTop - 0.05f, top + 0.03f);
      AddBox(Piece::Curb, Rect{Vector2(r.max.x - curb, r.min.y + curb), Vector2(r.max.x, r.max.y - curb)},
             kGroundTop - 0.05f, top + 0.03f);
    }
  }

  void Landmarks() {
    for (const Area& a : d_.Landmarks) {
      const Rect r = RectOf(a);
      if (a.Solid) {
        // A landmark's Height is the height of its roof, not added to the curb as for the
        // generated buildings.
        AddBox(Piece::Building, r, kGroundTop, a.Height, a.Name);
        continue;
      }
      // An open yard: four walls, with a gap at each door of its group.
      const float t = 0.6f, gap = 2.5f;
      const Rect walls[4] = {Rect{r.min, Vector2(r.max.x, r.min.y + t)}, Rect{Vector2(r.min.x, r.max.y - t), r.max},
                             Rect{Vector2(r.min.x, r.min.y + t), Vector2(r.min.x + t, r.max.y - t)},
                             Rect{Vector2(r.max.x - t, r.min.y + t), Vector2(r.max.x, r.max.y - t)}};
      for (const Rect& w : walls) {
        std::vector<Rect> holes;
        for (const PlaceSpec& p : d_.Places) {
          // A door belongs to the yard whose name equals its Group. Near a corner it can open both
          // walls.
          if (p.Kind != "Door" || p.Group != a.Name) continue;
          const Vector2 at(p.Position.x, p.Position.z);
          if (w.Grown(3).Contains(at)) holes.push_back(Rect{at - Vector2(gap, gap), at + Vector2(gap, gap)});
        }
        for (const Rect& piece : SubtractAll({w}, holes)) AddBox(Piece::Wall, piece, kGroundTop, a.Height, a.Name);
      }
    }
  }

  // Whether a building or prop must stay away from r. It reads the description's places, so it
  // works before Places has run. The margin widens landmarks only; a place reserves a square by
  // its own Clear, 24 by 24 for a Clear of 12, and a Clear of 0 reserves nothing.
  bool Blocked(const Rect& r, float margin) const {
    for (const Area& a : d_.Landmarks)
      if (RectOf(a).Grown(margin).Overlaps(r)) return true;
    for (const PlaceSpec& p : d_.Places) {
      if (p.Clear <= 0) continue;
      const Vector2 at(p.Position.x, p.Position.z);
      if (Rect{at - Vector2(p.Clear, p.Clear), at + Vector2(p.Clear, p.Clear)}.Overlaps(r)) return true;
    }
    return false;
  }

  void Buildings() {
    for (const Block& b : out_.blocks) {
      // A negative growth shrinks the block, leaving the pavement's width free on each side.
      const Rect lots = b.sidewalk.Grown(-d_.SidewalkWidth);
      if (lots.Empty() || lots.Size().x < 6 || lots.Size().y < 6) continue;
      const District* district = b.district >= 0 ? &d_.Districts[b.district] : nullptr;
      const float minH = district ? district->MinHeight : 6, maxH = district ? district->MaxHeight : 20;
      const bool alongX = lots.Size().x >= lots.Size().y;
      const float length = alongX ? lots.Size().x : lots.Size().y, depth = alongX ? lots.Size().y : lots.Size().x;
      // Rounds to the nearest whole number of lots and stretches them to fill the length: 100 with
      // a LotWidth of 24 gives 4 lots of 25. A second row needs a depth over 2.5 lot widths, here
      // 60.
      const int n = std::max(1, static_cast<int>(std::round(length / d_.LotWidth)));
      const int rows = depth > 2.5f * d_.LotWidth ? 2 : 1;
      for (int row = 0; row < rows; ++row)
        for (int i = 0; i < n; ++i) {
          const float a0 = length * i / n, a1 = length * (i + 1) / n;
          const float b0 = depth * row / rows, b1 = depth * (row + 1) / rows;
          Rect lot = alongX ? Rect{lots.min + Vector2(a0, b0), lots.min + Vector2(a1, b1)}
                            : Rect{lots.min + Vector2(b0, a0), lots.min + Vector2(b1, a1)};
          // All three numbers are drawn before any lot is skipped. Moving a draw behind the test
          // would make every later building and prop change whenever a landmark or place blocks
          // one lot.
          const float inset = rng_.Range(0.5f, 2.5f);
          const float height = rng_.Range(minH, maxH);
          // About 8 in 100 lots stay open.
          const bool park = rng_.Unit() < 0.08f;
          lot = lot.Grown(-inset);
          if (park || lot.Empty() || lot.Size().x < 3 || lot.Size().y < 3 || Blocked(lot, 2)) continue;
          AddBox(Piece::Building, lot, d_.CurbHeight, d_.CurbHeight + height);
        }
    }
  }

  void Props() {
    const float in = 0.8f;
    for (const Block& b : out_.blocks) {
      const Rect r = b.sidewalk.Grown(-in);
      if (r.Empty()) continue;
      // Along each edge, facing the street beyond it.
      struct Edge { Vector2 from, to; float yaw; };
      // Goes round the block from the south edge to east, north and west. The yaws imply that 0
      // looks towards +z and 90 towards +x.
      const Edge edges[4] = {{r.min, Vector2(r.max.x, r.min.y), 180}, {Vector2(r.max.x, r.min.y), r.max, 90},
                             {r.max, Vector2(r.min.x, r.max.y), 0}, {Vector2(r.min.x, r.max.y), r.min, 270}};
      for (const Edge& e : edges) {
        const float len = std::hypot(e.to.x - e.from.x, e.to.y - e.from.y);
        const Vector2 u = (e.to - e.from) / len;
        // Positions start half a spacing plus 3 from the corner: with a spacing of 22 and an edge
        // of 60 they are 14 and 36. The margin of 3 exceeds the jitter of 2, so a prop never
        // passes the end of its edge.
        for (float t = d_.PropSpacing * 0.5f + 3; t < len - 3; t += d_.PropSpacing) {
          // As in Buildings, both draws come before the tests so that a skipped prop doesn't shift
          // the ones after it.
          const float jitter = rng_.Range(-2, 2);
          // The number is cast straight to PropKind below, so the 4 must match the enumerators and
          // their values 0 to 3.
          const int kind = rng_.Below(4);
          const Vector2 p = e.from + u * (t + jitter);
          if (Blocked(Rect{p - Vector2(1, 1), p + Vector2(1, 1)}, 1) || InHandMade(p)) continue;
          bool byCrosswalk = false;
          for (const Crosswalk& c : out_.crosswalks)
            if (c.area.Grown(3).Contains(p)) byCrosswalk = true;
          if (byCrosswalk) continue;
          Prop pr;
          pr.kind = static_cast<PropKind>(kind);
          pr.position = Vector3(p.x, d_.CurbHeight, p.y);
          pr.yaw = e.yaw;
          pr.sector = Sector(p);
          out_.props.push_back(pr);
        }
      }
    }
  }

  void Water() {
    const Rect grid{d_.StartPoint(), d_.EndPoint()};
    // The sea is what remains of the grid around the land. Basins follow on their own because each
    // has its own name and bed height.
    for (const Rect& r : SubtractAll({grid}, {land_}))
      for (const Rect& p : Generated(r, true)) AddWater("Sea", p, d_.SeabedDepth, false);
    for (size_t i = 0; i < basins_.size(); ++i)
      for (const Rect& p : Generated(basins_[i], true)) AddWater(d_.PortBasins[i].Name, p, d_.PortBasins[i].Depth, true);
  }
  void AddWater(const std::string& name, const Rect& r, float bed, bool port) {
    WaterArea w;
    w.name = name;
    w.area = r;
    w.surface = d_.SeaLevel;
    w.bed = bed;
    w.port = port;
    w.sector = Sector(r.Center());
    out_.water.push_back(w);
    // Only the bed becomes a box, 2 thick and below the given height; the surface is kept in the
    // WaterArea alone.
    AddBox(Piece::Seabed, r, bed - 2, bed, name);
  }

  void Places() {
    // Sector and district come from x and z only. Both are -1 when the place lies off the grid or
    // in no district, as far as the lookups find none.
    auto add = [this](std::string name, std::string kind, std::string group, Vector3 at, float yaw) {
      Place p;
      p.name = std::move(name);
      p.kind = std::move(kind);
      p.group = std::move(group);
      p.position = at;
      p.yaw = yaw;
      p.sector = Sector(Vector2(at.x, at.z));
      p.district = DistrictOf(p.sector);
      out_.places.push_back(std::move(p));
    };
    for (const PlaceSpec& s : d_.Places) {
      add(s.Name, s.Kind, s.Group, s.Position, s.Yaw);
      // A place above the ground stands on a pad of its own.
      if (s.Clear > 0 && s.Position.y > 0.5f) {
        const Vector2 at(s.Position.x, s.Position.z);
        // The pad fills the square that Blocked keeps free, from the ground to 0.02 under the
        // place's position.
        AddBox(Piece::Pad, Rect{at - Vector2(s.Clear, s.Clear), at + Vector2(s.Clear, s.Clear)}, kGroundTop,
               s.Position.y - 0.02f, s.Name);
      }
    }
    // Landmarks, beaches and district markers follow the described places, so FindPlace prefers a
    // described place that shares a name with one of them.
    for (const Area& a : d_.Landmarks) {
      const Vector2 c = RectOf(a).Center();
      add(a.Name, "Landmark", "", Vector3(c.x, kGroundTop, c.y), 0);
    }
    for (const Area& a : d_.Beaches) {
      const Vector2 c = RectOf(a).Center();
      add(a.Name, "Beach", "", Vector3(c.x, kGroundTop, c.y), 0);
    }
    // One marker for every sector of a district, at the sector's middle.
    for (const District& dist : d_.Districts)
      for (int s : dist.Sectors) {
        const Vector2 start = d_.StartPoint();
        // Sectors are numbered along x first: with 10 per line, sector 57 is column 7, row 5, and
        // with 100-wide sectors its middle lies 750 and 550 from the start. The sector number in
        // the name keeps a district's markers apart, while the group holds the district's plain
        // name.
        const int x = s % d_.SectorLineCount, z = s / d_.SectorLineCount;
        const Vector2 c = start + Vector2((x + 0.5f) * d_.SectorSize, (z + 0.5f) * d_.SectorSize);
        add(dist.Name + " " + std::to_string(s), "District", dist.Name, Vector3(c.x, kGroundTop, c.y), 0);
      }
  }

  const CityDescription& d_;
  Random rng_;
  CityLayout out_;
  Rect land_;
  std::vector<Rect> handMade_, basins_, beaches_;
};

}  // namespace

// The description is needed only during the call as far as the Generator goes. Overlapping streets
// end it with an error instead of a partial layout.
CityLayout BuildLayout(const CityDescription& d) { return Generator(d).Run(); }

}  // namespace city
