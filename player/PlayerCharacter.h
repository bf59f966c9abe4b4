#pragma once
// What code below the hero needs of the controlled hero. The hero implements
// it; the player facade hands it out, so damage, pickups and the registry can
// reach the hero without linking the hero's subsystem.
namespace engine {
class Transform;
}
class StatsManager;

// The superpowers an ability item switches on the hero.
enum class HeroPower {
  SuperFly,
  FlyExplosionInvul,  // no knock-down by blasts while flying
  FlyCollisionInvul,  // no knock-down by collisions while flying
  Rope,
  RopeInFly,
  SuperKick,
  SuperheroLandings,
  SuperLandingExplosion,
  ClimbWalls,
};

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

  // A hero without superpowers (a stand-in) ignores the switches.
  virtual void SetPower(HeroPower power, bool on) {
    (void)power;
    (void)on;
  }
  virtual bool HasPower(HeroPower power) const {
    (void)power;
    return false;
  }
  // Back to walking: the locomotion controller resets and, with moveState,
  // the hero's move state too (as after losing flight).
  virtual void ResetLocomotion(bool moveState) { (void)moveState; }
  // The hips of the ragdoll the hero lies as, else null.
  virtual engine::Transform* LyingRagdollHips() const { return nullptr; }
  // The current weapon is being recharged (no vehicle may be entered meanwhile).
  virtual bool WeaponIsRecharging() const { return false; }
  // The get-in or get-out animation runs.
  virtual bool IsGettingInOrOut() const { return false; }
  // The transforming hero's robot form.
  virtual bool IsTransformerHero() const { return false; }
};
