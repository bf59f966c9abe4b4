#include "engine/nav/detail/NavWorld.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Json.h"
#include "engine/time/Time.h"

namespace engine::nav::detail {
namespace {
NavWorld* current = nullptr;

constexpr int LayersPerTile = 4;
constexpr int MaxPathPolys = 2048;
constexpr int MaxCorners = 256;

// Tiles are stored as they are built: the layers are small and loading must be quick.
struct PlainCompressor : dtTileCacheCompressor {
  int maxCompressedSize(const int bufferSize) override { return bufferSize; }
  dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed, const int,
                    int* compressedSize) override {
    std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
    *compressedSize = bufferSize;
    return DT_SUCCESS;
  }
  dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                      const int maxBufferSize, int* bufferSize) override {
    if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
  }
};

struct AreaFlags : dtTileCacheMeshProcess {
  void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
    for (int i = 0; i < params->polyCount; ++i) {
      const int area = AreaOf(polyAreas[i]);
      polyFlags[i] = area >= 0 && area < NavMesh::AreaCount ? static_cast<unsigned short>(1u << area) : 0;
    }
  }
};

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

std::uint64_t Hash(std::uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

const char CacheMagic[4] = {'B', 'N', 'A', 'V'};
constexpr int CacheVersion = 1;

void LoadAreas(NavWorld& w) {
  for (int i = 0; i < NavMesh::AreaCount; ++i) {
    w.areaNames[i].clear();
    w.areaCosts[i] = 1;
  }
  w.areaNames[0] = "Walkable";
  w.areaNames[1] = "Not Walkable";
  w.areaNames[2] = "Jump";
  w.areaCosts[2] = 2;
  const char* file = "physics/navigation.json";
  auto text = app::Resources::LoadText(file);
  if (!text) {
    log::Warning("{} is missing: only the built-in navigation areas exist", file);
    return;
  }
  try {
    const Json j = Json::parse(*text);
    const Json& areas = j.at("areas");
    if (!areas.is_array()) throw std::runtime_error("\"areas\" is not a list");
    if (areas.size() > static_cast<size_t>(NavMesh::AreaCount))
      throw std::runtime_error("\"areas\" lists more than 16 areas");
    std::array<std::string, NavMesh::AreaCount> names{};
    std::array<float, NavMesh::AreaCount> costs;
    costs.fill(1);
    for (size_t i = 0; i < areas.size(); ++i) {
      names[i] = areas[i].at("name").get<std::string>();
      costs[i] = areas[i].value("cost", 1.0f);
      if (!(costs[i] >= 1)) throw std::runtime_error("area \"" + names[i] + "\" has a cost below 1");
    }
    NavMeshBuildSettings d;
    if (auto it = j.find("bake"); it != j.end()) {
      const Json& b = *it;
      d.agentRadius = b.value("agentRadius", d.agentRadius);
      d.agentHeight = b.value("agentHeight", d.agentHeight);
      d.agentClimb = b.value("agentClimb", d.agentClimb);
      d.agentSlope = b.value("agentSlope", d.agentSlope);
      d.cellSize = b.value("cellSize", d.cellSize);
      d.cellHeight = b.value("cellHeight", d.cellHeight);
      d.tileSize = b.value("tileSize", d.tileSize);
      d.maxObstacles = b.value("maxObstacles", d.maxObstacles);
      if (!(d.cellSize > 0.05f) || !(d.cellHeight > 0.01f) || d.tileSize < 16 || d.tileSize > 255 ||
          !(d.agentRadius >= 0) || !(d.agentHeight > 0) || d.maxObstacles < 0)
        throw std::runtime_error("\"bake\" has a value out of range (cells above 5 cm, tiles of 16 to 255 cells)");
    }
    w.areaNames = names;
    w.areaCosts = costs;
    w.defaults = d;
  } catch (const std::exception& e) {
    log::Error("{}: {}; the built-in navigation areas stay", file, e.what());
  }
}
}  // namespace

NavWorld* NavWorld::Current() { return current; }

