/*
 * Drives a camera event by calling its enter and exit handlers directly and checks what it does to
 * two separate configurations, one on foot and one for the car. SetUp makes the on-foot mode
 * current and prepares an event that sets "Distance" from 3 to 8 and restores it on exit; each
 * test then alters just the fields it is about. The main rule under test is that a change and its
 * undo belong to the configuration that was current on entry, even when the camera mode changes
 * meanwhile. The event also remembers which collider holds it, and this decides whose exit counts.
 */
#include <string>

#include "RigFixture.h"
#include "camera/Events/CameraEvent.h"
#include "engine/physics/Collider.h"

namespace {

using namespace camera_test;
using namespace Game::Character::Config;
using engine::Vector2;
using Game::Character::Events::CameraEvent;
using Game::Character::Events::CameraTrigger;
using Game::Character::Events::EventType;

// Two configuration modes holding one value of every kind; the on-foot and the
// car rig each get their own copy.
class EventTestConfig : public Config {
 public:
  const char* ClassName() const override { return "EventTestConfig"; }

 protected:
  void BuildDefaults() override {
    // Both modes get the same values, so switching between them shows in the mode name and not in
    // the numbers.
    for (const char* name : {"Default", "Aim"}) {
      ParamSet& m = Mode(name);
      m.Put("Distance", std::make_unique<RangeParam>(3, 0, 10));
      m.Put("Offset", std::make_unique<Vector3Param>(Vector3(0, 1, 0)));
      m.Put("Dead", std::make_unique<Vector2Param>(Vector2(1, 1)));
      m.Put("Collision", std::make_unique<BoolParam>(true));
      m.Put("Tag", std::make_unique<StringParam>("street"));
      m.Put("Algorithm", std::make_unique<SelectionParam>(0, std::vector<std::string>{"Simple", "Spherical"}));
    }
  }
};

// Leaves the camera alone. The type is a field so that one class can serve as both the on-foot and
// the car mode.
class StillMode : public CameraMode {
 public:
  using Kind = Game::Character::Modes::Type;
  Kind kind = Kind::ThirdPerson;
  Kind Type() const override { return kind; }
};

class CameraEventTest : public RigFixture {
 protected:
  void SetUp() override {
    RigFixture::SetUp();
    onFoot = AddConfiguredMode("OnFoot", Type::ThirdPerson);
    car = AddConfiguredMode("Car", Type::ThirdPersonVehicle);
    // Both modes must exist with their types set by now; the manager starts on the on-foot one,
    // which makes its configuration the current one.
    manager = MakeManager(onFoot);
    footConfig = onFoot->GetComponent<Config>();
    carConfig = car->GetComponent<Config>();
    hero = Marked("Hero");
    ev = rt.world().CreateObject("Event")->AddComponent<CameraEvent>();
    ev->Type = EventType::ConfigParam;
    ev->StringParam0 = "Distance";
    ev->ConfigParamValueType = ConfigValue::Range;
    ev->ConfigParamFloat = 8;
    ev->RestoreOnExit = true;
    Frames(1);
  }
  StillMode* AddConfiguredMode(const std::string& name, Type kind) {
    engine::SceneObject* o = rt.world().CreateObject(name, root->transform());
    o->AddComponent<EventTestConfig>();
    StillMode* m = o->AddComponent<StillMode>();
    // The default is ThirdPerson, so without this the car would share the on-foot type, and the
    // manager refuses two modes of one type.
    m->kind = kind;
    return m;
  }
  // The CameraTrigger component is what lets an object take hold of the event; a plain collider
  // without it does not. The collider is returned because the trigger handlers take one.
  engine::Collider* Marked(const std::string& name) {
    engine::SceneObject* o = rt.world().CreateObject(name);
    o->AddComponent<CameraTrigger>();
    return o->AddComponent<engine::SphereCollider>();
  }
  float FootDistance() const { return footConfig->GetFloat("Default", "Distance"); }
  float CarDistance() const { return carConfig->GetFloat("Default", "Distance"); }

