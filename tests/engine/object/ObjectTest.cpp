/*
 * Exercises the object world through a real Runtime: poses and paths, activation, the order of
 * hooks, destruction, lookups, scene removal and layer masks. Behaviours defined here write their
 * hooks into a shared journal or bump counters, and the tests compare those with what the world
 * should have called. Hooks such as Awake and OnEnable run inside the call that adds or activates
 * a component, while Start, the updates and deferred destruction need a step of the runtime.
 * Several tests therefore clear the journal after their setup and before the action they measure.
 */
#include "engine/object/Layers.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Dump.h"
#include "tests/testing/Testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using namespace engine;

namespace {

// Shared by the recording behaviours, so it shows the order of calls across objects as well as
// within one. It outlives a test, which is why the fixture empties it first.
std::vector<std::string> journal;

// Writes one "who:hook" entry per call. Without a tag the object's name is read when the hook
// runs; a tag tells apart several recorders on one object.
class Recorder : public Behaviour {
 public:
  explicit Recorder(std::string tag = "") : tag_(std::move(tag)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const char* h) { journal.push_back((tag_.empty() ? gameObject()->name : tag_) + ":" + h); }

 private:
  std::string tag_;
};

// Counts before it throws, so the count shows whether the hook is called again in later frames.
struct Thrower : Behaviour {
  int updates = 0;
  void Update() override {
    ++updates;
    throw std::runtime_error("boom");
  }
};

struct Counter : Behaviour {
  int updates = 0;
  void Update() override { ++updates; }
};

// Deliberately no Behaviour: looking it up has to go from the component to an unrelated base
// class.
struct IMarker {
  virtual ~IMarker() = default;
  virtual int Mark() = 0;
};
struct Marked : Behaviour, IMarker {
  int Mark() override { return 7; }
};

// The world belongs to the runtime. w is bound to rt's world, so rt has to stay declared above it.
class ObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { journal.clear(); }
  Runtime rt;
  World& w = rt.world();
};

// Compares by distance, since rotations through floats seldom land on exact values.
bool Near(const Vector3& a, const Vector3& b, float eps = 1e-4f) { return glm::length(a - b) < eps; }

TEST_F(ObjectTest, WorldPoseComposesThroughParents) {
  SceneObject* parent = w.CreateObject("Parent");
  parent->transform()->SetPosition({10, 0, 0});
  parent->transform()->SetEulerAngles({0, 90, 0});
  parent->transform()->SetLocalScale({2, 2, 2});
  SceneObject* child = w.CreateObject("Child", parent->transform());
  child->transform()->SetLocalPosition({0, 0, 1});
  // Yaw 90 turns +z toward +x; the parent's scale doubles the offset.
  EXPECT_TRUE(Near(child->transform()->position(), {12, 0, 0}));
  EXPECT_TRUE(Near(child->transform()->forward(), {1, 0, 0}));
  // The way back: taking off the parent's position leaves (2, 0, 0), undoing the yaw gives (0, 0,
  // 2), and dividing by the scale of 2 gives (0, 0, 1).
  EXPECT_TRUE(Near(parent->transform()->InverseTransformPoint({12, 0, 0}), {0, 0, 1}));

  // Keeping the world pose on re-parenting, or keeping the local values.
  SceneObject* other = w.CreateObject("Other");
  other->transform()->SetPosition({0, 5, 0});
  child->transform()->SetParent(other->transform(), true);
  EXPECT_TRUE(Near(child->transform()->position(), {12, 0, 0}));
  child->transform()->SetParent(parent->transform(), false);
  // Under Other at (0, 5, 0) the world position (12, 0, 0) had become local (12, -5, 0). Passing
  // false carries those numbers over unchanged, so the child moves in the world.
  EXPECT_TRUE(Near(child->transform()->localPosition(), {12, -5, 0}));
}

