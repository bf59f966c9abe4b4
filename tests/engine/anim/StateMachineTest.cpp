/*
 * Runs animator controllers written as JSON through the state machine and checks states,
 * transitions, blending, layers, callbacks, clip events and error messages. A test usually builds
 * a controller with the fixture's Make, sets parameters, steps time and then asks the animator
 * where it is or looks at the bones. Requests and parameter changes take effect at the next
 * evaluation, so many tests evaluate one frame, or zero seconds, before they look. Callbacks and
 * clip events are written to one shared list, Calls(), which keeps their order relative to each
 * other.
 */
#include <algorithm>
#include <cmath>

#include "engine/reflect/Registry.h"
#include "tests/engine/anim/AnimFixture.h"
#include "tests/testing/CaseName.h"
#include "tests/testing/Testing.h"

namespace anim_test {
namespace {

// Records its calls; its label comes from the controller data.
class TestProbe : public engine::StateMachineBehaviour {
 public:
  // Filled from the "label" key of the controller data, which tells apart the probes on different
  // states.
  std::string label;
  void OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&, int) override {
    Calls().push_back("enter:" + label);
  }
  void OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo& s, int) override {
    Calls().push_back("update:" + label);
    lastTime = s.normalizedTime;
  }
  void OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&, int) override {
    Calls().push_back("exit:" + label);
  }
  // Called for the probe that sits on the layer itself, not on one of its states.
  void OnStateMachineEnter(engine::Animator&, int) override { Calls().push_back("machine:" + label); }
  static inline float lastTime = 0;
};

// Receives clip events by name.
class EventReceiver : public engine::Behaviour {
 public:
  // The three methods take no argument, a string and an int, which covers the kinds of event
  // argument used here. The argument is logged so that the tests can check it arrived.
  void Smash() { Calls().push_back("Smash"); }
  void AttackEnd(const std::string& s) { Calls().push_back("AttackEnd:" + s); }
  void Step(int foot) { Calls().push_back("Step:" + std::to_string(foot)); }
};

}  // namespace
}  // namespace anim_test

// Makes "label" readable from the behaviour's entry in the controller JSON.
ENGINE_REFLECT_AS(anim_test::TestProbe, engine::StateMachineBehaviour, "TestProbe") {
  t.Field("label", &anim_test::TestProbe::label);
}
// Registered as a plain Behaviour: clip events can reach it, but a state may not list it among its
// behaviours, which one of the error cases below relies on.
ENGINE_REFLECT_AS(anim_test::EventReceiver, engine::Behaviour, "TestEventReceiver") {
  t.Method("Smash", &anim_test::EventReceiver::Smash);
  t.Method("AttackEnd", &anim_test::EventReceiver::AttackEnd);
  t.Method("Step", &anim_test::EventReceiver::Step);
}

namespace anim_test {
namespace {

// Idle and Move swap around Forward 0.1 with a fade of 0.25 s; at exactly 0.1 neither Greater nor
// Less holds, so the state stays. Attack leaves by exit time alone, without a condition. Dead has
// no clip and is left when Mode is 2. Speed defaults to 1 because Move takes its playing speed
// from it.
const char* kLocomotion = R"({
  "parameters": [ { "name": "Forward", "type": "Float" }, { "name": "Attack", "type": "Trigger" },
                  { "name": "Die", "type": "Trigger" }, { "name": "Mode", "type": "Int" },
                  { "name": "Speed", "type": "Float", "default": 1 } ],
  "layers": [ { "name": "Base Layer", "defaultState": "Idle",
    "behaviours": [ { "type": "TestProbe", "label": "machine" } ],
    "anyState": [ { "to": "Dead", "conditions": [ { "parameter": "Die" } ], "duration": 0, "canTransitionToSelf": false } ],
    "states": [
      { "name": "Idle", "tag": "Ground", "clip": "anim/test/idle.json",
        "behaviours": [ { "type": "TestProbe", "label": "Idle" } ],
        "transitions": [
          { "to": "Move", "conditions": [ { "parameter": "Forward", "mode": "Greater", "threshold": 0.1 } ], "duration": 0.25 },
          { "to": "Attack", "conditions": [ { "parameter": "Attack" } ], "duration": 0 } ] },
      { "name": "Move", "tag": "Ground", "speedParameter": "Speed",
        "blendTree": { "type": "1D", "parameter": "Forward", "children": [
          { "clip": "anim/test/walk.json", "threshold": 0.5 }, { "clip": "anim/test/run.json", "threshold": 1 } ] },
        "transitions": [ { "to": "Idle", "conditions": [ { "parameter": "Forward", "mode": "Less", "threshold": 0.1 } ], "duration": 0.25 } ] },
      { "name": "Attack", "clip": "anim/test/attack.json", "behaviours": [ { "type": "TestProbe", "label": "Attack" } ],
        "transitions": [ { "to": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0 } ] },
      { "name": "Dead", "transitions": [ { "to": "Idle", "conditions": [ { "parameter": "Mode", "mode": "Equals", "threshold": 2 } ], "duration": 0 } ] }
    ] } ] })";

