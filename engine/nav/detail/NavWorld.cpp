/*
 * Keeps the navigation meshes of all agent types up to date and answers path queries on them.
 * Construction fills the area, agent type and crowd tables from a data file, or leaves built-in
 * values when that file is absent or rejected. After each frame's update, obstacle changes go
 * first into the tile caches, which rebuild the mesh tiles they touch, and then the agents step.
 * Queries translate an area mask into a Detour filter and leave their results in scratch arrays
 * shared by the whole object, so path finding on one NavWorld must not run on two threads at once.
 */
#include "engine/nav/detail/NavWorld.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMeshBuilder.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/Keys.h"
#include "engine/reflect/DataFile.h"
#include "engine/reflect/Numbers.h"
#include "engine/reflect/Json.h"
#include "engine/time/Time.h"

namespace engine::nav::detail {
namespace {
// Set by the constructor and cleared by the destructor of the same instance; Current() hands it
// out, so callers must expect null.
NavWorld* current = nullptr;

// Sizes of the scratch arrays and, through them, limits on one query: a route of more than 2048
// polygons stops short and counts as partial, and a straight path holds at most 256 points.
constexpr int MaxPathPolys = 2048;
constexpr int MaxCorners = 256;

// Tiles are stored as they are built: the layers are small and loading must be quick.
struct PlainCompressor : dtTileCacheCompressor {
  // compress copies its input unchanged, so this bound may never be smaller than the input itself.
  int maxCompressedSize(const int bufferSize) override { return bufferSize; }
  dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed, const int,
                    int* compressedSize) override {
    std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
    *compressedSize = bufferSize;
    return DT_SUCCESS;
  }
  dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                      const int maxBufferSize, int* bufferSize) override {
    // Checked before the copy, so a tile larger than the caller's buffer fails without a byte
    // written.
    if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
  }
};

// Scratch for rebuilding carved tiles. The obstacle cache lets go of all it
// took at the start of each tile, so one buffer serves every rebuild; it grows
// while tiles ask for more and then stays, so carving at run time allocates no
// scratch of its own.
struct ReusedScratch : dtTileCacheAlloc {
  // A bump allocator: top is the next free byte of buffer, used is what the tile has asked for in
  // total, and overflow holds the blocks that did not fit.
  std::vector<unsigned char> buffer;
  std::vector<void*> overflow;
  size_t top = 0, used = 0;
  // Growth happens here and not in alloc, because resizing the buffer would move blocks already
  // handed out. With a buffer of 1000 bytes and a tile that asked for 1600, the extra blocks are
  // freed and the buffer becomes 1600 + 400 = 2000 bytes. Every pointer from before the call is
  // dead afterwards.
  void reset() override {
    for (void* p : overflow) dtFree(p);
    overflow.clear();
    if (used > buffer.size()) buffer.resize(used + used / 4);
    top = used = 0;
  }
  void* alloc(const size_t size) override {
    // Rounds up to a multiple of 16 so that the next block stays aligned: 20 bytes take 32.
    const size_t n = (size + 15) & ~size_t(15);
    // Counts requests that miss the buffer too, so that reset learns the full need of the tile.
    used += n;
    if (top + n <= buffer.size()) {
      void* p = buffer.data() + top;
      top += n;
      return p;
    }
    void* p = dtAlloc(size, DT_ALLOC_TEMP);
    if (p) overflow.push_back(p);
    return p;
  }
  // Single blocks are not given back; reset releases them all together.
  void free(void*) override {}
};

// Turns a polygon's area code into the flag bit that FilterFor's mask selects: code 3 is area 2
// and gets flag 4. A code outside the table gets no flag, and a polygon without flags passes no
// query filter.
struct AreaFlags : dtTileCacheMeshProcess {
  void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
    for (int i = 0; i < params->polyCount; ++i) {
      const int area = AreaOf(polyAreas[i]);
      polyFlags[i] = area >= 0 && area < NavMesh::AreaCount ? static_cast<unsigned short>(1u << area) : 0;
    }
  }
};

// A key the reader does not know is a mistake in the file (a typo would
// otherwise quietly leave the default in place).
void OnlyKeys(const Json& obj, std::initializer_list<const char*> known, const std::string& where) {
  // Throws on failure, as the other readers of the file do; LoadData catches it and keeps the
  // built-in tables.
  if (!obj.is_object()) throw std::runtime_error(where + " is not an object");
  if (const std::string* k = reflect::FindUnknownKey(obj, reflect::Keys(known)))
    throw std::runtime_error(where + ": " + reflect::UnknownKeyMessage(*k, reflect::Keys(known)));
}

