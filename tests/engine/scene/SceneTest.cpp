/*
 * Checks how scenes and templates given as JSON become live objects, and when loads and unloads
 * take effect. Most tests register scenes in memory, load them at once or queue them, and step the
 * runtime, since queued work is done inside a frame. The Widget component carries the references
 * through which the tests see when links are resolved and where they lead. A table of broken
 * scenes checks the error texts, and the last test reads a loaded world back as JSON.
 */
#include <gtest/gtest.h>

#include "engine/reflect/Registry.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Dump.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Templates.h"
#include "tests/testing/DataFolder.h"

using namespace engine;

namespace {

// Has a reference to an object and one to a component, as the two resolve differently from the
// same "$object" path.
struct Widget : Behaviour {
  int size = 0;
  std::string label;
  Ref<SceneObject> other;
  Ref<Widget> buddy;
  bool awakeSawOther = false;
  // Notes whether the reference was already set when Awake ran. Looking at it after the load could
  // not tell, since by then it is set either way.
  void Awake() override { awakeSawOther = static_cast<bool>(other); }
};

}  // namespace

ENGINE_REFLECT_AS(Widget, engine::Behaviour, "SceneTestWidget") {
  t.Field("size", &Widget::size)
      .Field("label", &Widget::label)
      .Field("other", &Widget::other)
      .Field("buddy", &Widget::buddy);
}

namespace {

// A refers to B/C, which comes later in the list. The reference cannot be resolved while A is
// being built, so the loader has to come back to it.
Json Scene1() {
  return Json::parse(R"({ "name": "One", "objects": [
    { "name": "A", "components": [ { "type": "SceneTestWidget", "size": 1, "other": { "$object": "B/C" } } ] },
    { "name": "B", "children": [ { "name": "C", "components": [ { "type": "SceneTestWidget", "label": "c" } ] } ] } ] })");
}

class SceneTest : public ::testing::Test {
 protected:
  // Registered scenes need no file on disk. The runtime is a member and so already exists when
  // this runs.
  void SetUp() override {
    SceneManager::RegisterScene("One", Scene1());
    SceneManager::RegisterScene("Two", Json::parse(R"({ "objects": [ { "name": "Z" } ] })"));
  }
  Runtime rt;
};

// The order under test is to build everything, then resolve references, then wake. If A woke as
// soon as it was built, its reference to C would still be empty.
TEST_F(SceneTest, ReferencesResolveBeforeAnyHookRuns) {
  Scene* s = SceneManager::LoadNow("One");
  ASSERT_NE(s, nullptr);
  auto* a = World::Get().Find("A")->GetComponent<Widget>();
  EXPECT_TRUE(a->awakeSawOther);
  EXPECT_EQ(a->other->name, "C");
  EXPECT_EQ(SceneManager::GetActiveScene()->name, "One");
}

TEST_F(SceneTest, ATemplatePlacesAUiPanelAsAChildAndTheTemplateFolderComesFirst) {
  testing_support::DataFolder data("bayside-ui-templates");
  // Gauges exists only under ui, while Hud exists in both folders. The one data set thus tests the
  // fallback to ui as well as which folder wins.
  data.Write("ui/Gauges.json", R"({ "name": "Gauges", "children": [ { "name": "Needle" } ] })");
  data.Write("ui/Hud.json", R"({ "name": "FromUi" })");
  data.Write("templates/Hud.json", R"({ "name": "FromTemplates", "children": [ { "template": "Gauges" } ] })");
  SceneObject* hud = Templates::Find("Hud");
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->name, "FromTemplates");
  EXPECT_NE(hud->transform()->Find("Gauges/Needle"), nullptr) << "the panel from data/ui is the child";
  // Find answers null for an unknown name, so a caller can ask whether a template exists without
  // handling an error.
  EXPECT_EQ(Templates::Find("NoSuchPanel"), nullptr);
}

TEST_F(SceneTest, SynchronousLoadTakesEffectAtTheEndOfTheFrame) {
  // Loaded before the callbacks are added, so "One" does not show up in the list of loaded scenes.
  SceneManager::LoadNow("One");
  std::vector<std::string> loaded, unloaded;
  SceneManager::AddSceneLoaded([&](const std::string& n) { loaded.push_back(n); });
  SceneManager::AddSceneUnloaded([&](const std::string& n) { unloaded.push_back(n); });
  // This only queues the load. Until the step below, the old scene stays in place and code later
  // in the frame can still use its objects.
  SceneManager::LoadScene("Two");
  EXPECT_TRUE(SceneManager::IsLoaded("One"));
  EXPECT_FALSE(SceneManager::IsLoaded("Two"));
  rt.Step();
  EXPECT_FALSE(SceneManager::IsLoaded("One"));
  EXPECT_TRUE(SceneManager::IsLoaded("Two"));
  EXPECT_EQ(loaded, (std::vector<std::string>{"Two"}));
  EXPECT_EQ(unloaded, (std::vector<std::string>{"One"}));
  EXPECT_EQ(World::Get().Find("A"), nullptr);
  // An unknown name is refused at the call itself, where the caller can catch it, and not later in
  // the frame.
  EXPECT_THROW(SceneManager::LoadScene("Missing"), std::runtime_error);
}