// Copies the log without the entries that start with prefix; rfind with position 0 matches at the
// start and nowhere else. The tests use it to drop the update calls, which come with every
// evaluation and would bury the order of the rest.
std::vector<std::string> Without(const char* prefix) {
  std::vector<std::string> out;
  for (auto& c : Calls())
    if (c.rfind(prefix, 0) != 0) out.push_back(c);
  return out;
}

using StateMachine = AnimatorFixture;

TEST_F(StateMachine, TransitionsFireOnTheirConditionsAndBlendForTheirDuration) {
  Make(kLocomotion);
  // The first evaluation enters the default state.
  animator->Evaluate(1 / 60.f);
  EXPECT_TRUE(InState("Idle"));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsTag("Ground"));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Base Layer.Idle"));

  animator->SetFloat("Forward", 0.05f);
  Step(0.5f);
  EXPECT_TRUE(InState("Idle")) << "below the threshold nothing fires";

  // A parameter can be set by hash as well as by name, and both reach the same value.
  animator->SetFloat(engine::Animator::StringToHash("Forward"), 0.6f);
  animator->Evaluate(1 / 60.f);
  ASSERT_TRUE(animator->IsInTransition(0));
  EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Move"));
  EXPECT_TRUE(InState("Idle")) << "the source stays current while the transition runs";
  // About 0.217 s into a fade of 0.25 s. The next step brings it to about 0.317 s and ends it.
  Step(0.2f);
  EXPECT_TRUE(animator->IsInTransition(0));
  Step(0.1f);
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_TRUE(InState("Move"));

  animator->SetFloat("Forward", 0.0f);
  // 0.3 s is long enough for the transition to start and its whole fade of 0.25 s to run.
  Step(0.3f);
  EXPECT_TRUE(InState("Idle"));
}

TEST_F(StateMachine, ExitTimeEndsAStateAfterItsLengthAndATriggerIsConsumedOnce) {
  Make(kLocomotion);
  animator->Evaluate(1 / 60.f);
  animator->SetTrigger("Attack");
  // The transition has duration 0, so Attack is already current after this one evaluation.
  animator->Evaluate(1 / 60.f);
  EXPECT_TRUE(InState("Attack"));
  Step(0.7f);
  EXPECT_TRUE(InState("Attack")) << "exit time 1 of a 0.8 s clip";
  // 0.85 s in all, past the clip's 0.8 s, so exit time 1 has been reached.
  Step(0.15f);
  EXPECT_TRUE(InState("Idle"));
  Step(1.0f);
  EXPECT_TRUE(InState("Idle")) << "the trigger went with the transition that used it";

  animator->SetTrigger("Attack");
  // Taken back before an evaluation could see it, so nothing fires.
  animator->ResetTrigger("Attack");
  Step(0.1f);
  EXPECT_TRUE(InState("Idle"));
}

