#pragma once
// Particle systems (play, stop, clear, emit, emission rate and bursts, lifetime,
// speed, size and colour over life, local or world simulation, scaling with the
// object) and the always-on emitters of older effects. Particles simulate every
// frame, headless too; they draw as camera-facing quads.
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <random>
#include <vector>

namespace engine::reflect {
template <class S> class FieldList;
}

namespace engine {

enum class SimulationSpace { Local, World };
enum class ScalingMode { Hierarchy, Local, Shape };
enum class EmitShape { Cone, Sphere, Box };

struct Particle {
  Vector3 position;  // in the simulation space
  Vector3 velocity;
  float lifetime = 1, age = 0;
  float startSize = 1;
  Color startColor = Color::White();
};

// What particle systems and emitters share: the particles and how they draw.
class ParticleRendererBase : public Renderer {
 public:
  SimulationSpace simulationSpace = SimulationSpace::Local;
  ScalingMode scalingMode = ScalingMode::Local;
  int maxParticles = 1000;
  float gravityModifier = 0;
  // Size and colour over the particle's life: multipliers from birth to death.
  float sizeAtStart = 1, sizeAtEnd = 1;
  Color colorAtStart = Color::White(), colorAtEnd = Color::White();

  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Current size and colour of a particle.
  float SizeOf(const Particle& p) const;
  Color ColorOf(const Particle& p) const;
  // Removes every particle.
  void ClearParticles() { particles_.clear(); }

  // Advances the particles by dt seconds; called once a frame by the render pass.
  virtual void Simulate(float dt);
  void AdvanceFrame(float dt, double) override { Simulate(dt); }

  render::Bounds bounds() const override;
  void Collect(const Camera& camera, render::DrawList& out) override;

 protected:
  void Spawn(const Vector3& localPosition, const Vector3& localVelocity, float lifetime, float size, const Color& c);
  float Random01() { return std::uniform_real_distribution<float>(0, 1)(rng_); }
  float RandomRange(float a, float b) { return a + (b - a) * Random01(); }
  Vector3 RandomUnit();
  float ScaleFactor() const;
  Matrix4x4 SimulationToWorld() const;
  std::vector<Particle> particles_;
  std::mt19937 rng_{12345};
  bool seeded_ = false;

 private:
  render::MeshPtr mesh_ = std::make_shared<render::Mesh>("Particles");
};

struct ParticleBurst {
  float time = 0;  // seconds into the cycle
  int count = 10;
  static void Reflect(reflect::FieldList<ParticleBurst>& t);
};

class ParticleSystem : public ParticleRendererBase {
 public:
  float duration = 5;
  bool looping = true;
  bool playOnAwake = true;
  float startLifetime = 5, startLifetimeMax = -1;  // a range when max >= min
  float startSpeed = 5, startSpeedMax = -1;
  float startSize = 1, startSizeMax = -1;
  Color startColor = Color::White();
  bool emissionEnabled = true;
  float rateOverTime = 10;  // particles per second
  std::vector<ParticleBurst> bursts;
  EmitShape shape = EmitShape::Cone;
  float shapeAngle = 25;   // cone half-angle, degrees
  float shapeRadius = 1;   // cone base and sphere radius, box half-size

  void OnEnable() override;
  // With children: the particle systems of the child objects too.
  void Play() { Play(true); }
  void Play(bool withChildren);
  // Stops emitting; the live particles finish their lives (or go at once when clear).
  void Stop() { Stop(true, false); }
  void Stop(bool withChildren, bool clear = false);
  void Pause() { paused_ = true; }
  void Clear() { Clear(true); }
  void Clear(bool withChildren);
  void Emit(int count);
  bool isPlaying() const { return playing_ && !paused_; }
  bool isEmitting() const { return playing_ && !stopped_ && emissionEnabled; }
  bool isStopped() const { return !playing_ && particles_.empty(); }
  bool IsAlive() const { return isEmitting() || !particles_.empty(); }
  float time() const { return time_; }

  void Simulate(float dt) override;

 private:
  void EmitOne();
  bool playing_ = false, stopped_ = true, paused_ = false;
  float time_ = 0, emitAccumulator_ = 0;
  int cycle_ = 0;
  std::vector<bool> burstDone_;
};

// An always-on emitter: while emit is on it spawns minEmission..maxEmission
// particles a second with energies (lifetimes) minEnergy..maxEnergy.
class ParticleEmitter : public ParticleRendererBase {
 public:
  bool emit = true;
  float minEmission = 10, maxEmission = 10;
  float minEnergy = 1, maxEnergy = 1;
  float minSize = 0.5f, maxSize = 0.5f;
  Color color = Color::White();
  Vector3 localVelocity{0, 1, 0};
  Vector3 worldVelocity{0, 0, 0};
  Vector3 rndVelocity{0.5f, 0.5f, 0.5f};
  Vector3 ellipsoid{0, 0, 0};  // spawn inside this box around the object

  // One shot of particles: minEmission..maxEmission of them, or count.
  void Emit();
  void Emit(int count);
  void ClearAll() { ClearParticles(); }
  void Simulate(float dt) override;

 private:
  void SpawnOne();
  float accumulator_ = 0;
};

}  // namespace engine