TEST_F(ObjectTest, LookAtAndFindByPath) {
  SceneObject* a = w.CreateObject("A");
  SceneObject* b = w.CreateObject("B", a->transform());
  SceneObject* c = w.CreateObject("C", b->transform());
  EXPECT_EQ(a->transform()->Find("B/C"), c->transform());
  EXPECT_EQ(a->transform()->Find("B/X"), nullptr);
  EXPECT_EQ(a->transform()->FindDeep("C"), c->transform());
  EXPECT_EQ(w.Find("A/B/C"), c);
  EXPECT_EQ(c->transform()->Path(), "A/B/C");
  a->transform()->LookAt({5, 0, 0});
  EXPECT_NEAR(a->transform()->eulerAngles().y, 90, 1e-3);
  // A parent cannot become its own descendant's child.
  a->transform()->SetParent(c->transform());
  // The refused call leaves the old parent, here none, instead of closing a loop A, B, C, A.
  EXPECT_EQ(a->transform()->parent(), nullptr);
}

TEST_F(ObjectTest, InactiveObjectComponentsWaitForFirstActivation) {
  SceneObject* o = w.CreateObject("O");
  o->SetActive(false);
  auto* r = o->AddComponent<Recorder>();
  EXPECT_EQ(o->GetComponent<Recorder>(), r);  // exists and can be found
  EXPECT_TRUE(journal.empty());
  o->SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"O:Awake", "O:OnEnable"}));
  o->SetActive(false);
  o->SetActive(true);
  // Awake appears once however often the object is switched; OnEnable and OnDisable come with each
  // change.
  EXPECT_EQ(journal, (std::vector<std::string>{"O:Awake", "O:OnEnable", "O:OnDisable", "O:OnEnable"}));
}

TEST_F(ObjectTest, DeactivatingAParentDisablesChildrenAndDisabledComponentsStayQuiet) {
  SceneObject* p = w.CreateObject("P");
  SceneObject* c = w.CreateObject("C", p->transform());
  c->AddComponent<Recorder>();
  auto* quiet = c->AddComponent<Recorder>("Q");
  quiet->SetEnabled(false);
  // Drops what the setup wrote, so that the next entries come from the parent's switch alone.
  journal.clear();
  p->SetActive(false);
  EXPECT_FALSE(c->activeInHierarchy());
  EXPECT_TRUE(c->activeSelf());
  // The child's own flag stays true and only its state in the hierarchy changes. Q was already
  // disabled, so it gets no second OnDisable.
  EXPECT_EQ(journal, (std::vector<std::string>{"C:OnDisable"}));
  journal.clear();
  p->SetActive(true);
  quiet->SetEnabled(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"C:OnEnable", "Q:OnEnable"}));
}

TEST_F(ObjectTest, StartComesBeforeTheFirstUpdateAndOrderFollowsExecutionOrder) {
  struct Early : Recorder {
    Early() : Recorder("Early") {}
  };
  // The order is kept per type, not per instance. Early is local to this test, so no other test's
  // behaviours are moved by it.
  World::SetExecutionOrder(typeid(Early), -10);
  SceneObject* o = w.CreateObject("O");
  o->AddComponent<Recorder>("Late1");
  o->AddComponent<Early>();
  o->AddComponent<Recorder>("Late2");
  journal.clear();
  rt.Step(0.02f);  // exactly one fixed step; nobody has started, so nobody gets it
  // Start follows the order in which the components were added. Update and LateUpdate follow the
  // execution order, where -10 puts Early ahead of the two at the default, which keep their own
  // order.
  EXPECT_EQ(journal, (std::vector<std::string>{"Late1:Start", "Early:Start", "Late2:Start", "Early:Update",
                                                "Late1:Update", "Late2:Update", "Early:LateUpdate",
                                                "Late1:LateUpdate", "Late2:LateUpdate"}));
  journal.clear();
  rt.Step(0.02f);
  // By now everyone has started, so the fixed step reaches them, and it runs ahead of Update.
  EXPECT_EQ(journal.front(), "Early:FixedUpdate");
}

