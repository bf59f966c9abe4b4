#include "player/CharacterStat.h"

#include "engine/reflect/Registry.h"

#include <algorithm>

ENGINE_REFLECT(CharacterStatDisplay, engine::Behaviour) {
  t.Field("current", &CharacterStatDisplay::current);
  t.Field("max", &CharacterStatDisplay::max);
}

void CharacterStatDisplay::SetCurrent(float value) {
  current = max > 0 ? std::clamp(value, 0.f, max) : value;
  UpdateDisplayValue();
}

void CharacterStat::Reflect(engine::reflect::FieldList<CharacterStat>& t) {
  t.Field("Name", &CharacterStat::Name);
  t.Field("Max", &CharacterStat::Max);
  t.Field("Current", &CharacterStat::Current);
  t.Field("RegenPerSecond", &CharacterStat::RegenPerSecond);
}

void CharacterStat::Setup(float current, float max) {
  if (max > 0 && max != Max) Max = max;
  Current = current;
  if (CharacterStatDisplay* d = StatDisplay.Get()) {
    if (Max > 0) d->max = Max;
    d->SetCurrent(Current);
  }
}

void CharacterStat::Change(float amount) {
  Current = std::max(std::min(Current + amount, Max), 0.f);
  if (CharacterStatDisplay* d = StatDisplay.Get()) {
    d->SetCurrent(Current);
    d->OnChanged(amount);
  }
}
