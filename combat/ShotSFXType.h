#pragma once
// Which muzzle effect a ranged weapon's shot plays.
enum class ShotSFXType : int { None = -1, Gun = 0, Laser = 1, AlternativeLaser = 2 };
