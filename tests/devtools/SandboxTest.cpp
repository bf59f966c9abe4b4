/*
 * Loads a scene of probe components into a fresh runtime and checks field reading, template
 * instances, hook order, calls by name and unloading. The probes write the hooks they run to one
 * shared journal, as object name and hook, and the tests on order and unloading search that list.
 * Setup clears the journal before the load, because the load itself may add entries.
 */
#include "devtools/EngineProbe.h"
#include "engine/reflect/Registry.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;
using devtools::EngineProbe;

namespace {

class Sandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineProbe::Journal().clear();
    SceneManager::LoadNow("Sandbox");
  }
  // Follows both lookups without a null check, so the path must name an object that has a probe.
  EngineProbe* Probe(const char* path) { return World::Get().FindAny(path)->GetComponent<EngineProbe>(); }
  Runtime rt;
};

TEST_F(Sandbox, EveryKindOfFieldReadsFromTheSceneFile) {
  EngineProbe* p = Probe("First");
  EXPECT_EQ(p->count, 3);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_DOUBLE_EQ(p->weight, 0.125);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->label, "城市 city");
  EXPECT_EQ(p->mode, devtools::ProbeMode::Fly);
  EXPECT_EQ(p->offset, Vector3(1, 2, 3));
  EXPECT_NEAR(math::EulerAngles(p->turn).y, 90, 1e-3);
  EXPECT_NEAR(p->tint.g, 128 / 255.0f, 1e-6);
  EXPECT_EQ(p->weights, (std::vector<float>{0.5f, 1.5f}));
  EXPECT_EQ(p->names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(p->limits.steps, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(p->stages.size(), 2u);
  EXPECT_FLOAT_EQ(p->stages[1].max, 9);
  EXPECT_EQ(p->target->name, "Child");
  EXPECT_TRUE(p->prefab->isTemplate());
  EXPECT_EQ(p->prefab->name, "ProbeBall");
  EXPECT_EQ(p->partner.Get(), Probe("Second"));
  EXPECT_EQ(p->sound.path, "sounds/click.wav");
  EXPECT_EQ(Probe("Second")->mode, devtools::ProbeMode::Walk);  // an enum by number
}

// Ball and its Core must refer to each other inside the instance; a reference still pointing into
// the template would fail these pointer comparisons.
TEST_F(Sandbox, TemplateInstancesTakeOverridesAndKeepInnerReferences) {
  EngineProbe* ball = Probe("Ball");
  EXPECT_EQ(ball->count, 7);
  EXPECT_EQ(ball->label, "ball");
  EXPECT_EQ(Probe("Ball/Core")->label, "overridden");
  EXPECT_EQ(ball->partner.Get(), Probe("Ball/Core"));
  EXPECT_EQ(Probe("Ball/Core")->target.Get(), ball->gameObject());
  EXPECT_EQ(World::Get().Find("Ball/Core")->transform()->position(), Vector3(0, 3.5f, 0));
}

TEST_F(Sandbox, HooksRunInTheDocumentedOrder) {
  rt.Step(0.02f);
  rt.Step(0.02f);
  const auto& j = EngineProbe::Journal();
  // Gives the index of the first match, or the journal's size when there is none, which is how a
  // hook that has not run is recognised further down.
  auto at = [&](const std::string& s) { return std::find(j.begin(), j.end(), s) - j.begin(); };
  // Creation in file order, each object's creation hook before its enable hook.
  EXPECT_LT(at("First:Awake"), at("First:OnEnable"));
  EXPECT_LT(at("First:OnEnable"), at("Second:Awake"));
  EXPECT_LT(at("Second:Awake"), at("Child:Awake"));
  EXPECT_LT(at("Child:Awake"), at("Ball:Awake"));
  // Every creation hook before the first start; starts before updates; updates before late updates.
  EXPECT_LT(at("Core:OnEnable"), at("First:Start"));
  EXPECT_LT(at("Core:Start"), at("First:Update"));
  EXPECT_LT(at("Core:Update"), at("First:LateUpdate"));
  // Fixed steps reach only started behaviours: the first comes in the second frame.
  EXPECT_LT(at("Core:LateUpdate"), at("First:FixedUpdate"));
  // The inactive grandchild has not been created.
  EXPECT_EQ(at("Grandchild:Awake"), static_cast<long>(j.size()));
  // The hooks run inside SetActive, with no step in between; j is a reference, so it sees the new
  // entries.
  World::Get().FindAny("Second/Child/Grandchild")->SetActive(true);
  EXPECT_EQ(j.back(), "Grandchild:OnEnable");
}

TEST_F(Sandbox, MethodsAreCalledByNameWithTheirArgument) {
  EngineProbe* p = Probe("Second");
  // Add with 4 and one Bump together bring count to 5, while an unknown name is answered with
  // false.
  EXPECT_TRUE(reflect::Registry::Invoke(p, "Add", 4));
  EXPECT_TRUE(reflect::Registry::Invoke(p, "SetSpeed", 1.5f));
  EXPECT_TRUE(reflect::Registry::Invoke(p, "SetLabel", std::string("x")));
  EXPECT_TRUE(reflect::Registry::SendMessage(p->gameObject(), "Bump"));
  EXPECT_FALSE(reflect::Registry::Invoke(p, "NoSuchMethod"));
  EXPECT_EQ(p->count, 5);
  EXPECT_FLOAT_EQ(p->speed, 1.5f);
  EXPECT_EQ(p->label, "x");
}

TEST_F(Sandbox, AnUnloadRunsTheDisableAndDestroyHooks) {
  rt.Step();
  // Cleared after the first frame, so that only hooks caused by the unload are counted. The unload
  // takes effect by the next step, and five probes had woken: First, Second, Child, Ball and Core.
  EngineProbe::Journal().clear();
  SceneManager::UnloadSceneAsync("Sandbox");
  rt.Step();
  const auto& j = EngineProbe::Journal();
  EXPECT_NE(std::find(j.begin(), j.end(), "Core:OnDestroy"), j.end());
  EXPECT_EQ(std::count_if(j.begin(), j.end(), [](auto& s) { return s.ends_with(":OnDestroy"); }), 5);  // the grandchild never woke
}

}  // namespace
