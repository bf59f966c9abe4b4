/*
 * Checks ray, shape-cast and overlap queries against scenes whose distances can be worked out by
 * hand. QueryTest lays out one row of colliders along +z, and most tests query that row, varying
 * the shape, the layer mask and the trigger handling. The cast cases run as a table through
 * CastTest. A last test builds its own body of several colliders and compares ray distances with
 * the exact shapes. Casts leave out a collider they start inside, while overlaps report it, so the
 * hero counts in one kind of query and not in the other.
 */
#include <algorithm>
#include <functional>

#include "AllocationCount.h"
#include "PhysicsFixture.h"

namespace physics_test {

// Along +z from the origin: the hero's own capsule around the start, a trigger
// at z 2..3, a wall (Default) at z 4.5..5.5, a kinematic body on "Character"
// at z 7.5..8.5 with a child collider on "SmallDynamic" at z 10.5..11.5.
class QueryTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    // The ground gets a layer of its own so that a mask of Default finds the wall and the trigger
    // but not the ground, which the CheckSphere tests rely on.
    Ground("Terrain");
    SceneObject* hero = Make("Hero", Vector3(0, 1, 0), "Player");
    hero->AddComponent<CapsuleCollider>()->height = 2;
    SceneObject* trigger = StaticBox("Trigger", Vector3(0, 1, 2.5f), Vector3(2, 2, 1));
    trigger->GetComponent<BoxCollider>()->isTrigger = true;
    StaticBox("Wall", Vector3(0, 1, 5), Vector3(2, 2, 1));
    Rigidbody* body = DynamicBox("Body", Vector3(0, 1, 8), Vector3(1), 1, "Character");
    // Kinematic, so gravity does not pull the body down in tests that run steps, and its front
    // face stays at z 7.5.
    body->isKinematic = true;
    SceneObject* part = Make("Part", Vector3(0, 1, 11), "SmallDynamic");
    // The part is placed in world space first and parented afterwards; it keeps its world
    // position, so its collider's front is at z 10.5 rather than 8 m further out.
    part->transform()->SetParent(body->transform());
    part->AddComponent<BoxCollider>();
  }
  static std::uint32_t Mask(std::initializer_list<std::string_view> names) { return Layers::GetMask(names); }
};

// One row of the table: a query with its shape, mask and trigger mode already bound, and the
// object and distance it should give.
struct CastCase {
  const char* name;
  std::function<bool(RaycastHit&)> cast;
  const char* expectObject;  // null: no hit
  // How far the shape travels before it touches, not how far away the surface is. A sphere of
  // radius 0.4 cast from z 0 at the wall's face at 4.5 reports 4.5 - 0.4 = 4.1.
  float expectDistance;
};

class CastTest : public QueryTest, public ::testing::WithParamInterface<CastCase> {};

