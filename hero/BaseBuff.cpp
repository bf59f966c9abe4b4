/*
 * Keeps the stack count and stop time of a buff and mirrors its start and stop on the linked
 * effect. StartEffect sets timeToStop, and FixedUpdate compares it with game time and calls
 * StopEffect. Derived buffs change the hero through the virtual hooks called on the way.
 */
#include "hero/BaseBuff.h"

#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

ENGINE_REFLECT(BaseBuff, engine::Behaviour) {
  t.Field("DebugLog", &BaseBuff::DebugLog);
  t.Field("MaxStacks", &BaseBuff::MaxStacks);
  t.Field("EffectDuration", &BaseBuff::EffectDuration);
  t.Field("StackableDuration", &BaseBuff::StackableDuration);
  t.Field("VFX", &BaseBuff::VFX);
  t.Method("StartEffect", &BaseBuff::StartEffect);
  t.Method("StopEffect", &BaseBuff::StopEffect);
}

namespace {
float Now() { return static_cast<float>(engine::Time::time()); }
}  // namespace

void BaseBuff::Start() {
  if (BaseFX* fx = VFX.Get()) {
    fx->EffectDuration = EffectDuration;
    fx->StackableDuration = StackableDuration;
  }
}

void BaseBuff::FixedUpdate() {
  if (effectIsActive && EffectDuration != 0 && timeToStop != 0 && Now() >= timeToStop) StopEffect();
}

void BaseBuff::StartEffect() {
  if (!effectIsActive) OnActivation();
  if (currStacks < MaxStacks) {
    ++currStacks;
    AddStackEffect();
  }
  effectIsActive = true;
  // With a duration of 5, a start at 10 stops at 15. A restart at 12 moves that to 17, or to 20
  // with StackableDuration.
  const float base = (StackableDuration && timeToStop != 0) ? timeToStop : Now();
  timeToStop = base + EffectDuration;
  if (DebugLog) engine::log::Info("{}: {} stacks until {}", gameObject()->name, currStacks, timeToStop);
  if (BaseFX* fx = VFX.Get()) fx->StartEffect();
}

void BaseBuff::StopEffect() {
  currStacks = 0;
  // currStacks is already 0 here, so an override cannot read from it how many stacks to undo.
  ClearStacksEffects();
  timeToStop = 0;
  effectIsActive = false;
  if (DebugLog) engine::log::Info("{}: stopped", gameObject()->name);
  if (BaseFX* fx = VFX.Get()) fx->StopEffect();
}
