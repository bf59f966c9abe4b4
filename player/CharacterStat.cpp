/*
 * Keeps a gauge's number within its limits and passes it to an optional display. The stat owns the
 * value: its setters work out Current first and then hand it to the display, which clamps again by
 * its own max and redraws. Regeneration takes another path, adding a small amount each physics
 * step and leaving the redraw to a countdown of SlowUpdatePeriod.
 */
#include "player/CharacterStat.h"

#include <algorithm>

#include "core/SlowUpdateProc.h"
#include "engine/reflect/Registry.h"
#include "engine/routine/Routine.h"
#include "engine/time/Time.h"

ENGINE_REFLECT(CharacterStatDisplay, engine::Behaviour) {
  t.Field("current", &CharacterStatDisplay::current);
  t.Field("max", &CharacterStatDisplay::max);
  t.Field("DoSlowUpdate", &CharacterStatDisplay::DoSlowUpdate);
  t.Field("SlowUpdateRate", &CharacterStatDisplay::SlowUpdateRate);
  t.Method("SlowUpdate", &CharacterStatDisplay::SlowUpdate);
}

void CharacterStatDisplay::Awake() {
  // A rate of 0 or less would repeat every frame for nothing: such data refreshes on change only.
  if (DoSlowUpdate && SlowUpdateRate > 0) engine::InvokeRepeating(this, "SlowUpdate", SlowUpdateRate, SlowUpdateRate);
}

void CharacterStatDisplay::Setup(float maxValue, float currentValue) {
  // The maximum goes first because SetCurrent clamps by it: with max still at 100, Setup(200, 150)
  // would show 100.
  if (maxValue > 0) max = maxValue;
  SetCurrent(currentValue);
}

void CharacterStatDisplay::SetMax(float value) {
  if (value > 0) max = value;
}

void CharacterStatDisplay::SetCurrent(float value) {
  // std::clamp needs a lower bound that is not above the upper one, so a max of 0 or less skips
  // it.
  current = max > 0 ? std::clamp(value, 0.f, max) : value;
  UpdateDisplayValue();
}

CharacterStat::CharacterStat() = default;
CharacterStat::CharacterStat(std::string name, float max, float regenPerSecond)
    : Name(std::move(name)), Max(max), RegenPerSecond(regenPerSecond) {}
CharacterStat::~CharacterStat() = default;

CharacterStat::CharacterStat(const CharacterStat& o)
    : Name(o.Name),
      Max(o.Max),
      Current(o.Current),
      RegenPerSecond(o.RegenPerSecond),
      regenStore(o.regenStore),
      StatDisplay(o.StatDisplay) {}

CharacterStat& CharacterStat::operator=(const CharacterStat& o) {
  // Assigning a stat to itself must not drop its running countdown.
  if (this == &o) return *this;
  Name = o.Name, Max = o.Max, Current = o.Current, RegenPerSecond = o.RegenPerSecond, regenStore = o.regenStore;
  StatDisplay = o.StatDisplay;
  slowUpdateProc_.reset();  // its callback names the stat it was made for
  return *this;
}

void CharacterStat::Reflect(engine::reflect::FieldList<CharacterStat>& t) {
  t.Field("Name", &CharacterStat::Name);
  t.Field("Max", &CharacterStat::Max);
  t.Field("Current", &CharacterStat::Current);
  t.Field("RegenPerSecond", &CharacterStat::RegenPerSecond);
  t.Field("StatDisplay", &CharacterStat::StatDisplay);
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
  // With Current 30 and Max 100, an amount of -50 gives -20 and ends at 0; OnChanged still hears
  // -50, the amount asked for.
  Current = std::max(std::min(Current + amount, Max), 0.f);
  if (CharacterStatDisplay* d = StatDisplay.Get()) {
    d->SetCurrent(Current);
    d->OnChanged(amount);
  }
}

void CharacterStat::SetAmount(float amount) {
  Current = std::max(std::min(Current + amount, Max), 0.f);
  if (CharacterStatDisplay* d = StatDisplay.Get()) d->SetCurrent(Current);
}

void CharacterStat::Set(float value) {
  Current = std::max(std::min(value, Max), 0.f);
  if (CharacterStatDisplay* d = StatDisplay.Get()) d->SetCurrent(Current);
}

// A regenStore of 0 doubles as the mark for "not computed yet", so a stat without regeneration
// tries again on every call. 5 per second at a step of 0.02 s stores 0.1.
float CharacterStat::RegenModifier() {
  // Taken once: a later change of RegenPerSecond does not reach a stat already regenerating.
  if (regenStore == 0) regenStore = RegenPerSecond * engine::Time::fixedDeltaTime();
  return regenStore;
}

void CharacterStat::DoFixedUpdate() {
  // The call also fills regenStore, which is added below.
  if (RegenModifier() == 0) return;
  // The callback holds this stat's address, so a copy has to build its own.
  if (!slowUpdateProc_) slowUpdateProc_ = std::make_unique<SlowUpdateProc>([this] { SlowUpdate(); }, SlowUpdatePeriod);
  if (Current >= Max) {
    Current = Max;
    return;
  }
  // Unclamped here: the step that passes Max is trimmed by the next one.
  Current += regenStore;
  slowUpdateProc_->ProceedOnFixedUpdate();
}

void CharacterStat::SlowUpdate() {
  if (CharacterStatDisplay* d = StatDisplay.Get()) d->SetCurrent(Current);
}
