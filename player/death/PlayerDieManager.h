#pragma once
// The scene's death service: starts the hero's death (once per death), tells
// the combo counters and the game modes, and names the ragdoll a kind of
// damage leaves behind (burnt by fire, frozen...).
#include <vector>

#include "combat/DamageType.h"
#include "combat/DeathRagdolls.h"
#include "core/Multicast.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/reflect/Codec.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

struct RagdolChanger {
  DamageType LastHitDamageType = DamageType::Instant;
  engine::Ref<engine::SceneObject> ChangedRagdoll;  // a ragdoll template
  static void Reflect(engine::reflect::FieldList<RagdolChanger>& t);
};

class PlayerDieManager : public engine::Behaviour, public DeathRagdollSource {
 public:
  using PlayerDied = Multicast<float>;       // the game time of the death
  using PlayerResurrect = Multicast<float>;  // the game time of the respawn

  struct UILinks {
    engine::Ref<engine::ui::Image> BlackScreen;
    engine::Ref<engine::ui::Text> DeadMessageText;
    static void Reflect(engine::reflect::FieldList<UILinks>& t);
  };

  UILinks Links;
  std::vector<RagdolChanger> RagdolChangers;
  bool dieInCar = false;  // set by the vehicle code before a death at the wheel
  bool deadEventTriggered = false;
  PlayerDied PlayerDiedEvent;
  PlayerResurrect PlayerResurrectEvent;

  // The scene's manager, else null.
  static PlayerDieManager* Instance();
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Starts the death; a second call during one death does nothing.
  void OnPlayerDie();
  void ResetDeadEventTriggered() { deadEventTriggered = false; }
  // The black screen fully transparent, the message empty.
  void ResetPanel();
  // The ragdoll template of the first changer for that damage type, else null.
  engine::SceneObject* GetSpecificRagdoll(DamageType lastDamageType) const override;
};