TEST_P(CastTest, FindsTheFirstColliderItsFilterAllows) {
  const CastCase& c = GetParam();
  RaycastHit hit;
  const bool got = c.cast(hit);
  if (!c.expectObject) {
    EXPECT_FALSE(got) << "hit " << (hit.gameObject() ? hit.gameObject()->name : "?");
    return;
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(hit.gameObject()->name, c.expectObject);
  EXPECT_NEAR(hit.distance, c.expectDistance, 0.06f);
  // The hit's transform belongs to the collider that was struck, not to the body above it: the ray
  // that finds Part must give Part's transform, although its Rigidbody sits on Body.
  EXPECT_EQ(hit.transform(), hit.collider->transform());
}

// Start is the centre of the hero's capsule, so casts from here that allow all layers also prove
// that the hero itself is not reported.
const Vector3 Start(0, 1, 0), Fwd(0, 0, 1);
const auto Ignore = QueryTriggerInteraction::Ignore;
const auto Collide = QueryTriggerInteraction::Collide;

INSTANTIATE_TEST_SUITE_P(
    Casts, CastTest,
    ::testing::Values(
        CastCase{"RayStartsInsideHeroAndHitsTrigger", [](RaycastHit& h) { return Physics::Raycast(Start, Fwd, h); },
                 "Trigger", 2},
        CastCase{"RaySkipsTriggers",
                 [](RaycastHit& h) { return Physics::Raycast(Start, Fwd, h, 100, AllLayers, Ignore); }, "Wall", 4.5f},
        CastCase{"RayMaskSkipsDefault",
                 [](RaycastHit& h) { return Physics::Raycast(Start, Fwd, h, 100, Layers::GetMask({"Character"})); },
                 "Body", 7.5f},
        CastCase{"RayFindsChildColliderByItsOwnLayer",
                 [](RaycastHit& h) { return Physics::Raycast(Start, Fwd, h, 100, Layers::GetMask({"SmallDynamic"})); },
                 "Part", 10.5f},
        CastCase{"RayStopsAtMaxDistance",
                 [](RaycastHit& h) { return Physics::Raycast(Start, Fwd, h, 4, AllLayers, Ignore); }, nullptr, 0},
        CastCase{"LinecastShortOfTheWall",
                 [](RaycastHit& h) { return Physics::Linecast(Start, Vector3(0, 1, 4), h, AllLayers, Ignore); },
                 nullptr, 0},
        CastCase{"LinecastDown",
                 [](RaycastHit& h) { return Physics::Linecast(Vector3(3, 5, 0), Vector3(3, -5, 0), h); }, "Ground", 5},
        CastCase{"SphereCast",
                 [](RaycastHit& h) { return Physics::SphereCast(Start, 0.4f, Fwd, h, 100, AllLayers, Ignore); }, "Wall",
                 4.1f},
        CastCase{"SphereCastHitsTriggerWhenAsked",
                 [](RaycastHit& h) { return Physics::SphereCast(Start, 0.4f, Fwd, h, 100, AllLayers, Collide); },
                 "Trigger", 1.6f},
        CastCase{"CapsuleCast",
                 [](RaycastHit& h) {
                   // The front of a capsule of radius 0.3 leads its axis by 0.3, so it meets the
                   // body's face at 7.5 after 7.2.
                   return Physics::CapsuleCast(Vector3(0, 0.6f, 0), Vector3(0, 1.4f, 0), 0.3f, Fwd, h, 100,
                                               Layers::GetMask({"Character"}));
                 },
                 "Body", 7.2f},
        CastCase{"BoxCast",
                 [](RaycastHit& h) {
                   // The box is given by half extents: its front face starts at z 0.25 and reaches
                   // the wall at 4.5 after 4.25.
                   return Physics::BoxCast(Start, Vector3(0.25f), Fwd, h, Quaternion(1, 0, 0, 0), 100, AllLayers,
                                           Ignore);
                 },
                 "Wall", 4.25f},
        CastCase{"BoxCastMissesWithEmptyMask",
                 [](RaycastHit& h) {
                   // A mask of 0 allows no layer at all, so nothing can be hit even though the
                   // path is the same as in the case above.
                   return Physics::BoxCast(Start, Vector3(0.25f), Fwd, h, Quaternion(1, 0, 0, 0), 100, 0);
                 },
                 nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTest, HitsGiveTheBodyOfTheirCollider) {
  RaycastHit hit;
  // The ray lands on the child collider, yet the rigidbody it reports is the one on the parent,
  // since the part has none of its own. The normal points back against the ray, hence z -1.
  ASSERT_TRUE(Physics::Raycast(Start, Fwd, hit, 100, Layers::GetMask({"SmallDynamic"})));
  ASSERT_NE(hit.rigidbody(), nullptr);
  EXPECT_EQ(hit.rigidbody()->gameObject()->name, "Body");
  EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
  EXPECT_NEAR(hit.point.z, 10.5f, 1e-3f);
  // With triggers ignored and all layers allowed the first hit is the wall, which has no Rigidbody
  // on it or above it, so the body is null.
  ASSERT_TRUE(Physics::Raycast(Start, Fwd, hit, 100, AllLayers, Ignore));
  EXPECT_EQ(hit.rigidbody(), nullptr);
}

TEST_F(QueryTest, AllHitsQueriesReportEveryColliderAlongTheWay) {
  std::vector<RaycastHit> hits;
  // Trigger, wall, body and part make 4. The hero is left out because the ray starts inside it,
  // and the ground because the ray runs level at y 1.
  EXPECT_EQ(Physics::RaycastAll(Start, Fwd, hits, 100), 4);
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.gameObject()->name);
  // The names are sorted before the comparison, so the test does not depend on the order in which
  // the hits arrive.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Body", "Part", "Trigger", "Wall"}));
  for (auto& h : hits)
    if (h.gameObject()->name == "Wall") {
      EXPECT_NEAR(h.distance, 4.5f, 1e-3f);
    }
  EXPECT_EQ(Physics::RaycastAll(Start, Fwd, hits, 100, AllLayers, Ignore), 3);
  EXPECT_EQ(Physics::SphereCastAll(Start, 0.3f, Fwd, hits, 100, AllLayers, Ignore), 3);
  // With a reach of 6 the capsule touches the trigger after 1.7 and the wall after 4.2, but the
  // body would need 7.2. Its lowest point is at y 0.3, clear of the ground.
  EXPECT_EQ(Physics::CapsuleCastAll(Vector3(0, 0.6f, 0), Vector3(0, 1.4f, 0), 0.3f, Fwd, hits, 6), 2);
  EXPECT_EQ(Physics::BoxCastAll(Start, Vector3(0.2f), Fwd, hits, Quaternion(1, 0, 0, 0), 100,
                                Layers::GetMask({"Character", "SmallDynamic"})),
            2);
  // Four colliders lie on the ray but the buffer holds two: the result is the number of hits
  // written, not the number that exist. A capacity of 0 gives 0 and no error.
  RaycastHit buffer[2];
  EXPECT_EQ(Physics::RaycastNonAlloc(Start, Fwd, buffer, 2, 100), 2);
  EXPECT_EQ(Physics::RaycastNonAlloc(Start, Fwd, buffer, 0, 100), 0);
}

TEST_F(QueryTest, OverlapsHonourMasksAndTriggers) {
  std::vector<Collider*> out;
  EXPECT_EQ(Physics::OverlapSphere(Vector3(0, 1, 2.5f), 0.2f, out), 1);
  EXPECT_EQ(out[0]->gameObject()->name, "Trigger");
  EXPECT_EQ(Physics::OverlapSphere(Vector3(0, 1, 2.5f), 0.2f, out, AllLayers, Ignore), 0);
  // Half extents of 1.5 along z around 6.5 cover z 5..8, which reaches into the wall (4.5..5.5)
  // and the body (7.5..8.5).
  EXPECT_EQ(Physics::OverlapBox(Vector3(0, 1, 6.5f), Vector3(0.5f, 0.5f, 1.5f), out), 2);  // wall and body
  EXPECT_EQ(Physics::OverlapBox(Vector3(0, 1, 6.5f), Vector3(0.5f, 0.5f, 1.5f), out, Quaternion(1, 0, 0, 0),
                                Layers::GetMask({"Character"})),
            1);
  // Unlike a cast from the same point, an overlap reports the collider around its start: hero,
  // wall, body and part are 4, with the trigger ignored.
  EXPECT_EQ(Physics::OverlapCapsule(Vector3(0, 1, 0), Vector3(0, 1, 12), 0.1f, out, AllLayers, Ignore), 4);
  EXPECT_TRUE(Physics::CheckSphere(Vector3(0, 0, 20), 0.1f));  // the ground
  // The same sphere still touches the ground, but the ground is on Terrain, so a mask of Default
  // must not see it.
  EXPECT_FALSE(Physics::CheckSphere(Vector3(0, 0, 20), 0.1f, Layers::GetMask({"Default"})));
  EXPECT_FALSE(Physics::CheckSphere(Vector3(0, 5, 20), 0.5f));
}

TEST_F(QueryTest, OverlapsIntoABufferFillItFromTheStartAndStopWhenFull) {
  // The capsule along the line meets the wall, the body, its part and the hero.
  std::vector<Collider*> all;
  ASSERT_EQ(Physics::OverlapCapsule(Vector3(0, 1, 0), Vector3(0, 1, 12), 0.1f, all, AllLayers, Ignore), 4);
  // Sorting by address makes the two result sets comparable whatever their order, and the
  // binary_search further down needs the sorted list.
  std::sort(all.begin(), all.end());
  // Cleared to null so that an entry written past the count of 4 would show up in buffer[4].
  Collider* buffer[8] = {};
  ASSERT_EQ(Physics::OverlapCapsuleNonAlloc(Vector3(0, 1, 0), Vector3(0, 1, 12), 0.1f, buffer, AllLayers, Ignore), 4);
  std::vector<Collider*> got(buffer, buffer + 4);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, all);
  EXPECT_EQ(buffer[4], nullptr) << "nothing is written past the count";

  // Room for two of the four colliders: the query returns 2, and both entries must be different
  // members of the full set rather than one collider twice.
  Collider* two[2] = {};
  ASSERT_EQ(Physics::OverlapCapsuleNonAlloc(Vector3(0, 1, 0), Vector3(0, 1, 12), 0.1f, two, AllLayers, Ignore), 2);
  EXPECT_NE(two[0], two[1]);
  for (Collider* c : two) EXPECT_TRUE(std::binary_search(all.begin(), all.end(), c));
  // The sphere lies inside the wall, so there is something to find; the empty span alone makes the
  // result 0.
  EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vector3(0, 1, 5), 0.2f, std::span<Collider*>()), 0);

  // The buffer still holds colliders from the capsule query. The new result must replace entry 0
  // instead of being added behind the old ones.
  ASSERT_EQ(Physics::OverlapSphereNonAlloc(Vector3(0, 1, 2.5f), 0.2f, buffer), 1);
  EXPECT_EQ(buffer[0]->gameObject()->name, "Trigger");
  EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vector3(0, 1, 2.5f), 0.2f, buffer, AllLayers, Ignore), 0);
  ASSERT_EQ(Physics::OverlapBoxNonAlloc(Vector3(0, 1, 6.5f), Vector3(0.5f, 0.5f, 1.5f), buffer, Quaternion(1, 0, 0, 0),
                                        Layers::GetMask({"Character"})),
            1);
  EXPECT_EQ(buffer[0]->gameObject()->name, "Body");
}

