/*
 * Checks how a configuration table is built, overlaid from a JSON resource, completed, blended
 * between modes and written back. Each test works in a temporary data folder: Resource writes the
 * JSON first, then Make creates the component, which reads it while loading, so the order of the
 * two calls matters. Getters that take just a key read the blended state or the current mode,
 * while those that take a mode name read the stored table. Frames are stepped through the runtime,
 * and that is what advances a blend.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "camera/Config/CollisionConfig.h"
#include "camera/Config/ThirdPersonConfig.h"
#include "engine/app/Application.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "tests/testing/Testing.h"

namespace {

using namespace Game::Character::Config;
namespace fs = std::filesystem;

// Two modes with every kind, read from a resource folder of the test's own.
class TinyConfig : public Config {
 public:
  // The name also selects the resource, so it has to match the file name that Resource writes.
  const char* ClassName() const override { return "TinyConfig"; }

 protected:
  void BuildDefaults() override {
    for (const char* name : {"Default", "Aim"}) {
      // Each entry differs between the two modes, so a value read from the wrong mode is noticed.
      const bool aim = std::string(name) == "Aim";
      ParamSet& m = Mode(name);
      m.Put("FOV", std::make_unique<RangeParam>(aim ? 40.f : 60.f, 20, 100));
      m.Put("Offset", std::make_unique<Vector3Param>(engine::Vector3(0, aim ? 1.f : 0.f, 0)));
      m.Put("Ortho", std::make_unique<BoolParam>(aim));
      m.Put("Tag", std::make_unique<StringParam>(aim ? "b" : "a"));
      m.Put("Pick", std::make_unique<SelectionParam>(aim ? 1 : 0, std::vector<std::string>{"One", "Two", "Three"}));
    }
  }
};

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test process: the tests run side by side.
    dir = fs::path(BAYSIDE_BINARY_DIR) / ("camera-config-test-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process number may have left behind, so that no old
    // resource is read.
    fs::remove_all(dir);
    fs::create_directories(dir / "Config");
    // The data path is static and outlives the fixture; TearDown puts it back for the tests that
    // follow in this process.
    savedData = engine::app::Application::DataPath();
    engine::app::Application::SetDataPath(dir.string());
  }
  void TearDown() override {
    engine::app::Application::SetDataPath(savedData);
    fs::remove_all(dir);
  }

  void Resource(const std::string& text) { std::ofstream(dir / "Config" / "TinyConfig.json") << text; }

  TinyConfig* Make() {
    auto* c = rt.world().CreateObject("Mode")->AddComponent<TinyConfig>();
    // Loads by hand just when adding the component has not already done so, which avoids reading
    // the resource twice.
    if (!c->loaded()) c->LoadDefault();
    return c;
  }
  // One engine frame; the config's own update blends once.
  void Frame() { rt.Step(); }

  engine::Runtime rt;
  fs::path dir;
  std::string savedData;
};

TEST_F(ConfigTest, BuiltInTableStandsWithoutAResourceAndDefaultIsCurrent) {
  TinyConfig* c = Make();
  EXPECT_EQ(c->GetCurrentMode(), "Default");
  EXPECT_FLOAT_EQ(c->GetFloat("FOV"), 60);
  EXPECT_FLOAT_EQ(c->GetFloat("Aim", "FOV"), 40);
  EXPECT_EQ(c->GetSelection("Pick"), "One");
  EXPECT_FLOAT_EQ(c->TransitionOf("Aim"), 0.25f);
}

TEST_F(ConfigTest, GettersWithAModeGiveDefaultsWhileKeyOnlyFloatsThrow) {
  TinyConfig* c = Make();
  // With a mode name a missing float gives -1, whether the key or the mode is unknown. With the
  // key alone the same mistake throws, so callers of the two forms need different handling.
  EXPECT_FLOAT_EQ(c->GetFloat("Default", "Missing"), -1);
  EXPECT_FLOAT_EQ(c->GetFloat("Nowhere", "FOV"), -1);
  EXPECT_THROW(c->GetFloat("Missing"), std::out_of_range);
  EXPECT_FALSE(c->GetBool("Missing"));
  EXPECT_EQ(c->GetVector3("Default", "Missing"), engine::Vector3(0, 0, 0));
  // An empty optional, which lets a caller tell a missing text from an empty one.
  EXPECT_FALSE(c->GetString("Missing").has_value());
  EXPECT_FLOAT_EQ(c->GetFloatMax("FOV"), 100);
}

TEST_F(ConfigTest, ResourceOverlaysAddsModesAndEveryModeIsCompletedFromDefault) {
  // Mixes an overridden value, a new key, a new mode, a member that is no mode and a blend time.
  // The bad "Junk" member must not keep the others from being read.
  Resource(R"({ "Default": { "FOV": ["Range", 70, 20, 100], "Extra": ["Bool", true] },
                "Sprint": { "FOV": ["Range", 80, 20, 100] },
                "Junk": 5,
                "Transitions": { "Aim": 0.5 } })");
  TinyConfig* c = Make();
  EXPECT_FLOAT_EQ(c->GetFloat("FOV"), 70);
  EXPECT_TRUE(c->GetBool("Extra"));
  EXPECT_FLOAT_EQ(c->TransitionOf("Aim"), 0.5f);
  // The new mode has its own value and all the other keys from "Default"...
  EXPECT_FLOAT_EQ(c->GetFloat("Sprint", "FOV"), 80);
  EXPECT_EQ(c->GetString("Sprint", "Tag"), "a");
  EXPECT_TRUE(c->GetBool("Sprint", "Extra"));
  // ...so switching to it blends every key instead of failing a lookup.
  EXPECT_FLOAT_EQ(c->TransitionOf("Sprint"), 0.25f) << "a mode without a transition entry gets 0.25 s";
  EXPECT_TRUE(c->GetBool("Aim", "Extra")) << "a key new in Default reaches the built-in modes too";
  ASSERT_TRUE(c->SetCameraMode("Sprint"));
  // Thirty frames are half a second, twice the 0.25 s transition, so the blend is over and the
  // value has to be exact.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_FLOAT_EQ(c->GetFloat("FOV"), 80);
}

TEST_F(ConfigTest, ResourceOfOnlyTransitionsChangesOnlyTheBlendTimes) {
  // "Transitions" sits beside the modes in the file but holds blend times, so the parameters of
  // the modes named in it stay as built in.
  Resource(R"({ "Transitions": { "Default": 1, "Aim": 2 } })");
  TinyConfig* c = Make();
  EXPECT_FLOAT_EQ(c->TransitionOf("Aim"), 2);
  EXPECT_FLOAT_EQ(c->GetFloat("Aim", "FOV"), 40);
}

struct BadEntry {
  const char* name;
  const char* text;
};
void PrintTo(const BadEntry& c, std::ostream* os) { *os << c.name; }

class ConfigBadEntryTest : public ConfigTest, public ::testing::WithParamInterface<BadEntry> {};

TEST_P(ConfigBadEntryTest, IsSkippedWithAWarningAndTheTableStays) {
  // Must exist before Make, because the warning is logged while the resource is loaded.
  testing_support::LogCapture log;
  Resource(GetParam().text);
  TinyConfig* c = Make();
  // The same values are checked for every bad text, including those the text does not touch, so
  // one broken entry must not damage its neighbours or another mode.
  EXPECT_FLOAT_EQ(c->GetFloat("FOV"), 60);
  EXPECT_FLOAT_EQ(c->GetFloat("Aim", "FOV"), 40);
  EXPECT_EQ(c->GetString("Tag"), "a");
  EXPECT_EQ(c->GetString("Aim", "Tag"), "b");
  EXPECT_FLOAT_EQ(c->TransitionOf("Aim"), Config::DefaultTransitionTime);
  EXPECT_TRUE(log.Contains("TinyConfig")) << "the warning names the configuration";
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ConfigBadEntryTest,
    ::testing::Values(BadEntry{"NotJson", "{ nope"}, BadEntry{"NotAnObject", "[1, 2]"},
                      BadEntry{"KindDiffersFromTheTable", R"({ "Default": { "FOV": ["Bool", true] } })"},
                      BadEntry{"KindDiffersInAnotherMode", R"({ "Aim": { "FOV": ["String", "x"] } })"},
                      BadEntry{"UnknownKind", R"({ "Default": { "FOV": ["Angle", 3] } })"},
                      BadEntry{"ShortArray", R"({ "Default": { "FOV": ["Range", 70] } })"},
                      BadEntry{"WrongValueType",
                               R"({ "Default": { "Tag": ["String", 5], "FOV": ["Range", "a", 0, 1] } })"},
                      BadEntry{"NumberBeyondAFloat", R"({ "Default": { "FOV": ["Range", 1e39, 0, 1] } })"},
                      BadEntry{"NestedValueInPlaceOfAText", R"({ "Aim": { "Tag": ["String", [[[["deep"]]]]] } })"},
                      BadEntry{"ModeThatIsNotAnObject", R"({ "Aim": ["Range", 1, 2, 3] })"},
                      BadEntry{"TransitionThatIsNoTime", R"({ "Transitions": { "Aim": 1e300, "Default": "slow" } })"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigTest, SelectionIndexOutOfRangeIsClamped) {
  Resource(R"({ "Default": { "Pick": ["Selection", 9, "One", "Two", "Three"] },
                "Aim": { "Pick": ["Selection", -3, "One", "Two", "Three"] },
                "Far": { "Pick": ["Selection", 1e300, "One", "Two", "Three"] },
                "Near": { "Pick": ["Selection", -1e300, "One", "Two", "Three"] } })");
  TinyConfig* c = Make();
  // The list has three options, so index 9 becomes the last one, 2, and the -3 below becomes 0.
  EXPECT_EQ(c->GetSelection("Pick"), "Three");
  EXPECT_EQ(c->GetSelection("Aim", "Pick"), "One");
  // 1e300 does not fit an int, and converting it first would be undefined, so the limit has to be
  // applied to the number before the conversion.
  EXPECT_EQ(c->GetSelection("Far", "Pick"), "Three") << "an index beyond an int is clamped too";
  EXPECT_EQ(c->GetSelection("Near", "Pick"), "One");
  c->SetSelection("Default", "Pick", 42);
  EXPECT_EQ(c->GetSelection("Pick"), "Three");
  c->SetSelection("Default", "Pick", std::string("Two"));
  EXPECT_EQ(c->GetSelection("Pick"), "Two");
  // A name can't be clamped the way an index can, so one that is not in the list leaves the choice
  // as it was.
  c->SetSelection("Default", "Pick", std::string("Four"));
  EXPECT_EQ(c->GetSelection("Pick"), "Two") << "an unknown option changes nothing";
}

TEST_F(ConfigTest, BlendIsLerpS2OverTheTransitionAndSnapsKindsWithoutAWeight) {
  TinyConfig* c = Make();
  c->SetTransition("Aim", 1.0f);
  EXPECT_FALSE(c->SetCameraMode("Default")) << "already current";
  ASSERT_TRUE(c->SetCameraMode("Aim"));
  // An unknown mode is refused and leaves the switch to "Aim" running, as the values below show.
  EXPECT_FALSE(c->SetCameraMode("Nowhere"));
  // Half the transition through one frame: the component's own step only.
  rt.Step(0.5f);
  const float t = 0.5f;
  // For t = 0.5 this is 0.5 + 0.25 - 0.125 = 0.625, so the FOV is 60 * 0.375 + 40 * 0.625 = 47.5.
  const float f = t + t * t - t * t * t;
  EXPECT_NEAR(c->GetFloat("FOV"), 60 * (1 - f) + 40 * f, 1e-4f);
  EXPECT_NEAR(c->GetVector3("Offset").y, f, 1e-4f);
  // A choice from a list has no halfway value, so it changes with the mode and not with the blend.
  EXPECT_EQ(c->GetSelection("Pick"), "Two") << "read from the current mode's table at once";
  EXPECT_EQ(c->GetSelection("Default", "Pick"), "One");
  // Together with the first step this makes 1.1 s, past the end of the 1 s transition, so the
  // blend must stop at 40 and not run beyond it.
  rt.Step(0.6f);
  EXPECT_FLOAT_EQ(c->GetFloat("FOV"), 40);
  // After the blend the stored values keep flowing through.
  c->SetFloat("Aim", "FOV", 30);
  rt.Step(0.1f);
  // The blend is over, yet the stored value is still copied into the current one on update, so an
  // edit made while the mode is active takes effect.
  EXPECT_FLOAT_EQ(c->GetFloat("FOV"), 30);
}

TEST_F(ConfigTest, SecondSwitchStartsFromTheHalfBlendedValues) {
  TinyConfig* c = Make();
  c->SetTransition("Aim", 1.0f);
  c->SetTransition("Default", 1.0f);
  c->SetCameraMode("Aim");
  rt.Step(0.5f);
  // Halfway through the switch the FOV is about 47.5, between the 60 of "Default" and the 40 of
  // "Aim".
  const float mid = c->GetFloat("FOV");
  c->SetCameraMode("Default");
  // A step this small moves the new blend hardly at all, so the value read next is practically its
  // starting point.
  rt.Step(0.0001f);
  EXPECT_NEAR(c->GetFloat("FOV"), mid, 0.01f) << "no jump back to the Aim table";
}

TEST_F(ConfigTest, ZeroOrNegativeTransitionCutsAtOnceEvenWhilePaused) {
  // A time of zero would divide by zero and a negative one would run backwards, so both have to
  // count as a finished blend.
  for (float seconds : {0.0f, -1.0f}) {
    TinyConfig* c = Make();
    c->SetTransition("Aim", seconds);
    c->SetCameraMode("Aim");
    // Stops the clock, so the step below brings no elapsed time and the cut cannot depend on any.
    // The scale is put back before the checks.
    engine::Time::SetTimeScale(0);
    rt.Step();
    engine::Time::SetTimeScale(1);
    EXPECT_FLOAT_EQ(c->GetFloat("FOV"), 40) << seconds;
    // Progress is reported as a share, and 1 means that the blend is complete.
    EXPECT_FLOAT_EQ(c->GetTransitionTime("Aim"), 1) << seconds;
  }
}

TEST_F(ConfigTest, AddModeCopiesDefaultAsItIsNowAndSerializeRoundTrips) {
  TinyConfig* c = Make();
  // Changed before the mode is added, so the copy shows 55 if it is taken from the live table and
  // 60 if it came from the built-in one.
  c->SetFloat("Default", "FOV", 55);
  c->AddMode("Zoom");
  // A second mode of the same name throws and must leave the first one as it is, which the next
  // check relies on.
  EXPECT_THROW(c->AddMode("Zoom"), std::invalid_argument);
  EXPECT_FLOAT_EQ(c->GetFloat("Zoom", "FOV"), 55);
  c->SetSelection("Zoom", "Pick", 2);
  c->SetTransition("Zoom", 0.75f);

  // The very file that Make reads, so the second component loads what the first one wrote, added
  // mode included.
  const std::string path = (dir / "Config" / "TinyConfig.json").string();
  ASSERT_TRUE(c->Serialize(path));
  TinyConfig* again = Make();
  EXPECT_FLOAT_EQ(again->GetFloat("Zoom", "FOV"), 55);
  EXPECT_EQ(again->GetSelection("Zoom", "Pick"), "Three");
  EXPECT_FLOAT_EQ(again->TransitionOf("Zoom"), 0.75f);

  again->DeleteMode("Zoom");
  EXPECT_EQ(again->FindMode("Zoom"), nullptr);
  // Deleting a mode has to take its blend time along, or the name would live on in the transition
  // table.
  EXPECT_FALSE(again->HasTransition("Zoom"));
}

TEST_F(ConfigTest, ShippedTablesHaveTheirBuiltInValues) {
  // Back to the data folder that was set before the fixture, so the tables load with the shipped
  // resources and not from the empty test folder.
  engine::app::Application::SetDataPath(savedData);
  auto* tp = rt.world().CreateObject("TP")->AddComponent<ThirdPersonConfig>();
  EXPECT_FLOAT_EQ(tp->GetFloat("Aim", "FOV"), 40);
  EXPECT_FLOAT_EQ(tp->GetFloat("Aim", "FollowCoef"), 0);
  EXPECT_FLOAT_EQ(tp->GetFloat("SuperFlyNearWalls", "RotationYMax"), 50);
  EXPECT_FLOAT_EQ(tp->GetFloat("Crouch", "FollowCoef"), 1);
  // The exact count is fixed here, so adding or removing an entry in Params needs a change to this
  // number.
  EXPECT_EQ(tp->Params.size(), 12u);
  auto* col = rt.world().CreateObject("Col")->AddComponent<CollisionConfig>();
  EXPECT_EQ(col->GetSelection("CollisionAlgorithm"), "Simple");
  EXPECT_FLOAT_EQ(col->GetFloat("HeadOffset"), 1.6f);
}

}  // namespace
