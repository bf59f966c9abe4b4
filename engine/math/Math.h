#pragma once
// The math facility at a glance. Conventions: y up, z forward, x right; yaw 0
// looks along +z and positive yaw turns toward +x; positive pitch looks down;
// angles are degrees and Euler angles read back in 0..360.
#include "engine/math/AnimationCurve.h"  // keyframed curves with tangents
#include "engine/math/Bounds.h"          // axis-aligned boxes
#include "engine/math/Color.h"           // RGBA colours
#include "engine/math/Gradient.h"        // colour gradients
#include "engine/math/Matrices.h"        // TRS, point and direction transforms
#include "engine/math/Plane.h"           // planes
#include "engine/math/Quaternions.h"     // look, from-to and angle-axis rotations, slerp, rotate-towards
#include "engine/math/Random.h"          // the seedable random source
#include "engine/math/Ray.h"             // rays
#include "engine/math/Rect.h"            // 2D rectangles
#include "engine/math/Scalar.h"  // clamp, lerp, inverse lerp, repeat, ping-pong, delta-angle, move-towards, smooth-damp
#include "engine/math/Types.h"   // vectors, quaternions, matrices; Euler / EulerAngles
#include "engine/math/Vectors.h"  // normalise, angle, signed angle, project, reflect, clamp magnitude, rotate-towards