TEST_F(QueryTest, OverlapsMeetMeshesAndTurnedBoxesWhereTheyAre) {
  // A ramp of two triangles rising along +x at x 20..24, and a box turned 45 degrees.
  SceneObject* ramp = Make("Ramp", Vector3(20, 0, 0));
  // The four corners form a slope with y = x / 2 in local space, and the two triangles share the
  // edge between corners 0 and 2.
  ramp->AddComponent<MeshCollider>()->SetMesh({{0, 0, -2}, {4, 2, -2}, {4, 2, 2}, {0, 0, 2}}, {0, 1, 2, 0, 2, 3});
  SceneObject* turned = StaticBox("Turned", Vector3(30, 1, 0), Vector3(2, 2, 2));
  turned->transform()->SetRotation(glm::angleAxis(glm::radians(45.0f), Vector3(0, 1, 0)));
  Collider* buffer[4];
  // Reads the shared buffer by reference. The overlap call is the argument, so it has filled the
  // buffer before the names are collected.
  const auto names = [&](int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(buffer[i]->gameObject()->name);
    return v;
  };
  const std::uint32_t notGround = ~Layers::GetMask({"Terrain"});
  // The ramp is 1 m up at x 22; a ball of 0.3 m touches it at 1.2 m and not at 1.6 m.
  EXPECT_EQ(names(Physics::OverlapSphereNonAlloc(Vector3(22, 1.2f, 0), 0.3f, buffer, notGround)),
            std::vector<std::string>{"Ramp"});
  EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vector3(22, 1.6f, 0), 0.3f, buffer, notGround), 0);
  // The turned box's corner reaches 1.41 m out along x; its face only 1 m along the diagonal.
  EXPECT_EQ(names(Physics::OverlapSphereNonAlloc(Vector3(31.5f, 1, 0), 0.2f, buffer, notGround)),
            std::vector<std::string>{"Turned"});
  // A box that was not turned would have its corner at (31, 1), only 0.14 m from this ball, and
  // would be touched. The turned face is 1.56 - 1 = 0.56 m away, beyond the radius of 0.2.
  EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vector3(31.1f, 1, 1.1f), 0.2f, buffer, notGround), 0);
}

