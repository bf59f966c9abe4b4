/*
 * Plays camera effects on a test rig and checks where the camera ends up. A small mode writes a
 * known pose each frame, effects add to it, and the tests read an effect's share as the difference
 * between the camera and that known pose. The same fixture serves timing, kicks, nods, shakes,
 * pauses and awkward settings, while the spring tests run without a rig and the last test loads
 * the GameCamera template instead. Effects are set up before Play, and time then passes through
 * explicit steps, so frame counts translate directly into seconds.
 */
#include <cmath>
#include <functional>

#include "RigFixture.h"
#include "camera/Effects/EffectManager.h"
#include "camera/Effects/FireKick.h"
#include "camera/Effects/Gestures.h"
#include "camera/Effects/Jolts.h"
#include "camera/Effects/Shakes.h"
#include "camera/Effects/SmoothRandom.h"
#include "camera/Effects/Spring.h"
#include "engine/math/Quaternions.h"
#include "engine/math/Scalar.h"
#include "engine/math/Vectors.h"
#include "engine/scene/Templates.h"
#include "tests/testing/CaseName.h"
#include "tests/testing/Testing.h"

namespace {

using namespace camera_test;
using namespace Game::Character::CameraEffects;
using engine::Quaternion;

// Poses the camera afresh every frame, as the game's modes do; `still` poses it
// once and leaves it, so an effect's leftovers would show.
class PoseMode : public CameraMode {
 public:
  Vector3 pose{0, 2, -5};
  // The pitch of 10 degrees is the resting value that Pitch() in the fixture measures from, so the
  // two must be changed together.
  Quaternion rot = engine::math::Euler(Vector3(10, 30, 0));
  // Added to the pose before each placement, so the camera's target moves by this much per frame.
  Vector3 drift{0, 0, 0};
  bool still = false;
  bool posed = false;
  Game::Character::Modes::Type Type() const override { return Game::Character::Modes::Type::ThirdPerson; }
  void PostUpdate() override {
    // After the first placement a still camera is left alone, and whatever an effect wrote stays
    // on it until the effect takes it off.
    if (still && posed) return;
    posed = true;
    pose += drift;
    RigCamera->transform()->SetPositionAndRotation(pose, rot);
  }
};

// Counts what the timing step hands to an effect.
class ProbeEffect : public CameraEffect {
 public:
  // Counted apart, so a test can tell a final update from the stop that goes with it.
  int updates = 0, stops = 0;
  void OnUpdate() override { ++updates; }
  void OnStop() override { ++stops; }
};

// Joins the pose mode, an effect manager and the camera manager on one rig. Tests change the
// mode's fields for the expected pose and the effects' fields for the disturbance.
class EffectsTest : public RigFixture {
 protected:
  void SetUp() override {
    RigFixture::SetUp();
    mode = AddMode<PoseMode>("Pose");
    engine::SceneObject* fxObject = rt.world().CreateObject("Effects", root->transform());
    effects = fxObject->AddComponent<EffectManager>();
    manager = MakeManager(mode);
  }
  // Signed degrees away from the resting pitch. Positive means looking down, so the kick test
  // negates it to get the rise.
  float Pitch() const { return engine::math::DeltaAngle(10.0f, camera->transform()->eulerAngles().x); }
  // Looks at all seven numbers of position and rotation, because a division by zero in an effect
  // may reach just one of them.
  bool Finite() const {
    const Vector3 p = CameraPos();
    const Quaternion q = camera->transform()->rotation();
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.w) && std::isfinite(q.x) &&
           std::isfinite(q.y) && std::isfinite(q.z);
  }

  PoseMode* mode = nullptr;
  EffectManager* effects = nullptr;
  CameraManager* manager = nullptr;
};

// --- timing ---

struct TimingCase {
  const char* name;
  float fadeIn, fadeOut;
  int steps;  // of 0.25 s on a 1 s effect
  FadeState state;
  // Progress through each fade. The fade-out value starts at 0, reaches 1 at the effect's length
  // and is not capped there.
  float fadeInValue, fadeOutValue;
  bool playing;
};

class EffectTiming : public EffectsTest, public ::testing::WithParamInterface<TimingCase> {};

