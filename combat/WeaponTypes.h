/*
 * Plain enumerations with fixed integer values and no logic; each has its own numbering, so a
 * number from one means something else in another.
 */
#pragma once
// The kinds that weapons, their holders and the locomotion controller share.
// The numbering is the animator's and the saved data's: keep it.
#include "combat/ShotSFXType.h"

enum class WeaponArchetype : int { Ranged = 0, Grenade = 1, Melee = 2 };

enum class WeaponTypes : int { None = -1, Melee = 0, Pistol = 1, Rifle = 2, Heavy = 3, Shotgun = 4, SMG = 5 };

enum class WeaponSlotTypes : int { None = -1, Melee = 0, Additional = 1, Main = 2, Heavy = 3, Universal = 4 };

enum class AttackMethod : int { None = -1, Attack = 0, AttackByDirection = 1, AttackEntity = 2 };

// Not interchangeable with WeaponTypes: Pistol is 0 here and 1 there, so a cast between the two
// picks the wrong kind.
enum class RangedWeaponType : int {
  None = -1,
  Pistol = 0,
  Revolver = 1,
  Shotgun = 2,
  SemiRiffle = 3,
  AssaultRifle = 4,
  Launcher = 5,
  Lasergun = 6,
  RocketLauncher = 7,
  Minigun = 8,
  FireEyes = 9
};

enum class MeleeWeaponType : int { Hand = 0, Knife = 1, DoubleHand = 2, BattleAxe = 3 };

// Idle takes -1 here, so None moves to -2; in RangedAttackState they are 0 and -1. The numbers run
// in blocks with gaps, such as 20 to 22 and 30 to 32.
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
