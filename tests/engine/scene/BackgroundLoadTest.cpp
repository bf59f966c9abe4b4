/*
 * Loads scenes in the background with a budget of zero, so that each Step does one piece of work,
 * and counts the steps to pin down how a load is divided. The fixture first loads a small menu
 * scene, whose recorder shows that the scene being left goes on updating. Awake hooks write to one
 * shared list, which tells what woke and in which order. Background failures are read from the
 * operation's flags and error text, while LoadNow reports them by throwing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect/Registry.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Templates.h"
#include "tests/testing/DataFolder.h"

using namespace engine;

namespace {

// Shared by the whole file because recorders are created from scene data and cannot be handed a
// list by the test.
std::vector<std::string> events;  // creation and frame hooks, in the order they ran

struct Recorder : Behaviour {
  int updates = 0;
  void Awake() override { events.push_back("awake " + gameObject()->name); }
  void Update() override { ++updates; }
};

}  // namespace

// This string is the component type used in the scene and template data below; without the
// registration that data could not create a recorder.
ENGINE_REFLECT_AS(Recorder, engine::Behaviour, "BackgroundLoadRecorder") {}

namespace {

// Builds a scene of recorder objects R0, R1 and so on. The broken variant adds an object whose
// template does not exist, placed last so that good roots are already built when the load fails.
Json RecordedScene(int roots, bool broken = false) {
  Json objects = Json::array();
  for (int i = 0; i < roots; ++i)
    objects.push_back(
        Json{{"name", "R" + std::to_string(i)}, {"components", Json::array({{{"type", "BackgroundLoadRecorder"}}})}});
  if (broken) objects.push_back(Json{{"template", "Broken"}});
  return Json{{"objects", objects}};
}

class BackgroundLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    SceneManager::RegisterScene("Menu", RecordedScene(1));
    SceneManager::RegisterScene("Big", RecordedScene(5));
    SceneManager::LoadNow("Menu");
    // Both scenes have an R0, so the pointer is taken while only the menu is loaded. It may not be
    // used once the menu has been unloaded.
    spinner = World::Get().Find("R0")->GetComponent<Recorder>();
    // Drops the menu's own awake entry, leaving the list empty for the load under test.
    events.clear();
    SceneManager::SetLoadBudget(0);  // one piece of work per frame
  }
  Runtime rt;
  Recorder* spinner = nullptr;
};

TEST_F(BackgroundLoad, BuildsOverSeveralFramesWhileTheLeftSceneKeepsRunning) {
  auto op = SceneManager::LoadSceneAsync("Big");
  std::vector<float> progress;
  int frames = 0, menuUpdates = 0;
  // The frame limit turns a load that never finishes into a failure instead of a hang.
  while (!op->isDone && frames < 50) {
    rt.Step();
    ++frames;
    progress.push_back(op->progress);
    if (op->progress < 0.9f) {
      EXPECT_TRUE(SceneManager::IsLoaded("Menu")) << "frame " << frames;
    }
    // The recorder is read only while its scene is loaded, since it goes away with the scene at
    // the switch-over.
    if (SceneManager::IsLoaded("Menu")) menuUpdates = spinner->updates;
  }
  ASSERT_TRUE(op->isDone);
  EXPECT_FALSE(op->failed);
  // Read, five roots, references, switch over, then one root woken per frame.
  EXPECT_EQ(frames, 1 + 5 + 1 + 1 + 5);
  // One frame to read, five for the roots and one for the references.
  EXPECT_EQ(menuUpdates, 7);  // the menu updated in every frame before the switch-over
  // Every frame has to move the progress on, including those that only wake a root.
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]) << "frame " << i;
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  EXPECT_FALSE(SceneManager::IsLoaded("Menu"));
  EXPECT_EQ(events, (std::vector<std::string>{"awake R0", "awake R1", "awake R2", "awake R3", "awake R4"}));
}

TEST_F(BackgroundLoad, AMissingTemplateIsReportedOnTheOperationAndTheLeftSceneStays) {
  SceneManager::RegisterScene("Doomed", RecordedScene(3, true));
  auto op = SceneManager::LoadSceneAsync("Doomed");
  for (int i = 0; i < 20 && !op->isDone; ++i) rt.Step();
  ASSERT_TRUE(op->isDone);
  EXPECT_TRUE(op->failed);
  EXPECT_NE(op->error.find("scenes/Doomed.json"), std::string::npos) << op->error;
  EXPECT_NE(op->error.find("missing template \"Broken\""), std::string::npos) << op->error;
  // Progress reaches 0.9 once everything is built, so a failure while building must stay below it.
  EXPECT_LT(op->progress, 0.9f);
  EXPECT_TRUE(SceneManager::IsLoaded("Menu"));
  EXPECT_EQ(SceneManager::GetSceneByName("Doomed"), nullptr);  // nothing half-built is left
  EXPECT_TRUE(events.empty());                                 // and nothing of it woke
  const int before = spinner->updates;
  rt.Step();
  EXPECT_EQ(spinner->updates, before + 1);
}

// A root made from a big template is no single piece: each template its build
// makes is one (the inner ones and those it refers to first), the copy another.
TEST_F(BackgroundLoad, ATemplateRootBuildsEachTemplateItNeedsInAFrameOfItsOwn) {
  testing_support::DataFolder data("bayside-template-pieces");
  data.Write("templates/Wheel.json", R"({ "components": [ { "type": "BackgroundLoadRecorder" } ] })");
  // The wheel is used twice but is built as a template once, hence three template pieces in the
  // count and not four.
  data.Write("templates/Car.json", R"({ "children": [ { "template": "Wheel" }, { "template": "Wheel" } ] })");
  data.Write("templates/Garage.json", R"({ "children": [ { "template": "Car" } ] })");
  SceneManager::RegisterScene("Street", Json::parse(R"({ "objects": [ { "template": "Garage", "name": "G" } ] })"));
  // Loads the scene and returns the frames it took. The first load needs 9 and the second 5: the
  // list and the three templates drop out.
  auto countFrames = [&] {
    auto op = SceneManager::LoadSceneAsync("Street");
    int frames = 0;
    float last = 0;
    while (!op->isDone && frames < 50) {
      rt.Step();
      ++frames;
      EXPECT_GE(op->progress, last) << "frame " << frames;
      last = op->progress;
    }
    EXPECT_FALSE(op->failed) << op->error;
    return frames;
  };
  // Read, the list, Wheel, Car, Garage, the copy, references, switch over, wake.
  EXPECT_EQ(countFrames(), 1 + 1 + 3 + 1 + 1 + 1 + 1);
  ASSERT_NE(World::Get().Find("G"), nullptr);
  // The wheel sits two levels below the root, so finding its recorder shows that nested templates
  // reach the final copy with their components.
  EXPECT_NE(World::Get().Find("G")->transform()->FindDeep("Wheel")->gameObject()->GetComponent<Recorder>(), nullptr);
  // Built once, the templates are not built again: the root is one piece.
  EXPECT_EQ(countFrames(), 1 + 1 + 1 + 1 + 1);
}

TEST_F(BackgroundLoad, ABrokenInnerTemplateFailsTheLoadAsItDidInOnePiece) {
  testing_support::DataFolder data("bayside-template-pieces");
  data.Write("templates/Wheel.json", R"({ "components": [ { "type": "NoSuchComponent" } ] })");
  data.Write("templates/Car.json", R"({ "children": [ { "template": "Wheel" } ] })");
  // A template that contains itself must be reported with its chain of names instead of recursing
  // without end.
  data.Write("templates/Loop.json", R"({ "children": [ { "template": "Loop" } ] })");
  struct Case {
    const char* root;
    const char* error;
  };
  for (const Case& c : {Case{"Car", "NoSuchComponent"}, Case{"Loop", "includes itself: Loop -> Loop"}}) {
    SCOPED_TRACE(c.root);
    std::string error;
    try {
      // The same root is loaded under two scene names, once at once and once in pieces. The first
      // path throws and the second records the error, but both must carry the same text.
      SceneManager::RegisterScene("Once", Json{{"objects", Json::array({{{"template", c.root}}})}});
      SceneManager::LoadNow("Once");
    } catch (const std::exception& e) {
      error = e.what();
    }
    SceneManager::RegisterScene("Pieces", Json{{"objects", Json::array({{{"template", c.root}}})}});
    auto op = SceneManager::LoadSceneAsync("Pieces");
    for (int i = 0; i < 20 && !op->isDone; ++i) rt.Step();
    ASSERT_TRUE(op->failed);
    EXPECT_NE(op->error.find(c.error), std::string::npos) << op->error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_TRUE(SceneManager::IsLoaded("Menu"));
  }
}

TEST_F(BackgroundLoad, AMissingSceneIsReportedOnTheOperation) {
  auto op = SceneManager::LoadSceneAsync("Nowhere");
  // No step has run yet: the lookup fails during the call, and the operation comes back already
  // finished.
  EXPECT_TRUE(op->isDone);
  EXPECT_TRUE(op->failed);
  EXPECT_NE(op->error.find("no scene named \"Nowhere\""), std::string::npos);
  EXPECT_TRUE(SceneManager::IsLoaded("Menu"));
}

// A builder that makes one street per call and yields once the frame's budget is spent.
struct Streets {
  int made = 0;
  int calls = 0;
};
// Lives outside the test because the registered builder refers to it; it is reset before each load
// that counts.
Streets streets;

TEST_F(BackgroundLoad, SteppedBuildersYieldBetweenFramesAndFinishAtOnceInASynchronousLoad) {
  // The outer function is called for a scene and returns the step, which is then called again
  // until it returns true.
  SceneManager::RegisterSteppedBuilder("Streets", [](Scene&) -> SceneManager::BuildStep {
    return [](const LoadBudget& budget) {
      ++streets.calls;
      // The body runs before the budget is looked at, so a budget of zero still yields one street
      // per call and the load always advances.
      do World::Get().CreateObject("Street" + std::to_string(streets.made++));
      while (!budget.Spent() && streets.made < 4);
      return streets.made == 4;
    };
  });
  SceneManager::RegisterScene("City",
                              Json::parse(R"({ "builders": [ "Streets" ], "objects": [ { "name": "Sun" } ] })"));

  streets = {};
  auto op = SceneManager::LoadSceneAsync("City", LoadSceneMode::Additive);
  for (int i = 0; i < 4; ++i) rt.Step();  // read, build, resolve, switch over
  // The builder has not been called yet; its turn comes after the switch-over.
  EXPECT_EQ(streets.made, 0);
  std::vector<int> made;
  while (!op->isDone) {
    rt.Step();
    made.push_back(streets.made);
  }
  EXPECT_EQ(made, (std::vector<int>{1, 2, 3, 4, 4}));  // the last frame wakes the sun
  // The builder names no scene when it creates an object, and the menu is still loaded beside the
  // city, so this checks that new objects go to the scene being built.
  EXPECT_EQ(World::Get().FindAny("Street3")->scene(), SceneManager::GetSceneByName("City"));

  SceneManager::LoadNow("Menu");
  streets = {};
  SceneManager::LoadNow("City");
  EXPECT_EQ(streets.made, 4);
  // A synchronous load does not run out of budget, so the loop ends at four streets within a
  // single call.
  EXPECT_EQ(streets.calls, 1);
}

TEST_F(BackgroundLoad, HeldActivationWaitsAtNineTenthsWithNothingAwake) {
  auto op = SceneManager::LoadSceneAsync("Big");
  // Set before the first step, so the load cannot get past the point where it is meant to wait.
  op->allowSceneActivation = false;
  // Building takes seven frames; the rest of the twenty pass waiting.
  rt.StepFrames(20);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(SceneManager::IsLoaded("Menu"));
  op->allowSceneActivation = true;
  // The switch-over and five awakenings need six more frames, so twenty are plenty.
  rt.StepFrames(20);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(events.size(), 5u);
}

}  // namespace
