#pragma once
// The city's named places, by name: respawn points, ports, metro entrances
// and spawn points, the garage spot, doors and rooms, landmarks, beaches and
// district markers. The city's builder fills it with the layout it built;
// asked before any build, it lays the shipped city out once.
#include <memory>
#include <string>
#include <vector>

#include "world/layout/CityLayout.h"

class CityPlaces {
 public:
  static const city::CityLayout& Layout();
  // The place of that name, or null.
  static const city::Place* Find(const std::string& name);
  // Every place of a kind ("Port", "MetroEnter", "Respawn", "District" ...), in data order.
  static std::vector<const city::Place*> OfKind(const std::string& kind);
  // The builder's: the layout the scene now stands on.
  static void Set(std::shared_ptr<const city::CityLayout> layout);
};
