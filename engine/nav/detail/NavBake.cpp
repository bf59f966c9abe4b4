// The bake: Recast turns the geometry into obstacle-cache layers and Detour
// tiles, one tile per job on the worker threads, and the cache file that lets
// an unchanged scene skip all of it.
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/log/Log.h"
#include "engine/nav/detail/NavBake.h"
#include "engine/nav/detail/ParallelFor.h"

namespace engine::nav::detail {
namespace {

// Builds a navigation surface per agent type in three stages passed along in a BakePlan. PlanBake
// merges the sources into one triangle soup, hashes them with the settings into a key, and either
// loads a matching cache file or sorts the triangles into tile buckets. BakeTile then fills one
// output slot per bucket and touches no other slot, which is what lets the tiles run in parallel.
// FinishBake has to come after the last tile: it hands the tile buffers to Detour, saves the cache
// and installs the surface. A plan loaded from the cache has no buckets, so it goes straight from
// the first stage to the last.
constexpr int LayersPerTile = 4;

// Rounds up to a power of two by copying the top set bit of v - 1 into the bits below it, then
// adding one: 60 becomes 59, fills to 63 and returns 64. The decrement keeps exact powers
// unchanged. Zero would wrap round to zero, but InitMesh passes at least LayersPerTile.
unsigned NextPow2(unsigned v) {
  v--;
  v |= v >> 1, v |= v >> 2, v |= v >> 4, v |= v >> 8, v |= v >> 16;
  return v + 1;
}

// Rounds down: 64 gives 6 and 100 also gives 6. Zero and one both give 0.
unsigned Log2(unsigned v) {
  unsigned r = 0;
  while (v > 1) v >>= 1, ++r;
  return r;
}

constexpr std::uint64_t HashSeed = CacheHashSeed;
std::uint64_t Hash(std::uint64_t h, const void* data, size_t n) { return CacheHash(h, data, n); }

// The settings as they shape the mesh: how many threads baked it does not.
NavMeshBuildSettings KeyOf(const NavMeshBuildSettings& s) {
  // The copy is hashed and compared as raw bytes, so a field added to the settings enters the key
  // without a change here. One that does not affect the mesh has to be cleared like bakeThreads,
  // or changing it would force a new bake.
  NavMeshBuildSettings k = s;
  k.bakeThreads = 0;
  return k;
}

const char CacheMagic[4] = {'B', 'N', 'A', 'V'};
// Raise this whenever the payload's layout changes. LoadCache refuses a file with another number,
// which leads to a fresh bake instead of old bytes read in the new layout.
constexpr int CacheVersion = 3;
// magic, version, payload size, payload checksum.
constexpr size_t CacheHeaderSize = 4 + sizeof(int) + 2 * sizeof(std::uint64_t);


// Reads the cache payload; every read is checked against what is left.
struct Reader {
  // The position is also read and advanced directly by LoadCache, which uses tiles in place
  // instead of copying them out through Get. Whoever moves it must lower left by the same amount.
  const unsigned char* p;
  size_t left;
  bool Get(void* out, size_t n) {
    if (n > left) return false;
    std::memcpy(out, p, n);
    p += n;
    left -= n;
    return true;
  }
};

// What Detour reads a tile's structs at.
constexpr size_t TileAlign = std::max({alignof(dtMeshHeader), alignof(dtPoly), alignof(dtLink), alignof(dtBVNode),
                                       alignof(dtOffMeshConnection), alignof(dtTileCacheLayerHeader), alignof(float)});

// Tile data need not be aligned for the structs it holds: read them out by copy.
template <class T>
T Item(const unsigned char* from, int index) {
  T t;
  std::memcpy(&t, from + sizeof(T) * static_cast<size_t>(index), sizeof t);
  return t;
}

// Checks a cached layer before the tile cache gets it: the right format, the dimensions the cache
// was set up with, a layer number a bake could have made, and a used area inside the grid. The
// total must match to the byte, so a 64 by 64 layer needs its header plus 3 * 4096 = 12288 bytes.
bool LayerMatchesHeader(const unsigned char* data, int size, const dtTileCacheParams& tp) {
  const int headerSize = dtAlign4(sizeof(dtTileCacheLayerHeader));
  if (size < headerSize) return false;
  dtTileCacheLayerHeader h;
  std::memcpy(&h, data, sizeof h);
  if (h.magic != DT_TILECACHE_MAGIC || h.version != DT_TILECACHE_VERSION) return false;
  if (h.width != tp.width || h.height != tp.height || h.tlayer < 0 || h.tlayer >= LayersPerTile) return false;
  if (h.minx > h.maxx || h.maxx >= h.width || h.miny > h.maxy || h.maxy >= h.height) return false;
  // Stored uncompressed: heights, areas and connections, one byte each per cell.
  return static_cast<long>(size) == static_cast<long>(headerSize) + 3L * h.width * h.height;
}

// Works from the outside in: the header's counts are bounded first, then the size they imply must
// equal the real one, and only then are the arrays walked. The later loops rely on that order,
// since the size match is what keeps their reads inside the data.
bool MeshTileMatchesHeader(const unsigned char* data, int size, const dtNavMeshParams& mp) {
  const int headerSize = dtAlign4(sizeof(dtMeshHeader));
  if (size < headerSize) return false;
  dtMeshHeader h;
  std::memcpy(&h, data, sizeof h);
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return false;
  if (h.vertCount < 0 || h.polyCount <= 0 || h.maxLinkCount < 0 || h.detailMeshCount < 0 || h.detailVertCount < 0 ||
      h.detailTriCount < 0 || h.bvNodeCount < 0 || h.offMeshConCount < 0 || h.polyCount > mp.maxPolys ||
      h.detailMeshCount > h.polyCount || h.offMeshConCount > h.polyCount || h.layer < 0 || h.layer >= LayersPerTile)
    return false;
  // Detour pads each array in a tile to four bytes, so every section is rounded up on its own and
  // not just the total.
  const auto sz = [](long each, int count) { return static_cast<long>(dtAlign4(static_cast<int>(each * count))); };
  // Counts this large would overflow the sums below: no real tile comes near them.
  if (h.vertCount > (1 << 16) || h.maxLinkCount > (1 << 20) || h.detailVertCount > (1 << 20) ||
      h.detailTriCount > (1 << 20) || h.bvNodeCount > (1 << 20))
    return false;
  // The terms follow the order in which Detour lays out a tile: vertices, polygons, links, detail
  // meshes, detail vertices, detail triangles, tree nodes, off-mesh connections. The pointer walk
  // below steps through the same order, so the two must change together.
  const long expected = headerSize + sz(sizeof(float) * 3, h.vertCount) + sz(sizeof(dtPoly), h.polyCount) +
                        sz(sizeof(dtLink), h.maxLinkCount) + sz(sizeof(dtPolyDetail), h.detailMeshCount) +
                        sz(sizeof(float) * 3, h.detailVertCount) + sz(4, h.detailTriCount) +
                        sz(sizeof(dtBVNode), h.bvNodeCount) + sz(sizeof(dtOffMeshConnection), h.offMeshConCount);
  if (expected != size) return false;
  // The polygons and their detail meshes only point inside the tile.
  const unsigned char* at = data + headerSize + sz(sizeof(float) * 3, h.vertCount);
  const unsigned char* polys = at;
  // Links are stepped over without a check because Detour's addTile builds them anew from the
  // polygons' neighbours.
  at += sz(sizeof(dtPoly), h.polyCount) + sz(sizeof(dtLink), h.maxLinkCount);
  for (int i = 0; i < h.polyCount; ++i) {
    const dtPoly p = Item<dtPoly>(polys, i);
    if (p.vertCount > DT_VERTS_PER_POLYGON) return false;
    for (int j = 0; j < p.vertCount; ++j) {
      if (p.verts[j] >= h.vertCount) return false;
      // A neighbour is stored as its index plus one, with zero for no neighbour, so a value equal
      // to polyCount is still valid: with 10 polygons, 10 means polygon 9. Edges with DT_EXT_LINK
      // set lead out of the tile and hold a side instead of an index.
      if (p.neis[j] != 0 && !(p.neis[j] & DT_EXT_LINK) && p.neis[j] > h.polyCount) return false;
    }
  }
  const unsigned char* details = at;
  at += sz(sizeof(dtPolyDetail), h.detailMeshCount) + sz(sizeof(float) * 3, h.detailVertCount);
  const unsigned char* tris = at;
  for (int i = 0; i < h.detailMeshCount; ++i) {
    const dtPolyDetail d = Item<dtPolyDetail>(details, i);
    if (static_cast<long>(d.vertBase) + d.vertCount > h.detailVertCount ||
        static_cast<long>(d.triBase) + d.triCount > h.detailTriCount)
      return false;
    // A detail triangle numbers the polygon's own corners first and the extra detail vertices
    // after them. With 5 corners and 2 extra vertices, 0 to 6 are valid. Reading polygon i is in
    // range because detailMeshCount was held to polyCount above.
    const int corners = Item<dtPoly>(polys, i).vertCount + d.vertCount;
    // Four bytes make up a detail triangle: three corner numbers and a flag byte, which is not an
    // index and so is left out.
    for (unsigned t = d.triBase; t < d.triBase + d.triCount; ++t)
      for (int k = 0; k < 3; ++k)
        if (tris[t * 4 + k] >= corners) return false;
  }
  at += sz(4, h.detailTriCount);
  for (int i = 0; i < h.bvNodeCount; ++i) {
    const dtBVNode n = Item<dtBVNode>(at, i);
    // A node with a value of zero or more is a leaf naming a polygon. A negative one tells how
    // many nodes to skip when its box is missed, so its size is held to the node count. BakeTile
    // builds no tree, so its own tiles have no nodes to check here.
    if (n.i >= h.polyCount || -n.i > h.bvNodeCount) return false;
  }
  at += sz(sizeof(dtBVNode), h.bvNodeCount);
  for (int i = 0; i < h.offMeshConCount; ++i) {
    dtOffMeshConnection c;
    std::memcpy(&c, at + sizeof(dtOffMeshConnection) * static_cast<size_t>(i), sizeof c);
    if (c.poly >= h.polyCount) return false;
  }
  return true;
}

}  // namespace

// Sets up an empty mesh, tile cache and query for a grid of tiles starting at origin. Both
// structures take the same origin and tile size, because a layer and the mesh tile made from it
// are matched by grid position. On false the surface may be partly set up and should be dropped.
bool NavWorld::InitMesh(Surface& surf, const float* origin, int tilesX, int tilesZ) {
  const NavMeshBuildSettings& s = surf.settings;
  const float tileWorld = static_cast<float>(s.tileSize) * s.cellSize;
  const unsigned maxTiles = NextPow2(static_cast<unsigned>(tilesX * tilesZ * LayersPerTile));
  // Tile and polygon numbers share 22 bits of a 32-bit reference, which leaves Detour the 10 bits
  // it demands for its salt. A 10 by 6 grid wants 240 slots, rounded to 256: 8 bits for tiles and
  // 14 for polygons, or 16384 per tile. Tile bits stop at 14, so the mesh has at most 16384 slots.
  const unsigned tileBits = std::min(Log2(maxTiles), 14u);
  const unsigned polyBits = 22 - tileBits;
  dtNavMeshParams mp{};
  dtVcopy(mp.orig, origin);
  mp.tileWidth = tileWorld;
  mp.tileHeight = tileWorld;
  mp.maxTiles = 1 << tileBits;
  mp.maxPolys = 1 << polyBits;
  surf.navMesh.reset(dtAllocNavMesh());
  if (!surf.navMesh || dtStatusFailed(surf.navMesh->init(&mp))) return false;
  dtTileCacheParams tp{};
  dtVcopy(tp.orig, origin);
  tp.cs = s.cellSize;
  tp.ch = s.cellHeight;
  tp.width = s.tileSize;
  tp.height = s.tileSize;
  tp.walkableHeight = s.agentHeight;
  tp.walkableRadius = s.agentRadius;
  tp.walkableClimb = s.agentClimb;
  tp.maxSimplificationError = 1.3f;
  tp.maxTiles = tilesX * tilesZ * LayersPerTile;
  tp.maxObstacles = s.maxObstacles;
  surf.tileCache.reset(dtAllocTileCache());
  if (!surf.tileCache ||
      dtStatusFailed(surf.tileCache->init(&tp, carveAlloc_.get(), &TileStore(), &AreaFlagger())))
    return false;
  // The query keeps a pointer to the mesh, so the mesh must be initialised first and must outlive
  // it. The 8192 is the number of nodes one search can hold.
  surf.query.reset(dtAllocNavMeshQuery());
  return surf.query && !dtStatusFailed(surf.query->init(surf.navMesh.get(), 8192));
}

BakePlan::BakePlan() = default;

// Tiles made and never added to a mesh (a bake left unfinished) are freed here.
BakePlan::~BakePlan() {
  // FinishBake empties both lists of a tile once each buffer in them has been handed over or
  // freed, so whatever is still listed here has no other owner.
  for (TileOut& res : out) {
    for (auto& l : res.layers) dtFree(l.first);
    for (auto& m : res.meshes) dtFree(m.first);
  }
}

// Returns null for an unknown agent type, for sources without a usable triangle, and when Detour
// cannot be set up. Otherwise the plan is either loaded whole, with fromCache set and no buckets,
// or ready for one BakeTile call per bucket.
std::unique_ptr<BakePlan> NavWorld::PlanBake(const std::vector<NavMeshBuildSource>& sources,
                                             const NavMeshBuildSettings& s, const std::string& cache) {
  if (s.agentTypeID < 0 || s.agentTypeID >= NavMesh::MaxAgentTypes) {
    log::Error("navigation bake: agent type {} does not exist (0 to {})", s.agentTypeID, NavMesh::MaxAgentTypes - 1);
    return nullptr;
  }
  auto plan = std::make_unique<BakePlan>();
  BakePlan& b = *plan;
  b.settings = s;
  b.surface = std::make_unique<Surface>();
  // LoadCache compares the file's settings with these, so they must be in place before it is
  // called.
  b.surface->settings = s;
  const NavMeshBuildSettings keyed = KeyOf(s);
  // The hash is chained from the settings through the sources in turn, so the same sources in
  // another order give another key.
  std::uint64_t key = Hash(HashSeed, &keyed, sizeof(keyed));
  size_t vertexCount = 0, indexCount = 0;
  for (const auto& src : sources) vertexCount += src.vertices.size(), indexCount += src.triangles.size();
  b.verts.reserve(vertexCount * 3);
  b.tris.reserve(indexCount);
  b.areas.reserve(indexCount / 3);
  for (const auto& src : sources) {
    // Each source counts its vertices from zero, so its indices are moved up by the vertices
    // already in the soup. After a first source of 8 vertices, the second one's triangle 0, 1, 2
    // is stored as 8, 9, 10.
    const int base = static_cast<int>(b.verts.size() / 3);
    for (auto& v : src.vertices) b.verts.insert(b.verts.end(), {v.x, v.y, v.z});
    // Area 1 and areas out of range become the null area instead of being left out. Their
    // triangles are still rasterized, so they block the space they fill without being walkable.
    const unsigned char code =
        src.area == 1 || src.area < 0 || src.area >= NavMesh::AreaCount ? RC_NULL_AREA : AreaCode(src.area);
    // The bound drops one or two leftover indices at the end of a list that is not a multiple of
    // three.
    for (size_t i = 0; i + 2 < src.triangles.size(); i += 3) {
      bool ok = true;
      for (int k = 0; k < 3; ++k)
        ok &= src.triangles[i + k] >= 0 && static_cast<size_t>(src.triangles[i + k]) < src.vertices.size();
      // Neither the indices nor the area is added for a bad triangle. That keeps areas[t] matched
      // to the three entries starting at tris[t * 3], which the rest of the bake depends on.
      if (!ok) continue;
      for (int k = 0; k < 3; ++k) b.tris.push_back(base + src.triangles[i + k]);
      b.areas.push_back(code);
    }
    // The source is hashed as it was given, before rebasing and with any skipped triangles
    // included, so the key depends on the input and not on how it was cleaned up.
    key = Hash(key, src.vertices.data(), src.vertices.size() * sizeof(Vector3));
    key = Hash(key, src.triangles.data(), src.triangles.size() * sizeof(int));
    key = Hash(key, &src.area, sizeof(int));
  }
  b.key = key;
  if (b.tris.empty()) {
    log::Warning("navigation bake: no geometry to walk on");
    return nullptr;
  }
  if (!cache.empty()) {
    char name[40];
    std::snprintf(name, sizeof name, "navmesh-%016llx.bin", static_cast<unsigned long long>(key));
    b.cacheFile = (std::filesystem::path(cache) / name).string();
    if (std::filesystem::exists(b.cacheFile)) {
      if (LoadCache(*b.surface, b.cacheFile, key)) {
        b.fromCache = true;
        b.surface->fromCache = true;
        return plan;
      }
      log::Warning("navigation cache {} could not be read; baking again", b.cacheFile);
      // A failed load may leave the surface with a half-filled mesh and tile cache, so baking
      // starts over with a new one.
      b.surface = std::make_unique<Surface>();
      b.surface->settings = s;
    }
  }

  rcCalcBounds(b.verts.data(), static_cast<int>(b.verts.size() / 3), b.bmin, b.bmax);
  const float tileWorld = static_cast<float>(s.tileSize) * s.cellSize;
  // Rounded up so the last tile covers the remainder, and at least one so that flat or narrow
  // geometry still gets a tile. With 64 cells of 0.3 a tile is 19.2 wide, and a width of 50 gives
  // 2.6, so 3 tiles.
  b.tilesX = std::max(1, static_cast<int>(std::ceil((b.bmax[0] - b.bmin[0]) / tileWorld)));
  b.tilesZ = std::max(1, static_cast<int>(std::ceil((b.bmax[2] - b.bmin[2]) / tileWorld)));
  // This has to happen before any tile is baked, since BakeTile reads its sizes and climb from the
  // tile cache's parameters.
  if (!InitMesh(*b.surface, b.bmin, b.tilesX, b.tilesZ)) {
    log::Error("navigation bake: the mesh could not be set up ({} x {} tiles)", b.tilesX, b.tilesZ);
    return nullptr;
  }

  // Each triangle slope-tested once: steep ones still block, but nobody walks on them.
  const float walkableCos = std::cos(s.agentSlope * math::Deg2Rad);
  for (size_t t = 0; t < b.areas.size(); ++t) {
    const float* p0 = &b.verts[static_cast<size_t>(b.tris[t * 3]) * 3];
    const float* p1 = &b.verts[static_cast<size_t>(b.tris[t * 3 + 1]) * 3];
    const float* p2 = &b.verts[static_cast<size_t>(b.tris[t * 3 + 2]) * 3];
    float e0[3], e1[3], n[3];
    rcVsub(e0, p1, p0);
    rcVsub(e1, p2, p0);
    rcVcross(n, e0, e1);
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Dividing the normal's height by its length gives the cosine of the slope. With a limit of 45
    // degrees the bound is about 0.707: a 30 degree face has 0.866 and stays, a 60 degree one has
    // 0.5 and does not. A normal that points down fails too, and the length test catches triangles
    // without area before the division.
    if (len <= 0 || n[1] / len <= walkableCos) b.areas[t] = RC_NULL_AREA;
  }

  rcConfig& cfg = b.cfg;
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentSlope;
  // Rounding goes against the agent: height and radius up, climb down. At a cell height of 0.2, a
  // height of 1.7 becomes 9 cells and a climb of 0.5 becomes 2; at a cell size of 0.3, a radius of
  // 0.5 becomes 2.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.tileSize = s.tileSize;
  // Eroding by the agent's radius needs to see what lies beyond the tile's edge, or neighbouring
  // tiles would not meet. The margin is the radius plus 3 cells on each side: radius 2 gives 5,
  // and a 64 cell tile is rasterized 74 cells wide.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.width;

  b.buckets.resize(static_cast<size_t>(b.tilesX * b.tilesZ));
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  for (size_t t = 0; t < b.areas.size(); ++t) {
    float lo[2] = {FLT_MAX, FLT_MAX}, hi[2] = {-FLT_MAX, -FLT_MAX};
    for (int k = 0; k < 3; ++k) {
      const float* v = &b.verts[static_cast<size_t>(b.tris[t * 3 + k]) * 3];
      lo[0] = std::min(lo[0], v[0]), hi[0] = std::max(hi[0], v[0]);
      lo[1] = std::min(lo[1], v[2]), hi[1] = std::max(hi[1], v[2]);
    }
    // The triangle's box is widened by the border, so a tile also gets triangles that lie just
    // outside it. With tiles of 19.2 and a border of 1.5, one spanning 20 to 22 from the origin
    // gives 0.96 and 1.22, so it goes into tiles 0 and 1. The clamps keep the border from reaching
    // past the grid.
    const int x0 = std::max(0, static_cast<int>((lo[0] - border - b.bmin[0]) / tileWorld));
    const int x1 = std::min(b.tilesX - 1, static_cast<int>((hi[0] + border - b.bmin[0]) / tileWorld));
    const int z0 = std::max(0, static_cast<int>((lo[1] - border - b.bmin[2]) / tileWorld));
    const int z1 = std::min(b.tilesZ - 1, static_cast<int>((hi[1] + border - b.bmin[2]) / tileWorld));
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x)
        b.buckets[static_cast<size_t>(z * b.tilesX + x)].push_back(static_cast<int>(t));
  }
  // Sized once before any job starts, so each job can write its own slot without a lock and no
  // slot moves while others are in use.
  b.out.resize(b.buckets.size());
  return plan;
}

