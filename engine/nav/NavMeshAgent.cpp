/*
 * Forwards agent and obstacle components to the current NavWorld and lists their tunable fields
 * for reflection. Planning, placement and stepping happen in that world, which writes its results
 * into the AgentState each agent owns; the getters here read that state back. An agent must be
 * enabled, and a world must exist, before it accepts a destination or a path. Positions inside the
 * simulation lie on the mesh, while the body stands baseOffset above them.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/nav/NavMeshModifier.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/detail/NavWorld.h"
#include "engine/reflect/Registry.h"

namespace engine {

using nav::detail::NavWorld;

NavMeshAgent::NavMeshAgent() : state_(std::make_unique<nav::detail::AgentState>()) {}

// RemoveAgent writes to this agent's state, which is still alive here because members are
// destroyed only after the destructor body. Repeating the removal after OnDisable or OnDestroy is
// harmless: the crowd index is already -1.
NavMeshAgent::~NavMeshAgent() {
  if (auto* w = NavWorld::Current()) w->RemoveAgent(this);
}

// Only registers the agent, and registering twice keeps one entry. It gets its place on the mesh
// at the next step or at the first plan.
void NavMeshAgent::OnEnable() {
  if (auto* w = NavWorld::Current()) w->AddAgent(this);
}

void NavMeshAgent::OnDisable() {
  if (auto* w = NavWorld::Current()) w->RemoveAgent(this);
  // The agent has already left the crowd, so this clears only the path state. Velocity is not part
  // of that reset and is zeroed separately.
  ResetPath();
  state_->velocity = Vector3(0);
}

void NavMeshAgent::OnDestroy() {
  if (auto* w = NavWorld::Current()) w->RemoveAgent(this);
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
  auto* w = NavWorld::Current();
  if (!w || !isActiveAndEnabled()) return false;
  // The target is stored before planning starts, so destination() returns it even when this yields
  // false.
  return w->PlanAgent(this, target);
}

Vector3 NavMeshAgent::destination() const { return state_->destination; }

bool NavMeshAgent::SetPath(const NavMeshPath& path) {
  auto* w = NavWorld::Current();
  if (!w || !isActiveAndEnabled()) return false;
  // A path for another agent type is refused; one whose polygons no longer exist is planned anew
  // to its last corner.
  return w->GiveAgentPath(this, path);
}

void NavMeshAgent::ResetPath() {
  if (auto* w = NavWorld::Current()) {
    w->ResetAgent(this);
    return;
  }
  state_->hasPath = false;
  state_->path.ClearCorners();
  state_->remaining = 0;
}

bool NavMeshAgent::CalculatePath(const Vector3& target, NavMeshPath& path) const {
  return NavMesh::CalculatePath(nextPosition(), target, NavMeshQueryFilter{agentTypeID, areaMask}, path);
}

bool NavMeshAgent::Warp(const Vector3& position) {
  auto* w = NavWorld::Current();
  // The old path is dropped first, so it is gone even when the placement below fails.
  ResetPath();
  state_->velocity = Vector3(0);
  if (!w || !w->PlaceAgent(this, position)) return false;
  // Placement snaps to the nearest mesh point, so the result is read back rather than taken from
  // the argument. With a mesh height of 2 and a baseOffset of 0.5, the body lands at 2.5.
  const Vector3 p = nextPosition();
  transform()->SetPosition(Vector3(p.x, p.y + baseOffset, p.z));
  return true;
}

bool NavMeshAgent::isOnNavMesh() const { return state_->placed; }
bool NavMeshAgent::hasPath() const { return state_->hasPath; }

NavMeshPathStatus NavMeshAgent::pathStatus() const {
  return state_->hasPath ? state_->path.status : NavMeshPathStatus::PathInvalid;
}

const NavMeshPath& NavMeshAgent::path() const { return state_->path; }
// Zero also means there is no path, so check hasPath() before taking it for arrival.
float NavMeshAgent::remainingDistance() const { return state_->hasPath ? state_->remaining : 0.0f; }
Vector3 NavMeshAgent::steeringTarget() const { return state_->steeringTarget; }
Vector3 NavMeshAgent::desiredVelocity() const { return state_->desiredVelocity; }
Vector3 NavMeshAgent::velocity() const { return state_->velocity; }
void NavMeshAgent::SetVelocity(const Vector3& v) {
  state_->velocity = v;
  auto* w = NavWorld::Current();
  // A walker's velocity is copied back from the crowd each step, so it must be written there too
  // or the value set above would be lost. An agent outside the crowd has index -1 and uses the
  // state alone.
  if (!w || state_->crowdIndex < 0) return;
  if (auto* s = w->surface(state_->surface); s && s->crowd) {
    dtCrowdAgent* ag = s->crowd->getEditableAgent(state_->crowdIndex);
    ag->vel[0] = v.x, ag->vel[1] = v.y, ag->vel[2] = v.z;
  }
}

Vector3 NavMeshAgent::nextPosition() const {
  auto* w = NavWorld::Current();
  const dtPathCorridor* c = w ? w->CorridorOf(this) : nullptr;
  // Not placed yet: the body's own position stands in, baseOffset included.
  if (!c) return transform()->position();
  const float* p = c->getPos();
  return Vector3(p[0], p[1], p[2]);
}

// Slides the corridor along the mesh and does nothing until the agent is placed. A walker's body
// follows at the next step, whereas a planner's corridor is pulled back to its body.
void NavMeshAgent::SetNextPosition(const Vector3& p) {
  if (auto* w = NavWorld::Current()) w->MoveAgentTo(this, p);
}

bool NavMeshAgent::SamplePathPosition(int mask, float maxDistance, NavMeshHit& hit) const {
  auto* w = NavWorld::Current();
  if (!w) {
    hit = NavMeshHit{};
    hit.position = nextPosition();
    return true;
  }
  return w->SampleCorridor(this, mask, maxDistance, hit);
}

void NavMeshObstacle::OnEnable() {
  if (auto* w = NavWorld::Current()) w->AddObstacle(this);
}

void NavMeshObstacle::OnDisable() {
  if (auto* w = NavWorld::Current()) w->RemoveObstacle(this);
}

void NavMeshObstacle::OnDestroy() {
  if (auto* w = NavWorld::Current()) w->RemoveObstacle(this);
}

}  // namespace engine

// Parameters are read again each step, so changes made at run time take effect; a new agentTypeID
// moves the agent to another mesh. Stop keeps the path and brings the speed down to zero, while
// ResetPath discards it.
ENGINE_REFLECT_AS(engine::NavMeshAgent, engine::Behaviour, "NavMeshAgent") {
  t.Field("speed", &engine::NavMeshAgent::speed);
  t.Field("angularSpeed", &engine::NavMeshAgent::angularSpeed);
  t.Field("acceleration", &engine::NavMeshAgent::acceleration);
  t.Field("stoppingDistance", &engine::NavMeshAgent::stoppingDistance);
  t.Field("autoBraking", &engine::NavMeshAgent::autoBraking);
  t.Field("radius", &engine::NavMeshAgent::radius);
  t.Field("height", &engine::NavMeshAgent::height);
  t.Field("baseOffset", &engine::NavMeshAgent::baseOffset);
  t.Field("areaMask", &engine::NavMeshAgent::areaMask);
  t.Field("updatePosition", &engine::NavMeshAgent::updatePosition);
  t.Field("updateRotation", &engine::NavMeshAgent::updateRotation);
  t.Field("agentTypeID", &engine::NavMeshAgent::agentTypeID);
  t.Field("obstacleAvoidanceType", &engine::NavMeshAgent::obstacleAvoidanceType);
  t.Method("ResetPath", &engine::NavMeshAgent::ResetPath);
  t.Method("Stop", &engine::NavMeshAgent::Stop);
  t.Method("Resume", &engine::NavMeshAgent::Resume);
}
// Only the settings are listed; the placement state the navigation service maintains stays out.
ENGINE_REFLECT_AS(engine::NavMeshObstacle, engine::Behaviour, "NavMeshObstacle") {
  t.Field("center", &engine::NavMeshObstacle::center);
  t.Field("size", &engine::NavMeshObstacle::size);
  t.Field("carving", &engine::NavMeshObstacle::carving);
  t.Field("carveOnlyStationary", &engine::NavMeshObstacle::carveOnlyStationary);
  t.Field("carvingMoveThreshold", &engine::NavMeshObstacle::carvingMoveThreshold);
  t.Field("carvingTimeToStationary", &engine::NavMeshObstacle::carvingTimeToStationary);
}
ENGINE_REFLECT_AS(engine::NavMeshModifier, engine::Component, "NavMeshModifier") {
  t.Field("area", &engine::NavMeshModifier::area);
  t.Field("ignoreFromBuild", &engine::NavMeshModifier::ignoreFromBuild);
}