// Follows a background load frame by frame, with activation held back so that the waiting state
// can be seen.
TEST_F(SceneTest, AdditiveAndBackgroundLoadsWithProgress) {
  SceneManager::LoadNow("One");
  SceneManager::SetLoadBudget(0);  // one piece of work per frame
  auto op = SceneManager::LoadSceneAsync("Two", LoadSceneMode::Additive);
  // Must be cleared before the first step. The load still does all its work, then stops short of
  // switching over until the flag is set again.
  op->allowSceneActivation = false;
  std::vector<float> progress;
  for (int i = 0; i < 4; ++i) {
    rt.Step();
    progress.push_back(op->progress);
  }
  // Read, build the one root, resolve references; then it waits at 0.9.
  const float expected[] = {0.3f, 0.6f, 0.9f, 0.9f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(progress[i], expected[i], 1e-6) << "frame " << i;
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(World::Get().Find("Z"), nullptr);  // built but not active yet
  op->allowSceneActivation = true;
  rt.Step();  // switches over
  // Switching over and waking are separate pieces of work, so with this budget the load needs two
  // more frames once it is allowed to finish.
  EXPECT_FALSE(op->isDone);
  rt.Step();  // wakes the one root
  EXPECT_TRUE(op->isDone);
  EXPECT_FALSE(op->failed);
  EXPECT_TRUE(SceneManager::IsLoaded("One"));
  EXPECT_TRUE(SceneManager::IsLoaded("Two"));
  EXPECT_NE(World::Get().Find("Z"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene()->name, "One");  // an additive load keeps the active scene

  auto un = SceneManager::UnloadSceneAsync("Two");
  // Unloading is queued too and needs a frame before it is done.
  rt.Step();
  EXPECT_TRUE(un->isDone);
  EXPECT_FALSE(SceneManager::IsLoaded("Two"));
}

TEST_F(SceneTest, ALoadQueuedByALoadedCallbackWaitsForTheNextFrame) {
  SceneManager::RegisterScene("Three", Json::parse(R"({ "objects": [ { "name": "T3" } ] })"));
  SceneManager::LoadNow("One");
  SceneManager::AddSceneLoaded([](const std::string& n) {
    // The test on the name matters: without it, the end of "Three" would queue "Three" again.
    if (n == "Two") SceneManager::LoadScene("Three", LoadSceneMode::Additive);
  });
  SceneManager::LoadScene("Two", LoadSceneMode::Additive);
  // Keeps one more operation in the queue behind "Two", so the callback adds "Three" while the
  // pass is still going through its list. The new load must neither disturb that pass nor join it.
  SceneManager::UnloadSceneAsync("NotLoaded");  // finishes in the same pass, after "Two"
  rt.Step();
  EXPECT_TRUE(SceneManager::IsLoaded("Two"));
  EXPECT_FALSE(SceneManager::IsLoaded("Three"));
  rt.Step();
  EXPECT_TRUE(SceneManager::IsLoaded("Three"));
}

TEST_F(SceneTest, KeptObjectsSurviveASingleLoad) {
  SceneManager::LoadNow("One");
  SceneObject* a = World::Get().Find("A");
  // "Two" loads in single mode and would otherwise take A away along with scene "One".
  World::Get().DontDestroyOnLoad(a);
  SceneManager::LoadScene("Two");
  rt.Step();
  // Scene "Two" has no A, so finding the same pointer means the object was kept and not built
  // again.
  EXPECT_EQ(World::Get().Find("A"), a);
}

TEST_F(SceneTest, CopiesAreNamedAndTheirInnerReferencesPointIntoTheCopy) {
  // Both fields use the path "Inner", looked up inside the template. The object field takes the
  // object found there, and buddy takes that object's Widget.
  SceneObject* t = Templates::Register("Pair", Json::parse(R"({ "name": "Pair",
      "components": [ { "type": "SceneTestWidget", "size": 5, "other": { "$object": "Inner" },
                        "buddy": { "$object": "Inner" } } ],
      "children": [ { "name": "Inner", "components": [ { "type": "SceneTestWidget" } ] } ] })"));
  EXPECT_FALSE(t->activeInHierarchy());  // templates never wake
  SceneObject* copy = Instantiate(t, Vector3(1, 2, 3), math::Identity());
  EXPECT_EQ(copy->name, "Pair(Clone)");
  EXPECT_TRUE(copy->activeInHierarchy());
  auto* w = copy->GetComponent<Widget>();
  EXPECT_EQ(w->size, 5);
  // The copy must point at its own Inner. If the references were copied as they stand, every copy
  // would share the template's child, which is not awake.
  EXPECT_EQ(w->other.Get(), copy->transform()->Find("Inner")->gameObject());
  EXPECT_EQ(w->buddy.Get(), copy->transform()->Find("Inner")->gameObject()->GetComponent<Widget>());
  EXPECT_EQ(copy->transform()->position(), Vector3(1, 2, 3));
  // A copy of a copy: the suffix shows it was made at run time.
  EXPECT_EQ(Instantiate(copy)->name, "Pair(Clone)(Clone)");
}

// The scene is JSON that parses. What is wrong lies in its keys, types or names, so the error
// comes from the reader of the scene and not from the JSON parser.
struct BadCase {
  const char* name;
  const char* scene;
  const char* expected;  // part of the error text
};

class SceneDataErrors : public ::testing::TestWithParam<BadCase> {
 protected:
  Runtime rt;
};

TEST_P(SceneDataErrors, NameTheFileTheObjectAndTheField) {
  // The scene comes from memory, yet its errors must still read as if it came from
  // scenes/Bad.json, so that they look the same for both sources.
  SceneManager::RegisterScene("Bad", Json::parse(GetParam().scene));
  try {
    SceneManager::LoadNow("Bad");
    FAIL() << "expected an error";
  } catch (const reflect::DataError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().expected), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("scenes/Bad.json"), std::string::npos) << e.what();
  }
  // A scene that failed to load must not be listed as loaded.
  EXPECT_FALSE(SceneManager::IsLoaded("Bad"));
}

