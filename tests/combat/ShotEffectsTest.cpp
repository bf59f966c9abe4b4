/*
 * Checks what a shot shows: the muzzle flash and its light, the bullet trace, and laser beams
 * drawn as jagged lines. The fixture wires a weapon manager with one effect per shot type and a
 * fake gun with a muzzle. A test either calls the manager directly or adds a tracer to the gun and
 * fires its after-attack callback. Time advances in frames of a sixtieth of a second, so flash and
 * beam lifetimes are checked by counting frames.
 */
#include <string>

#include "AimingFixture.h"
#include "combat/GunSFX.h"
#include "combat/LaserTracer.h"
#include "combat/TraceSFX.h"
#include "combat/WeaponManager.h"
#include "core/PoolManager.h"
#include "engine/reflect/Codec.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Templates.h"

namespace {

using namespace aiming_test;
using Game::Character::CharacterController::GunSFX;
using Game::Weapons::TraceSFX;
using Game::Weapons::WeaponManager;

class ShotEffectsTest : public AimingFixture {
 protected:
  void SetUp() override {
    AimingFixture::SetUp();
    rt.world().CreateObject("Pool")->AddComponent<PoolManager>();
    engine::SceneObject* managerObject = rt.world().CreateObject("WeaponManager");
    // Kept inactive while its references are filled in, so the manager wakes with the light and
    // effects already set.
    managerObject->SetActive(false);
    manager = managerObject->AddComponent<WeaponManager>();
    engine::SceneObject* lightObject = rt.world().CreateObject("Flash", managerObject->transform());
    light = lightObject->AddComponent<engine::Light>();
    manager->FlashLight.Reset(light);
    manager->GunShotSfx.Reset(Effect<GunSFX>("GunShot"));
    manager->LaserShotSfx.Reset(Effect<GunSFX>("LaserShot"));
    manager->AlternativeLaserShotSfx.Reset(Effect<GunSFX>("AltLaserShot"));
    managerObject->SetActive(true);

    gunObject = rt.world().CreateObject("Laser Gun");
    // Stays inactive so that MakeTracer can set the line prefab before the tracer wakes. Tests
    // without a tracer activate the gun themselves.
    gunObject->SetActive(false);
    gun = gunObject->AddComponent<FakeGun>();
    engine::SceneObject* muzzle = rt.world().CreateObject("Muzzle", gunObject->transform());
    muzzle->transform()->SetPosition(Vector3(0, 1, 0));
    gun->muzzle.Reset(muzzle);
  }
  template <class E>
  E* Effect(const char* name) {
    // Creates an effect whose emitter sits on a child object. It is silent until played and then
    // emits exactly 4 particles, because minimum and maximum are equal.
    engine::SceneObject* o = rt.world().CreateObject(name);
    engine::SceneObject* sparks = rt.world().CreateObject("Sparks", o->transform());
    auto* emitter = sparks->AddComponent<engine::ParticleEmitter>();
    emitter->emit = false;
    emitter->minEmission = emitter->maxEmission = 4;
    return o->AddComponent<E>();
  }
  // Returns -1 when the effect found no emitter, which a test can tell from an emitter that has
  // not played yet.
  int Particles(GunSFX* sfx) const { return sfx->emmiters.empty() ? -1 : sfx->emmiters[0]->particleCount(); }
  // A line renderer template for the beams, and the tracer on the gun.
  template <class Tracer = LaserTracer>
  Tracer* MakeTracer() {
    // The tracer takes its lines from this registered template, which holds nothing but a line
    // renderer.
    engine::SceneObject* beam = engine::Templates::Register(
        "TestBeam", engine::Json::parse(R"({ "name": "TestBeam", "components": [ { "type": "LineRenderer" } ] })"));
    auto* tracer = gunObject->AddComponent<Tracer>();
    tracer->LaserPrefab.Reset(beam->GetComponent<engine::LineRenderer>());
    gunObject->SetActive(true);
    return tracer;
  }
  void Shoot(const Vector3& end) {
    // The end point must be stored before the callback runs, because the tracer reads it from
    // there to place the beam.
    gun->lastHit = end;
    gun->afterAttack();
  }