// A value of the field's type that fits it (1e39 is no float), when the key is there.
template <class T>
void ReadValue(const Json& j, const char* key, T& into, const std::string& where) {
  // A missing key leaves the value as it was, which is how defaults, and the bake values beneath
  // an agent type, carry through.
  auto it = j.find(key);
  if (it == j.end()) return;
  reflect::ReadContext c;
  c.file = where;
  c.field = key;
  reflect::Codec<T>::Read(*it, into, c);
}

// The values an agent type may set for itself. The grid values are read from "bake" alone, so
// every type shares one cell and tile size.
void ReadAgentValues(const Json& j, NavMeshBuildSettings& d, const std::string& where) {
  ReadValue(j, "agentRadius", d.agentRadius, where);
  ReadValue(j, "agentHeight", d.agentHeight, where);
  ReadValue(j, "agentClimb", d.agentClimb, where);
  ReadValue(j, "agentSlope", d.agentSlope, where);
}

// The comparisons on floats are written as negations so that NaN, which fails every comparison, is
// rejected as well.
void CheckRanges(const NavMeshBuildSettings& d, const std::string& where) {
  if (!(d.cellSize > 0.05f) || !(d.cellHeight > 0.01f) || d.tileSize < 16 || d.tileSize > 255 ||
      !(d.agentRadius >= 0) || !(d.agentHeight > 0) || !(d.agentClimb >= 0) || !(d.agentSlope > 0) ||
      !(d.agentSlope < 90) || d.maxObstacles < 0 || d.bakeThreads < 0)
    throw std::runtime_error(where +
                             " has a value out of range (cells above 5 cm, tiles of 16 to 255 cells, slopes of 0 "
                             "to 90 degrees)");
}