// With fades of 0.5 s on a 1 s effect the fade-out starts at 0.5 s, so three steps, 0.75 s, give
// (0.75 - 0.5) / 0.5 = 0.5.
TEST_P(EffectTiming, FadesFollowTheClockAndTheEffectStopsInTheFirstStepAfterItsLength) {
  const TimingCase& c = GetParam();
  auto* e = effects->Create<ProbeEffect>();
  e->FadeIn = c.fadeIn;
  e->FadeOut = c.fadeOut;
  e->Play();
  // Quarter seconds add up exactly in floating point, so the cases that land right on a boundary
  // are stable: four steps are exactly 1 s and the effect still plays, the fifth ends it.
  for (int i = 0; i < c.steps; ++i) rt.Step(0.25f);
  EXPECT_EQ(e->fadeState, c.state);
  EXPECT_NEAR(e->fadeInNormalized, c.fadeInValue, 1e-5f);
  EXPECT_NEAR(e->fadeOutNormalized, c.fadeOutValue, 1e-5f);
  EXPECT_EQ(e->Playing(), c.playing);
  EXPECT_EQ(e->updates, c.steps) << "the step that ends the effect updates it too";
  EXPECT_EQ(e->stops, c.playing ? 0 : 1);
}

// In the overlap case both fades cover 0.5 s: the fade-in stands at 0.5 / 0.8 = 0.625, and the
// fade-out, begun at 0.2 s, at 0.3 / 0.8 = 0.375. The state reports the fade-out. In the stopping
// case 1.25 s gives (1.25 - 0.5) / 0.5 = 1.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectTiming,
    ::testing::Values(TimingCase{"HalfwayIn", 0.5f, 0.5f, 1, FadeState::FadeIn, 0.5f, 0, true},
                      TimingCase{"FullAtExactlyTheFadeInEnd", 0.5f, 0.5f, 2, FadeState::Full, 1, 0, true},
                      TimingCase{"HalfwayOut", 0.5f, 0.5f, 3, FadeState::FadeOut, 1, 0.5f, true},
                      TimingCase{"StillPlayingAtItsLength", 0.5f, 0.5f, 4, FadeState::FadeOut, 1, 1, true},
                      TimingCase{"StopsAfterItsLength", 0.5f, 0.5f, 5, FadeState::FadeOut, 1, 1.5f, false},
                      TimingCase{"FadeOutWinsAnOverlap", 0.8f, 0.8f, 2, FadeState::FadeOut, 0.625f, 0.375f, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectsTest, CreateGivesOneComponentPerKindAndPlayRestartsAndClamps) {
  // A value outside the known kinds yields null and adds no component, as the count of two below
  // confirms.
  EXPECT_EQ(effects->Create(static_cast<Game::Character::CameraEffects::Type>(9)), nullptr);
  CameraEffect* shake = effects->Create(Game::Character::CameraEffects::Type::SprintShake);
  ASSERT_NE(shake, nullptr);
  EXPECT_NE(dynamic_cast<SprintShake*>(shake), nullptr);
  EXPECT_EQ(effects->Create(Game::Character::CameraEffects::Type::SprintShake), shake);
  EXPECT_NE(effects->Create(Game::Character::CameraEffects::Type::Earthquake), shake)
      << "the two rotation shakes are separate kinds";
  EXPECT_EQ(effects->effects().size(), 2u);

  // Longer than the effect's length of 1 s, so Play has to cut it down.
  shake->FadeIn = 3;
  shake->Play();
  EXPECT_EQ(shake->FadeIn, 1.0f) << "Play clamps the fade into the length for good";
  rt.Step(0.25f);
  // Playing again in mid-run sets the clock back to 0 instead of carrying on from 0.25 s.
  shake->Play();
  EXPECT_EQ(shake->timeout, 0.0f);
  EXPECT_TRUE(shake->Playing());

  shake->Loop = true;
  // Five quarter steps go past the length, which would stop an effect that does not loop.
  for (int i = 0; i < 5; ++i) rt.Step(0.25f);
  EXPECT_TRUE(shake->Playing()) << "a looping effect restarts instead of stopping";
  EXPECT_LT(shake->timeout, 0.5f);

  // A loop would not end by itself, so this shows that StopAll overrides it.
  effects->StopAll();
  EXPECT_FALSE(shake->Playing());
}

// --- springs ---

TEST(CameraSpring, OneStepOfAUnitSpring) {
  Spring s;
  // Mass 1, distance 1, strength 1, no damping. The pull of -1 over 0.1 s gives a velocity of
  // -0.1, and the new velocity then moves the spring by -0.01 to 0.99. Moving before updating the
  // velocity would leave it at 1.
  s.Setup(1, 1, 1, 0);
  EXPECT_NEAR(s.Calculate(0.1f), 0.99f, 1e-6f);
  EXPECT_NEAR(s.velocity, -0.1f, 1e-6f);
}

// With a mass of 0 the force cannot be turned into an acceleration, so the spring stays at its
// starting distance of 0.5 even after a push. The warning carries the owner's name and appears
// once for three calls, not once per frame.
TEST(CameraSpring, AMasslessSpringHoldsStillAndSaysSoOnce) {
  testing_support::LogCapture log;
  Spring s;
  s.owner = "Fall camera effect";
  s.Setup(0, 0.5f, 10, 1);
  s.AddForce(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Calculate(0.02f), 0.5f);
  EXPECT_EQ(log.Count(engine::log::Level::Warning), 1);
  EXPECT_TRUE(log.Contains("Fall camera effect"));
}

// --- the effects on the camera ---

struct FallCase {
  float impactVelocity;
  // Greatest drop below the mode's pose, in world units.
  float maxDip;
};

class FallDip : public EffectsTest, public ::testing::WithParamInterface<FallCase> {};

// The limit grows with the impact speed up to 2: a speed of 5 allows a dip of 1, and a speed of 20
// allows 2. The force is strong enough to reach the limit, so the two bounds together pin the dip,
// for instance between 0.9 and 1 at speed 5.
TEST_P(FallDip, SlowerImpactsDipLessAndNoneDipsBeyondTwo) {
  auto* fall = effects->Create<Fall>();
  fall->Mass = 1;
  fall->Strength = 20;
  fall->Damping = 1;
  fall->Force = 20;
  fall->ForceFrames = 5;
  fall->FadeIn = 0;
  fall->ImpactVelocity = GetParam().impactVelocity;
  fall->Play();
  float deepest = 0;
  // Sixty default steps are one second, enough to see the push and the way back.
  for (int i = 0; i < 60; ++i) {
    rt.Step();
    // The mode does not drift here, so its height is the undisturbed one and the difference is the
    // dip alone.
    deepest = std::max(deepest, mode->pose.y - CameraPos().y);
  }
  EXPECT_LE(deepest, GetParam().maxDip + 1e-4f);
  EXPECT_GT(deepest, GetParam().maxDip * 0.9f) << "a hard spring push reaches the cap";
}

// The generated names must be valid test names, so the number goes through a helper instead of
// being printed raw.
INSTANTIATE_TEST_SUITE_P(Impacts, FallDip, ::testing::Values(FallCase{5, 1}, FallCase{20, 2}), [](const auto& info) {
  return testing_support::CaseName("Impact", info.param.impactVelocity);
});

TEST_F(EffectsTest, FireKickRisesOverItsKickTimeAndReturnsSmoothlyByItsLength) {
  auto* kick = effects->Create<FireKick>();
  kick->KickAngle = 3;
  kick->KickTime = 0.1f;
  kick->Play();
  float last = 0;
  for (int i = 0; i < 6; ++i) {  // 0.1 s at 60 frames a second
    rt.Step();
    const float up = -Pitch();
    EXPECT_GT(up, last) << "frame " << i;
    EXPECT_LE(up, 3 + 1e-3f);
    last = up;
  }
  EXPECT_NEAR(last, 3, 0.05f);
  // Runs up to frame 57, or 0.95 s of the 1 s length, where the kick must be nearly gone. Each
  // frame may be no higher than the one before, so a bounce would fail.
  for (int i = 6; i < 57; ++i) {
    rt.Step();
    const float up = -Pitch();
    EXPECT_LE(up, last + 1e-3f) << "frame " << i;
    last = up;
  }
  EXPECT_LT(last, 0.1f);
  // Up to four more frames carry the clock just past the length; the loop leaves as soon as the
  // effect stops.
  for (int i = 0; i < 4 && kick->Playing(); ++i) rt.Step();
  EXPECT_FALSE(kick->Playing());
  EXPECT_NEAR(Pitch(), 0, 1e-3f);
}

TEST_F(EffectsTest, NodSwingsWithItsPeriodAndHoldsTheCameraUntilTheFadeOut) {
  mode->drift = Vector3(0.1f, 0, 0);  // the mode moves the camera on; the nod holds it back
  auto* nod = effects->Create<Yes>();
  nod->Angle = 2;
  nod->Speed = 10;
  nod->Length = 3;
  nod->FadeIn = 0;
  nod->FadeOut = 0.5f;
  // One step before Play lets the mode place the camera, so the start position recorded below is a
  // real pose.
  rt.Step();
  nod->Play();
  const Vector3 start = CameraPos();
  float previous = 0, firstRise = -1, secondRise = -1;
  // Two seconds, well before the fade-out at 3 - 0.5 = 2.5 s, so the camera must stay held
  // throughout although the mode has moved on by 12 units.
  for (int i = 0; i < 120; ++i) {
    rt.Step();
    const float pitch = Pitch();
    // Notes the times at which the pitch climbs through zero. The conditional picks the variable
    // to assign: the first crossing fills firstRise, the next fills secondRise, and later ones are
    // ignored.
    if (previous < 0 && pitch >= 0 && secondRise < 0) (firstRise < 0 ? firstRise : secondRise) = nod->timeout;
    previous = pitch;
    EXPECT_LT(engine::math::Distance(CameraPos(), start), 1e-4f) << "frame " << i;
    EXPECT_LE(std::fabs(pitch), 2 + 1e-3f);
  }
  ASSERT_GT(secondRise, 0);
  // At a speed of 10 radians a second one swing takes 2 * pi / 10, about 0.628 s. Crossings are
  // seen on whole frames, hence the tolerance of one and a half frames.
  EXPECT_NEAR(secondRise - firstRise, 2 * 3.14159265f / 10, 1.5f / 60);
  // Brings the clock to about 2.67 s, some ten frames into the fade-out.
  for (int i = 0; i < 40; ++i) rt.Step();  // into the fade-out
  EXPECT_GT(engine::math::Distance(CameraPos(), start), 0.1f) << "the fade-out lets the camera go";
}

struct ShakeCase {
  const char* name;
  bool stillCamera;
};

class ShakeNotSummed : public EffectsTest, public ::testing::WithParamInterface<ShakeCase> {};

// A camera posed once is not reset between frames, so the effect has to remove its previous shake
// before adding the next. A camera posed every frame has already lost it, and removing it again
// would be just as wrong. Both must end with the same rotation.
TEST_P(ShakeNotSummed, TheCameraWearsOnlyThisFramesShake) {
  mode->still = GetParam().stillCamera;
  auto* shake = effects->Create<SprintShake>();
  shake->FadeIn = 0;
  shake->Size = 3;
  shake->Play();
  Vector3 shakes[2];
  for (Vector3& s : shakes) {
    rt.Step();
    s = shake->diff;
  }
  // Were the first shake zero, or equal to the second, a summed shake or a stale one could pass
  // unnoticed.
  ASSERT_GT(engine::math::Magnitude(shakes[0]), 1e-3f);
  ASSERT_GT(engine::math::Magnitude(shakes[1] - shakes[0]), 1e-5f) << "the shake moves from frame to frame";
  // Expects the mode's angles plus the second shake; any trace of the first would turn the camera
  // away from this.
  EXPECT_LT(engine::math::Angle(camera->transform()->rotation(),
                                engine::math::Euler(engine::math::EulerAngles(mode->rot) + shakes[1])),
            1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Cameras, ShakeNotSummed,
                         ::testing::Values(ShakeCase{"PosedOnce", true}, ShakeCase{"PosedEveryFrame", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- what must leave the camera finite and still ---

struct StillCase {
  const char* name;
  // Builds the effect and sets its fields but does not play it, so the test controls the start.
  std::function<CameraEffect*(EffectManager&)> make;
  // Chooses what is expected: a paused effect must freeze the camera where it is, and an unpaused
  // one must finish and give back the mode's pose.
  bool pauseAfterStart;
};

class EffectLeavesCameraStill : public EffectsTest, public ::testing::WithParamInterface<StillCase> {};

TEST_P(EffectLeavesCameraStill, PoseStaysFinite) {
  const StillCase& c = GetParam();
  CameraEffect* e = c.make(*effects);
  e->Play();
  rt.Step();
  ASSERT_TRUE(Finite());
  // Taken after one live step, so in the paused cases the held pose already includes what the
  // effect added.
  Vector3 held = CameraPos();
  Quaternion heldRot = camera->transform()->rotation();
  if (c.pauseAfterStart) engine::Time::SetTimeScale(0);
  // Ninety frames are 1.5 s, longer than the 1 s length that the unpaused cases use at most, so
  // those effects have ended by the final check.
  for (int i = 0; i < 90; ++i) {
    rt.Step();
    ASSERT_TRUE(Finite()) << "frame " << i;
    if (c.pauseAfterStart) {
      EXPECT_LT(engine::math::Distance(CameraPos(), held), 1e-5f) << "paused frame " << i;
      EXPECT_LT(engine::math::Angle(camera->transform()->rotation(), heldRot), 1e-3f);
    }
  }
  if (!c.pauseAfterStart) {
    EXPECT_LT(engine::math::Distance(CameraPos(), mode->pose), 1e-5f);
    EXPECT_LT(engine::math::Angle(camera->transform()->rotation(), mode->rot), 1e-3f);
  }
}

// The unpaused cases are settings that could lead to a division by zero. The paused ones stop the
// clock under a spring in motion, where a frame takes no time.
INSTANTIATE_TEST_SUITE_P(Faults, EffectLeavesCameraStill,
                         ::testing::Values(StillCase{"FallWithoutMass",
                                                     [](EffectManager& m) -> CameraEffect* {
                                                       auto* f = m.Create<Fall>();
                                                       f->Force = 5;
                                                       f->ForceFrames = 3;
                                                       f->ImpactVelocity = 20;
                                                       return f;
                                                     },
                                                     false},
                                           StillCase{"KickTakingTheWholeLength",
                                                     [](EffectManager& m) -> CameraEffect* {
                                                       auto* k = m.Create<FireKick>();
                                                       k->KickAngle = 3;
                                                       // The kick takes the whole second, which leaves 1 -
                                                       // 1 = 0 s for the return.
                                                       k->KickTime = 1;
                                                       return k;
                                                     },
                                                     false},
                                           StillCase{"KickOfNoLength",
                                                     [](EffectManager& m) -> CameraEffect* {
                                                       auto* k = m.Create<FireKick>();
                                                       k->KickAngle = 3;
                                                       k->Length = 0;
                                                       return k;
                                                     },
                                                     false},
                                           StillCase{"PausedFall",
                                                     [](EffectManager& m) -> CameraEffect* {
                                                       auto* f = m.Create<Fall>();
                                                       f->Mass = 1;
                                                       f->Strength = 20;
                                                       f->Damping = 2;
                                                       f->Force = 3;
                                                       f->ForceFrames = 2;
                                                       f->ImpactVelocity = 10;
                                                       // Far longer than the 90 frames, so a camera that
                                                       // holds still cannot be explained by the effect
                                                       // having run out.
                                                       f->Length = 5;
                                                       return f;
                                                     },
                                                     true},
                                           StillCase{"PausedStomp",
                                                     [](EffectManager& m) -> CameraEffect* {
                                                       auto* s = m.Create<Stomp>();
                                                       s->Mass = 1;
                                                       s->Distance = 0.5f;
                                                       s->Strength = 20;
                                                       s->Length = 5;
                                                       return s;
                                                     },
                                                     true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the rig's shipped effects ---

TEST(RigEffects, TheRigCarriesEveryKindWithSpringsThatMove) {
  engine::Runtime rt;
  // Capturing begins before the rig is created, so messages from its setup are covered by the
  // check at the end.
  testing_support::LogCapture log;
  engine::SceneObject* hero = rt.world().CreateObject("Hero");
  ASSERT_NE(engine::Instantiate(engine::Templates::Get("GameCamera")), nullptr);
  CameraManager::Instance()->SetCameraTarget(hero->transform());
  EffectManager* fx = EffectManager::Instance();
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->effects().size(), 8u) << "every effect placed on the rig registers once";
  // Goes through the seven kind values 0 to 6. Each must resolve to an effect that already has the
  // rig's camera.
  for (int kind = 0; kind <= 6; ++kind) {
    CameraEffect* e = fx->Create(static_cast<Game::Character::CameraEffects::Type>(kind));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetCamera(), CameraManager::Instance()->RigCamera.Get());
  }
  EXPECT_EQ(fx->effects().size(), 8u) << "Create finds the placed components";
  // A mass of 0 would leave these springs motionless, so the template has to supply one.
  EXPECT_GT(fx->Create<Fall>()->Mass, 0);
  EXPECT_GT(fx->Create<Stomp>()->Mass, 0);
  EXPECT_GT(fx->Create<ExplosionCFX>()->Mass, 0);

  // Every kind at once, and the camera stays sane.
  for (const auto& e : fx->effects()) e->Play();
  // Set after Play but before the first step, so every frame of the fall runs with this impact
  // speed.
  fx->Create<Fall>()->ImpactVelocity = 8;
  for (int i = 0; i < 120; ++i) {
    rt.Step();
    const Vector3 p = CameraManager::Instance()->RigCamera->transform()->position();
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "frame " << i;
  }
  // Looks at lines of every level, so a complaint about a spring's mass fails the test however it
  // was logged.
  for (auto& [level, line] : log.lines()) EXPECT_EQ(line.find("Mass"), std::string::npos) << line;
}

}  // namespace
