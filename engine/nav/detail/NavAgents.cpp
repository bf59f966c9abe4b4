// Agents: walkers move in their agent type's crowd, which keeps them apart and
// plans their velocities around each other; planners (agents that never move
// their body) keep a corridor of their own and take no part in the steering.
#include <recastnavigation/DetourCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/nav/detail/NavWorld.h"
#include "engine/object/SceneObject.h"

namespace engine::nav::detail {
namespace {

constexpr int MaxPathPolys = 2048;
// A corridor cut short at this many polygons is extended when the agent nears its end.
constexpr int RejoinLookahead = 10;

Vector3 V(const float* p) { return Vector3(p[0], p[1], p[2]); }

Vector3 PlacementExtents(const NavMeshAgent* a) {
  const float r = std::max(a->radius * 2, 1.0f);
  return Vector3(r, std::max(a->height, 1.0f), r);
}

}  // namespace

bool NavWorld::InitCrowd(Surface& s) {
  s.crowd.reset(dtAllocCrowd());
  if (!s.crowd || !s.crowd->init(crowdSettings.maxAgents, crowdSettings.maxAgentRadius, s.navMesh.get())) {
    s.crowd.reset();
    return false;
  }
  // Avoidance qualities low to high: more velocity samples, finer choices.
  static const unsigned char levels[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
  for (int i = 0; i < 4; ++i) {
    dtObstacleAvoidanceParams p = *s.crowd->getObstacleAvoidanceParams(0);
    p.velBias = 0.5f;
    p.adaptiveDivs = levels[i][0];
    p.adaptiveRings = levels[i][1];
    p.adaptiveDepth = levels[i][2];
    s.crowd->setObstacleAvoidanceParams(i, &p);
  }
  s.slotCount = 1;
  s.slotMasks[0] = NavMesh::AllAreas;
  FilterFor(NavMesh::AllAreas, *s.crowd->getEditableFilter(0));
  return true;
}

int NavWorld::FilterSlot(Surface& s, int areaMask) {
  for (int i = 0; i < s.slotCount; ++i)
    if (s.slotMasks[static_cast<size_t>(i)] == areaMask) return i;
  if (s.slotCount >= DT_CROWD_MAX_QUERY_FILTER_TYPE) {
    log::Warning("navigation: more than {} area masks walk one mesh; mask {:#x} walks every area",
                 DT_CROWD_MAX_QUERY_FILTER_TYPE, static_cast<unsigned>(areaMask));
    return 0;
  }
  const int slot = s.slotCount++;
  s.slotMasks[static_cast<size_t>(slot)] = areaMask;
  FilterFor(areaMask, *s.crowd->getEditableFilter(slot));
  return slot;
}

void NavWorld::ConfigureCrowdAgent(NavMeshAgent* a, Surface& s, dtCrowdAgentParams& p) {
  const AgentState& st = a->state();
  p = dtCrowdAgentParams{};
  p.radius = std::max(a->radius, 0.01f);
  p.height = std::max(a->height, 0.01f);
  p.maxAcceleration = std::max(a->acceleration, 0.0f);
  float v = std::max(a->speed, 0.0f);
  if (a->isStopped() || !st.hasPath || st.arrived) {
    v = 0;
  } else if (a->autoBraking && st.reachesEnd) {
    v = std::min(v,
                 std::sqrt(2 * std::max(a->acceleration, 0.01f) * std::max(st.remaining - a->stoppingDistance, 0.0f)));
  }
  p.maxSpeed = v;
  // Neighbours are looked for this far: in a dense crowd a wider ring finds
  // more of them than the planning and the separation have any use for.
  p.collisionQueryRange = p.radius * 8;
  p.pathOptimizationRange = p.radius * 30;
  p.separationWeight = crowdSettings.separationWeight;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION;
  // A path handed to the agent is followed as it is: no shortcuts off it.
  if (!st.givenPath) p.updateFlags |= DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  // Velocity planning only where there is someone to plan around: alone, or
  // among walkers that keep clear of it anyway, the agent walks exactly the way
  // its path points. In a busy street most neighbours walk beside or away.
  if (a->obstacleAvoidanceType > 0 && st.plansAround) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  p.obstacleAvoidanceType = static_cast<unsigned char>(std::clamp(a->obstacleAvoidanceType - 1, 0, 3));
  p.queryFilterType = static_cast<unsigned char>(FilterSlot(s, a->areaMask));
  p.userData = a;
}

// ---------------------------------------------------------------- membership

void NavWorld::AddAgent(NavMeshAgent* a) {
  if (std::find(agents_.begin(), agents_.end(), a) == agents_.end()) agents_.push_back(a);
}

void NavWorld::DropFromCrowd(NavMeshAgent* a) {
  AgentState& st = a->state();
  if (st.crowdIndex >= 0) {
    if (Surface* s = surface(st.surface); s && s->crowd) s->crowd->removeAgent(st.crowdIndex);
  }
  st.crowdIndex = -1;
}

void NavWorld::RemoveAgent(NavMeshAgent* a) {
  std::erase(agents_, a);
  DropFromCrowd(a);
  a->state().placed = false;
  a->state().surface = -1;
}

const dtPathCorridor* NavWorld::CorridorOf(const NavMeshAgent* a) const {
  const AgentState& st = const_cast<NavMeshAgent*>(a)->state();
  if (!st.placed) return nullptr;
  if (st.crowdIndex < 0) return &st.corridor;
  const Surface* s = surface(st.surface);
  if (!s || !s->crowd) return nullptr;
  return &s->crowd->getAgent(st.crowdIndex)->corridor;
}

bool NavWorld::PlaceAgent(NavMeshAgent* a, const Vector3& at) {
  AgentState& st = a->state();
  Surface* s = surface(a->agentTypeID);
  if (st.placed && st.surface != a->agentTypeID) DropFromCrowd(a);
  st.placed = false;
  if (!s) return false;
  dtQueryFilter f;
  FilterFor(a->areaMask, f);
  dtPolyRef ref;
  Vector3 on;
  if (!Nearest(*s, at, PlacementExtents(a), f, ref, on)) return false;
  st.surface = a->agentTypeID;
  if (a->updatePosition && s->crowd) {
    if (st.crowdIndex < 0) {
      dtCrowdAgentParams p;
      ConfigureCrowdAgent(a, *s, p);
      st.crowdIndex = s->crowd->addAgent(&on.x, &p);
      if (st.crowdIndex < 0) {
        if (!st.toldCrowdFull)
          log::Warning("{}: the navigation crowd is full ({} agents); the agent stays put", a->name(),
                       crowdSettings.maxAgents);
        st.toldCrowdFull = true;
        return false;
      }
      st.toldCrowdFull = false;
    }
    dtCrowdAgent* ag = s->crowd->getEditableAgent(st.crowdIndex);
    ag->corridor.reset(ref, &on.x);
    ag->boundary.reset();
    ag->partial = false;
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    dtVcopy(ag->npos, &on.x);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    s->crowd->resetMoveTarget(st.crowdIndex);
  } else {
    DropFromCrowd(a);
    st.corridor.reset(ref, &on.x);
  }
  st.placed = true;
  st.hasPath = false;
  return true;
}

// ---------------------------------------------------------------- plans

bool NavWorld::SetCorridor(NavMeshAgent* a, Surface& s, const Vector3& target, const dtPolyRef* polys, int n,
                           dtPolyRef targetRef) {
  AgentState& st = a->state();
  if (n <= 0) return false;
  // The corridor holds so many polygons: a longer route is walked up to there
  // and extended as the agent nears the cut.
  Vector3 end = target;
  if (n >= MaxCorridorPolys) {
    n = MaxCorridorPolys - 1;
    s.query->closestPointOnPoly(polys[n - 1], &target.x, &end.x, nullptr);
  }
  st.targetRef = targetRef;
  st.sincePlan = 0;
  if (st.crowdIndex >= 0) {
    dtCrowdAgent* ag = s.crowd->getEditableAgent(st.crowdIndex);
    ag->corridor.setCorridor(&end.x, polys, n);
    ag->targetRef = targetRef;
    dtVcopy(ag->targetPos, &target.x);
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->targetReplan = false;
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplanTime = 0;
    ag->topologyOptTime = 0;
    ag->partial = st.path.status == NavMeshPathStatus::PathPartial;
    ag->boundary.reset();
  } else {
    st.corridor.setCorridor(&end.x, polys, n);
  }
  st.hasPath = true;
  st.arrived = false;
  st.reachesEnd = false;
  st.remaining = st.path.Length();
  ++st.plans;
  return true;
}

bool NavWorld::PlanAgent(NavMeshAgent* a, const Vector3& target) {
  AgentState& st = a->state();
  st.destination = target;
  if (!st.placed && !PlaceAgent(a, a->transform()->position() - Vector3(0, a->baseOffset, 0))) return false;
  Surface* s = surface(st.surface);
  const dtPathCorridor* c = CorridorOf(a);
  if (!s || !c) return false;
  st.givenPath = false;
  if (!Path(*s, V(c->getPos()), target, a->areaMask, st.path, c->getFirstPoly())) {
    ResetAgent(a);
    return false;
  }
  const int n = static_cast<int>(st.path.polygons.size());
  return SetCorridor(a, *s, st.path.corners.back(), polys_.data(), n, polys_[static_cast<size_t>(n - 1)]);
}

bool NavWorld::GiveAgentPath(NavMeshAgent* a, const NavMeshPath& path) {
  AgentState& st = a->state();
  if (path.polygons.empty() || path.corners.empty() || path.status == NavMeshPathStatus::PathInvalid) return false;
  if (path.agentTypeID != a->agentTypeID) {
    log::Warning("{}: a path made for agent type {} was handed to an agent of type {}", a->name(), path.agentTypeID,
                 a->agentTypeID);
    return false;
  }
  if (!st.placed && !PlaceAgent(a, a->transform()->position() - Vector3(0, a->baseOffset, 0))) return false;
  Surface* s = surface(st.surface);
  const dtPathCorridor* c = CorridorOf(a);
  if (!s || !c) return false;
  const Vector3 end = path.corners.back();
  // A path from before the mesh changed under it is planned anew to its end.
  for (std::uint64_t ref : path.polygons)
    if (!s->navMesh->isValidPolyRef(static_cast<dtPolyRef>(ref))) return PlanAgent(a, end);
  const dtPolyRef here = c->getFirstPoly();
  int n = 0;
  const auto at = std::find(path.polygons.begin(), path.polygons.end(), static_cast<std::uint64_t>(here));
  if (at != path.polygons.end()) {
    // Already on the path: from here along it.
    for (auto it = at; it != path.polygons.end() && n < MaxPathPolys; ++it)
      polys_[static_cast<size_t>(n++)] = static_cast<dtPolyRef>(*it);
  } else {
    // Off the path: the way to its start, then the path itself.
    dtQueryFilter f;
    FilterFor(a->areaMask, f);
    const dtPolyRef first = static_cast<dtPolyRef>(path.polygons.front());
    s->query->findPath(here, first, c->getPos(), &path.corners.front().x, &f, polys_.data(), &n, MaxPathPolys);
    if (n <= 0 || polys_[static_cast<size_t>(n - 1)] != first) return PlanAgent(a, end);
    for (size_t i = 1; i < path.polygons.size() && n < MaxPathPolys; ++i)
      polys_[static_cast<size_t>(n++)] = static_cast<dtPolyRef>(path.polygons[i]);
  }
  if (&st.path != &path) st.path = path;
  st.destination = end;
  st.givenPath = true;
  return SetCorridor(a, *s, end, polys_.data(), n, static_cast<dtPolyRef>(path.polygons.back()));
}

void NavWorld::ResetAgent(NavMeshAgent* a) {
  AgentState& st = a->state();
  st.hasPath = false;
  st.givenPath = false;
  st.arrived = false;
  st.reachesEnd = false;
  st.path.ClearCorners();
  st.remaining = 0;
  if (st.crowdIndex >= 0)
    if (Surface* s = surface(st.surface); s && s->crowd) s->crowd->resetMoveTarget(st.crowdIndex);
}

void NavWorld::MoveAgentTo(NavMeshAgent* a, const Vector3& p) {
  AgentState& st = a->state();
  Surface* s = surface(st.surface);
  if (!st.placed || !s || !s->query) return;
  dtQueryFilter f;
  FilterFor(a->areaMask, f);
  if (st.crowdIndex >= 0) {
    dtCrowdAgent* ag = s->crowd->getEditableAgent(st.crowdIndex);
    ag->corridor.movePosition(&p.x, s->query.get(), &f);
    dtVcopy(ag->npos, ag->corridor.getPos());
  } else {
    st.corridor.movePosition(&p.x, s->query.get(), &f);
  }
}

bool NavWorld::SampleCorridor(const NavMeshAgent* a, int areaMask, float maxDistance, NavMeshHit& hit) {
  const AgentState& st = const_cast<NavMeshAgent*>(a)->state();
  const dtPathCorridor* c = CorridorOf(a);
  Surface* s = surface(st.surface);
  hit = NavMeshHit{};
  if (!c || !s || !st.hasPath) {
    hit.position = a->nextPosition();
    return true;
  }
  int ns = 0;
  s->query->findStraightPath(c->getPos(), c->getTarget(), c->getPath(), c->getPathCount(), straight_.data(),
                             straightFlags_.data(), straightRefs_.data(), &ns, static_cast<int>(straightRefs_.size()),
                             DT_STRAIGHTPATH_AREA_CROSSINGS);
  walk_.clear();
  for (int i = 0; i < ns; ++i) {
    const dtPolyRef ref = straightRefs_[static_cast<size_t>(i)];
    walk_.push_back({V(&straight_[static_cast<size_t>(i) * 3]), ref ? AreaOfPoly(*s, ref) : -1});
  }
  return WalkStretches(walk_, areaMask, maxDistance, hit);
}

// ---------------------------------------------------------------- tiles that changed

void NavWorld::ReplanCrossingChangedTiles(int surfaceIndex) {
  Surface* s = surface(surfaceIndex);
  if (!s) return;
  // A rebuilt tile gets new polygon ids, so a corridor crosses a changed tile
  // exactly when one of its ids no longer resolves. Everyone else keeps their plan.
  for (NavMeshAgent* a : agents_) {
    AgentState& st = a->state();
    if (!st.placed || st.surface != surfaceIndex) continue;
    const dtPathCorridor* c = CorridorOf(a);
    if (!c) continue;
    const dtPolyRef* path = c->getPath();
    const int n = c->getPathCount();
    int firstBad = -1, lastBad = -1;
    for (int i = 0; i < n; ++i)
      if (!s->navMesh->isValidPolyRef(path[i])) {
        if (firstBad < 0) firstBad = i;
        lastBad = i;
      }
    if (firstBad < 0) continue;
    if (!RepairCorridor(a, *s, firstBad, lastBad) && st.hasPath) {
      if (st.givenPath)
        GiveAgentPath(a, st.path);
      else
        PlanAgent(a, st.destination);
    }
  }
}

bool NavWorld::RepairCorridor(NavMeshAgent* a, Surface& s, int firstBad, int lastBad) {
  AgentState& st = a->state();
  dtCrowdAgent* ag = st.crowdIndex >= 0 ? s.crowd->getEditableAgent(st.crowdIndex) : nullptr;
  dtPathCorridor& c = ag ? ag->corridor : st.corridor;
  dtQueryFilter f;
  FilterFor(a->areaMask, f);
  const int n = c.getPathCount();
  const Vector3 at = V(c.getPos());
  Vector3 end = V(c.getTarget());
  // Where the agent stood was rebuilt: find its footing again first.
  dtPolyRef from = firstBad > 0 ? c.getPath()[firstBad - 1] : 0;
  Vector3 fromPos = at;
  if (!from) {
    if (!Nearest(s, at, PlacementExtents(a), f, from, fromPos)) return false;
  } else if (firstBad > 1) {
    s.query->closestPointOnPoly(from, &at.x, &fromPos.x, nullptr);
  }
  if (!st.hasPath) {
    c.reset(from, &fromPos.x);
    if (ag) dtVcopy(ag->npos, &fromPos.x), ag->boundary.reset();
    return true;
  }
  // The end of the route was rebuilt: its new polygon, as near the old end as it gets.
  dtPolyRef to = lastBad < n - 1 ? c.getPath()[lastBad + 1] : 0;
  Vector3 toPos = end;
  if (!to) {
    if (!Nearest(s, end, PlacementExtents(a), f, to, toPos)) return false;
    end = toPos;
  } else {
    s.query->closestPointOnPoly(to, &end.x, &toPos.x, nullptr);
  }
  // Only the stretch through the changed tiles is planned again, joined to the
  // untouched parts before and after it: a short search, however long the route.
  int m = 0;
  for (int i = 0; i + 1 < firstBad; ++i) polys_[static_cast<size_t>(m++)] = c.getPath()[i];
  int nb = 0;
  s.query->findPath(from, to, &fromPos.x, &toPos.x, &f, polys_.data() + m, &nb, MaxPathPolys - m);
  if (nb <= 0 || polys_[static_cast<size_t>(m + nb - 1)] != to) return false;
  m += nb;
  for (int i = lastBad + 2; i < n && m < MaxPathPolys; ++i) polys_[static_cast<size_t>(m++)] = c.getPath()[i];
  if (m >= MaxCorridorPolys) m = MaxCorridorPolys - 1;
  if (polys_[static_cast<size_t>(m - 1)] != c.getLastPoly())
    s.query->closestPointOnPoly(polys_[static_cast<size_t>(m - 1)], &end.x, &end.x, nullptr);
  if (!s.navMesh->isValidPolyRef(st.targetRef)) st.targetRef = to;
  if (firstBad == 0) c.reset(from, &fromPos.x);
  c.setCorridor(&end.x, polys_.data(), m);
  if (ag) {
    dtVcopy(ag->npos, c.getPos());
    ag->boundary.reset();
    if (!s.navMesh->isValidPolyRef(ag->targetRef)) ag->targetRef = st.targetRef;
  }
  ++st.plans;
  return true;
}

// ---------------------------------------------------------------- each frame

void NavWorld::StepAgents(float dt) {
  if (dt <= 0 || !hasData()) return;
  for (size_t i = 0; i < agents_.size(); ++i) {
    NavMeshAgent* a = agents_[i];
    if (!a->isActiveAndEnabled()) continue;
    AgentState& st = a->state();
    // A change of agent type or of whether the agent walks moves it to another
    // mesh or out of (or into) the crowd; its destination goes with it.
    if (st.placed && (st.surface != a->agentTypeID || (st.crowdIndex >= 0) != a->updatePosition)) {
      const bool had = st.hasPath;
      const Vector3 from = a->nextPosition();
      DropFromCrowd(a);
      st.placed = false;
      if (PlaceAgent(a, from) && had) PlanAgent(a, st.destination);
    }
    const Vector3 body = a->transform()->position() - Vector3(0, a->baseOffset, 0);
    if (!st.placed && !PlaceAgent(a, body)) continue;
    Surface* s = surface(st.surface);
    if (!s) continue;
    if (st.crowdIndex >= 0) {
      dtCrowdAgentParams p;
      ConfigureCrowdAgent(a, *s, p);
      s->crowd->updateAgentParameters(st.crowdIndex, &p);
    } else {
      StepPlanner(a, *s, dt);
    }
  }
  for (auto& s : surfaces_)
    if (s && s->crowd) s->crowd->update(dt, nullptr);
  for (size_t i = 0; i < agents_.size(); ++i) {
    NavMeshAgent* a = agents_[i];
    AgentState& st = a->state();
    if (!a->isActiveAndEnabled() || !st.placed || st.crowdIndex < 0) continue;
    if (Surface* s = surface(st.surface)) StepWalker(a, *s, dt);
  }
}

namespace {
// How far ahead the velocity planning looks (Detour's default horizon), and how
// long a walker keeps planning once nobody is on its course any more.
constexpr float PlanAroundHorizon = 2.5f;
constexpr float PlanAroundHold = 0.3f;

// Whether a neighbour comes within reach of the agent before the horizon, on
// the way the agent wants to go and the way the neighbour goes or wants to go
// (flat: walkers pass over and under nobody).
bool OnCollisionCourse(dtCrowd& crowd, const dtCrowdAgent& ag) {
  const auto flat = [](const float* v) { return Vector2(v[0], v[2]); };
  const Vector2 mine = flat(ag.dvel);
  for (int i = 0; i < ag.nneis; ++i) {
    const dtCrowdAgent* nb = crowd.getAgent(ag.neis[i].idx);
    if (!nb || !nb->active) continue;
    const Vector2 p = flat(nb->npos) - flat(ag.npos);
    // Reach with room to spare: the planning keeps walkers apart, not just off each other.
    const float reach = 1.25f * (ag.params.radius + nb->params.radius);
    if (glm::dot(p, p) < reach * reach) return true;
    for (const float* theirs : {nb->vel, nb->dvel}) {
      const Vector2 v = flat(theirs) - mine;
      const float vv = glm::dot(v, v);
      if (vv < 1e-6f) continue;
      const float t = std::clamp(-glm::dot(p, v) / vv, 0.0f, PlanAroundHorizon);
      const Vector2 at = p + v * t;
      if (glm::dot(at, at) < reach * reach) return true;
    }
  }
  return false;
}

// The corners ahead: how far they run and whether the last is the path's end.
void ReadCorners(const Vector3& pos, const float* verts, const unsigned char* flags, int n, const float* target,
                 AgentState& st) {
  st.remaining = 0;
  st.reachesEnd = false;
  Vector3 prev = pos;
  for (int k = 0; k < n; ++k) {
    const Vector3 c = V(verts + k * 3);
    st.remaining += glm::length(c - prev);
    prev = c;
    if (flags[k] & DT_STRAIGHTPATH_END) st.reachesEnd = true;
  }
  if (!st.reachesEnd) st.remaining += glm::length(V(target) - prev);
  st.steeringTarget = n > 0 ? V(verts) : pos;
}

void Turn(NavMeshAgent* a, AgentState& st, float dt) {
  const Vector3 flat(st.velocity.x, 0, st.velocity.z);
  if (!a->updateRotation || glm::length(flat) <= 0.1f) return;
  Transform* t = a->transform();
  const float want = std::atan2(flat.x, flat.z) * math::Rad2Deg;
  // Unless someone else turned the body, it faces the way it was last turned.
  const float have = t->rotation() == st.turnedTo ? st.turnedYaw : t->eulerAngles().y;
  float delta = std::fmod(want - have + 540.0f, 360.0f) - 180.0f;
  if (std::abs(delta) < 1e-3f) return;
  const float maxTurn = a->angularSpeed * dt;
  delta = std::clamp(delta, -maxTurn, maxTurn);
  st.turnedYaw = have + delta;
  t->SetRotation(math::Euler(0, st.turnedYaw, 0));
  st.turnedTo = t->rotation();
}
}  // namespace

void NavWorld::StepWalker(NavMeshAgent* a, Surface& s, float dt) {
  AgentState& st = a->state();
  const dtCrowdAgent* ag = s.crowd->getAgent(st.crowdIndex);
  const Vector3 pos = V(ag->npos);
  st.velocity = V(ag->vel);
  st.desiredVelocity = V(ag->dvel);
  if (OnCollisionCourse(*s.crowd, *ag))
    st.planAroundFor = PlanAroundHold;
  else
    st.planAroundFor = std::max(st.planAroundFor - dt, 0.0f);
  st.plansAround = st.planAroundFor > 0;
  if (st.hasPath) {
    ReadCorners(pos, ag->cornerVerts, ag->cornerFlags, ag->ncorners, ag->corridor.getTarget(), st);
    st.arrived = ag->ncorners == 0 || (st.reachesEnd && st.remaining <= std::max(a->stoppingDistance, 0.05f));
    if (st.arrived) st.desiredVelocity = Vector3(0);
    // Cut short: extended before the agent runs out of corridor.
    st.sincePlan += dt;
    if (!st.reachesEnd && ag->corridor.getPathCount() < RejoinLookahead && ag->corridor.getLastPoly() != st.targetRef &&
        st.sincePlan > 0.5f && !st.givenPath)
      PlanAgent(a, st.destination);
  } else {
    st.remaining = 0;
    st.steeringTarget = pos;
  }
  if (a->updatePosition) a->transform()->SetPosition(Vector3(pos.x, pos.y + a->baseOffset, pos.z));
  Turn(a, st, dt);
}

void NavWorld::StepPlanner(NavMeshAgent* a, Surface& s, float dt) {
  AgentState& st = a->state();
  dtQueryFilter f;
  FilterFor(a->areaMask, f);
  // A planner follows its body, wherever someone else moves it.
  const Vector3 body = a->transform()->position() - Vector3(0, a->baseOffset, 0);
  st.corridor.movePosition(&body.x, s.query.get(), &f);
  const Vector3 pos = V(st.corridor.getPos());
  Vector3 desired(0);
  if (st.hasPath) {
    float cv[4 * 3];
    unsigned char cf[4];
    dtPolyRef cp[4];
    const int nc = st.corridor.findCorners(cv, cf, cp, 4, s.query.get(), &f);
    ReadCorners(pos, cv, cf, nc, st.corridor.getTarget(), st);
    st.arrived = nc == 0 || (st.reachesEnd && st.remaining <= std::max(a->stoppingDistance, 0.05f));
    if (!st.arrived) {
      Vector3 dir = st.steeringTarget - pos;
      dir.y = 0;
      const float len = glm::length(dir);
      if (len > 1e-5f) {
        float v = a->speed;
        if (a->autoBraking && st.reachesEnd)
          v = std::min(
              v, std::sqrt(2 * std::max(a->acceleration, 0.01f) * std::max(st.remaining - a->stoppingDistance, 0.0f)));
        desired = dir / len * v;
      }
    }
    st.sincePlan += dt;
    if (!st.reachesEnd && st.corridor.getPathCount() < RejoinLookahead && st.corridor.getLastPoly() != st.targetRef &&
        st.sincePlan > 0.5f && !st.givenPath)
      PlanAgent(a, st.destination);
  } else {
    st.remaining = 0;
    st.steeringTarget = pos;
  }
  st.desiredVelocity = desired;
  const Vector3 want = a->isStopped() ? Vector3(0) : desired;
  const Vector3 dv = want - st.velocity;
  const float step = std::max(a->acceleration, 0.0f) * dt;
  st.velocity = glm::length(dv) <= step ? want : st.velocity + dv / glm::length(dv) * step;
  Turn(a, st, dt);
}

}  // namespace engine::nav::detail
