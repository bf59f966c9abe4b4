/*
 * Holds what the camera modes share: the links to the rig, the target, the switch between
 * perspective and orthographic view, and the helpers for following and collision. CameraManager
 * calls Init at each activation and GameUpdate in each frame. The helpers work on two shared
 * values, cameraTarget as the point looked at and targetDistance as the camera's distance from it.
 * The names of the mode types are also defined here, for messages, reflection and JSON.
 */
#include "camera/CameraMode.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "camera/CameraManager.h"
#include "camera/Collision/CameraCollision.h"
#include "camera/Utils/Math.h"
#include "engine/input/Input.h"
#include "engine/json/Serializer.h"
#include "engine/math/Vectors.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Registry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/time/Time.h"

using engine::Vector3;
using Game::Character::CameraManager;
using Game::Character::Input::InputType;

// Runs on each activation, after SetCameraTarget and before the mode's object is switched on. The
// distance is measured from where the camera stands now, so the mode starts from the distance its
// predecessor left. A target or config that is already set is kept.
void CameraMode::Init() {
  CameraManager* manager = CameraManager::Instance();
  if (manager) RigCamera = manager->RigCamera;
  InputManager.Reset(&Game::Character::Input::InputManager::Instance());
  if (!Target && manager) Target = manager->CameraTarget;
  if (engine::Transform* t = TargetTransform()) {
    cameraTarget = t->position();
    if (engine::Camera* cam = RigCamera.Get())
      targetDistance = engine::math::Distance(cam->transform()->position(), cameraTarget);
  }
  collision.Reset(Game::Character::CollisionSystem::CameraCollision::Instance());
  if (!config) config.Reset(GetComponent<Game::Character::Config::Config>());
}

void CameraMode::SetCameraTarget(engine::Transform* target) { Target.Reset(target ? target->gameObject() : nullptr); }

engine::Transform* CameraMode::TargetTransform() const {
  engine::SceneObject* o = Target.Get();
  return o ? o->transform() : nullptr;
}

void CameraMode::SetCameraConfigMode(const std::string& modeName) {
  if (auto* c = config.Get()) c->SetCameraMode(modeName);
}

void CameraMode::GameUpdate() {
  engine::Camera* cam = RigCamera.Get();
  if (cam && engine::Input::GetKeyDown(engine::KeyCode::O)) EnableOrthoCamera(!cam->orthographic);
  UpdateTargetDummy();
  if (auto* c = config.Get()) {
    c->EnableLiveGUI(EnableLiveGUI);
    // The blend steps before the value is read, so the test below sees this frame's setting.
    c->BlendStep();
    if (c->IsBool("Orthographic")) {
      const int ortho = c->GetBool("Orthographic") ? 1 : 0;
      // Applied only when the configured value changes; otherwise it would undo a switch made with
      // the O key in the next frame.
      if (ortho != configOrtho) EnableOrthoCamera(ortho == 1);
      configOrtho = ortho;
    }
  }
}

void CameraMode::EnableCollision(bool status) {
  if (auto* c = collision.Get()) c->Enable(status);
}

bool CameraMode::IsOrthoCamera() const {
  engine::Camera* cam = RigCamera.Get();
  return cam && cam->orthographic;
}

// The size stands for half the distance, so the two views convert into each other: 10 units away
// gives size 5, and switching back puts the camera 2 * 5 = 10 units behind cameraTarget. Zooming
// to size 3 meanwhile brings it back at 6. The early return keeps a repeated call from changing
// size or position.
void CameraMode::EnableOrthoCamera(bool status) {
  engine::Camera* cam = RigCamera.Get();
  if (!cam || cam->orthographic == status) return;
  engine::Transform* t = cam->transform();
  if (status) {
    cam->orthographicSize = 0.5f * engine::math::Distance(t->position(), cameraTarget);
    cam->orthographic = true;
  } else {
    cam->orthographic = false;
    t->SetPosition(cameraTarget - t->forward() * (2 * cam->orthographicSize));
  }
}

