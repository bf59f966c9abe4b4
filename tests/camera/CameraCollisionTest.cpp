/*
 * Places box colliders around a rig at the origin and checks the camera distance and target share
 * that ProcessCollision returns, then checks how TransparencyManager fades materials. The
 * collision tests build the world with Wall and read the result through Distance, so one call is
 * one full collision pass with no frame step. The fading tests work frame by frame: an object has
 * to be reported again before each step to stay faded, and once the reports stop it recovers and
 * is forgotten. Both fixtures sit on RigFixture, whose SetUp must run before they touch the rig or
 * the fader.
 */
#include "RigFixture.h"
#include "camera/Collision/CollisionMarkers.h"
#include "camera/Transparency/TransparencyManager.h"
#include "camera/Utils/Math.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "tests/testing/DataFolder.h"

namespace {

using namespace camera_test;
using Game::Character::CollisionSystem::CameraCollision;
using Game::Character::CollisionSystem::IgnoreCollision;
using Game::Character::CollisionSystem::TransparencyManager;
using Game::Character::CollisionSystem::TransparentCollision;

// Adds no camera movement of its own. Its type matters to the marker test, where a wall is ignored
// or not depending on whether ThirdPerson is listed.
class NoMode : public CameraMode {
 public:
  Game::Character::Modes::Type Type() const override { return Game::Character::Modes::Type::ThirdPerson; }
};

// The camera target at the origin looking along +z, so the camera stands at -z.
// The collision runs on its built-in table: the data folder is empty.
class CameraCollisionTest : public RigFixture {
 protected:
  // Constructed with the fixture, so the empty data folder is in place before SetUp runs. A
  // shipped collision table could otherwise change the tolerance and minimum the expected numbers
  // rely on.
  testing_support::DataFolder builtInOnly{"camera-collision-built-in"};
  const Vector3 Target{0, 0, 0};
  const Vector3 Head{0, 0, 0};
  const Vector3 Forward{0, 0, 1};