  WeaponManager* manager = nullptr;
  engine::Light* light = nullptr;
  engine::SceneObject* gunObject = nullptr;
  FakeGun* gun = nullptr;
};

TEST_F(ShotEffectsTest, ASecondShotKeepsTheFlashOnForAFullDurationAfterIt) {
  gunObject->SetActive(true);
  EXPECT_EQ(light->intensity, 0) << "dark from creation";
  manager->FlashDuration = 0.1f;
  manager->StartShootSFX(gun->MuzzleTransform(), ShotSFXType::Gun);
  EXPECT_EQ(light->transform()->parent(), gun->MuzzleTransform()) << "the light sits on the muzzle that fired";
  EXPECT_EQ(light->intensity, 1);
  Frames(3);  // 0.05 s
  // The second shot has to restart the 0.1 s duration. If the first shot's timer still counted,
  // the light would already be out at the next check, 0.133 s after it.
  manager->StartShootSFX(gun->MuzzleTransform(), ShotSFXType::Gun);
  Frames(5);  // 0.083 s after the second, 0.133 s after the first
  EXPECT_EQ(light->intensity, 1);
  EXPECT_TRUE(manager->isFlashing);
  // Seven frames after the second shot make 0.117 s, past the duration.
  Frames(2);
  EXPECT_EQ(light->intensity, 0);
  EXPECT_FALSE(manager->isFlashing);
  // The light was moved under the gun's muzzle for the flash. The reset hands it back to the
  // manager, so it no longer depends on the gun.
  manager->ResetShootSFX();
  EXPECT_EQ(light->transform()->parent(), manager->transform());
}

TEST_F(ShotEffectsTest, EachShotTypePlaysItsOwnMuzzleEffectAtTheMuzzle) {
  gunObject->SetActive(true);
  // Turned away from the default direction, so the check below proves that the effect takes over
  // the muzzle's rotation as well as its position.
  gun->MuzzleTransform()->SetForward(Vector3(1, 0, 0));
  manager->StartShootSFX(gun->MuzzleTransform(), ShotSFXType::Laser);
  EXPECT_EQ(Particles(manager->LaserShotSfx.Get()), 4);
  EXPECT_EQ(Particles(manager->GunShotSfx.Get()), 0);
  EXPECT_NEAR(engine::math::Distance(manager->LaserShotSfx->transform()->position(), Vector3(0, 1, 0)), 0, 1e-5f);
  EXPECT_NEAR(manager->LaserShotSfx->transform()->forward().x, 1, 1e-5f);
  EXPECT_EQ(manager->GetShotSFX(ShotSFXType::AlternativeLaser), manager->AlternativeLaserShotSfx.Get());
  // A type without an effect of its own falls back to the ordinary gun shot.
  EXPECT_EQ(manager->GetShotSFX(ShotSFXType::None), manager->GunShotSfx.Get());
}

TEST_F(ShotEffectsTest, TheTraceIsTheScenesOneTraceTurnedAlongTheShot) {
  auto* trace = Effect<TraceSFX>("Trace");
  gunObject->SetActive(true);
  ASSERT_EQ(TraceSFX::Instance(), trace);
  // The shot goes backwards, so the trace must really turn to pass the check on its forward axis.
  manager->StartTraceSfx(gun->MuzzleTransform(), nullptr, Vector3(0, 0, -1), 30);
  EXPECT_EQ(Particles(trace), 4);
  EXPECT_NEAR(trace->transform()->forward().z, -1, 1e-5f);
}

// Beams from a muzzle at (0, 1, 0) down +z, cut every 5 m.
struct BeamCase {
  // Points count both ends plus one kink at each full 5 m before the end. A beam of 30 m has
  // points at 0, 5, 10 and so on to 30, which is 7.
  const char* name;
  Vector3 end;  // the weapon's recorded end point
  int points;
  float length;
};
void PrintTo(const BeamCase& c, std::ostream* os) { *os << c.name; }

class BeamTest : public ShotEffectsTest, public ::testing::WithParamInterface<BeamCase> {};

TEST_P(BeamTest, RunsFromTheMuzzleToTheRecordedEnd) {
  const BeamCase& c = GetParam();
  LaserTracer* tracer = MakeTracer();
  Shoot(c.end);
  engine::LineRenderer* line = tracer->currentLaser.Get();
  // Stops here if no line was drawn, since the checks below would dereference null.
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->positionCount(), c.points);
  EXPECT_EQ(line->GetPosition(0), Vector3(0, 1, 0));
  EXPECT_NEAR(line->GetPosition(c.points - 1).z, c.length, 1e-4f);
  EXPECT_NEAR(line->GetPosition(c.points - 1).x, 0, 1e-6f) << "the end point has no scatter";
  // Inner points lie at exact 5 m steps along the beam and may stray sideways by no more than the
  // scatter. The two ends are left out because they must be exact.
  for (int i = 1; i < c.points - 1; ++i) {
    EXPECT_NEAR(line->GetPosition(i).z, 5.f * i, 1e-4f);
    EXPECT_LE(std::fabs(line->GetPosition(i).x), tracer->LaserScatter + 1e-6f);
  }
}