TEST_F(StateMachine, AnyStateTransitionsWinAndIntegerConditionsCompare) {
  Make(kLocomotion);
  animator->SetFloat("Forward", 0.6f);
  Step(0.5f);
  ASSERT_TRUE(InState("Move"));
  animator->SetTrigger("Die");
  // Move has no transition to Dead of its own; the one on the layer's anyState fires from whatever
  // state is playing.
  animator->Evaluate(1 / 60.f);
  EXPECT_TRUE(InState("Dead"));
  animator->SetInteger("Mode", 1);
  Step(0.1f);
  EXPECT_TRUE(InState("Dead"));
  animator->SetInteger("Mode", 2);
  animator->Evaluate(1 / 60.f);
  EXPECT_TRUE(InState("Idle"));
  // Unlike a trigger, an integer keeps its value after the transition that tested it.
  EXPECT_EQ(animator->GetInteger("Mode"), 2);
}

TEST_F(StateMachine, BehavioursAndEventsAreCalledOncePerPassInOrder) {
  Make(kLocomotion);
  actor->AddComponent<EventReceiver>();
  animator->Evaluate(1 / 60.f);
  animator->SetTrigger("Attack");
  Step(1.0f);
  // At a switch the new state is entered before the old one is exited. AttackEnd comes after both,
  // so an event at the very end of a clip still arrives although its state was left in the same
  // evaluation.
  const std::vector<std::string> expected = {"machine:machine", "enter:Idle", "enter:Attack", "exit:Idle",
                                             "Smash",           "enter:Idle", "exit:Attack",  "AttackEnd:done"};
  EXPECT_EQ(Without("update:"), expected);
  // Updates: one per evaluation while the state plays, with its normalized time.
  const auto updates = std::count(Calls().begin(), Calls().end(), "update:Attack");
  // 0.8 s at 60 evaluations a second makes 48, give or take one at either end.
  EXPECT_GE(updates, 47);
  EXPECT_LE(updates, 49);
}

TEST_F(StateMachine, LoopingClipEventsFireOncePerLoopInTimeOrder) {
  Make(kLocomotion);
  actor->AddComponent<EventReceiver>();
  // Has to be above 0.1, or Move would go back to Idle. At 0.5 the walk clip has the full weight,
  // so the events come from it alone.
  animator->SetFloat("Forward", 0.5f);
  animator->Play("Move", 0, 0.0f);
  Step(2.0f);
  // No "enter:Idle" appears: Play was called before the first evaluation, so the default state was
  // not entered at all. The walk clip lasts 1 s, and 2 s give two passes with two events each.
  const std::vector<std::string> expected = {"machine:machine", "Step:0", "Step:1", "Step:0", "Step:1"};
  EXPECT_EQ(Without("update:"), expected);
  // A step longer than a loop still sends each event once.
  Calls().clear();
  // One and a half passes would cross the first event twice, yet it is sent once.
  animator->Evaluate(1.5f);
  EXPECT_EQ(Without("update:"), (std::vector<std::string>{"Step:0", "Step:1"}));
}

TEST_F(StateMachine, EventWithoutReceiverIsLoggedOnce) {
  Make(kLocomotion);
  testing_support::LogCapture log;
  // The console level quiets the console but not the capture, which still receives the warnings.
  // It is set back at the end because it applies to the whole process.
  engine::log::SetConsoleLevel(engine::log::Level::Error);
  animator->SetFloat("Forward", 0.5f);
  animator->Play("Move");
  // Three passes of the walk clip send six events that find no receiver, but one line is logged.
  Step(3.0f);
  int n = 0;
  for (auto& [level, line] : log.lines()) n += line.find("\"Step\"") != std::string::npos;
  EXPECT_EQ(n, 1);
  engine::log::SetConsoleLevel(engine::log::Level::Debug);
}

