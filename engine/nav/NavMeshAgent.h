#pragma once
// Moves its object along paths on its agent type's navigation mesh: steering
// toward the next corner, accelerating, braking for the destination, turning at
// its angular speed, and keeping out of other agents' way (separation and
// velocity planning in the crowd, by its own radius and speed). With
// updatePosition off the agent only plans: it never moves its body, plans from
// wherever the body is and takes no part in the crowd's steering.
#include <memory>

#include "engine/math/Types.h"
#include "engine/nav/NavMesh.h"
#include "engine/object/Behaviour.h"

namespace engine {

namespace nav::detail {
struct AgentState;
class NavWorld;
}  // namespace nav::detail

class NavMeshAgent : public Behaviour {
 public:
  NavMeshAgent();
  ~NavMeshAgent() override;

  float speed = 3.5f;
  float angularSpeed = 120;  // degrees per second
  float acceleration = 8;
  float stoppingDistance = 0;
  bool autoBraking = true;
  float radius = 0.5f;
  float height = 2;
  float baseOffset = 0;
  int areaMask = NavMesh::AllAreas;
  bool updatePosition = true;
  bool updateRotation = true;
  int agentTypeID = 0;
  // 0 walks straight through others (separation still applies); 1 to 4 plan
  // around them with more care and cost.
  int obstacleAvoidanceType = 3;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Plans a path to the target at once; false when no path could be made.
  bool SetDestination(const Vector3& target);
  Vector3 destination() const;
  // Follows this path's route as it is (a path made for the agent's type).
  bool SetPath(const NavMeshPath& path);
  void ResetPath();
  bool CalculatePath(const Vector3& target, NavMeshPath& path) const;
  // Places the agent on the mesh at once, dropping its path.
  bool Warp(const Vector3& position);

  bool isStopped() const { return stopped_; }
  void SetStopped(bool stopped) { stopped_ = stopped; }
  void Stop() { stopped_ = true; }
  void Resume() { stopped_ = false; }

  bool isOnNavMesh() const;
  bool hasPath() const;
  bool pathPending() const { return false; }  // paths are planned at once
  NavMeshPathStatus pathStatus() const;
  const NavMeshPath& path() const;
  float remainingDistance() const;
  Vector3 steeringTarget() const;
  Vector3 desiredVelocity() const;
  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);
  // Where the agent's simulation stands (the body follows when updatePosition).
  Vector3 nextPosition() const;
  void SetNextPosition(const Vector3& p);
  // Walks what is left of the agent's current corridor, without planning anew.
  bool SamplePathPosition(int mask, float maxDistance, NavMeshHit& hit) const;

  nav::detail::AgentState& state() { return *state_; }
  const nav::detail::AgentState& state() const { return *state_; }

 private:
  std::unique_ptr<nav::detail::AgentState> state_;
  bool stopped_ = false;
};

}  // namespace engine
