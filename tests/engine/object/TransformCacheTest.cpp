// The world pose is kept between reads: every write of a transform or of any of
// its parents must show in the next read, at any depth and in any order.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

bool Near(const Vector3& a, const Vector3& b, float eps = 1e-4f) { return glm::length(a - b) < eps; }
bool Near(const Quaternion& a, const Quaternion& b) { return std::abs(glm::dot(a, b)) > 1 - 1e-5f; }

// The world matrix walked from the local poses, as a reference for the cache.
Matrix4x4 Walk(const Transform* t) {
  Matrix4x4 m = glm::translate(Matrix4x4(1), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
                glm::scale(Matrix4x4(1), t->localScale());
  return t->parent() ? Walk(t->parent()) * m : m;
}

void ExpectMatchesWalk(const Transform* t) {
  const Matrix4x4 m = Walk(t);
  EXPECT_TRUE(Near(t->position(), Vector3(m[3]))) << t->Path();
  EXPECT_TRUE(Near(t->TransformPoint(Vector3(1, 2, 3)), Vector3(m * Vector4(1, 2, 3, 1)))) << t->Path();
  const Matrix4x4 inv = t->worldToLocalMatrix();
  EXPECT_TRUE(Near(Vector3(inv * m * Vector4(4, -5, 6, 1)), Vector3(4, -5, 6))) << t->Path();
}

struct Chain : ::testing::Test {
  Runtime rt;
  std::vector<Transform*> links;
  void SetUp() override {
    Transform* parent = nullptr;
    for (int i = 0; i < 4; ++i) {
      auto* o = rt.world().CreateObject("L" + std::to_string(i), parent);
      o->transform()->SetLocalPosition(Vector3(1, 0, 0));
      o->transform()->SetLocalEulerAngles(Vector3(0, 30, 0));
      parent = o->transform();
      links.push_back(parent);
    }
  }
};

TEST_F(Chain, EveryWriteOfAParentShowsInTheNextReadOfADeepChild) {
  Transform* leaf = links.back();
  ExpectMatchesWalk(leaf);
  // Each kind of write, each at a different depth, with a read between.
  links[0]->SetPosition(Vector3(5, 1, 0));
  ExpectMatchesWalk(leaf);
  links[1]->SetLocalScale(Vector3(2, 1, 0.5f));
  ExpectMatchesWalk(leaf);
  links[2]->Rotate(Vector3(10, 0, 0));
  ExpectMatchesWalk(leaf);
  // Two writes with no read between: the second finds the child already stale.
  links[0]->SetLocalPosition(Vector3(0, 3, 0));
  links[1]->SetLocalEulerAngles(Vector3(0, 0, 45));
  ExpectMatchesWalk(leaf);
  // A read of the middle cleans it but not the leaf; a write above must still reach the leaf.
  (void)links[2]->position();
  links[0]->SetLocalRotation(glm::angleAxis(0.3f, Vector3(0, 1, 0)));
  ExpectMatchesWalk(leaf);
  EXPECT_TRUE(Near(leaf->rotation(), links[0]->localRotation() * links[1]->localRotation() * links[2]->localRotation() *
                                         leaf->localRotation()));
}

TEST_F(Chain, ReparentingKeepsTheWorldPoseAndThenFollowsTheNewParent) {
  Transform* leaf = links.back();
  auto* other = rt.world().CreateObject("Other")->transform();
  other->SetPosition(Vector3(-3, 2, 7));
  other->SetEulerAngles(Vector3(0, 90, 0));
  const Vector3 p = leaf->position();
  const Quaternion q = leaf->rotation();
  leaf->SetParent(other, true);
  EXPECT_TRUE(Near(leaf->position(), p));
  EXPECT_TRUE(Near(leaf->rotation(), q));
  // The old parent no longer moves it; the new one does, position and rotation both.
  links[0]->SetPosition(Vector3(100, 0, 0));
  EXPECT_TRUE(Near(leaf->position(), p));
  other->Translate(Vector3(0, 1, 0), Space::World);
  EXPECT_TRUE(Near(leaf->position(), p + Vector3(0, 1, 0)));
  other->Rotate(Vector3(0, 1, 0), 90, Space::World);
  ExpectMatchesWalk(leaf);
  EXPECT_TRUE(Near(leaf->rotation(), other->rotation() * leaf->localRotation()));
}

TEST_F(Chain, ChangeStampRisesWithAnyParentsWriteAndOnlyThen) {
  Transform* leaf = links.back();
  const auto s0 = leaf->ChangeStamp();
  EXPECT_EQ(leaf->ChangeStamp(), s0);
  (void)links[0]->position();
  EXPECT_EQ(leaf->ChangeStamp(), s0);
  links[1]->SetLocalPosition(Vector3(0, 1, 0));
  const auto s1 = leaf->ChangeStamp();
  EXPECT_GT(s1, s0);
  links.back()->SetLocalPosition(Vector3(0, 2, 0));
  EXPECT_GT(leaf->ChangeStamp(), s1);
  EXPECT_EQ(links[1]->ChangeStamp(), s1);
}

struct CountingWatcher final : TransformWatchLink {
  int calls = 0;
  Transform* last = nullptr;
  bool readOnCall = true;
  void OnTransformChanged(Transform& t) override {
    ++calls;
    last = &t;
    if (readOnCall) (void)t.ChangeStamp();
  }
};

TEST_F(Chain, AWatcherHearsOwnAndParentWritesOncePerChangeBetweenReads) {
  CountingWatcher w;
  w.readOnCall = false;
  Transform* leaf = links.back();
  leaf->AddWatch(w);
  links[0]->SetLocalPosition(Vector3(0, 1, 0));
  EXPECT_EQ(w.calls, 1);
  EXPECT_EQ(w.last, leaf);
  // Unread since: a second write is the same pending change.
  links[2]->SetLocalPosition(Vector3(0, 1, 0));
  leaf->SetLocalPosition(Vector3(0, 1, 0));
  EXPECT_EQ(w.calls, 1);
  // After a read, the next change is heard again, from any level.
  (void)leaf->position();
  links[1]->SetLocalScale(Vector3(2));
  EXPECT_EQ(w.calls, 2);
  leaf->RemoveWatch(w);
  (void)leaf->position();
  links[0]->SetLocalPosition(Vector3(0, 2, 0));
  EXPECT_EQ(w.calls, 2);
}

TEST_F(Chain, AWatcherSetOnAStaleTransformStillHearsTheNextChange) {
  CountingWatcher w;
  Transform* leaf = links.back();
  links[0]->SetLocalPosition(Vector3(0, 5, 0));  // leaf is stale, nobody has read it
  leaf->AddWatch(w);
  links[1]->SetLocalPosition(Vector3(0, 5, 0));
  EXPECT_EQ(w.calls, 1);
  links[1]->SetLocalPosition(Vector3(0, 6, 0));
  EXPECT_EQ(w.calls, 2);  // this watcher reads on each call
}

TEST(TransformCache, WritingTheOwnPoseBackThroughItsOwnReadsKeepsIt) {
  Runtime rt;
  auto* p = rt.world().CreateObject("P")->transform();
  auto* c = rt.world().CreateObject("C", p)->transform();
  p->SetPosition(Vector3(1, 2, 3));
  p->SetEulerAngles(Vector3(0, 45, 0));
  c->SetLocalPosition(Vector3(0, 0, 2));
  c->SetLocalEulerAngles(Vector3(10, 0, 0));
  const Vector3 pos = c->position();
  const Quaternion rot = c->rotation();
  c->SetPositionAndRotation(c->position(), c->rotation());
  EXPECT_TRUE(Near(c->position(), pos));
  EXPECT_TRUE(Near(c->rotation(), rot));
  c->SetPositionAndRotation(c->position() + Vector3(0, 1, 0), rot);
  EXPECT_TRUE(Near(c->position(), pos + Vector3(0, 1, 0)));
}

}  // namespace