TEST_F(ObjectTest, DestructionIsDeferredToTheEndOfTheFrame) {
  SceneObject* p = w.CreateObject("P");
  SceneObject* c = w.CreateObject("C", p->transform());
  c->AddComponent<Recorder>();
  Ref<SceneObject> pr(p), cr(c);
  journal.clear();
  Destroy(p);
  EXPECT_TRUE(pr);  // still there during the frame
  rt.Step();
  EXPECT_FALSE(pr);
  EXPECT_FALSE(cr);  // children go with it
  // Destroy came before the step, yet the child still gets a whole frame, its first Start
  // included, before the teardown hooks.
  EXPECT_EQ(journal, (std::vector<std::string>{"C:Start", "C:Update", "C:LateUpdate", "C:OnDisable", "C:OnDestroy"}));
  EXPECT_EQ(w.Find("C"), nullptr);
}

TEST_F(ObjectTest, DestroyingOneComponentKeepsTheObject) {
  SceneObject* o = w.CreateObject("O");
  auto* r = o->AddComponent<Recorder>();
  Ref<Recorder> ref(r);
  journal.clear();
  Destroy(r);
  // Lookups skip the component as soon as it is marked, though it lives until the end of the
  // frame.
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);  // no longer found
  rt.Step();
  EXPECT_FALSE(ref);
  EXPECT_TRUE(o->Alive());
  EXPECT_EQ(journal.back(), "O:OnDestroy");
}

TEST_F(ObjectTest, AnExceptionInAHookIsLoggedWithTheObjectAndTheLoopGoesOn) {
  testing_support::LogCapture log;
  // Raises the console's threshold while the expected errors are thrown; it is set back below so
  // that later tests print as usual.
  engine::log::SetConsoleLevel(engine::log::Level::Error);
  SceneObject* bad = w.CreateObject("Bad");
  auto* t = bad->AddComponent<Thrower>();
  auto* c = w.CreateObject("Good")->AddComponent<Counter>();
  rt.StepFrames(3);
  engine::log::SetConsoleLevel(engine::log::Level::Debug);
  EXPECT_EQ(t->updates, 3);
  EXPECT_EQ(c->updates, 3);
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "Bad: exception in Update: boom"));
}

TEST_F(ObjectTest, ComponentLookupsHonourInactiveAndInterfaces) {
  SceneObject* root = w.CreateObject("Root");
  SceneObject* kid = w.CreateObject("Kid", root->transform());
  auto* m = kid->AddComponent<Marked>();
  kid->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Marked>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Marked>(true), m);
  // The search upward begins at the object itself, and finds its component even though the object
  // is inactive.
  EXPECT_EQ(kid->GetComponentInParent<Marked>(), m);
  EXPECT_EQ(kid->GetComponent<IMarker>()->Mark(), 7);
  EXPECT_EQ(w.FindObjectOfType<Marked>(), nullptr);
  EXPECT_EQ(w.FindObjectOfType<Marked>(true), m);
  std::vector<IMarker*> all;
  w.FindObjectsOfType<IMarker>(all, true);
  EXPECT_EQ(all.size(), 1u);
}

TEST_F(ObjectTest, BehaviourEnabledDuringUpdateStartsNextFrame) {
  struct Spawner : Behaviour {
    // Without this guard the second frame would spawn again and its Awake would land at
    // journal[3], where the first one's Update is expected.
    bool done = false;
    void Update() override {
      if (done) return;
      done = true;
      World::Get().CreateObject("Spawned")->AddComponent<Recorder>();
    }
  };
  w.CreateObject("S")->AddComponent<Spawner>();
  rt.Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"Spawned:Awake", "Spawned:OnEnable"}));
  rt.Step();
  EXPECT_EQ(journal[2], "Spawned:Start");
  EXPECT_EQ(journal[3], "Spawned:Update");
}

