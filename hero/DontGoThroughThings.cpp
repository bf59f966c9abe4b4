/*
 * Stops a fast airborne body from skipping through thin colliders. FixedUpdate casts a ray from
 * the previous position to the present one; a solid hit puts the body back in front of the surface
 * and slows it, while a trigger hit is reported to the behaviours on the trigger's object. The
 * previous position and time carry over from step to step.
 */
#include "hero/DontGoThroughThings.h"

#include <algorithm>
#include <vector>

#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Queries.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"
#include "hero/AnimationController.h"

ENGINE_REFLECT(DontGoThroughThings, engine::Behaviour) {
  t.Field("sendTriggerMessage", &DontGoThroughThings::sendTriggerMessage);
  t.Field("layerMask", &DontGoThroughThings::layerMask);
  t.Field("skinWidth", &DontGoThroughThings::skinWidth);
  t.Field("offset", &DontGoThroughThings::offset);
  t.Method("SetPrevPostion", static_cast<void (DontGoThroughThings::*)()>(&DontGoThroughThings::SetPrevPostion));
}

void DontGoThroughThings::Start() {
  myRigidbody = GetComponent<engine::Rigidbody>();
  myCollider = GetComponent<engine::Collider>();
  controller = GetComponent<AnimationController>();
  if (myRigidbody) previousPosition = myRigidbody->position() + offset;
  if (myCollider) {
    const engine::Vector3 e = myCollider->bounds().extents;
    minimumExtent = std::min({e.x, e.y, e.z});
  }
  // Needs minimumExtent from above: half-sizes of 0.3, 0.9 and 0.3 with a skin of 0.1 give 0.3 *
  // 0.9 = 0.27.
  partialExtent = minimumExtent * (1 - skinWidth);
  previousTime = engine::Time::fixedTime();
}

// The point becomes the start of the next ray as given; offset is not added.
void DontGoThroughThings::SetPrevPostion(const engine::Vector3& newPosition) { previousPosition = newPosition; }

void DontGoThroughThings::SetPrevPostion() { previousPosition = transform()->position(); }

void DontGoThroughThings::FixedUpdate() {
  engine::Rigidbody* rb = myRigidbody.Get();
  if (!rb) return;
  const double now = engine::Time::fixedTime();
  const engine::Vector3 movement = rb->position() + offset - previousPosition;
  const float length = engine::math::Magnitude(movement);
  AnimationController* ac = controller.Get();
  // The length test also keeps the division below from being 0/0. Without a controller no ray is
  // cast.
  if (ac && !ac->AnimOnGround() && now - previousTime < minDeltaTime && length > 0) {
    const engine::Vector3 dir = movement / length;
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(previousPosition, dir, hit, length, layerMask)) {
      if (hit.collider->isTrigger) {
        // The body skipped over the volume: it still hears that it entered.
        std::vector<engine::Behaviour*> receivers;
        hit.collider->gameObject()->GetComponents<engine::Behaviour>(receivers);
        for (engine::Behaviour* b : receivers)
          if (b->isActiveAndEnabled()) b->OnTriggerEnter(myCollider.Get());
      } else {
        // The ray runs at the offset height: the body goes back by it.
        rb->SetPosition(hit.point - dir * partialExtent - offset);
        // Shortens the velocity to 5 at most and keeps its direction, so a speed of 20 becomes 5
        // and 3 stays 3.
        rb->SetVelocity(engine::math::ClampMagnitude(rb->velocity(), MaxSpeedAfterStop));
        previousTime = now;
      }
    }
  }
  previousTime = now;
  // Read again after a possible correction, so the next ray starts from where the body was put.
  previousPosition = rb->position() + offset;
}
