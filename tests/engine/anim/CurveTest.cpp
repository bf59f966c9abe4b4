// Clip curves that write components' fields (a door's open and closed flags)
// and drive animator parameters.
#include "engine/reflect/Codec.h"
#include "engine/reflect/Registry.h"
#include "tests/engine/anim/AnimFixture.h"

namespace anim_test {
namespace {

// The numbers start at -1 so that a 0 read after an evaluation proves a curve wrote it, while a
// field that is still -1 was left alone.
class TestDoor : public engine::Behaviour {
 public:
  bool IsOpen = false;
  bool IsClosed = true;
  float Amount = -1;
  int Stage = -1;
};

}  // namespace
}  // namespace anim_test

// Curves refer to a component by this type string and to its members by these field strings. A
// field has to be declared here before a clip may name it; "IsAjar" in the bad cases below is
// refused for that reason.
ENGINE_REFLECT_AS(anim_test::TestDoor, engine::Behaviour, "TestDoor") {
  t.Field("IsOpen", &anim_test::TestDoor::IsOpen);
  t.Field("IsClosed", &anim_test::TestDoor::IsClosed);
  t.Field("Amount", &anim_test::TestDoor::Amount);
  t.Field("Stage", &anim_test::TestDoor::Stage);
}

namespace anim_test {
namespace {

// DURATION is a placeholder, so this text is not valid JSON until Build has put a number there.
const char* kDoor = R"({
  "parameters": [ { "name": "Opening", "type": "Bool" }, { "name": "Swing", "type": "Float" },
                  { "name": "Unused", "type": "Float" } ],
  "layers": [ { "name": "Base Layer", "defaultState": "Closed",
    "states": [
      { "name": "Closed", "clip": "anim/test/door_closed.json",
        "transitions": [ { "to": "Open", "conditions": [ { "parameter": "Opening", "mode": "If" } ], "duration": DURATION } ] },
      { "name": "Open", "clip": "anim/test/door_open.json" } ] } ] })";

class Curves : public AnimatorFixture {
 protected:
  TestDoor* door = nullptr;
  TestDoor* leaf = nullptr;
  // Replaces the 8 characters of DURATION in a copy, then puts one door on the animator's own
  // object and one on the hips below it. That lets a test tell a curve without a path from a curve
  // with one. Duration 0 switches states at once, while 1 leaves a fade to look into.
  void Build(float duration) {
    std::string json = kDoor;
    json.replace(json.find("DURATION"), 8, std::to_string(duration));
    Make(json);
    door = actor->AddComponent<TestDoor>();
    leaf = hips->gameObject()->AddComponent<TestDoor>();
  }
};

TEST_F(Curves, AClipWritesTheFlagsNumbersAndParametersItsCurvesName) {
  Build(0);
  Step(0.1f);
  EXPECT_FALSE(door->IsOpen);
  EXPECT_TRUE(door->IsClosed);
  EXPECT_FLOAT_EQ(door->Amount, 0);
  EXPECT_EQ(leaf->Amount, -1) << "the closed clip has no curve for the leaf";

  animator->SetBool("Opening", true);
  // With no fade the Open clip starts in the first of these frames, so the readings lie about 0.25
  // s into it. The tolerance of 0.02 is a little more than one frame of 1/60 s.
  Step(0.25f);
  EXPECT_NEAR(door->Amount, 0.25f, 0.02f);
  EXPECT_FALSE(door->IsOpen) << "a flag turns at half way";
  EXPECT_TRUE(door->IsClosed);
  EXPECT_EQ(door->Stage, 1) << "ints take the rounded value";
  EXPECT_NEAR(leaf->Amount, 0.75f, 0.02f) << "a curve with a path writes the object under the animator";
  EXPECT_NEAR(animator->GetFloat("Swing"), 0.5f, 0.04f);

  // The clip is now about 0.75 s in, past half way, so both flags have turned.
  Step(0.5f);
  EXPECT_TRUE(door->IsOpen);
  EXPECT_FALSE(door->IsClosed);
  EXPECT_EQ(door->Stage, 2);
  // Set by hand, the driven parameter goes back to its curve at the next evaluation.
  animator->SetFloat("Swing", 10);
  // One frame is enough to show the overwrite: 10 lies far above what the curve gives, and the
  // bound of 2.01 rules it out.
  Step(1.0f / 60);
  EXPECT_LT(animator->GetFloat("Swing"), 2.01f);
  Step(1);
  EXPECT_FLOAT_EQ(door->Amount, 1) << "a clip that does not loop holds its end";
  EXPECT_EQ(door->Stage, 3);
}