NavWorld::NavWorld()
    : navMesh_(nullptr, dtFreeNavMesh), tileCache_(nullptr, dtFreeTileCache), query_(nullptr, dtFreeNavMeshQuery) {
  alloc_ = std::make_unique<dtTileCacheAlloc>();
  compressor_ = std::make_unique<PlainCompressor>();
  process_ = std::make_unique<AreaFlags>();
  LoadAreas(*this);
  current = this;
}

NavWorld::~NavWorld() {
  for (auto* a : agents_) a->state().placed = false;
  for (auto* o : obstacles_) o->placed = false;
  if (current == this) current = nullptr;
}

void NavWorld::Clear() {
  query_.reset();
  tileCache_.reset();
  navMesh_.reset();
  for (auto* a : agents_) {
    a->state().placed = false;
    a->state().hasPath = false;
  }
  for (auto* o : obstacles_) o->placed = false;
  ++version_;
}

void NavWorld::OnPhase(Phase p) {
  if (p != Phase::AfterUpdate) return;
  const float dt = Time::deltaTime();
  StepObstacles(dt);
  StepAgents(dt);
}

bool NavWorld::InitMesh(const float* origin, int tilesX, int tilesZ, const NavMeshBuildSettings& s) {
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
  navMesh_.reset(dtAllocNavMesh());
  if (!navMesh_ || dtStatusFailed(navMesh_->init(&mp))) return false;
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
  tileCache_.reset(dtAllocTileCache());
  if (!tileCache_ || dtStatusFailed(tileCache_->init(&tp, alloc_.get(), compressor_.get(), process_.get())))
    return false;
  query_.reset(dtAllocNavMeshQuery());
  return query_ && !dtStatusFailed(query_->init(navMesh_.get(), 8192));
}

bool NavWorld::Build(const std::vector<NavMeshBuildSource>& sources, const NavMeshBuildSettings& s,
                     const std::string& cache) {
  Clear();
  fromCache = false;
  settings_ = s;
  // Everything in one soup: vertices, triangles and an area code per triangle.
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  std::uint64_t key = 1469598103934665603ull;
  key = Hash(key, &s, sizeof(s));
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
  std::string cacheFile;
  if (!cache.empty()) {
    char name[40];
    std::snprintf(name, sizeof name, "navmesh-%016llx.bin", static_cast<unsigned long long>(key));
    cacheFile = (std::filesystem::path(cache) / name).string();
    if (std::filesystem::exists(cacheFile)) {
      if (LoadCache(cacheFile)) {
        fromCache = true;
        ++version_;
        return true;
      }
      log::Warning("navigation cache {} could not be read; baking again", cacheFile);
      Clear();
    }
  }

  float bmin[3], bmax[3];
  rcCalcBounds(verts.data(), static_cast<int>(verts.size() / 3), bmin, bmax);
  const float tileWorld = static_cast<float>(s.tileSize) * s.cellSize;
  const int tilesX = std::max(1, static_cast<int>(std::ceil((bmax[0] - bmin[0]) / tileWorld)));
  const int tilesZ = std::max(1, static_cast<int>(std::ceil((bmax[2] - bmin[2]) / tileWorld)));
  if (!InitMesh(bmin, tilesX, tilesZ, s)) {
    log::Error("navigation bake: the mesh could not be set up ({} x {} tiles)", tilesX, tilesZ);
    Clear();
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

  rcContext ctx(false);
  std::vector<int> tileTris;
  std::vector<unsigned char> tileAreas;
  int layersMade = 0;
  for (int tz = 0; tz < tilesZ; ++tz) {
    for (int tx = 0; tx < tilesX; ++tx) {
      const auto& bucket = buckets[static_cast<size_t>(tz * tilesX + tx)];
      if (bucket.empty()) continue;
      float tmin[3] = {bmin[0] + static_cast<float>(tx) * tileWorld - border, bmin[1] - 1,
                       bmin[2] + static_cast<float>(tz) * tileWorld - border};
      float tmax[3] = {bmin[0] + static_cast<float>(tx + 1) * tileWorld + border, bmax[1] + 1,
                       bmin[2] + static_cast<float>(tz + 1) * tileWorld + border};
      tileTris.clear();
      tileAreas.clear();
      for (int t : bucket) {
        tileTris.insert(tileTris.end(), {tris[static_cast<size_t>(t) * 3], tris[static_cast<size_t>(t) * 3 + 1],
                                         tris[static_cast<size_t>(t) * 3 + 2]});
        tileAreas.push_back(areas[static_cast<size_t>(t)]);
      }
      rcHeightfield* hf = rcAllocHeightfield();
      rcCompactHeightfield* chf = rcAllocCompactHeightfield();
      rcHeightfieldLayerSet* lset = rcAllocHeightfieldLayerSet();
      bool ok = hf && chf && lset && rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, tmin, tmax, cfg.cs, cfg.ch);
      ok = ok && rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tileTris.data(),
                                      tileAreas.data(), static_cast<int>(tileAreas.size()), *hf, cfg.walkableClimb);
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
        if (dtStatusFailed(dtBuildTileCacheLayer(compressor_.get(), &header, layer.heights, layer.areas, layer.cons,
                                                 &data, &size)))
          continue;
        if (dtStatusFailed(tileCache_->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr)))
          dtFree(data);
        else
          ++layersMade;
      }
      rcFreeHeightField(hf);
      rcFreeCompactHeightfield(chf);
      rcFreeHeightfieldLayerSet(lset);
      if (!ok) log::Warning("navigation bake: tile {},{} failed", tx, tz);
      tileCache_->buildNavMeshTilesAt(tx, tz, navMesh_.get());
    }
  }
  if (layersMade == 0) {
    log::Warning("navigation bake: nothing walkable in the geometry");
    Clear();
    return false;
  }
  ++version_;
  if (!cacheFile.empty()) SaveCache(cacheFile);
  return true;
}

