#pragma once
// A capsule whose radius and length change in place: a character that crouches
// resizes its capsule every step, and a rebuilt body would lose its contacts.
#include <btBulletDynamicsCommon.h>

namespace engine::physics::detail {

class ResizableCapsule : public btCapsuleShape {
 public:
  // axis: 0 x, 1 y, 2 z; cylinder: the length between the cap centres.
  ResizableCapsule(int axis, float radius, float cylinder) {
    m_upAxis = axis;
    Resize(radius, cylinder);
  }
  void Resize(float radius, float cylinder) {
    btVector3 d(radius, radius, radius);
    d[m_upAxis] = 0.5f * cylinder;
    m_implicitShapeDimensions = d;
    // A capsule's margin is its whole radius.
    m_collisionMargin = radius;
  }
};

}  // namespace engine::physics::detail
