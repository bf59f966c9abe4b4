/*
 * Throws the wheels off a wreck and later restores it for reuse. Init must run first, since it
 * records the wheel poses that Reassemble puts back; DeInitWithDelay waits, reassembles and
 * returns the wreck to the pool.
 */
#include "vehicles/DestroyedCar.h"

#include "core/PoolManager.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"

ENGINE_REFLECT(DestroyedCar, engine::Behaviour) {
  t.Field("LeftWheels", &DestroyedCar::LeftWheels);
  t.Field("RightWheels", &DestroyedCar::RightWheels);
  t.Field("WheelPushStrength", &DestroyedCar::WheelPushStrength);
}

void DestroyedCar::Init() {
  // Recorded once, before the wheels are detached: a wreck reused from the pool keeps its first
  // poses.
  if (!recorded) {
    for (auto* list : {&LeftWheels, &RightWheels})
      for (auto& w : *list)
        if (w)
          startedTranforms.push_back({engine::Ref<engine::SceneObject>(w->gameObject()),
                                      w->transform()->localPosition(), w->transform()->localRotation()});
    recorded = true;
  }
  const engine::Vector3 right = transform()->right();
  for (auto& w : LeftWheels)
    if (w) {
      // Detached with the world pose kept, so the wheel flies on its own from where it was.
      w->transform()->SetParent(nullptr, true);
      // A velocity change ignores mass, so a strength of 10 adds 10 m/s to a light or a heavy
      // wheel alike.
      w->AddForce(-right * WheelPushStrength, engine::ForceMode::VelocityChange);
    }
  for (auto& w : RightWheels)
    if (w) {
      w->transform()->SetParent(nullptr, true);
      w->AddForce(right * WheelPushStrength, engine::ForceMode::VelocityChange);
    }
}

void DestroyedCar::DeInitWithDelay(float delay) { engine::StartRoutine(this, DelayedReturn(delay)); }

void DestroyedCar::Reassemble() {
  for (const StartedTranform& s : startedTranforms)
    if (engine::SceneObject* o = s.Object.Get()) {
      engine::Transform* t = o->transform();
      t->SetParent(transform(), false);
      t->SetLocalPosition(s.LocalPosition);
      t->SetLocalRotation(s.LocalRotation);
      // Leftover motion would otherwise carry the wheel away at the next use.
      if (auto* rb = t->gameObject()->GetComponent<engine::Rigidbody>()) {
        rb->SetVelocity(engine::Vector3(0));
        rb->SetAngularVelocity(engine::Vector3(0));
      }
    }
}

engine::Routine DestroyedCar::DelayedReturn(float delay) {
  co_await engine::WaitForSeconds(delay);
  // Must precede the return: detached wheels are no longer children and would not go along with
  // the wreck.
  Reassemble();
  PoolManager::Instance()->ReturnToPool(gameObject());
}