// The weights expected for the two clips at a value of Forward, and the state length that follows
// from them.
struct BlendCase {
  float forward;
  float walk, run;
  float length;
};
class Blend1D : public AnimatorFixture, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(Blend1D, WeightsFollowTheParameterBetweenThresholds) {
  const BlendCase c = GetParam();
  Make(kLocomotion);
  animator->SetFloat("Forward", c.forward);
  animator->Play("Move");
  // Carries out Play without moving time on, so the pose is read at time 0 of both clips.
  animator->Evaluate(0);
  std::vector<engine::AnimatorClipInfo> clips;
  animator->GetCurrentAnimatorClipInfo(0, clips);
  float walk = 0, run = 0;
  for (auto& ci : clips) (ci.clip->name == "Walk" ? walk : run) += ci.weight;
  EXPECT_NEAR(walk, c.walk, 1e-5f);
  EXPECT_NEAR(run, c.run, 1e-5f);
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).length, c.length, 1e-5f);
  // The pose is the weighted mix: walk holds the hips at 1 at time 0, run at 2.
  EXPECT_NEAR(hips->localPosition().y, 1 * c.walk + 2 * c.run, 1e-4f);
}
INSTANTIATE_TEST_SUITE_P(Thresholds, Blend1D,
                         ::testing::Values(BlendCase{0.2f, 1, 0, 1.0f}, BlendCase{0.5f, 1, 0, 1.0f},
                                           BlendCase{0.75f, 0.5f, 0.5f, 0.75f}, BlendCase{1.5f, 0, 1, 0.5f}),
                         [](const auto& info) { return testing_support::CaseName("forward", info.param.forward); });

const char* kDirections = R"({
  "parameters": [ { "name": "X", "type": "Float" }, { "name": "Y", "type": "Float" } ],
  "layers": [ { "name": "Base", "states": [ { "name": "Dir", "blendTree": { "type": "2D", "parameterX": "X", "parameterY": "Y",
    "children": [ { "clip": "anim/test/fwd.json", "position": [0, 1] }, { "clip": "anim/test/back.json", "position": [0, -1] },
                  { "clip": "anim/test/left.json", "position": [-1, 0] }, { "clip": "anim/test/right.json", "position": [1, 0] } ] } } ] } ] })";

// Each clip places the hips one unit along its own direction, so their position shows the weights
// directly. (0.5, 0.5) is half forward and half right. (0, -2) lies beyond the backward clip and
// gives that clip whole, not a doubled movement.
TEST_F(StateMachine, TwoDimensionalBlendWeighsTheNearestDirections) {
  Make(kDirections);
  struct Case {
    float x, y;
    engine::Vector3 hips;
  } cases[] = {{0, 1, {0, 0, 1}}, {1, 0, {1, 0, 0}}, {0.5f, 0.5f, {0.5f, 0, 0.5f}}, {0, -2, {0, 0, -1}}};
  for (auto& c : cases) {
    animator->SetFloat("X", c.x);
    animator->SetFloat("Y", c.y);
    animator->Evaluate(1 / 60.f);
    const engine::Vector3 p = hips->localPosition();
    EXPECT_NEAR(glm::length(p - c.hips), 0, 1e-4f) << c.x << "," << c.y;
  }
}

TEST_F(StateMachine, NegativeSpeedPlaysBackwardAndDampedFloatsSettle) {
  Make(kLocomotion);
  animator->SetFloat("Forward", 0.5f);
  animator->SetFloat("Speed", -1);
  animator->Play("Move", 0, 0.5f);
  // The state lasts 1 s at this value of Forward, so a quarter of a second backward takes it from
  // 0.5 to 0.25.
  Step(0.25f);
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-3f);

  float last = animator->GetFloat("Forward");
  bool overshoot = false;
  // Damping works on the parameter itself and needs no evaluation. The 60 calls cover 1 s, ten
  // times the damping time of 0.1 s. Any value below the target or above the previous one counts
  // as overshoot.
  for (int i = 0; i < 60; ++i) {
    animator->SetFloat("Forward", 0.0f, 0.1f, 1 / 60.f);
    const float v = animator->GetFloat("Forward");
    overshoot |= v < -1e-6f || v > last + 1e-6f;
    last = v;
  }
  EXPECT_FALSE(overshoot);
  EXPECT_NEAR(last, 0.0f, 1e-3f);
  animator->SetFloat("Forward", 1.0f, 0.1f, 1 / 60.f);
  EXPECT_GT(animator->GetFloat("Forward"), 0.0f);
  EXPECT_LT(animator->GetFloat("Forward"), 0.5f) << "one frame of damping moves only part of the way";
}

