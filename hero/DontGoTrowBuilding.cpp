/*
 * Moves a collider tagged Player by a random walk: the steps add up from where he stands, and a
 * ray cast down over the new point decides whether to go on.
 */
#include "hero/DontGoTrowBuilding.h"

#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Queries.h"
#include "engine/reflect/Registry.h"

ENGINE_REFLECT(DontGoTrowBuilding, engine::Behaviour) {}

void DontGoTrowBuilding::OnTriggerEnter(engine::Collider* other) {
  if (!other || !other->CompareTag("Player")) return;
  engine::Random& rng = engine::Random::Global();
  engine::Vector3 candidate = other->transform()->position();
  engine::RaycastHit hit;
  bool found = false;
  for (int i = 0; i < MaxTries; ++i) {
    const float angle = rng.Range(0.0f, 360.0f);
    const engine::Vector3 dir = engine::math::Euler(0, angle, 0) * engine::Vector3(0, 0, 1);
    candidate += dir * static_cast<float>(rng.Range(MinStep, MaxStep + 1));
    // Nothing below ends the walk and leaves him in place, even if earlier probes hit something.
    if (!engine::Physics::Raycast(candidate + engine::Vector3(0, ProbeHeight, 0), engine::Vector3(0, -1, 0), hit)) {
      found = false;
      break;
    }
    found = true;
    // Other layers keep the walk going; after the last try the latest hit serves, whatever its
    // layer.
    if (hit.collider->gameObject()->layer() == GroundLayer) break;
  }
  if (found) other->transform()->SetPosition(hit.point + engine::Vector3(0, 1, 0));
}
