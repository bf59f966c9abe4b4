#pragma once
// The traffic manager's road-graph half: 10 s after the scene's creation it
// reads the road and sidewalk maps, files every point under its sector, and
// offers the lane geometry and route choice that drivers and pedestrians
// follow. The points live as long as the manager.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/routine/Routine.h"
#include "world/RoadGraph.h"

class TrafficManager : public engine::Behaviour {
 public:
  static inline float NodesMaxDistance = RoadMapPreprocessor::NodesMaxDistance;
  static constexpr float LinePointUpShift = RoadGraphOps::LinePointUpShift;
  static constexpr float GraphLoadDelay = 10;  // seconds after creation

  // Fields, in data order.
  bool useRoadPointsList = false;
  bool usePedestrainPointsList = false;
  std::string SerializedMapForVehicle;     // a text under data/ ("roads/SerializedMapForVehicle")
  std::string SerializedMapForPedestrian;  // the same for the sidewalks
  float RoadLineSize = 3;
  float SideWalkLineSize = 0.3f;
  bool DebugShowLines = false;

  // Scene lists, used instead of the maps when the flags above are set.
  RoadPointList roadPointsList;
  RoadPointList PedestrainPointsList;

  void Awake() override;

  // Reads both graphs now (the deferred start-up does it after GraphLoadDelay).
  // False when a map is broken: the start-up stops there.
  bool LoadRoadGraphs();
  bool GraphsLoaded() const { return loaded; }

  const std::vector<RoadPoint*>& listRoadPoints() const { return roadPoints; }
  const std::vector<RoadPoint*>& listPointsSidewalk() const { return sidewalkPoints; }
  // Sector number -> its points; -1 holds those off the grid.
  const std::unordered_map<int, std::vector<RoadPoint*>>& sectorToRoadPoints() const { return roadBySector; }
  const std::unordered_map<int, std::vector<RoadPoint*>>& sectorToSidewalkPoints() const { return sidewalkBySector; }

  LaneSegment CalcTargetPoint(const RoadPoint& from, const RoadPoint& to, int line) const {
    return Ops().CalcTargetPoint(from, to, line);
  }
  LaneSegment CalcTargetSidewalkPoint(const RoadPoint& from, const RoadPoint& to, int line) const {
    return Ops().CalcTargetSidewalkPoint(from, to, line);
  }
  void GetNextRoute(RoadPoint*& from, RoadPoint*& to, int& line) const;
  static RoadPoint* BestDestinationPoint(RoadPoint* point);
  // The nearest sidewalk point in the position's own sector, or null.
  RoadPoint* FindClosestPedestrianPoint(const engine::Vector3& position) const;

  // Turns the nodes' older Links lists below this manager into NodeLinks of width 0.
  void ProblemFixer();

 private:
  RoadGraphOps Ops() const {
    RoadGraphOps ops;
    ops.RoadLineSize = RoadLineSize;
    ops.SideWalkLineSize = SideWalkLineSize;
    return ops;
  }
  engine::Routine DeferredStart();
  bool LoadOne(bool useList, RoadPointList& list, const std::string& resource, const char* what, RoadMap& into,
               std::vector<RoadPoint*>& all, std::unordered_map<int, std::vector<RoadPoint*>>& bySector);

  RoadMap vehicleMap, pedestrianMap;
  std::vector<RoadPoint*> roadPoints, sidewalkPoints;
  std::unordered_map<int, std::vector<RoadPoint*>> roadBySector, sidewalkBySector;
  bool loaded = false;
};
