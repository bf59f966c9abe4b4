#pragma once
// The city's square grid of sectors around the manager's position, and the
// set of "active" sectors around the viewer (the main camera): his sector and
// its neighbours, and when he moves fast the block one sector ahead too.
// Pooled things ask IsInActiveSector and go back to their pool outside it; the
// listeners hear which sectors entered and left the set when it changes.
//
// Sector numbers: x + z * SectorLineCount, sector 0 at the grid's south-west
// corner (StartPoint), -1 off the grid.
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/Multicast.h"
#include "core/SlowUpdateProc.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class SectorManager : public engine::Behaviour {
 public:
  using SectorStatusChange = std::function<void(std::span<const int> sectors)>;

  static constexpr float VelocityEpsilon = 0.1f;
  static constexpr float ExtraSectorsAtVelocity = 15;

  // Fields, in data order.
  float SectorUpdateTime = 2;
  float SectorUpdateTimeSpeedFactor = 0.2f;
  float SectorSize = 100;
  int SectorLineCount = 10;
  bool IsDebug = false;

  // The registered manager, null when none is (the scene has no grid).
  static SectorManager* TryInstance();
  // The same; throws "SectorManager is not initialized" when none is registered.
  static SectorManager& Instance();

  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  int GetSector(const engine::Vector3& position) const;
  bool IsInActiveSector(const engine::Vector3& position) const;
  std::vector<int> GetAllActiveSectors() const;
  void GetAllActiveSectorsNonAlloc(std::vector<int>& out) const;
  void AddOnActivateListener(SectorStatusChange listener);
  void AddOnDeactivateListener(SectorStatusChange listener);
  std::vector<int> GetAroundSectors(int center) const;
  // The same into the caller's list (cleared first); allocates nothing once it holds 9.
  void GetAroundSectors(int center, std::vector<int>& out) const;
  int SectorByCoords(int x, int z) const;
  void GetSectorCoords(int sector, int& x, int& z) const;
  float DistanceInSectors(int a, int b) const;
  engine::Vector3 GetSectorCenter(int sector) const;
  engine::Vector3 StartPoint() const;
  engine::Vector3 EndPoint() const;
  engine::Vector3 DynamicWorldCenter();
  float DynamicSectorSize() const;
  bool IsExtraSectors() const;
  float SectorCount() const { return static_cast<float>(SectorLineCount * SectorLineCount); }

  int ViewerSector() const { return viewerSector; }
  const std::vector<int>& ActiveSectors() const { return activeSectors; }
  const engine::Vector3& DynamicCenterVelocity() const { return dynamicCenterVelocity; }
  const std::vector<int>& DebugActiveSectors() const { return debugActiveSectors; }
  const std::vector<int>& DebugDeactiveSectors() const { return debugDeactiveSectors; }

  // One refresh now, as the staggered callback runs it (tests, benchmarks).
  void SectorStatusUpdate();

 private:
  bool BindViewer();
  void Refresh(float sinceLast);

  Multicast<std::span<const int>> activateSectors;
  Multicast<std::span<const int>> deactivateSectors;
  std::optional<SlowUpdateProc> sectorUpdateProc;
  engine::Ref<engine::Camera> viewerCamera;
  int viewerSector = -1;
  std::vector<int> activeSectors;
  std::vector<int> debugActiveSectors, debugDeactiveSectors;
  engine::Vector3 dynamicCenterVelocity{0, 0, 0};
  engine::Vector3 dynamicWorldCenterOld{0, 0, 0};
  bool firstRefresh = true;
  bool viewerBound = false;
  // Scratch lists of the refresh, kept so that a sector change allocates nothing.
  std::vector<int> nextSet, aheadSet, activated, deactivated;
};