// Writes the built-in tables first, then reads the file into locals and copies them over only when
// all of it has passed. An error half way through therefore never leaves a mix of file and
// built-in values.
void LoadData(NavWorld& w) {
  for (int i = 0; i < NavMesh::AreaCount; ++i) {
    w.areaNames[static_cast<size_t>(i)].clear();
    w.areaCosts[static_cast<size_t>(i)] = 1;
  }
  w.areaNames[0] = "Walkable";
  w.areaNames[1] = "Not Walkable";
  w.areaNames[2] = "Jump";
  w.areaCosts[2] = 2;
  w.agentTypes.assign(1, NavMeshBuildSettings{});
  w.agentTypeNames.assign(1, "Humanoid");
  const char* file = "physics/navigation.json";
  auto text = app::Resources::LoadText(file);
  if (!text) {
    log::Warning("{} is missing: only the built-in navigation areas exist", file);
    return;
  }
  Json j;
  try {
    j = reflect::ParseDataText(*text, file);
  } catch (const reflect::DataError& e) {
    log::Error("{}; the built-in navigation areas stay", e.what());
    return;
  }
  try {
    OnlyKeys(j, {"areas", "bake", "agentTypes", "crowd"}, "the file");
    // The one required key: without it at() throws and the whole file is turned down.
    const Json& areas = j.at("areas");
    if (!areas.is_array()) throw std::runtime_error("\"areas\" is not a list");
    if (areas.size() > static_cast<size_t>(NavMesh::AreaCount))
      throw std::runtime_error("\"areas\" lists more than 16 areas");
    // An entry's place in the list is its area index. The file's table replaces the built-in one
    // completely, so areas it does not list end up with an empty name and a cost of 1.
    std::array<std::string, NavMesh::AreaCount> names{};
    std::array<float, NavMesh::AreaCount> costs;
    costs.fill(1);
    for (size_t i = 0; i < areas.size(); ++i) {
      OnlyKeys(areas[i], {"name", "cost"}, "area " + std::to_string(i));
      names[i] = areas[i].at("name").get<std::string>();
      ReadValue(areas[i], "cost", costs[i], "area \"" + names[i] + "\"");
      // Detour's path search estimates the way left by plain distance; a cost below 1 would make
      // that estimate too high, and the search could miss the cheapest route.
      if (!(costs[i] >= 1)) throw std::runtime_error("area \"" + names[i] + "\" has a cost below 1");
    }
    // "bake" gives the grid and the values every agent type starts from.
    NavMeshBuildSettings d;
    if (auto it = j.find("bake"); it != j.end()) {
      const Json& b = *it;
      OnlyKeys(b,
               {"agentRadius", "agentHeight", "agentClimb", "agentSlope", "cellSize", "cellHeight", "tileSize",
                "maxObstacles", "bakeThreads"},
               "\"bake\"");
      ReadAgentValues(b, d, "\"bake\"");
      ReadValue(b, "cellSize", d.cellSize, "\"bake\"");
      ReadValue(b, "cellHeight", d.cellHeight, "\"bake\"");
      ReadValue(b, "tileSize", d.tileSize, "\"bake\"");
      ReadValue(b, "maxObstacles", d.maxObstacles, "\"bake\"");
      ReadValue(b, "bakeThreads", d.bakeThreads, "\"bake\"");
      CheckRanges(d, "\"bake\"");
    }
    std::vector<NavMeshBuildSettings> types;
    std::vector<std::string> typeNames;
    if (auto it = j.find("agentTypes"); it != j.end()) {
      if (!it->is_array() || it->empty()) throw std::runtime_error("\"agentTypes\" is not a list of agent types");
      if (it->size() > static_cast<size_t>(NavMesh::MaxAgentTypes))
        throw std::runtime_error("\"agentTypes\" lists more than " + std::to_string(NavMesh::MaxAgentTypes) +
                                 " agent types");
      for (size_t i = 0; i < it->size(); ++i) {
        const Json& t = (*it)[i];
        OnlyKeys(t, {"name", "agentRadius", "agentHeight", "agentClimb", "agentSlope"},
                 "agent type " + std::to_string(i));
        // Starts from the checked bake values, then overrides. With a bake radius of 0.5 and a
        // type that gives only a height of 3, the type gets radius 0.5 and height 3. The merged
        // result is checked again below.
        NavMeshBuildSettings s = d;
        // The id is the position in the list, so reordering the file's agent types changes which
        // mesh an id means.
        s.agentTypeID = static_cast<int>(i);
        ReadAgentValues(t, s, "agent type " + std::to_string(i));
        const std::string name = t.at("name").get<std::string>();
        CheckRanges(s, "agent type \"" + name + "\"");
        if (std::find(typeNames.begin(), typeNames.end(), name) != typeNames.end())
          throw std::runtime_error("agent type \"" + name + "\" is listed twice");
        types.push_back(s);
        typeNames.push_back(name);
      }
    } else {
      // Without a list, the bake values themselves form the single agent type, with id 0.
      types.push_back(d);
      typeNames.emplace_back("Humanoid");
    }
    CrowdSettings crowd;
    if (auto it = j.find("crowd"); it != j.end()) {
      OnlyKeys(*it, {"maxAgents", "maxAgentRadius", "separationWeight"}, "\"crowd\"");
      ReadValue(*it, "maxAgents", crowd.maxAgents, "\"crowd\"");
      ReadValue(*it, "maxAgentRadius", crowd.maxAgentRadius, "\"crowd\"");
      ReadValue(*it, "separationWeight", crowd.separationWeight, "\"crowd\"");
      if (crowd.maxAgents < 1 || crowd.maxAgents > 4096 || !(crowd.maxAgentRadius > 0) ||
          !(crowd.separationWeight >= 0))
        throw std::runtime_error("\"crowd\" has a value out of range (1 to 4096 agents, a radius above 0)");
    }
    // Nothing below this point reads or checks the file any more, so the tables change together.
    w.areaNames = names;
    w.areaCosts = costs;
    w.agentTypes = std::move(types);
    w.agentTypeNames = std::move(typeNames);
    w.crowdSettings = crowd;
  } catch (const std::exception& e) {
    log::Error("{}: {}; the built-in navigation areas stay", file, e.what());
  }
}
}  // namespace

// The deleters are plain function pointers and must be given here, since Detour's objects have to
// go back through Detour's own free functions.
Surface::Surface()
    : navMesh(nullptr, dtFreeNavMesh),
      tileCache(nullptr, dtFreeTileCache),
      query(nullptr, dtFreeNavMeshQuery),
      crowd(nullptr, dtFreeCrowd) {}
Surface::~Surface() = default;

NavWorld* NavWorld::Current() { return current; }

NavWorld::NavWorld() {
  alloc_ = std::make_unique<dtTileCacheAlloc>();
  carveAlloc_ = std::make_unique<ReusedScratch>();
  compressor_ = std::make_unique<PlainCompressor>();
  process_ = std::make_unique<AreaFlags>();
  // Sized once to the limits passed to Detour, which writes straight into these arrays; a corner
  // takes three floats.
  polys_.resize(MaxPathPolys);
  straight_.resize(MaxCorners * 3);
  straightFlags_.resize(MaxCorners);
  straightRefs_.resize(MaxCorners);
  walk_.reserve(MaxCorners);
  LoadData(*this);
  current = this;
}