// Tiles are independent: each job rasterizes its own triangles and carries its
// layers through to Detour tiles; only adding them to the mesh is done in turn.
// Everything a job touches besides its own tile is read only or thread-safe.
void NavWorld::BakeTile(BakePlan& b, int index) {
  const auto& bucket = b.buckets[static_cast<size_t>(index)];
  // No triangles is not a failure: the slot stays without layers or meshes and FinishBake adds
  // nothing for it.
  if (bucket.empty()) return;
  const rcConfig& cfg = b.cfg;
  const dtTileCacheParams& tp = *b.surface->tileCache->getParams();
  const int walkableClimbVx = static_cast<int>(tp.walkableClimb / tp.ch);
  const float tileWorld = static_cast<float>(b.settings.tileSize) * b.settings.cellSize;
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  const int tx = index % b.tilesX, tz = index / b.tilesX;
  TileOut& res = b.out[static_cast<size_t>(index)];
  // The box matches cfg.width and cfg.height, border included on both sides. The extra unit below
  // and above keeps geometry on the top and bottom of the bounds inside the heightfield.
  float tmin[3] = {b.bmin[0] + static_cast<float>(tx) * tileWorld - border, b.bmin[1] - 1,
                   b.bmin[2] + static_cast<float>(tz) * tileWorld - border};
  float tmax[3] = {b.bmin[0] + static_cast<float>(tx + 1) * tileWorld + border, b.bmax[1] + 1,
                   b.bmin[2] + static_cast<float>(tz + 1) * tileWorld + border};
  std::vector<int> ttris;
  std::vector<unsigned char> tareas;
  ttris.reserve(bucket.size() * 3);
  tareas.reserve(bucket.size());
  for (int t : bucket) {
    ttris.insert(ttris.end(), {b.tris[static_cast<size_t>(t) * 3], b.tris[static_cast<size_t>(t) * 3 + 1],
                               b.tris[static_cast<size_t>(t) * 3 + 2]});
    tareas.push_back(b.areas[static_cast<size_t>(t)]);
  }
  rcContext ctx(false);
  rcHeightfield* hf = rcAllocHeightfield();
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcHeightfieldLayerSet* lset = rcAllocHeightfieldLayerSet();
  // Each step runs only if those before it worked, so a failed allocation is never used and falls
  // through to the frees at the end.
  bool ok = hf && chf && lset && rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, tmin, tmax, cfg.cs, cfg.ch);
  ok = ok && rcRasterizeTriangles(&ctx, b.verts.data(), static_cast<int>(b.verts.size() / 3), ttris.data(),
                                  tareas.data(), static_cast<int>(tareas.size()), *hf, cfg.walkableClimb);
  if (ok) {
    // The order matters: the first filter makes low obstacles within climbing height walkable, and
    // the next two take away ledges and places without headroom, including any the first one has
    // just opened.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
    ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf) &&
         rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) &&
         rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight, *lset);
  }
  // Layers beyond LayersPerTile are dropped, because InitMesh reserved slots for that many per
  // tile. Testing ok first also keeps lset from being read when its allocation failed.
  for (int i = 0; ok && i < std::min(lset->nlayers, LayersPerTile); ++i) {
    const rcHeightfieldLayer& layer = lset->layers[i];
    dtTileCacheLayerHeader header{};
    header.magic = DT_TILECACHE_MAGIC;
    header.version = DT_TILECACHE_VERSION;
    header.tx = tx;
    header.ty = tz;
    header.tlayer = i;
    dtVcopy(header.bmin, layer.bmin);
    dtVcopy(header.bmax, layer.bmax);
    header.width = static_cast<unsigned char>(layer.width);
    header.height = static_cast<unsigned char>(layer.height);
    header.minx = static_cast<unsigned char>(layer.minx);
    header.maxx = static_cast<unsigned char>(layer.maxx);
    header.miny = static_cast<unsigned char>(layer.miny);
    header.maxy = static_cast<unsigned char>(layer.maxy);
    header.hmin = static_cast<unsigned short>(layer.hmin);
    header.hmax = static_cast<unsigned short>(layer.hmax);
    unsigned char* data = nullptr;
    int size = 0;
    if (dtStatusFailed(
            dtBuildTileCacheLayer(&TileStore(), &header, layer.heights, layer.areas, layer.cons, &data, &size)))
      continue;
    // Listed at once, so the plan owns the buffer even if the steps below fail. The layer is kept
    // without a mesh tile in that case.
    res.layers.emplace_back(data, size);
    // The same steps the obstacle cache takes when it rebuilds a tile, so a
    // baked tile and a re-carved one agree.
    dtTileCacheLayer* tl = nullptr;
    dtTileCacheContourSet* cset = nullptr;
    dtTileCachePolyMesh* pmesh = nullptr;
    // Starts from the stored bytes and not from the Recast layer, so the mesh is made from exactly
    // what the tile cache will hold. The chain stops at the first step that fails and leaves the
    // later pointers null for the frees below.
    bool built = !dtStatusFailed(dtDecompressTileCacheLayer(&BakeAlloc(), &TileStore(), data, size, &tl)) &&
                 !dtStatusFailed(dtBuildTileCacheRegions(&BakeAlloc(), *tl, walkableClimbVx));
    built = built && (cset = dtAllocTileCacheContourSet(&BakeAlloc())) != nullptr &&
            !dtStatusFailed(
                dtBuildTileCacheContours(&BakeAlloc(), *tl, walkableClimbVx, tp.maxSimplificationError, *cset)) &&
            (pmesh = dtAllocTileCachePolyMesh(&BakeAlloc())) != nullptr &&
            !dtStatusFailed(dtBuildTileCachePolyMesh(&BakeAlloc(), *cset, *pmesh));
    // A layer with no polygons has been built correctly and just has nothing to stand on, so it
    // gets no mesh tile and is not marked as failed.
    if (built && pmesh->npolys > 0) {
      dtNavMeshCreateParams p{};
      p.verts = pmesh->verts;
      p.vertCount = pmesh->nverts;
      p.polys = pmesh->polys;
      p.polyAreas = pmesh->areas;
      p.polyFlags = pmesh->flags;
      p.polyCount = pmesh->npolys;
      p.nvp = DT_VERTS_PER_POLYGON;
      p.walkableHeight = tp.walkableHeight;
      p.walkableRadius = tp.walkableRadius;
      p.walkableClimb = tp.walkableClimb;
      p.tileX = tx;
      p.tileY = tz;
      p.tileLayer = i;
      p.cs = tp.cs;
      p.ch = tp.ch;
      p.buildBvTree = false;
      dtVcopy(p.bmin, header.bmin);
      dtVcopy(p.bmax, header.bmax);
      // Has to run before dtCreateNavMeshData, which copies areas and flags into the tile. The
      // parameters point to the same arrays, so what is written here is what gets copied.
      AreaFlagger().process(&p, pmesh->areas, pmesh->flags);
      unsigned char* nav = nullptr;
      int navSize = 0;
      if (dtCreateNavMeshData(&p, &nav, &navSize))
        res.meshes.emplace_back(nav, navSize);
      else
        res.failed = true;
    } else if (!built) {
      res.failed = true;
    }
    dtFreeTileCachePolyMesh(&BakeAlloc(), pmesh);
    dtFreeTileCacheContourSet(&BakeAlloc(), cset);
    dtFreeTileCacheLayer(&BakeAlloc(), tl);
  }
  // Adds a failure of the shared steps to one already recorded for a single layer. It leads to a
  // warning in FinishBake, while the layers that did work are still used.
  res.failed |= !ok;
  rcFreeHeightField(hf);
  rcFreeCompactHeightfield(chf);
  rcFreeHeightfieldLayerSet(lset);
}

