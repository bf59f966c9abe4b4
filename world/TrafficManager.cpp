/*
 * Loads the road and sidewalk graphs after a delay and answers route and nearest-point queries.
 * Awake starts a routine that waits and then calls LoadRoadGraphs, which runs LoadOne for the
 * roads and then for the sidewalks. The two RoadMaps keep the points; the flat lists and the
 * sector maps hold plain pointers to them, so they have to be refilled together. Until the load,
 * FindClosestPedestrianPoint returns null. Route choice is left to RoadGraphOps, fed by the global
 * random source.
 */
#include "world/TrafficManager.h"

#include <exception>
#include <limits>

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/reflect/Registry.h"
#include "world/SectorManager.h"

ENGINE_REFLECT(TrafficManager, engine::Behaviour) {
  t.Field("useRoadPointsList", &TrafficManager::useRoadPointsList);
  t.Field("usePedestrainPointsList", &TrafficManager::usePedestrainPointsList);
  t.Field("SerializedMapForVehicle", &TrafficManager::SerializedMapForVehicle);
  t.Field("SerializedMapForPedestrian", &TrafficManager::SerializedMapForPedestrian);
  t.Field("RoadLineSize", &TrafficManager::RoadLineSize);
  t.Field("SideWalkLineSize", &TrafficManager::SideWalkLineSize);
  t.Field("DebugShowLines", &TrafficManager::DebugShowLines);
  t.Method("ProblemFixer", &TrafficManager::ProblemFixer);
}

void TrafficManager::Awake() { engine::StartRoutine(this, DeferredStart()); }

engine::Routine TrafficManager::DeferredStart() {
  co_await engine::WaitForSeconds(GraphLoadDelay);
  LoadRoadGraphs();
}

// False means that the map text could not be read as a map. A missing text is logged but gives
// true, so the other graph still gets its turn.
bool TrafficManager::LoadOne(bool useList, RoadPointList& list, const std::string& resource, const char* what,
                             RoadMap& into, std::vector<RoadPoint*>& all,
                             std::unordered_map<int, std::vector<RoadPoint*>>& bySector) {
  if (useList) {
    // The scene list is used up here: its points go to the map and the list is left empty.
    into = RoadMap(std::move(list));
    list.clear();
  } else {
    std::optional<std::string> text;
    if (!resource.empty()) text = engine::app::Resources::LoadText(resource);
    if (!text) {
      engine::log::Error("Missing {}", what);
      return true;
    }
    try {
      into = ReadRoadMap(*text, what);
    } catch (const std::exception& e) {
      engine::log::Error("{} ({}): {}", what, resource, e.what());
      return false;
    }
  }
  const SectorManager* sectors = SectorManager::TryInstance();
  int outside = 0;
  for (const auto& p : into.points()) {
    // Without a SectorManager each point is filed under -1, which is also where
    // FindClosestPedestrianPoint then looks.
    const int sector = sectors ? sectors->GetSector(p->Position()) : -1;
    if (sector < 0) ++outside;
    all.push_back(p.get());
    bySector[sector].push_back(p.get());
  }
  if (outside > 0) engine::log::Warning("Out of sector net: {} point(s) of {}", outside, what);
  return true;
}

bool TrafficManager::LoadRoadGraphs() {
  // The old pointers go first, since assigning new maps ends the points they lead to.
  roadPoints.clear();
  sidewalkPoints.clear();
  roadBySector.clear();
  sidewalkBySector.clear();
  // A broken road map stops the load before the sidewalks are read. A broken sidewalk map leaves
  // the road points filled, with loaded false.
  loaded = LoadOne(useRoadPointsList, roadPointsList, SerializedMapForVehicle, "SerializedMapForVehicle",
                   vehicleMap, roadPoints, roadBySector) &&
           LoadOne(usePedestrainPointsList, PedestrainPointsList, SerializedMapForPedestrian,
                   "SerializedMapForPedestrian", pedestrianMap, sidewalkPoints, sidewalkBySector);
  return loaded;
}

void TrafficManager::GetNextRoute(RoadPoint*& from, RoadPoint*& to, int& line) const {
  RoadGraphOps::GetNextRoute(from, to, line, engine::Random::Global());
}

RoadPoint* TrafficManager::BestDestinationPoint(RoadPoint* point) {
  return RoadGraphOps::BestDestinationPoint(point, engine::Random::Global());
}

RoadPoint* TrafficManager::FindClosestPedestrianPoint(const engine::Vector3& position) const {
  const SectorManager* sectors = SectorManager::TryInstance();
  const int sector = sectors ? sectors->GetSector(position) : -1;
  auto it = sidewalkBySector.find(sector);
  // Neighbouring sectors are not searched, even for a position close to a border.
  if (it == sidewalkBySector.end()) return nullptr;
  RoadPoint* best = nullptr;
  float bestD = std::numeric_limits<float>::max();
  for (RoadPoint* p : it->second) {
    // Squared distances sort like real ones (9 before 16 as 3 before 4) and save the root. On a
    // tie the earlier point stays.
    const float d = engine::math::SqrMagnitude(p->Position() - position);
    if (d < bestD) {
      bestD = d;
      best = p;
    }
  }
  return best;
}

// Links is left as it is and each run appends, so a second run adds the same links again.
void TrafficManager::ProblemFixer() {
  std::vector<Node*> nodes;
  GetComponentsInChildren<Node>(nodes, true);
  for (Node* n : nodes)
    for (const engine::Ref<Node>& l : n->Links) n->NodeLinks.push_back({l, 0});
}
