#pragma once
// The navigation service: one surface per agent type (the tiled mesh with its
// obstacle cache, the query object and the crowd that walks it), the area
// table, and the agents and obstacles it moves each frame.
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/runtime/Runtime.h"

namespace engine::nav::detail {

struct BakePlan;

// Detour keeps area i + 1 on a polygon (0 is Recast's "not walkable") and the
// flag bit 1 << i, which the query filter tests against the area mask.
inline unsigned char AreaCode(int area) { return static_cast<unsigned char>(area + 1); }
inline int AreaOf(unsigned char code) { return code > 0 ? code - 1 : -1; }

constexpr int MaxCorridorPolys = 256;

// The mesh's helpers that keep no state of their own, shared by the main thread
// and a bake's workers alike: the tile store (tiles kept as built), the area
// flags of new polygons, and the bake's allocator (plain heap memory).
dtTileCacheCompressor& TileStore();
dtTileCacheMeshProcess& AreaFlagger();
dtTileCacheAlloc& BakeAlloc();

// The cache file's checksum and the key of a bake's geometry: FNV-1a over whole
// words in four lanes (the bytes at the tail one by one), mixed at the end.
constexpr std::uint64_t CacheHashSeed = 1469598103934665603ull;
inline std::uint64_t CacheHash(std::uint64_t h, const void* data, size_t n) {
  constexpr std::uint64_t prime = 1099511628211ull;
  const auto* p = static_cast<const unsigned char*>(data);
  std::uint64_t lane[4] = {h, h ^ 1, h ^ 2, h ^ 3};
  size_t i = 0;
  for (; i + 32 <= n; i += 32)
    for (int k = 0; k < 4; ++k) {
      std::uint64_t w;
      std::memcpy(&w, p + i + 8 * static_cast<size_t>(k), sizeof w);
      lane[k] = (lane[k] ^ w) * prime;
    }
  h = lane[0];
  for (int k = 1; k < 4; ++k) h = ((h ^ (h >> 31)) ^ lane[k]) * prime;
  for (; i < n; ++i) h = (h ^ p[i]) * prime;
  return h ^ (h >> 29);
}

// Walks the stretches for up to maxDistance; true when the walk ended early (the
// stretches ran out, or one lies in an area outside the mask). hit holds where it ended.
bool WalkStretches(const std::vector<NavMeshPath::Stretch>& walk, int areaMask, float maxDistance, NavMeshHit& hit);

struct AgentState {
  // A planner's own corridor; a walker's lives in its crowd slot.
  dtPathCorridor corridor;
  int surface = -1;     // agent type whose mesh the agent stands on
  int crowdIndex = -1;  // slot in that surface's crowd, -1 for a planner
  bool placed = false;  // on the mesh
  bool hasPath = false;
  bool givenPath = false;  // follows a path it was handed, without shortcuts
  Vector3 destination{0, 0, 0};
  Vector3 velocity{0, 0, 0};
  Vector3 desiredVelocity{0, 0, 0};
  Vector3 steeringTarget{0, 0, 0};
  float remaining = 0;
  bool reachesEnd = false;     // the corners ahead end at the path's end
  bool arrived = false;        // within the stopping distance of the end
  // Someone to plan around: a neighbour on a collision course in the last crowd
  // step, or a moment before it (so that a manoeuvre is seen through).
  bool plansAround = false;
  float planAroundFor = 0;
  dtPolyRef targetRef = 0;     // where the path ends, also when the corridor was cut short
  float sincePlan = 0;
  Quaternion turnedTo{1, 0, 0, 0};  // the body's rotation as the agent last set it
  float turnedYaw = 0;
  NavMeshPath path;
  int plans = 0;  // paths planned for the agent so far
  bool toldCrowdFull = false;
  AgentState() { corridor.init(MaxCorridorPolys); }
};

struct CrowdSettings {
  int maxAgents = 512;
  float maxAgentRadius = 2;
  float separationWeight = 2;
};

// One agent type's mesh and everything that runs on it.
struct Surface {
  Surface();
  ~Surface();
  // A cache file as read: the tiles of a mesh loaded from it live here, so it
  // goes after everything that points into it.
  std::unique_ptr<unsigned char[]> cacheBytes;
  NavMeshBuildSettings settings;
  std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> navMesh;
  std::unique_ptr<dtTileCache, void (*)(dtTileCache*)> tileCache;
  std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query;
  std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd;
  // The area mask behind each of the crowd's filter slots.
  std::array<int, DT_CROWD_MAX_QUERY_FILTER_TYPE> slotMasks{};
  int slotCount = 0;
  bool fromCache = false;
};

class NavWorld : public Service {
 public:
  NavWorld();
  ~NavWorld() override;
  static NavWorld* Current();

  void OnPhase(Phase p) override;