// Puts the plan's surface in place of the agent type's current one. Tiles are added here in index
// order, on one thread, because adding one changes the shared mesh and links it to its neighbours.
// On false the old surface has been cleared as well.
bool NavWorld::FinishBake(BakePlan& b) {
  const int type = b.settings.agentTypeID;
  if (!b.fromCache) {
    int layersMade = 0;
    for (size_t i = 0; i < b.out.size(); ++i) {
      TileOut& res = b.out[i];
      if (res.failed)
        log::Warning("navigation bake: tile {},{} failed", static_cast<int>(i) % b.tilesX,
                     static_cast<int>(i) / b.tilesX);
      for (auto& [data, size] : res.layers) {
        // With the free-data flag Detour takes over the buffer when the add succeeds. When it
        // fails the buffer is still ours and must be freed here.
        if (dtStatusFailed(b.surface->tileCache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr)))
          dtFree(data);
        else
          ++layersMade;
      }
      for (auto& [data, size] : res.meshes)
        if (dtStatusFailed(b.surface->navMesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) dtFree(data);
      // The buffers now belong to Detour or are gone. Without this the plan's destructor would
      // free them a second time.
      res.layers.clear();
      res.meshes.clear();
    }
    if (layersMade == 0) {
      log::Warning("navigation bake: nothing walkable in the geometry");
      Clear(type);
      fromCache = false;
      return false;
    }
    // Saved before the surface is moved out of the plan below, and before any obstacle is carved
    // into its tiles.
    if (!b.cacheFile.empty()) SaveCache(*b.surface, b.cacheFile, b.key);
  }
  Clear(type);
  fromCache = b.fromCache;
  if (!InitCrowd(*b.surface)) log::Error("navigation: the crowd of agent type {} could not be set up", type);
  surfaces_[static_cast<size_t>(type)] = std::move(b.surface);
  // A new tile cache holds no obstacles, so marks left from the one it replaces would be wrong.
  for (auto* o : obstacles_) o->placed = false;
  return true;
}

