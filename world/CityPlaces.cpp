/*
 * Answers place queries through Layout(), which fills one shared pointer on first need; Set swaps
 * that pointer.
 */
#include "world/CityPlaces.h"

namespace {
// Function-local, so it is ready even during static initialization.
std::shared_ptr<const city::CityLayout>& Current() {
  static std::shared_ptr<const city::CityLayout> layout;
  return layout;
}
}  // namespace

const city::CityLayout& CityPlaces::Layout() {
  if (!Current()) Current() = std::make_shared<city::CityLayout>(city::BuildLayout(city::CityDescription::Shipped()));
  return *Current();
}

const city::Place* CityPlaces::Find(const std::string& name) { return Layout().FindPlace(name); }

std::vector<const city::Place*> CityPlaces::OfKind(const std::string& kind) { return Layout().PlacesOfKind(kind); }

// References into the previous layout last only while someone else holds it.
void CityPlaces::Set(std::shared_ptr<const city::CityLayout> layout) { Current() = std::move(layout); }