// Each row breaks one rule. "big" fails as not being a number, whereas 1.5 is a number and fails
// only because the field is whole. A missing template, a wrong path and an unknown layer are names
// with nothing behind them.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneDataErrors,
    ::testing::Values(
        BadCase{"UnknownField", R"({"objects":[{"name":"X","components":[{"type":"SceneTestWidget","colour":1}]}]})",
                "object \"X\": field \"SceneTestWidget.colour\": unknown SceneTestWidget key \"colour\""},
        BadCase{"WrongType", R"({"objects":[{"name":"X","components":[{"type":"SceneTestWidget","size":"big"}]}]})",
                "field \"SceneTestWidget.size\": expected a number"},
        BadCase{"NotWhole", R"({"objects":[{"name":"X","components":[{"type":"SceneTestWidget","size":1.5}]}]})",
                "expected a whole number"},
        BadCase{"MissingTemplate", R"({"objects":[{"template":"NoSuchTemplate"}]})",
                "missing template \"NoSuchTemplate\""},
        BadCase{"UnknownType", R"({"objects":[{"name":"X","components":[{"type":"NoSuchType"}]}]})",
                "unknown component type \"NoSuchType\""},
        BadCase{"BadReference",
                R"({"objects":[{"name":"X","components":[{"type":"SceneTestWidget","other":{"$object":"Nowhere"}}]}]})",
                "no object at \"Nowhere\""},
        BadCase{"UnknownKey", R"({"objects":[{"name":"X","colour":"red"}]})", "field \"colour\": unknown key"},
        BadCase{"UnknownLayer", R"({"objects":[{"name":"X","layer":"Nope"}]})", "unknown layer \"Nope\""}),
    [](const auto& info) { return info.param.name; });

TEST_F(SceneTest, DumpListsObjectsWithPoseAndFields) {
  SceneManager::LoadNow("One");
  // C has no position of its own, so moving its parent to 4, 5, 6 shows that the dump gives places
  // in the world and not relative to the parent.
  World::Get().Find("B")->transform()->SetPosition({4, 5, 6});
  Json d = scene::DumpWorld();
  EXPECT_EQ(d["scenes"], Json::array({"One"}));
  // The objects are A, B and B/C, with the child listed after its parent. The indexes below rely
  // on that order.
  ASSERT_EQ(d["objects"].size(), 3u);
  EXPECT_EQ(d["objects"][2]["path"], "B/C");
  EXPECT_EQ(d["objects"][2]["position"], Json::array({4.0, 5.0, 6.0}));
  // A reference is written in the same form a scene file uses, as a path from the root.
  EXPECT_EQ(d["objects"][0]["components"][0]["fields"]["other"], Json({{"$object", "B/C"}}));
  EXPECT_EQ(d["objects"][0]["components"][0]["type"], "SceneTestWidget");
}

}  // namespace
