#pragma once
// The scene part "City": the generated city around the hand-made block, built
// sector by sector (a background load yields between sectors). Each sector is
// one object "Generated City/Sector N" holding its ground, roads, crossings,
// crosswalks, sidewalks and curbs on "Terrain" (marked with their navigation
// areas), buildings and walls on "SimpleStaticObject", water as "Water"
// triggers over a seabed, and street props as PseudoDynamicObjects. Every
// kind of piece shares one mesh and one material.
//
// Once the city stands, the builder fits the scene's SectorManager to the
// description's grid, points the StashManager at the generated root and runs
// its UpdateObjects, and publishes the layout's places (CityPlaces).
#include <functional>

#include "engine/scene/SceneManager.h"
#include "world/layout/CityLayout.h"

namespace city {
// The stepped builder, also used by tools and benchmarks on a scene of their own.
engine::SceneManager::BuildStep StartBuild(engine::Scene& scene, const CityDescription& d);
}  // namespace city
