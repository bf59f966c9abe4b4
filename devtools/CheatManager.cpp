/*
 * Moves the hero to a chosen spot and sets him on the ground there. The key goes through Teleport,
 * which reads the minimap's mark, while TeleportTo resolves text; both end in TeleportToPoint,
 * which casts the ray and does the move. Without a target or a hero a warning is logged and
 * nothing moves.
 */
#include "devtools/CheatManager.h"

#include <cmath>
#include <sstream>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Queries.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "player/PlayerInteractionsManager.h"
#include "ui/MiniMap.h"
#include "world/CityPlaces.h"

ENGINE_REFLECT(CheatManager, engine::Behaviour) {
  t.Field("cheatPanel", &CheatManager::cheatPanel);
  t.Field("m_StaticMask", &CheatManager::m_StaticMask);
  t.Field("TeleportKey", &CheatManager::TeleportKey);
  t.Method("Teleport", &CheatManager::Teleport);
  t.Method("TeleportTo", &CheatManager::TeleportTo);
}

void CheatManager::Update() {
  // Looked up every frame, so a changed TeleportKey works at once; a name that yields
  // KeyCode::None turns the key off.
  const engine::KeyCode key = engine::KeyFromName(TeleportKey);
  if (key != engine::KeyCode::None && engine::Input::GetKeyDown(key)) Teleport();
}

void CheatManager::Teleport() {
  MiniMap* map = MiniMap::Instance();
  engine::SceneObject* mark = map ? map->UserMark.Get() : nullptr;
  if (!mark) {
    engine::log::Warning("Teleport: the minimap has no user mark");
    return;
  }
  TeleportToPoint(mark->transform()->position());
}

// True means the text was understood; TeleportToPoint may still find no hero to move.
bool CheatManager::TeleportTo(const std::string& where) {
  if (const city::Place* p = CityPlaces::Find(where)) {
    TeleportToPoint(p->position);
    return true;
  }
  std::istringstream in(where);
  engine::Vector3 at{0, 0, 0};
  std::string rest;
  // Exactly three finite numbers are accepted: "10 0 -25" passes, "10 0" fails at the third read,
  // and "10 0 -25 x" fails because rest picks up the x.
  if ((in >> at.x >> at.y >> at.z) && !(in >> rest) && std::isfinite(at.x) && std::isfinite(at.y) &&
      std::isfinite(at.z)) {
    TeleportToPoint(at);
    return true;
  }
  engine::log::Warning("Teleport: \"{}\" is neither a place of the city nor \"x y z\"", where);
  return false;
}

void CheatManager::TeleportToPoint(const engine::Vector3& point) {
  PlayerCharacter* hero = PlayerInteractionsManager::Player();
  // The cast gives null for a null hero too, so one test covers both cases.
  auto* heroComponent = dynamic_cast<engine::Component*>(hero);
  if (!heroComponent) {
    engine::log::Warning("Teleport: no hero to move");
    return;
  }
  engine::Vector3 to = point;
  engine::RaycastHit hit;
  // Starts at height 800 and runs 1600 down, so ground between 800 and -800 can be found.
  if (engine::Physics::Raycast(engine::Vector3(point.x, TeleportRayHeight, point.z), engine::Vector3(0, -1, 0), hit,
                               TeleportRayHeight * 2, m_StaticMask, engine::QueryTriggerInteraction::Ignore))
    to = hit.point;
  else
    engine::log::Warning("Teleport: no ground under ({}, {}); the hero goes to the point itself", point.x, point.z);
  engine::SceneObject* o = heroComponent->gameObject();
  // The body gets the same position as the transform below, and its velocity is cleared so that he
  // does not carry his old motion to the new place.
  if (engine::Rigidbody* rb = o->GetComponent<engine::Rigidbody>()) {
    rb->SetPosition(to);
    rb->SetVelocity(engine::Vector3(0, 0, 0));
  }
  o->transform()->SetPosition(to);
  engine::log::Info("Teleport: the hero stands at ({:.2f}, {:.2f}, {:.2f})", to.x, to.y, to.z);
}
