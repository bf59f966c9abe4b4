#pragma once
// The rig's camera effects: a child of the camera rig that owns one component per
// effect kind and lays the playing ones over the camera once a frame, after the
// mode has posed it and the mode blend has run.
#include <vector>

#include "camera/Effects/CameraEffect.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/SceneObject.h"

namespace Game::Character::CameraEffects {

class EffectManager : public engine::Behaviour {
 public:
  // The manager made last, or null when there is none.
  static EffectManager* Instance();

  void Awake() override;
  void OnDestroy() override;

  // Ignores null and an effect that is already registered.
  void Register(CameraEffect* effect);
  void Delete(CameraEffect* effect);
  // The effect of that kind, made on first use; null for a value outside the kinds.
  CameraEffect* Create(Type effectType);
  // The single component T of the manager's object, added, registered and initialised on first use.
  template <class T>
  T* Create() {
    if (T* existing = GetComponent<T>()) return existing;
    T* effect = gameObject()->AddComponent<T>();
    Register(effect);
    if (!effect->Initialised()) effect->Init();
    return effect;
  }
  void StopAll();
  // Lays the playing effects over the camera. Paused (no frame time) nothing runs:
  // the mode does not re-pose the camera then, so an offset would pile up.
  void PostUpdate();

  const std::vector<engine::Ref<CameraEffect>>& effects() const { return effects_; }

 private:
  std::vector<engine::Ref<CameraEffect>> effects_;
  // The rotation the effects left on the camera last frame: a camera that no
  // longer wears it was re-posed, and the offsets of last frame must not be taken
  // off a second time.
  engine::Quaternion leftRotation_{1, 0, 0, 0};
  bool haveLeftRotation_ = false;
};

}  // namespace Game::Character::CameraEffects
