/*
 * Gathers colliders as world-space triangles, has them baked into one mesh per agent type, and
 * answers path, nearest-point and ray queries on those meshes. The meshes, areas and settings live
 * in the current NavWorld, which is fetched anew on each call; without one, the functions fall
 * back to defaults, -1 or false. A scene bake collects sources first and then builds from them.
 * Point and ray queries pick the agent type's surface, make a filter from the area mask and snap
 * the position to the mesh before they fill in the hit. Walking a finished path needs only the
 * stretches stored in it.
 */
#include "engine/nav/NavMesh.h"

#include <cctype>
#include <cfloat>
#include <filesystem>
#include <memory>
#include <utility>

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/nav/NavMeshModifier.h"
#include "engine/nav/detail/NavBake.h"
#include "engine/nav/detail/ParallelFor.h"
#include "engine/object/Layers.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using nav::detail::NavWorld;

// Sums the straight pieces between corners; fewer than two corners give 0.
float NavMeshPath::Length() const {
  float d = 0;
  for (size_t i = 1; i < corners.size(); ++i) d += glm::length(corners[i] - corners[i - 1]);
  return d;
}

int NavMesh::GetAreaFromName(const std::string& name) {
  auto* w = NavWorld::Current();
  if (!w || name.empty()) return -1;
  // The first match wins if two areas share a name.
  for (int i = 0; i < AreaCount; ++i)
    if (w->areaNames[static_cast<size_t>(i)] == name) return i;
  return -1;
}

float NavMesh::GetAreaCost(int area) {
  auto* w = NavWorld::Current();
  // The fallback of 1 equals the lowest cost SetAreaCost will store.
  if (!w || area < 0 || area >= AreaCount) return 1;
  return w->areaCosts[static_cast<size_t>(area)];
}

void NavMesh::SetAreaCost(int area, float cost) {
  auto* w = NavWorld::Current();
  if (!w || area < 0 || area >= AreaCount) return;
  // Detour's search needs costs of at least one to stay correct.
  w->areaCosts[static_cast<size_t>(area)] = std::max(cost, 1.0f);
  // Comes after the store, so whatever reads the table in response sees the new cost.
  w->AreaCostsChanged();
}

NavMeshBuildSettings NavMesh::DefaultSettings() { return GetSettingsByIndex(0); }

int NavMesh::GetSettingsCount() {
  auto* w = NavWorld::Current();
  // Without a world the count is 1, matching the one default set that GetSettingsByIndex then
  // returns.
  return w ? static_cast<int>(w->agentTypes.size()) : 1;
}

NavMeshBuildSettings NavMesh::GetSettingsByIndex(int index) {
  auto* w = NavWorld::Current();
  if (!w || index < 0 || index >= static_cast<int>(w->agentTypes.size())) return NavMeshBuildSettings{};
  return w->agentTypes[static_cast<size_t>(index)];
}

NavMeshBuildSettings NavMesh::GetSettingsByID(int agentTypeID) {
  // Agent type ids are their places in the data's list.
  NavMeshBuildSettings s = GetSettingsByIndex(agentTypeID);
  // An id outside the list gets default settings but keeps the id asked for, so a build with them
  // still targets that agent type.
  s.agentTypeID = agentTypeID;
  return s;
}

int NavMesh::GetAgentTypeIDFromName(const std::string& name) {
  auto* w = NavWorld::Current();
  if (!w) return -1;
  for (size_t i = 0; i < w->agentTypeNames.size(); ++i)
    if (w->agentTypeNames[i] == name) return static_cast<int>(i);
  return -1;
}

