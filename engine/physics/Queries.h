#pragma once
// Scene queries: rays, line casts, sphere / capsule / box casts and overlaps.
// Every query takes a layer mask and a trigger choice. A ray or cast never reports
// a collider it starts inside, so a character can shoot from inside its own capsule.
// "All" queries give hits in no particular order.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Types.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

inline constexpr std::uint32_t AllLayers = 0xFFFFFFFFu;
inline constexpr std::uint32_t DefaultRaycastLayers = ~(1u << 2);  // all but "Ignore Raycast"

struct RaycastHit {
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};
  float distance = 0;
  Collider* collider = nullptr;

  Rigidbody* rigidbody() const;
  SceneObject* gameObject() const;
  Transform* transform() const;
};

class Physics {
 public:
  // Gravity of the simulation (default (0, -9.81, 0)).
  static Vector3 gravity();
  static void SetGravity(const Vector3& g);
  // Whether queries with UseGlobal hit triggers (default true).
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool on);

  // The collision matrix between layers.
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  // Layers that collide with the given one.
  static std::uint32_t CollisionMask(int layer);

  // Rays. maxDistance < 0 means unbounded.
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = -1,
                      std::uint32_t layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = -1,
                      std::uint32_t layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Fills hits (cleared first) with every hit along the ray.
  static int RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& hits,
                        float maxDistance = -1, std::uint32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Writes at most `capacity` hits into buffer; returns how many.
  static int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, RaycastHit* buffer, int capacity,
                             float maxDistance = -1, std::uint32_t layerMask = DefaultRaycastLayers,
                             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit,
                       std::uint32_t layerMask = DefaultRaycastLayers,
                       QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Linecast(const Vector3& start, const Vector3& end, std::uint32_t layerMask = DefaultRaycastLayers,
                       QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

  // Swept shapes.
  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance = -1, std::uint32_t layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static int SphereCastAll(const Vector3& origin, float radius, const Vector3& direction, std::vector<RaycastHit>& hits,
                           float maxDistance = -1, std::uint32_t layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // A capsule between the centres of its two cap spheres.
  static bool CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                          RaycastHit& hit, float maxDistance = -1, std::uint32_t layerMask = DefaultRaycastLayers,
                          QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static int CapsuleCastAll(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                            std::vector<RaycastHit>& hits, float maxDistance = -1,
                            std::uint32_t layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool BoxCast(const Vector3& center, const Vector3& halfExtents, const Vector3& direction, RaycastHit& hit,
                      const Quaternion& orientation = Quaternion(1, 0, 0, 0), float maxDistance = -1,
                      std::uint32_t layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static int BoxCastAll(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                        std::vector<RaycastHit>& hits, const Quaternion& orientation = Quaternion(1, 0, 0, 0),
                        float maxDistance = -1, std::uint32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

  // Overlaps fill `out` (cleared first) with the colliders touching the shape;
  // nothing is allocated once `out` has room for them.
  static int OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out,
                           std::uint32_t layerMask = AllLayers,
                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static int OverlapBox(const Vector3& center, const Vector3& halfExtents, std::vector<Collider*>& out,
                        const Quaternion& orientation = Quaternion(1, 0, 0, 0), std::uint32_t layerMask = AllLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static int OverlapCapsule(const Vector3& point0, const Vector3& point1, float radius, std::vector<Collider*>& out,
                            std::uint32_t layerMask = AllLayers,
                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // The same into a caller's buffer: it is filled from its start and the walk
  // stops when it is full; returns how many were written. Never allocates.
  static int OverlapSphereNonAlloc(const Vector3& center, float radius, std::span<Collider*> results,
                                   std::uint32_t layerMask = AllLayers,
                                   QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static int OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, std::span<Collider*> results,
                                const Quaternion& orientation = Quaternion(1, 0, 0, 0),
                                std::uint32_t layerMask = AllLayers,
                                QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static int OverlapCapsuleNonAlloc(const Vector3& point0, const Vector3& point1, float radius,
                                    std::span<Collider*> results, std::uint32_t layerMask = AllLayers,
                                    QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool CheckSphere(const Vector3& center, float radius, std::uint32_t layerMask = DefaultRaycastLayers,
                          QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
};

}  // namespace engine