  void SetUp() override {
    RigFixture::SetUp();
    manager = MakeManager(AddMode<NoMode>("OnFoot"));
  }
  // A thin wall across the view, `behind` metres behind the target.
  engine::SceneObject* Wall(float behind, const std::string& tag = "Untagged") {
    engine::SceneObject* o = rt.world().CreateObject("Wall");
    // The box is centred on its position, so half its 0.1 thickness is added to put the near face
    // exactly at `behind`: for 1.2 the centre is at -1.25 and the face at -1.2.
    o->transform()->SetPosition(Vector3(0, 0, -behind - 0.05f));
    o->AddComponent<engine::BoxCollider>()->size = Vector3(6, 6, 0.1f);
    o->SetTag(tag);
    return o;
  }
  // Indexes follow the option order of the selection: 0 Simple, 1 Spherical, 2 Volumetric. The
  // write goes to the "Default" mode.
  void Algorithm(int index) { collision->config()->SetSelection("Default", "CollisionAlgorithm", index); }
  // Target and head coincide here, so the share `t` tells nothing and is dropped; only the camera
  // distance is returned.
  float Distance(float wanted = 3) {
    float t = 0, d = 0;
    collision->ProcessCollision(Target, Head, Forward, wanted, t, d);
    return d;
  }
  CameraManager* manager = nullptr;
};

TEST_F(CameraCollisionTest, SimpleStopsTheToleranceShortOfAWallAndNeverNearerThanTheMinimum) {
  Wall(1.2f);
  // The wall face at 1.2 less the 0.5 tolerance gives 0.7.
  EXPECT_NEAR(Distance(), 0.7f, 1e-3f);
  EXPECT_NEAR(camera->nearClipPlane, CameraCollision::LowDistanceNearClipPlanes, 1e-6f) << "close: low near plane";
}

TEST_F(CameraCollisionTest, SimpleClampsToMinDistance) {
  Wall(0.8f);
  // 0.8 less the 0.5 tolerance would be 0.3, which is under the minimum, so the result is raised
  // to 0.5.
  EXPECT_NEAR(Distance(), 0.5f, 1e-3f);
}

struct AlgorithmCase {
  const char* name;
  int index;
  float wall;
  float expected;
};
void PrintTo(const AlgorithmCase& c, std::ostream* os) { *os << c.name; }

class CollisionAlgorithmTest : public CameraCollisionTest, public ::testing::WithParamInterface<AlgorithmCase> {};

TEST_P(CollisionAlgorithmTest, KeepsTheCameraInFrontOfTheWall) {
  const AlgorithmCase& c = GetParam();
  Algorithm(c.index);
  // Measured before the wall exists, so a later shorter distance can only come from the wall and
  // not from the algorithm itself.
  EXPECT_NEAR(Distance(5), 5.f, 1e-3f) << "nothing in the way: the full distance";
  Wall(c.wall);
  const float d = Distance(5);
  // The margin is wider than in the Simple tests because it also has to cover the slanted rays of
  // the cone.
  EXPECT_NEAR(d, c.expected, 0.05f);
  EXPECT_LT(d, c.wall) << "the camera stays on the hero's side of the wall";
}

// Spherical: the swept sphere of 0.1 starts 0.1 ahead of the target, so the wall is
// met 0.1 + wall - 0.1 along it, less the 0.5 tolerance. Volumetric: the cone's
// rays run a little longer than the axis, less the tolerance and a further 0.5.
INSTANTIATE_TEST_SUITE_P(Algorithms, CollisionAlgorithmTest,
                         ::testing::Values(AlgorithmCase{"Simple", 0, 3, 2.5f}, AlgorithmCase{"Spherical", 1, 3, 2.5f},
                                           AlgorithmCase{"Volumetric", 2, 3, 2.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraCollisionTest, UnknownAlgorithmFallsBackToSimple) {
  collision->config()->SetSelection("Default", "CollisionAlgorithm", 99);  // clamped to the last option
  EXPECT_EQ(collision->config()->GetSelection("CollisionAlgorithm"), "Volumetric");
  // An algorithm name the code does not know, as a broken resource could leave it.
  collision->config()->DeserializeText(R"({ "Default": { "CollisionAlgorithm": ["Selection", 0, "Cone", "Simple"] } })",
                                       "test");
  // Index 0 of this list selects "Cone", for which the lookup gives null. The collision pass must
  // cope with that null, and the 0.7 below is the Simple result for a wall at 1.2.
  EXPECT_EQ(collision->GetCollisionAlgorithm("Cone"), nullptr);
  Wall(1.2f);
  EXPECT_NEAR(Distance(), 0.7f, 1e-3f);
}

TEST_F(CameraCollisionTest, TaggedAndMarkedCollidersDoNotMoveTheCamera) {
  // The walls of this test pile up in the world. Each new one stands nearer than the last, so it
  // is met first, and the full distance of 3 shows that none of those placed so far blocks.
  Wall(1.2f, "Player");
  EXPECT_NEAR(Distance(), 3.f, 1e-3f);
  engine::SceneObject* glass = Wall(1.0f, "CameraTransparent");
  EXPECT_NEAR(Distance(), 3.f, 1e-3f);
  EXPECT_TRUE(TransparencyManager::Instance()->IsTracked(glass)) << "reported to the fader";
  engine::SceneObject* trigger = Wall(0.9f);
  trigger->GetComponent<engine::BoxCollider>()->isTrigger = true;
  EXPECT_NEAR(Distance(), 3.f, 1e-3f);
}

TEST_F(CameraCollisionTest, IgnoreMarkerOnlyWorksForTheModesItLists) {
  engine::SceneObject* w = Wall(1.2f);
  auto* marker = w->AddComponent<IgnoreCollision>();
  // The active mode is of type ThirdPerson, so a list naming just the vehicle type leaves the wall
  // solid: 1.2 less 0.5.
  marker->NeededCameraMods = {Type::ThirdPersonVehicle};
  EXPECT_NEAR(Distance(), 0.7f, 1e-3f) << "blocks the on-foot camera";
  marker->NeededCameraMods = {Type::ThirdPerson};
  EXPECT_NEAR(Distance(), 3.f, 1e-3f);
  // An empty list still lets the camera through, so it does not mean that the marker is switched
  // off.
  marker->NeededCameraMods.clear();
  EXPECT_NEAR(Distance(), 3.f, 1e-3f);
}

TEST_F(CameraCollisionTest, TargetIsPulledTowardTheHeadByABlockerBetweenThem) {
  // Head at 1.8 above the target; a slab 0.9 below the head.
  engine::SceneObject* slab = rt.world().CreateObject("Slab");
  // The slab is 0.1 thick and centred at 0.85, which puts its top face at 0.9, halfway down from
  // the head.
  slab->transform()->SetPosition(Vector3(0, 0.9f - 0.05f, 0));
  slab->AddComponent<engine::BoxCollider>()->size = Vector3(4, 0.1f, 4);
  float t = 0, d = 0;
  collision->ProcessCollision(Vector3(0, 0, 0), Vector3(0, 1.8f, 0), Forward, 3, t, d);
  // The share runs from the head (0) to the target (1). Going down from 1.8 the slab is met after
  // 0.9, less the 0.5 tolerance leaves 0.4, and 0.4 / 1.8 is about 0.222.
  EXPECT_NEAR(t, (0.9f - 0.5f) / 1.8f, 1e-3f);
}

TEST_F(CameraCollisionTest, HeadOnTheTargetOrBrokenInputNeverGivesNaN) {
  float t = 0, d = 0;
  collision->ProcessCollision(Vector3(1, 1, 1), Vector3(1, 1, 1), Forward, 3, t, d);
  // With head and target on one point there is no direction between them to test, and a division
  // by that zero length would give NaN. The target counts as fully reached.
  EXPECT_EQ(t, 1.f);
  EXPECT_EQ(d, 3.f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Both the target and the wanted distance are NaN here. The test asks just for finite results
  // and leaves their values open.
  collision->ProcessCollision(Vector3(nan, 0, 0), Vector3(0, 1, 0), Forward, nan, t, d);
  EXPECT_TRUE(std::isfinite(t));
  EXPECT_TRUE(std::isfinite(d));
}

TEST_F(CameraCollisionTest, DisabledGivesFullDistanceAndTheNearPlaneStillFollowsDistance) {
  Wall(1.2f);
  // The wall at 1.2 stays in place, so getting 1.5 back shows that the obstacle is really not
  // consulted.
  collision->Enable(false);
  float t = 0, d = 0;
  collision->ProcessCollision(Target, Head, Forward, 1.5f, t, d);
  EXPECT_EQ(t, 1.f);
  EXPECT_EQ(d, 1.5f);
  // The near plane is chosen from the resulting distance even with collision off: 0.07 at a
  // distance of 1.5, and 0.01 at 4.
  EXPECT_NEAR(camera->nearClipPlane, 0.07f, 1e-6f);
  collision->ProcessCollision(Target, Head, Forward, 4, t, d);
  EXPECT_NEAR(camera->nearClipPlane, 0.01f, 1e-6f) << "the configured near plane";
}

// --- occluder fading ---

class TransparencyTest : public RigFixture {
 protected:
  void SetUp() override {
    RigFixture::SetUp();
    fader = TransparencyManager::Instance();
    glass = engine::render::Material::Create();
    glass->SetColor(engine::Color(0.2f, 0.4f, 0.6f, 0.9f));
  }
  // The material is set as the shared one, so panes given the same pointer fade together and the
  // test can read the alpha straight from `glass`.
  engine::SceneObject* Pane(const std::string& name, engine::render::MaterialPtr m) {
    engine::SceneObject* o = rt.world().CreateObject(name);
    o->AddComponent<engine::MeshFilter>();
    o->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::move(m));
    return o;
  }
  // The report comes before the step in each round, because a frame without a report lets the
  // object start to recover.
  void ReportFor(engine::SceneObject* o, int frames) {
    for (int i = 0; i < frames; ++i) {
      fader->UpdateObject(o);
      rt.Step();
    }
  }
  TransparencyManager* fader = nullptr;
  engine::render::MaterialPtr glass;
};

TEST_F(TransparencyTest, ReportedOccluderFadesThenRestoresAndIsForgotten) {
  engine::SceneObject* pane = Pane("Pane", glass);
  ReportFor(pane, 30);
  // Thirty reported frames are enough for the alpha to settle near the faded value of 0.5,
  // starting from 0.9.
  EXPECT_NEAR(glass->color().a, 0.5f, 0.02f);
  EXPECT_FLOAT_EQ(glass->color().r, 0.2f) << "only the alpha changes";
  Frames(120);
  EXPECT_FLOAT_EQ(glass->color().a, 0.9f);
  EXPECT_FALSE(fader->IsTracked(pane));
}

TEST_F(TransparencyTest, SharedMaterialKeepsItsTrueOriginalWhenASecondObjectJoinsMidFade) {
  engine::SceneObject* a = Pane("A", glass);
  engine::SceneObject* b = Pane("B", glass);
  ReportFor(a, 4);
  const float half = glass->color().a;
  // These two bounds make sure that the fade is really under way and not finished when B joins;
  // otherwise the test would prove nothing.
  ASSERT_LT(half, 0.85f);
  ASSERT_GT(half, 0.5f);
  // B comes in while the shared material is half faded; A keeps being reported.
  for (int i = 0; i < 20; ++i) {
    fader->UpdateObject(a);
    fader->UpdateObject(b);
    rt.Step();
  }
  // Had B recorded the alpha it found on joining, this would be below 0.85 and the material would
  // stay partly transparent after both are released.
  EXPECT_FLOAT_EQ(fader->OriginalAlphaOf(glass.get()), 0.9f);
  Frames(150);
  EXPECT_FLOAT_EQ(glass->color().a, 0.9f) << "not left at the half-faded value B first saw";
  EXPECT_EQ(fader->TrackedCount(), 0u);
}

TEST_F(TransparencyTest, DestroyedOccluderIsDroppedAndItsMaterialRestored) {
  engine::SceneObject* pane = Pane("Pane", glass);
  ReportFor(pane, 20);
  ASSERT_LT(glass->color().a, 0.6f);
  rt.world().DestroyImmediate(pane);
  // The fader notices the loss on its next frame. It has to reach the material without the pane,
  // which is already gone.
  Frames(1);
  EXPECT_EQ(fader->TrackedCount(), 0u);
  EXPECT_FLOAT_EQ(glass->color().a, 0.9f);
}

TEST_F(TransparencyTest, EachOccluderFadesAtItsOwnPace) {
  auto other = engine::render::Material::Create();
  other->SetColor(engine::Color(1, 1, 1, 1));
  engine::SceneObject* a = Pane("A", glass);
  // Ten frames give A's fade a speed of its own, which would show up in B's first step if the two
  // shared one velocity.
  ReportFor(a, 10);
  engine::SceneObject* b = Pane("B", other);
  // A is released while B starts: B's fade does not inherit A's velocity.
  fader->UpdateObject(b);
  rt.Step();
  // SmoothDamp takes the velocity by reference and updates it, so it needs a variable; zero means
  // starting from rest.
  float rest = 0;
  const float fromRest = Game::Character::Utils::Math::SmoothDamp(1, 0.5f, rest, 0.1f, 1e9f, 1.0f / 60);
  EXPECT_NEAR(other->color().a, fromRest, 1e-5f) << "a fresh fade starts from rest";
}

TEST_F(TransparencyTest, ObjectWithoutRendererIsTrackedButNothingIsWrittenAndQuitRestores) {
  engine::SceneObject* bare = rt.world().CreateObject("Bare");
  // Without a renderer there is no material to read, and the alpha counts as fully opaque.
  EXPECT_FLOAT_EQ(TransparencyManager::GetAlpha(bare), 1.f);
  fader->UpdateObject(bare);
  EXPECT_TRUE(fader->IsTracked(bare));
  engine::SceneObject* pane = Pane("Pane", glass);
  ReportFor(pane, 20);
  // Restores at once, with no frame step in between, and also drops the object that has no
  // material.
  fader->RestoreAll();
  EXPECT_FLOAT_EQ(glass->color().a, 0.9f);
  EXPECT_EQ(fader->TrackedCount(), 0u);
}

}  // namespace
