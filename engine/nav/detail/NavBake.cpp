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
#include "engine/nav/detail/NavWorld.h"
#include "engine/nav/detail/ParallelFor.h"

namespace engine::nav::detail {
namespace {

constexpr int LayersPerTile = 4;

unsigned NextPow2(unsigned v) {
  v--;
  v |= v >> 1, v |= v >> 2, v |= v >> 4, v |= v >> 8, v |= v >> 16;
  return v + 1;
}

unsigned Log2(unsigned v) {
  unsigned r = 0;
  while (v > 1) v >>= 1, ++r;
  return r;
}

constexpr std::uint64_t HashSeed = 1469598103934665603ull;
std::uint64_t Hash(std::uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// The settings as they shape the mesh: how many threads baked it does not.
NavMeshBuildSettings KeyOf(const NavMeshBuildSettings& s) {
  NavMeshBuildSettings k = s;
  k.bakeThreads = 0;
  return k;
}

const char CacheMagic[4] = {'B', 'N', 'A', 'V'};
constexpr int CacheVersion = 2;
// magic, version, payload size, payload checksum.
constexpr size_t CacheHeaderSize = 4 + sizeof(int) + 2 * sizeof(std::uint64_t);

// What one tile's job hands back: its obstacle-cache layers and their Detour tiles.
struct TileOut {
  std::vector<std::pair<unsigned char*, int>> layers;
  std::vector<std::pair<unsigned char*, int>> meshes;
  bool failed = false;
};

// Reads the cache payload; every read is checked against what is left.
struct Reader {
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

// Tile data need not be aligned for the structs it holds: read them out by copy.
template <class T>
void CopyOut(std::vector<T>& to, const unsigned char* from) {
  if (!to.empty()) std::memcpy(to.data(), from, sizeof(T) * to.size());
}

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
  const auto sz = [](long each, int count) { return static_cast<long>(dtAlign4(static_cast<int>(each * count))); };
  // Counts this large would overflow the sums below: no real tile comes near them.
  if (h.vertCount > (1 << 16) || h.maxLinkCount > (1 << 20) || h.detailVertCount > (1 << 20) ||
      h.detailTriCount > (1 << 20) || h.bvNodeCount > (1 << 20))
    return false;
  const long expected = headerSize + sz(sizeof(float) * 3, h.vertCount) + sz(sizeof(dtPoly), h.polyCount) +
                        sz(sizeof(dtLink), h.maxLinkCount) + sz(sizeof(dtPolyDetail), h.detailMeshCount) +
                        sz(sizeof(float) * 3, h.detailVertCount) + sz(4, h.detailTriCount) +
                        sz(sizeof(dtBVNode), h.bvNodeCount) + sz(sizeof(dtOffMeshConnection), h.offMeshConCount);
  if (expected != size) return false;
  // The polygons and their detail meshes only point inside the tile.
  const unsigned char* at = data + headerSize + sz(sizeof(float) * 3, h.vertCount);
  std::vector<dtPoly> polys(static_cast<size_t>(h.polyCount));
  CopyOut(polys, at);
  at += sz(sizeof(dtPoly), h.polyCount) + sz(sizeof(dtLink), h.maxLinkCount);
  for (const dtPoly& p : polys) {
    if (p.vertCount > DT_VERTS_PER_POLYGON) return false;
    for (int j = 0; j < p.vertCount; ++j) {
      if (p.verts[j] >= h.vertCount) return false;
      if (p.neis[j] != 0 && !(p.neis[j] & DT_EXT_LINK) && p.neis[j] > h.polyCount) return false;
    }
  }
  std::vector<dtPolyDetail> details(static_cast<size_t>(h.detailMeshCount));
  CopyOut(details, at);
  at += sz(sizeof(dtPolyDetail), h.detailMeshCount) + sz(sizeof(float) * 3, h.detailVertCount);
  const unsigned char* tris = at;
  for (size_t i = 0; i < details.size(); ++i) {
    const dtPolyDetail& d = details[i];
    if (static_cast<long>(d.vertBase) + d.vertCount > h.detailVertCount ||
        static_cast<long>(d.triBase) + d.triCount > h.detailTriCount)
      return false;
    const int corners = polys[i].vertCount + d.vertCount;
    for (unsigned t = d.triBase; t < d.triBase + d.triCount; ++t)
      for (int k = 0; k < 3; ++k)
        if (tris[t * 4 + k] >= corners) return false;
  }
  at += sz(4, h.detailTriCount);
  std::vector<dtBVNode> nodes(static_cast<size_t>(h.bvNodeCount));
  CopyOut(nodes, at);
  for (const dtBVNode& n : nodes)
    if (n.i >= h.polyCount || -n.i > h.bvNodeCount) return false;
  at += sz(sizeof(dtBVNode), h.bvNodeCount);
  for (int i = 0; i < h.offMeshConCount; ++i) {
    dtOffMeshConnection c;
    std::memcpy(&c, at + sizeof(dtOffMeshConnection) * static_cast<size_t>(i), sizeof c);
    if (c.poly >= h.polyCount) return false;
  }
  return true;
}

}  // namespace

bool NavWorld::InitMesh(Surface& surf, const float* origin, int tilesX, int tilesZ) {
  const NavMeshBuildSettings& s = surf.settings;
  const float tileWorld = static_cast<float>(s.tileSize) * s.cellSize;
  const unsigned maxTiles = NextPow2(static_cast<unsigned>(tilesX * tilesZ * LayersPerTile));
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
      dtStatusFailed(surf.tileCache->init(&tp, carveAlloc_.get(), compressor_.get(), process_.get())))
    return false;
  surf.query.reset(dtAllocNavMeshQuery());
  return surf.query && !dtStatusFailed(surf.query->init(surf.navMesh.get(), 8192));
}

bool NavWorld::Build(const std::vector<NavMeshBuildSource>& sources, const NavMeshBuildSettings& s,
                     const std::string& cache) {
  if (s.agentTypeID < 0 || s.agentTypeID >= NavMesh::MaxAgentTypes) {
    log::Error("navigation bake: agent type {} does not exist (0 to {})", s.agentTypeID, NavMesh::MaxAgentTypes - 1);
    return false;
  }
  Clear(s.agentTypeID);
  fromCache = false;
  auto surf = std::make_unique<Surface>();
  surf->settings = s;
  // Everything in one soup: vertices, triangles and an area code per triangle.
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  const NavMeshBuildSettings keyed = KeyOf(s);
  std::uint64_t key = Hash(HashSeed, &keyed, sizeof(keyed));
  for (const auto& src : sources) {
    const int base = static_cast<int>(verts.size() / 3);
    for (auto& v : src.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
    const unsigned char code =
        src.area == 1 || src.area < 0 || src.area >= NavMesh::AreaCount ? RC_NULL_AREA : AreaCode(src.area);
    for (size_t i = 0; i + 2 < src.triangles.size(); i += 3) {
      bool ok = true;
      for (int k = 0; k < 3; ++k)
        ok &= src.triangles[i + k] >= 0 && static_cast<size_t>(src.triangles[i + k]) < src.vertices.size();
      if (!ok) continue;
      for (int k = 0; k < 3; ++k) tris.push_back(base + src.triangles[i + k]);
      areas.push_back(code);
    }
    key = Hash(key, src.vertices.data(), src.vertices.size() * sizeof(Vector3));
    key = Hash(key, src.triangles.data(), src.triangles.size() * sizeof(int));
    key = Hash(key, &src.area, sizeof(int));
  }
  if (tris.empty()) {
    log::Warning("navigation bake: no geometry to walk on");
    return false;
  }
  const auto finish = [&]() {
    if (!InitCrowd(*surf)) log::Error("navigation: the crowd of agent type {} could not be set up", s.agentTypeID);
    surfaces_[static_cast<size_t>(s.agentTypeID)] = std::move(surf);
    for (auto* o : obstacles_) o->placed = false;
    return true;
  };
  std::string cacheFile;
  if (!cache.empty()) {
    char name[40];
    std::snprintf(name, sizeof name, "navmesh-%016llx.bin", static_cast<unsigned long long>(key));
    cacheFile = (std::filesystem::path(cache) / name).string();
    if (std::filesystem::exists(cacheFile)) {
      if (LoadCache(*surf, cacheFile)) {
        fromCache = true;
        surf->fromCache = true;
        return finish();
      }
      log::Warning("navigation cache {} could not be read; baking again", cacheFile);
      surf = std::make_unique<Surface>();
      surf->settings = s;
    }
  }

  float bmin[3], bmax[3];
  rcCalcBounds(verts.data(), static_cast<int>(verts.size() / 3), bmin, bmax);
  const float tileWorld = static_cast<float>(s.tileSize) * s.cellSize;
  const int tilesX = std::max(1, static_cast<int>(std::ceil((bmax[0] - bmin[0]) / tileWorld)));
  const int tilesZ = std::max(1, static_cast<int>(std::ceil((bmax[2] - bmin[2]) / tileWorld)));
  if (!InitMesh(*surf, bmin, tilesX, tilesZ)) {
    log::Error("navigation bake: the mesh could not be set up ({} x {} tiles)", tilesX, tilesZ);
    return false;
  }

  // Each triangle slope-tested once: steep ones still block, but nobody walks on them.
  const float walkableCos = std::cos(s.agentSlope * math::Deg2Rad);
  for (size_t t = 0; t < areas.size(); ++t) {
    const float* a = &verts[static_cast<size_t>(tris[t * 3]) * 3];
    const float* b = &verts[static_cast<size_t>(tris[t * 3 + 1]) * 3];
    const float* c = &verts[static_cast<size_t>(tris[t * 3 + 2]) * 3];
    float e0[3], e1[3], n[3];
    rcVsub(e0, b, a);
    rcVsub(e1, c, a);
    rcVcross(n, e0, e1);
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len <= 0 || n[1] / len <= walkableCos) areas[t] = RC_NULL_AREA;
  }

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.tileSize = s.tileSize;
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.width;

  // Triangles bucketed by the tiles (with their borders) they touch.
  std::vector<std::vector<int>> buckets(static_cast<size_t>(tilesX * tilesZ));
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  for (size_t t = 0; t < areas.size(); ++t) {
    float lo[2] = {FLT_MAX, FLT_MAX}, hi[2] = {-FLT_MAX, -FLT_MAX};
    for (int k = 0; k < 3; ++k) {
      const float* v = &verts[static_cast<size_t>(tris[t * 3 + k]) * 3];
      lo[0] = std::min(lo[0], v[0]), hi[0] = std::max(hi[0], v[0]);
      lo[1] = std::min(lo[1], v[2]), hi[1] = std::max(hi[1], v[2]);
    }
    const int x0 = std::max(0, static_cast<int>((lo[0] - border - bmin[0]) / tileWorld));
    const int x1 = std::min(tilesX - 1, static_cast<int>((hi[0] + border - bmin[0]) / tileWorld));
    const int z0 = std::max(0, static_cast<int>((lo[1] - border - bmin[2]) / tileWorld));
    const int z1 = std::min(tilesZ - 1, static_cast<int>((hi[1] + border - bmin[2]) / tileWorld));
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) buckets[static_cast<size_t>(z * tilesX + x)].push_back(static_cast<int>(t));
  }

