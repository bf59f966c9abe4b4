#pragma once
// The humanoid's attack record for one physics step, shared by reference
// between the humanoid, its weapon holder and its locomotion controller.

enum class MeleeAttackState : int {
  None = -2,
  Idle = -1,
  PunchLeft1 = 0,
  PunchLeft2 = 1,
  PunchLeft3 = 2,
  PunchRight1 = 3,
  PunchRight2 = 4,
  PunchRight3 = 5,
  PunchRight4 = 6,
  StabRight1 = 20,
  StabRight2 = 21,
  StabRight3 = 22,
  DoubleArmHit1 = 30,
  DoubleArmHit2 = 31,
  DoubleArmHit3 = 32,
  BattleAxeHit1 = 40,
  BattleAxeHit2 = 41,
  LowKickLeft1 = 100,
  LowKickRight1 = 101,
  HighKickLeft1 = 102,
  HighKickRight1 = 103,
  HighKickRight2 = 104,
  HighKick360Right1 = 105,
  GroundSmash = 125
};

enum class RangedAttackState : int { None = -1, Idle = 0, Shoot = 1, Recharge = 2, ShootInFriendly = 3 };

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
