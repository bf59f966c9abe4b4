/*
 * Tracks which grid sectors surround the main camera and tells listeners what changed. Awake
 * registers one manager and fills the first set; FixedUpdate then drives a slow timer whose
 * callback ends in Refresh. Refresh derives the viewer's velocity from two positions, sets the
 * next interval from it and, when the sector has changed, compares the new set with the old one.
 * Listeners run before the new set replaces the old.
 */
#include "world/SectorManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"

ENGINE_REFLECT(SectorManager, engine::Behaviour) {
  t.Field("SectorUpdateTime", &SectorManager::SectorUpdateTime);
  t.Field("SectorUpdateTimeSpeedFactor", &SectorManager::SectorUpdateTimeSpeedFactor);
  t.Field("SectorSize", &SectorManager::SectorSize);
  t.Field("SectorLineCount", &SectorManager::SectorLineCount);
  t.Field("IsDebug", &SectorManager::IsDebug);
  // State, for dumps: written, never read from data.
  t.Property<int>("viewerSector", [](const SectorManager& m) { return m.ViewerSector(); }, [](SectorManager&, int) {});
  t.Property<std::vector<int>>(
      "activeSectors", [](const SectorManager& m) { return m.ActiveSectors(); }, [](SectorManager&, const std::vector<int>&) {});
}

namespace {
// Registration ends with the manager: a handle that goes null when it is destroyed,
// so a second load of the scene registers its own manager.
engine::Ref<SectorManager> registered;
// A set is at most two blocks of 9 sectors, 18 in total, so the reserved lists need not grow.
constexpr size_t kScratch = 32;
}  // namespace

SectorManager* SectorManager::TryInstance() { return registered.Get(); }

SectorManager& SectorManager::Instance() {
  SectorManager* m = registered.Get();
  if (!m) throw std::runtime_error("SectorManager is not initialized");
  return *m;
}

void SectorManager::Awake() {
  // A second manager stays unregistered, and FixedUpdate ignores it, so it does no refreshes.
  if (registered.Get() && registered.Get() != this) return;  // one manager per scene: the first one's
  registered.Reset(this);
  for (auto* v : {&activeSectors, &nextSet, &aheadSet, &activated, &deactivated}) v->reserve(kScratch);
  sectorUpdateProc.emplace([this] { SectorStatusUpdate(); }, 1.0f);
  BindViewer();
  // BindViewer has just stored the camera's position here, if there is a camera. This first set is
  // not announced; a listener that needs it must read ActiveSectors.
  viewerSector = GetSector(dynamicWorldCenterOld);
  GetAroundSectors(viewerSector, activeSectors);
  if (IsDebug) {
    AddOnActivateListener([this](std::span<const int> s) { debugActiveSectors.assign(s.begin(), s.end()); });
    deactivateSectors.Clear();
    AddOnDeactivateListener([this](std::span<const int> s) { debugDeactiveSectors.assign(s.begin(), s.end()); });
  }
}

void SectorManager::OnDestroy() {
  // The check keeps an unregistered manager from ending the registered one's registration.
  if (registered.Get() == this) registered.Reset();
}

void SectorManager::FixedUpdate() {
  if (registered.Get() != this) return;
  if (sectorUpdateProc) sectorUpdateProc->ProceedOnFixedUpdate();
}

// The viewer is the current main camera: a replaced or destroyed camera gives way to the new one.
bool SectorManager::BindViewer() {
  engine::Camera* main = engine::Camera::main();
  if (main && main != viewerCamera.Get()) {
    const bool first = !viewerBound;
    viewerCamera.Reset(main);
    viewerBound = true;
    // Without this the first velocity would be measured from the world origin and look like a huge
    // speed.
    if (first) dynamicWorldCenterOld = main->transform()->position();
  }
  return viewerCamera.Get() != nullptr;
}

engine::Vector3 SectorManager::DynamicWorldCenter() {
  // With no camera the last known position stands in, so the velocity falls to zero and the sector
  // stays.
  if (!BindViewer()) return dynamicWorldCenterOld;
  return viewerCamera->transform()->position();
}

