/*
 * Aims a camera-mounted target manager at boxes placed straight ahead on the z axis and checks
 * what a shot hits, which way it leaves and where the crosshair goes. MakeAim builds the manager,
 * the test places its entities, Frames lets time pass, and only then are casts or shots asked for.
 * CastWithRay is tried with explicit rays, ShootFromCamera through the crosshair with and without
 * a gun. A separate probe picks the auto-aim target at intervals of half a second, so several
 * tests depend on how many frames they run.
 */
#include <cmath>
#include <string>

#include "AimingFixture.h"
#include "combat/BodyPartDamageReciever.h"
#include "player/PlayerInteractionsManager.h"
#include "tests/combat/HeroDouble.h"
#include "engine/math/Vectors.h"
#include "tests/testing/Testing.h"

namespace {

using namespace aiming_test;

// Who stands on a ray from (0, 1, -3) down +z, and what the shot makes of it.
struct CastCase {
  const char* name;
  float personBehindCar;  // metres from the car's face to the person's; 0: no car
  // True leaves the shooter standing on the ray, so that his own box is the first thing it meets.
  bool ownColliderFirst;
  bool friendly;
  TargetType type;
  const char* hitName;  // the entity the result names; "" for none
};
void PrintTo(const CastCase& c, std::ostream* os) { *os << c.name; }

class CastTest : public AimingFixture, public ::testing::WithParamInterface<CastCase> {};

TEST_P(CastTest, ResolvesWhatTheShotHits) {
  const CastCase& c = GetParam();
  MakeAim();
  HitEntity* shooter = Entity("Shooter", Vector3(0, 1, 0), Faction::Police);
  // The shooter starts on the ray, in front of everything else. Unless the case is about his own
  // collider he steps 5 m aside, or the cast would end at him and never reach the target.
  if (!c.ownColliderFirst) shooter->transform()->SetPosition(Vector3(5, 1, 0));
  if (c.personBehindCar > 0) {
    // The car's face at z = 9, 2 m deep; the person a box whose face is the given distance further on.
    Entity<Car>("Car", Vector3(0, 1, 10), Faction::Civilian, Vector3(2, 2, 2));
    // The quarter metre added to the centre is half the box's depth, which puts the face where the
    // case wants it. For 3 m the centre is at z = 12.25 and the face at z = 12, the depth the hit
    // position is compared with below.
    Entity("Person", Vector3(0, 1, 9 + c.personBehindCar + 0.25f), Faction::Civilian, Vector3(0.5f, 2, 0.5f),
           "Character");
  } else {
    Entity("Target", Vector3(0, 1, 10), c.friendly ? Faction::Police : Faction::Civilian);
  }
  Frames(1);
  const auto& r = aim->CastWithRay(shooter, engine::Ray(Vector3(0, 1, -3), Vector3(0, 0, 1)), 100);
  EXPECT_EQ(r.TargetType, c.type);
  // A result without an entity turns into an empty string, so one comparison serves hits and
  // non-hits alike.
  EXPECT_EQ(std::string(r.HitEntity ? r.HitEntity->gameObject()->name : ""), c.hitName);
  if (c.ownColliderFirst) {
    EXPECT_EQ(r.TargetObject, shooter->gameObject());
    // The ray starts at z = -3 and the shooter's box, centred on z = 0 and one metre deep, begins
    // at z = -0.5, which leaves 2.5 m.
    EXPECT_NEAR(r.RayLength, 2.5f, 1e-3f);
  }
  // Only a hit passed on from the car to the person has its point checked. When the car itself is
  // named, the name and type are all that is compared.
  if (c.personBehindCar > 0 && std::string(c.hitName) == "Person") {
    EXPECT_NEAR(r.HitPosition.z, 9 + c.personBehindCar, 1e-3f) << "the hit moves onto the person";
  }
}

// The two car cases bracket the reach behind a car: at 3 m the person takes the hit, at 5 m the
// car keeps it. Both report an enemy, since car and person are civilians and the shooter is
// police, so only the name tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Shots, CastTest,
    ::testing::Values(CastCase{"OwnColliderIsDefaultWithoutEntity", 0, true, false, TargetType::Default, ""},
                      CastCase{"EnemyOfAnotherFaction", 0, false, false, TargetType::Enemy, "Target"},
                      CastCase{"FriendlyFactionIsDefault", 0, false, true, TargetType::Default, "Target"},
                      CastCase{"PersonThreeMetresBehindACarIsHit", 3, false, false, TargetType::Enemy, "Person"},
                      CastCase{"PersonFiveMetresBehindACarIsSafe", 5, false, false, TargetType::Enemy, "Car"}),
    [](const auto& info) { return std::string(info.param.name); });

