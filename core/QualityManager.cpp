/*
 * Turns a chosen preset into engine settings and stored profile values. A choice enters through
 * ChangeQuality, which looks up its level and far clip in a table, and goes on to SetQuality; that
 * applies the pair now or behind the waiting panel, adjusts the traffic, stores the pair and then
 * calls the listeners. The profile is the shared state: the widgets and ChangeFog read it back, so
 * values must be stored before listeners are told. The button and slider subscribe in Awake and
 * unsubscribe in OnDestroy.
 */
#include "core/QualityManager.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/BaseProfile.h"
#include "core/GameplayUtils.h"
#include "core/WaitingPanelController.h"
#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Slider.h"

namespace Game::GlobalComponent::Quality {

namespace {

engine::Ref<QualityManager> instance;

struct Preset {
  int level;
  int farClip;
};
// Indexed both by QualityLvls and by level minus kLowLevel: Mid is 1, and level 7 gives 7 - 6 = 1.
// Keep the row order and the consecutive levels when changing the table.
constexpr Preset kPresets[] = {{6, 100}, {7, 250}, {8, 450}, {9, 650}};
constexpr int kLowLevel = 6;

// A function-local static is built on first use, so subscribing works whatever the initialization
// order of other files.
std::vector<std::pair<int, std::function<void()>>>& Listeners() {
  static std::vector<std::pair<int, std::function<void()>>> listeners;
  return listeners;
}
// Starts at 1, so a widget's default listener_ of 0 matches no subscription.
int nextListener = 1;

}  // namespace

QualityManager* QualityManager::Instance() {
  QualityManager* m = instance.Get();
  if (!m) throw std::runtime_error("QualityManager is not initialized");
  return m;
}

void QualityManager::Awake() { instance.Reset(this); }

void QualityManager::OnDestroy() {
  // Another manager may have registered itself since; only the current one clears the reference.
  if (instance.Get() == this) instance.Reset();
}

void QualityManager::Start() { SetQuality(QualityLevel(), FarClipPlane(), true); }

int QualityManager::QualityLevel() {
  // Asked at every hit (the Low preset shows no blood): reading the profile
  // parses its stored text each time, so the level is kept until any stored
  // value changes.
  static std::uint64_t readAt = 0;
  static int level = kLowLevel;
  // Forces the first read, whatever number the revision starts from.
  static bool read = false;
  if (!read || readAt != engine::prefs::Revision()) {
    level = BaseProfile::ResolveValue<int>("QualityLevel", kLowLevel);
    // After the read, which stores the default when nothing readable was there.
    readAt = engine::prefs::Revision();
    read = true;
  }
  return level;
}
void QualityManager::SetQualityLevel(int level) { BaseProfile::StoreValue(level, "QualityLevel"); }
int QualityManager::FarClipPlane() { return BaseProfile::ResolveValue<int>("FarClipPlane", MinFarClipPlane); }
void QualityManager::SetFarClipPlane(int farClip) { BaseProfile::StoreValue(farClip, "FarClipPlane"); }
int QualityManager::CountVehicles() { return BaseProfile::ResolveValue<int>("MaxCountVehicles", 5); }
int QualityManager::CountPedestrians() { return BaseProfile::ResolveValue<int>("MaxCountPedestrians", 5); }

QualityLvls QualityManager::QualityLvl() {
  switch (QualityLevel()) {
    case 7:
      return QualityLvls::Mid;
    case 8:
      return QualityLvls::High;
    case 9:
      return QualityLvls::Ultra;
    default:
      return QualityLvls::Low;
  }
}

// Levels outside 7 to 9 fall back to the first row: 3 ends up as level 6 with far clip 100, while
// 8 picks row 2 with 450.
void QualityManager::ChangeQuality(int level, bool setNow) {
  const Preset& p = level >= 7 && level <= 9 ? kPresets[level - kLowLevel] : kPresets[0];
  SetQuality(p.level, p.farClip, setNow);
}

void QualityManager::ChangeQuality(QualityLvls lvl, bool setNow) {
  const int index = static_cast<int>(lvl);
  if (index < 0 || index > 3) return;
  ChangeQuality(kPresets[index].level, setNow);
}

void QualityManager::Apply(int level, int farClip) {
  engine::QualitySettings::SetQualityLevel(level);
  SetFog(level, farClip, false);
  if (engine::Camera* camera = engine::Camera::main()) camera->farClipPlane = static_cast<float>(farClip);
}

// With `change` false the camera, fog and engine level stay as they are, but the traffic, the
// stored pair and the listeners are still updated.
void QualityManager::SetQuality(int level, int farClip, bool change) {
  if (change) {
    WaitingPanelController* waiting = GameplayUtils::OnPause() ? WaitingPanelController::Instance() : nullptr;
    if (waiting) {
      // Captured by value, since the lambda may outlive this call. Storing and notifying below do
      // not wait for it, so listeners can see the new preset before the camera does.
      waiting->StartWaiting([level, farClip] { Apply(level, farClip); }, DeferredFrames);
    } else {
      if (GameplayUtils::OnPause())
        engine::log::Warning("QualityManager: no waiting panel in the scene; the preset is applied at once");
      Apply(level, farClip);
    }
  }
  ChangeTrafficDensity(level);
  BaseProfile::Batch().Value(level, "QualityLevel").Value(farClip, "FarClipPlane").Commit();
  RaiseUpdateQuality();
}

void QualityManager::SetFog(int level, int farClip, bool disable) {
  if (level == kLowLevel || disable) {
    engine::RenderSettings::fog = false;
    return;
  }
  engine::RenderSettings::fog = true;
  engine::RenderSettings::fogMode = engine::FogMode::Linear;
  engine::RenderSettings::fogEndDistance = static_cast<float>(farClip);
  // Integer division: a far clip of 250 starts the fog at 62 and ends it at 250.
  engine::RenderSettings::fogStartDistance = static_cast<float>(farClip / 4);
}

void QualityManager::ChangeFog(bool disable) { SetFog(QualityLevel(), FarClipPlane(), disable); }

void QualityManager::ChangeTrafficDensity(int qualityLevel) {
  if (qualityLevel == kLowLevel) {
    SetCountPedestrians(MinCountPedestrians);
    SetCountVehicles(MinCountVehicles);
  } else {
    SetCountPedestrians(CountPedestrians());
    SetCountVehicles(CountVehicles());
  }
}

void QualityManager::SetCountPedestrians(int value) {
  BaseProfile::StoreValue(std::clamp(value, MinCountPedestrians, MaxCountPedestrians), "MaxCountPedestrians");
  if (TrafficDensity* traffic = TrafficDensity::current) traffic->SetMaxCountPedestrians(value);
}

void QualityManager::SetCountVehicles(int value) {
  BaseProfile::StoreValue(std::clamp(value, MinCountVehicles, MaxCountVehicles), "MaxCountVehicles");
  if (TrafficDensity* traffic = TrafficDensity::current) traffic->SetMaxCountVehicles(value);
}

void QualityManager::ChangeCameraCliping(float farClip) {
  const int clip = static_cast<int>(farClip);
  if (engine::Camera* camera = engine::Camera::main()) camera->farClipPlane = static_cast<float>(clip);
  // Stored before ChangeFog, which reads the far clip back from the profile to place the fog.
  SetFarClipPlane(clip);
  ChangeFog(false);
}

int QualityManager::AddUpdateQuality(std::function<void()> listener) {
  const int id = nextListener++;
  Listeners().emplace_back(id, std::move(listener));
  return id;
}

// Entries are blanked, not erased, so a listener that unsubscribes while RaiseUpdateQuality runs
// does not shift the indices of that loop; the end of a raise sweeps them out.
void QualityManager::RemoveUpdateQuality(int handle) {
  for (auto& [id, fn] : Listeners())
    if (id == handle) fn = nullptr;
}

// Each callback is copied before its call, since subscribing inside it can reallocate the vector
// and unsubscribing can blank the entry being run. The size is re-read each turn, so a listener
// added meanwhile is told in the same round.
void QualityManager::RaiseUpdateQuality() {
  auto& listeners = Listeners();
  // By index: a listener may subscribe another while it is told.
  for (std::size_t i = 0; i < listeners.size(); ++i)
    if (auto fn = listeners[i].second) fn();
  std::erase_if(listeners, [](const auto& e) { return !e.second; });
}

// --- the settings widgets ---

void QualityButton::Awake() {
  listener_ = QualityManager::AddUpdateQuality([this] { UpdateState(); });
}

void QualityButton::OnEnable() { UpdateState(); }

// The subscribed callback holds `this`, so it must go before the button does.
void QualityButton::OnDestroy() { QualityManager::RemoveUpdateQuality(listener_); }

void QualityButton::SetQualityLvl() { QualityManager::ChangeQuality(QualityLvl, ApplyNow); }

void QualityButton::UpdateState() {
  if (engine::SceneObject* on = OnStateObject.Get()) on->SetActive(QualityManager::QualityLvl() == QualityLvl);
}

void QualitySlider::Awake() {
  if (auto* slider = GetComponent<engine::ui::Slider>()) {
    slider->minValue = static_cast<float>(QualityManager::MinFarClipPlane);
    slider->maxValue = static_cast<float>(QualityManager::MaxFarClipPlane);
  }
  listener_ = QualityManager::AddUpdateQuality([this] { UpdateState(); });
}

void QualitySlider::OnEnable() { UpdateState(); }

void QualitySlider::OnDestroy() { QualityManager::RemoveUpdateQuality(listener_); }

// Set without notifying, so showing the stored value does not come back through ChangeValue as a
// player's change.
void QualitySlider::UpdateState() {
  if (auto* slider = GetComponent<engine::ui::Slider>())
    slider->SetValueWithoutNotify(static_cast<float>(QualityManager::FarClipPlane()));
}

// Without ApplyNow only the stored value changes; the camera keeps its present distance until a
// later apply.
void QualitySlider::ChangeValue(float value) {
  if (ApplyNow)
    QualityManager::Instance()->ChangeCameraCliping(value);
  else
    QualityManager::SetFarClipPlane(static_cast<int>(value));
}

}  // namespace Game::GlobalComponent::Quality

namespace q = Game::GlobalComponent::Quality;

ENGINE_ENUM(q::QualityLvls, {"Low", q::QualityLvls::Low}, {"Mid", q::QualityLvls::Mid}, {"High", q::QualityLvls::High},
            {"Ultra", q::QualityLvls::Ultra});

ENGINE_REFLECT_AS(q::QualityManager, engine::Behaviour, "QualityManager") {
  t.Method("ChangeCameraCliping", &q::QualityManager::ChangeCameraCliping);
}

ENGINE_REFLECT_AS(q::QualityButton, engine::Behaviour, "QualityButton") {
  t.Field("ApplyNow", &q::QualityButton::ApplyNow);
  t.Field("QualityLvl", &q::QualityButton::QualityLvl);
  t.Field("OnStateObject", &q::QualityButton::OnStateObject);
  t.Field("OffStateObject", &q::QualityButton::OffStateObject);
  t.Method("SetQualityLvl", &q::QualityButton::SetQualityLvl);
}

ENGINE_REFLECT_AS(q::QualitySlider, engine::Behaviour, "QualitySlider") {
  t.Field("ApplyNow", &q::QualitySlider::ApplyNow);
  t.Method("ChangeValue", &q::QualitySlider::ChangeValue);
}