engine::Vector3 SectorManager::StartPoint() const {
  // Half the grid's side: 10 sectors of 100 m give 500, so a manager at the origin covers -500 to
  // 500 on x and z.
  const float h = SectorLineCount * SectorSize * 0.5f;
  const engine::Vector3 c = transform()->position();
  return engine::Vector3(c.x - h, c.y, c.z - h);
}

engine::Vector3 SectorManager::EndPoint() const {
  const float h = SectorLineCount * SectorSize * 0.5f;
  const engine::Vector3 c = transform()->position();
  return engine::Vector3(c.x + h, c.y, c.z + h);
}

int SectorManager::GetSector(const engine::Vector3& p) const {
  const engine::Vector3 s = StartPoint(), e = EndPoint();
  // NaN needs its own test because it fails every comparison, and casting it to int is undefined.
  if (p.z > e.z || p.x < s.x || p.z < s.z || p.x > e.x || std::isnan(p.x) || std::isnan(p.z)) {
    engine::log::Error("Out of sector net");
    return -1;
  }
  const int x = static_cast<int>((p.x - s.x) / SectorSize);
  const int z = static_cast<int>((p.z - s.z) / SectorSize);
  // A point exactly on the far edge passes the range test but divides to index 10 of 10, so it
  // counts as off the grid, with no error logged.
  if (x >= SectorLineCount || z >= SectorLineCount) return -1;
  // With the default grid at the origin, x 250 and z -120 give column 7 and row 3, sector 37.
  return x + z * SectorLineCount;
}

bool SectorManager::IsInActiveSector(const engine::Vector3& position) const {
  const int s = GetSector(position);
  return s == viewerSector || std::find(activeSectors.begin(), activeSectors.end(), s) != activeSectors.end();
}

std::vector<int> SectorManager::GetAllActiveSectors() const {
  std::vector<int> out;
  GetAllActiveSectorsNonAlloc(out);
  return out;
}

// Appends without clearing, so a reused list must be emptied by the caller. On the grid, the
// viewer's sector appears twice: once from the set, once at the end.
void SectorManager::GetAllActiveSectorsNonAlloc(std::vector<int>& out) const {
  out.insert(out.end(), activeSectors.begin(), activeSectors.end());
  out.push_back(viewerSector);
}

void SectorManager::AddOnActivateListener(SectorStatusChange listener) { activateSectors.Add(std::move(listener)); }
void SectorManager::AddOnDeactivateListener(SectorStatusChange listener) { deactivateSectors.Add(std::move(listener)); }

std::vector<int> SectorManager::GetAroundSectors(int center) const {
  std::vector<int> out;
  GetAroundSectors(center, out);
  return out;
}

void SectorManager::GetAroundSectors(int center, std::vector<int>& out) const {
  out.clear();
  // A center off the grid leaves the list empty, which Refresh relies on when the viewer leaves
  // the grid.
  if (center < 0 || center > SectorLineCount * SectorLineCount - 1) return;
  int cx = 0, cz = 0;
  GetSectorCoords(center, cx, cz);
  for (int dx = -1; dx <= 1; ++dx)
    for (int dz = -1; dz <= 1; ++dz) {
      if (dx == 0 && dz == 0) continue;
      // Neighbours past the border come back as -1 and are skipped: center 0 in a 10 by 10 grid
      // gives 10, 1, 11 and then 0 itself.
      const int s = SectorByCoords(cx + dx, cz + dz);
      if (s >= 0) out.push_back(s);
    }
  out.push_back(center);
}

int SectorManager::SectorByCoords(int x, int z) const {
  // Each axis is checked alone, since column 10 of row 0 would otherwise wrap to sector 10, the
  // start of row 1.
  if (x < 0 || z < 0 || x >= SectorLineCount || z >= SectorLineCount) return -1;
  return x + z * SectorLineCount;
}

// The reverse of SectorByCoords for sectors on the grid. It does no range check, so callers must
// rule out -1 first.
void SectorManager::GetSectorCoords(int sector, int& x, int& z) const {
  x = sector % SectorLineCount;
  z = sector / SectorLineCount;
}

float SectorManager::DistanceInSectors(int a, int b) const {
  int ax = 0, az = 0, bx = 0, bz = 0;
  GetSectorCoords(a, ax, az);
  GetSectorCoords(b, bx, bz);
  // Measured in sectors, not metres: 0 to 11 is one step on both axes, about 1.41.
  return std::hypot(static_cast<float>(ax - bx), static_cast<float>(az - bz));
}

