#pragma once
// The navigation service: the tiled mesh with its obstacle cache, the query
// object, the area table, and the agents and obstacles it moves each frame.
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/runtime/Runtime.h"

namespace engine::nav::detail {

// Detour keeps area i + 1 on a polygon (0 is Recast's "not walkable") and the
// flag bit 1 << i, which the query filter tests against the area mask.
inline unsigned char AreaCode(int area) { return static_cast<unsigned char>(area + 1); }
inline int AreaOf(unsigned char code) { return code > 0 ? code - 1 : -1; }

struct AgentState {
  dtPathCorridor corridor;
  bool placed = false;  // on the mesh
  bool hasPath = false;
  Vector3 destination{0, 0, 0};
  Vector3 velocity{0, 0, 0};
  Vector3 desiredVelocity{0, 0, 0};
  Vector3 steeringTarget{0, 0, 0};
  float remaining = 0;
  NavMeshPath path;
  int builtVersion = -1;
  AgentState() { corridor.init(256); }
};

class NavWorld : public Service {
 public:
  NavWorld();
  ~NavWorld() override;
  static NavWorld* Current();

  void OnPhase(Phase p) override;

  bool Build(const std::vector<NavMeshBuildSource>& sources, const NavMeshBuildSettings& s, const std::string& cache);
  void Clear();
  bool hasData() const { return navMesh_ != nullptr; }
  bool fromCache = false;

  // Areas.
  std::array<std::string, NavMesh::AreaCount> areaNames;
  std::array<float, NavMesh::AreaCount> areaCosts;
  NavMeshBuildSettings defaults;

  // Queries.
  void FilterFor(int areaMask, dtQueryFilter& f) const;
  bool Nearest(const Vector3& p, const Vector3& extents, const dtQueryFilter& f, dtPolyRef& ref, Vector3& at) const;
  bool Path(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& out,
            std::vector<dtPolyRef>* polys = nullptr) const;
  int AreaOfPoly(dtPolyRef ref) const;
  dtNavMeshQuery* query() const { return query_.get(); }

  // Agents and obstacles.
  void AddAgent(NavMeshAgent* a);
  void RemoveAgent(NavMeshAgent* a);
  bool PlaceAgent(NavMeshAgent* a, const Vector3& at);
  bool PlanAgent(NavMeshAgent* a, const Vector3& target);
  void AddObstacle(NavMeshObstacle* o);
  void RemoveObstacle(NavMeshObstacle* o);
  // Runs pending obstacle changes into the mesh now.
  void UpdateObstacles(float dt, bool complete);
  int meshVersion() const { return version_; }

 private:
  void StepAgents(float dt);
  void StepObstacles(float dt);
  bool PlaceObstacle(NavMeshObstacle* o);
  bool LoadCache(const std::string& file);
  void SaveCache(const std::string& file) const;
  bool InitMesh(const float* origin, int tilesX, int tilesZ, const NavMeshBuildSettings& s);

  std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> navMesh_;
  std::unique_ptr<dtTileCache, void (*)(dtTileCache*)> tileCache_;
  std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query_;
  std::unique_ptr<dtTileCacheAlloc> alloc_;
  std::unique_ptr<dtTileCacheCompressor> compressor_;
  std::unique_ptr<dtTileCacheMeshProcess> process_;
  NavMeshBuildSettings settings_;
  std::vector<NavMeshAgent*> agents_;
  std::vector<NavMeshObstacle*> obstacles_;
  int version_ = 0;
};

}  // namespace engine::nav::detail
