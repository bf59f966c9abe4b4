/*
 * Tests two kinds of single instance: components that live in the current world, and plain objects
 * that GlobalObjectManager holds in a list until its Release. Scene tests each build their own
 * Runtime and act on its world; where a removal or a requested scene load must take effect, they
 * call Step before looking. Static counters and instance counters in the helper types show how
 * often the hooks ran.
 */
#include "core/DontDestroyOnLoad.h"
#include "core/GlobalObject.h"
#include "core/GlobalObjectManager.h"
#include "core/SceneSingleton.h"

#include "engine/reflect/Registry.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "tests/testing/Testing.h"

#include <gtest/gtest.h>

namespace singleton_test {

class Setting : public SceneSingleton<Setting> {
 public:
  int awakes = 0;
  // An override replaces the base hook, so the base has to be called here by hand; awakes then
  // counts how often creation ran for this one component.
  void Awake() override {
    SceneSingleton<Setting>::Awake();
    ++awakes;
  }
};

// Not declared to the registry: its name is the C++ one.
class Unlisted : public SceneSingleton<Unlisted> {};

class Counter : public GlobalObject<Counter> {
 public:
  // Static, so the counts outlive the instance that Release drops. They also carry over between
  // tests in one process, which is why the test zeroes them first.
  static inline int inits = 0, releases = 0;
  void Init() override { ++inits; }
  void Release() override {
    ++releases;
    GlobalObject<Counter>::Release();
  }
};

}  // namespace singleton_test

// The registered name differs from the C++ one. The scene text below and the object name expected
// for a made instance both depend on this exact string.
ENGINE_REFLECT_AS(singleton_test::Setting, engine::Behaviour, "SingletonTestSetting") {}

namespace {
using singleton_test::Setting;
using testing_support::LogCapture;

TEST(SceneSingleton, TheFirstComponentStaysAndALaterDuplicateRemovesOnlyItself) {
  engine::Runtime rt;
  auto* a = rt.world().CreateObject("A")->AddComponent<Setting>();
  engine::SceneObject* b = rt.world().CreateObject("B");
  b->AddComponent<Setting>();
  rt.Step();
  EXPECT_EQ(Setting::Instance(), a);
  EXPECT_EQ(b->GetComponent<Setting>(), nullptr);
  EXPECT_TRUE(b->Alive());
}

TEST(SceneSingleton, OfTwoInALoadedSceneExactlyTheRegisteredOneSurvives) {
  engine::Runtime rt;
  engine::SceneManager::RegisterScene(
      "Twins", engine::Json::parse(R"({"name": "Twins", "objects": [
        {"name": "One", "components": [{"type": "SingletonTestSetting"}]},
        {"name": "Two", "components": [{"type": "SingletonTestSetting"}]}]})"));
  engine::SceneManager::LoadNow("Twins");
  rt.Step();
  std::vector<Setting*> all;
  rt.world().FindObjectsOfType(all);
  // Which of the two wins is left open; the survivor only has to be the one Instance returns, and
  // both objects must remain.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(Setting::Instance(), all[0]);
  EXPECT_NE(rt.world().Find("One"), nullptr);
  EXPECT_NE(rt.world().Find("Two"), nullptr);
}

TEST(SceneSingleton, MissingInstanceIsLoggedAndMadeOnAnObjectNamedAfterTheType) {
  engine::Runtime rt;
  LogCapture log;
  Setting* s = Setting::Instance();
  ASSERT_NE(s, nullptr);
  // The type name and "is nothing" are joined without a space, and the match relies on that.
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "SingletonTestSettingis nothing"));
  EXPECT_EQ(s->gameObject()->name, "SingletonTestSetting");
  EXPECT_EQ(s->awakes, 1);
  EXPECT_EQ(Setting::Instance(), s);
  // Still 1 after the second Instance call: finding the made component logs nothing more.
  EXPECT_EQ(log.Count(engine::log::Level::Error), 1);

  singleton_test::Unlisted* u = singleton_test::Unlisted::Instance();
  EXPECT_EQ(u->gameObject()->name, "singleton_test::Unlisted");
}

TEST(SceneSingleton, ADestroyedInstanceIsSearchedForAgain) {
  engine::Runtime rt;
  Setting* first = Setting::Instance();
  engine::Destroy(first->gameObject());
  // The step completes the destruction before the replacement is created, so Instance has to
  // return the newcomer and not the old pointer.
  rt.Step();
  auto* replacement = rt.world().CreateObject("Later")->AddComponent<Setting>();
  EXPECT_EQ(Setting::Instance(), replacement);
}

TEST(GlobalObject, MadeOnceInitialisedOnceAndKeptUntilRelease) {
  using singleton_test::Counter;
  Counter::inits = Counter::releases = 0;
  Counter* c = Counter::Instance();
  EXPECT_EQ(Counter::Instance(), c);
  EXPECT_EQ(Counter::inits, 1);
  const auto& list = GlobalObjectManager::GlobalObjects();
  // Compares the owned pointers with c, so a second entry made by the repeated Instance call would
  // show up as 2.
  EXPECT_EQ(std::count_if(list.begin(), list.end(), [c](auto& o) { return o.get() == c; }), 1);

  GlobalObjectManager::Release();
  EXPECT_EQ(Counter::releases, 1);
  EXPECT_TRUE(GlobalObjectManager::GlobalObjects().empty());
  // The list is empty now, so this call has to build a new object and Init runs again: 1 + 1 = 2.
  Counter::Instance();
  EXPECT_EQ(Counter::inits, 2);
}

TEST(GlobalObjectManager, KeptSceneObjectsSurviveASceneLoadUntilRelease) {
  engine::Runtime rt;
  engine::SceneManager::RegisterScene("Empty", engine::Json::parse(R"({"name": "Empty", "objects": []})"));
  engine::SceneManager::LoadNow("Empty");
  engine::SceneObject* kept = rt.world().CreateObject("Kept");
  kept->AddComponent<DontDestroyOnLoad>();
  // The component is there to carry the object over the load; Retain hands it to the manager, so
  // that Release can destroy it later.
  GlobalObjectManager::Retain(kept);
  engine::SceneManager::LoadScene("Empty");
  rt.Step();
  EXPECT_EQ(rt.world().Find("Kept"), kept);
  GlobalObjectManager::Release();
  rt.Step();
  EXPECT_EQ(rt.world().Find("Kept"), nullptr);
  EXPECT_TRUE(GlobalObjectManager::GameObjects().empty());
}

}  // namespace
