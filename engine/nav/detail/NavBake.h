#pragma once
// One agent type's bake under way: the geometry as Recast takes it, the tiles
// still to rasterize and what each tile's job handed back. The main thread plans
// it and finishes it; the tiles in between may run on any thread, each once.
#include <recastnavigation/Recast.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/nav/detail/NavWorld.h"

namespace engine::nav::detail {

// What one tile's job hands back: its obstacle-cache layers and their Detour tiles.
struct TileOut {
  std::vector<std::pair<unsigned char*, int>> layers;
  std::vector<std::pair<unsigned char*, int>> meshes;
  bool failed = false;
};

struct BakePlan {
  BakePlan();
  ~BakePlan();
  BakePlan(const BakePlan&) = delete;
  BakePlan& operator=(const BakePlan&) = delete;

  NavMeshBuildSettings settings;
  std::unique_ptr<Surface> surface;
  std::uint64_t key = 0;  // the geometry's and the settings'
  std::string cacheFile;  // empty: no cache
  bool fromCache = false;  // loaded whole: no tiles to bake
  // Everything in one soup: vertices, triangles and an area code per triangle.
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  float bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};
  int tilesX = 0, tilesZ = 0;
  rcConfig cfg{};
  // Triangles bucketed by the tiles (with their borders) they touch.
  std::vector<std::vector<int>> buckets;
  std::vector<TileOut> out;

  int tileCount() const { return fromCache ? 0 : static_cast<int>(buckets.size()); }
};

}  // namespace engine::nav::detail