// The agents and obstacles are borrowed and can outlive the service, so they are told that they no
// longer stand on or carve any mesh. They must still be alive here.
NavWorld::~NavWorld() {
  for (auto* a : agents_) {
    a->state().placed = false;
    a->state().crowdIndex = -1;
  }
  for (auto* o : obstacles_) o->placed = false;
  // A later instance may have taken the place already, and its pointer must stay.
  if (current == this) current = nullptr;
}

void NavWorld::Clear() {
  for (int i = 0; i < NavMesh::MaxAgentTypes; ++i) Clear(i);
}

void NavWorld::Clear(int agentTypeID) {
  if (agentTypeID < 0 || agentTypeID >= NavMesh::MaxAgentTypes) return;
  // Agents let go before the surface is destroyed, since their crowd slot means nothing without
  // its crowd.
  for (auto* a : agents_) {
    AgentState& st = a->state();
    if (st.surface != agentTypeID) continue;
    st.placed = false;
    st.hasPath = false;
    st.crowdIndex = -1;
    st.surface = -1;
  }
  // Every obstacle is marked as not placed, also for the surfaces that stay, so the next step
  // carves it again everywhere. PlaceObstacle takes out the old box on those surfaces first, so
  // none is carved twice.
  for (auto* o : obstacles_) {
    o->placed = false;
    o->obstacleRefs[static_cast<size_t>(agentTypeID)] = 0;
  }
  surfaces_[static_cast<size_t>(agentTypeID)].reset();
}

bool NavWorld::hasData() const {
  return std::any_of(surfaces_.begin(), surfaces_.end(), [](const auto& s) { return s != nullptr; });
}

bool NavWorld::hasData(int agentTypeID) const { return surface(agentTypeID) != nullptr; }

Surface* NavWorld::surface(int agentTypeID) const {
  if (agentTypeID < 0 || agentTypeID >= NavMesh::MaxAgentTypes) return nullptr;
  return surfaces_[static_cast<size_t>(agentTypeID)].get();
}

void NavWorld::OnPhase(Phase p) {
  if (p != Phase::AfterUpdate) return;
  const float dt = Time::deltaTime();
  // Obstacles go before agents, so that agents move on a mesh that already has this frame's
  // carving.
  StepObstacles(dt);
  StepAgents(dt);
}

// ---------------------------------------------------------------- queries

void NavWorld::FilterFor(int areaMask, dtQueryFilter& f) const {
  // Keeps the 16 bits a polygon's flags can hold: a mask of -1 becomes 0xFFFF and admits every
  // area, while 0 admits none.
  f.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0xFFFFu));
  f.setExcludeFlags(0);
  for (int i = 0; i < NavMesh::AreaCount; ++i) f.setAreaCost(AreaCode(i), areaCosts[static_cast<size_t>(i)]);
}

// A crowd keeps filters of its own, so new costs must be written into each slot in use. Path needs
// no such call, as it builds its filter afresh each time.
void NavWorld::AreaCostsChanged() {
  for (auto& s : surfaces_) {
    if (!s || !s->crowd) continue;
    for (int i = 0; i < s->slotCount; ++i)
      FilterFor(s->slotMasks[static_cast<size_t>(i)], *s->crowd->getEditableFilter(i));
  }
}

bool NavWorld::Nearest(const Surface& s, const Vector3& p, const Vector3& extents, const dtQueryFilter& f,
                       dtPolyRef& ref, Vector3& at) const {
  ref = 0;
  if (!s.query) return false;
  float out[3];
  // Detour reports success even when no polygon lies inside the box, leaving the reference at 0,
  // so both are tested. On failure the output point is left untouched.
  if (dtStatusFailed(s.query->findNearestPoly(&p.x, &extents.x, &f, &ref, out)) || !ref) return false;
  at = Vector3(out[0], out[1], out[2]);
  return true;
}

int NavWorld::AreaOfPoly(const Surface& s, dtPolyRef ref) const {
  unsigned char code = 0;
  if (!s.navMesh || dtStatusFailed(s.navMesh->getPolyArea(ref, &code))) return -1;
  return AreaOf(code);
}