namespace {
// Appends a box as 8 corners and 12 triangles. center is in local space, but half already includes
// the scale. It is divided by the scale because TransformPoint applies it again: size 2 at scale 3
// gives half 3, local 1, and 3 in the world. The 1e-6 floor avoids dividing by zero on a flattened
// axis.
void AddBox(NavMeshBuildSource& s, const Transform* t, const Vector3& center, const Vector3& half) {
  // Each row goes round one face, and its triangles are entries 0, 1, 2 and 0, 2, 3. The bits of a
  // corner number pick the sides of x, y and z, so corner 5 is +x, -y, +z. Changing that numbering
  // breaks this table.
  static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  const int base = static_cast<int>(s.vertices.size());
  for (int i = 0; i < 8; ++i) {
    const Vector3 local(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
    s.vertices.push_back(t->TransformPoint(center + local / glm::max(glm::abs(t->lossyScale()), Vector3(1e-6f))));
  }
  const Vector3 mid = t->TransformPoint(center);
  for (auto& f : faces) {
    for (int tri = 0; tri < 2; ++tri) {
      int a = base + f[0], b = base + f[1 + tri], c = base + f[2 + tri];
      // Wound so the face's normal points out of the box: up on the top face.
      const Vector3 n = glm::cross(s.vertices[static_cast<size_t>(b)] - s.vertices[static_cast<size_t>(a)],
                                   s.vertices[static_cast<size_t>(c)] - s.vertices[static_cast<size_t>(a)]);
      // Tested per triangle, not fixed in the table, because a negative scale mirrors the box and
      // flips its windings.
      if (glm::dot(n, (s.vertices[static_cast<size_t>(a)] - mid)) < 0) std::swap(b, c);
      s.triangles.insert(s.triangles.end(), {a, b, c});
    }
  }
}
}  // namespace

namespace {
// The world bounds of a shape that takes no part in the simulation yet (an
// object about to wake), from its own numbers.
physics::Bounds OwnBounds(const Collider* c) {
  physics::Bounds b;
  b.center = c->worldCenter();
  if (auto* sphere = dynamic_cast<const SphereCollider*>(c)) {
    // A sphere stays round under uneven scale, so the largest axis sets its size: radius 0.5 at
    // scale (1, 2, 1) gives extents of 1.
    const Vector3 s = glm::abs(c->transform()->lossyScale());
    b.extents = Vector3(std::abs(sphere->radius) * std::max({s.x, s.y, s.z}));
  } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(c)) {
    Vector3 p, q;
    float r = 0;
    capsule->WorldSegment(p, q, r);
    b.center = (p + q) * 0.5f;
    // The box spans the two end centres and grows by r on each side: upright centres 1 apart with
    // r = 0.5 give extents (0.5, 1, 0.5).
    b.extents = glm::abs(q - p) * 0.5f + Vector3(r);
  }
  return b;
}

// The colliders under an object about to wake that will be awake with it.
void WakingColliders(const SceneObject* o, std::vector<Collider*>& out, bool root) {
  // The root's own inactive flag is ignored since it is about to wake, but a child switched off
  // itself stays asleep along with its whole subtree.
  if (!root && !o->activeSelf()) return;
  o->GetComponents<Collider>(out);
  for (const Transform* child : o->transform()->children()) WakingColliders(child->gameObject(), out, false);
}
}  // namespace

void NavMesh::CollectSources(LayerMask layerMask, std::vector<NavMeshBuildSource>& out) {
  CollectSources(layerMask, out, {});
}