bool NavWorld::Build(const std::vector<NavMeshBuildSource>& sources, const NavMeshBuildSettings& s,
                     const std::string& cache) {
  std::unique_ptr<BakePlan> plan = PlanBake(sources, s, cache);
  if (!plan) {
    Clear(s.agentTypeID);
    fromCache = false;
    return false;
  }
  // Zero for a plan loaded from the cache, so no job runs and FinishBake just installs the
  // surface.
  const int tiles = plan->tileCount();
  // The jobs hold a reference to the plan and FinishBake reads what they wrote, so this call must
  // not return before the last job is done.
  ParallelFor(tiles, WorkerCount(s.bakeThreads, tiles), [&](int index, int) { BakeTile(*plan, index); });
  return FinishBake(*plan);
}

// Plans one bake per agent type but bakes nothing; BakeTile and FinishBake are left to the caller.
// A false result does not mean plans is empty: it still holds the types that could be planned.
bool NavWorld::PlanAll(const std::vector<SceneObject*>* waking, const std::string& cache,
                       std::vector<std::unique_ptr<BakePlan>>& plans) {
  plans.clear();
  std::vector<NavMeshBuildSource> sources;
  bool ok = true;
  for (size_t i = 0; i < agentTypes.size(); ++i) {
    NavMeshBuildSettings s = agentTypes[i];
    // The position in the list decides the id, whatever the entry itself says, so a plan lands in
    // the surface slot of its own index.
    s.agentTypeID = static_cast<int>(i);
    // Sources are collected again only when the layer mask differs from the previous type's. Masks
    // A, A, B, A collect three times, so types with equal masks are best kept next to each other.
    if (i == 0 || s.layerMask != agentTypes[i - 1].layerMask) {
      if (waking)
        NavMesh::CollectSources(s.layerMask, sources, *waking);
      else
        NavMesh::CollectSources(s.layerMask, sources);
    }
    std::unique_ptr<BakePlan> plan = PlanBake(sources, s, cache);
    if (plan) {
      plans.push_back(std::move(plan));
    } else {
      Clear(s.agentTypeID);
      ok = false;
    }
  }
  return ok;
}