// Cache file: magic, version, settings, origin and tile counts; then the
// obstacle cache's layers and the finished mesh tiles, each as size + bytes.
void NavWorld::SaveCache(const std::string& file) const {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  const std::string tmp = file + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    if (!out) {
      log::Warning("navigation cache {} could not be written", file);
      return;
    }
    const auto put = [&](const void* p, size_t n) {
      out.write(static_cast<const char*>(p), static_cast<std::streamsize>(n));
    };
    put(CacheMagic, 4);
    put(&CacheVersion, sizeof CacheVersion);
    put(&settings_, sizeof settings_);
    put(navMesh_->getParams(), sizeof(dtNavMeshParams));
    put(tileCache_->getParams(), sizeof(dtTileCacheParams));
    int n = 0;
    for (int i = 0; i < tileCache_->getTileCount(); ++i)
      if (tileCache_->getTile(i)->header) ++n;
    put(&n, sizeof n);
    for (int i = 0; i < tileCache_->getTileCount(); ++i) {
      const dtCompressedTile* t = tileCache_->getTile(i);
      if (!t->header) continue;
      put(&t->dataSize, sizeof(int));
      put(t->data, static_cast<size_t>(t->dataSize));
    }
    const dtNavMesh* mesh = navMesh_.get();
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
    if (!out) {
      log::Warning("navigation cache {} could not be written", file);
      return;
    }
  }
  // Written aside and renamed, so a crash never leaves half a cache behind.
  std::filesystem::rename(tmp, file, ec);
  if (ec) log::Warning("navigation cache {} could not be written: {}", file, ec.message());
}