void NavMesh::CollectSources(LayerMask layerMask, std::vector<NavMeshBuildSource>& out,
                             const std::vector<SceneObject*>& waking) {
  out.clear();
  if (!World::Exists()) return;
  std::vector<Collider*> cols;
  World::Get().ForEachObject([&](SceneObject* o) {
    if (!o->activeInHierarchy()) return;
    o->GetComponents<Collider>(cols);
  });
  // Marks where colliders of active objects end and those of waking roots begin. The loop below
  // tells them apart by index alone, so cols must not be sorted or filtered in between.
  const size_t awake = cols.size();
  // Roots that are already active were gathered above; taking them again would list their
  // colliders twice.
  for (const SceneObject* root : waking)
    if (root && !root->activeInHierarchy()) WakingColliders(root, cols, true);
  for (size_t i = 0; i < cols.size(); ++i) {
    Collider* c = cols[i];
    const bool asleep = i >= awake;
    // A sleeping collider's object is still inactive, so only the collider's own enabled flag can
    // be asked.
    if (c->isTrigger || !(asleep ? c->enabled() : c->isActiveAndEnabled())) continue;
    // A sleeping collider is in no body yet: the body it will join is its parents'.
    if (asleep ? c->GetComponentInParent<Rigidbody>() != nullptr : c->attachedRigidbody() != nullptr) continue;
    if (!Layers::InMask(c->gameObject()->layer(), layerMask)) continue;
    const NavMeshModifier* mod = c->GetComponentInParent<NavMeshModifier>();
    if (mod && mod->ignoreFromBuild) continue;
    NavMeshBuildSource s;
    s.area = 0;
    if (mod) {
      s.area = GetAreaFromName(mod->area);
      // An unknown or empty area name comes back as -1, which is no area index, so the source
      // falls back to area 0.
      if (s.area < 0) {
        log::Warning("{}: navigation area \"{}\" does not exist; it is baked as \"Walkable\"", c->name(), mod->area);
        s.area = 0;
      }
    }
    const Transform* t = c->transform();
    const Vector3 scale = glm::abs(t->lossyScale());
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
      AddBox(s, t, c->center, glm::abs(box->size) * scale * 0.5f);
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
      // s starts empty here, so the mesh's own indices fit the new vertices without an offset.
      for (auto& v : mesh->vertices) s.vertices.push_back(t->TransformPoint(v));
      // An incomplete last triangle is left out: 7 indices give two triangles.
      for (size_t k = 0; k + 2 < mesh->triangles.size(); k += 3) {
        int a = mesh->triangles[k], b = mesh->triangles[k + 1], cc = mesh->triangles[k + 2];
        if (a < 0 || b < 0 || cc < 0 || static_cast<size_t>(std::max({a, b, cc})) >= s.vertices.size()) continue;
        // Either winding walks: ground meshes come from tools that disagree on it.
        const Vector3 n = glm::cross(s.vertices[static_cast<size_t>(b)] - s.vertices[static_cast<size_t>(a)],
                                     s.vertices[static_cast<size_t>(cc)] - s.vertices[static_cast<size_t>(a)]);
        // Triangles facing down are turned to face up; vertical ones, with n.y of 0, keep their
        // winding.
        if (n.y < 0) std::swap(b, cc);
        s.triangles.insert(s.triangles.end(), {a, b, cc});
      }
    } else {
      // Round shapes block as their boxes: nobody walks on a ball.
      const physics::Bounds b = c->simulationSlot() ? c->bounds() : OwnBounds(c);
      const Vector3 lo = b.min(), hi = b.max();
      for (int k = 0; k < 8; ++k) s.vertices.emplace_back(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z);
      // Uses the same corner numbering as AddBox. These corners are axis-aligned and never
      // mirrored, so the windings can be fixed: {2, 6, 3} has edges +z and +x, whose cross product
      // points up.
      static const int tris[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                      {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
      for (auto& tr : tris) s.triangles.insert(s.triangles.end(), {tr[0], tr[1], tr[2]});
    }
    out.push_back(std::move(s));
  }
}

bool NavMesh::Build(const std::vector<NavMeshBuildSource>& sources, const NavMeshBuildSettings& settings,
                    const std::string& cacheFolder) {
  auto* w = NavWorld::Current();
  return w && w->Build(sources, settings, cacheFolder);
}

bool NavMesh::BuildFromScene(const NavMeshBuildSettings& settings, const std::string& cacheFolder) {
  std::vector<NavMeshBuildSource> sources;
  CollectSources(settings.layerMask, sources);
  // Only layerMask affects the collecting; the other settings matter to the bake.
  return Build(sources, settings, cacheFolder);
}

bool NavMesh::BuildAllFromScene(const std::string& cacheFolder) {
  auto* w = NavWorld::Current();
  if (!w) return false;
  std::vector<std::unique_ptr<nav::detail::BakePlan>> plans;
  bool ok = w->PlanAll(nullptr, cacheFolder, plans);
  // Every type's tiles in one queue: the workers never wait for one type to end.
  std::vector<std::pair<nav::detail::BakePlan*, int>> jobs;
  // The jobs hold plain pointers into plans, which must keep its entries until the tiles are
  // baked.
  for (auto& p : plans)
    for (int t = 0; t < p->tileCount(); ++t) jobs.emplace_back(p.get(), t);
  const int n = static_cast<int>(jobs.size());
  // The first agent type's bakeThreads sets the worker count for all types, as they share one
  // queue.
  nav::detail::ParallelFor(n, nav::detail::WorkerCount(w->agentTypes.front().bakeThreads, n),
                           [&](int i, int) { NavWorld::BakeTile(*jobs[static_cast<size_t>(i)].first,
                                                                jobs[static_cast<size_t>(i)].second); });
  bool allCached = !plans.empty();
  for (auto& p : plans) {
    allCached &= p->fromCache;
    // The &= form still calls FinishBake after an earlier failure, so one bad type does not keep
    // the others from being finished.
    ok &= w->FinishBake(*p);
  }
  w->fromCache = ok && allCached;
  return ok;
}

std::string NavMesh::CacheFolderFor(const std::string& sceneName) {
  // A name of the scene's own letters only: no separators, no way out of the folder.
  std::string folder(std::max<size_t>(sceneName.size(), 1), '_');
  for (size_t i = 0; i < sceneName.size(); ++i) {
    const char c = sceneName[i];
    // isalnum is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast. "Level 1/b" becomes "Level_1_b", and an empty name becomes "_".
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') folder[i] = c;
  }
  return (std::filesystem::path(app::Application::PersistentDataPath()) / "navigation" / folder).string();
}

void NavMesh::Clear() {
  if (auto* w = NavWorld::Current()) w->Clear();
}

bool NavMesh::HasData() {
  auto* w = NavWorld::Current();
  return w && w->hasData();
}

bool NavMesh::HasData(int agentTypeID) {
  auto* w = NavWorld::Current();
  return w && w->hasData(agentTypeID);
}

bool NavMesh::loadedFromCache() {
  auto* w = NavWorld::Current();
  // The flag alone is not enough: a mesh must be present too.
  return w && w->hasData() && w->fromCache;
}

bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, int areaMask, NavMeshPath& path) {
  return CalculatePath(source, target, NavMeshQueryFilter{0, areaMask}, path);
}

bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, const NavMeshQueryFilter& filter,
                            NavMeshPath& path) {
  auto* w = NavWorld::Current();
  auto* s = w ? w->surface(filter.agentTypeID) : nullptr;
  if (!s) {
    // Emptied so that corners from an earlier query cannot pass for a new path.
    path.ClearCorners();
    return false;
  }
  return w->Path(*s, source, target, filter.areaMask, path);
}

bool NavMesh::SamplePosition(const Vector3& position, NavMeshHit& hit, float maxDistance, int areaMask) {
  return SamplePosition(position, hit, maxDistance, NavMeshQueryFilter{0, areaMask});
}

bool NavMesh::SamplePosition(const Vector3& position, NavMeshHit& hit, float maxDistance,
                             const NavMeshQueryFilter& filter) {
  hit = NavMeshHit{};
  // A miss leaves position and distance at FLT_MAX, so it loses any comparison for the nearest
  // hit.
  hit.position = Vector3(FLT_MAX);
  hit.distance = FLT_MAX;
  auto* w = NavWorld::Current();
  auto* s = w ? w->surface(filter.agentTypeID) : nullptr;
  if (!s || maxDistance <= 0) return false;
  dtQueryFilter f;
  w->FilterFor(filter.areaMask, f);
  dtPolyRef ref;
  Vector3 at;
  if (!w->Nearest(*s, position, Vector3(maxDistance), f, ref, at)) return false;
  const float d = glm::length(at - position);
  // The search covers a box, whose corners lie beyond maxDistance. With a limit of 2, a point
  // offset by (1.5, 0, 1.5) is inside the box but 2.12 away, so it is refused.
  if (d > maxDistance) return false;
  hit.position = at;
  hit.distance = d;
  // The normal is plain up, not the slope of the ground.
  hit.normal = Vector3(0, 1, 0);
  const int area = w->AreaOfPoly(*s, ref);
  // Area 3 gives mask 8; an unknown area gives 0, as shifting by a negative count is undefined.
  hit.mask = area >= 0 ? 1 << area : 0;
  hit.hit = true;
  return true;
}