TEST_F(Curves, ACrossFadeBlendsTheCurvesOfBothStates) {
  Build(1);
  Step(0.1f);
  animator->SetBool("Opening", true);
  Step(0.5f);
  // Half way through the fade: half of the opening clip's 0.5.
  EXPECT_NEAR(door->Amount, 0.25f, 0.03f);
  // The fade scales a driven parameter too, so it is read at half weight here like Amount above.
  EXPECT_NEAR(animator->GetFloat("Swing"), 0.5f, 0.06f);
  // Blending with the leaf's untouched -1 would give 0.5 * 0.5 + 0.5 * -1 = -0.25, so 0.5 shows
  // that the fade weight is left out when one side has no such curve.
  EXPECT_NEAR(leaf->Amount, 0.5f, 0.03f) << "a field only one of the fading clips drives takes that clip's value";
}

// No frame is stepped here: the answer comes from the controller and its clips, not from a curve
// having been evaluated. The refusals differ in kind: a Float without a curve, a Bool, and a name
// that was not declared.
TEST_F(Curves, OnlyFloatParametersNamedByAClipCurveAreControlledByCurves) {
  Build(0);
  EXPECT_TRUE(animator->IsParameterControlledByCurve("Swing"));
  EXPECT_TRUE(animator->IsParameterControlledByCurve(engine::StringToHash("Swing")));
  EXPECT_FALSE(animator->IsParameterControlledByCurve("Unused"));
  EXPECT_FALSE(animator->IsParameterControlledByCurve("Opening"));
  EXPECT_FALSE(animator->IsParameterControlledByCurve("NoSuchParameter"));
}

// One faulty clip: curves is the JSON array spliced into the clip, and says is a piece of text the
// error has to contain.
struct BadCurve {
  const char* name;
  const char* curves;
  const char* says;
};

// gtest finds this through the argument's namespace and prints the case name in its reports
// instead of the raw bytes of the struct.
void PrintTo(const BadCurve& c, std::ostream* os) { *os << c.name; }

class BadCurves : public ::testing::TestWithParam<BadCurve> {};

// The faulty curve is the first in its array in every case, so the error has to point at curves/0
// besides naming the file. An exception of another type is not caught here and fails the test.
TEST_P(BadCurves, AreDataErrorsNamingTheFileAndTheCurve) {
  const BadCurve& c = GetParam();
  const std::string json = std::string(R"({ "name": "Bad", "curves": )") + c.curves + "}";
  try {
    engine::AnimationClip::FromJson(engine::Json::parse(json), "anim/test/bad.json");
    FAIL() << "read without an error";
  } catch (const engine::reflect::DataError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("anim/test/bad.json"), std::string::npos) << what;
    EXPECT_NE(what.find("curves/0"), std::string::npos) << what;
    EXPECT_NE(what.find(c.says), std::string::npos) << what;
  }
}

// Names become part of the test names, so they have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Clip, BadCurves,
    ::testing::Values(
        BadCurve{"UnknownKey", R"([ { "parameter": "Swing", "curve": [[0, 0]], "weight": 1 } ])", "weight"},
        BadCurve{"UnknownType", R"([ { "type": "NoSuchDoor", "field": "IsOpen", "curve": [[0, 0]] } ])", "NoSuchDoor"},
        BadCurve{"UndeclaredField", R"([ { "type": "TestDoor", "field": "IsAjar", "curve": [[0, 0]] } ])", "IsAjar"},
        BadCurve{"BothTargets", R"([ { "parameter": "Swing", "type": "TestDoor", "curve": [[0, 0]] } ])", "either"},
        BadCurve{"NoKeys", R"([ { "parameter": "Swing" } ])", "curve"},
        BadCurve{"TypeWithoutField", R"([ { "type": "TestDoor", "curve": [[0, 0]] } ])", "field"}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace anim_test
