/*
 * Checks that the movement stored in clips reaches the object: applied to its transform, handed to
 * a move handler, or turned into a rigid body's velocity. Some tests step a lone animator through
 * the fixture, others run a whole Runtime so that the update modes and physics take part. The walk
 * clip covers 1.5 m in a second, so distances come out as 1.5 times speed times seconds. Time
 * scale and console level are shared by the whole process, so a test that changes one sets it
 * again before it ends.
 */
#include <stdexcept>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Clip.h"
#include "engine/log/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "tests/engine/anim/AnimFixture.h"

namespace anim_test {
namespace {

// The transition has duration 0, so the evaluation that sees the Turn flag switches clips whole,
// with no blended motion in between.
const char* kWalker = R"({
  "parameters": [ { "name": "Turn", "type": "Bool" } ],
  "layers": [ { "name": "Base", "states": [
    { "name": "Walk", "clip": "anim/test/walk.json",
      "transitions": [ { "to": "Turn", "conditions": [ { "parameter": "Turn" } ], "duration": 0 } ] },
    { "name": "Turn", "clip": "anim/test/turn.json" } ] } ] })";

// Takes the motion itself, as a body-driving controller does.
class MoveHandler : public engine::Behaviour, public engine::IAnimatorMoveHandler {
 public:
  // Sum of the per-frame movements. The handler does not pass them on to the transform, so the two
  // can be compared.
  engine::Vector3 total{0, 0, 0};
  int calls = 0;
  void OnAnimatorMove() override {
    total += GetComponent<engine::Animator>()->deltaPosition();
    ++calls;
  }
};

using RootMotion = AnimatorFixture;

TEST_F(RootMotion, WalkingMovesTheObjectByTheClipsDistanceAcrossLoops) {
  Make(kWalker);
  animator->applyRootMotion = true;
  actor->transform()->SetRotation(engine::math::Euler(0, 90, 0));  // facing +x
  // Two seconds take the clip past its end, so the movement must carry on across the loop: 2 * 1.5
  // = 3 m. The object's rotation turns the clip's z into world x.
  Step(2.0f);
  const engine::Vector3 p = actor->transform()->position();
  EXPECT_NEAR(p.x, 3.0f, 1e-3f);
  EXPECT_NEAR(p.z, 0.0f, 1e-3f);
  EXPECT_NEAR(animator->velocity().x, 1.5f, 1e-3f);

  animator->speed = 2;
  // One more second at double speed adds 3 m to the 3 already walked.
  Step(1.0f);
  EXPECT_NEAR(actor->transform()->position().x, 6.0f, 2e-3f) << "twice the speed, twice the distance";
}

TEST_F(RootMotion, TurningMotionComposesInTheStartFrame) {
  Make(kWalker);
  animator->applyRootMotion = true;
  animator->SetBool("Turn", true);
  // Takes the transition without passing time, so the whole second that follows belongs to the
  // turn clip.
  animator->Evaluate(0);
  Step(1.0f);
  const engine::Vector3 p = actor->transform()->position();
  // The object ends turned by 90 degrees yet has moved straight along its starting z. Turning each
  // movement by the rotation reached so far would bend the path toward x.
  EXPECT_NEAR(p.z, 1.0f, 1e-3f);
  EXPECT_NEAR(p.x, 0.0f, 1e-3f);
  EXPECT_NEAR(engine::math::EulerAngles(actor->transform()->rotation()).y, 90.0f, 0.05f);
}

TEST_F(RootMotion, AMoveHandlerTakesTheMotionInsteadOfTheTransform) {
  Make(kWalker);
  animator->applyRootMotion = true;
  auto* handler = actor->AddComponent<MoveHandler>();
  Step(1.0f);
  // One call per frame of 1/60 s.
  EXPECT_EQ(handler->calls, 60);
  EXPECT_NEAR(handler->total.z, 1.5f, 1e-3f);
  EXPECT_NEAR(glm::length(actor->transform()->position()), 0, 1e-6f);

  handler->SetEnabled(false);
  // The transform gets the 1.5 m of this second alone; what the handler took before is not made up
  // for.
  Step(1.0f);
  EXPECT_NEAR(actor->transform()->position().z, 1.5f, 1e-3f) << "a disabled handler hands the motion back";
}