TEST_F(ObjectTest, KeptObjectsSurviveRemovingTheirScene) {
  Scene* s = w.CreateScene("Level");
  s->isLoaded = true;
  w.SetActiveScene(s);
  SceneObject* keep = w.CreateObject("Keep");
  SceneObject* gone = w.CreateObject("Gone");
  Ref<SceneObject> kr(keep), gr(gone);
  // Moves the object to the persistent scene, so removing Level no longer reaches it.
  w.DontDestroyOnLoad(keep);
  w.RemoveScene(s);
  EXPECT_TRUE(kr);
  EXPECT_FALSE(gr);
  EXPECT_EQ(keep->scene(), w.persistentScene());
}

// Removing a scene destroys its roots in order, while their hooks destroy, look
// up and make other roots on the way.
struct Unloading : Behaviour {
  // Set after the component is added, because the hooks capture other objects of the test. The
  // name is journalled before the call, so a destruction nested in it is listed after its cause.
  std::function<void()> onDestroy;
  void OnDestroy() override {
    journal.push_back(gameObject()->name);
    if (onDestroy) onDestroy();
  }
};

TEST_F(ObjectTest, RemovingASceneWhoseHooksDestroyAndFindOtherRoots) {
  Scene* s = w.CreateScene("Level");
  s->isLoaded = true;
  w.SetActiveScene(s);
  std::map<std::string, Unloading*> u;
  for (const char* name : {"A", "B", "C", "D", "E"}) u[name] = w.CreateObject(name)->AddComponent<Unloading>();
  w.CreateObject("Child", u["B"]->gameObject()->transform());
  std::vector<std::string> seen;
  // D goes in the middle of A's hook, hence "A", "D", "B" in the journal, and the removal must not
  // visit D again when its turn comes.
  u["A"]->onDestroy = [&] { w.DestroyImmediate(u["D"]->gameObject()); };
  u["B"]->onDestroy = [&] {
    // A plus means still findable. While B goes, A and D are gone already, and C and E are
    // waiting.
    for (const char* name : {"A", "C", "D", "E"}) seen.push_back(name + std::string(w.FindAny(name) ? "+" : "-"));
  };
  std::vector<std::string> dumped;
  // A dump in mid-removal still lists C, whose hook is running, and E. B's child has gone with B.
  u["C"]->onDestroy = [&] {
    const Json dump = scene::DumpWorld();
    for (const auto& o : dump["objects"]) dumped.push_back(o["path"].get<std::string>());
  };
  w.RemoveScene(s);
  EXPECT_EQ(journal, (std::vector<std::string>{"A", "D", "B", "C", "E"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"A-", "C+", "D-", "E+"}));
  EXPECT_EQ(dumped, (std::vector<std::string>{"C", "E"}));
}

TEST(Layers, MissingNamesGiveMinusOneAndNeverShift) {
  // Layer names are global, so the test starts from the defaults and puts them back at the end.
  Layers::ResetDefaults();
  Layers::SetName(21, "MiniMap");
  EXPECT_EQ(Layers::NameToLayer("MiniMap"), 21);
  EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
  // A mask has bits 0 to 31. The -1 of an unknown name is in no mask, not even a full one, so a
  // lookup's result can be passed straight in.
  EXPECT_FALSE(Layers::InMask(-1, 0xFFFFFFFFu));
  EXPECT_FALSE(Layers::InMask(32, 0xFFFFFFFFu));
  // An unknown name adds no bit: the result is bit 21 alone.
  EXPECT_EQ(Layers::GetMask({"MiniMap", "Nope"}), 1u << 21);
  Layers::ResetDefaults();
}

}  // namespace