bool NavWorld::LoadCache(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const auto get = [&](void* p, size_t n) {
    return static_cast<bool>(in.read(static_cast<char*>(p), static_cast<std::streamsize>(n)));
  };
  char magic[4];
  int version = 0;
  NavMeshBuildSettings s;
  dtNavMeshParams mp;
  dtTileCacheParams tp;
  if (!get(magic, 4) || std::memcmp(magic, CacheMagic, 4) != 0 || !get(&version, sizeof version) ||
      version != CacheVersion || !get(&s, sizeof s) || !get(&mp, sizeof mp) || !get(&tp, sizeof tp))
    return false;
  settings_ = s;
  navMesh_.reset(dtAllocNavMesh());
  tileCache_.reset(dtAllocTileCache());
  query_.reset(dtAllocNavMeshQuery());
  if (!navMesh_ || dtStatusFailed(navMesh_->init(&mp)) || !tileCache_ ||
      dtStatusFailed(tileCache_->init(&tp, alloc_.get(), compressor_.get(), process_.get())) || !query_ ||
      dtStatusFailed(query_->init(navMesh_.get(), 8192)))
    return false;
  for (int pass = 0; pass < 2; ++pass) {
    int n = 0;
    if (!get(&n, sizeof n) || n < 0 || n > (1 << 22)) return false;
    for (int i = 0; i < n; ++i) {
      int size = 0;
      if (!get(&size, sizeof size) || size <= 0 || size > (64 << 20)) return false;
      auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(size), DT_ALLOC_PERM));
      if (!data || !get(data, static_cast<size_t>(size))) {
        dtFree(data);
        return false;
      }
      const dtStatus st = pass == 0 ? tileCache_->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr)
                                    : navMesh_->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr);
      if (dtStatusFailed(st)) {
        dtFree(data);
        return false;
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------- queries

void NavWorld::FilterFor(int areaMask, dtQueryFilter& f) const {
  f.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0xFFFFu));
  f.setExcludeFlags(0);
  for (int i = 0; i < NavMesh::AreaCount; ++i) f.setAreaCost(AreaCode(i), areaCosts[static_cast<size_t>(i)]);
}

bool NavWorld::Nearest(const Vector3& p, const Vector3& extents, const dtQueryFilter& f, dtPolyRef& ref,
                       Vector3& at) const {
  ref = 0;
  if (!query_) return false;
  float out[3];
  if (dtStatusFailed(query_->findNearestPoly(&p.x, &extents.x, &f, &ref, out)) || !ref) return false;
  at = Vector3(out[0], out[1], out[2]);
  return true;
}

int NavWorld::AreaOfPoly(dtPolyRef ref) const {
  unsigned char code = 0;
  if (!navMesh_ || dtStatusFailed(navMesh_->getPolyArea(ref, &code))) return -1;
  return AreaOf(code);
}

bool NavWorld::Path(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& out,
                    std::vector<dtPolyRef>* polysOut) const {
  out.ClearCorners();
  if (!query_) return false;
  dtQueryFilter f;
  FilterFor(areaMask, f);
  const Vector3 ext(2, 4, 2);
  dtPolyRef a, b;
  Vector3 pa, pb;
  if (!Nearest(from, ext, f, a, pa) || !Nearest(to, ext, f, b, pb)) return false;
  static thread_local std::vector<dtPolyRef> polys(MaxPathPolys);
  int n = 0;
  query_->findPath(a, b, &pa.x, &pb.x, &f, polys.data(), &n, MaxPathPolys);
  if (n <= 0) return false;
  Vector3 end = pb;
  const bool complete = polys[static_cast<size_t>(n - 1)] == b;
  if (!complete) query_->closestPointOnPoly(polys[static_cast<size_t>(n - 1)], &pb.x, &end.x, nullptr);
  static thread_local std::vector<float> straight(MaxCorners * 3);
  static thread_local std::vector<unsigned char> flags(MaxCorners);
  static thread_local std::vector<dtPolyRef> refs(MaxCorners);
  int ns = 0;
  query_->findStraightPath(&pa.x, &end.x, polys.data(), n, straight.data(), flags.data(), refs.data(), &ns, MaxCorners);
  for (int i = 0; i < ns; ++i)
    out.corners.emplace_back(straight[static_cast<size_t>(i) * 3], straight[static_cast<size_t>(i) * 3 + 1],
                             straight[static_cast<size_t>(i) * 3 + 2]);
  // Once more with a point at every change of area, for walking the path by area.
  query_->findStraightPath(&pa.x, &end.x, polys.data(), n, straight.data(), flags.data(), refs.data(), &ns, MaxCorners,
                           DT_STRAIGHTPATH_AREA_CROSSINGS);
  for (int i = 0; i < ns; ++i)
    out.walk.push_back({Vector3(straight[static_cast<size_t>(i) * 3], straight[static_cast<size_t>(i) * 3 + 1],
                                straight[static_cast<size_t>(i) * 3 + 2]),
                        refs[static_cast<size_t>(i)] ? AreaOfPoly(refs[static_cast<size_t>(i)]) : -1});
  out.status = complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
  if (polysOut) polysOut->assign(polys.begin(), polys.begin() + n);
  return true;
}

