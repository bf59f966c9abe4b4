#pragma once
// A trigger volume that changes the camera while a marked object (one with a
// CameraTrigger, normally the hero) is inside: plays an effect, sets or tweens
// one configuration value, switches the configuration mode, remembers the
// camera mode for a later default configuration, or messages another object;
// undone on exit or after a timeout. Placed only by scene data.
//
// The configuration changed on entry is kept: getting into a car inside the
// volume makes another mode current, and the restore must still reach the
// table it changed, not the car's.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/Config/Config.h"
#include "camera/Effects/CameraEffect.h"
#include "camera/ModesType.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class Transform;
}

namespace Game::Character::Events {

enum class EventType : int { Effect = 0, ConfigParam = 1, ConfigMode = 2, LookAt = 3, CustomMessage = 4 };

// The mark of objects that fire camera events.
class CameraTrigger : public engine::Behaviour {};

// One running tween of a configuration value, written into the configuration
// it was made for.
class ITween {
 public:
  virtual ~ITween() = default;
  engine::Ref<Config::Config> config;
  std::string mode;
  std::string key;
  float time = 0;
  float timeout = 0;
  virtual void Interpolate(float t) = 0;
};

template <class T>
class ValueTween final : public ITween {
 public:
  T t0{}, t1{};
  void Interpolate(float t) override;
};
using FloatTween = ValueTween<float>;
using Vector2Tween = ValueTween<engine::Vector2>;
using Vector3Tween = ValueTween<engine::Vector3>;

class CameraEvent : public engine::Behaviour {
 public:
  EventType Type = EventType::Effect;
  Modes::Type CameraMode = Modes::Type::ThirdPerson;
  std::string StringParam0;
  std::string StringParam1;
  Config::ConfigValue ConfigParamValueType = Config::ConfigValue::Bool;
  bool ConfigParamBool = false;
  std::string ConfigParamString;
  float ConfigParamFloat = 0;
  engine::Vector2 ConfigParamVector2{0, 0};
  engine::Vector3 ConfigParamVector3{0, 0, 0};
  CameraEffects::Type CameraEffect = CameraEffects::Type::Explosion;
  engine::Ref<engine::SceneObject> CustomObject;
  bool RestoreOnExit = false;
  bool RestoreOnTimeout = false;
  float RestoreTimeout = 0;
  bool SmoothFloatParams = false;
  float SmoothTimeout = 0;
  bool LookAtFrom = false;
  bool LookAtTo = false;
  engine::Ref<engine::SceneObject> LookAtFromObject;
  engine::Ref<engine::SceneObject> LookAtToObject;
  bool RestoreConfiguration = false;
  std::string RestoreConfigurationName;

  // Run-time state, shown in dumps.
  engine::Ref<engine::Collider> cameraTrigger;
  float restorationTimeout = 0;
  bool paramChanged = false;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

  void SmoothParam(const std::string& mode, const std::string& key, float t0, float t1, float time);
  void SmoothParam(const std::string& mode, const std::string& key, engine::Vector2 t0, engine::Vector2 t1, float time);
  void SmoothParam(const std::string& mode, const std::string& key, engine::Vector3 t0, engine::Vector3 t1, float time);
  void Exit(bool onTimeout, engine::Collider* other);

  // What the entry remembered: the configuration it changed, the key (or the
  // configuration mode it left), the value before, and the configuration mode
  // the value lives under.
  Config::Config* changedConfig() const { return config_.Get(); }
  const std::string& oldParam0() const { return oldParam0_; }
  const Config::Param* oldParam1() const { return oldParam1_.get(); }
  const std::string& oldParam2() const { return oldParam2_; }
  size_t tweenCount() const { return tweens_.size(); }

 private:
  void Enter();
  void Restore();
  template <class T>
  void AddTween(const std::string& mode, const std::string& key, T t0, T t1, float time);
  static Config::Config* CurrentConfig();

  engine::Ref<Config::Config> config_;
  std::string oldParam0_;
  std::unique_ptr<Config::Param> oldParam1_;
  std::string oldParam2_;
  std::optional<Modes::Type> oldCameraMode_;
  std::vector<std::unique_ptr<ITween>> tweens_;
};

}  // namespace Game::Character::Events