// An end exactly on a segment boundary must not gain a duplicate point: 10 m gives 0, 5 and 10. An
// end at the origin counts as none recorded, so the beam runs 100 m, with 21 points.
INSTANTIATE_TEST_SUITE_P(Beams, BeamTest,
                         ::testing::Values(BeamCase{"ShorterThanASegmentIsTwoPoints", Vector3(0, 1, 3), 2, 3},
                                           BeamCase{"ToTheCastsEndWhenNothingWasHit", Vector3(0, 1, 30), 7, 30},
                                           BeamCase{"ExactlyTwoSegmentsHasOneKink", Vector3(0, 1, 10), 3, 10},
                                           BeamCase{"NoRecordedEndIsAHundredMetres", Vector3(0, 0, 0), 21, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShotEffectsTest, ABeamVanishesAfterItsLifeAndKeepsItsLineForTheNextShot) {
  LaserTracer* tracer = MakeTracer();
  // 12 m is cut at 5 and 10, which with both ends makes 4 points.
  Shoot(Vector3(0, 1, 12));
  engine::LineRenderer* line = tracer->currentLaser.Get();
  Frames(20);  // 0.33 s
  EXPECT_EQ(line->positionCount(), 4);
  // 32 frames are about 0.53 s, by when the beam is gone. It vanishes by losing its points, so the
  // renderer stays with the tracer for the next shot.
  Frames(12);
  EXPECT_EQ(line->positionCount(), 0);
  Shoot(Vector3(0, 1, 2));
  EXPECT_EQ(tracer->currentLaser.Get(), line);
  EXPECT_EQ(line->positionCount(), 2);
  gunObject->SetActive(false);
  EXPECT_EQ(tracer->currentLaser.Get(), nullptr) << "disabling gives the line back to the pool";
  EXPECT_FALSE(line->gameObject()->activeSelf());
}

TEST_F(ShotEffectsTest, FireEyesDrawTwoBeamsWithOneShot) {
  engine::SceneObject* second = rt.world().CreateObject("Second", gunObject->transform());
  second->transform()->SetPosition(Vector3(0.2f, 1, 0));
  // The second muzzle is set before the tracer is created and the gun activated, so it is there
  // from the start.
  gun->secondMuzzle.Reset(second);
  auto* tracer = MakeTracer<FireEyesTracer>();
  // Both beams are cut at 5 m on the way to 8, giving 3 points each, but the second starts at its
  // own muzzle.
  Shoot(Vector3(0, 1, 8));
  ASSERT_NE(tracer->secondLaser.Get(), nullptr);
  EXPECT_EQ(tracer->currentLaser->positionCount(), 3);
  EXPECT_EQ(tracer->secondLaser->GetPosition(0), Vector3(0.2f, 1, 0));
  Frames(40);
  EXPECT_EQ(tracer->secondLaser->positionCount(), 0);
  EXPECT_EQ(tracer->currentLaser->positionCount(), 0);
}

// With a length of 0 the cutting loop would never advance, so the value must be refused when the
// template is registered. The error has to name both the template and the field, so that whoever
// edits the data can find it.
TEST_F(ShotEffectsTest, ASegmentLengthOfZeroInDataIsRefusedNamingTheTemplate) {
  try {
    engine::Templates::Register("BrokenLaser", engine::Json::parse(R"({ "name": "BrokenLaser",
        "components": [ { "type": "LaserTracer", "SegmentLength": 0 } ] })"));
    // Reached only when registration did not throw.
    FAIL() << "an endless beam loop was accepted";
  } catch (const engine::reflect::DataError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("BrokenLaser"), std::string::npos) << what;
    EXPECT_NE(what.find("SegmentLength"), std::string::npos) << what;
  }
}

}  // namespace
