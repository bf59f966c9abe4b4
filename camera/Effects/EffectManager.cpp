/*
 * Keeps the list of camera effects and steps the playing ones each frame. Effects enter through
 * Register, either from their own OnEnable, from Awake or from Create, and a repeat is ignored.
 * PostUpdate compares the camera's rotation with the one it stored at the end of its last pass,
 * and tells the effects when their old offset is gone before they apply a new one.
 */
#include "camera/Effects/EffectManager.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraManager.h"
#include "camera/Effects/FireKick.h"
#include "camera/Effects/Gestures.h"
#include "camera/Effects/Jolts.h"
#include "camera/Effects/Shakes.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

namespace Game::Character::CameraEffects {

namespace {
engine::Ref<EffectManager> instance;

// By components: an angle from acos cannot tell offsets of a few hundredths of a
// degree apart, and the last frames of a kick are that small.
bool SameRotation(const engine::Quaternion& a, const engine::Quaternion& b) {
  const float d = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
  // A quaternion and its negation are the same rotation, so b is flipped when the dot product is
  // negative: (1,0,0,0) and (-1,0,0,0) give s = -1 and differences of zero.
  const float s = d < 0 ? -1.0f : 1.0f;
  return std::fabs(a.w - s * b.w) < 1e-6f && std::fabs(a.x - s * b.x) < 1e-6f && std::fabs(a.y - s * b.y) < 1e-6f &&
         std::fabs(a.z - s * b.z) < 1e-6f;
}
}  // namespace

EffectManager* EffectManager::Instance() { return instance.Get(); }

void EffectManager::Awake() {
  instance.Reset(this);
  effects_.clear();
  // Effects placed beside the manager may have been enabled before it woke up.
  std::vector<CameraEffect*> placed;
  GetComponents(placed);
  for (CameraEffect* e : placed) {
    Register(e);
    // Init clears the playing flag, so an effect that was set up earlier must not go through it
    // again.
    if (!e->Initialised()) e->Init();
  }
}

void EffectManager::OnDestroy() {
  // If a newer manager has taken over, destroying this one must not clear the newer one's entry.
  if (instance.Get() == this) instance.Reset();
}

void EffectManager::Register(CameraEffect* effect) {
  if (!effect) return;
  for (const auto& e : effects_)
    if (e.Get() == effect) return;
  effects_.emplace_back(effect);
}

void EffectManager::Delete(CameraEffect* effect) {
  std::erase_if(effects_, [effect](const engine::Ref<CameraEffect>& e) { return e.Get() == effect; });
}

CameraEffect* EffectManager::Create(Type effectType) {
  switch (effectType) {
    case Type::Explosion:
      return Create<ExplosionCFX>();
    case Type::Stomp:
      return Create<Stomp>();
    case Type::Earthquake:
      return Create<Earthquake>();
    case Type::Yes:
      return Create<Yes>();
    case Type::No:
      return Create<No>();
    case Type::FireKick:
      return Create<FireKick>();
    case Type::SprintShake:
      return Create<SprintShake>();
  }
  return nullptr;
}

void EffectManager::StopAll() {
  // Effects that are not playing get their OnStop call here too.
  for (const auto& e : effects_)
    if (CameraEffect* effect = e.Get()) effect->Stop();
}

void EffectManager::PostUpdate() {
  if (engine::Time::deltaTime() <= 0) return;
  CameraManager* rig = CameraManager::Instance();
  engine::Camera* camera = rig ? rig->RigCamera.Get() : nullptr;
  // Counts as re-posed when nothing was stored yet. Only rotation is compared, so a change of
  // position alone goes unnoticed.
  const bool reposed = !camera || !haveLeftRotation_ || !SameRotation(camera->transform()->rotation(), leftRotation_);
  // By index with the count re-read: an effect may create another while it plays.
  for (std::size_t i = 0; i < effects_.size(); ++i) {
    CameraEffect* effect = effects_[i].Get();
    if (!effect || !effect->Playing()) continue;
    // Has to come before PostUpdate, whose OnUpdate takes the old offset off.
    if (reposed) effect->OnCameraReposed();
    effect->PostUpdate();
  }
  haveLeftRotation_ = camera != nullptr;
  // Stored after the last effect has run, so it includes the offsets of the whole pass.
  if (camera) leftRotation_ = camera->transform()->rotation();
}

}  // namespace Game::Character::CameraEffects

namespace fx = Game::Character::CameraEffects;

ENGINE_REFLECT_AS(fx::EffectManager, engine::Behaviour, "EffectManager") {
  t.Method("StopAll", &fx::EffectManager::StopAll);
}
