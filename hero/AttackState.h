#pragma once
// The humanoid's attack record for one physics step, shared by reference
// between the humanoid, its weapon holder and its locomotion controller.
#include "combat/WeaponTypes.h"

struct AttackState {
  // The weapon kinds are the ranged and melee weapons' own numbering.
  static constexpr int NoRangedWeapon = -1;
  static constexpr int HandMeleeWeapon = 0;

  ::MeleeAttackState MeleeAttackState = ::MeleeAttackState::None;
  ::RangedAttackState RangedAttackState = ::RangedAttackState::None;
  int RangedWeaponType = NoRangedWeapon;
  int MeleeWeaponType = HandMeleeWeapon;
  bool Aim = false;
  bool CanAttack = false;
};
