#pragma once
// A game mode's spin wallet: its spin count and the count's check value live
// under two plain preference keys that a new game deletes.
#include "engine/object/Behaviour.h"

#include <string>

namespace Roulette {

class RouletteController : public engine::Behaviour {
 public:
  virtual std::string ChipsKey() const = 0;
  virtual std::string CheetKey() const = 0;

 protected:
  // Deletes both keys of a wallet, where they exist.
  static void ClearKeys(const char* chipsKey, const char* cheetKey);
};

class WaveRouletteController : public RouletteController {
 public:
  static constexpr const char* ChipsKeyName = "ChipsWave";
  static constexpr const char* CheetKeyName = "ChipsCheetWave";
  std::string ChipsKey() const override { return ChipsKeyName; }
  std::string CheetKey() const override { return CheetKeyName; }
  static void Clear() { ClearKeys(ChipsKeyName, CheetKeyName); }
};

class SurvivalRouletteController : public RouletteController {
 public:
  static constexpr const char* ChipsKeyName = "ChipsSurvival";
  static constexpr const char* CheetKeyName = "ChipsCheetSurvival";
  std::string ChipsKey() const override { return ChipsKeyName; }
  std::string CheetKey() const override { return CheetKeyName; }
  static void Clear() { ClearKeys(ChipsKeyName, CheetKeyName); }
};

}  // namespace Roulette