// Cache file: magic, version, the payload's size and checksum; the payload holds
// the key of the geometry and settings it was baked from, the settings, the
// mesh's and the obstacle cache's parameters, then the obstacle cache's layers
// and the finished mesh tiles, each as size + bytes. Nothing of a file is used
// before its checksum, its key and every tile's header agree with it.
void NavWorld::SaveCache(const Surface& s, const std::string& file, std::uint64_t key) const {
  // Gathered in memory first, since its size and checksum are written ahead of it.
  std::vector<unsigned char> payload;
  const auto put = [&](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    payload.insert(payload.end(), b, b + n);
  };
  put(&key, sizeof key);
  const NavMeshBuildSettings keyed = KeyOf(s.settings);
  put(&keyed, sizeof keyed);
  put(s.navMesh->getParams(), sizeof(dtNavMeshParams));
  put(s.tileCache->getParams(), sizeof(dtTileCacheParams));
  int n = 0;
  // Unused slots have no header. The count must follow the same test as the loop that writes the
  // tiles, or LoadCache would take tile bytes for a size.
  for (int i = 0; i < s.tileCache->getTileCount(); ++i)
    if (s.tileCache->getTile(i)->header) ++n;
  put(&n, sizeof n);
  for (int i = 0; i < s.tileCache->getTileCount(); ++i) {
    const dtCompressedTile* t = s.tileCache->getTile(i);
    if (!t->header) continue;
    put(&t->dataSize, sizeof(int));
    put(t->data, static_cast<size_t>(t->dataSize));
  }
  const dtNavMesh* mesh = s.navMesh.get();
  n = 0;
  for (int i = 0; i < mesh->getMaxTiles(); ++i)
    if (mesh->getTile(i)->header && mesh->getTile(i)->dataSize > 0) ++n;
  put(&n, sizeof n);
  for (int i = 0; i < mesh->getMaxTiles(); ++i) {
    const dtMeshTile* t = mesh->getTile(i);
    if (!t->header || t->dataSize <= 0) continue;
    put(&t->dataSize, sizeof(int));
    put(t->data, static_cast<size_t>(t->dataSize));
  }
  const std::uint64_t size = payload.size();
  const std::uint64_t sum = Hash(HashSeed, payload.data(), payload.size());

  std::error_code ec;
  // An error here needs no check of its own: without the directory the file below cannot be
  // opened, and that is reported.
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  const std::string tmp = file + ".tmp";
  {
    // The enclosing block closes the stream before the rename, which some platforms refuse for an
    // open file.
    std::ofstream f(tmp, std::ios::binary);
    f.write(CacheMagic, 4);
    f.write(reinterpret_cast<const char*>(&CacheVersion), sizeof CacheVersion);
    f.write(reinterpret_cast<const char*>(&size), sizeof size);
    f.write(reinterpret_cast<const char*>(&sum), sizeof sum);
    f.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
    if (!f) {
      log::Warning("navigation cache {} could not be written", file);
      return;
    }
  }
  // Written aside and renamed, so a crash never leaves half a cache behind.
  std::filesystem::rename(tmp, file, ec);
  if (ec) log::Warning("navigation cache {} could not be written: {}", file, ec.message());
}

