#pragma once
// The sides of the game and how they stand to each other.

enum class Faction : int {
  NoneFaction = 0,
  Player = 1,
  Civilian = 2,
  Gang = 3,
  Police = 4,
  Military = 5,
  Rednecks = 6,
  Mafia = 7,
  Yakuza = 8,
  Transformer = 9,
  Boss = 10,
  Zombie = 20,
};

enum class Relations : int { Friendly = 0, Neutral = 1, Hostile = 2 };
