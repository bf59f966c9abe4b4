/*
 * Keeps a wheel's model on its collider's pose each frame, and lets the collider's radius grow in
 * the air and shrink back on the ground. Awake records the starting radius as the lower bound and
 * derives the upper one from it.
 */
#include "vehicles/SimpleWheelController.h"

#include <algorithm>

#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/WheelCollider.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

ENGINE_REFLECT(SimpleWheelController, engine::Behaviour) {
  t.Field("Wheel", &SimpleWheelController::Wheel);
  t.Field("WheelModel", &SimpleWheelController::WheelModel);
  t.Field("WheelPoint", &SimpleWheelController::WheelPoint);
  t.Field("IsBikeWheel", &SimpleWheelController::IsBikeWheel);
  t.Method("ResetWheelCollider", &SimpleWheelController::ResetWheelCollider);
}

void SimpleWheelController::Awake() {
  if (!WheelModel && !transform()->children().empty()) WheelModel.Reset(transform()->children().front()->gameObject());
  if (!Wheel) Wheel.Reset(GetComponent<engine::WheelCollider>());
  if (Wheel) startWheelRadius = Wheel->radius;
  maxWheelRadius = startWheelRadius * MaxRadiusFactor;
  slowUpdateProc.emplace([this] { UpdateRadius(); }, RadiusUpdatePeriod);
}

void SimpleWheelController::Update() {
  if (!WheelModel || !Wheel) return;
  engine::Vector3 position;
  engine::Quaternion rotation;
  Wheel->GetWorldPose(position, rotation);
  // A bike wheel takes only its height from the collider; x and z come from WheelPoint.
  if (IsBikeWheel && WheelPoint) {
    engine::Vector3 p = WheelPoint->transform()->position();
    p.y = position.y;
    position = p;
  }
  WheelModel->transform()->SetPositionAndRotation(position, rotation);
}

void SimpleWheelController::FixedUpdate() {
  if (slowUpdateProc) slowUpdateProc->ProceedOnFixedUpdate();
}

void SimpleWheelController::UpdateRadius() {
  engine::WheelCollider* w = Wheel.Get();
  if (!w) return;
  // The change per run is the physics step, not RadiusUpdatePeriod: with a step of 0.02 the radius
  // gains 0.02 in the air and loses 0.04 on the ground, clamped at the bounds.
  const float step = engine::Time::fixedDeltaTime();
  if (!w->isGrounded()) {
    if (w->radius < maxWheelRadius) w->radius = std::min(w->radius + step, maxWheelRadius);
  } else if (w->radius > startWheelRadius) {
    w->radius = std::max(w->radius - 2 * step, startWheelRadius);
  }
}

void SimpleWheelController::ResetWheelCollider() {
  // Drops any growth at once instead of shrinking step by step.
  if (Wheel) Wheel->radius = startWheelRadius;
}