// A length of 0 is replaced by the camera's far clip plane. The ray starts at z = 0, so the end
// point's z equals that same distance. No shooter is needed for the cast.
TEST_F(AimingFixture, AMissReachesTheFullLengthWithNothingNamed) {
  MakeAim();
  Frames(1);
  const auto& r = aim->CastWithRay(nullptr, engine::Ray(Vector3(0, 1, 0), Vector3(0, 0, 1)), 0);
  EXPECT_EQ(r.TargetType, TargetType::None);
  EXPECT_EQ(r.TargetObject, nullptr);
  EXPECT_FLOAT_EQ(r.RayLength, camera->farClipPlane) << "no length means as far as the camera sees";
  EXPECT_NEAR(r.HitPosition.z, camera->farClipPlane, 1e-2f);
}

// Aiming at a wall 10 m ahead from a muzzle 2 m to the right, facing one way or the other.
struct MuzzleCase {
  const char* name;
  Vector3 muzzleForward;
  // When set, the direction to the aim point is used even if the muzzle faces away from it.
  bool ignoreMuzzleDirection;
  bool alongCamera;
};
void PrintTo(const MuzzleCase& c, std::ostream* os) { *os << c.name; }

class MuzzleTest : public AimingFixture, public ::testing::WithParamInterface<MuzzleCase> {};

