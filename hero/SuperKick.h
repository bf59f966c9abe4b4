#pragma once
// The super kick: a trigger in front of the hero holds the nearest kickable
// target; while the hero stands, has the stamina and is close enough, the kick
// button shows, and a press plays the kick and, TimeOffsetForAnimation later,
// damages and launches the target according to what it is.
#include "combat/ForceMultipliers.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/physics/LayerMask.h"

namespace engine {
class Collider;
class Rigidbody;
class SceneObject;
}  // namespace engine
class AnimationController;
class Player;

class SuperKick : public engine::Behaviour {
 public:
  static constexpr const char* SuperKickAxisName = "SuperKick";
  static constexpr float MaxKickDistance = 5.0f;
  // From one press to the next kick.
  static constexpr float KickCooldown = 3.0f;
  // What a ragdoll bone takes from a kick: enough to finish any lying body.
  static constexpr float RagdollKickDamage = 1000.0f;

  // A kick is under way (the vehicle entry refuses to start meanwhile).
  static inline bool isInKickState = false;

  // Fields, in data order.
  engine::Ref<engine::SceneObject> SuperKickButton;
  engine::LayerMask KickableLayers;
  float TimeOffsetForAnimation = 0.5f;
  float kickDamage = 100;
  float HorizontalPushForce = 700;
  float VerticalPushForce = 250;
  bool IgnoreMass = true;
  int staminaForKick = 50;
  ForceMultipliers multipliers;
  engine::Ref<engine::SceneObject> lastTarget;
  engine::Vector3 hitPosition{0, 0, 0};
  float distance = 0;
  float currentMultipler = 1;
  float kickTimer = 0;
  bool isAbleToKick = false;
  bool isGrounded = false;
  bool isEnoughStamina = false;
  bool isEnoughClose = false;

  // Hooks.
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDisable() override;
  void OnTriggerStay(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

  bool KickConditions() const;
  // No target, no kick under way, button hidden.
  void Reset();
  // The hit, called by name after the kick's delay.
  void Kick();
  void Push(engine::Rigidbody* body, float multiplier);

 private:
  void PlaySound(int type) const;
  engine::Vector3 KickerForward() const;

  engine::Ref<AnimationController> animationController;
  engine::Ref<::Player> player;
};
