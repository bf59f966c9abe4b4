#pragma once
// The camera rig's manager: owns the rendering camera, keeps one camera mode per
// type, switches between them with a smoothed blend of the camera pose, and runs
// the rig's frame: the input hub, then the active mode, then the blend.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "camera/CameraMode.h"
#include "camera/ModesType.h"
#include "engine/gui/Gui.h"
#include "engine/object/Behaviour.h"
#include "engine/render/Camera.h"

namespace Game::Character {

class CameraManager : public engine::Behaviour {
 public:
  // The blended camera pose of a running transition.
  struct CameraTransform {
    engine::Vector3 pos{0, 0, 0};
    engine::Quaternion rot{1, 0, 0, 0};
    float fov = 60;
    engine::Vector3 posVel{0, 0, 0};
    engine::Vector3 rotVel{0, 0, 0};
    float fovVel = 0;
    float timeout = 0;
    float speedRatio = 1;

    CameraTransform() = default;
    explicit CameraTransform(const engine::Camera& camera);
    // One blend step toward the camera's pose, written back to the camera; true
    // while the blend is still running. deltaTime must be above 0.
    bool Interpolate(engine::Camera& camera, float speed, float timeMax, float deltaTime);
  };
  using OnTransitionFinished = std::function<void()>;
  // The virtual button (data/input/bindings.json) that shows and hides the
  // live tuning window of every mode's configuration.
  static constexpr const char* LiveGuiButton = "LiveGUI";

  engine::Ref<engine::Camera> RigCamera;
  float NormalTransitionSpeed = 0.5f;
  float NormalTransitionTimeMax = 1;
  float FastTransitionSpeed = 0.2f;
  float FastTransitionTimeMax = 0.5f;
  bool FastTranslation = false;
  engine::Ref<CameraMode> ActivateModeOnStart;
  engine::Ref<engine::SceneObject> CameraTarget;
  // The skin of the live tuning window (data/ui/skins/NAME.json); empty: the GUI's own.
  std::string GuiSkin;

  static inline engine::Vector3 PointBounds{0.1f, 0.1f, 0.1f};

  // The registered manager, else the first one in the scene (registered then), else null.
  static CameraManager* Instance();

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDestroy() override;

  float TransitionSpeed() const { return FastTranslation ? FastTransitionSpeed : NormalTransitionSpeed; }
  float TransitionTimeMax() const { return FastTranslation ? FastTransitionTimeMax : NormalTransitionTimeMax; }

  // Throws std::invalid_argument for a second mode of the same type.
  void RegisterMode(CameraMode* mode);
  CameraMode* SetMode(CameraMode* mode, bool fastTranslation = false);
  CameraMode* SetMode(Modes::Type type, bool fastTranslation = false);
  // Throws std::out_of_range naming the type when no mode of it is registered.
  CameraMode* GetCameraModeByType(Modes::Type type) const;
  bool HasMode(Modes::Type type) const;
  // For callers that may run on a rig without that mode: logs a warning, keeps
  // the active mode and returns null instead of throwing.
  CameraMode* TrySetMode(Modes::Type type, bool fastTranslation = false);
  void ResetCameraMode();
  void SetCameraStatus(bool status);
  void SetDefaultConfiguration(Modes::Type type, const std::string& configuration);
  void SetCameraTarget(engine::Transform* target);
  engine::Transform* CameraTargetTransform() const;
  CameraMode* GetCurrentCameraMode() const { return currMode_.Get(); }
  // Returns a handle for UnregisterTransitionCallback.
  int RegisterTransitionCallback(OnTransitionFinished cb);
  void UnregisterTransitionCallback(int handle);
  void Initialize() {}
  bool IsInCameraFrustrum(const engine::Vector3& point) const;

  // Shows or hides the live tuning window of every registered mode.
  void ToggleLiveGUI();

  bool InTransition() const { return transition_; }
  const CameraTransform& oldModeTransform() const { return oldModeTransform_; }

 private:
  std::map<Modes::Type, engine::Ref<CameraMode>> cameraModes_;
  std::optional<engine::gui::Skin> guiSkin_;
  bool transition_ = false;
  engine::Ref<CameraMode> currMode_;
  CameraTransform oldModeTransform_;
  std::vector<std::pair<int, OnTransitionFinished>> finishedCallbak_;
  int nextCallbackId_ = 1;
};

}  // namespace Game::Character
