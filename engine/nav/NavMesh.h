#pragma once
// Navigation meshes: baked from the static colliders of the loaded scenes (or
// from given triangles), with named areas and costs, and the queries on them:
// paths with an area mask, the nearest point on the mesh, navigation rays, and
// walking a path for a distance. Areas are numbered 0..15; a mask has bit i for area i.
// Each agent type (radius, height, climb, slope) walks its own mesh; queries
// name the agent type in their filter, and those without one use type 0.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Types.h"
#include "engine/reflect/LayerMask.h"

namespace engine {

class SceneObject;

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

struct NavMeshHit {
  Vector3 position{0, 0, 0};
  Vector3 normal{0, 0, 0};
  float distance = 0;
  int mask = 0;  // the area bit where the query ended
  bool hit = false;
};

class NavMeshPath {
 public:
  std::vector<Vector3> corners;
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  // The path as walked, split where it crosses from one area into another: the
  // stretch from walk[i] to walk[i + 1] lies in walk[i].area.
  struct Stretch {
    Vector3 point;
    int area;
  };
  std::vector<Stretch> walk;
  // The mesh polygons the path runs through, so an agent handed the path
  // follows exactly this route; only valid for the agent type it was made on.
  std::vector<std::uint64_t> polygons;
  int agentTypeID = 0;
  void ClearCorners() {
    corners.clear();
    walk.clear();
    polygons.clear();
    status = NavMeshPathStatus::PathInvalid;
  }
  float Length() const;
};

// One piece of walkable geometry for a bake, in world space.
struct NavMeshBuildSource {
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  int area = 0;
};

struct NavMeshBuildSettings {
  int agentTypeID = 0;
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentClimb = 0.4f;
  float agentSlope = 45.0f;  // degrees
  float cellSize = 0.4f;
  float cellHeight = 0.2f;
  int tileSize = 128;  // cells along a tile's side, 16..255
  int maxObstacles = 256;
  // Colliders on these layers take part in a scene bake.
  LayerMask layerMask = 0xFFFFFFFFu;
  // Worker threads for the bake; 0 uses every core. The result does not depend on it.
  int bakeThreads = 0;
};

// Which mesh a query runs on and which areas it may cross.
struct NavMeshQueryFilter {
  int agentTypeID = 0;
  int areaMask = -1;
};

class NavMesh {
 public:
  static constexpr int AllAreas = -1;
  static constexpr int AreaCount = 16;
  static constexpr int MaxAgentTypes = 8;

  // Areas from data (physics/navigation.json): index by name, -1 for a missing one.
  static int GetAreaFromName(const std::string& name);
  static float GetAreaCost(int area);
  static void SetAreaCost(int area, float cost);
  // Bake settings as the data gives them ("bake" and "agentTypes" in
  // physics/navigation.json): the first agent type's, or those of one type.
  static NavMeshBuildSettings DefaultSettings();
  static int GetSettingsCount();
  static NavMeshBuildSettings GetSettingsByIndex(int index);
  static NavMeshBuildSettings GetSettingsByID(int agentTypeID);
  // -1 for a name the data does not list.
  static int GetAgentTypeIDFromName(const std::string& name);

  // Bakes from every active static solid collider of the loaded scenes on the
  // settings' layers (NavMeshModifier components give areas or leave objects out).
  // With a cache folder the result is stored there, keyed by the geometry and the
  // settings, and an unchanged scene loads from it instead. False when nothing walkable was found.
  // A build replaces the mesh of the settings' agent type only.
  static bool BuildFromScene(const NavMeshBuildSettings& settings, const std::string& cacheFolder = "");
  static bool Build(const std::vector<NavMeshBuildSource>& sources, const NavMeshBuildSettings& settings,
                    const std::string& cacheFolder = "");
  // Every agent type of the data, from one collection of the scene, baked side
  // by side on the worker threads; false when any failed.
  static bool BuildAllFromScene(const std::string& cacheFolder = "");
  // Where a scene's meshes are cached: a folder of its own in the user's data folder.
  static std::string CacheFolderFor(const std::string& sceneName);
  static void Clear();
  static bool HasData();
  static bool HasData(int agentTypeID);
  // Whether the last build came from the cache.
  static bool loadedFromCache();
  // The geometry a scene bake would use. The colliders under the waking roots
  // (sleeping root objects about to wake) count as if they were awake.
  static void CollectSources(LayerMask layerMask, std::vector<NavMeshBuildSource>& out);
  static void CollectSources(LayerMask layerMask, std::vector<NavMeshBuildSource>& out,
                             const std::vector<SceneObject*>& waking);

  static bool CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path);
  static bool CalculatePath(const Vector3& source, const Vector3& target, const NavMeshQueryFilter& filter,
                            NavMeshPath& path);
  static bool SamplePosition(const Vector3& position, NavMeshHit& hit, float maxDistance, int areaMask);
  static bool SamplePosition(const Vector3& position, NavMeshHit& hit, float maxDistance,
                             const NavMeshQueryFilter& filter);
  // True when the straight walk from source meets an edge of the mesh before target.
  static bool Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit, int areaMask);
  static bool Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit, const NavMeshQueryFilter& filter);
  // Walks the path for up to maxDistance; true when the walk ended early (the path
  // ran out, or it enters an area outside the mask). hit holds where it ended.
  static bool SamplePathPosition(const NavMeshPath& path, int areaMask, float maxDistance, NavMeshHit& hit);
};

}  // namespace engine
