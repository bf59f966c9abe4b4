/*
 * Applies a change when a marked collider enters the trigger volume and can undo it on exit or
 * after a timeout. OnTriggerEnter holds the collider in cameraTrigger and runs Enter, which
 * records the old state before it changes a value. Exit decides whether a restore is due, releases
 * the collider and runs Restore, so one entry is undone at most once. Smoothed values go through
 * tweens_, which Update advances. The configuration found on entry is kept in config_, and the
 * restore and the tweens write to that one.
 */
#include "camera/Events/CameraEvent.h"

#include <algorithm>

#include "camera/CameraManager.h"
#include "camera/CameraMode.h"
#include "camera/Effects/EffectManager.h"
#include "camera/Utils/Interpolation.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

namespace Game::Character::Events {

using Config::ConfigValue;

template <class T>
void ValueTween<T>::Interpolate(float t) {
  // Each tween has its own reference to the configuration, so a later entry that changes config_
  // does not redirect it. If the reference is null, the tween writes nothing and just runs out.
  Config::Config* c = config.Get();
  if (!c) return;
  const T v = Utils::Interpolation::LerpS(t0, t1, t);
  if constexpr (std::is_same_v<T, float>)
    c->SetFloat(mode, key, v);
  else if constexpr (std::is_same_v<T, engine::Vector2>)
    c->SetVector2(mode, key, v);
  else
    c->SetVector3(mode, key, v);
}

// Interpolate is defined in this source file, so its value types are instantiated here. A further
// type would also need its own branch above, since the last else writes the value as a Vector3.
template class ValueTween<float>;
template class ValueTween<engine::Vector2>;
template class ValueTween<engine::Vector3>;

// The mode type is written ::CameraMode because the event's own CameraMode field would otherwise
// hide it. The result is null without a manager, a current mode or a configuration.
Config::Config* CameraEvent::CurrentConfig() {
  CameraManager* manager = CameraManager::Instance();
  ::CameraMode* mode = manager ? manager->GetCurrentCameraMode() : nullptr;
  return mode ? mode->Configuration() : nullptr;
}

void CameraEvent::Awake() { tweens_.clear(); }

// timeout starts at the full time and counts down in Update. Nothing is written to the
// configuration here; the first write comes with the next Update.
template <class T>
void CameraEvent::AddTween(const std::string& mode, const std::string& key, T t0, T t1, float time) {
  auto tween = std::make_unique<ValueTween<T>>();
  tween->config = config_;
  tween->mode = mode;
  tween->key = key;
  tween->t0 = t0;
  tween->t1 = t1;
  tween->time = time;
  tween->timeout = time;
  tweens_.push_back(std::move(tween));
}

// The tween targets the configuration of the last entry, so a call before the first entry has no
// effect on any value.
void CameraEvent::SmoothParam(const std::string& mode, const std::string& key, float t0, float t1, float time) {
  AddTween(mode, key, t0, t1, time);
}
void CameraEvent::SmoothParam(const std::string& mode, const std::string& key, engine::Vector2 t0, engine::Vector2 t1,
                              float time) {
  AddTween(mode, key, t0, t1, time);
}
void CameraEvent::SmoothParam(const std::string& mode, const std::string& key, engine::Vector3 t0, engine::Vector3 t1,
                              float time) {
  AddTween(mode, key, t0, t1, time);
}

void CameraEvent::Update() {
  const float dt = engine::Time::deltaTime();
  for (auto it = tweens_.begin(); it != tweens_.end(); ++it) {
    ITween& tw = **it;
    tw.timeout -= dt;
    // The share of time left: with time 2 and timeout 0.5 it is 0.25, so Interpolate gets 0.75. A
    // time of zero gives share 0 and goes straight to the end value. The clamp makes the last step
    // land on exactly 1 even when the frame overshoots.
    const float share = tw.time > 0 ? std::clamp(tw.timeout / tw.time, 0.0f, 1.0f) : 0.0f;
    tw.Interpolate(1 - share);
    if (tw.timeout < 0) {
      // Erasing invalidates the iterator, so the loop ends here; tweens behind this one next
      // advance on the following Update.
      tweens_.erase(it);
      break;
    }
  }
  if (cameraTrigger && RestoreOnTimeout) {
    restorationTimeout -= dt;
    if (restorationTimeout < 0) Exit(true, nullptr);
  }
}

void CameraEvent::OnTriggerEnter(engine::Collider* other) {
  if (!other || !other->gameObject()) return;
  if (other->gameObject()->GetComponent<CameraTrigger>()) {
    // A second marked collider is ignored while one is held; running Enter again would record the
    // already changed value as the old one.
    if (cameraTrigger) return;
    cameraTrigger.Reset(other);
    Enter();
  }
  if (RestoreOnTimeout) restorationTimeout = RestoreTimeout;
}

void CameraEvent::OnTriggerExit(engine::Collider* other) { Exit(false, other); }

void CameraEvent::Enter() {
  switch (Type) {
    case EventType::Effect:
      if (auto* effects = CameraEffects::EffectManager::Instance())
        if (CameraEffects::CameraEffect* fx = effects->Create(CameraEffect)) fx->Play();
      break;
    case EventType::ConfigParam: {
      Config::Config* c = CurrentConfig();
      // Stored even when null, so that an entry without a configuration cannot restore into one
      // left from an earlier entry.
      config_.Reset(c);
      if (!c) break;
      oldParam2_ = c->GetCurrentMode();
      if (StringParam0.empty()) break;
      oldParam0_ = StringParam0;
      const Config::ParamSet* set = c->FindMode(oldParam2_);
      const Config::Param* old = set ? set->Find(StringParam0) : nullptr;
      // The copy must be taken before the write below. If the value is absent or of another type
      // than ConfigParamValueType, no copy is kept and Restore leaves the key alone.
      oldParam1_ = old && old->Type() == ConfigParamValueType ? old->Clone() : nullptr;
      const std::string& mode = oldParam2_;
      const std::string& key = StringParam0;
      switch (ConfigParamValueType) {
        case ConfigValue::Bool:
          c->SetBool(mode, key, ConfigParamBool);
          break;
        case ConfigValue::Range:
          if (SmoothFloatParams)
            SmoothParam(mode, key, c->GetFloat(mode, key), ConfigParamFloat, SmoothTimeout);
          else
            c->SetFloat(mode, key, ConfigParamFloat);
          break;
        case ConfigValue::Vector3:
          if (SmoothFloatParams)
            SmoothParam(mode, key, c->GetVector3(mode, key), ConfigParamVector3, SmoothTimeout);
          else
            c->SetVector3(mode, key, ConfigParamVector3);
          break;
        case ConfigValue::Vector2:
          if (SmoothFloatParams)
            SmoothParam(mode, key, c->GetVector2(mode, key), ConfigParamVector2, SmoothTimeout);
          else
            c->SetVector2(mode, key, ConfigParamVector2);
          break;
        case ConfigValue::String:
          // The text comes from StringParam1, as StringParam0 already names the key.
          c->SetString(mode, key, StringParam1);
          break;
        case ConfigValue::Selection:
          c->SetSelection(mode, key, StringParam1);
          break;
      }
      break;
    }
    case EventType::ConfigMode: {
      Config::Config* c = CurrentConfig();
      config_.Reset(c);
      if (!c || StringParam0.empty()) break;
      oldParam0_ = c->GetCurrentMode();
      if (oldParam0_ != StringParam0) paramChanged = c->SetCameraMode(StringParam0);
      break;
    }
    case EventType::LookAt: {
      // Each side that is switched on needs its object, and at least one side must be on.
      // LookAtFrom with its object plus LookAtTo without one, for example, is rejected.
      const bool valid = (LookAtFrom && LookAtFromObject && (!LookAtTo || LookAtToObject)) ||
                         (!LookAtFrom && LookAtTo && LookAtToObject);
      if (!valid) break;
      CameraManager* manager = CameraManager::Instance();
      ::CameraMode* mode = manager ? manager->GetCurrentCameraMode() : nullptr;
      // Entry does not move the camera here; it only notes the mode type, for which Restore may
      // set a default configuration.
      if (mode) oldCameraMode_ = mode->Type();
      break;
    }
    case EventType::CustomMessage:
      if (CustomObject && !StringParam0.empty())
        engine::reflect::Registry::SendMessage(CustomObject.Get(), StringParam0);
      break;
  }
}

// A timeout restore needs RestoreOnTimeout; an exit restore needs RestoreOnExit and the very
// collider that entered. With RestoreOnTimeout alone, leaving the volume changes nothing and the
// timer keeps running.
void CameraEvent::Exit(bool onTimeout, engine::Collider* other) {
  const bool wanted =
      onTimeout ? RestoreOnTimeout : (RestoreOnExit && other && cameraTrigger && cameraTrigger.Get() == other);
  // With no restore set, an exit has to free the held collider, or the next entry would be
  // ignored.
  if (!RestoreOnExit && !RestoreOnTimeout) cameraTrigger.Reset();
  if (!wanted) return;
  cameraTrigger.Reset();
  Restore();
}

void CameraEvent::Restore() {
  switch (Type) {
    case EventType::Effect:
      break;
    case EventType::ConfigParam: {
      Config::Config* c = config_.Get();
      if (!c || oldParam0_.empty() || !oldParam1_ || oldParam2_.empty()) break;
      const std::string& mode = oldParam2_;
      const std::string& key = oldParam0_;
      const Config::Param& old = *oldParam1_;
      // The switch follows the type of the stored copy, which keeps the static_casts valid even if
      // ConfigParamValueType is changed after entry.
      switch (old.Type()) {
        case ConfigValue::Bool:
          c->SetBool(mode, key, static_cast<const Config::BoolParam&>(old).value);
          break;
        case ConfigValue::String:
          c->SetString(mode, key, static_cast<const Config::StringParam&>(old).value);
          break;
        case ConfigValue::Selection:
          c->SetSelection(mode, key, static_cast<const Config::SelectionParam&>(old).Selected());
          break;
        case ConfigValue::Range: {
          const float v = static_cast<const Config::RangeParam&>(old).value;
          // Starts from the current value, which may be partway if the entry tween has not
          // finished.
          if (SmoothFloatParams)
            SmoothParam(mode, key, c->GetFloat(mode, key), v, SmoothTimeout);
          else
            c->SetFloat(mode, key, v);
          break;
        }
        case ConfigValue::Vector2: {
          const engine::Vector2 v = static_cast<const Config::Vector2Param&>(old).value;
          if (SmoothFloatParams)
            SmoothParam(mode, key, c->GetVector2(mode, key), v, SmoothTimeout);
          else
            c->SetVector2(mode, key, v);
          break;
        }
        case ConfigValue::Vector3: {
          const engine::Vector3 v = static_cast<const Config::Vector3Param&>(old).value;
          if (SmoothFloatParams)
            SmoothParam(mode, key, c->GetVector3(mode, key), v, SmoothTimeout);
          else
            c->SetVector3(mode, key, v);
          break;
        }
      }
      break;
    }
    case EventType::ConfigMode: {
      Config::Config* c = config_.Get();
      if (!paramChanged || !c || oldParam0_.empty()) break;
      // Skipped if the configuration is already back in the mode it had on entry.
      if (oldParam0_ != c->GetCurrentMode()) c->SetCameraMode(oldParam0_);
      break;
    }
    case EventType::LookAt:
      if (oldCameraMode_ && RestoreConfiguration && !RestoreConfigurationName.empty())
        if (CameraManager* manager = CameraManager::Instance(); manager && manager->HasMode(*oldCameraMode_))
          manager->SetDefaultConfiguration(*oldCameraMode_, RestoreConfigurationName);
      break;
    case EventType::CustomMessage:
      if (CustomObject && !StringParam1.empty())
        engine::reflect::Registry::SendMessage(CustomObject.Get(), StringParam1);
      break;
  }
}

}  // namespace Game::Character::Events

