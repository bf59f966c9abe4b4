#pragma once
// A timed, stackable modifier of the hero. StartEffect adds a stack (up to
// MaxStacks) and runs the buff for EffectDuration seconds of game time (0:
// until stopped); a restart moves the stop time, from now or, with
// StackableDuration, from the running stop time. StopEffect drops every stack.
#include "core/BaseFX.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

class BaseBuff : public engine::Behaviour {
 public:
  // Fields, in data order.
  bool DebugLog = false;
  int MaxStacks = 1;
  float EffectDuration = 5;
  bool StackableDuration = false;
  engine::Ref<BaseFX> VFX;

  void Start() override;
  void FixedUpdate() override;
  virtual void StartEffect();
  virtual void StopEffect();
  virtual void AddStackEffect() {}
  virtual void ClearStacksEffects() {}

  bool IsActive() const { return effectIsActive; }
  int CurrStacks() const { return currStacks; }
  float TimeToStop() const { return timeToStop; }

 protected:
  // Runs when an inactive buff starts, before its first stack: the buffs that
  // change the hero take his values here, so what they put back at the stop
  // is what he had just before, with every upgrade since the last run.
  virtual void OnActivation() {}

  bool effectIsActive = false;
  float timeToStop = 0;
  int currStacks = 0;
};