  // Tiles are independent: each job rasterizes its own triangles and carries its
  // layers through to Detour tiles; only adding them to the mesh is done in turn.
  const dtTileCacheParams& tp = *surf->tileCache->getParams();
  const int walkableClimbVx = static_cast<int>(tp.walkableClimb / tp.ch);
  std::vector<TileOut> out(buckets.size());
  const int workers = WorkerCount(s.bakeThreads, static_cast<int>(buckets.size()));
  std::vector<std::vector<int>> tileTris(static_cast<size_t>(workers));
  std::vector<std::vector<unsigned char>> tileAreas(static_cast<size_t>(workers));
  ParallelFor(static_cast<int>(buckets.size()), workers, [&](int index, int worker) {
    const auto& bucket = buckets[static_cast<size_t>(index)];
    if (bucket.empty()) return;
    const int tx = index % tilesX, tz = index / tilesX;
    TileOut& res = out[static_cast<size_t>(index)];
    float tmin[3] = {bmin[0] + static_cast<float>(tx) * tileWorld - border, bmin[1] - 1,
                     bmin[2] + static_cast<float>(tz) * tileWorld - border};
    float tmax[3] = {bmin[0] + static_cast<float>(tx + 1) * tileWorld + border, bmax[1] + 1,
                     bmin[2] + static_cast<float>(tz + 1) * tileWorld + border};
    auto& ttris = tileTris[static_cast<size_t>(worker)];
    auto& tareas = tileAreas[static_cast<size_t>(worker)];
    ttris.clear();
    tareas.clear();
    for (int t : bucket) {
      ttris.insert(ttris.end(), {tris[static_cast<size_t>(t) * 3], tris[static_cast<size_t>(t) * 3 + 1],
                                 tris[static_cast<size_t>(t) * 3 + 2]});
      tareas.push_back(areas[static_cast<size_t>(t)]);
    }
    rcContext ctx(false);
    rcHeightfield* hf = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcHeightfieldLayerSet* lset = rcAllocHeightfieldLayerSet();
    bool ok = hf && chf && lset && rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, tmin, tmax, cfg.cs, cfg.ch);
    ok = ok && rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), ttris.data(), tareas.data(),
                                    static_cast<int>(tareas.size()), *hf, cfg.walkableClimb);
    if (ok) {
      rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
      rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
      rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
      ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf) &&
           rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) &&
           rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight, *lset);
    }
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
              dtBuildTileCacheLayer(compressor_.get(), &header, layer.heights, layer.areas, layer.cons, &data, &size)))
        continue;
      res.layers.emplace_back(data, size);
      // The same steps the obstacle cache takes when it rebuilds a tile, so a
      // baked tile and a re-carved one agree.
      dtTileCacheLayer* tl = nullptr;
      dtTileCacheContourSet* cset = nullptr;
      dtTileCachePolyMesh* pmesh = nullptr;
      bool built = !dtStatusFailed(dtDecompressTileCacheLayer(alloc_.get(), compressor_.get(), data, size, &tl)) &&
                   !dtStatusFailed(dtBuildTileCacheRegions(alloc_.get(), *tl, walkableClimbVx));
      built = built && (cset = dtAllocTileCacheContourSet(alloc_.get())) != nullptr &&
              !dtStatusFailed(
                  dtBuildTileCacheContours(alloc_.get(), *tl, walkableClimbVx, tp.maxSimplificationError, *cset)) &&
              (pmesh = dtAllocTileCachePolyMesh(alloc_.get())) != nullptr &&
              !dtStatusFailed(dtBuildTileCachePolyMesh(alloc_.get(), *cset, *pmesh));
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
        process_->process(&p, pmesh->areas, pmesh->flags);
        unsigned char* nav = nullptr;
        int navSize = 0;
        if (dtCreateNavMeshData(&p, &nav, &navSize))
          res.meshes.emplace_back(nav, navSize);
        else
          res.failed = true;
      } else if (!built) {
        res.failed = true;
      }
      dtFreeTileCachePolyMesh(alloc_.get(), pmesh);
      dtFreeTileCacheContourSet(alloc_.get(), cset);
      dtFreeTileCacheLayer(alloc_.get(), tl);
    }
    res.failed |= !ok;
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeHeightfieldLayerSet(lset);
  });

  int layersMade = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    TileOut& res = out[i];
    if (res.failed)
      log::Warning("navigation bake: tile {},{} failed", static_cast<int>(i) % tilesX, static_cast<int>(i) / tilesX);
    for (auto& [data, size] : res.layers) {
      if (dtStatusFailed(surf->tileCache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr)))
        dtFree(data);
      else
        ++layersMade;
    }
    for (auto& [data, size] : res.meshes)
      if (dtStatusFailed(surf->navMesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) dtFree(data);
  }
  if (layersMade == 0) {
    log::Warning("navigation bake: nothing walkable in the geometry");
    return false;
  }
  if (!cacheFile.empty()) SaveCache(*surf, cacheFile);
  return finish();
}

