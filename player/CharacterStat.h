#pragma once
// A clamped gauge between 0 and a maximum: health, stamina, body armor.
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/reflect/Codec.h"

class SlowUpdateProc;

#include <memory>
#include <string>

// The base of the bar, number and world-bar displays of a gauge.
class CharacterStatDisplay : public engine::Behaviour {
 public:
  float current = 0;
  float max = 100;
  bool DoSlowUpdate = false;
  float SlowUpdateRate = 0.5f;

  // With DoSlowUpdate the display redraws every SlowUpdateRate seconds, the first time after one period.
  void Awake() override;

  // The maximum when above 0, then SetCurrent.
  void Setup(float maxValue, float currentValue);
  // current = value, clamped to 0..max when max is above 0; then the display redraws.
  void SetCurrent(float value);
  // Taken only when above 0.
  void SetMax(float value);
  void SlowUpdate() { UpdateDisplayValue(); }
  virtual void UpdateDisplayValue() = 0;
  virtual void OnChanged(float amount) = 0;
};

struct CharacterStat {
  static constexpr float SlowUpdatePeriod = 1;  // seconds between display refreshes while regenerating

  std::string Name;
  float Max = 100;
  float Current = 0;
  float RegenPerSecond = 0;
  float regenStore = 0;  // the amount added per physics step, computed once
  engine::Ref<CharacterStatDisplay> StatDisplay;

  CharacterStat();
  CharacterStat(std::string name, float max, float regenPerSecond);
  ~CharacterStat();
  // A copy takes the values and the display; its refresh countdown starts afresh.
  CharacterStat(const CharacterStat& o);
  CharacterStat& operator=(const CharacterStat& o);

  // Current = Max.
  void Setup() { Setup(Max, Max); }
  // A maximum above 0 that differs replaces Max; Current = current as given.
  void Setup(float current, float max);
  // Adds amount and clamps to 0..Max; never fails. The display is told of the change.
  void Change(float amount);
  // The same, but the display only redraws.
  void SetAmount(float amount);
  // Current = value within 0..Max.
  void Set(float value);
  // One physics step of regeneration.
  void DoFixedUpdate();
  // The per-step amount, computed on first use.
  float RegenModifier();

  static void Reflect(engine::reflect::FieldList<CharacterStat>& t);

 private:
  void SlowUpdate();
  std::unique_ptr<SlowUpdateProc> slowUpdateProc_;
};