TEST_F(StateMachine, PlayAndCrossFadeByNameTakeEffectAtTheNextEvaluation) {
  Make(kLocomotion);
  animator->Evaluate(1 / 60.f);
  animator->Play("Attack", 0, 0.5f);
  // Play has only been queued so far, so the old state is still reported.
  EXPECT_TRUE(InState("Idle"));
  animator->Evaluate(0);
  EXPECT_TRUE(InState("Attack"));
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-6f);
  EXPECT_NEAR(animator->GetCurrentClipLength(0), 0.8f, 1e-6f);

  animator->CrossFadeInFixedTime("Dead", 0.5f);
  // This evaluation starts the requested fade and moves it on: 0.25 of 0.5 s is half. The 0.3 s
  // after it complete the fade.
  animator->Evaluate(0.25f);
  ASSERT_TRUE(animator->IsInTransition(0));
  EXPECT_NEAR(animator->GetAnimatorTransitionInfo(0).normalizedTime, 0.5f, 1e-4f);
  animator->Evaluate(0.3f);
  EXPECT_TRUE(InState("Dead"));

  testing_support::LogCapture log;
  // An unknown state name is reported by the call itself, without waiting for an evaluation.
  animator->Play("NoSuchState");
  EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "no state named \"NoSuchState\""));
}

TEST_F(StateMachine, UnknownParametersAreLoggedAndReadAsZero) {
  Make(kLocomotion);
  testing_support::LogCapture log;
  engine::log::SetConsoleLevel(engine::log::Level::Error);
  animator->SetFloat("Nope", 1);
  animator->SetBool("Forward", true);  // a float, not a bool
  EXPECT_FALSE(animator->GetBool("Forward"));
  EXPECT_EQ(animator->GetFloat("Nope"), 0);
  // Setting and reading count separately: two sets and two reads with a wrong name or type make
  // four warnings.
  EXPECT_EQ(log.Count(engine::log::Level::Warning), 4);
  EXPECT_TRUE(log.Contains("no parameter named \"Nope\""));
  animator->SetFloat("Nope", 2);
  EXPECT_EQ(log.Count(engine::log::Level::Warning), 4) << "each mistake is logged once, not every frame";
  engine::log::SetConsoleLevel(engine::log::Level::Debug);
}

const char* kTwoLayers = R"({
  "parameters": [],
  "layers": [ { "name": "Base", "states": [ { "name": "Idle", "clip": "anim/test/idle.json" } ] },
              { "name": "Upper", "weight": 0.5, "states": [ { "name": "Wave", "clip": "anim/test/wave.json" } ] } ] })";

// The wave clip puts the arm at x = 1 and the base leaves it at 0, so the arm's x equals the upper
// layer's weight. The weight set here replaces the 0.5 from the data.
TEST_F(StateMachine, UpperLayersBlendOverTheBaseByWeightOnTheirOwnBones) {
  Make(kTwoLayers);
  struct Case {
    float weight, armX;
  } cases[] = {{0.5f, 0.5f}, {0, 0}, {1, 1}};
  for (auto& c : cases) {
    animator->SetLayerWeight(1, c.weight);
    animator->Evaluate(1 / 60.f);
    EXPECT_NEAR(arm->localPosition().x, c.armX, 1e-5f) << c.weight;
    EXPECT_NEAR(hips->localPosition().y, 1, 1e-5f) << "the base layer's bones stay the base's";
  }
  EXPECT_EQ(animator->GetLayerIndex("Upper"), 1);
  // Setting a weight for layer 0 has no effect; it goes on reading 1.
  animator->SetLayerWeight(0, 0);
  EXPECT_EQ(animator->GetLayerWeight(0), 1) << "the base layer always plays fully";
}