engine::Vector3 SectorManager::GetSectorCenter(int sector) const {
  int x = 0, z = 0;
  GetSectorCoords(sector, x, z);
  const engine::Vector3 s = StartPoint();
  // The half step moves from the sector's corner to its middle: sector 37 of the default grid at
  // the origin lies at x 250, z -150.
  return engine::Vector3(s.x + (x + 0.5f) * SectorSize, s.y, s.z + (z + 0.5f) * SectorSize);
}

bool SectorManager::IsExtraSectors() const {
  return std::hypot(dynamicCenterVelocity.x, dynamicCenterVelocity.z) > ExtraSectorsAtVelocity;
}

float SectorManager::DynamicSectorSize() const { return IsExtraSectors() ? SectorSize * 2 : SectorSize; }

void SectorManager::SectorStatusUpdate() {
  // The first run has no earlier refresh to measure from, so it counts as one second.
  const float since = firstRefresh ? 1.0f : (sectorUpdateProc ? sectorUpdateProc->DeltaTime() : 1.0f);
  firstRefresh = false;
  Refresh(since);
}

void SectorManager::Refresh(float sinceLast) {
  const engine::Vector3 at = DynamicWorldCenter();
  // A zero interval gives zero velocity instead of a division by zero.
  engine::Vector3 v = sinceLast > 0 ? (at - dynamicWorldCenterOld) / sinceLast : engine::Vector3(0, 0, 0);
  v.y = 0;
  float speed = std::hypot(v.x, v.z);
  // Tiny movements count as standing still.
  if (speed < VelocityEpsilon) {
    v = engine::Vector3(0, 0, 0);
    speed = 0;
  }
  dynamicCenterVelocity = v;
  // The faster the viewer, the sooner the next refresh: with the defaults 2 s at rest, and 2 / (20
  // * 0.2 + 1) = 0.4 s at 20 m/s. The 1 keeps the divisor above zero.
  if (sectorUpdateProc) sectorUpdateProc->SetUpdateTime(SectorUpdateTime / (speed * SectorUpdateTimeSpeedFactor + 1));

  const int sector = GetSector(at);
  // The set is rebuilt only on a change of sector, so speeding up inside one does not add the
  // block ahead until the next border.
  if (sector != viewerSector) {
    GetAroundSectors(sector, nextSet);
    if (speed > ExtraSectorsAtVelocity && sector >= 0) {
      int x = 0, z = 0;
      GetSectorCoords(sector, x, z);
      const float nx = v.x / speed, nz = v.z / speed;
      // Steps along an axis only if it carries over 0.3 of the direction: velocity (20, 5) gives
      // 0.97 and 0.24, so only x moves.
      if (std::abs(nx) > 0.3f) x += nx > 0 ? 1 : -1;
      if (std::abs(nz) > 0.3f) z += nz > 0 ? 1 : -1;
      GetAroundSectors(SectorByCoords(x, z), aheadSet);
      // The two blocks overlap, so only new sectors are added: going east from 44 the block round
      // 45 adds 36, 46 and 56. If the step leaves the grid, aheadSet is empty.
      for (int s : aheadSet)
        if (std::find(nextSet.begin(), nextSet.end(), s) == nextSet.end()) nextSet.push_back(s);
    }
    activated.clear();
    deactivated.clear();
    for (int s : nextSet)
      if (std::find(activeSectors.begin(), activeSectors.end(), s) == activeSectors.end()) activated.push_back(s);
    for (int s : activeSectors)
      if (std::find(nextSet.begin(), nextSet.end(), s) == nextSet.end()) deactivated.push_back(s);
    // Both calls are made even with an empty list, and during them IsInActiveSector still answers
    // from the old set. The spans view scratch lists refilled at the next change, so a listener
    // must copy what it keeps.
    activateSectors(std::span<const int>(activated));
    deactivateSectors(std::span<const int>(deactivated));
    // Swapping hands the old list's storage to the next refresh.
    activeSectors.swap(nextSet);
    viewerSector = sector;
  }
  // Stored on every refresh, sector change or not, so that the next velocity covers just one
  // interval.
  dynamicWorldCenterOld = at;
}
