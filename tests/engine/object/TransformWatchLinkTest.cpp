// Several facilities hear the same transform, each through a link of its own,
// and any of them may leave first.
#include <gtest/gtest.h>

#include <memory>

#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

struct Link final : TransformWatchLink {
  int calls = 0;
  bool readOnCall = false;
  void OnTransformChanged(Transform& t) override {
    ++calls;
    if (readOnCall) (void)t.position();
  }
};

struct WatchLinks : ::testing::Test {
  Runtime rt;
  Transform* parent = rt.world().CreateObject("Parent")->transform();
  Transform* child = rt.world().CreateObject("Child", parent)->transform();
};

TEST_F(WatchLinks, AllLinksHearEachChangeOnceBetweenReads) {
  Link slot, a, b;  // the first as the physics facility's
  child->AddWatch(slot);
  child->AddWatch(a);
  child->AddWatch(b);
  child->AddWatch(a);  // twice is once
  parent->SetLocalPosition(Vector3(1, 0, 0));
  child->SetLocalPosition(Vector3(0, 1, 0));
  EXPECT_EQ(slot.calls, 1);
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);
  // Whoever reads, all hear the next change.
  (void)child->position();
  parent->SetLocalScale(Vector3(2));
  EXPECT_EQ(slot.calls, 2);
  EXPECT_EQ(a.calls, 2);
  EXPECT_EQ(b.calls, 2);

  // One let go (as physics does when its collider goes): the others stay.
  child->RemoveWatch(slot);
  child->RemoveWatch(b);
  EXPECT_EQ(b.watched(), nullptr);
  (void)child->position();
  child->SetLocalPosition(Vector3(0, 2, 0));
  EXPECT_EQ(slot.calls, 2);
  EXPECT_EQ(a.calls, 3);
  EXPECT_EQ(b.calls, 2);
}

TEST_F(WatchLinks, ALinkMovesBetweenTransformsAndLeavesWhenEitherSideGoes) {
  Link a;
  a.readOnCall = true;
  child->AddWatch(a);
  parent->AddWatch(a);
  EXPECT_EQ(a.watched(), parent);
  child->SetLocalPosition(Vector3(3, 0, 0));
  EXPECT_EQ(a.calls, 0);
  parent->SetLocalPosition(Vector3(3, 0, 0));
  parent->SetLocalPosition(Vector3(4, 0, 0));
  EXPECT_EQ(a.calls, 2);  // this one reads on each call

  {
    auto gone = std::make_unique<Link>();
    child->AddWatch(*gone);
    child->AddWatch(a);
  }  // the destroyed link took itself off the list
  child->SetLocalPosition(Vector3(5, 0, 0));
  EXPECT_EQ(a.calls, 3);

  rt.world().DestroyImmediate(child->gameObject());
  EXPECT_EQ(a.watched(), nullptr);
}

}  // namespace
