/*
 * Turns a city description into scene objects over several calls. StartBuild wraps one Build in a
 * step function: the constructor computes the layout and sorts the indexes of its boxes, props and
 * water areas into one list per sector, and Step then turns those lists into objects under a
 * common root. When the lists run out, Finish passes the grid and the root to the scene's managers
 * and publishes the layout through CityPlaces. The registration at the end offers the same build
 * as the scene part "City".
 */
#include "world/CityBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/math/Math.h"
#include "engine/nav/NavMeshModifier.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "world/CityPlaces.h"
#include "world/PseudoDynamicObject.h"
#include "world/SectorManager.h"
#include "world/StashManager.h"

namespace city {
namespace {

using engine::Vector3;

// The size scales the shared cube, and half its height lifts the prop onto its position; the mass
// becomes BodyMass.
struct PropLook {
  Vector3 size;
  int mass;
};
PropLook LookOf(PropKind k) {
  switch (k) {
    case PropKind::Bench: return {Vector3(1.8f, 0.9f, 0.6f), 60};
    case PropKind::Bin: return {Vector3(0.6f, 1.0f, 0.6f), 20};
    case PropKind::Hydrant: return {Vector3(0.4f, 0.8f, 0.4f), 80};
    case PropKind::Crate: return {Vector3(0.8f, 0.8f, 0.8f), 40};
  }
  return {Vector3(1, 1, 1), 40};
}

// Kinds without a case count as walkable, so a new kind that must block the way needs a case of
// its own.
const char* NavAreaOf(Piece p) {
  switch (p) {
    case Piece::Road:
    case Piece::Crossing: return "Road";
    case Piece::Crosswalk: return "Crosswalk";
    case Piece::Sidewalk:
    case Piece::Curb: return "Sidewalk";
    case Piece::Building:
    case Piece::Wall: return "Not Walkable";
    case Piece::Water:
    case Piece::Seabed: return "Water";
    default: return "Walkable";
  }
}

// A seabed takes the default and lies on "Terrain", although NavAreaOf marks it "Water".
const char* LayerOf(Piece p) {
  switch (p) {
    case Piece::Building:
    case Piece::Wall: return "SimpleStaticObject";
    case Piece::Water: return "Water";
    case Piece::Prop: return "SmallDynamic";
    default: return "Terrain";
  }
}

class Build {
 public:
  // The description is held by reference and read again by Step and Finish, so it must outlive the
  // build.
  Build(engine::Scene&, const CityDescription& d)
      : d_(d), layout_(std::make_shared<CityLayout>(BuildLayout(d))) {
    // One slot per grid cell, plus slot 0 for pieces whose sector is -1. A grid of 4 lines gives
    // 17 slots, and sector 15 lands in slot 16.
    const size_t slots = static_cast<size_t>(d.SectorLineCount * d.SectorLineCount) + 1;
    boxes_.resize(slots);
    props_.resize(slots);
    water_.resize(slots);
    for (size_t i = 0; i < layout_->boxes.size(); ++i) boxes_[Slot(layout_->boxes[i].sector)].push_back(i);
    for (size_t i = 0; i < layout_->props.size(); ++i) props_[Slot(layout_->props[i].sector)].push_back(i);
    for (size_t i = 0; i < layout_->water.size(); ++i) water_[Slot(layout_->water[i].sector)].push_back(i);
    cube_ = engine::render::Mesh::Primitive(engine::render::PrimitiveType::Cube);
    root_ = engine::World::Get().CreateObject("Generated City");
  }

  // At least one row of sectors per call (the first call also takes those off
  // the grid), then more while the frame's budget lasts.
  bool Step(const engine::LoadBudget& budget) {
    do {
      // Finish runs in the round after the last row, so if the budget is spent just then it waits
      // for the next call. The caller has to stop at true, since another call would run Finish
      // again.
      if (next_ >= boxes_.size()) {
        Finish();
        return true;
      }
      // The first round takes one slot more, which keeps later rounds aligned to rows: with 4
      // lines it builds slots 0 to 4, the next one 5 to 8.
      const size_t rowEnd = std::min(boxes_.size(), next_ + static_cast<size_t>(d_.SectorLineCount) + (next_ == 0));
      while (next_ < rowEnd) BuildSector(next_++);
    } while (!budget.Spent());
    return false;
  }

 private:
  static size_t Slot(int sector) { return static_cast<size_t>(sector + 1); }

  // A kind without a look gets a grey material, cached like the others. The returned reference
  // survives later insertions, because map elements do not move.
  const engine::render::MaterialPtr& Material(const std::string& kind) {
    auto it = materials_.find(kind);
    if (it != materials_.end()) return it->second;
    auto m = engine::render::Material::Create("Standard");
    if (const Look* look = d_.FindLook(kind)) m->SetColor(look->Color);
    else m->SetColor(engine::Color(0.7f, 0.7f, 0.7f, 1));
    return materials_.emplace(kind, std::move(m)).first->second;
  }

  // Adds no collider: boxes and props get theirs from BuildSector, while the water surface goes
  // without one.
  engine::SceneObject* Piece(engine::Transform* parent, const std::string& name, const char* layer,
                             const std::string& look, Vector3 position, Vector3 scale) {
    engine::SceneObject* o = engine::World::Get().CreateObject(name, parent);
    o->SetLayer(layer);
    o->transform()->SetPosition(position);
    o->transform()->SetLocalScale(scale);
    o->AddComponent<engine::MeshFilter>()->mesh = cube_;
    o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(Material(look));
    return o;
  }