// ---------------------------------------------------------------- agents

void NavWorld::AddAgent(NavMeshAgent* a) {
  if (std::find(agents_.begin(), agents_.end(), a) == agents_.end()) agents_.push_back(a);
}

void NavWorld::RemoveAgent(NavMeshAgent* a) {
  std::erase(agents_, a);
  a->state().placed = false;
}

bool NavWorld::PlaceAgent(NavMeshAgent* a, const Vector3& at) {
  AgentState& st = a->state();
  dtQueryFilter f;
  FilterFor(a->areaMask, f);
  dtPolyRef ref;
  Vector3 on;
  if (!Nearest(at, Vector3(std::max(a->radius * 2, 1.0f), a->height, std::max(a->radius * 2, 1.0f)), f, ref, on)) {
    st.placed = false;
    return false;
  }
  st.corridor.reset(ref, &on.x);
  st.placed = true;
  return true;
}

bool NavWorld::PlanAgent(NavMeshAgent* a, const Vector3& target) {
  AgentState& st = a->state();
  st.destination = target;
  if (!st.placed && !PlaceAgent(a, a->transform()->position() - Vector3(0, a->baseOffset, 0))) return false;
  std::vector<dtPolyRef> polys;
  const float* p = st.corridor.getPos();
  if (!Path(Vector3(p[0], p[1], p[2]), target, a->areaMask, st.path, &polys)) {
    st.hasPath = false;
    return false;
  }
  st.corridor.setCorridor(&st.path.corners.back().x, polys.data(), static_cast<int>(polys.size()));
  st.hasPath = true;
  st.builtVersion = version_;
  return true;
}

void NavWorld::StepAgents(float dt) {
  if (!query_ || dt <= 0) return;
  for (size_t i = 0; i < agents_.size(); ++i) {
    NavMeshAgent* a = agents_[i];
    if (!a->isActiveAndEnabled()) continue;
    AgentState& st = a->state();
    Transform* t = a->transform();
    const Vector3 body = t->position() - Vector3(0, a->baseOffset, 0);
    if (!st.placed && !PlaceAgent(a, body)) continue;
    dtQueryFilter f;
    FilterFor(a->areaMask, f);
    // A planner follows its body; a walker's body follows it.
    if (!a->updatePosition) st.corridor.movePosition(&body.x, query_.get(), &f);
    if (st.hasPath && st.builtVersion != version_) PlanAgent(a, st.destination);
    const float* p = st.corridor.getPos();
    const Vector3 pos(p[0], p[1], p[2]);
    Vector3 desired(0);
    st.remaining = 0;
    if (st.hasPath) {
      float cv[4 * 3];
      unsigned char cf[4];
      dtPolyRef cp[4];
      const int nc = st.corridor.findCorners(cv, cf, cp, 4, query_.get(), &f);
      Vector3 prev = pos;
      bool reachesEnd = false;
      for (int k = 0; k < nc; ++k) {
        const Vector3 c(cv[k * 3], cv[k * 3 + 1], cv[k * 3 + 2]);
        st.remaining += glm::length(c - prev);
        prev = c;
        if (cf[k] & DT_STRAIGHTPATH_END) reachesEnd = true;
      }
      if (!reachesEnd) {
        const float* tg = st.corridor.getTarget();
        st.remaining += glm::length(Vector3(tg[0], tg[1], tg[2]) - prev);
      }
      st.steeringTarget = nc > 0 ? Vector3(cv[0], cv[1], cv[2]) : pos;
      const bool arrived = nc == 0 || (reachesEnd && st.remaining <= std::max(a->stoppingDistance, 0.05f));
      if (!arrived) {
        Vector3 dir = st.steeringTarget - pos;
        dir.y = 0;
        const float len = glm::length(dir);
        if (len > 1e-5f) {
          float s = a->speed;
          if (a->autoBraking && reachesEnd)
            s = std::min(s, std::sqrt(2 * std::max(a->acceleration, 0.01f) *
                                      std::max(st.remaining - a->stoppingDistance, 0.0f)));
          desired = dir / len * s;
        }
      }
    } else {
      st.steeringTarget = pos;
    }
    st.desiredVelocity = desired;
    const Vector3 want = a->isStopped() ? Vector3(0) : desired;
    const Vector3 dv = want - st.velocity;
    const float step = std::max(a->acceleration, 0.0f) * dt;
    st.velocity = glm::length(dv) <= step ? want : st.velocity + dv / glm::length(dv) * step;
    if (glm::length(st.velocity) > 0) {
      const Vector3 next = pos + st.velocity * dt;
      st.corridor.movePosition(&next.x, query_.get(), &f);
    }
    if (a->updatePosition) {
      const float* np = st.corridor.getPos();
      t->SetPosition(Vector3(np[0], np[1] + a->baseOffset, np[2]));
    }
    const Vector3 flat(st.velocity.x, 0, st.velocity.z);
    if (a->updateRotation && glm::length(flat) > 0.1f) {
      const float want = std::atan2(flat.x, flat.z) * math::Rad2Deg;
      const float have = t->eulerAngles().y;
      float delta = std::fmod(want - have + 540.0f, 360.0f) - 180.0f;
      const float maxTurn = a->angularSpeed * dt;
      delta = std::clamp(delta, -maxTurn, maxTurn);
      t->SetRotation(math::Euler(0, have + delta, 0));
    }
  }
}

