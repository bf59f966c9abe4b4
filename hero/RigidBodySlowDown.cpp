/*
 * Holds a body near the main body's velocity and near its transform's parent, checking speed first
 * and distance second in each frame. The distance to the parent measured in Start is the length
 * the body is put back to.
 */
#include "hero/RigidBodySlowDown.h"

#include "engine/log/Log.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"

ENGINE_REFLECT(RigidBodySlowDown, engine::Behaviour) {
  t.Field("MaxSpeed", &RigidBodySlowDown::MaxSpeed);
  t.Field("MainRigidbody", &RigidBodySlowDown::MainRigidbody);
}

void RigidBodySlowDown::Start() {
  rigidbody = GetComponent<engine::Rigidbody>();
  if (!MainRigidbody) engine::log::Error("RigidBodySlowDown on \"{}\" has no MainRigidbody", gameObject()->name);
  if (engine::Transform* parent = transform()->parent())
    startDistanceToParant = engine::math::Distance(transform()->position(), parent->position());
}

void RigidBodySlowDown::Update() {
  engine::Rigidbody* own = rigidbody.Get();
  engine::Rigidbody* main = MainRigidbody.Get();
  engine::Transform* parent = transform()->parent();
  if (!own || !main || !parent) return;
  // The speed compared is relative, so a fast main body alone does not trigger this.
  if (engine::math::Magnitude(own->velocity() - main->velocity()) > MaxSpeed) own->SetVelocity(main->velocity());
  distanceToParrant = engine::math::Distance(own->position(), parent->position());
  // A body that started 2 away is left alone up to 3, then put back at 2 in the same direction.
  if (distanceToParrant > MaxDistanceFactor * startDistanceToParant) {
    own->Sleep();
    const engine::Vector3 dir = engine::math::Normalize(own->position() - parent->position());
    own->SetPosition(parent->position() + dir * startDistanceToParant);
    own->WakeUp();
  }
}
