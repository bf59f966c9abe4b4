/*
 * Switches the rig between camera modes and blends the picture from one to the next. Awake
 * collects the modes under the rig root, puts them to sleep and starts the chosen one; SetMode
 * then wakes one mode at a time and stores the camera pose left by the old one. In a frame, Update
 * feeds input to the active mode, and LateUpdate lets that mode finish its pose before the blend
 * pulls the stored pose toward it and writes the result to the shared camera. Modes reach the
 * manager through Instance(), so Awake registers it before it starts a mode.
 */
#include "camera/CameraManager.h"

#include <stdexcept>

#include "camera/Effects/EffectManager.h"
#include "camera/Utils/Math.h"
#include "engine/input/CrossPlatformInput.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternions.h"
#include "engine/math/Scalar.h"
#include "engine/math/Vectors.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Geometry.h"
#include "engine/time/Time.h"

namespace Game::Character {

using engine::Vector3;
using Utils::Math;

namespace {
engine::Ref<CameraManager> instance;
}

// --- the transition blend ---

CameraManager::CameraTransform::CameraTransform(const engine::Camera& camera)
    : pos(camera.transform()->position()), rot(camera.transform()->rotation()), fov(camera.fieldOfView) {}

// The pose the camera holds on entry is the goal, and each blended value keeps its own velocity
// between calls. The smoothing time shrinks as the blend ages, so it can catch up with a moving
// goal: with speed 0.5 and timeMax 1 it is 0.5 on the first call and 0.375 once 0.25 s have
// passed.
bool CameraManager::CameraTransform::Interpolate(engine::Camera& camera, float speed, float timeMax, float deltaTime) {
  engine::Transform* t = camera.transform();
  const float smoothTime = speed * speedRatio;
  const Vector3 camPos = t->position();
  const engine::Quaternion camRot = t->rotation();
  pos = Math::SmoothDamp(pos, camPos, posVel, smoothTime, engine::math::Infinity, deltaTime);

  const Vector3 from = engine::math::EulerAngles(rot);
  const Vector3 to = engine::math::EulerAngles(camRot);
  Vector3 euler;
  for (int i = 0; i < 3; ++i)
    euler[i] = Math::SmoothDampAngle(from[i], to[i], rotVel[i], smoothTime, engine::math::Infinity, deltaTime);
  // A NaN in one angle would spoil the whole quaternion, so the rotation of the last step is kept
  // instead.
  if (!std::isnan(euler.x) && !std::isnan(euler.y) && !std::isnan(euler.z)) rot = engine::math::Euler(euler);
  Math::CorrectRotationUp(rot);
  fov = Math::SmoothDamp(fov, camera.fieldOfView, fovVel, 0.05f, engine::math::Infinity, deltaTime);

  // The end is judged by closeness, not by time: a squared distance of 0.001 lets the position be
  // about 0.03 units off. Reaching timeMax just brings the smoothing time down to 0.
  const bool finished = engine::math::SqrMagnitude(camPos - pos) < 0.001f &&
                        engine::math::Angle(camRot, rot) < 0.001f && std::fabs(camera.fieldOfView - fov) < 0.001f;
  timeout += deltaTime;
  speedRatio = 1 - engine::math::Clamp01(timeout / timeMax);

  if (!Math::IsFinite(pos) || !Math::IsFinite(rot) || !std::isfinite(fov)) {
    // A broken blend would put NaN on screen for good; hand over to the mode's pose.
    engine::log::Warning("CameraManager: the transition blend diverged; the mode's pose is kept");
    *this = CameraTransform(camera);
    // LateUpdate takes this as a normal finish, callbacks included. The camera has not been
    // written to in this step, so it still holds the mode's pose.
    return false;
  }
  t->SetPositionAndRotation(pos, rot);
  camera.fieldOfView = fov;
  return !finished;
}

// --- the manager ---

CameraManager* CameraManager::Instance() {
  if (CameraManager* m = instance.Get()) return m;
  if (!engine::World::Exists()) return nullptr;
  CameraManager* found = engine::World::Get().FindObjectOfType<CameraManager>(true);
  // A search that finds nothing stores null, so the next call searches again.
  instance.Reset(found);
  return found;
}

void CameraManager::Awake() {
  if (!CameraTarget) {
    engine::log::Warning("Empty CameraTarget! Creating dummy one...");
    CameraTarget.Reset(engine::World::Get().CreateObject("DummyTarget"));
  }
  // Done before SetMode below, because the mode's Init asks Instance() for the manager and copies
  // its camera and target.
  instance.Reset(this);
  if (!GuiSkin.empty()) {
    guiSkin_ = engine::gui::Skin::Load(GuiSkin);
    // The shared pointer refers into guiSkin_, which is why OnDestroy has to clear it before this
    // object goes.
    Config::Config::GuiSkin = &*guiSkin_;
  }
  cameraModes_.clear();
  // With no current mode, the SetMode at the end stores no old pose and starts no blend, so the
  // first mode shows its own pose at once.
  currMode_.Reset();
  if (!RigCamera) RigCamera.Reset(GetComponent<engine::Camera>());
  if (!RigCamera) RigCamera.Reset(engine::Camera::main());
  if (engine::Transform* root = transform()->parent()) {
    // A copy: registering deactivates objects, which must not disturb the walk.
    const std::vector<engine::Transform*> children = root->children();
    for (engine::Transform* child : children)
      if (auto* mode = child->gameObject()->GetComponent<CameraMode>()) RegisterMode(mode);
  } else {
    engine::log::Warning("CameraManager on '{}' is not under the rig root; no camera modes are registered",
                         gameObject()->name);
  }
  // The start mode is taken by pointer and need not be in cameraModes_. If it is null, it equals
  // the empty current mode and nothing happens.
  SetMode(ActivateModeOnStart.Get(), false);
}

void CameraManager::OnDestroy() {
  // Another manager may have registered itself since; its entry must stay.
  if (instance.Get() == this) instance.Reset();
  if (guiSkin_ && Config::Config::GuiSkin == &*guiSkin_) Config::Config::GuiSkin = nullptr;
}

// Registering the same mode twice is harmless, and an entry whose mode is gone may be replaced.
// The mode's object is switched off here and stays so until SetMode picks it.
void CameraManager::RegisterMode(CameraMode* mode) {
  if (!mode) return;
  const Modes::Type type = mode->Type();
  if (auto it = cameraModes_.find(type); it != cameraModes_.end() && it->second.Get() && it->second.Get() != mode)
    throw std::invalid_argument(std::string("Camera Manager already has a mode for '") + Modes::TypeName(type) +
                                "' mode type.");
  cameraModes_[type].Reset(mode);
  mode->gameObject()->SetActive(false);
}

// Asking for the mode that is already active changes nothing, not even the transition speed.
// Otherwise the old mode is told while its object is still active, and the new one gets its target
// and Init before its object is switched on.
CameraMode* CameraManager::SetMode(CameraMode* mode, bool fastTranslation) {
  CameraMode* current = currMode_.Get();
  if (mode == current) return current;
  FastTranslation = fastTranslation;
  if (current) {
    current->OnDeactivate();
    current->gameObject()->SetActive(false);
    if (engine::Camera* cam = RigCamera.Get()) {
      // Stored before the new mode can move the camera. In the middle of a blend this is the
      // camera's present pose, so a second switch continues from there with velocities and age
      // back at zero.
      oldModeTransform_ = CameraTransform(*cam);
      transition_ = true;
    }
  }
  // With a null mode the stored pose and transition_ stay, while LateUpdate returns early; the
  // blend then runs once another mode is set.
  currMode_.Reset(mode);
  if (!mode) return nullptr;
  mode->SetCameraTarget(CameraTargetTransform());
  mode->Init();
  mode->gameObject()->SetActive(true);
  mode->OnActivate();
  mode->Reset();
  return mode;
}

CameraMode* CameraManager::SetMode(Modes::Type type, bool fastTranslation) {
  return SetMode(GetCameraModeByType(type), fastTranslation);
}

// An entry whose mode has been destroyed counts as missing, as in HasMode, so TrySetMode can test
// first and never reach this throw.
CameraMode* CameraManager::GetCameraModeByType(Modes::Type type) const {
  auto it = cameraModes_.find(type);
  if (it == cameraModes_.end() || !it->second.Get())
    throw std::out_of_range(std::string("Camera Manager not contains moode for '") + Modes::TypeName(type) +
                            "' mode type.");
  return it->second.Get();
}

bool CameraManager::HasMode(Modes::Type type) const {
  auto it = cameraModes_.find(type);
  return it != cameraModes_.end() && it->second.Get();
}

CameraMode* CameraManager::TrySetMode(Modes::Type type, bool fastTranslation) {
  if (!HasMode(type)) {
    engine::log::Warning("CameraManager: the rig has no '{}' mode; the active mode is kept", Modes::TypeName(type));
    return nullptr;
  }
  return SetMode(type, fastTranslation);
}

void CameraManager::ResetCameraMode() { SetMode(ActivateModeOnStart.Get(), false); }

void CameraManager::SetCameraStatus(bool status) {
  if (engine::Camera* cam = RigCamera.Get()) cam->gameObject()->SetActive(status);
}

void CameraManager::SetDefaultConfiguration(Modes::Type type, const std::string& configuration) {
  GetCameraModeByType(type)->DefaultConfiguration = configuration;
}

// Only the active mode is told at once; the others receive the target when SetMode activates them.
void CameraManager::SetCameraTarget(engine::Transform* target) {
  CameraTarget.Reset(target ? target->gameObject() : nullptr);
  if (CameraMode* mode = currMode_.Get()) mode->SetCameraTarget(target);
}

engine::Transform* CameraManager::CameraTargetTransform() const {
  engine::SceneObject* o = CameraTarget.Get();
  return o ? o->transform() : nullptr;
}

// Handles count up from 1 and are not reused, so an old handle cannot remove a newer callback. A
// callback stays for later transitions until it is unregistered.
int CameraManager::RegisterTransitionCallback(OnTransitionFinished cb) {
  const int id = nextCallbackId_++;
  finishedCallbak_.emplace_back(id, std::move(cb));
  return id;
}

void CameraManager::UnregisterTransitionCallback(int handle) {
  std::erase_if(finishedCallbak_, [handle](auto& e) { return e.first == handle; });
}

// The point is tested as a box 0.1 wide, so one lying up to 0.05 outside a side plane still counts
// as visible.
bool CameraManager::IsInCameraFrustrum(const Vector3& point) const {
  engine::Camera* cam = RigCamera.Get();
  if (!cam) return false;
  return engine::render::TestPlanesAABB(cam->CalculateFrustumPlanes(),
                                        engine::Bounds::FromCenterSize(point, PointBounds));
}

void CameraManager::Update() {
  CameraMode* mode = currMode_.Get();
  if (!mode) return;
  // The hub runs before the mode, so the mode reads this frame's input. Without an active mode the
  // hub is not updated from here either.
  Input::InputManager::Instance().GameUpdate();
  if (engine::CrossPlatformInput::ButtonExists(LiveGuiButton) &&
      engine::CrossPlatformInput::GetButtonDown(LiveGuiButton))
    ToggleLiveGUI();
  mode->GameUpdate();
}

void CameraManager::ToggleLiveGUI() {
  CameraMode* current = currMode_.Get();
  // All modes follow the current one, so the window stays up across a switch.
  const bool show = !(current && current->EnableLiveGUI);
  for (auto& [type, mode] : cameraModes_)
    if (CameraMode* m = mode.Get()) m->EnableLiveGUI = show;
}

void CameraManager::FixedUpdate() {
  if (CameraMode* mode = currMode_.Get()) mode->FixedStepUpdate();
}

void CameraManager::LateUpdate() {
  CameraMode* mode = currMode_.Get();
  if (!mode) return;
  const float dt = engine::Time::deltaTime();
  // Paused: neither the mode nor the blend moves, so a transition resumes where it stood.
  if (dt <= 0) return;
  mode->PostUpdate();
  engine::Camera* cam = RigCamera.Get();
  if (transition_ && cam) {
    if (!oldModeTransform_.Interpolate(*cam, TransitionSpeed(), TransitionTimeMax(), dt)) {
      // Cleared before the callbacks run: one of them may call SetMode, and the blend it starts
      // must not be cancelled afterwards.
      transition_ = false;
      // A copy: a listener may register or unregister while being told.
      const auto listeners = finishedCallbak_;
      for (auto& [id, cb] : listeners)
        if (cb) cb();
    }
  }
  // The shakes go on top of the final pose, blend included.
  if (auto* effects = CameraEffects::EffectManager::Instance()) effects->PostUpdate();
}

}  // namespace Game::Character

using Game::Character::CameraManager;

// FastTranslation is left out of the list because SetMode overwrites it at each switch.
ENGINE_REFLECT_AS(CameraManager, engine::Behaviour, "CameraManager") {
  t.ExecutionOrder(-100);
  t.Field("RigCamera", &CameraManager::RigCamera);
  t.Field("NormalTransitionSpeed", &CameraManager::NormalTransitionSpeed);
  t.Field("NormalTransitionTimeMax", &CameraManager::NormalTransitionTimeMax);
  t.Field("FastTransitionSpeed", &CameraManager::FastTransitionSpeed);
  t.Field("FastTransitionTimeMax", &CameraManager::FastTransitionTimeMax);
  t.Field("ActivateModeOnStart", &CameraManager::ActivateModeOnStart);
  t.Field("CameraTarget", &CameraManager::CameraTarget);
  t.Field("GuiSkin", &CameraManager::GuiSkin);
  t.Method("ResetCameraMode", &CameraManager::ResetCameraMode);
  t.Method("SetCameraStatus", &CameraManager::SetCameraStatus);
  t.Method("ToggleLiveGUI", &CameraManager::ToggleLiveGUI);
}
