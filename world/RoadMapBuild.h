#pragma once
// The road and sidewalk graphs of the laid-out city, as the road-map tool
// writes them to data/roads/ and the shipped maps' test rebuilds them.
//  - The road graph has one node per street end and crossing, its lanes per
//    direction the most of its streets' (half of both directions together,
//    rounded up) and its speed limit the lowest of them.
//  - The sidewalk graph walks the ring round every block and crosses a street
//    on each crosswalk, between the ring corners on either side of it.
// Both are made two-way, converted, and cut to edges of at most 50 m.
#include <stdexcept>
#include <string>
#include <vector>

#include "world/RoadGraph.h"
#include "world/layout/CityLayout.h"

// A street network the graphs cannot follow; the message names the street.
class RoadMapError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CityRoadGraphs {
  std::vector<GraphNode> vehicle;
  std::vector<GraphNode> pedestrian;
};

// Throws RoadMapError for lanes that leave their road, links that coincide or
// repeat, and a street beside a crossing too short for the lanes' set-backs.
CityRoadGraphs BuildCityRoadGraphs(const city::CityLayout& layout, float roadLineSize = 3,
                                   float sideWalkLineSize = 0.3f);

struct CityRoadMaps {
  std::string vehicle;     // SerializedMapForVehicle
  std::string pedestrian;  // SerializedMapForPedestrian
};
CityRoadMaps BuildCityRoadMaps(const city::CityLayout& layout);
