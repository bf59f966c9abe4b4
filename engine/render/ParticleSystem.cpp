/*
 * Moves, emits and draws particles for both the play/stop systems and the always-on emitters. Each
 * frame Simulate ages and moves the live particles in the shared base, then the derived class
 * works out how many are due and passes each one to Spawn. Spawn stores them in world or local
 * space, and SimulationToWorld brings either kind to the world for bounds and drawing. Collect
 * rebuilds one quad mesh from the live particles for the camera it is given. The random generator
 * is seeded by the first base Simulate, so direct emission has to trigger that first.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Codecs.h"
#include "engine/render/QualitySettings.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

ENGINE_ENUM(SimulationSpace, {"Local", SimulationSpace::Local}, {"World", SimulationSpace::World});
ENGINE_ENUM(ScalingMode, {"Hierarchy", ScalingMode::Hierarchy}, {"Local", ScalingMode::Local},
            {"Shape", ScalingMode::Shape});
ENGINE_ENUM(EmitShape, {"Cone", EmitShape::Cone}, {"Sphere", EmitShape::Sphere}, {"Box", EmitShape::Box});

void ParticleBurst::Reflect(reflect::FieldList<ParticleBurst>& t) {
  t.Field("time", &ParticleBurst::time);
  t.Field("count", &ParticleBurst::count);
}

ENGINE_REFLECT(ParticleRendererBase, engine::Renderer) {
  t.Field("simulationSpace", &ParticleRendererBase::simulationSpace);
  t.Field("scalingMode", &ParticleRendererBase::scalingMode);
  t.Field("maxParticles", &ParticleRendererBase::maxParticles);
  t.Field("gravityModifier", &ParticleRendererBase::gravityModifier);
  t.Field("sizeAtStart", &ParticleRendererBase::sizeAtStart);
  t.Field("sizeAtEnd", &ParticleRendererBase::sizeAtEnd);
  t.Field("colorAtStart", &ParticleRendererBase::colorAtStart);
  t.Field("colorAtEnd", &ParticleRendererBase::colorAtEnd);
}

ENGINE_REFLECT(ParticleSystem, engine::ParticleRendererBase) {
  t.Field("duration", &ParticleSystem::duration);
  t.Field("looping", &ParticleSystem::looping);
  t.Field("playOnAwake", &ParticleSystem::playOnAwake);
  t.Field("startLifetime", &ParticleSystem::startLifetime);
  t.Field("startLifetimeMax", &ParticleSystem::startLifetimeMax);
  t.Field("startSpeed", &ParticleSystem::startSpeed);
  t.Field("startSpeedMax", &ParticleSystem::startSpeedMax);
  t.Field("startSize", &ParticleSystem::startSize);
  t.Field("startSizeMax", &ParticleSystem::startSizeMax);
  t.Field("startColor", &ParticleSystem::startColor);
  t.Field("emissionEnabled", &ParticleSystem::emissionEnabled);
  t.Field("rateOverTime", &ParticleSystem::rateOverTime);
  t.Field("bursts", &ParticleSystem::bursts);
  t.Field("shape", &ParticleSystem::shape);
  t.Field("shapeAngle", &ParticleSystem::shapeAngle);
  t.Field("shapeRadius", &ParticleSystem::shapeRadius);
  // Play, Stop and Clear are overloaded, so the cast picks the version without arguments; Emit has
  // one signature and needs none.
  t.Method("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Play));
  t.Method("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop));
  t.Method("Clear", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Clear));
  t.Method("Emit", &ParticleSystem::Emit);
}

ENGINE_REFLECT(ParticleEmitter, engine::ParticleRendererBase) {
  t.Field("emit", &ParticleEmitter::emit);
  t.Field("minEmission", &ParticleEmitter::minEmission);
  t.Field("maxEmission", &ParticleEmitter::maxEmission);
  t.Field("minEnergy", &ParticleEmitter::minEnergy);
  t.Field("maxEnergy", &ParticleEmitter::maxEnergy);
  t.Field("minSize", &ParticleEmitter::minSize);
  t.Field("maxSize", &ParticleEmitter::maxSize);
  t.Field("color", &ParticleEmitter::color);
  t.Field("localVelocity", &ParticleEmitter::localVelocity);
  t.Field("worldVelocity", &ParticleEmitter::worldVelocity);
  t.Field("rndVelocity", &ParticleEmitter::rndVelocity);
  t.Field("ellipsoid", &ParticleEmitter::ellipsoid);
  t.Method("Emit", static_cast<void (ParticleEmitter::*)()>(&ParticleEmitter::Emit));
  // ClearAll is declared in ParticleEmitter itself, so its pointer has this class's type; one to
  // the inherited ClearParticles would have the base's type.
  t.Method("ClearParticles", &ParticleEmitter::ClearAll);
}

// ---- shared particle core

Vector3 ParticleRendererBase::RandomUnit() {
  // Uniform on the sphere.
  const float z = RandomRange(-1, 1), a = RandomRange(0, 2 * math::Pi);
  // Picking z evenly gives equal areas of the sphere equal chances; the circle at that height then
  // has this radius, 0.8 for z = 0.6. The max keeps a rounding error from reaching the square root
  // as a negative number.
  const float r = std::sqrt(std::max(0.0f, 1 - z * z));
  return {r * std::cos(a), r * std::sin(a), z};
}

float ParticleRendererBase::ScaleFactor() const {
  // Hierarchy: the whole chain's scale; Local: the object's own; Shape: none.
  switch (scalingMode) {
    case ScalingMode::Hierarchy: {
      const Vector3 s = transform()->lossyScale();
      // One uniform factor is the mean of the absolute axis scales: (-1, 2, 3) gives 2, so
      // mirroring an axis doesn't turn particles inside out.
      return (std::abs(s.x) + std::abs(s.y) + std::abs(s.z)) / 3.0f;
    }
    case ScalingMode::Local: {
      const Vector3 s = transform()->localScale();
      return (std::abs(s.x) + std::abs(s.y) + std::abs(s.z)) / 3.0f;
    }
    case ScalingMode::Shape: return 1;
  }
  return 1;
}

Matrix4x4 ParticleRendererBase::SimulationToWorld() const {
  // World particles had the object's pose and scale applied when they were spawned, so applying
  // them again here would be wrong.
  if (simulationSpace == SimulationSpace::World) return Matrix4x4(1);
  // Local particles ride with the object's position and rotation; their scale
  // follows the scaling mode.
  const Transform* t = transform();
  // Read right to left: scale, rotate, then move, the same order Spawn uses for world particles.
  return glm::translate(Matrix4x4(1), t->position()) * glm::mat4_cast(t->rotation()) *
         glm::scale(Matrix4x4(1), Vector3(ScaleFactor()));
}

void ParticleRendererBase::Spawn(const Vector3& localPos, const Vector3& localVel, float lifetime, float size,
                                 const Color& c) {
  // At the cap new particles are dropped without notice and the old ones stay. A lifetime of zero
  // or less is dropped too.
  if (particleCount() >= maxParticles || lifetime <= 0) return;
  Particle p;
  if (simulationSpace == SimulationSpace::World) {
    // Born where the object is, then left behind as it moves.
    const Transform* t = transform();
    // The scale is baked in once at birth: with a factor of 2, a size of 0.5 is stored as 1, and
    // later scaling of the object doesn't touch it. Local particles are stored unscaled and take
    // the current factor whenever they are drawn.
    const float k = ScaleFactor();
    p.position = t->position() + t->rotation() * (localPos * k);
    p.velocity = t->rotation() * (localVel * k);
    p.startSize = size * k;
  } else {
    p.position = localPos;
    p.velocity = localVel;
    p.startSize = size;
  }
  p.lifetime = lifetime;
  p.startColor = c;
  particles_.push_back(p);
}

float ParticleRendererBase::SizeOf(const Particle& p) const {
  const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
  // The curve multiplies the birth size: startSize 2 going from 1 to 0, at age 1 of 4, gives 2 *
  // (1 - 0.25) = 1.5.
  return p.startSize * (sizeAtStart + (sizeAtEnd - sizeAtStart) * t);
}

Color ParticleRendererBase::ColorOf(const Particle& p) const {
  const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
  const Color over = Color::Lerp(colorAtStart, colorAtEnd, t);
  return {p.startColor.r * over.r, p.startColor.g * over.g, p.startColor.b * over.b, p.startColor.a * over.a};
}

void ParticleRendererBase::Simulate(float dt) {
  if (!seeded_) {
    // Done on the first step, when the instance id is available; until then all objects share the
    // same default seed. The multiplication wraps at 32 bits, and because the factor is odd,
    // different 32-bit ids give different seeds.
    rng_.seed(static_cast<std::uint32_t>(GetInstanceID()) * 2654435761u + 1u);
    seeded_ = true;
  }
  // This comes after the seeding, so Simulate(0) seeds the generator and changes nothing else.
  if (dt <= 0) return;
  const Vector3 gravity = Vector3(0, -9.81f, 0) * gravityModifier;
  // Local velocities are rotated with the object when drawn, so world-down gravity is first turned
  // the opposite way; otherwise a tilted object's particles would fall along its own axis.
  const Vector3 g = simulationSpace == SimulationSpace::World ? gravity : glm::inverse(transform()->rotation()) * gravity;
  // Survivors are packed to the front in their old order. keep never passes i, so no unread
  // particle is overwritten, and the resize cuts off the leftovers.
  size_t keep = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    // Velocity is updated before position, so the new speed already counts: from rest with g =
    // -9.81 and dt = 0.1, the first step moves by -0.0981, not 0.
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    particles_[keep++] = p;
  }
  particles_.resize(keep);
}

render::Bounds ParticleRendererBase::bounds() const {
  const Matrix4x4 m = SimulationToWorld();
  if (particles_.empty()) return {transform()->position(), Vector3(0)};
  // The box starts at a real particle; starting at the origin would stretch it there from wherever
  // the effect is.
  render::Bounds b{Vector3(m * Vector4(particles_[0].position, 1)), Vector3(0)};
  float biggest = 0;
  for (auto& p : particles_) {
    b.Encapsulate(Vector3(m * Vector4(p.position, 1)));
    biggest = std::max(biggest, SizeOf(p));
  }
  // The matrix scaled the positions but not the sizes, so local sizes take the factor here. World
  // sizes already contain it.
  b.extents += Vector3(biggest * 0.5f * (simulationSpace == SimulationSpace::World ? 1 : ScaleFactor()));
  return b;
}

void ParticleRendererBase::Collect(const Camera& camera, render::DrawList& out) {
  if (particles_.empty()) return;
  // The quads face one particular camera, so they are rebuilt on every call. Clearing keeps the
  // vectors' capacity and saves reallocating each time.
  auto& m = *mesh_;
  m.vertices.clear();
  m.normals.clear();
  m.uv.clear();
  m.colors.clear();
  m.indices.clear();
  const Matrix4x4 toWorld = SimulationToWorld();
  const float k = simulationSpace == SimulationSpace::World ? 1 : ScaleFactor();
  const Vector3 right = camera.transform()->right(), up = camera.transform()->up();
  const Vector3 normal = -camera.transform()->forward();
  for (auto& p : particles_) {
    const Vector3 c = Vector3(toWorld * Vector4(p.position, 1));
    const float h = SizeOf(p) * 0.5f * k;
    const Color col = ColorOf(p);
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    const Vector3 corners[4] = {c - right * h - up * h, c + right * h - up * h, c + right * h + up * h,
                                c - right * h + up * h};
    const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
      m.vertices.push_back(corners[i]);
      m.normals.push_back(normal);
      m.uv.push_back(uvs[i]);
      m.colors.push_back(col);
    }
    // Two triangles share the diagonal 0-2; for the second particle base is 4, giving 4, 6, 5 and
    // 4, 7, 6.
    for (std::uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) m.indices.push_back(base + i);
  }
  // Without the new version the device would go on drawing the quads it uploaded before.
  m.MarkChanged();
  doubleSided_ = true;
  // The corners are already in world space, hence the identity matrix.
  AddMeshItems(camera, mesh_.get(), Matrix4x4(1), out);
}

// ---- particle system

void ParticleSystem::OnEnable() {
  ParticleRendererBase::OnEnable();
  // Children are left out because each system handles its own OnEnable. One that is still playing
  // isn't restarted.
  if (playOnAwake && !playing_) Play(false);
}

void ParticleSystem::Play(bool withChildren) {
  // Only a stopped or finished system restarts its clock and bursts; after Pause, or while
  // playing, it carries on where it was. Live particles are kept either way.
  if (!playing_ || stopped_) {
    time_ = 0;
    cycle_ = 0;
    emitAccumulator_ = 0;
    burstDone_.assign(bursts.size(), false);
  }
  playing_ = true;
  stopped_ = false;
  paused_ = false;
  if (withChildren) {
    std::vector<ParticleSystem*> kids;
    GetComponentsInChildren(kids);
    for (auto* k : kids)
      if (k != this) k->Play(false);
  }
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  stopped_ = true;
  playing_ = false;
  // Simulate returns at once while paused, so a leftover pause would freeze the remaining
  // particles instead of letting them die out.
  paused_ = false;
  if (clear) particles_.clear();
  if (withChildren) {
    std::vector<ParticleSystem*> kids;
    GetComponentsInChildren(kids);
    for (auto* k : kids)
      if (k != this) k->Stop(false, clear);
  }
}

void ParticleSystem::Clear(bool withChildren) {
  // The clock and play state stay as they are, so a playing system goes on emitting.
  particles_.clear();
  if (withChildren) {
    std::vector<ParticleSystem*> kids;
    GetComponentsInChildren(kids);
    for (auto* k : kids)
      if (k != this) k->Clear(false);
  }
}

void ParticleSystem::EmitOne() {
  // A maximum below the minimum means a fixed value: startLifetime 5 with startLifetimeMax -1
  // gives exactly 5.
  auto range = [&](float lo, float hi) { return hi >= lo ? RandomRange(lo, hi) : lo; };
  Vector3 pos(0), dir(0, 0, 1);
  switch (shape) {
    case EmitShape::Cone: {
      // A direction inside the cone around +z, leaving from a disc of the radius.
      const float a = RandomRange(0, 2 * math::Pi), r = std::sqrt(Random01());
      // The clamp keeps the tangent finite. The lean grows with distance from the axis: straight
      // ahead at the centre, the full shapeAngle at the rim. The square root in r spreads the
      // points evenly over the disc.
      const float spread = std::tan(std::clamp(shapeAngle, 0.0f, 89.0f) * math::Deg2Rad);
      pos = Vector3(std::cos(a), std::sin(a), 0) * (r * shapeRadius);
      dir = glm::normalize(Vector3(std::cos(a) * r * spread, std::sin(a) * r * spread, 1));
      break;
    }
    case EmitShape::Sphere:
      dir = RandomUnit();
      // The cube root fills the volume evenly: only one in eight lands within half the radius.
      // Particles fly straight outwards from the centre.
      pos = dir * (shapeRadius * std::cbrt(Random01()));
      break;
    case EmitShape::Box:
      pos = Vector3(RandomRange(-1, 1), RandomRange(-1, 1), RandomRange(-1, 1)) * shapeRadius;
      dir = Vector3(0, 0, 1);
      break;
  }
  Spawn(pos, dir * range(startSpeed, startSpeedMax), range(startLifetime, startLifetimeMax),
        range(startSize, startSizeMax), startColor);
}

void ParticleSystem::Emit(int count) {
  if (!seeded_) Simulate(0);
  // Play state and emissionEnabled aren't consulted here, but Spawn still enforces maxParticles.
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::Simulate(float dt) {
  // Pausing freezes the live particles as well as the clock.
  if (paused_) return;
  // The base step runs before any emission, so newborns are drawn at age 0, and before the check
  // below, so particles of a stopped system still live out their lives.
  ParticleRendererBase::Simulate(dt);
  if (!playing_ || stopped_ || dt <= 0) return;
  // Bursts may be set after playing began.
  if (burstDone_.size() != bursts.size()) burstDone_.resize(bursts.size(), false);
  // A step covers bursts from before up to but not including time_: with dt 0.1 the first step
  // fires a burst at 0 and leaves one at 0.1 for the next.
  const float before = time_;
  time_ += dt;
  if (emissionEnabled) {
    // Quality levels thin the effects out rather than dropping them.
    emitAccumulator_ += rateOverTime * QualitySettings::current().particleDensity * dt;
    // A whisker of slack so that rate x time landing on a whole number counts it.
    const int n = static_cast<int>(emitAccumulator_ + 1e-4f);
    // The fraction carries over: rate 10 at full density and dt 0.016 adds 0.16 a step, so the
    // seventh step reaches 1.12, emits one and keeps 0.12.
    emitAccumulator_ -= static_cast<float>(n);
    for (int i = 0; i < n; ++i) EmitOne();
    for (size_t b = 0; b < bursts.size() && b < burstDone_.size(); ++b)
      if (!burstDone_[b] && bursts[b].time >= before && bursts[b].time < time_) {
        burstDone_[b] = true;
        // Burst counts are taken as given; particleDensity thins only the steady rate.
        Emit(bursts[b].count);
      }
  }
  if (duration > 0 && time_ >= duration) {
    if (looping) {
      // The overshoot is kept so loops don't drift: 5.03 with a duration of 5 goes on at 0.03.
      time_ = std::fmod(time_, duration);
      ++cycle_;
      burstDone_.assign(bursts.size(), false);
      // Bursts at the start of the new cycle that this step already passed.
      for (size_t b = 0; b < bursts.size(); ++b)
        if (emissionEnabled && bursts[b].time < time_) {
          burstDone_[b] = true;
          Emit(bursts[b].count);
        }
    } else {
      stopped_ = true;
      playing_ = false;
    }
  }
}

// ---- always-on emitter

void ParticleEmitter::SpawnOne() {
  // Each component of ellipsoid is a half-size, so all zeros spawn every particle at the object's
  // origin.
  const Vector3 pos(RandomRange(-1, 1) * ellipsoid.x, RandomRange(-1, 1) * ellipsoid.y, RandomRange(-1, 1) * ellipsoid.z);
  const Vector3 rnd(RandomRange(-1, 1) * rndVelocity.x, RandomRange(-1, 1) * rndVelocity.y,
                    RandomRange(-1, 1) * rndVelocity.z);
  // World velocity is given in world axes: turn it into the object's frame.
  const Vector3 world = glm::inverse(transform()->rotation()) * worldVelocity;
  // A maximum below its minimum is raised to it, leaving a fixed value.
  Spawn(pos, localVelocity + world + rnd, RandomRange(minEnergy, std::max(minEnergy, maxEnergy)),
        RandomRange(minSize, std::max(minSize, maxSize)), color);
}

void ParticleEmitter::Emit() {
  if (!seeded_) ParticleRendererBase::Simulate(0);
  // The count is rounded, not carried over, and particleDensity isn't applied to a one-shot.
  const int n = static_cast<int>(std::lround(RandomRange(minEmission, std::max(minEmission, maxEmission))));
  for (int i = 0; i < n; ++i) SpawnOne();
}

void ParticleEmitter::Emit(int count) {
  if (!seeded_) ParticleRendererBase::Simulate(0);
  for (int i = 0; i < count; ++i) SpawnOne();
}

void ParticleEmitter::Simulate(float dt) {
  ParticleRendererBase::Simulate(dt);
  if (!emit || dt <= 0) return;
  // The rate is drawn anew each step, then accumulated with the same carry as in ParticleSystem:
  // 10 a second at density 0.5 and dt 0.02 adds 0.1, one particle every ten steps.
  accumulator_ += RandomRange(minEmission, std::max(minEmission, maxEmission)) *
                  QualitySettings::current().particleDensity * dt;
  const int n = static_cast<int>(accumulator_ + 1e-4f);
  accumulator_ -= static_cast<float>(n);
  for (int i = 0; i < n; ++i) SpawnOne();
}

}  // namespace engine