// A looping clip moving its root 1 m along z each pass: whole passes add up
// forward and backward, and a clip far too short for the step walks at most
// a thousand of them instead of hanging the frame.
TEST(ClipRootMotion, PassesAddUpAndAreBounded) {
  engine::AnimationClip clip;
  clip.loop = true;
  clip.length = 2;
  clip.rootPosition.times = {0, 2};
  clip.rootPosition.values = {{0, 0, 0}, {0, 0, 1}};
  // from and to count passes of the clip, not seconds. The clip is 2 s long and moves 1 m a pass,
  // so 0.5 to 2.0 is one and a half passes and gives 1.5 m. Swapped ends give the same distance
  // with a minus sign, and -0.5 to 0.5 crosses the start of the clip.
  const struct {
    double from, to, z;
  } cases[] = {{0, 1, 1},         {0.5, 2.0, 1.5},  {0.25, 3.75, 3.5}, {1.0, 1.5, 0.5},  {2.0, 0.5, -1.5},
               {1.5, 1.0, -0.5}, {3.75, 0.25, -3.5}, {0.7, 0.2, -0.5},  {-0.5, 0.5, 1.0}};
  for (const auto& c : cases)
    EXPECT_NEAR(clip.RootMotion(c.from, c.to).position.z, c.z, 1e-5) << c.from << " to " << c.to;

  clip.length = 1e-7f;
  clip.rootPosition.times = {0, 1e-7f};
  // The span is 1e12 passes of 1 m, so a result of about 1001 m shows the bound at work. The way
  // back is bounded alike.
  EXPECT_NEAR(clip.RootMotion(0, 1e12).position.z, 1001, 1e-2);
  EXPECT_NEAR(clip.RootMotion(1e12, 0).position.z, -1001, 1e-2);
}

// The Runtime comes first because the walkers are made in the world it runs.
TEST(AnimatorService, UpdateModesPickTheirClock) {
  engine::Runtime rt;
  engine::World& w = engine::World::Get();
  auto make = [&](engine::AnimatorUpdateMode mode) {
    auto* o = w.CreateObject("Walker");
    auto* a = o->AddComponent<engine::Animator>();
    a->updateMode = mode;
    a->applyRootMotion = true;
    a->SetRuntimeAnimatorController(std::make_shared<engine::PlainController>(
        engine::AnimatorController::FromJson(engine::Json::parse(kWalker), "fixture")));
    return o->transform();
  };
  engine::Transform* normal = make(engine::AnimatorUpdateMode::Normal);
  engine::Transform* physics = make(engine::AnimatorUpdateMode::AnimatePhysics);
  engine::Transform* unscaled = make(engine::AnimatorUpdateMode::UnscaledTime);

  // At scale 0 the frames still come but scaled time stands still, so only the walker on unscaled
  // time covers its 1.5 m in 60 frames.
  engine::Time::SetTimeScale(0);
  rt.StepFrames(60);
  EXPECT_NEAR(normal->position().z, 0, 1e-6f);
  EXPECT_NEAR(physics->position().z, 0, 1e-6f) << "no fixed steps while paused";
  EXPECT_NEAR(unscaled->position().z, 1.5f, 0.01f);

  engine::Time::SetTimeScale(1);
  rt.StepSeconds(1.0f);
  // The tolerance of 0.03 m leaves room for one frame more or less, which is 0.025 m at this
  // speed.
  EXPECT_NEAR(normal->position().z, 1.5f, 0.03f);
  EXPECT_NEAR(physics->position().z, 1.5f, 0.03f);
  EXPECT_EQ(engine::anim::AnimationSystem::liveAnimatorCount(), 3);
  // An inactive object's animator leaves the live count at once, with no frame in between.
  normal->gameObject()->SetActive(false);
  EXPECT_EQ(engine::anim::AnimationSystem::liveAnimatorCount(), 2);
}

}  // namespace
}  // namespace anim_test

namespace anim_test {
namespace {

// A receiver that throws: the error is logged and the animator keeps running.
class ThrowingReceiver : public engine::Behaviour {
 public:
  // Raised before the throw, so calls that end in an exception are counted as well.
  int steps = 0;
  void Step(int) {
    ++steps;
    throw std::runtime_error("boom");
  }
};

}  // namespace
}  // namespace anim_test