// Cache file: magic, version, the payload's size and checksum; the payload holds
// the settings, the mesh's and the obstacle cache's parameters, then the obstacle
// cache's layers and the finished mesh tiles, each as size + bytes. Nothing of a
// file is used before its checksum and every tile's header agree with it.
void NavWorld::SaveCache(const Surface& s, const std::string& file) const {
  std::vector<unsigned char> payload;
  const auto put = [&](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    payload.insert(payload.end(), b, b + n);
  };
  const NavMeshBuildSettings keyed = KeyOf(s.settings);
  put(&keyed, sizeof keyed);
  put(s.navMesh->getParams(), sizeof(dtNavMeshParams));
  put(s.tileCache->getParams(), sizeof(dtTileCacheParams));
  int n = 0;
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
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  const std::string tmp = file + ".tmp";
  {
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

bool NavWorld::LoadCache(Surface& surf, const std::string& file) {
  std::error_code ec;
  const auto fileSize = std::filesystem::file_size(file, ec);
  if (ec || fileSize < CacheHeaderSize || fileSize > (std::uint64_t(1) << 32)) return false;
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> bytes(static_cast<size_t>(fileSize));
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return false;
  int version = 0;
  std::uint64_t size = 0, sum = 0;
  std::memcpy(&version, bytes.data() + 4, sizeof version);
  std::memcpy(&size, bytes.data() + 4 + sizeof version, sizeof size);
  std::memcpy(&sum, bytes.data() + 4 + sizeof version + sizeof size, sizeof sum);
  if (std::memcmp(bytes.data(), CacheMagic, 4) != 0 || version != CacheVersion || size != fileSize - CacheHeaderSize ||
      Hash(HashSeed, bytes.data() + CacheHeaderSize, size) != sum)
    return false;

  Reader r{bytes.data() + CacheHeaderSize, static_cast<size_t>(size)};
  NavMeshBuildSettings s;
  dtNavMeshParams mp;
  dtTileCacheParams tp;
  if (!r.Get(&s, sizeof s) || !r.Get(&mp, sizeof mp) || !r.Get(&tp, sizeof tp)) return false;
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
      dtStatusFailed(surf.tileCache->init(&tp, carveAlloc_.get(), compressor_.get(), process_.get())) || !surf.query ||
      dtStatusFailed(surf.query->init(surf.navMesh.get(), 8192)))
    return false;
  for (int pass = 0; pass < 2; ++pass) {
    int n = 0;
    if (!r.Get(&n, sizeof n) || n < 0 || static_cast<size_t>(n) > r.left / sizeof(int)) return false;
    for (int i = 0; i < n; ++i) {
      int tileSize = 0;
      if (!r.Get(&tileSize, sizeof tileSize) || tileSize <= 0 || static_cast<size_t>(tileSize) > r.left) return false;
      const bool matches = pass == 0 ? LayerMatchesHeader(r.p, tileSize, tp) : MeshTileMatchesHeader(r.p, tileSize, mp);
      if (!matches) return false;
      auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(tileSize), DT_ALLOC_PERM));
      if (!data || !r.Get(data, static_cast<size_t>(tileSize))) {
        dtFree(data);
        return false;
      }
      const dtStatus st = pass == 0 ? surf.tileCache->addTile(data, tileSize, DT_COMPRESSEDTILE_FREE_DATA, nullptr)
                                    : surf.navMesh->addTile(data, tileSize, DT_TILE_FREE_DATA, 0, nullptr);
      if (dtStatusFailed(st)) {
        dtFree(data);
        return false;
      }
    }
  }
  if (r.left != 0) return false;
  surf.settings = s;
  return true;
}

}  // namespace engine::nav::detail
