#pragma once
// A clamped gauge between 0 and a maximum: health, stamina, body armor.
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/reflect/Codec.h"

#include <string>

// The base of the bar, number and world-bar displays of a gauge.
class CharacterStatDisplay : public engine::Behaviour {
 public:
  float current = 0;
  float max = 100;

  // current = value, clamped to 0..max when max is above 0; then the display redraws.
  void SetCurrent(float value);
  virtual void UpdateDisplayValue() = 0;
  virtual void OnChanged(float amount) = 0;
};

struct CharacterStat {
  std::string Name;
  float Max = 100;
  float Current = 0;
  float RegenPerSecond = 0;
  engine::Ref<CharacterStatDisplay> StatDisplay;

  CharacterStat() = default;
  CharacterStat(std::string name, float max, float regenPerSecond)
      : Name(std::move(name)), Max(max), RegenPerSecond(regenPerSecond) {}

  // Current = Max.
  void Setup() { Setup(Max, Max); }
  // A maximum above 0 that differs replaces Max; Current = current as given.
  void Setup(float current, float max);
  // Adds amount and clamps to 0..Max; never fails.
  void Change(float amount);
  void SetAmount(float amount) { Change(amount); }

  static void Reflect(engine::reflect::FieldList<CharacterStat>& t);
};
