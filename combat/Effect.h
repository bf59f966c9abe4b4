#pragma once
// The base of pooled one-shot effects: the pool's set-up and reset hooks do
// nothing here, since an effect is configured by the call that triggers it.
#include "core/IInitable.h"
#include "engine/object/Behaviour.h"

class Effect : public engine::Behaviour, public IInitable {
 public:
  void Init() override {}
  void DeInit() override {}
};