// Clip events find their receiver by method name, so "Step" has to match the event in the walk
// clip.
ENGINE_REFLECT_AS(anim_test::ThrowingReceiver, engine::Behaviour, "TestThrowingReceiver") {
  t.Method("Step", &anim_test::ThrowingReceiver::Step);
}

namespace anim_test {
namespace {

TEST_F(RootMotion, AnimatorFromDataLoadsItsAssetsAndSurvivesAThrowingReceiver) {
  auto* o = world.CreateObject("FromData");
  // The object stays inactive while its fields are read, so the animator wakes up with its asset
  // paths already filled in.
  o->SetActive(false);
  engine::reflect::ReadContext ctx;
  ctx.file = "templates/Walker.json";
  engine::Component* c = engine::reflect::Registry::Add(o, "Animator", ctx);
  engine::reflect::Registry::ReadFields(
      c,
      engine::Json::parse(R"({"controller": {"$asset": "anim/greybox.json"}, "avatar": {"$asset": "anim/humanoid.json"},
                                 "applyRootMotion": true, "updateMode": "AnimatePhysics", "speed": 1.5})"),
      ctx);
  o->AddComponent<ThrowingReceiver>();
  o->SetActive(true);
  auto* a = o->GetComponent<engine::Animator>();
  ASSERT_TRUE(a->hasController());
  EXPECT_TRUE(a->isHuman());
  EXPECT_EQ(a->updateMode, engine::AnimatorUpdateMode::AnimatePhysics);
  EXPECT_EQ(a->layerCount(), 2);

  // Step drives the fixture's animator pointer, so it is aimed at this one. The controller is
  // swapped for one whose walk clip has a known distance and sends Step events.
  animator = a;
  a->SetRuntimeAnimatorController(std::make_shared<engine::PlainController>(
      engine::AnimatorController::FromJson(engine::Json::parse(kWalker), "fixture")));
  engine::log::SetConsoleLevel(engine::log::Level::Error);
  Step(1.0f);
  // At speed 1.5 one second covers one and a half passes of the clip. It sends two Step events a
  // pass, which makes three.
  EXPECT_EQ(o->GetComponent<ThrowingReceiver>()->steps, 3) << "events keep coming after a receiver threw";
  EXPECT_NEAR(o->transform()->position().z, 2.25f, 2e-3f) << "and the animator keeps moving at 1.5 times the clip";
  engine::log::SetConsoleLevel(engine::log::Level::Debug);
}

}  // namespace
}  // namespace anim_test


namespace anim_test {
namespace {

// The hero's way: root motion becomes the body's velocity, and physics moves it.
class BodyDriver : public engine::Behaviour, public engine::IAnimatorMoveHandler {
 public:
  // Dividing the frame's movement by its time gives the velocity that covers the same distance.
  // Without the check a frame of no length would divide by zero.
  void OnAnimatorMove() override {
    auto* a = GetComponent<engine::Animator>();
    if (engine::Time::deltaTime() > 0)
      GetComponent<engine::Rigidbody>()->SetVelocity(a->deltaPosition() / engine::Time::deltaTime());
  }
};

TEST(RootMotionBody, WalkingInFixedStepsMovesARigidBodyByTheClipsDistance) {
  engine::Runtime rt;
  auto* o = engine::World::Get().CreateObject("Walker");
  auto* body = o->AddComponent<engine::Rigidbody>();
  // With gravity off, the velocity set by the driver is what moves the body.
  body->useGravity = false;
  auto* a = o->AddComponent<engine::Animator>();
  a->updateMode = engine::AnimatorUpdateMode::AnimatePhysics;
  a->SetRuntimeAnimatorController(std::make_shared<engine::PlainController>(
      engine::AnimatorController::FromJson(engine::Json::parse(kWalker), "fixture")));
  o->AddComponent<BodyDriver>();
  rt.StepSeconds(2.0f);
  // 2 s at 1.5 m a second. The position is read from the body, so the distance has gone through
  // physics.
  EXPECT_NEAR(body->position().z, 3.0f, 0.05f);
  EXPECT_NEAR(body->position().x, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace anim_test
