// Damaged scene and template files: each is a clear error naming the file, the
// object and the field, never a crash (these run under ASan and UBSan).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>

#include "engine/app/Application.h"
#include "engine/reflect/Registry.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Templates.h"
#include "tests/testing/DataFolder.h"

using namespace engine;

namespace {

// The values count up from 0, so a scene that gives Kind the number 2 means Rifle.
enum class Selection { None, Pistol, Rifle };

// A second component type with no fields. It is there so that Anchor has a type which a Probe does
// not satisfy.
struct Other : Behaviour {};

// Holds one field for each kind of value the cases damage: whole number, float, enum, colour,
// object reference and component reference.
struct Probe : Behaviour {
  int SelectedIndex = 0;
  float Range = 0;
  Selection Kind = Selection::None;
  Color Tint;
  Ref<SceneObject> Shot;
  Ref<Other> Anchor;
};

}  // namespace

ENGINE_ENUM(Selection, {"None", Selection::None}, {"Pistol", Selection::Pistol}, {"Rifle", Selection::Rifle});
ENGINE_REFLECT_AS(Other, engine::Behaviour, "DamagedDataOther") {}
// The registered name is what a scene writes as "type", and the error texts put it before the
// field's name, as in "DamagedDataProbe.Range". The expected strings below break if it changes.
ENGINE_REFLECT_AS(Probe, engine::Behaviour, "DamagedDataProbe") {
  t.Field("SelectedIndex", &Probe::SelectedIndex)
      .Field("Range", &Probe::Range)
      .Field("Kind", &Probe::Kind)
      .Field("Tint", &Probe::Tint)
      .Field("Shot", &Probe::Shot)
      .Field("Anchor", &Probe::Anchor);
}

