/*
 * Makes the speed lines react to how fast the hero moves. Each frame Update reads the speed of his
 * main rigidbody and hands it to Apply, which places this object in depth, shakes it and its
 * lines, and shows or hides them. Start may first move the object under the main camera, whose
 * rotation the roll then builds on.
 */
#include "hero/SpeedEffect.h"

#include <algorithm>

#include "engine/math/Random.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "hero/Player.h"
#include "player/PlayerInteractionsManager.h"

ENGINE_REFLECT(SpeedEffect, engine::Behaviour) {
  t.Field("lines", &SpeedEffect::lines);
  t.Field("minZPos", &SpeedEffect::minZPos);
  t.Field("maxZPos", &SpeedEffect::maxZPos);
  t.Field("lineLocalZPos", &SpeedEffect::lineLocalZPos);
  t.Field("deltaZ", &SpeedEffect::deltaZ);
  t.Field("deltaRot", &SpeedEffect::deltaRot);
  t.Field("velocityForMaxEffect", &SpeedEffect::velocityForMaxEffect);
  t.Field("velocityForEnableEffect", &SpeedEffect::velocityForEnableEffect);
  t.Field("AttachToMainCamera", &SpeedEffect::AttachToMainCamera);
}

void SpeedEffect::Start() {
  if (!AttachToMainCamera) return;
  if (engine::Camera* camera = engine::Camera::main()) transform()->SetParent(camera->transform(), false);
}

void SpeedEffect::Update() {
  // Stays negative without a hero or an active body, which is below the default threshold and so
  // hides the lines.
  float speed = -1;
  if (auto* hero = dynamic_cast<Player*>(PlayerInteractionsManager::Player()))
    if (engine::Rigidbody* body = hero->MainRigidbody(); body && body->gameObject()->activeInHierarchy()) {
      speedV3 = body->velocity();
      speed = glm::length(speedV3);
    }
  Apply(speed);
}

void SpeedEffect::Apply(float speed) {
  engine::Transform* t = transform();
  spUpdateV3 = t->localPosition();
  ShowLines(speed > velocityForEnableEffect);
  if (speed > velocityForEnableEffect) {
    const float range = velocityForMaxEffect - velocityForEnableEffect;
    // With the defaults, 12.5 m/s gives a share of 0.5 and z = -6, and 30 m/s is clamped to 20 and
    // gives z = -4. The range test also keeps std::clamp from getting a lower bound above the
    // upper one, which is undefined, and avoids dividing by zero.
    const float share =
        range > 0 ? (std::clamp(speed, velocityForEnableEffect, velocityForMaxEffect) - velocityForEnableEffect) / range
                  : 1.f;
    spUpdateV3.z = minZPos + (maxZPos - minZPos) * share;
    t->SetLocalPosition(spUpdateV3);
    engine::Random& random = engine::Random::Global();
    // A roll about the view axis: the lines stay lined up with the camera they hang on.
    const engine::Quaternion roll = engine::math::Euler({0, 0, random.Range(-deltaRot, deltaRot)});
    // The roll is built on the parent's rotation afresh each frame, so the random turns do not add
    // up.
    const engine::Transform* parent = t->parent();
    t->SetRotation(parent ? parent->rotation() * roll : roll);
    for (auto& line : lines)
      if (engine::SceneObject* o = line.Get()) {
        engine::Transform* lt = o->transform();
        engine::Vector3 p = lt->localPosition();
        // The jitter is taken around a fixed depth, 9.5 to 10.5 by default, so the lines never
        // drift away. Their x and y are kept.
        p.z = lineLocalZPos + random.Range(-deltaZ, deltaZ);
        lt->SetLocalPosition(p);
      }
  } else {
    spUpdateV3.z = minZPos;
    t->SetLocalPosition(spUpdateV3);
  }
}

void SpeedEffect::ShowLines(bool on) {
  if (on == linesShown_) return;
  linesShown_ = on;
  for (auto& line : lines)
    if (engine::SceneObject* o = line.Get()) o->SetActive(on);
}
