/*
 * Normalises ray directions, which makes GetPoint's parameter a length along the ray.
 */
#include "engine/math/Ray.h"

#include "engine/math/Vectors.h"

namespace engine {

Ray::Ray(const Vector3& o, const Vector3& d) : origin(o), direction(math::Normalize(d)) {}

}  // namespace engine