// The crosshair's ray meets the wall at (0, 1, 10), while the muzzle sits at z = 11, so the shot
// has to go backwards to reach that point. Whether it may depends on the muzzle's facing.
TEST_P(MuzzleTest, AShotAimedBehindTheMuzzleLeavesAlongTheCamera) {
  const MuzzleCase& c = GetParam();
  MakeAim();
  Box("Wall", Vector3(0, 1, 10.5f), Vector3(40, 10, 1));
  engine::SceneObject* gunObject = rt.world().CreateObject("Gun");
  auto* gun = gunObject->AddComponent<FakeGun>();
  engine::SceneObject* muzzle = rt.world().CreateObject("Muzzle", gunObject->transform());
  muzzle->transform()->SetPosition(Vector3(2, 1, 11));  // past the wall's face: the aim point is behind it
  muzzle->transform()->SetForward(c.muzzleForward);
  gun->muzzle.Reset(muzzle);
  gun->ignoreMuzzleDirection = c.ignoreMuzzleDirection;
  Frames(2);
  Vector3 dir;
  aim->ShootFromCamera(nullptr, Vector3(0, 0, 0), dir, 50, gun, false);
  // This is about (-0.894, 0, -0.447). Against a muzzle facing +z the dot product is -0.447, so
  // the aim point lies behind it and the camera's direction is expected. Against one facing -z it
  // is +0.447, and the shot goes to the aim point.
  const Vector3 toAim = engine::math::Normalize(Vector3(0, 1, 10) - Vector3(2, 1, 11));
  const Vector3 want = c.alongCamera ? Vector3(0, 0, 1) : toAim;
  EXPECT_NEAR(dir.x, want.x, 1e-3f);
  EXPECT_NEAR(dir.z, want.z, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Muzzles, MuzzleTest,
                         ::testing::Values(MuzzleCase{"FacingForward", Vector3(0, 0, 1), false, true},
                                           MuzzleCase{"FacingBack", Vector3(0, 0, -1), false, false},
                                           MuzzleCase{"IgnoringItsFacing", Vector3(0, 0, 1), true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AimingFixture, WithoutAWeaponTheShotLeavesTheCameraThroughTheCrosshair) {
  MakeAim();
  Entity("Target", Vector3(0, 1, 10));
  Frames(2);
  Vector3 dir;
  const auto& r = aim->ShootFromCamera(nullptr, Vector3(0, 0, 0), dir, 0, nullptr, true);
  EXPECT_EQ(r.TargetType, TargetType::Enemy);
  EXPECT_NEAR(r.HitPosition.z, 9.5f, 1e-3f);
  // The hit point is at z = 9.5, half a metre before the target's centre, yet the ray is shorter
  // than that because it begins on the near plane and not at the camera itself.
  EXPECT_NEAR(r.RayLength, 9.5f - camera->nearClipPlane, 1e-3f) << "measured from the camera's near plane";
  // Uses the overload that returns no direction, with a gun whose muzzle is left unset.
  FakeGun* unarmed = rt.world().CreateObject("Unarmed")->AddComponent<FakeGun>();
  EXPECT_EQ(aim->ShootFromCamera(nullptr, Vector3(0, 0, 0), unarmed).TargetType, TargetType::Enemy)
      << "a weapon without a muzzle shoots from the camera too";
}

// The shooter stands between the camera and a target 10 m ahead, his gun's muzzle
// beside him; which parts of his body lie on the crosshair's ray.
struct OwnBodyCase {
  const char* name;
  bool ownCollider;  // on his own object, its face 1.5 m ahead of the camera
  bool childCollider;  // on an object under him, 3 m ahead
  bool bodyPart;  // a part of his elsewhere that passes its hits on to him, 4.5 m ahead
};
void PrintTo(const OwnBodyCase& c, std::ostream* os) { *os << c.name; }

class OwnBodyTest : public AimingFixture, public ::testing::WithParamInterface<OwnBodyCase> {};

// Each part on the ray belongs to the shooter in a different way: by his own object, by a child's
// transform, or by a rerouted entity elsewhere in the scene. The ray has to see through all three
// kinds and still stop at the target.
TEST_P(OwnBodyTest, TheCrosshairsRayPassesTheShootersOwnBody) {
  const OwnBodyCase& c = GetParam();
  auto* facade = rt.world().CreateObject("Facade")->AddComponent<PlayerInteractionsManager>();
  MakeAim();
  engine::SceneObject* body = rt.world().CreateObject("Shooter");
  body->transform()->SetPosition(Vector3(0, 1, 2));
  if (c.ownCollider) body->AddComponent<engine::BoxCollider>();
  auto* shooter = body->AddComponent<HeroDouble<>>();
  shooter->Faction = Faction::Police;
  shooter->Initialization(true);
  facade->SetPlayer(shooter, shooter);
  if (c.childCollider) {
    engine::SceneObject* arm = rt.world().CreateObject("Arm", body->transform());
    arm->transform()->SetPosition(Vector3(0, 1, 3.5f));
    arm->AddComponent<engine::BoxCollider>();
  }
  // The part is not under the shooter's transform. Only RerouteEntity ties it to him, so a check
  // of the hierarchy alone would take it for a stranger.
  if (c.bodyPart) Entity<BodyPartDamageReciever>("Part", Vector3(0, 1, 5))->RerouteEntity.Reset(shooter);
  HitEntity* target = Entity("Target", Vector3(0, 1, 10));
  // Beside the target's edge: a shot that falls back to the muzzle's own line misses it.
  engine::SceneObject* gunObject = rt.world().CreateObject("Gun");
  auto* gun = gunObject->AddComponent<FakeGun>();
  engine::SceneObject* muzzle = rt.world().CreateObject("Muzzle", gunObject->transform());
  // The target reaches from x = -0.5 to 0.5, so a line straight ahead from x = 0.8 passes it by.
  // The muzzle also stands beyond all of the shooter's parts.
  muzzle->transform()->SetPosition(Vector3(0.8f, 1, 6));
  gun->muzzle.Reset(muzzle);
  Frames(40);  // the probe's second run

  EXPECT_EQ(aim->AutoAimTarget(), target->gameObject()) << "the probe looks past him too";
  Vector3 dir;
  const auto& r = aim->ShootFromCamera(shooter, Vector3(0, 0, 0), dir, 50, gun, false);
  EXPECT_EQ(r.TargetType, TargetType::Enemy);
  EXPECT_EQ(r.HitEntity, target);
  // Roughly (-0.223, 0, 0.975). The fallback straight along +z would give x = 0, far outside the
  // tolerance, so the two outcomes can't be confused.
  const Vector3 toAim = engine::math::Normalize(Vector3(0, 1, 9.5f) - Vector3(0.8f, 1, 6));
  EXPECT_NEAR(dir.x, toAim.x, 1e-3f) << "from the muzzle to the crosshair's point on the target";
  EXPECT_NEAR(dir.z, toAim.z, 1e-3f);
}

// The last case puts three of his colliders one behind another, at 1.5, 3 and 4.5 m. Skipping just
// the first hit would pass the other cases but not this one.
INSTANTIATE_TEST_SUITE_P(Bodies, OwnBodyTest,
                         ::testing::Values(OwnBodyCase{"HisOwnCollider", true, false, false},
                                           OwnBodyCase{"AColliderUnderHim", false, true, false},
                                           OwnBodyCase{"APartOfHisBody", false, false, true},
                                           OwnBodyCase{"AllOfThemInARow", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// At 60 frames a second the checks fall at 0.05, 0.3, 0.6 and 1.1 s. The probe's runs at 0.5 and 1
// s lie between them, so the target is picked up at the first and dropped at the second.
TEST_F(AimingFixture, TheProbeTakesAnEntityUnderTheHomePointOnlyAtItsNextRun) {
  MakeAim();
  Frames(3);
  EXPECT_EQ(aim->AutoAimTarget(), nullptr);
  HitEntity* target = Entity("Target", Vector3(0, 1, 10));
  Frames(15);  // 0.25 s: the probe ran at enabling and waits for 0.5 s
  EXPECT_EQ(aim->AutoAimTarget(), nullptr);
  Frames(18);
  EXPECT_EQ(aim->AutoAimTarget(), target->gameObject());
  // The entity stays where it was with its collider in place, so only the flag can make the probe
  // drop it.
  target->Dead = true;
  Frames(30);
  EXPECT_EQ(aim->AutoAimTarget(), nullptr) << "a dead entity is no target";
}

// With a target under the home point and its aim offset 1 m up: the crosshair's colour and place.
struct CrosshairCase {
  const char* name;
  bool autoAim;
  bool colorsRed;
  bool moves;
};
void PrintTo(const CrosshairCase& c, std::ostream* os) { *os << c.name; }

class CrosshairTest : public AimingFixture, public ::testing::WithParamInterface<CrosshairCase> {};

TEST_P(CrosshairTest, FollowsTheTargetOnlyWithAutoAim) {
  const CrosshairCase& c = GetParam();
  // Stored before MakeAim, so that the manager already starts with this choice.
  BaseProfile::StoreValue(c.autoAim, TargetManager::AutoAimKey);
  MakeAim();
  aim->CrosshairColor = engine::Color(0, 1, 0, 1);
  // Fast enough for the slide to finish within the frames run below.
  aim->autoAimPositioningSpeed = 20;
  HitEntity* target = Entity("Target", Vector3(0, 1, 10));
  target->SetNPCShootVectorOffset(Vector3(0, 1, 0));
  Frames(3);
  // Taken after 0.05 s, before the probe's next run can find the target, so this is the
  // crosshair's resting place.
  const Vector3 start = CrosshairScreen();
  Frames(60);
  ASSERT_EQ(aim->AutoAimTarget(), target->gameObject()) << "the target and its offset follow the probe either way";
  EXPECT_EQ(aim->UseAutoAim(), c.autoAim);
  const engine::Color want = c.colorsRed ? engine::Color::Red() : aim->CrosshairColor;
  EXPECT_EQ(crosshair->color, want);
  // The target's position (0, 1, 10) plus its offset of 1 m up, projected onto the screen.
  // Distances are then compared in pixels.
  const Vector3 targetScreen = camera->WorldToScreenPoint(Vector3(0, 2, 10));
  if (c.moves) {
    EXPECT_NEAR(CrosshairScreen().y, targetScreen.y, 1.0f) << "slid onto the offset point";
  } else {
    EXPECT_NEAR(CrosshairScreen().y, start.y, 1e-3f) << "stays where it was";
  }
  EXPECT_NEAR(aim->RopeAimPosition().y, targetScreen.y, 1.0f) << "the rope's aim slides either way";
}

INSTANTIATE_TEST_SUITE_P(AutoAim, CrosshairTest,
                         ::testing::Values(CrosshairCase{"On", true, true, true},
                                           CrosshairCase{"Off", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The flag is only acted on while a frame runs, so each change needs one frame before the image
// follows.
TEST_F(AimingFixture, HiddenCrosshairIsDisabledAndComesBackAFrameLater) {
  MakeAim();
  Frames(2);
  aim->HideCrosshair = true;
  Frames(1);
  EXPECT_FALSE(crosshair->enabled());
  aim->HideCrosshair = false;
  Frames(1);
  EXPECT_TRUE(crosshair->enabled());
}

// The defaults passed to ResolveValue are the opposite of the value expected, so a missing key
// would fail the check. Reopening the store and replacing the manager rule out that the choice
// merely survived in memory.
TEST_F(AimingFixture, TheAutoAimChoiceIsStoredAndReadBack) {
  MakeAim();
  EXPECT_TRUE(aim->UseAutoAim()) << "auto-aim is on for a new player";
  aim->ChangeAutoAim();
  EXPECT_FALSE(aim->UseAutoAim());
  EXPECT_FALSE(BaseProfile::ResolveValue<bool>("AutoAim", true));
  prefs.Reopen();
  rt.world().DestroyImmediate(aim->gameObject());
  MakeAim();
  EXPECT_FALSE(aim->UseAutoAim()) << "the next run finds the stored choice";
  aim->ChangeAutoAim();
  prefs.Reopen();
  EXPECT_TRUE(BaseProfile::ResolveValue<bool>("AutoAim", false)) << "a second change is stored as well";
}

TEST_F(AimingFixture, WithoutCrosshairPartsAutoAimIsOffAndNoProbeRuns) {
  // Must exist before MakeAim, during which the warning may be logged.
  testing_support::LogCapture logs;
  MakeAim(false);
  Entity("Target", Vector3(0, 1, 10));
  // About 0.67 s, long enough for a probe that was running to have found the target.
  Frames(40);
  EXPECT_TRUE(logs.Contains(engine::log::Level::Warning, "Crosshair Image is not set!"));
  EXPECT_FALSE(aim->UseAutoAim());
  EXPECT_EQ(aim->AutoAimTarget(), nullptr);
  Vector3 dir;
  EXPECT_EQ(aim->ShootFromCamera(nullptr, Vector3(0, 0, 0), dir, 0, nullptr, false).TargetType, TargetType::Enemy)
      << "shots still work";
}

}  // namespace
