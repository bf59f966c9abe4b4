#include "engine/anim/IK.h"

#include <algorithm>
#include <cmath>

#include "engine/object/Transform.h"

namespace engine::anim {
namespace {
constexpr float kTiny = 1e-5f;

Vector3 AnyPerpendicular(const Vector3& u) {
  const Vector3 axis = std::abs(u.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
  return glm::normalize(glm::cross(u, axis));
}

Vector3 Orthogonal(const Vector3& v, const Vector3& u) { return v - u * glm::dot(v, u); }
// World rotations are set through local ones derived from the bone's own world
// rotation (parent = world * inverse(local)), so no parent chain is walked again.
void SetWorldRotation(Transform* t, const Quaternion& world, const Quaternion& newWorld) {
  t->SetLocalRotation(t->localRotation() * glm::inverse(world) * newWorld);
}

// Position and rotation from one walk up the hierarchy (rigs carry unit or
// uniform scale, for which this equals the transform's own answers).
struct WorldPose {
  Vector3 p{0, 0, 0};
  Quaternion q{1, 0, 0, 0};
  Vector3 s{1, 1, 1};
};
WorldPose PoseOf(const Transform* t) {
  if (!t) return {};
  WorldPose parent = PoseOf(t->parent());
  return {parent.p + parent.q * (parent.s * t->localPosition()), parent.q * t->localRotation(),
          parent.s * t->localScale()};
}
// The pose of t when the pose of one of its ancestors is already known.
WorldPose PoseFrom(const Transform* t, const Transform* known, const WorldPose& knownPose) {
  if (!t) return {};
  if (t == known) return knownPose;
  WorldPose parent = PoseFrom(t->parent(), known, knownPose);
  return {parent.p + parent.q * (parent.s * t->localPosition()), parent.q * t->localRotation(),
          parent.s * t->localScale()};
}
WorldPose Child(const WorldPose& parent, const Transform* t) {
  return {parent.p + parent.q * (parent.s * t->localPosition()), parent.q * t->localRotation(),
          parent.s * t->localScale()};
}
}  // namespace

Quaternion FromToRotation(const Vector3& a, const Vector3& b) {
  const float la = glm::length(a), lb = glm::length(b);
  if (la < kTiny || lb < kTiny) return Quaternion(1, 0, 0, 0);
  const Vector3 na = a / la, nb = b / lb;
  const float d = std::clamp(glm::dot(na, nb), -1.0f, 1.0f);
  if (d > 1.0f - 1e-7f) return Quaternion(1, 0, 0, 0);
  if (d < -1.0f + 1e-6f) return glm::angleAxis(math::Pi, AnyPerpendicular(na));
  // The half-way quaternion: no trigonometry on the per-bone path.
  const Vector3 c = glm::cross(na, nb);
  return glm::normalize(Quaternion(1.0f + d, c.x, c.y, c.z));
}

void SolveTwoBone(Transform* upper, Transform* mid, Transform* end, const TwoBoneGoal& g) {
  if (!upper || !mid || !end) return;
  const float pw = std::clamp(g.positionWeight, 0.0f, 1.0f);
  const float rw = std::clamp(g.rotationWeight, 0.0f, 1.0f);
  if (pw <= 0 && rw <= 0) return;
  const WorldPose up = PoseOf(upper);
  const WorldPose mp = Child(up, mid);
  const WorldPose ep = Child(mp, end);
  Quaternion qUpper = up.q;
  Quaternion qMid = mp.q;
  if (pw > 0) {
    const Vector3 a = up.p, b = mp.p, c = ep.p;
    const Vector3 target = glm::mix(c, g.position, pw);
    const float l1 = glm::length(b - a), l2 = glm::length(c - b);
    const Vector3 at = target - a;
    const float dist = glm::length(at);
    if (l1 > kTiny && l2 > kTiny && dist > kTiny && std::isfinite(dist)) {
      const Vector3 u = at / dist;
      const float lo = std::abs(l1 - l2) + 1e-4f, hi = l1 + l2 - 1e-4f;
      const float d = std::clamp(dist, std::min(lo, hi), hi);
      // Bend side: toward the hint when given, else the limb's present bend.
      Vector3 bendFrom = b;
      const float hw = std::clamp(g.hintWeight, 0.0f, 1.0f);
      if (hw > 0) bendFrom = glm::mix(b, g.hint, hw);
      Vector3 bend = Orthogonal(bendFrom - a, u);
      if (glm::length(bend) < kTiny) bend = Orthogonal(b - a, u);
      if (glm::length(bend) < kTiny) bend = Orthogonal(c - b, u);
      bend = glm::length(bend) < kTiny ? AnyPerpendicular(u) : glm::normalize(bend);
      const float cosA = std::clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1.0f, 1.0f);
      const float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
      const Vector3 midGoal = a + l1 * (cosA * u + sinA * bend);
      const Vector3 endGoal = a + u * d;
      // Turn the upper bone about the root joint; the rest of the limb goes with it.
      const Quaternion q1 = FromToRotation(b - a, midGoal - a);
      const Vector3 b2 = a + q1 * (b - a), c2 = a + q1 * (c - a);
      const Quaternion q2 = FromToRotation(c2 - b2, endGoal - b2);
      const Quaternion newUpper = glm::normalize(q1 * qUpper);
      const Quaternion newMid = glm::normalize(q2 * q1 * qMid);
      SetWorldRotation(upper, qUpper, newUpper);
      mid->SetLocalRotation(glm::inverse(newUpper) * newMid);
      qUpper = newUpper;
      qMid = newMid;
    }
  }
  if (rw > 0) {
    const Quaternion qEnd = qMid * end->localRotation();
    end->SetLocalRotation(glm::inverse(qMid) * glm::slerp(qEnd, glm::normalize(g.rotation), rw));
  }
}

namespace {
// The direction from the bone to the target, held within maxAngle of forward.
Vector3 ClampedDirection(const Vector3& from, const Vector3& target, const Vector3& forward, float maxAngle,
                         float cosMax) {
  Vector3 dir = target - from;
  if (glm::length(dir) < kTiny) return Vector3(0);
  dir = glm::normalize(dir);
  const float cosAngle = std::clamp(glm::dot(forward, dir), -1.0f, 1.0f);
  if (cosAngle >= cosMax) return dir;
  const float angle = std::acos(cosAngle);
  if (angle <= maxAngle) return dir;
  if (maxAngle <= 0) return forward;
  const Quaternion full = FromToRotation(forward, dir);
  return glm::normalize(glm::slerp(Quaternion(1, 0, 0, 0), full, maxAngle / angle) * forward);
}

// The last bone turned and its new pose: the spine chain is walked once, not once per bone.
struct Chain {
  const Transform* bone = nullptr;
  WorldPose pose;
};

void TurnToward(const LookAtBone& b, const Vector3& target, const Vector3& forward, float maxAngle, float cosMax,
                float fraction, Chain& chain) {
  if (!b.bone || fraction <= 0) return;
  const WorldPose pose =
      chain.bone && b.bone->IsChildOf(chain.bone) ? PoseFrom(b.bone, chain.bone, chain.pose) : PoseOf(b.bone);
  const Vector3 want = ClampedDirection(pose.p, target, forward, maxAngle, cosMax);
  if (glm::length(want) < kTiny) return;
  const Quaternion rot = pose.q;
  const Vector3 facing = rot * b.localForward;
  const Quaternion turn = FromToRotation(facing, want);
  // turn has w >= 0, so the normalised blend from identity takes the short way.
  const float f = std::min(fraction, 1.0f);
  const Quaternion part = glm::normalize(Quaternion(1, 0, 0, 0) * (1 - f) + turn * f);
  const Quaternion newRot = part * rot;
  SetWorldRotation(b.bone, rot, newRot);
  chain = {b.bone, {pose.p, newRot, pose.s}};
}
}  // namespace

void SolveLookAt(std::span<const LookAtBone> body, const LookAtBone& head, std::span<const LookAtBone> eyes,
                 const Vector3& target, const LookAtWeights& w, const Vector3& characterForward) {
  const float weight = std::clamp(w.weight, 0.0f, 1.0f);
  if (weight <= 0 || !std::isfinite(target.x + target.y + target.z)) return;
  Vector3 forward = glm::length(characterForward) > kTiny ? glm::normalize(characterForward) : Vector3(0, 0, 1);
  const float maxAngle = (1.0f - std::clamp(w.clamp, 0.0f, 1.0f)) * math::Pi;
  const float cosMax = std::cos(maxAngle);
  // The body's share is spread over its bones, lowest first; each takes its part
  // of what is left, so together they turn the body by the body weight.
  const float bodyShare = std::clamp(w.body, 0.0f, 1.0f) * weight;
  Chain chain;
  int n = 0;
  for (auto& b : body)
    if (b.bone) ++n;
  int k = 0;
  for (auto& b : body) {
    if (!b.bone) continue;
    const float part = bodyShare / static_cast<float>(n);
    const float left = 1.0f - part * static_cast<float>(k);
    TurnToward(b, target, forward, maxAngle, cosMax, left > 0 ? part / left : 0, chain);
    ++k;
  }
  TurnToward(head, target, forward, maxAngle, cosMax, std::clamp(w.head, 0.0f, 1.0f) * weight, chain);
  const Chain afterHead = chain;
  for (auto& e : eyes) {
    chain = afterHead;
    TurnToward(e, target, forward, maxAngle, cosMax, std::clamp(w.eyes, 0.0f, 1.0f) * weight, chain);
  }
}

}  // namespace engine::anim