  StillMode *onFoot = nullptr, *car = nullptr;
  CameraManager* manager = nullptr;
  Config *footConfig = nullptr, *carConfig = nullptr;
  engine::Collider* hero = nullptr;
  CameraEvent* ev = nullptr;
};

// Getting into a car inside the volume: the value and its restore stay with
// the configuration that was current on entry, for every kind of value.
struct KindCase {
  std::string name;
  ConfigValue kind;
  // Must name an entry of the configuration table that has the kind given above it.
  std::string key;
  bool smooth;
};

class ModeChangeInsideEvent : public CameraEventTest, public ::testing::WithParamInterface<KindCase> {
 protected:
  // Serialised text lets one comparison serve every kind of value. The key has to exist in
  // "Default", since the result of the lookup is used directly.
  std::string Snapshot(Config* c) const {
    const ParamSet* set = c->FindMode("Default");
    return set->Find(GetParam().key)->Serialize().dump();
  }
};

TEST_P(ModeChangeInsideEvent, RestoresTheConfigurationChangedOnEntryAndLeavesTheCarsAlone) {
  const KindCase& k = GetParam();
  ev->StringParam0 = k.key;
  ev->ConfigParamValueType = k.kind;
  ev->ConfigParamBool = false;
  ev->ConfigParamFloat = 8;
  ev->ConfigParamVector2 = Vector2(4, 5);
  ev->ConfigParamVector3 = Vector3(0, 2, -1);
  // One field serves two kinds: for a selection it must be one of the listed options, for a string
  // it is the new text. Like the other values set here it differs from the table, so a change is
  // always visible.
  ev->StringParam1 = k.kind == ConfigValue::Selection ? "Spherical" : "tunnel";
  ev->SmoothFloatParams = k.smooth;
  ev->SmoothTimeout = 0.5f;
  const std::string before = Snapshot(footConfig), carBefore = Snapshot(carConfig);

  ev->OnTriggerEnter(hero);
  // Ten frames are about 0.17 s of the 0.5 s tween, so a smoothed change is still running when the
  // mode switches.
  Frames(10);
  ASSERT_NE(manager->TrySetMode(Type::ThirdPersonVehicle), nullptr);
  Frames(40);  // any tween finishes in the other mode
  const std::string changed = Snapshot(footConfig);
  EXPECT_NE(changed, before) << "the entry changed the on-foot table";
  EXPECT_EQ(Snapshot(carConfig), carBefore) << "a running tween writes where it started";

  ev->OnTriggerExit(hero);
  // Long enough for a restore that is itself smoothed over 0.5 s, which takes 30 frames.
  Frames(40);
  EXPECT_EQ(Snapshot(footConfig), before) << "the on-foot table is restored although the car is current";
  EXPECT_EQ(Snapshot(carConfig), carBefore);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ModeChangeInsideEvent,
                         ::testing::Values(KindCase{"Range", ConfigValue::Range, "Distance", false},
                                           KindCase{"RangeTweened", ConfigValue::Range, "Distance", true},
                                           KindCase{"Vector3Tweened", ConfigValue::Vector3, "Offset", true},
                                           KindCase{"Vector2", ConfigValue::Vector2, "Dead", false},
                                           KindCase{"Bool", ConfigValue::Bool, "Collision", false},
                                           KindCase{"String", ConfigValue::String, "Tag", false},
                                           KindCase{"Selection", ConfigValue::Selection, "Algorithm", false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(CameraEventTest, ConfigurationModeSwitchIsUndoneOnTheEntrysConfigurationAfterAModeChange) {
  ev->Type = EventType::ConfigMode;
  ev->StringParam0 = "Aim";
  ev->OnTriggerEnter(hero);
  EXPECT_EQ(footConfig->GetCurrentMode(), "Aim");
  manager->TrySetMode(Type::ThirdPersonVehicle);
  carConfig->SetCameraMode("Aim");  // the car's own state meanwhile
  ev->OnTriggerExit(hero);
  EXPECT_EQ(footConfig->GetCurrentMode(), "Default");
  EXPECT_EQ(carConfig->GetCurrentMode(), "Aim");
}

TEST_F(CameraEventTest, ConfigurationModeAlreadyCurrentNeitherSwitchesNorSwitchesBack) {
  ev->Type = EventType::ConfigMode;
  ev->StringParam0 = "Default";
  ev->OnTriggerEnter(hero);
  // The flag records whether entry really changed something, and the exit relies on it. Without it
  // the exit would put "Default" back over the aiming the hero began himself.
  EXPECT_FALSE(ev->paramChanged);
  footConfig->SetCameraMode("Aim");  // the hero aims while inside
  ev->OnTriggerExit(hero);
  EXPECT_EQ(footConfig->GetCurrentMode(), "Aim") << "nothing was switched, so nothing is switched back";
}

TEST_F(CameraEventTest, RangeTweenFollowsTheSmoothstepAndEndsExactlyOnTheTarget) {
  ev->SmoothFloatParams = true;
  ev->SmoothTimeout = 1;
  ev->OnTriggerEnter(hero);
  EXPECT_EQ(FootDistance(), 3) << "a tween starts on the next frame";
  Frames(15);
  // The smoothstep 3t² - 2t³ at 0.25 is 0.1875 - 0.03125 = 0.15625, taken of the way from 3 to 8,
  // which gives about 3.78.
  EXPECT_NEAR(FootDistance(), 3 + 5 * 0.15625f, 1e-3f);  // t = 0.25
  Frames(15);
  EXPECT_NEAR(FootDistance(), 5.5f, 1e-3f);
  // One frame more than the 60 that make up the second, so rounding in the summed frame times
  // cannot leave the tween unfinished. The value must then be exactly 8.
  Frames(31);
  EXPECT_EQ(FootDistance(), 8);
  EXPECT_EQ(ev->tweenCount(), 0u);
  EXPECT_EQ(CarDistance(), 3);
}

TEST_F(CameraEventTest, SecondMarkedObjectInsideChangesNothingAndItsExitRestoresNothing) {
  engine::Collider* second = Marked("Sidekick");
  ev->OnTriggerEnter(hero);
  // A value that is neither the original 3 nor the event's 8, so a repeated change and a wrong
  // restore can both be told apart from no action.
  footConfig->SetFloat("Default", "Distance", 6);  // the live window meanwhile
  ev->OnTriggerEnter(second);
  EXPECT_EQ(FootDistance(), 6) << "the second entry does not apply the change again";
  ev->OnTriggerExit(second);
  EXPECT_EQ(FootDistance(), 6);
  EXPECT_EQ(ev->cameraTrigger.Get(), hero);
  ev->OnTriggerExit(hero);
  // Back to the value saved on the hero's entry, not to the 6 written while he was inside.
  EXPECT_EQ(FootDistance(), 3);
  EXPECT_EQ(ev->cameraTrigger.Get(), nullptr);
}

TEST_F(CameraEventTest, TimeoutRestoreWaitsAfterExitAndAnyEnteringColliderRestartsIt) {
  ev->RestoreOnExit = false;
  ev->RestoreOnTimeout = true;
  ev->RestoreTimeout = 1;
  ev->OnTriggerEnter(hero);
  ev->OnTriggerExit(hero);
  Frames(45);
  EXPECT_EQ(FootDistance(), 8) << "leaving keeps the change";
  // Has no CameraTrigger, so it cannot hold the event, yet its entry still resets the waiting
  // time.
  engine::Collider* plain = rt.world().CreateObject("Crate")->AddComponent<engine::SphereCollider>();
  ev->OnTriggerEnter(plain);
  // By now 90 frames have passed since the exit, well over the 60 of the timeout, but just 45
  // since the crate entered.
  Frames(45);
  EXPECT_EQ(FootDistance(), 8) << "the crate restarted the countdown";
  // 65 frames after the crate's entry the second is over and the value goes back.
  Frames(20);
  EXPECT_EQ(FootDistance(), 3);
  EXPECT_EQ(ev->cameraTrigger.Get(), nullptr);
}

TEST_F(CameraEventTest, WithoutAnyRestoreEveryExitReleasesSoTheEventFiresAgain) {
  ev->RestoreOnExit = false;
  ev->OnTriggerEnter(hero);
  // Put back by hand, because the event will not do it. If it stayed at 8, a second firing could
  // not be seen.
  footConfig->SetFloat("Default", "Distance", 3);
  ev->OnTriggerExit(hero);
  EXPECT_EQ(FootDistance(), 3) << "nothing restores";
  ev->OnTriggerEnter(hero);
  EXPECT_EQ(FootDistance(), 8) << "released, so the next entry fires";
}

}  // namespace
