// The wall climb: its sensors, the climb to the top and the jump off the wall.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/routine/Routine.h"
#include "hero/ClimbingSensors.h"
#include "hero/Tweener.h"
#include "tests/hero/HeroFixture.h"

namespace hero_test {
namespace {

// One step of a scenario. The wall is switched, the game runs on for that many seconds, and only
// then are the sensors asked, so what they report belongs to the new state of the wall.
struct Check {
  bool wallThere;
  float after;  // seconds since the previous check
  bool reads;   // what the sensors report
};

// All the checks of a case run on one sensors component, so misses counted in an early check still
// weigh on later ones. The name becomes part of the test's name, where gtest wants letters and
// digits.
struct SensorCase {
  const char* name;
  int allowance;
  std::vector<Check> checks;
};

// HeroFixture is already a gtest fixture, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class SensorTolerance : public HeroFixture, public ::testing::WithParamInterface<SensorCase> {};

TEST_P(SensorTolerance, MissedRaysAreForgivenAFewTimesInAll) {
  const SensorCase& c = GetParam();
  // The wall stands from y 0 to 3 with its near face at z 0.8, in front of both sensor points at
  // heights 1.6 and 0.5.
  engine::SceneObject* wall = Box("Wall", Vector3(0, 1.5f, 0.9f), Vector3(4, 3, 0.2f));
  engine::SceneObject* o = rt.world().CreateObject("Sensors");
  auto* sensors = o->AddComponent<ClimbingSensors>();
  for (const char* name : {"Top", "Bottom"}) {
    engine::SceneObject* p = rt.world().CreateObject(name, o->transform());
    // The first letter of the name picks both the height here and the field below, so the two
    // names must keep different initials.
    p->transform()->SetLocalPosition(Vector3(0, name[0] == 'T' ? 1.6f : 0.5f, 0));
    (name[0] == 'T' ? sensors->TopPoint : sensors->BottomPoint) = p;
  }
  sensors->HookLayerMask = engine::AllLayers;
  sensors->maxNoWallTick = c.allowance;
  for (size_t i = 0; i < c.checks.size(); ++i) {
    const Check& k = c.checks[i];
    // Switched before the step, so that the step runs with the wall already there or gone.
    wall->SetActive(k.wallThere);
    rt.Step(k.after);
    bool hasWall = false, toTop = false;
    // The second result is required by the call but is not part of this table.
    sensors->CheckWall(hasWall, toTop);
    EXPECT_EQ(hasWall, k.reads) << "check " << i;
  }
}

constexpr float Step = 0.02f;
// With an allowance of 3, misses one to three still read as wall and the fourth does not. In the
// second case a hit comes after two misses: the next miss is forgiven as the third, the one after
// is not, so a hit does not refill the allowance. In the last case a gap of 0.6 s makes even the
// first miss count.
INSTANTIATE_TEST_SUITE_P(Table, SensorTolerance,
                         ::testing::Values(SensorCase{"MissesWithinTheAllowanceStillReadAsWall",
                                                      3,
                                                      {{true, Step, true},
                                                       {false, Step, true},
                                                       {false, Step, true},
                                                       {false, Step, true},
                                                       {false, Step, false},
                                                       {false, Step, false}}},
                                           SensorCase{"TheAllowanceIsSharedAcrossGapsUntilItRunsOut",
                                                      3,
                                                      {{true, Step, true},
                                                       {false, Step, true},
                                                       {false, Step, true},
                                                       {true, Step, true},
                                                       {false, Step, true},
                                                       {false, Step, false}}},
                                           SensorCase{"ChecksMoreThanHalfASecondApartForgiveNothing",
                                                      3,
                                                      {{true, Step, true}, {false, 0.6f, false}}}),
                         [](const auto& info) { return std::string(info.param.name); });

using Climb = HeroFixture;

TEST_F(Climb, ClimbsAWallAndSlidesOverTheTopWithOneTween) {
  FlatGround();
  Box("Wall", Vector3(0, 1.5f, 1.0f), Vector3(4, 3, 1));
  SpawnHero(Vector3(0));
  // The stick stays forward for the whole test; the same input walks him to the wall and carries
  // him over its top.
  Stick(Vector3(0, 0, 1));
  Seconds(0.3f);
  driver->command.jump = true;
  bool climbed = false;
  int mostTweens = 0, tweensStarted = 0;
  bool wasTweening = false;
  for (int i = 0; i < 400; ++i) {
    Steps(1);
    // Latched, because the climb is over by the time the loop ends.
    climbed = climbed || controller->IsWallClimbing();
    mostTweens = std::max(mostTweens, Tweener::Instance()->Count());
    // Counts changes from idle to tweening, not steps spent tweening. A slide that was begun anew
    // after a pause would give 2.
    if (controller->Tweening() && !wasTweening) ++tweensStarted;
    wasTweening = controller->Tweening();
    // Without the climbed condition the loop could stop while he is still on the ground in front
    // of the wall.
    if (climbed && controller->AnimOnGround() && !controller->Tweening()) break;
  }
  EXPECT_TRUE(climbed);
  EXPECT_EQ(tweensStarted, 1) << "the top edge starts one slide, not one per step";
  EXPECT_EQ(mostTweens, 1);
  Seconds(0.3f);
  // The box is centred at 1.5 and 3 high, so its top is at 3. Its near face is at z 0.5, which the
  // next check must find behind him.
  EXPECT_NEAR(Position().y, 3.0f, 0.15f) << "standing on the top";
  EXPECT_GT(Position().z, 0.5f);
  EXPECT_EQ(controller->CurAnimState(), AnimState::Move);
  EXPECT_FALSE(controller->HasWall());
}

TEST_F(Climb, NoJumpOffTheWallBeforeTouchingIt) {
  FlatGround();
  Box("Wall", Vector3(0, 5, 1.3f), Vector3(4, 10, 1));
  SpawnHero(Vector3(0, 3, 0));
  // Hold off the wall: the rays reach it, the body does not.
  controller->climbingForwardSpeed = 0;
  // He starts in the air at height 3 with the near face of the wall at z 0.8, so the climb begins
  // without a jump from the ground.
  Steps(3);
  ASSERT_TRUE(controller->IsWallClimbing());
  // A zero normal stands for no contact yet. Both asserts are the precondition of the ignored jump
  // below.
  ASSERT_EQ(engine::math::SqrMagnitude(controller->WallNormal()), 0);
  auto* sensors = hero->GetComponentInChildren<ClimbingSensors>();
  driver->command.jump = true;
  Steps(1);
  EXPECT_TRUE(controller->IsWallClimbing()) << "no wall normal yet: the jump is ignored";
  EXPECT_FALSE(sensors->Disabled());

  // Forward speed brings the body to the wall. The loop ends at the first contact, or after 60
  // steps if there is none, and then the asserts fail instead of the test hanging.
  controller->climbingForwardSpeed = 3;
  for (int i = 0; i < 60 && engine::math::SqrMagnitude(controller->WallNormal()) == 0; ++i) Steps(1);
  ASSERT_TRUE(controller->IsWallClimbing());
  // The near face looks along negative z, so a full contact gives a normal close to (0, 0, -1).
  ASSERT_LT(controller->WallNormal().z, -0.9f) << "pressed against the wall";
  driver->command.jump = true;
  Steps(1);
  EXPECT_EQ(controller->CurAnimState(), AnimState::Move);
  EXPECT_TRUE(sensors->Disabled()) << "so he does not stick again at once";
  EXPECT_LT(body->velocity().z, -3.0f) << "pushed away from the wall";
  Seconds(1.1f);
  EXPECT_FALSE(sensors->Disabled());
}

TEST_F(Climb, DestroyedObjectsLoseTheirTweensAndScheduledCalls) {
  engine::SceneObject* box = rt.world().CreateObject("Box");
  bool finished = false;
  // The callback holds a reference to the local flag, which outlives the tween here because the
  // test waits past its end.
  Tweener::Instance()->MoveTo(box->transform(), Vector3(0, 5, 0), 0.5f, [&] { finished = true; });
  Seconds(0.1f);
  engine::World::Destroy(box);
  // 0.1 s and 0.6 s together pass the tween's 0.5 s, so a tween that had survived its object would
  // have finished by now.
  Seconds(0.6f);
  EXPECT_FALSE(finished);
  EXPECT_EQ(Tweener::Instance()->Count(), 0);

  engine::SceneObject* holder = rt.world().CreateObject("Sensors");
  auto* sensors = holder->AddComponent<ClimbingSensors>();
  sensors->DisableSensorsForJumpOffTheWall();
  // Proves that a call is pending; otherwise the wait below would pass without testing anything.
  ASSERT_TRUE(engine::IsInvoking(sensors, "EnableSensors"));
  engine::World::Destroy(holder);
  Seconds(1.5f);  // the re-enable falls due with its owner gone
  // There is no value to compare: the test passes by getting here without a crash.
  SUCCEED();
}

}  // namespace
}  // namespace hero_test
