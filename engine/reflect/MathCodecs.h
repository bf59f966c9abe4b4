#pragma once
// Data shapes of the math types that components declare as fields.
//
// AnimationCurve:
//   {"keys": [[time, value, inTangent, outTangent], ...], "preWrap": "Clamp", "postWrap": "Loop"}
//   A key may also be [time, value] or {"time": t, "value": v, "inTangent": a, "outTangent": b};
//   keys given without tangents get smooth ones. A tangent of "Infinity" or "-Infinity"
//   makes a step. The wraps are "Clamp" (also "Once", "ClampForever"), "Loop" and
//   "PingPong", Clamp when left out. The bare list of keys is a curve too.
//   Two keys at one time are an error.
// Gradient:
//   {"colorKeys": [[time, r, g, b], ...], "alphaKeys": [[time, alpha], ...], "mode": "Blend"}
//   A colour key may also be [time, <colour>] or {"time": t, "color": <colour>} (any colour
//   form, "#RRGGBB" too; the colour's alpha is not used),
//   an alpha key {"time": t, "alpha": a}. Times lie in 0..1. The mode is "Blend" or "Fixed".
//   A key list left out keeps what the field had (opaque white by default).
// Rect:   [x, y, width, height] or {"x": .., "y": .., "width": .., "height": ..}
// Bounds: {"center": [x, y, z], "size": [x, y, z]}; "extents" (half the size) may stand
//         for "size", or {"min": [x, y, z], "max": [x, y, z]} for both.
#include "engine/math/AnimationCurve.h"
#include "engine/math/Bounds.h"
#include "engine/math/Gradient.h"
#include "engine/math/Rect.h"
#include "engine/reflect/Codec.h"

namespace engine::reflect {

template <>
struct Codec<AnimationCurve> {
  static void Read(const Json& j, AnimationCurve& v, ReadContext& c);
  static Json Write(const AnimationCurve& v, const WriteContext&);
};
template <>
struct Codec<Gradient> {
  static void Read(const Json& j, Gradient& v, ReadContext& c);
  static Json Write(const Gradient& v, const WriteContext&);
};
template <>
struct Codec<Rect> {
  static void Read(const Json& j, Rect& v, ReadContext& c);
  static Json Write(const Rect& v, const WriteContext&);
};
template <>
struct Codec<Bounds> {
  static void Read(const Json& j, Bounds& v, ReadContext& c);
  static Json Write(const Bounds& v, const WriteContext&);
};

}  // namespace engine::reflect
