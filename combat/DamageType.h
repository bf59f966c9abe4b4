#pragma once
// Kinds of damage and of hit effects.

enum class DamageType : int {
  Instant = 0,
  MeleeHit = 1,
  Bullet = 2,
  Explosion = 3,
  Water = 4,
  Collision = 5,
  Energy = 6
};

enum class HitEffectType : int { Blood = 0, Sparks = 1 };
