// The "City" builder on a scene of its own: sector by sector, each kind of
// piece on its layer with one shared mesh and material, water as triggers,
// props that can break loose, and the places published by name.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/nav/NavMeshModifier.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "world/CityBuilder.h"
#include "world/CityPlaces.h"
#include "world/PseudoDynamicObject.h"
#include "world/SectorManager.h"
#include "world/StashManager.h"
#include "world/layout/CityDescription.h"

namespace {

TEST(CityBuilder, BuildsSectorBySectorWithOneMaterialPerKindAndFitsTheGridToTheDescription) {
  engine::Runtime rt;
  // The scene holds just the two managers, with no settings of their own, so the grid and stash
  // values checked at the end must come from the build.
  engine::SceneManager::RegisterScene("Bare", engine::Json::parse(R"({ "objects": [
    { "name": "SectorManager", "components": [ { "type": "SectorManager" }, { "type": "StashManager" } ] } ] })"));
  engine::Scene* scene = engine::SceneManager::LoadNow("Bare");
  ASSERT_NE(scene, nullptr);
  const city::CityDescription& d = city::CityDescription::Shipped();
  // The build comes back as a function to call until it returns true; nothing is complete before
  // that.
  auto step = city::StartBuild(*scene, d);
  // A spent budget still gets one row of sectors per call: the load yields between rows.
  const engine::LoadBudget spent = engine::LoadBudget::Until(engine::LoadBudget::Clock::now());
  // Counting starts at 1 because the call that returns true ends the loop without being counted. A
  // grid of 10 sector lines would take 11 calls.
  int calls = 1;
  while (!step(spent)) ++calls;
  EXPECT_EQ(calls, d.SectorLineCount + 1) << "one call per row, and one to finish";

  engine::SceneObject* root = rt.world().Find("Generated City");
  ASSERT_NE(root, nullptr);
  // Pointers are gathered in a set, so a kind that shares one material leaves a single entry
  // however many pieces it has.
  std::map<std::string, std::set<const engine::render::Material*>> materials;
  std::map<std::string, std::set<std::string>> layers, areas;
  int water = 0, props = 0;
  std::vector<engine::MeshRenderer*> renderers;
  root->GetComponentsInChildren<engine::MeshRenderer>(renderers, true);
  for (engine::MeshRenderer* r : renderers) {
    engine::SceneObject* o = r->gameObject();
    // Props go by many names, so they are grouped by their component; all else is grouped by
    // object name.
    const std::string kind = o->GetComponent<PseudoDynamicObject>() ? "Prop" : o->name;
    materials[kind].insert(r->sharedMaterial().get());
    layers[kind].insert(engine::Layers::LayerToName(o->layer()));
    // Pieces without a modifier add nothing here, so the area checks speak only for those that
    // have one.
    if (auto* m = o->GetComponent<engine::NavMeshModifier>()) areas[kind].insert(m->area);
    props += o->GetComponent<PseudoDynamicObject>() != nullptr;
  }
  std::vector<engine::BoxCollider*> boxes;
  root->GetComponentsInChildren<engine::BoxCollider>(boxes, true);
  // Both conditions must hold: a solid box on the water layer does not count, nor does a trigger
  // on another layer.
  for (engine::BoxCollider* b : boxes) water += b->isTrigger && b->gameObject()->layer() == engine::Layers::NameToLayer("Water");
  // A kind that was never built gives an empty set and a size of 0, so this also fails when pieces
  // are absent.
  for (const char* kind : {"Road", "Crossing", "Crosswalk", "Sidewalk", "Curb", "Ground", "Building", "Seabed"})
    EXPECT_EQ(materials[kind].size(), 1u) << kind << " shares one material";
  // Comparing whole sets means that one stray piece on another layer is enough to fail.
  EXPECT_EQ(layers["Road"], std::set<std::string>{"Terrain"});
  EXPECT_EQ(layers["Building"], std::set<std::string>{"SimpleStaticObject"});
  EXPECT_EQ(areas["Road"], std::set<std::string>{"Road"});
  EXPECT_EQ(areas["Crosswalk"], std::set<std::string>{"Crosswalk"});
  EXPECT_EQ(areas["Sidewalk"], std::set<std::string>{"Sidewalk"});
  EXPECT_GT(water, 10) << "the sea and the basin are water triggers";
  EXPECT_GT(props, 500);

  auto* grid = rt.world().FindObjectOfType<SectorManager>(true);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->transform()->position(), d.Center);
  EXPECT_EQ(grid->SectorLineCount, d.SectorLineCount);
  auto* stash = rt.world().FindObjectOfType<StashManager>(true);
  ASSERT_NE(stash, nullptr);
  EXPECT_EQ(stash->RootCity.Get(), root);
  // The props were counted by their renderers, so the numbers agree only while each managed prop
  // has its renderer on the object that carries the component.
  EXPECT_EQ(static_cast<int>(stash->ObjectsToManage.size()), props) << "the stash gathered every prop";

  const city::Place* hospital = CityPlaces::Find("HospitalRessurectPoint");
  ASSERT_NE(hospital, nullptr);
  EXPECT_EQ(hospital->kind, "Respawn");
  EXPECT_GE(CityPlaces::OfKind("Port").size(), 2u);
  // An unknown name gives null, so callers can test for a place before using it.
  EXPECT_EQ(CityPlaces::Find("Nowhere"), nullptr);
}

}  // namespace