namespace {

// Tearing down many objects at once: every hook once, the lists that held them
// closed up, and hooks that destroy others mid-teardown harmless.
struct Destroyer : Behaviour {
  // Held as Refs because a victim may go before its turn; Get then gives null and the loop passes
  // over it.
  std::vector<Ref<SceneObject>> victims;
  int destroyed = 0;
  void OnDestroy() override {
    ++destroyed;
    for (auto& v : victims)
      if (SceneObject* o = v.Get()) World::Get().DestroyImmediate(o);
  }
};

struct HookCounter : Behaviour {
  // Static, so the totals can be read after the instances are gone; the test has to zero them
  // first.
  static inline int disables = 0, destroys = 0, updates = 0;
  void Update() override { ++updates; }
  void OnDisable() override { ++disables; }
  void OnDestroy() override { ++destroys; }
};

TEST_F(ObjectTest, RemovingASceneOfManyObjectsRunsEachHookOnceAndFreesThemAll) {
  Scene* s = w.CreateScene("Big");
  s->isLoaded = true;
  w.SetActiveScene(s);
  HookCounter::disables = HookCounter::destroys = HookCounter::updates = 0;
  constexpr int kRoots = 2000, kKids = 4;
  for (int i = 0; i < kRoots; ++i) {
    SceneObject* r = w.CreateObject("R");
    r->AddComponent<HookCounter>();
    for (int k = 0; k < kKids; ++k) w.CreateObject("K", r->transform())->AddComponent<HookCounter>();
  }
  // A hook that destroys objects later in the list, one of them a child of another root,
  // and one earlier in the list that is already gone.
  SceneObject* first = s->roots.front();
  SceneObject* last = s->roots.back();
  SceneObject* mid = s->roots[kRoots / 2];
  auto* d = mid->AddComponent<Destroyer>();
  // Destroying the last root takes its child along, so the second Ref is already empty when the
  // loop gets to it, as is the third.
  d->victims = {Ref<SceneObject>(last), Ref<SceneObject>(last->transform()->GetChild(0)->gameObject()),
                Ref<SceneObject>(first)};
  SceneObject* keep = w.CreateObject("Keep");
  keep->AddComponent<HookCounter>();
  w.DontDestroyOnLoad(keep);
  rt.Step();
  const int updatesBefore = HookCounter::updates;
  // 2000 roots with 4 children each make 2000 * 5 = 10000 counters, and the kept object adds one:
  // 10001.
  EXPECT_EQ(updatesBefore, kRoots * (kKids + 1) + 1);

  w.RemoveScene(s);
  // Exactly 10000: a hook run twice for the victims would raise it, a skipped root would lower it,
  // and the kept object has no part in it.
  EXPECT_EQ(HookCounter::disables, kRoots * (kKids + 1));
  EXPECT_EQ(HookCounter::destroys, kRoots * (kKids + 1));
  EXPECT_EQ(w.Find("R"), nullptr);
  EXPECT_EQ(w.Find("K"), nullptr);
  rt.Step();
  EXPECT_EQ(HookCounter::updates, updatesBefore + 1) << "only the kept object still runs";
}

TEST_F(ObjectTest, DestroyingManyChildrenOfALivingParentInOneFrameClosesItsList) {
  SceneObject* parent = w.CreateObject("Parent");
  std::vector<Ref<SceneObject>> kids;
  for (int i = 0; i < 500; ++i) {
    SceneObject* k = w.CreateObject(i % 2 ? "Odd" : "Even", parent->transform());
    k->AddComponent<Counter>();
    kids.emplace_back(k);
  }
  rt.Step();
  // The even indices are the "Even" children, so every second entry of the parent's list goes and
  // the gaps lie all through it.
  for (int i = 0; i < 500; i += 2) Destroy(kids[i].Get());
  rt.Step();
  ASSERT_EQ(parent->transform()->childCount(), 250);
  for (int i = 0; i < 250; ++i) EXPECT_EQ(parent->transform()->GetChild(i)->gameObject()->name, "Odd");
  for (int i = 0; i < 500; ++i) EXPECT_EQ(static_cast<bool>(kids[i]), i % 2 == 1) << i;
  // The survivors still update, once each.
  std::vector<Counter*> counters;
  w.FindObjectsOfType<Counter>(counters);
  ASSERT_EQ(counters.size(), 250u);
  // One count serves for all, since the survivors started in the same frame and have each had two
  // updates by now.
  const int before = counters[0]->updates;
  rt.Step();
  for (auto* c : counters) EXPECT_EQ(c->updates, before + 1);
}

}  // namespace