TEST_F(StateMachine, OverrideControllerSwapsTheClipOfANamedSlot) {
  Make(kLocomotion);
  auto base = animator->runtimeAnimatorController();
  EXPECT_FALSE(base->isOverride());
  auto ov = std::make_shared<engine::AnimatorOverrideController>(base);
  // SetClip returns false and logs a warning for a name the base controller has no slot for, as
  // "Kick" shows below.
  EXPECT_TRUE(ov->SetClip("Attack", engine::AnimationClip::Load("anim/test/punch.json")));
  {
    testing_support::LogCapture log;
    EXPECT_FALSE(ov->SetClip("Kick", engine::AnimationClip::Load("anim/test/punch.json")));
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "Kick"));
  }
  animator->SetRuntimeAnimatorController(ov);
  EXPECT_TRUE(animator->runtimeAnimatorController()->isOverride());
  animator->Play("Attack", 0, 0.5f);
  animator->Evaluate(0);
  EXPECT_NEAR(animator->GetCurrentClipLength(0), 0.4f, 1e-6f);
  // 315 degrees is -45: half way through the punch, where the attack clip would stand at +45.
  EXPECT_NEAR(engine::math::EulerAngles(arm->localRotation()).y, 315, 1e-2f) << "the punch turns the arm the other way";
  EXPECT_EQ(ov->GetClip("Idle")->name, "Idle") << "other slots keep the base clips";
  // The override holds its own replacement, so the base controller, which others may share, still
  // has the original clip.
  EXPECT_EQ(base->Clip(base->controller().FindClipSlot("Attack"))->name, "Attack");
}

TEST_F(StateMachine, SwappingTheControllerRestartsWithDefaults) {
  Make(kLocomotion);
  animator->SetFloat("Forward", 0.6f);
  Step(0.5f);
  ASSERT_TRUE(InState("Move"));
  // Assigning the same controller again is enough to restart. Parameters go back to their defaults
  // at once, and the state follows at the next evaluation.
  animator->SetRuntimeAnimatorController(animator->runtimeAnimatorController());
  EXPECT_EQ(animator->GetFloat("Forward"), 0);
  animator->Evaluate(1 / 60.f);
  EXPECT_TRUE(InState("Idle"));
}

// source is the interruption setting of the transition from A to B; the other two are the states
// expected once a second transition has had its chance to cut in.
struct Interruption {
  const char* source;
  const char* current;
  const char* next;
};
class Interruptions : public AnimatorFixture, public ::testing::WithParamInterface<Interruption> {};

TEST_P(Interruptions, PickWhichTransitionsMayCutIn) {
  const Interruption c = GetParam();
  Make(std::string(R"({ "parameters": [ { "name": "Go", "type": "Bool" }, { "name": "Alt", "type": "Bool" } ],
    "layers": [ { "name": "Base", "states": [
      { "name": "A", "clip": "anim/test/idle.json", "transitions": [
        { "to": "B", "conditions": [ { "parameter": "Go" } ], "duration": 1, "interruption": ")") +
       c.source + R"(" },
        { "to": "C", "conditions": [ { "parameter": "Alt" } ], "duration": 1 } ] },
      { "name": "B", "clip": "anim/test/walk.json", "transitions": [ { "to": "C", "conditions": [ { "parameter": "Alt" } ], "duration": 1 } ] },
      { "name": "C", "clip": "anim/test/run.json" } ] } ] })");
  animator->SetBool("Go", true);
  // Half of the 1 s fade from A to B. Alt then opens a way to C from both A and B, so the setting
  // alone decides which is taken.
  Step(0.5f);
  ASSERT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("B"));
  animator->SetBool("Alt", true);
  animator->Evaluate(1 / 60.f);
  EXPECT_TRUE(InState(c.current));
  EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName(c.next));
}
// "Source" takes A's own transition and keeps A current. "Destination" takes B's, so B becomes
// current. With the combined settings both are possible, and the one named first wins.
INSTANTIATE_TEST_SUITE_P(Sources, Interruptions,
                         ::testing::Values(Interruption{"None", "A", "B"}, Interruption{"Source", "A", "C"},
                                           Interruption{"Destination", "B", "C"},
                                           Interruption{"SourceThenDestination", "A", "C"},
                                           Interruption{"DestinationThenSource", "B", "C"}),
                         [](const auto& info) { return testing_support::CaseName(info.param.source); });