// Finds the polygon route first and then pulls it straight twice, once for the corners and once
// for the stretches by area. The corners are cleared up front, so a false return leaves none from
// an earlier path.
bool NavWorld::Path(const Surface& s, const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& out,
                    dtPolyRef start) {
  out.ClearCorners();
  out.agentTypeID = s.settings.agentTypeID;
  if (!s.query) return false;
  dtQueryFilter f;
  FilterFor(areaMask, f);
  // Half sizes of the search box: an end point may lie up to 2 units off the mesh sideways and 4
  // up or down.
  const Vector3 ext(2, 4, 2);
  dtPolyRef a, b;
  Vector3 pa, pb;
  // A given start polygon is kept with the exact position, which avoids snapping to another
  // polygon nearby. Its reference goes stale when its tile is rebuilt; the search for the nearest
  // polygon then takes over.
  if (start && s.navMesh->isValidPolyRef(start)) {
    a = start;
    pa = from;
  } else if (!Nearest(s, from, ext, f, a, pa)) {
    return false;
  }
  if (!Nearest(s, to, ext, f, b, pb)) return false;
  int n = 0;
  s.query->findPath(a, b, &pa.x, &pb.x, &f, polys_.data(), &n, MaxPathPolys);
  if (n <= 0) return false;
  Vector3 end = pb;
  // When the goal cannot be reached, Detour returns the route to the polygon it found closest to
  // it. The last polygon then differs from the goal's, and the end moves to the point of that last
  // polygon nearest the goal.
  const bool complete = polys_[static_cast<size_t>(n - 1)] == b;
  if (!complete) s.query->closestPointOnPoly(polys_[static_cast<size_t>(n - 1)], &pb.x, &end.x, nullptr);
  int ns = 0;
  s.query->findStraightPath(&pa.x, &end.x, polys_.data(), n, straight_.data(), straightFlags_.data(),
                            straightRefs_.data(), &ns, MaxCorners);
  // Copied out now, because the second call writes over the same arrays.
  for (int i = 0; i < ns; ++i)
    out.corners.emplace_back(straight_[static_cast<size_t>(i) * 3], straight_[static_cast<size_t>(i) * 3 + 1],
                             straight_[static_cast<size_t>(i) * 3 + 2]);
  // Once more with a point at every change of area, for walking the path by area.
  s.query->findStraightPath(&pa.x, &end.x, polys_.data(), n, straight_.data(), straightFlags_.data(),
                            straightRefs_.data(), &ns, MaxCorners, DT_STRAIGHTPATH_AREA_CROSSINGS);
  // Each point's polygon is the one entered there, so its area holds for the stretch that follows.
  // The end point has reference 0 and gets area -1.
  for (int i = 0; i < ns; ++i)
    out.walk.push_back(
        {Vector3(straight_[static_cast<size_t>(i) * 3], straight_[static_cast<size_t>(i) * 3 + 1],
                 straight_[static_cast<size_t>(i) * 3 + 2]),
         straightRefs_[static_cast<size_t>(i)] ? AreaOfPoly(s, straightRefs_[static_cast<size_t>(i)]) : -1});
  out.polygons.assign(polys_.begin(), polys_.begin() + n);
  out.status = complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
  return true;
}

// ---------------------------------------------------------------- obstacles

void NavWorld::AddObstacle(NavMeshObstacle* o) {
  // Adding twice has no effect. Nothing is carved yet: StepObstacles does that on its next run, if
  // the obstacle is enabled and carving.
  if (std::find(obstacles_.begin(), obstacles_.end(), o) == obstacles_.end()) obstacles_.push_back(o);
}

// removeObstacle only queues the request, so the meshes are updated before returning, and the hole
// is closed without waiting for the next frame. An obstacle that had carved nothing skips that
// work.
void NavWorld::RemoveObstacle(NavMeshObstacle* o) {
  bool changed = false;
  for (size_t i = 0; i < surfaces_.size(); ++i) {
    unsigned& ref = o->obstacleRefs[i];
    if (ref && surfaces_[i] && surfaces_[i]->tileCache) {
      surfaces_[i]->tileCache->removeObstacle(ref);
      changed = true;
    }
    ref = 0;
  }
  o->placed = false;
  std::erase(obstacles_, o);
  if (changed) UpdateObstacles(0, true);
}