void CameraMode::CreateTargetDummy() {
  if (targetDummy) return;
  engine::SceneObject* dummy =
      engine::CreatePrimitive(engine::render::PrimitiveType::Sphere, engine::Color(1, 0, 1, 1), transform());
  dummy->name = "TargetDummy";
  // The sphere is only a marker; with its collider it would take part in physics queries. It is
  // removed at once, so none can hit it in this frame.
  if (auto* col = dummy->GetComponent<engine::Collider>()) engine::World::Get().DestroyImmediate(col);
  dummy->transform()->SetPosition(cameraTarget);
  dummy->SetActive(ShowTargetDummy);
  targetDummy.Reset(dummy);
}

void CameraMode::UpdateTargetDummy() {
  engine::SceneObject* dummy = targetDummy.Get();
  if (!dummy) return;
  dummy->SetActive(ShowTargetDummy);
  if (engine::Camera* cam = RigCamera.Get()) {
    const float d =
        std::min(engine::math::Distance(cam->transform()->position(), dummy->transform()->position()), 70.f);
    // Scaling with distance keeps the marker about equally large on a perspective screen: 0.5 at
    // 35 units, and no more than 1 from 70 units on.
    dummy->transform()->SetLocalScale(Vector3(d / 70));
  }
  dummy->transform()->SetPosition(cameraTarget);
}

// The crouch offset overrides the one from the collision system, which overrides the default.
// Without a target the head is placed above cameraTarget.
Vector3 CameraMode::GetTargetHeadPos() const {
  float offset = DefaultHeadOffset;
  if (auto* c = collision.Get()) offset = c->GetHeadOffset();
  if (auto* hub = InputManager.Get())
    if (hub->GetInput<bool>(InputType::Crouch, false)) offset = CrouchHeadOffset;
  engine::Transform* t = TargetTransform();
  const Vector3 base = t ? t->position() : cameraTarget;
  return base + Vector3(0, 1, 0) * offset;
}

float CameraMode::GetZoomFactor() const {
  engine::Camera* cam = RigCamera.Get();
  if (!cam) return 0;
  const float d =
      cam->orthographic ? cam->orthographicSize : engine::math::Distance(cam->transform()->position(), cameraTarget);
  // Grows more slowly than the distance: 10 gives about 3.0. Both branches give 1 at d = 1, so
  // there is no jump, and the test keeps the divisor from reaching zero, which it would near 0.37.
  return d > 1 ? d / (std::log(d) + 1) : d;
}

// The dead zone is an ellipse that turns with the camera, dz.x sideways and dz.y in depth. The
// target moves just far enough to bring the goal to its edge: with dz (1, 2), a goal 3 units
// straight ahead has r = 2 and pulls by 1, one 3 units to the side pulls by 2.
void CameraMode::FollowOutsideDeadZone(Vector3& targetPos, const Vector3& goal, const engine::Vector2& dz,
                                       Vector3& springVelocity, float spring, float dt) const {
  using Game::Character::Utils::Math;
  const Vector3 d = goal - targetPos;
  const float dist = engine::math::Magnitude(d);
  // A goal within both half-axes is surely inside the ellipse. This also catches a distance of 0
  // before the division below.
  if (dist <= dz.x && dist <= dz.y) return;
  const Vector3 n = d / dist;
  const engine::Camera* cam = RigCamera.Get();
  const Vector3 l = cam ? cam->transform()->InverseTransformDirection(n) : n;
  const float a = std::atan2(l.x, l.z);
  const float r = engine::math::Magnitude(Vector3(std::sin(a) * dz.x, 0, std::cos(a) * dz.y));
  if (dist <= r) return;
  targetPos =
      Math::SmoothDamp(targetPos, targetPos + n * (dist - r), springVelocity, spring, engine::math::Infinity, dt);
}