TEST_F(StateMachine, AMissingControllerIsLoggedAndTheAnimatorStaysStill) {
  testing_support::LogCapture log;
  engine::log::SetConsoleLevel(engine::log::Level::Debug);
  auto* o = world.CreateObject("Broken");
  // Inactive until the path is set, because the controller is loaded when the object is activated,
  // and the error is logged then.
  o->SetActive(false);
  auto* a = o->AddComponent<engine::Animator>();
  a->controller.path = "anim/test/no_such_controller.json";
  o->SetActive(true);
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "anim/test/no_such_controller.json"));
  EXPECT_FALSE(a->hasController());
  // An animator without a controller can still be evaluated and asked about its state.
  a->Evaluate(1 / 60.f);
  EXPECT_FALSE(a->IsInTransition(0));
}

TEST_F(StateMachine, ReenablingRestartsAtDefaultsButKeepsStateWhenAsked) {
  Make(kLocomotion);
  animator->SetFloat("Forward", 0.6f);
  Step(0.5f);
  ASSERT_TRUE(InState("Move"));
  actor->SetActive(false);
  actor->SetActive(true);
  // Disabling threw the state away, so this evaluation enters the default state again with default
  // parameters.
  animator->Evaluate(1 / 60.f);
  EXPECT_TRUE(InState("Idle"));
  EXPECT_EQ(animator->GetFloat("Forward"), 0);

  // Has to be set before the object is disabled, because that is when the state would be dropped.
  animator->keepAnimatorStateOnDisable = true;
  animator->SetFloat("Forward", 0.6f);
  Step(0.5f);
  actor->SetActive(false);
  actor->SetActive(true);
  animator->Evaluate(1 / 60.f);
  EXPECT_TRUE(InState("Move"));
}

// Here json is a whole controller document, and message is the part of the error that tells what
// is wrong with it.
struct BadController {
  const char* json;
  const char* message;
};
class ControllerErrors : public ::testing::TestWithParam<BadController> {};

// The error has to name the controller file as well as the mistake, even when the fault is a clip
// file that cannot be found.
TEST_P(ControllerErrors, NameWhatIsWrong) {
  const BadController c = GetParam();
  try {
    engine::AnimatorController::FromJson(engine::Json::parse(c.json), "anim/broken.json");
    FAIL() << "accepted " << c.json;
  } catch (const engine::reflect::DataError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("anim/broken.json"), std::string::npos) << what;
    EXPECT_NE(what.find(c.message), std::string::npos) << what;
  }
}
// The test names are made from the messages, so two cases must not share one. The spelling
// "speeed" is deliberate.
INSTANTIATE_TEST_SUITE_P(
    Data, ControllerErrors,
    ::testing::Values(
        BadController{R"({"layers": []})", "needs \"layers\""},
        BadController{
            R"({"layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "B", "hasExitTime": true}]}]}]})",
            "no state named \"B\""},
        BadController{
            R"({"layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "P"}]}]}]}]})",
            "no parameter named \"P\""},
        BadController{
            R"({"parameters": [{"name": "F", "type": "Float"}], "layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "F", "mode": "If"}]}]}]}]})",
            "does not suit"},
        BadController{
            R"({"layers": [{"name": "L", "states": [{"name": "A", "behaviours": [{"type": "NoSuchBehaviour"}]}]}]})",
            "NoSuchBehaviour"},
        BadController{
            R"({"layers": [{"name": "L", "states": [{"name": "A", "behaviours": [{"type": "TestEventReceiver"}]}]}]})",
            "not a state behaviour"},
        BadController{R"({"layers": [{"name": "L", "states": [{"name": "A", "clip": "anim/test/missing.json"}]}]})",
                      "anim/test/missing.json"},
        BadController{R"({"layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "A"}]}]}]})",
                      "needs at least one condition"},
        BadController{R"({"layers": [{"name": "L", "states": [{"name": "A", "speeed": 2}]}]})", "speeed"}),
    [](const auto& info) { return testing_support::CaseName(info.param.message); });

}  // namespace
}  // namespace anim_test