// ---------------------------------------------------------------- obstacles

void NavWorld::AddObstacle(NavMeshObstacle* o) {
  if (std::find(obstacles_.begin(), obstacles_.end(), o) == obstacles_.end()) obstacles_.push_back(o);
}

void NavWorld::RemoveObstacle(NavMeshObstacle* o) {
  if (o->placed && tileCache_) {
    tileCache_->removeObstacle(o->obstacleRef);
    UpdateObstacles(0, true);
  }
  o->placed = false;
  std::erase(obstacles_, o);
}

bool NavWorld::PlaceObstacle(NavMeshObstacle* o) {
  if (!tileCache_) return false;
  if (o->placed) tileCache_->removeObstacle(o->obstacleRef);
  o->placed = false;
  const Transform* t = o->transform();
  const Vector3 c = t->TransformPoint(o->center);
  // Agents keep their radius away from a carved box, as from any other edge.
  const Vector3 h =
      glm::abs(o->size * t->lossyScale()) * 0.5f + Vector3(settings_.agentRadius, 0, settings_.agentRadius);
  const float yaw = t->eulerAngles().y * math::Deg2Rad;
  dtObstacleRef ref = 0;
  if (dtStatusFailed(tileCache_->addBoxObstacle(&c.x, &h.x, yaw, &ref))) return false;
  o->obstacleRef = ref;
  o->placed = true;
  o->placedAt = c;
  return true;
}

void NavWorld::UpdateObstacles(float dt, bool complete) {
  if (!tileCache_) return;
  bool upToDate = false;
  for (int i = 0; i < 64 && !upToDate; ++i) {
    tileCache_->update(dt, navMesh_.get(), &upToDate);
    if (!complete) break;
  }
  ++version_;
}

void NavWorld::StepObstacles(float dt) {
  if (!tileCache_) return;
  bool changed = false;
  for (NavMeshObstacle* o : obstacles_) {
    const bool wanted = o->isActiveAndEnabled() && o->carving;
    const Vector3 at = o->transform()->TransformPoint(o->center);
    if (!wanted) {
      if (o->placed) {
        tileCache_->removeObstacle(o->obstacleRef);
        o->placed = false;
        changed = true;
      }
      continue;
    }
    o->stillFor = glm::length(at - o->lastSeenAt) > 1e-4f ? 0 : o->stillFor + dt;
    o->lastSeenAt = at;
    const bool moved = glm::length(at - o->placedAt) > o->carvingMoveThreshold;
    if (!o->placed || (moved && (!o->carveOnlyStationary || o->stillFor >= o->carvingTimeToStationary)))
      changed |= PlaceObstacle(o);
  }
  if (changed) UpdateObstacles(dt, true);
}

}  // namespace engine::nav::detail

ENGINE_SERVICE("nav", 110, [](engine::Runtime&) { return std::make_unique<engine::nav::detail::NavWorld>(); });
