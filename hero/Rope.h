#pragma once
// The hero's rope as it is seen: it leaves the hand as a coil that unrolls
// along its length, straightens into a line, then stays fixed to what it
// caught (flight, drag) or shrinks back (a miss, the end of a drag). It sits
// on its own object, which it keeps at the hand and turned toward the target;
// its line renderer works in that object's local space, so the coil is laid
// out once per shot along local z. The locomotion controller drives it.
#include <cstdint>
#include <memory>

#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "hero/RopePointsMaker.h"

namespace engine {
class LineRenderer;
class SceneObject;
namespace render {
class Material;
}
}  // namespace engine

namespace RopeNamespace {

enum class State : std::int32_t {
  disabled = 0,
  increasing = 1,      // the coil unrolls: the reveal goes 0 to 1
  straightening = 2,   // the coil's radius shrinks to a straight line
  decreasing = 3,      // attached: a straight line from the hand to the target
  dragDecreasing = 4,  // shrinking back, then hidden
  fail = 5
};

class Rope : public engine::Behaviour {
 public:
  // The coil the rope makes: ten points a turn, 0.1 m apart, at most 20 m of
  // coil whose radius at the hand is 0.1 m for the longest rope.
  static constexpr float CoilPhiSpeed = 0.6283185f;
  static constexpr float CoilMaxR = 0.1f;
  static constexpr float CoilMaxL = 20.0f;
  static constexpr float CoilDz = 0.1f;
  // A fixed target this close to the hand shows no rope.
  static constexpr float MinTargetDistance = 1.0f;

  // Fields, in data order.
  engine::Ref<engine::SceneObject> HookPlaceholder;
  float increasingTime = 0.5f;
  float straighteningTime = 0.5f;
  float dragDecreasingTime = 0.1f;
  float StartDelay = 0;

  // Hooks.
  void OnEnable() override;
  void Update() override;

  // Shots. useDelay is accepted for the animation events' sake and not used.
  void ShootTarget(const engine::Vector3& target, float incTime, float strTime, bool useDelay);
  void ShootMovingTarget(engine::Transform* target, const engine::Vector3& offset, float incTime, float strTime,
                         bool useDelay);
  void ShootFail(const engine::Vector3& direction, float maxDistance, float incTime, float strTime, bool useDelay);
  void Disable();
  void Decrease();
  void SetRopeExpandProgress(float n);

  // Queries.
  bool RopeEnabled() const;
  State CurrentState() const { return state; }
  bool FailShoot() const { return failShoot; }
  float Progress() const { return t; }
  // Where the rope is fixed now: the moving target's point when there is one.
  engine::Vector3 TargetPoint() const;
  engine::LineRenderer* Line() const { return lr.Get(); }
  const RopePointsMaker* Maker() const { return maker.get(); }

 private:
  void SetUp();
  void BeginShot(float incTime, float strTime);
  void FollowHand();

  State state = State::disabled;
  double startTime = 0;
  float t = 0;
  bool failShoot = false;
  engine::Vector3 staticTarget{0, 0, 0};
  engine::Ref<engine::SceneObject> movingTarget;
  engine::Vector3 offset{0, 0, 0};
  engine::Ref<engine::LineRenderer> lr;
  engine::render::Material* mat = nullptr;  // the line's own copy, owned by the renderer
  std::unique_ptr<RopePointsMaker> maker;
};

}  // namespace RopeNamespace