bool NavMesh::Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit, int areaMask) {
  return Raycast(source, target, hit, NavMeshQueryFilter{0, areaMask});
}

bool NavMesh::Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit, const NavMeshQueryFilter& filter) {
  hit = NavMeshHit{};
  auto* w = NavWorld::Current();
  auto* s = w ? w->surface(filter.agentTypeID) : nullptr;
  if (!s) return false;
  dtQueryFilter f;
  w->FilterFor(filter.areaMask, f);
  dtPolyRef start;
  Vector3 from;
  // A source with no mesh near it counts as blocked on the spot: true, at distance 0.
  if (!w->Nearest(*s, source, Vector3(2, 4, 2), f, start, from)) {
    hit.position = source;
    hit.hit = true;
    return true;
  }
  float t = 0, normal[3] = {0, 0, 0};
  // The size must match the limit passed to raycast, which writes up to that many entries.
  dtPolyRef polys[256];
  int n = 0;
  s->query->raycast(start, &from.x, &target.x, &f, &t, normal, polys, &n, 256);
  const int area = n > 0 ? w->AreaOfPoly(*s, polys[n - 1]) : -1;
  hit.mask = area >= 0 ? 1 << area : 0;
  // Detour sets t to FLT_MAX when the ray reaches its end; otherwise t is the fraction walked
  // before the wall.
  if (t > 1) {
    // Reached the target: no edge in the way.
    hit.position = target;
    hit.distance = glm::length(target - from);
    return false;
  }
  // Measured from the snapped start, not from source: t = 0.25 on a walk of 8 stops 2 along.
  hit.position = from + (target - from) * t;
  hit.normal = Vector3(normal[0], normal[1], normal[2]);
  hit.distance = glm::length(hit.position - from);
  hit.hit = true;
  return true;
}

bool NavMesh::SamplePathPosition(const NavMeshPath& path, int areaMask, float maxDistance, NavMeshHit& hit) {
  // Reads only the stored stretches, so no mesh is needed.
  return nav::detail::WalkStretches(path.walk, areaMask, maxDistance, hit);
}

// Steps through the stretches, adding up their lengths. For points at 0, 4 and 10 and a
// maxDistance of 6, the first stretch leaves walked at 4; the second gives k = (6 - 4) / 6, so the
// walk ends at 6 and returns false.
bool nav::detail::WalkStretches(const std::vector<NavMeshPath::Stretch>& w, int areaMask, float maxDistance,
                                NavMeshHit& hit) {
  hit = NavMeshHit{};
  if (w.empty()) return true;
  hit.position = w.front().point;
  float walked = 0;
  // The last entry only closes the final stretch, so its area is not read.
  for (size_t i = 0; i + 1 < w.size(); ++i) {
    const int area = w[i].area;
    hit.mask = area >= 0 ? 1 << area : 0;
    // A stretch without a known area has mask 0 and stops the walk under any areaMask, even -1.
    // hit.mask then keeps the bit of the area that was refused.
    if (!(static_cast<unsigned>(areaMask) & static_cast<unsigned>(hit.mask))) {
      hit.position = w[i].point;
      hit.distance = walked;
      hit.hit = true;
      return true;
    }
    const float len = glm::length(w[i + 1].point - w[i].point);
    // Ending exactly on a stretch's end counts as the full distance, not as running out. The len
    // test below avoids 0 / 0 when two points coincide.
    if (walked + len >= maxDistance) {
      const float k = len > 0 ? (maxDistance - walked) / len : 0;
      hit.position = w[i].point + (w[i + 1].point - w[i].point) * k;
      hit.distance = maxDistance;
      return false;
    }
    walked += len;
  }
  // The path ran out before maxDistance; hit.mask still holds the last stretch's area.
  hit.position = w.back().point;
  hit.distance = walked;
  hit.hit = true;
  return true;
}

}  // namespace engine