namespace {

using testing_support::DataFolder;

// Opens and closes the same number of levels, so the text is valid JSON at every depth and only
// its depth can be refused. The outer object and its list make two levels and each pass adds two
// more: Nested(2) is 6 levels deep, and Nested(30000) is 60002.
std::string Nested(int levels) {
  std::string s = R"({ "objects": [ )";
  for (int i = 0; i < levels; ++i) s += R"({ "name": "n", "children": [ )";
  for (int i = 0; i < levels; ++i) s += "] }";
  return s + "] }";
}

// The text is pasted in raw after a comma, so it must hold at least one member and no braces
// around them. Raw text also lets a case write a number such as 1e30 exactly as a file would spell
// it.
std::string ProbeScene(const std::string& fields) {
  return R"({ "objects": [ { "name": "X", "components": [ { "type": "DamagedDataProbe", )" + fields + " } ] } ] }";
}

// One damaged data set. The function writes the files only when its test runs, because the folder
// belongs to the fixture and does not exist yet when the cases are listed.
struct DamagedCase {
  const char* name;
  std::function<void(DataFolder&)> write;  // scenes/Bad.json and what it needs
  std::vector<const char*> expected;       // parts of the error text
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DamagedCase. Failures then show the case's name and not the bytes of the struct.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedData : public ::testing::TestWithParam<DamagedCase> {
 protected:
  // Members are built in order and destroyed in reverse, so the folder is there before the runtime
  // starts and outlasts it.
  DataFolder data{"bayside-damaged"};
  Runtime rt;
};

// Loads the same files twice, first at once and then in the background. The two ways report
// differently, the first by throwing and the second through the operation, but the text must hold
// the same parts.
TEST_P(DamagedData, IsAClearErrorNeverACrash) {
  GetParam().write(data);
  for (bool background : {false, true}) {
    // Counted anew in each pass, so objects left behind by the first way of loading are not blamed
    // on the second.
    const size_t objectsBefore = World::Get().objectCount();
    std::string error;
    if (!background) {
      try {
        SceneManager::LoadNow("Bad");
        // FAIL returns from the test, so the background pass is skipped when the direct load
        // wrongly succeeds. An exception of another type is not caught here and fails the test as
        // well.
        FAIL() << "expected an error";
      } catch (const reflect::DataError& e) {
        error = e.what();
      }
    } else {
      auto op = SceneManager::LoadSceneAsync("Bad");
      // The frame limit turns a load that does not end into a failed assertion on the next line
      // instead of a test that hangs.
      for (int i = 0; i < 100 && !op->isDone; ++i) rt.Step();
      ASSERT_TRUE(op->isDone);
      EXPECT_TRUE(op->failed);
      error = op->error;
    }
    // Each part is searched for on its own, so the wording between the parts may change without
    // breaking the case.
    for (const char* part : GetParam().expected) EXPECT_NE(error.find(part), std::string::npos) << error;
    EXPECT_FALSE(SceneManager::IsLoaded("Bad"));
    // Damage is often found after some objects are already built: in the reference cases X and its
    // component exist before the bad field is reached. A failed load must take those away again.
    EXPECT_EQ(World::Get().objectCount(), objectsBefore) << "a half-built object is left behind";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedData,
    ::testing::Values(
        DamagedCase{"SelfIncludingTemplate",
                    [](DataFolder& d) {
                      // The template includes itself through a child. The error is expected to
                      // name the template's file, where the bad line stands, and not the scene
                      // that started the load.
                      d.Write("templates/Loop.json", R"({ "children": [ { "name": "Inner", "template": "Loop" } ] })");
                      d.Write("scenes/Bad.json", R"({ "objects": [ { "template": "Loop" } ] })");
                    },
                    {"templates/Loop.json: object \"Loop\": field \"template\"", "includes itself: Loop -> Loop"}},
        DamagedCase{"TemplatesIncludingEachOther",
                    [](DataFolder& d) {
                      // Neither file names itself, so the loop shows only when the whole chain of
                      // open templates is known. Car opens Wheel and Wheel asks for Car again,
                      // which is why Wheel.json is the file at fault and the chain reads Car,
                      // Wheel, Car.
                      d.Write("templates/Car.json", R"({ "children": [ { "template": "Wheel" } ] })");
                      d.Write("templates/Wheel.json", R"({ "children": [ { "template": "Car" } ] })");
                      d.Write("scenes/Bad.json", R"({ "objects": [ { "template": "Car" } ] })");
                    },
                    {"templates/Wheel.json", "includes itself: Car -> Wheel -> Car"}},
        DamagedCase{"ThirtyThousandLevels",
                    [](DataFolder& d) { d.Write("scenes/Bad.json", Nested(30000)); },
                    {"scenes/Bad.json: nested more than 256 levels deep"}},
        DamagedCase{"TemplateChainDeeperThanTheLimit",
                    [](DataFolder& d) {
                      // Step0 includes Step1 and so on up to Step299, which names a Step300 that
                      // is not written. Each file is shallow and no name repeats, so neither the
                      // depth of one file nor the check for loops stops this. The limit must count
                      // across templates, and must do so before the missing one is reached.
                      for (int i = 0; i < 300; ++i)
                        d.Write("templates/Step" + std::to_string(i) + ".json",
                                R"({ "children": [ { "template": "Step)" + std::to_string(i + 1) + R"(" } ] })");
                      d.Write("scenes/Bad.json", R"({ "objects": [ { "template": "Step0" } ] })");
                    },
                    {"more than 256 levels deep", "Step0 -> Step1 -> "}},
        DamagedCase{"NonFinitePosition",
                    [](DataFolder& d) {
                      // 1e39 is a valid double but lies above the largest float, about 3.4e38. The
                      // file therefore parses, and the error comes from the field and can name it.
                      d.Write("scenes/Bad.json", R"({ "objects": [ { "name": "Far", "position": [0, 1e39, 0] } ] })");
                    },
                    {"scenes/Bad.json: object \"Far\": field \"position\"", "1e+39 does not fit a float field"}},
        DamagedCase{"InfiniteRotation",
                    [](DataFolder& d) {
                      // 1e999 is too large even for a double, so the parser refuses the file
                      // before there are any objects. That is why no object or field is expected
                      // in the text.
                      d.Write("scenes/Bad.json", R"({ "objects": [ { "name": "Spun", "rotation": [0, 1e999, 0] } ] })");
                    },
                    {"scenes/Bad.json: not valid JSON", "number overflow"}},
        DamagedCase{
            "OversizedIntField",
            [](DataFolder& d) { d.Write("scenes/Bad.json", ProbeScene(R"("SelectedIndex": 1e30)")); },
            {"object \"X\": field \"DamagedDataProbe.SelectedIndex\"", "1e+30 does not fit a whole-number field"}},
        DamagedCase{"SelectionIndexOf1e300",
                    [](DataFolder& d) { d.Write("scenes/Bad.json", ProbeScene(R"("SelectedIndex": 1e300)")); },
                    {"field \"DamagedDataProbe.SelectedIndex\"", "does not fit"}},
        DamagedCase{"WrongTypeInAField",
                    [](DataFolder& d) { d.Write("scenes/Bad.json", ProbeScene(R"("Range": "far")")); },
                    {"object \"X\": field \"DamagedDataProbe.Range\": expected a number"}},
        DamagedCase{"WrongTypeOfName",
                    [](DataFolder& d) { d.Write("scenes/Bad.json", R"({ "objects": [ { "name": 7 } ] })"); },
                    {"scenes/Bad.json", "field \"name\": expected a text"}},
        DamagedCase{
            "WrongTypeInAColour",
            [](DataFolder& d) { d.Write("scenes/Bad.json", ProbeScene(R"("Tint": { "r": "red", "g": 0, "b": 0 })")); },
            {"field \"DamagedDataProbe.Tint\": expected a number"}},
        DamagedCase{"WrongTypeOfInstanceId",
                    [](DataFolder& d) { d.Write("scenes/Bad.json", ProbeScene(R"("Shot": { "$id": "seven" })")); },
                    {"field \"DamagedDataProbe.Shot\": \"$id\" needs an instance id"}},
        DamagedCase{"ComponentReferenceOfTheWrongType",
                    [](DataFolder& d) {
                      // X exists and does carry a DamagedDataProbe, so the lookup itself succeeds.
                      // What fails is the type, since Anchor refers to an Other.
                      d.Write(
                          "scenes/Bad.json",
                          ProbeScene(R"("Anchor": { "$component": { "object": "X", "type": "DamagedDataProbe" } })"));
                    },
                    {"field \"DamagedDataProbe.Anchor\"", "a DamagedDataProbe is not of the field's type"}},
        DamagedCase{"UnknownKeyInTheScene",
                    [](DataFolder& d) { d.Write("scenes/Bad.json", R"({ "objcts": [] })"); },
                    {"scenes/Bad.json: field \"objcts\": unknown key"}},
        DamagedCase{"UnknownKeyInATemplate",
                    [](DataFolder& d) {
                      // The misspelt key sits in a child, so the error has to give the path from
                      // the template's root, "Odd/Leg". The root has no name of its own and goes
                      // by the template's.
                      d.Write("templates/Odd.json", R"({ "children": [ { "name": "Leg", "postion": [0, 0, 0] } ] })");
                      d.Write("scenes/Bad.json", R"({ "objects": [ { "template": "Odd" } ] })");
                    },
                    {"templates/Odd.json: object \"Odd/Leg\": field \"postion\": unknown key"}},
        DamagedCase{"BuilderNameOfTheWrongType",
                    [](DataFolder& d) { d.Write("scenes/Bad.json", R"({ "builders": [ 5 ], "objects": [] })"); },
                    {"scenes/Bad.json: field \"builders\": expected a builder name"}},
        DamagedCase{"NotJson",
                    [](DataFolder& d) { d.Write("scenes/Bad.json", R"({ "objects": [ { "name": )"); },
                    {"scenes/Bad.json: not valid JSON"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Has the same folder and runtime as the damaged cases, for data at the edge of what is allowed.
class TemplateData : public ::testing::Test {
 protected:
  DataFolder data{"bayside-damaged"};
  Runtime rt;
};

// A shot that pools copies of itself names its own template.
TEST_F(TemplateData, ATemplateMayReferToItselfWithoutIncludingItself) {
  // The root and its child both name the template that is still being read. "$template" in a field
  // is a reference and not an inclusion, so it must not count as a loop.
  data.Write("templates/Shot.json",
             R"({ "components": [ { "type": "DamagedDataProbe", "Shot": { "$template": "Shot" } } ],
                  "children": [ { "name": "Trail", "components": [ { "type": "DamagedDataProbe", "Shot": { "$template": "Shot" } } ] } ] })");
  SceneObject* shot = Templates::Get("Shot");
  // Both references lead to the template object itself and not to a copy of it, so the pointers
  // are compared.
  EXPECT_EQ(shot->GetComponent<Probe>()->Shot.Get(), shot);
  EXPECT_EQ(shot->transform()->Find("Trail")->gameObject()->GetComponent<Probe>()->Shot.Get(), shot);
}

TEST_F(TemplateData, FiniteValuesOutsideTheirUsualRangeAreUsedUnchanged) {
  // The first number is the smallest int and the second is just below the largest float. The enum
  // is given by number, and the colour as a list with parts outside 0 to 1 and no alpha.
  data.Write("scenes/Odd.json", ProbeScene(R"("SelectedIndex": -2147483648, "Range": 3.0e38, "Kind": 2,
                                             "Tint": [2, -1, 0.5])"));
  SceneManager::LoadNow("Odd");
  auto* p = World::Get().Find("X")->GetComponent<Probe>();
  // Written as a subtraction because 2147483648 does not fit an int, so a minus sign in front of
  // it would not give an int constant.
  EXPECT_EQ(p->SelectedIndex, -2147483647 - 1);
  EXPECT_FLOAT_EQ(p->Range, 3.0e38f);
  EXPECT_EQ(p->Kind, Selection::Rifle);
  EXPECT_FLOAT_EQ(p->Tint.r, 2.0f);
  EXPECT_FLOAT_EQ(p->Tint.g, -1.0f);
}

// 256 levels are allowed, one more is not: the limit is on the data, not on how it is spelt.
TEST_F(TemplateData, NestingUpToTheLimitLoads) {
  // Each object level is two JSON levels (the object and its "children" list).
  data.Write("scenes/Deep.json", Nested(126));
  // 126 object levels and the two outer ones make 2 + 2 x 126 = 254, just inside the limit.
  EXPECT_NE(SceneManager::LoadNow("Deep"), nullptr);
  // 128 object levels make 258, just over the limit. The file keeps its name, so the second load
  // must read it again to see the change.
  data.Write("scenes/Deep.json", Nested(128));
  EXPECT_THROW(SceneManager::LoadNow("Deep"), reflect::DataError);
}

}  // namespace
