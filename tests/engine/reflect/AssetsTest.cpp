/*
 * Exercises asset references in scene data: a field written as {"$asset": path} shares one object
 * per file, while an asset written in place belongs to its own field. The fixture writes JSON
 * files to a data folder, and tests register small scenes around a runner component and load them
 * through SceneManager, so the checks cover the whole path from file text to component field.
 * Register must come before Load, since Load finds the object under the name that Register gave
 * it. Interpreter::made is static state shared by the tests and is zeroed in SetUp.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>

#include "engine/app/Application.h"
#include "engine/reflect/Assets.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Dump.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Templates.h"
#include "tests/testing/DataFolder.h"

using namespace engine;
using reflect::Shared;

namespace {

// The kinds of a game-mode rule, as the arena's data uses them.
class Interpreter : public reflect::DataAsset {
 public:
  // Counts constructions of Waves and Timer through their base constructor. ModeRules does not
  // derive from Interpreter, so it is never counted.
  static inline int made = 0;
  Interpreter() { ++made; }
  // Pure virtual, so an Interpreter cannot be built by itself; the OnlyABase case below names it
  // in data and expects a refusal.
  virtual int Score() const = 0;
};
class Waves : public Interpreter {
 public:
  int Count = 0;
  Shared<Interpreter> Next;  // rules chain to one another, and may loop
  int Score() const override { return Count; }
};
class Timer : public Interpreter {
 public:
  float Seconds = 0;
  // The cast drops any fraction, so 90 seconds score 90 and 12.7 would score 12.
  int Score() const override { return static_cast<int>(Seconds); }
};
class ModeRules : public reflect::DataAsset {
 public:
  std::string Title;
  std::vector<Shared<Interpreter>> Interpreters;
};

// The two fields differ in how much they accept: Extra takes either kind of Interpreter, while
// Mode takes only ModeRules, so a Timer file named by Mode is an error.
struct ModeRunner : Behaviour {
  Shared<ModeRules> Mode;
  Shared<Interpreter> Extra;
};

}  // namespace

// The quoted names are what the JSON gives as "type". Interpreter registers no fields, but Waves
// and Timer name it as their base.
ENGINE_ASSET_AS(Interpreter, engine::reflect::DataAsset, "AssetsTest.Interpreter") {}
ENGINE_ASSET_AS(Waves, Interpreter, "AssetsTest.Waves") { t.Field("Count", &Waves::Count).Field("Next", &Waves::Next); }
ENGINE_ASSET_AS(Timer, Interpreter, "AssetsTest.Timer") { t.Field("Seconds", &Timer::Seconds); }
ENGINE_ASSET_AS(ModeRules, engine::reflect::DataAsset, "AssetsTest.ModeRules") {
  t.Field("Title", &ModeRules::Title).Field("Interpreters", &ModeRules::Interpreters);
}
ENGINE_REFLECT_AS(ModeRunner, engine::Behaviour, "AssetsTestRunner") {
  t.Field("Mode", &ModeRunner::Mode).Field("Extra", &ModeRunner::Extra);
}

namespace {

using testing_support::DataFolder;

class SharedAssets : public ::testing::Test {
 protected:
  // First.json and Second.json name each other, so reading either must cope with a loop. Wave.json
  // lists First and Clock and reaches Second only through First's Next.
  void SetUp() override {
    data.Write("modes/Wave.json", R"({ "type": "AssetsTest.ModeRules", "Title": "Waves",
        "Interpreters": [ { "$asset": "modes/First.json" }, { "$asset": "modes/Clock.json" } ] })");
    data.Write("modes/First.json",
               R"({ "type": "AssetsTest.Waves", "Count": 3, "Next": { "$asset": "modes/Second.json" } })");
    data.Write("modes/Second.json",
               R"({ "type": "AssetsTest.Waves", "Count": 5, "Next": { "$asset": "modes/First.json" } })");
    data.Write("modes/Clock.json", R"({ "type": "AssetsTest.Timer", "Seconds": 90 })");
    // The counter outlives each fixture, so without this reset a test would also count the objects
    // built by the tests before it.
    Interpreter::made = 0;
  }
  // Loads additively, so scene A and its runner stay alive while B is loaded and the two can be
  // compared. The result of FindAny is used unchecked, so the scene must hold the "<scene>Runner"
  // object that Register writes.
  ModeRunner* Load(const std::string& scene) {
    SceneManager::LoadNow(scene, LoadSceneMode::Additive);
    return World::Get().FindAny(scene + "Runner")->GetComponent<ModeRunner>();
  }
  // The fields are spliced in as raw JSON right after the comma behind "type", so they need at
  // least one member and no trailing comma. Scene "A" gets one object named "ARunner".
  void Register(const std::string& scene, const char* fields) {
    SceneManager::RegisterScene(
        scene, Json::parse(std::string(R"({ "objects": [ { "name": ")") + scene +
                           R"(Runner", "components": [ { "type": "AssetsTestRunner", )" + fields + "} ] } ] }"));
  }
  // Declared before rt, so the folder exists when the runtime is built and is destroyed after it.
  DataFolder data{"bayside-assets"};
  Runtime rt;
};

TEST_F(SharedAssets, EveryFieldNamingAFileSharesTheOneObjectReadOnce) {
  Register("A", R"("Mode": { "$asset": "modes/Wave.json" }, "Extra": { "$asset": "modes/Second.json" })");
  Register("B", R"("Mode": { "$asset": "modes/Wave.json" })");
  ModeRunner* a = Load("A");
  ModeRunner* b = Load("B");
  ASSERT_TRUE(a->Mode);
  // Compares addresses, not contents: two scenes loaded separately must reach the same object.
  EXPECT_EQ(a->Mode.get(), b->Mode.get());
  EXPECT_EQ(a->Mode->Title, "Waves");
  EXPECT_EQ(a->Mode->assetPath(), "modes/Wave.json");
  // Polymorphic by type name: the list holds both kinds.
  ASSERT_EQ(a->Mode->Interpreters.size(), 2u);
  auto* first = dynamic_cast<Waves*>(a->Mode->Interpreters[0].get());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(a->Mode->Interpreters[1]->Score(), 90);
  // First and Second name each other: the loop closes on the same two objects.
  EXPECT_EQ(first->Next.get(), a->Extra.get());
  EXPECT_EQ(dynamic_cast<Waves*>(first->Next.get())->Next.get(), first);
  // First, Second and Clock make three. First is named by both Wave and Second, and Second by both
  // First and Extra, yet each is built once.
  EXPECT_EQ(Interpreter::made, 3);
  // A copy of the runner shares them too, and the dump names the file.
  auto* copy = Instantiate(a->gameObject())->GetComponent<ModeRunner>();
  EXPECT_EQ(copy->Mode.get(), a->Mode.get());
  EXPECT_EQ(Interpreter::made, 3);
  EXPECT_EQ(reflect::Registry::WriteFields(a, {})["Mode"], Json({{"$asset", "modes/Wave.json"}}));
}

// With no "$asset" there is no file to share by: the asset's path is empty, and Instantiate must
// give the copy a Timer of its own holding the same 12 seconds.
TEST_F(SharedAssets, AnAssetWrittenInPlaceBelongsToItsFieldAndIsCopiedWithIt) {
  Register("A", R"("Extra": { "type": "AssetsTest.Timer", "Seconds": 12 })");
  ModeRunner* a = Load("A");
  ASSERT_TRUE(a->Extra);
  EXPECT_EQ(a->Extra->Score(), 12);
  EXPECT_TRUE(a->Extra->assetPath().empty());
  auto* copy = Instantiate(a->gameObject())->GetComponent<ModeRunner>();
  ASSERT_TRUE(copy->Extra);
  EXPECT_NE(copy->Extra.get(), a->Extra.get());
  EXPECT_EQ(copy->Extra->Score(), 12);
}

// One broken reference: the text of the asset file, the runner fields that lead to it, and a part
// of the error that must appear.
struct BadAsset {
  const char* name;
  const char* file;    // modes/Bad.json, or nullptr for none
  const char* fields;  // of the runner
  const char* error;
};
void PrintTo(const BadAsset& c, std::ostream* os) { *os << c.name; }

class BrokenAssets : public SharedAssets, public ::testing::WithParamInterface<BadAsset> {};

TEST_P(BrokenAssets, NameTheAssetFileAndTheFieldThatNamesIt) {
  // Without a file the error must come from the scene's own fields, either because they name a
  // file that is not there or because they hold the fault in place.
  if (GetParam().file) data.Write("modes/Bad.json", GetParam().file);
  Register("A", GetParam().fields);
  try {
    Load("A");
    // FAIL returns from the test, so the IsLoaded check at the end is reached only after a
    // DataError was caught.
    FAIL() << "expected an error";
  } catch (const reflect::DataError& e) {
    const std::string what = e.what();
    // Stops after "AssetsTestRunner." because the field that follows is Mode in some cases and
    // Extra in others.
    EXPECT_NE(what.find("scenes/A.json: object \"ARunner\": field \"AssetsTestRunner."), std::string::npos) << what;
    EXPECT_NE(what.find(GetParam().error), std::string::npos) << what;
  }
  EXPECT_FALSE(SceneManager::IsLoaded("A"));
}

// The error follows the chain of references. In BrokenOneFurtherOn the scene's Extra leads to
// Bad.json, whose Next names Gone.json, and the message must name both files and the field between
// them.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenAssets,
    ::testing::Values(
        BadAsset{"Missing", nullptr, R"("Mode": { "$asset": "modes/Bad.json" })", "missing asset \"modes/Bad.json\""},
        BadAsset{"UnknownField", R"({ "type": "AssetsTest.Timer", "Secs": 1 })",
                 R"("Extra": { "$asset": "modes/Bad.json" })",
                 "modes/Bad.json: field \"Secs\": unknown AssetsTest.Timer key \"Secs\""},
        BadAsset{"WrongType", R"({ "type": "AssetsTest.Timer", "Seconds": "long" })",
                 R"("Extra": { "$asset": "modes/Bad.json" })", "modes/Bad.json: field \"Seconds\": expected a number"},
        BadAsset{"KindThatDoesNotFit", R"({ "type": "AssetsTest.Timer" })", R"("Mode": { "$asset": "modes/Bad.json" })",
                 "modes/Bad.json holds a AssetsTest.Timer, which does not fit the field"},
        BadAsset{"UnknownType", R"({ "type": "Nope" })", R"("Extra": { "$asset": "modes/Bad.json" })",
                 "unknown asset type \"Nope\""},
        BadAsset{"NoType", R"({ "Seconds": 1 })", R"("Extra": { "$asset": "modes/Bad.json" })",
                 "modes/Bad.json: an asset file names its \"type\""},
        BadAsset{"OnlyABase", nullptr, R"("Extra": { "type": "AssetsTest.Interpreter" })", "only a base"},
        BadAsset{"BrokenOneFurtherOn", R"({ "type": "AssetsTest.Waves", "Next": { "$asset": "modes/Gone.json" } })",
                 R"("Extra": { "$asset": "modes/Bad.json" })",
                 "modes/Bad.json: field \"Next\": missing asset \"modes/Gone.json\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Back.json is read first and leads to Loop.json, whose Count is text. That fails while Back is
// still unfinished, so neither object may be kept for later readers.
TEST_F(SharedAssets, ABrokenAssetLeavesNothingHalfReadBehind) {
  data.Write("modes/Loop.json",
             R"({ "type": "AssetsTest.Waves", "Next": { "$asset": "modes/Back.json" }, "Count": "x" })");
  data.Write("modes/Back.json", R"({ "type": "AssetsTest.Waves", "Next": { "$asset": "modes/Loop.json" } })");
  Register("A", R"("Extra": { "$asset": "modes/Back.json" })");
  EXPECT_THROW(Load("A"), reflect::DataError);
  // Mended on disk, the next read builds both afresh rather than finding a stale half.
  data.Write("modes/Loop.json",
             R"({ "type": "AssetsTest.Waves", "Next": { "$asset": "modes/Back.json" }, "Count": 4 })");
  // The scene is still registered after the failed load, so the same name can be loaded again.
  ModeRunner* a = Load("A");
  auto* back = dynamic_cast<Waves*>(a->Extra.get());
  ASSERT_NE(back, nullptr);
  // A score of 4 can only come from the mended Loop.json, and the next check shows that the loop
  // closes on the new pair.
  EXPECT_EQ(back->Next->Score(), 4);
  EXPECT_EQ(dynamic_cast<Waves*>(back->Next.get())->Next.get(), back);
}

}  // namespace
