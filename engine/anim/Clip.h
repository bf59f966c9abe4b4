#pragma once
// Animation clips: keyframed bone tracks, the root-motion track, events and
// length. Clips are data under data/anim/:
//
//   { "name": "Walk", "length": 1.0, "loop": true,
//     "tracks": [ { "bone": "metarig/hips", "position": [[0, 0, 1, 0], [1, 0, 1, 0]],
//                   "rotation": [[0, 0, 0, 0], [0.5, 10, 0, 0], [1, 0, 0, 0]] } ],
//     "rootMotion": { "position": [[0, 0, 0, 0], [1, 0, 0, 1.4]], "rotation": [[0, 0, 0, 0], [1, 0, 0, 0]] },
//     "events": [ { "time": 0.5, "function": "Smash", "int": 1 } ],
//     "curves": [ { "path": "Leaf", "type": "Door", "field": "IsOpen", "curve": [[0, 0], [1, 1]] },
//                 { "parameter": "GroundHeight", "curve": [[0, 0], [0.5, 0.3], [1, 0]] } ] }
//
// Track keys are [seconds, x, y, z]; rotations are Euler degrees. Bone paths are
// relative to the animated object. Event times are normalized (0..1 of the clip).
// A curve (the AnimationCurve shape of engine/reflect/MathCodecs.h, over seconds)
// either writes a registered field of a component on the animated object (or on
// the object at "path" under it): numbers take the blended value, ints its
// rounding, bools whether it is at least 0.5 (a door's open and closed flags); or
// drives the animator's float parameter of its name, which scripts then read.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Types.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/Registry.h"

namespace engine {

// How a clip plays past its end (the curve wrap of engine/math is another thing).
enum class ClipWrapMode { Default, Once, Loop, PingPong, ClampForever };

struct AnimationEvent {
  float time = 0;  // normalized
  std::string function;
  reflect::Arg argument;
};

// Keys of one channel, kept apart so sampling walks plain arrays.
struct VectorKeys {
  std::vector<float> times;
  std::vector<Vector3> values;
  bool empty() const { return times.empty(); }
  Vector3 Sample(float t) const;
};
struct RotationKeys {
  std::vector<float> times;
  std::vector<Quaternion> values;
  bool empty() const { return times.empty(); }
  Quaternion Sample(float t) const;
};

struct FieldCurve {
  std::string path;  // from the animated object; "" for itself
  std::string type;  // a registered component type
  std::string field;
  AnimationCurve curve;
};
struct ParameterCurve {
  std::string parameter;
  int hash = 0;
  AnimationCurve curve;
};

struct BoneTrack {
  std::string bone;  // path from the animated object
  VectorKeys position;
  RotationKeys rotation;
  VectorKeys scale;
};

// A displacement of the root in its own frame.
struct RootDelta {
  Vector3 position{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
  // This delta followed by another.
  RootDelta Then(const RootDelta& next) const {
    return {position + rotation * next.position, glm::normalize(rotation * next.rotation)};
  }
};

class AnimationClip {
 public:
  std::string name;
  float length = 1;
  bool loop = false;
  ClipWrapMode wrapMode = ClipWrapMode::Default;
  std::vector<BoneTrack> tracks;
  VectorKeys rootPosition;
  RotationKeys rootRotation;
  std::vector<AnimationEvent> events;  // in time order
  std::vector<FieldCurve> fieldCurves;
  std::vector<ParameterCurve> parameterCurves;

  bool hasRootMotion() const { return !rootPosition.empty() || !rootRotation.empty(); }
  // Root motion from one normalized time to another; normalized times beyond 0..1
  // wrap for looping clips (whole loops included) and clamp otherwise.
  RootDelta RootMotion(double fromNormalized, double toNormalized) const;

  // Reads a clip; a malformed one throws a reflect::DataError naming the file.
  static std::shared_ptr<AnimationClip> FromJson(const Json& j, const std::string& file);
  // A clip under data/ by path ("anim/clips/walk.json"), loaded once.
  static std::shared_ptr<const AnimationClip> Load(const std::string& path);

 private:
  RootDelta RootBetween(float t0, float t1) const;  // seconds within one pass
};

}  // namespace engine