TEST_F(QueryTest, OverlapsAllocateNothingOnceTheirBuffersHaveRoom) {
  if (!AllocationCount::Available()) GTEST_SKIP() << "allocations are counted in the sanitizer build";
  SceneObject* ramp = Make("Ramp", Vector3(20, 0, 0));
  // The ramp brings a mesh collider into the counted queries, next to the boxes and the capsule of
  // the common scene.
  ramp->AddComponent<MeshCollider>()->SetMesh({{0, 0, -2}, {4, 2, -2}, {4, 2, 2}, {0, 0, 2}}, {0, 1, 2, 0, 2, 3});
  Steps(2);
  Collider* buffer[8];
  std::vector<Collider*> list;
  int found = 0;
  const auto queries = [&] {
    found += Physics::OverlapSphereNonAlloc(Vector3(0, 1, 2.5f), 0.2f, buffer);
    found += Physics::OverlapBoxNonAlloc(Vector3(0, 1, 9.5f), Vector3(0.5f, 0.5f, 1.5f), buffer);  // body and part
    found += Physics::OverlapCapsuleNonAlloc(Vector3(0, 1, 0), Vector3(0, 1, 12), 0.1f, buffer);
    found += Physics::OverlapSphereNonAlloc(Vector3(22, 1.2f, 0), 0.3f, buffer);
    found += Physics::OverlapCapsule(Vector3(0, 1, 0), Vector3(0, 1, 12), 0.1f, list);
    found += Physics::OverlapBox(Vector3(22, 1, 0), Vector3(1), list);
    found += Physics::CheckSphere(Vector3(0, 0, 20), 0.1f) ? 1 : 0;
  };
  queries();  // the list grows to what it needs
  // Drops the hits of the warm-up round so that the total below covers the 20 counted rounds only.
  found = 0;
  EXPECT_EQ(AllocationCount::Of([&] {
              for (int i = 0; i < 20; ++i) queries();
            }),
            0);
  // Guards against queries that allocate nothing because they find nothing: a round must give more
  // than 10 hits on average.
  EXPECT_GT(found, 20 * 10);
}

