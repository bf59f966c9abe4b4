#pragma once
// A box whose half extents change in place: a body that grows or shrinks keeps
// its contacts, which a rebuilt body would lose.
#include <btBulletDynamicsCommon.h>

namespace engine::physics::detail {

class ResizableBox : public btBoxShape {
 public:
  explicit ResizableBox(const btVector3& halfExtents) : btBoxShape(halfExtents) {}
  void Resize(const btVector3& halfExtents) {
    // As the box's own constructor: a margin no larger than a tenth of the
    // smallest extent, taken inside the extents.
    setSafeMargin(halfExtents);
    const btScalar m = getMargin();
    m_implicitShapeDimensions = halfExtents - btVector3(m, m, m);
  }
};

}  // namespace engine::physics::detail