// Updates targetDistance and the smoothed currCollisionTargetDist from the wanted distance and
// what stands in the way. Without a collision system nothing shortens the view.
void CameraMode::CollisionStep(const Vector3& candidate, float wanted, float& collisionTargetDist,
                               float& collisionDistance, float& currCollisionTargetDist,
                               float& collisionTargetVelocity) {
  using Game::Character::Utils::Math;
  const Vector3 head = GetTargetHeadPos();
  engine::Camera* cam = RigCamera.Get();
  const Vector3 forward = cam ? cam->transform()->forward() : Vector3(0, 0, 1);
  float clip = 0.05f, back = 0.4f, targetClip = 0.1f, targetBack = 0.1f;
  if (auto* c = collision.Get()) {
    c->ProcessCollision(candidate, head, forward, wanted, collisionTargetDist, collisionDistance);
    clip = c->GetClipSpeed();
    back = c->GetReturnSpeed();
    targetClip = c->GetTargetClipSpeed();
    targetBack = c->GetReturnTargetSpeed();
  } else {
    collisionTargetDist = 1;
    collisionDistance = wanted;
  }
  // The target's share may not exceed the camera's: wanted 4 with 2 left caps it at 0.5. The first
  // test avoids dividing by zero.
  if (wanted > std::numeric_limits<float>::denorm_min() && collisionTargetDist > collisionDistance / wanted)
    collisionTargetDist = collisionDistance / wanted;
  // Here the speeds are shares of the gap closed per call: from 5 toward 3 with a clip of 0.05
  // gives 4.9. In SmoothDamp below they are smoothing times, where a larger number is slower.
  targetDistance += (collisionDistance - targetDistance) * (targetDistance > collisionDistance ? clip : back);
  currCollisionTargetDist = Math::SmoothDamp(currCollisionTargetDist, collisionTargetDist, collisionTargetVelocity,
                                             currCollisionTargetDist > collisionTargetDist ? targetClip : targetBack,
                                             engine::math::Infinity, engine::Time::deltaTime());
}

namespace Game::Character::Modes {

// There is no default case, so a compiler that warns about unhandled enumerators can point to a
// new type. The text after the switch serves values outside the enum.
const char* TypeName(Type t) {
  switch (t) {
    case Type::ThirdPerson:
      return "ThirdPerson";
    case Type::ThirdPersonVehicle:
      return "ThirdPersonVehicle";
    case Type::RTS:
      return "RTS";
    case Type::RPG:
      return "RPG";
    case Type::LookAt:
      return "LookAt";
    case Type::Orbit:
      return "Orbit";
    case Type::Dead:
      return "Dead";
    case Type::FPS:
      return "FPS";
    case Type::Debug:
      return "Debug";
    case Type::None:
      return "None";
    case Type::Shop:
      return "Shop";
    case Type::Fly:
      return "Fly";
    case Type::ThirdPersonBig:
      return "ThirdPersonBig";
  }
  return "?";
}

}  // namespace Game::Character::Modes

using Game::Character::Modes::Type;
// Repeats the names of TypeName, so a new type has to be added in both places.
ENGINE_ENUM(Type, {"ThirdPerson", Type::ThirdPerson}, {"ThirdPersonVehicle", Type::ThirdPersonVehicle},
            {"RTS", Type::RTS}, {"RPG", Type::RPG}, {"LookAt", Type::LookAt}, {"Orbit", Type::Orbit},
            {"Dead", Type::Dead}, {"FPS", Type::FPS}, {"Debug", Type::Debug}, {"None", Type::None},
            {"Shop", Type::Shop}, {"Fly", Type::Fly}, {"ThirdPersonBig", Type::ThirdPersonBig});
// Uses the reflected names, so JSON and reflection spell a type the same way.
ENGINE_JSON_ENUM(Type, "Game.Character.Modes.Type", engine::reflect::EnumNames<Type>::names);