  bool Build(const std::vector<NavMeshBuildSource>& sources, const NavMeshBuildSettings& s, const std::string& cache);
  // A bake in three parts, so that its tiles can run on worker threads while the
  // main thread goes on. Planning (main thread) loads the cache where it can: a
  // plan from the cache has no tiles left; null when there is nothing to bake.
  // Each tile is baked once, on any thread: it touches nothing but its plan.
  // Finishing (main thread) puts the mesh in place of its agent type's.
  std::unique_ptr<BakePlan> PlanBake(const std::vector<NavMeshBuildSource>& sources, const NavMeshBuildSettings& s,
                                     const std::string& cache);
  static void BakeTile(BakePlan& plan, int tile);
  bool FinishBake(BakePlan& plan);
  // Plans for every agent type of the data, from one collection of the geometry
  // per layer mask; waking lists root objects about to wake, whose colliders count
  // as the awake ones do. False when a type has nothing to bake.
  bool PlanAll(const std::vector<SceneObject*>* waking, const std::string& cache,
               std::vector<std::unique_ptr<BakePlan>>& plans);
  void Clear();
  void Clear(int agentTypeID);
  bool hasData() const;
  bool hasData(int agentTypeID) const;
  bool fromCache = false;
  // The scene whose start baked the meshes: they go when it unloads.
  std::string bakedFor;

  // Areas and agent types.
  std::array<std::string, NavMesh::AreaCount> areaNames;
  std::array<float, NavMesh::AreaCount> areaCosts;
  std::vector<NavMeshBuildSettings> agentTypes;  // never empty; index = agent type id
  std::vector<std::string> agentTypeNames;
  CrowdSettings crowdSettings;
  void AreaCostsChanged();

  // Queries.
  Surface* surface(int agentTypeID) const;
  void FilterFor(int areaMask, dtQueryFilter& f) const;
  bool Nearest(const Surface& s, const Vector3& p, const Vector3& extents, const dtQueryFilter& f, dtPolyRef& ref,
               Vector3& at) const;
  // From the start polygon when one is given (an agent's own), else from the nearest.
  bool Path(const Surface& s, const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& out,
            dtPolyRef start = 0);
  int AreaOfPoly(const Surface& s, dtPolyRef ref) const;

  // Agents and obstacles.
  void AddAgent(NavMeshAgent* a);
  void RemoveAgent(NavMeshAgent* a);
  bool PlaceAgent(NavMeshAgent* a, const Vector3& at);
  bool PlanAgent(NavMeshAgent* a, const Vector3& target);
  bool GiveAgentPath(NavMeshAgent* a, const NavMeshPath& path);
  void ResetAgent(NavMeshAgent* a);
  void MoveAgentTo(NavMeshAgent* a, const Vector3& p);
  const dtPathCorridor* CorridorOf(const NavMeshAgent* a) const;
  bool SampleCorridor(const NavMeshAgent* a, int areaMask, float maxDistance, NavMeshHit& hit);
  void AddObstacle(NavMeshObstacle* o);
  void RemoveObstacle(NavMeshObstacle* o);
  // Runs pending obstacle changes into the meshes now.
  void UpdateObstacles(float dt, bool complete);

 private:
  void StepAgents(float dt);
  void StepWalker(NavMeshAgent* a, Surface& s, float dt);
  void StepPlanner(NavMeshAgent* a, Surface& s, float dt);
  void StepObstacles(float dt);
  void ReplanCrossingChangedTiles(int surfaceIndex);
  // Replans only the stretch from firstBad to lastBad of the agent's corridor.
  bool RepairCorridor(NavMeshAgent* a, Surface& s, int firstBad, int lastBad);
  bool PlaceObstacle(NavMeshObstacle* o, int surfaceIndex);
  void DropFromCrowd(NavMeshAgent* a);
  int FilterSlot(Surface& s, int areaMask);
  void ConfigureCrowdAgent(NavMeshAgent* a, Surface& s, dtCrowdAgentParams& p);
  bool SetCorridor(NavMeshAgent* a, Surface& s, const Vector3& target, const dtPolyRef* polys, int n,
                   dtPolyRef targetRef);
  bool LoadCache(Surface& s, const std::string& file, std::uint64_t key);
  void SaveCache(const Surface& s, const std::string& file, std::uint64_t key) const;
  bool InitMesh(Surface& s, const float* origin, int tilesX, int tilesZ);
  bool InitCrowd(Surface& s);

  std::unique_ptr<dtTileCacheAlloc> carveAlloc_;  // the obstacle caches', on the main thread
  // After what they use, so the obstacle caches go first.
  std::array<std::unique_ptr<Surface>, NavMesh::MaxAgentTypes> surfaces_;
  std::vector<NavMeshAgent*> agents_;
  std::vector<NavMeshObstacle*> obstacles_;
  // Scratch for plans and walks: kept, so planning allocates nothing.
  std::vector<dtPolyRef> polys_;
  std::vector<float> straight_;
  std::vector<unsigned char> straightFlags_;
  std::vector<dtPolyRef> straightRefs_;
  std::vector<NavMeshPath::Stretch> walk_;
  int unloadHook_ = 0;
};

}  // namespace engine::nav::detail