TEST_F(QueryTest, QueriesSeeObjectsMadeThisFrameAndForgetRemovedOnes) {
  // The post spans z 1.1..1.3, in front of the trigger at 2. No step runs between making it,
  // switching it off and the two rays, so each change must reach the queries at once.
  SceneObject* post = StaticBox("Post", Vector3(0, 1, 1.2f), Vector3(0.2f));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Start, Fwd, hit));
  EXPECT_EQ(hit.gameObject(), post);
  post->SetActive(false);
  ASSERT_TRUE(Physics::Raycast(Start, Fwd, hit));
  EXPECT_EQ(hit.gameObject()->name, "Trigger");
}

TEST_F(QueryTest, ColliderGeometryHelpers) {
  auto* wall = rt.world().Find("Wall")->GetComponent<BoxCollider>();
  // From outside, the answer is the nearest point of the front face at z 4.5. A point already
  // inside the wall, as in the next check, comes back unchanged.
  EXPECT_EQ(wall->ClosestPoint(Vector3(0, 1, 0)), Vector3(0, 1, 4.5f));
  EXPECT_EQ(wall->ClosestPoint(Vector3(0.5f, 1, 5)), Vector3(0.5f, 1, 5));
  Steps(1);
  const auto b = wall->bounds();
  EXPECT_NEAR(b.extents.z, 0.5f, 0.05f);
  EXPECT_NEAR(b.center.z, 5, 1e-4f);
  auto* hero = rt.world().Find("Hero")->GetComponent<CapsuleCollider>();
  // The hero's capsule is 2 m high around y 1, so its top is at y 2; sideways its surface lies one
  // radius, 0.5, from the axis.
  EXPECT_NEAR(hero->ClosestPoint(Vector3(0, 5, 0)).y, 2, 1e-4f);
  EXPECT_NEAR(hero->ClosestPoint(Vector3(3, 1, 0)).x, 0.5f, 1e-4f);
}

}  // namespace physics_test

