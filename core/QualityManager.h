#pragma once
// The graphic presets: an engine quality level, the camera's far clip, a linear
// fog ending at that distance and, for the lowest, less traffic. The choice lives
// in the profile and is applied when a scene with the manager starts and when the
// player changes it; a change made while paused waits behind the waiting panel.
#include <functional>

#include "engine/object/Behaviour.h"
#include "engine/object/SceneObject.h"

namespace Game::GlobalComponent {

namespace Quality {

enum class QualityLvls : int { Low = 0, Mid = 1, High = 2, Ultra = 3 };

// What the traffic offers the presets; the traffic manager implements it and
// registers itself while it lives.
class TrafficDensity {
 public:
  virtual ~TrafficDensity() = default;
  virtual void SetMaxCountPedestrians(int count) = 0;
  virtual void SetMaxCountVehicles(int count) = 0;
  static inline TrafficDensity* current = nullptr;
};

class QualityManager : public engine::Behaviour {
 public:
  static constexpr int MinFarClipPlane = 100;
  static constexpr int MaxFarClipPlane = 650;
  static constexpr int MinCountVehicles = 3;
  static constexpr int MaxCountVehicles = 10;
  static constexpr int MinCountPedestrians = 3;
  static constexpr int MaxCountPedestrians = 10;
  static constexpr int LowQualityClipPlane = 50;
  static constexpr int DeferredFrames = 30;

  // Throws "QualityManager is not initialized" when none is registered.
  static QualityManager* Instance();

  void Awake() override;
  void OnDestroy() override;
  // Every scene with the manager re-applies the stored preset before its first frame.
  void Start() override;

  static int QualityLevel();
  static void SetQualityLevel(int level);
  static int FarClipPlane();
  static void SetFarClipPlane(int farClip);
  static int CountVehicles();
  static int CountPedestrians();
  static QualityLvls QualityLvl();

  static void ChangeQuality(int level, bool setNow);
  static void ChangeQuality(QualityLvls lvl, bool setNow);
  static void SetQuality(int level, int farClip, bool change);
  // The fog of the stored preset, or none.
  static void ChangeFog(bool disable);
  static void ChangeTrafficDensity(int qualityLevel);
  static void SetCountPedestrians(int value);
  static void SetCountVehicles(int value);
  void ChangeCameraCliping(float farClip);

  // Raised after every preset change; returns a handle for RemoveUpdateQuality.
  static int AddUpdateQuality(std::function<void()> listener);
  static void RemoveUpdateQuality(int handle);

 private:
  static void SetFog(int level, int farClip, bool disable);
  static void Apply(int level, int farClip);
  static void RaiseUpdateQuality();
};

// A preset button: shows its "on" object while its preset is the stored one.
class QualityButton : public engine::Behaviour {
 public:
  bool ApplyNow = true;
  QualityLvls QualityLvl = QualityLvls::Low;
  engine::Ref<engine::SceneObject> OnStateObject;
  engine::Ref<engine::SceneObject> OffStateObject;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void SetQualityLvl();
  void UpdateState();

 private:
  int listener_ = 0;
};

// The far-clip slider.
class QualitySlider : public engine::Behaviour {
 public:
  bool ApplyNow = true;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void ChangeValue(float value);
  void UpdateState();

 private:
  int listener_ = 0;
};

}  // namespace Quality
}  // namespace Game::GlobalComponent
