#pragma once
// The inverse-kinematics solvers the animator runs after it has posed a skeleton:
// two-bone limbs (arm, leg) toward a goal and look-at over the spine and head.
// Both work on world poses and write bone rotations only, so bone lengths stay.
#include <span>

#include "engine/math/Types.h"

namespace engine {
class Transform;
}

namespace engine::anim {

struct TwoBoneGoal {
  Vector3 position{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
  float positionWeight = 0;
  float rotationWeight = 0;
  Vector3 hint{0, 0, 0};  // the elbow or knee points toward it
  float hintWeight = 0;
};

// Turns upper and mid so that end lands on the goal. An unreachable goal leaves the
// limb straight, pointing at it; a goal on the root joint changes nothing.
void SolveTwoBone(Transform* upper, Transform* mid, Transform* end, const TwoBoneGoal& goal);

struct LookAtBone {
  Transform* bone = nullptr;
  Vector3 localForward{0, 0, 1};  // the bone's facing, in its own frame
};

struct LookAtWeights {
  float weight = 0;
  float body = 0;
  float head = 1;
  float eyes = 0;
  float clamp = 0.5f;  // 0: free; 1: no turn at all; in between the reach shrinks from 180 degrees
};

// body: the spine bones that share the body weight; head; eyes may be empty.
// characterForward bounds the clamp (the turn is measured from it).
void SolveLookAt(std::span<const LookAtBone> body, const LookAtBone& head, std::span<const LookAtBone> eyes,
                 const Vector3& target, const LookAtWeights& w, const Vector3& characterForward);

// The rotation turning direction a onto direction b (identity for a zero vector).
Quaternion FromToRotation(const Vector3& a, const Vector3& b);

}  // namespace engine::anim
