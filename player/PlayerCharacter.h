#pragma once
// What code below the hero needs of the controlled hero. The hero implements
// it; the player facade hands it out, so damage, pickups and the registry can
// reach the hero without linking the hero's subsystem.
namespace engine {
class Transform;
}
class StatsManager;

class PlayerCharacter {
 public:
  virtual ~PlayerCharacter() = default;
  // Health += amount, capped at the maximum and at least 0, together with the
  // health of the hero's seat and ragdoll stand-ins.
  virtual void AddHealth(float amount) = 0;
  // The hero's upgradeable stats and stamina.
  virtual StatsManager& Stats() = 0;
  // Re-reads the upgradeable stats into health, regeneration, defences and stamina.
  virtual void UpdateStats() = 0;
  // The hips of the ragdoll the hero lies as, else null.
  virtual engine::Transform* LyingRagdollHips() const { return nullptr; }
  // The current weapon is being recharged (no vehicle may be entered meanwhile).
  virtual bool WeaponIsRecharging() const { return false; }
  // The get-in or get-out animation runs.
  virtual bool IsGettingInOrOut() const { return false; }
  // The transforming hero's robot form.
  virtual bool IsTransformerHero() const { return false; }
};
