#pragma once
// Targets for blasts, areas and projectiles: entities that count their hits,
// people who can be knocked over, props, ragdoll parts and a car, and an
// emitter that records where blasts were shown.
#include <string>
#include <vector>

#include "combat/AimedWeapon.h"
#include "combat/BodyPartDamageReciever.h"
#include "combat/Explosion.h"
#include "combat/RagdollMark.h"
#include "combat/WorldBodies.h"
#include "core/ExplosionSFX.h"
#include "engine/physics/Rigidbody.h"
#include "tests/combat/WeaponsFixture.h"

namespace blast_test {

using engine::Vector3;

class Target : public HitEntity {
 public:
  int hits = 0;
  int bulletHits = 0;  // contact damage of the test projectiles
  float taken = 0;
  Vector3 lastVector{0, 0, 0};
  HitEntity* lastOwner = nullptr;
  void OnHit(DamageType type, HitEntity* owner, float damage, const Vector3& pos, const Vector3& vec,
             float reduction) override {
    ++hits;
    if (type == DamageType::Bullet) ++bulletHits;
    taken += damage;
    lastVector = vec;
    lastOwner = owner;
    HitEntity::OnHit(type, owner, damage, pos, vec, reduction);
  }
};

class Person : public Target, public Knockable {
 public:
  bool proof = false;
  int knocks = 0;
  Vector3 force{0, 0, 0};
  bool KnockedOutForGood() const override { return Dead; }
  bool BlastProof() const override { return proof; }
  void ReplaceOnRagdoll(bool, const Vector3& f) override {
    ++knocks;
    force = f;
  }
};

class Prop : public engine::Behaviour, public PhysicalProp {
 public:
  int pushes = 0;
  Vector3 force{0, 0, 0};
  void ReplaceOnDynamic(const Vector3& f, const Vector3&) override {
    ++pushes;
    force = f;
  }
  engine::Rigidbody* Body() const override { return nullptr; }
};

class Car : public Target, public VehicleShell, public VehicleBody {
 public:
  engine::Rigidbody* body = nullptr;
  VehicleBody* RootVehicle() const override { return const_cast<Car*>(this); }
  engine::Rigidbody* MainRigidbody() const override { return body; }
  Kind BodyKind() const override { return Kind::Car; }
};

class BlastFixture : public weapons_test::WeaponsFixture {
 protected:
  // The scene's explosion effect; its burst is one long-lived particle, so blasts can be counted.
  Game::Character::Extras::ExplosionSFX* fx = nullptr;
  engine::ParticleEmitter* burst = nullptr;

  void SetUp() override;
  int Blasts() const;
  Vector3 LastBlastAt() const;

  static std::uint32_t TargetLayers();
  static std::uint32_t WallLayers();
  // A blast that is not pooled: its return to the pool does nothing.
  Explosion* MakeExplosion(const Vector3& at, float range = 10, float damage = 100, float force = 1000);
  // An entity with a unit box on the character layer and 1000 health.
  template <class T = Target>
  T* MakeTarget(const std::string& name, const Vector3& at, const Vector3& size = Vector3(1)) {
    engine::SceneObject* o = Place(name, at, size);
    auto* e = o->AddComponent<T>();
    Ready(e);
    return e;
  }
  // A box with a free-floating rigid body of the given mass.
  engine::Rigidbody* MakeBody(const std::string& name, const Vector3& at, float mass);
  engine::SceneObject* MakeWall(const Vector3& at, const Vector3& size);
  engine::SceneObject* Place(const std::string& name, const Vector3& at, const Vector3& size);
  static void Ready(HitEntity* e);
};

}  // namespace blast_test