namespace physics_test {

// Rays against primitives are answered by their exact shapes, on a body of
// several colliders too: the nearest child wins, a ray through the gap between
// children misses, and a start inside a shape does not count as a hit.
TEST_F(PhysicsFixture, RaysMeetPrimitivesWhereTheirShapesAre) {
  // A body of three parts along x: a box turned 45 degrees about y at x 0, a
  // ball at x 4 and a capsule lying along z at x 8, all at height 1.
  Rigidbody* body = DynamicBox("Body", Vector3(0, 1, 0));
  // Kinematic, so the step below does not let the body fall and the distances can be checked to
  // 1e-4.
  body->isKinematic = true;
  body->transform()->SetRotation(glm::angleAxis(math::Pi / 4, Vector3(0, 1, 0)));
  SceneObject* ball = Make("Ball", Vector3(4, 1, 0));
  ball->transform()->SetParent(body->transform());
  ball->AddComponent<SphereCollider>()->radius = 0.5f;
  SceneObject* pill = Make("Pill", Vector3(8, 1, 0));
  pill->transform()->SetParent(body->transform());
  auto* capsule = pill->AddComponent<CapsuleCollider>();
  // Direction 2 lays the capsule along z. Its height of 3 includes the round caps, so it spans z
  // -1.5..1.5, and a ray from z -5 meets the cap after 3.5.
  capsule->direction = 2;
  capsule->radius = 0.5f;
  capsule->height = 3;
  // Parented after the body turned, the parts keep their world poses, unturned.
  ball->transform()->SetRotation(Quaternion(1, 0, 0, 0));
  pill->transform()->SetRotation(Quaternion(1, 0, 0, 0));
  Steps(1);

  struct Case {
    Vector3 from, dir;
    const char* expect;  // null: no hit
    float distance;
  };
  // A unit box has a half diagonal of sqrt(0.5² + 0.5²) = 0.707, so a ray starting 5 m out meets
  // the corner after 4.293.
  const float corner = std::sqrt(0.5f);  // the turned box's half diagonal
  // For the glancing ray the ball's surface is sqrt(0.25 - 0.2025) = 0.218 in front of its centre,
  // which gives 4.782. The ray from inside the ball passes through it to the pill's side at x 7.5,
  // 3.5 m on.
  const Case cases[] = {
      {{0, 1, -5}, {0, 0, 1}, "Body", 5 - corner},  // onto the turned box's corner
      {{4, 1, -5}, {0, 0, 1}, "Ball", 4.5f},
      {{4.45f, 1, -5}, {0, 0, 1}, "Ball", 5 - std::sqrt(0.5f * 0.5f - 0.45f * 0.45f)},  // a glancing hit
      {{8, 1, -5}, {0, 0, 1}, "Pill", 3.5f},                                            // onto the capsule's cap
      {{8, 5, 0.3f}, {0, -1, 0}, "Pill", 3.5f},                                         // onto its side
      {{2, 1, -5}, {0, 0, 1}, nullptr, 0},                                              // between box and ball
      {{-5, 1, 0}, {1, 0, 0}, "Body", 5 - corner},                                      // the nearest part first
      {{4, 1, 0}, {1, 0, 0}, "Pill", 3.5f},                                             // from inside the ball
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    const bool got = Physics::Raycast(c.from, c.dir, hit, 20);
    SCOPED_TRACE(testing::Message() << "from " << c.from.x << " " << c.from.y << " " << c.from.z);
    if (!c.expect) {
      EXPECT_FALSE(got) << "hit " << hit.gameObject()->name;
      continue;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.gameObject()->name, c.expect);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    // Whichever child was struck, the hit leads to the one Rigidbody that all three colliders
    // share.
    EXPECT_EQ(hit.rigidbody(), body);
  }
}

}  // namespace physics_test