  void BuildSector(size_t slot) {
    // Empty sectors get no holder, so the sector numbers under the root can have gaps.
    if (boxes_[slot].empty() && props_[slot].empty() && water_[slot].empty()) return;
    const int sector = static_cast<int>(slot) - 1;
    engine::SceneObject* holder = engine::World::Get().CreateObject(
        sector < 0 ? std::string("Off The Grid") : "Sector " + std::to_string(sector), root_->transform());
    holder->SetActive(false);  // wakes whole, once its pieces are in
    engine::Transform* parent = holder->transform();
    for (size_t i : boxes_[slot]) {
      const Box& b = layout_->boxes[i];
      const char* kind = PieceName(b.piece);
      // Landmarks, beaches and pads go by their own names; a seabed by its kind.
      const bool named = !b.name.empty() && b.piece != city::Piece::Seabed;
      // The look stays the kind even for a named piece, so landmarks share the material of their
      // kind.
      engine::SceneObject* o = Piece(parent, named ? b.name : kind, LayerOf(b.piece), kind, b.center, b.size);
      o->AddComponent<engine::BoxCollider>();
      o->AddComponent<engine::NavMeshModifier>()->area = NavAreaOf(b.piece);
    }
    for (size_t i : water_[slot]) {
      const WaterArea& w = layout_->water[i];
      const Vector2c c = Center(w);
      engine::SceneObject* o = engine::World::Get().CreateObject(w.name, parent);
      o->SetLayer("Water");
      o->transform()->SetPosition(Vector3(c.x, w.surface, c.z));
      auto* box = o->AddComponent<engine::BoxCollider>();
      const float depth = w.surface - w.bed;
      box->size = Vector3(c.sx, depth, c.sz);
      // The object sits at the surface, so the box hangs below it: surface 0 and bed -6 give a
      // depth of 6 and a centre at -3.
      box->center = Vector3(0, -depth * 0.5f, 0);
      box->isTrigger = true;
      o->AddComponent<engine::NavMeshModifier>()->area = "Water";
      // The water object itself is left unscaled, its box being sized through the collider, so the
      // slab's local scale is also its size in the world.
      Piece(o->transform(), "Surface", "Water", "Water", Vector3(c.x, w.surface, c.z), Vector3(c.sx, 0.02f, c.sz));
    }
    for (size_t i : props_[slot]) {
      const Prop& p = layout_->props[i];
      const PropLook look = LookOf(p.kind);
      const char* kind = PropKindName(p.kind);
      // The layout gives the prop's foot: a bench 0.9 high is centred 0.45 above it.
      engine::SceneObject* o = Piece(parent, kind, "SmallDynamic", kind,
                                     p.position + Vector3(0, look.size.y * 0.5f, 0), look.size);
      o->transform()->SetRotation(engine::math::Euler(0, p.yaw, 0));
      o->AddComponent<engine::BoxCollider>();
      o->AddComponent<PseudoDynamicObject>()->BodyMass = look.mass;
    }
    // The props wake only here, so each PseudoDynamicObject records its final pose, rotation
    // included, as the one to return to.
    holder->SetActive(true);
  }

  struct Vector2c {
    float x, z, sx, sz;
  };
  // The area is a flat rectangle whose second axis is the world's z, hence y read into z.
  static Vector2c Center(const WaterArea& w) {
    const auto c = w.area.Center();
    const auto s = w.area.Size();
    return {c.x, c.y, s.x, s.y};
  }

  void Finish() {
    auto& world = engine::World::Get();
    // Both managers are optional; a scene without them still gets its city and its places.
    if (SectorManager* sectors = world.FindObjectOfType<SectorManager>(true)) {
      sectors->transform()->SetPosition(d_.Center);
      sectors->SectorSize = d_.SectorSize;
      sectors->SectorLineCount = d_.SectorLineCount;
    }
    if (StashManager* stash = world.FindObjectOfType<StashManager>(true)) {
      stash->RootCity.Reset(root_);
      stash->UpdateObjects();
    }
    CityPlaces::Set(layout_);
  }

  const CityDescription& d_;
  std::shared_ptr<const CityLayout> layout_;
  std::vector<std::vector<size_t>> boxes_, props_, water_;
  std::map<std::string, engine::render::MaterialPtr> materials_;
  engine::render::MeshPtr cube_;
  engine::SceneObject* root_ = nullptr;
  size_t next_ = 0;
};

}  // namespace

engine::SceneManager::BuildStep StartBuild(engine::Scene& scene, const CityDescription& d) {
  auto build = std::make_shared<Build>(scene, d);
  // The lambda's shared pointer keeps the Build alive, and copies of the step function share one
  // progress.
  return [build](const engine::LoadBudget& budget) { return build->Step(budget); };
}

}  // namespace city

namespace {
// The value matters only for its initializer, which registers the builder during static
// initialization.
[[maybe_unused]] const bool registered = [] {
  engine::SceneManager::RegisterSteppedBuilder(
      "City", [](engine::Scene& scene) { return city::StartBuild(scene, city::CityDescription::Shipped()); });
  return true;
}();
}  // namespace