// Fills surf from a cache file, and expects its settings to be set already. On false surf may be
// half filled, so the caller must throw it away, as PlanBake does.
bool NavWorld::LoadCache(Surface& surf, const std::string& file, std::uint64_t key) {
  std::error_code ec;
  const auto fileSize = std::filesystem::file_size(file, ec);
  if (ec || fileSize < CacheHeaderSize || fileSize > (std::uint64_t(1) << 32)) return false;
  std::ifstream in(file, std::ios::binary);
  // Read where the loaded tiles will stay.
  surf.cacheBytes.reset(new unsigned char[static_cast<size_t>(fileSize)]);  // no need to clear what is read over
  const unsigned char* const data = surf.cacheBytes.get();
  if (!in || !in.read(reinterpret_cast<char*>(surf.cacheBytes.get()), static_cast<std::streamsize>(fileSize)))
    return false;
  int version = 0;
  std::uint64_t size = 0, sum = 0;
  std::memcpy(&version, data + 4, sizeof version);
  std::memcpy(&size, data + 4 + sizeof version, sizeof size);
  std::memcpy(&sum, data + 4 + sizeof version + sizeof size, sizeof sum);
  // The size is compared before the checksum is computed, so the hash never runs past the bytes
  // that were read.
  if (std::memcmp(data, CacheMagic, 4) != 0 || version != CacheVersion || size != fileSize - CacheHeaderSize ||
      Hash(HashSeed, data + CacheHeaderSize, size) != sum)
    return false;

  Reader r{data + CacheHeaderSize, static_cast<size_t>(size)};
  // A file of another scene's under this one's name (copied, or renamed by hand) is not this mesh.
  std::uint64_t bakedFrom = 0;
  // The key is in the payload as well as the file name, so the contents are tied to the geometry
  // even if the name is not.
  if (!r.Get(&bakedFrom, sizeof bakedFrom) || bakedFrom != key) return false;
  NavMeshBuildSettings s;
  dtNavMeshParams mp;
  dtTileCacheParams tp;
  if (!r.Get(&s, sizeof s) || !r.Get(&mp, sizeof mp) || !r.Get(&tp, sizeof tp)) return false;
  // Compared in full because two different inputs could share a 64-bit key. Thread counts are
  // cleared on both sides and play no part.
  const NavMeshBuildSettings want = KeyOf(surf.settings), got = KeyOf(s);
  if (std::memcmp(&want, &got, sizeof want) != 0) return false;
  // Parameters that size what Detour allocates are held to what a bake makes.
  if (mp.maxTiles <= 0 || mp.maxTiles > (1 << 14) || mp.maxPolys <= 0 || mp.maxPolys > (1 << 22) ||
      !(mp.tileWidth > 0) || !(mp.tileHeight > 0) || tp.width != s.tileSize || tp.height != s.tileSize ||
      tp.maxTiles <= 0 || tp.maxTiles > (1 << 16) || tp.maxObstacles < 0 || tp.maxObstacles > (1 << 16) ||
      !(tp.cs > 0) || !(tp.ch > 0))
    return false;
  surf.navMesh.reset(dtAllocNavMesh());
  surf.tileCache.reset(dtAllocTileCache());
  surf.query.reset(dtAllocNavMeshQuery());
  if (!surf.navMesh || dtStatusFailed(surf.navMesh->init(&mp)) || !surf.tileCache ||
      dtStatusFailed(surf.tileCache->init(&tp, carveAlloc_.get(), &TileStore(), &AreaFlagger())) || !surf.query ||
      dtStatusFailed(surf.query->init(surf.navMesh.get(), 8192)))
    return false;
  // The first pass reads the obstacle-cache layers and the second the mesh tiles, in the order
  // SaveCache wrote them.
  for (int pass = 0; pass < 2; ++pass) {
    int n = 0;
    // Each tile takes at least its own size field, so with 100 bytes left there can be no more
    // than 25. This turns down absurd counts before the loop starts.
    if (!r.Get(&n, sizeof n) || n < 0 || static_cast<size_t>(n) > r.left / sizeof(int)) return false;
    for (int i = 0; i < n; ++i) {
      int tileSize = 0;
      if (!r.Get(&tileSize, sizeof tileSize) || tileSize <= 0 || static_cast<size_t>(tileSize) > r.left) return false;
      const bool matches = pass == 0 ? LayerMatchesHeader(r.p, tileSize, tp) : MeshTileMatchesHeader(r.p, tileSize, mp);
      if (!matches) return false;
      // The tiles stay where the file was read to, which the surface keeps;
      // only one placed where Detour cannot read its structs gets a copy.
      unsigned char* data = const_cast<unsigned char*>(r.p);
      const bool own = reinterpret_cast<std::uintptr_t>(data) % TileAlign != 0;
      if (own) {
        data = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(tileSize), DT_ALLOC_PERM));
        if (!data) return false;
        std::memcpy(data, r.p, static_cast<size_t>(tileSize));
      }
      r.p += tileSize;
      r.left -= static_cast<size_t>(tileSize);
      // A tile left in cacheBytes gets no free flag, since the surface owns that whole block and
      // Detour must not free a piece of it. The block therefore has to live as long as the mesh
      // and the tile cache. A copied tile is handed over to Detour.
      const int flags = !own ? 0 : pass == 0 ? static_cast<int>(DT_COMPRESSEDTILE_FREE_DATA) : static_cast<int>(DT_TILE_FREE_DATA);
      const dtStatus st = pass == 0 ? surf.tileCache->addTile(data, tileSize, static_cast<unsigned char>(flags), nullptr)
                                    : surf.navMesh->addTile(data, tileSize, flags, 0, nullptr);
      if (dtStatusFailed(st)) {
        if (own) dtFree(data);
        return false;
      }
    }
  }
  // Bytes left over mean the counts and the payload disagree, so the file is refused even though
  // each tile passed.
  if (r.left != 0) return false;
  // The stored settings come from KeyOf, so a loaded surface has bakeThreads at 0 whatever the
  // caller asked for.
  surf.settings = s;
  return true;
}

}  // namespace engine::nav::detail
