#pragma once
// Developer cheats for trying the game out. The teleport puts the hero on the
// ground under the map's user mark (a ray straight down from 800 m against
// m_StaticMask); TeleportTo takes a named place of the city or "x y z" and
// puts him on the ground there. TeleportKey (F8) teleports to the user mark;
// the replay's "teleport" event calls TeleportTo.
#include <string>

#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/reflect/LayerMask.h"

class CheatManager : public engine::Behaviour {
 public:
  static constexpr float TeleportRayHeight = 800;

  engine::Ref<engine::SceneObject> cheatPanel;
  engine::LayerMask m_StaticMask;
  std::string TeleportKey = "F8";  // an engine key name

  void Update() override;

  // To the ground under the minimap's user mark.
  void Teleport();
  // To a named place or "x y z"; false (logged) for a name that is neither.
  bool TeleportTo(const std::string& where);
  // To the ground under a point (its height is the fallback when the ray finds none).
  void TeleportToPoint(const engine::Vector3& point);
};