namespace ev = Game::Character::Events;
namespace cfg = Game::Character::Config;

ENGINE_ENUM(ev::EventType, {"Effect", ev::EventType::Effect}, {"ConfigParam", ev::EventType::ConfigParam},
            {"ConfigMode", ev::EventType::ConfigMode}, {"LookAt", ev::EventType::LookAt},
            {"CustomMessage", ev::EventType::CustomMessage});
ENGINE_ENUM(cfg::ConfigValue, {"Bool", cfg::ConfigValue::Bool}, {"Range", cfg::ConfigValue::Range},
            {"Vector3", cfg::ConfigValue::Vector3}, {"Vector2", cfg::ConfigValue::Vector2},
            {"String", cfg::ConfigValue::String}, {"Selection", cfg::ConfigValue::Selection});

ENGINE_REFLECT_AS(ev::CameraTrigger, engine::Behaviour, "CameraTrigger") {}

// The registered names are separate strings, so renaming a member does not rename its field.
ENGINE_REFLECT_AS(ev::CameraEvent, engine::Behaviour, "CameraEvent") {
  using E = ev::CameraEvent;
  t.Field("Type", &E::Type);
  t.Field("CameraMode", &E::CameraMode);
  t.Field("StringParam0", &E::StringParam0);
  t.Field("StringParam1", &E::StringParam1);
  t.Field("ConfigParamValueType", &E::ConfigParamValueType);
  t.Field("ConfigParamBool", &E::ConfigParamBool);
  t.Field("ConfigParamString", &E::ConfigParamString);
  t.Field("ConfigParamFloat", &E::ConfigParamFloat);
  t.Field("ConfigParamVector2", &E::ConfigParamVector2);
  t.Field("ConfigParamVector3", &E::ConfigParamVector3);
  t.Field("CameraEffect", &E::CameraEffect);
  t.Field("CustomObject", &E::CustomObject);
  t.Field("RestoreOnExit", &E::RestoreOnExit);
  t.Field("RestoreOnTimeout", &E::RestoreOnTimeout);
  t.Field("RestoreTimeout", &E::RestoreTimeout);
  t.Field("SmoothFloatParams", &E::SmoothFloatParams);
  t.Field("SmoothTimeout", &E::SmoothTimeout);
  t.Field("LookAtFrom", &E::LookAtFrom);
  t.Field("LookAtTo", &E::LookAtTo);
  t.Field("LookAtFromObject", &E::LookAtFromObject);
  t.Field("LookAtToObject", &E::LookAtToObject);
  t.Field("RestoreConfiguration", &E::RestoreConfiguration);
  t.Field("RestoreConfigurationName", &E::RestoreConfigurationName);
  t.Field("cameraTrigger", &E::cameraTrigger);
  t.Field("restorationTimeout", &E::restorationTimeout);
  t.Field("paramChanged", &E::paramChanged);
}