// Queues the box on one surface, replacing the one it had there; the mesh changes only when
// UpdateObstacles runs. True means that a new box was queued.
bool NavWorld::PlaceObstacle(NavMeshObstacle* o, int surfaceIndex) {
  Surface* s = surfaces_[static_cast<size_t>(surfaceIndex)].get();
  unsigned& ref = o->obstacleRefs[static_cast<size_t>(surfaceIndex)];
  if (!s || !s->tileCache) return false;
  if (ref) s->tileCache->removeObstacle(ref);
  // Cleared before the add, so that a failed add does not leave a reference to the box just
  // removed.
  ref = 0;
  const Transform* t = o->transform();
  const Vector3 c = t->TransformPoint(o->center);
  // Agents keep their radius away from a carved box, as from any other edge.
  const float r = s->settings.agentRadius;
  // Half extents, with abs for mirrored scales. A size of (2, 2, 4) at scale 1 with an agent
  // radius of 0.5 gives (1, 1, 2) + (0.5, 0, 0.5) = (1.5, 1, 2.5); the height is not widened.
  const Vector3 h = glm::abs(o->size * t->lossyScale()) * 0.5f + Vector3(r, 0, r);
  // Detour's boxes turn about the vertical axis only, so tilt does not reach the carved shape.
  const float yaw = t->eulerAngles().y * math::Deg2Rad;
  dtObstacleRef made = 0;
  if (dtStatusFailed(s->tileCache->addBoxObstacle(&c.x, &h.x, yaw, &made))) return false;
  ref = made;
  return true;
}

void NavWorld::UpdateObstacles(float dt, bool complete) {
  for (size_t i = 0; i < surfaces_.size(); ++i) {
    Surface* s = surfaces_[i].get();
    if (!s || !s->tileCache) continue;
    bool upToDate = false;
    // One update rebuilds at most one tile, so a box that touches four tiles takes four calls. The
    // limit of 64 bounds a complete run; without complete, a single call is made per surface.
    for (int k = 0; k < 64 && !upToDate; ++k) {
      s->tileCache->update(dt, s->navMesh.get(), &upToDate);
      if (!complete) break;
    }
    // Runs after the rebuilds, because a rebuilt tile makes the polygon references into it
    // invalid, and paths may still hold them.
    ReplanCrossingChangedTiles(static_cast<int>(i));
  }
}

// Compares each obstacle with what is carved and queues the differences, then updates the meshes
// once for all of them.
void NavWorld::StepObstacles(float dt) {
  if (!hasData()) return;
  bool changed = false;
  for (NavMeshObstacle* o : obstacles_) {
    const bool wanted = o->isActiveAndEnabled() && o->carving;
    const Vector3 at = o->transform()->TransformPoint(o->center);
    // A disabled or no longer carving obstacle gives up its boxes, and placed turns false, so it
    // is carved at once when it becomes wanted again.
    if (!wanted) {
      for (size_t i = 0; i < surfaces_.size(); ++i) {
        if (o->obstacleRefs[i] && surfaces_[i] && surfaces_[i]->tileCache) {
          surfaces_[i]->tileCache->removeObstacle(o->obstacleRefs[i]);
          changed = true;
        }
        o->obstacleRefs[i] = 0;
      }
      o->placed = false;
      continue;
    }
    // Movement since the last frame restarts the clock; the small tolerance keeps rounding noise
    // from counting as movement.
    o->stillFor = glm::length(at - o->lastSeenAt) > 1e-4f ? 0 : o->stillFor + dt;
    o->lastSeenAt = at;
    // Measured from where it was carved, not from the last frame, so slow drift adds up: at 0.04 a
    // frame and a threshold of 0.1, the third frame (0.12) counts as moved.
    const bool moved = glm::length(at - o->placedAt) > o->carvingMoveThreshold;
    // The first carving does not wait for the obstacle to rest; only later moves do, when
    // carveOnlyStationary is set.
    if (!o->placed || (moved && (!o->carveOnlyStationary || o->stillFor >= o->carvingTimeToStationary))) {
      // The |= matters: it calls PlaceObstacle for every surface, where a short-circuiting ||
      // would stop after the first success.
      for (size_t i = 0; i < surfaces_.size(); ++i)
        if (surfaces_[i]) changed |= PlaceObstacle(o, static_cast<int>(i));
      o->placed = true;
      o->placedAt = at;
    }
  }
  if (changed) UpdateObstacles(dt, true);
}

}  // namespace engine::nav::detail

// NavWorld::Current() is null until a NavWorld has been constructed, which is what this factory
// does for the runtime.
ENGINE_SERVICE("nav", 110, [](engine::Runtime&) { return std::make_unique<engine::nav::detail::NavWorld>(); });
