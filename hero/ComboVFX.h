#pragma once
// The look of a running combo buff: its particle systems play for the buff's
// time, and a start also throws one particle from each one-shot system; the
// trailed kind shows its trails while it runs.
#include <vector>

#include "core/BaseFX.h"
#include "engine/object/Object.h"

namespace engine {
class ParticleSystem;
class TrailRenderer;
}  // namespace engine

class BaseComboVFX : public BaseParticlesVFX {
 public:
  bool DebugLog_BaseComboVFX = false;
  std::vector<engine::Ref<engine::ParticleSystem>> OneshotParticles;

  void ActivateFX() override;
};

class TrailedComboVFX : public BaseComboVFX {
 public:
  bool DebugLog_TrailedComboVFX = false;
  std::vector<engine::Ref<engine::TrailRenderer>> Trails;

  void ActivateFX() override;
  void DeactivateFX() override;
};
