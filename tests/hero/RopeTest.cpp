// The rope from the controller's side: what a shot through the crosshair
// targets, the flight onto a wall, the cooldown and stamina, and what a drag
// does to each kind of thing it can catch.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "combat/HitEntity.h"
#include "combat/WorldBodies.h"
#include "engine/math/Math.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Templates.h"
#include "hero/IRopeActivable.h"
#include "hero/Player.h"
#include "hero/Rope.h"
#include "tests/hero/HeroFixture.h"

// The flags of the air moves, which the rope only reads.
struct RopeStageProbe {
  // Flight set by hand: the flight management, which follows the player's move
  // state, is switched off so that it leaves the flag alone.
  static void SetSuperFlying(AnimationController& c, bool on) {
    // Written directly because the wall-target case needs only the flag, not a real take-off.
    c.isSuperFlying = on;
    if (on) c.SetUseSuperFly(false);
  }
};

namespace hero_test {
namespace {

using RopeNamespace::State;

// Sets up flat ground and a main camera; the hero comes later, through Hero(), so a test can
// choose his stamina cost. The usual order is Hero(), then the scene, Aim() and Fire(), after
// which the controller and its rope are read.
class RopeFixture : public HeroFixture {
 protected:
  engine::Camera* camera = nullptr;

  void SetUp() override {
    HeroFixture::SetUp();
    FlatGround();
    engine::SceneObject* cam = rt.world().CreateObject("Camera");
    // The tests never pass this camera to the controller, so the tag is what marks it as the one
    // to aim through.
    cam->SetTag("MainCamera");
    camera = cam->AddComponent<engine::Camera>();
    camera->farClipPlane = 1000;
  }
  // The hero at the origin facing +z, the camera behind his shoulder.
  void Hero(float staminaCost = 10) {
    SpawnHero(Vector3(0, 0, 0));
    controller->staminaCost = staminaCost;
    // The rope's own cost alone: its lift-off is also a jump, which the hero charges on top.
    dynamic_cast<Player*>(human)->StaminaPerJump = 0;
    Steps(5);
  }
  void Aim(const Vector3& from, const Vector3& at) {
    // The aim starts from the camera and not from the hero, so distances along the ray count from
    // here. Position comes first, since LookAt turns the camera from where it stands.
    camera->transform()->SetPosition(from);
    camera->transform()->LookAt(at);
  }
  void Fire() {
    // The command is up for exactly one step, which makes one shot. That step has run when Fire()
    // returns, so the rope's state can be read at once.
    driver->command.shootRope = true;
    Steps(1);
    driver->command.shootRope = false;
  }
  float Stamina() { return dynamic_cast<Player*>(human)->Stats().stamina.Current; }
  RopeNamespace::Rope* Visual() { return controller->Rope(); }
  engine::SceneObject* Wall(const std::string& name, float z, const std::string& layer = "SimpleStaticObject") {
    // The z argument names the near face: the box is 1 thick and centred half a unit further, so
    // Wall("Wall", 12) fills 12 to 13 and is hit at 12.
    return Box(name, Vector3(0, 5, z + 0.5f), Vector3(20, 10, 1), layer);
  }
};

// ---------------------------------------------------------------- what a shot targets

enum class Outcome { Flight, Drag, Miss };

struct ShotCase {
  const char* name;
  // Takes the base fixture because RopeShot is declared further down and itself needs this type.
  // The builders cast back to RopeShot to reach its public helpers.
  std::function<void(RopeFixture&)> scene;  // builds what the shot sees
  Outcome outcome;
  float targetZ;  // where the aimed-at face is (flight and drag)
};

class RopeShot : public RopeFixture, public ::testing::WithParamInterface<ShotCase> {
 public:
  // The fixture's helpers, for the cases' scene builders.
  using RopeFixture::Box;
  using RopeFixture::Wall;
  AnimationController* Controller() { return controller; }
};

// Each scene is built after Hero(), as several of them change the controller, and before the
// camera is aimed. The ray runs level at height 2 from z = -3, so objects are met in the order of
// their z.
TEST_P(RopeShot, TargetsTheFirstUsableHitAlongTheAimRay) {
  const ShotCase& c = GetParam();
  Hero();
  c.scene(*this);
  Aim(Vector3(0.6f, 2, -3), Vector3(0.6f, 2, 10));
  const float before = Stamina();
  Fire();
  switch (c.outcome) {
    case Outcome::Flight:
      EXPECT_EQ(controller->RopeState(), RopeShootState::FlyStarting);
      EXPECT_TRUE(controller->IsRopeFlying());
      EXPECT_NEAR(controller->CurrentRopeTarget().point.z, c.targetZ, 0.01f);
      EXPECT_NEAR(controller->CurrentRopeTarget().point.y, 1.0f, 0.01f) << "aimed 1 m below the hit";
      EXPECT_FALSE(Visual()->FailShoot());
      EXPECT_EQ(Visual()->CurrentState(), State::increasing);
      EXPECT_NEAR(Stamina(), before - 10, 0.01f);
      break;
    case Outcome::Drag:
      EXPECT_EQ(controller->RopeState(), RopeShootState::DragStarting);
      EXPECT_NEAR(controller->CurrentRopeTarget().point.z, c.targetZ, 0.01f);
      EXPECT_FALSE(Visual()->FailShoot());
      EXPECT_NEAR(Stamina(), before - 10, 0.01f);
      break;
    case Outcome::Miss:
      // A miss leaves the controller in its default state while the rope is still seen shooting
      // out, marked as failed. Both sides have to be checked, since neither follows from the
      // other.
      EXPECT_EQ(controller->RopeState(), RopeShootState::Default);
      EXPECT_FALSE(controller->IsRopeFlying());
      EXPECT_TRUE(Visual()->FailShoot());
      EXPECT_EQ(Visual()->CurrentState(), State::increasing);
      EXPECT_NEAR(Stamina(), before, 0.01f) << "a miss costs nothing";
      break;
  }
}

// Most rows put something in front of a good wall or take away one condition. Where the obstacle
// should be passed over the expected z is that of the farther object, so stopping too early shows
// as a wrong target and not just as a miss.
INSTANTIATE_TEST_SUITE_P(
    Targets, RopeShot,
    ::testing::Values(
        ShotCase{"ClimbableWall", [](RopeFixture& f) { static_cast<RopeShot&>(f).Wall("Wall", 12); }, Outcome::Flight,
                 12},
        ShotCase{"WallBehindAFlatFace",
                 [](RopeFixture& f) {
                   auto& s = static_cast<RopeShot&>(f);
                   // A slab tilted so the face the ray meets looks mostly up: not climbable, and no stop.
                   s.Box("Slab", Vector3(0, 2, 6), Vector3(20, 0.2f, 4), "SimpleStaticObject", Vector3(-20, 0, 0));
                   s.Wall("Wall", 14);
                 },
                 Outcome::Flight, 14},
        ShotCase{"PlayerTaggedHitIsSkipped",
                 [](RopeFixture& f) {
                   auto& s = static_cast<RopeShot&>(f);
                   // Nearer than the real wall and otherwise just as usable, so only the tag can
                   // make the shot pass it by.
                   s.Wall("Decoy", 5)->SetTag("Player");
                   s.Wall("Wall", 12);
                 },
                 Outcome::Flight, 12},
        ShotCase{"HitWithinOneMetreIsSkipped",
                 [](RopeFixture& f) {
                   auto& s = static_cast<RopeShot&>(f);
                   // Centred at -1.5 with a depth of 1, so its near face is at -2, one unit from
                   // the camera at -3.
                   s.Box("Post", Vector3(0.6f, 2, -1.5f), Vector3(0.5f, 0.5f, 1));  // its face 1 m from the camera
                   // Adds layer 0 to the wall mask. Without it the post could be passed over
                   // because of its layer, and the distance rule would go untested.
                   s.Controller()->wallsLayerMask = s.Controller()->wallsLayerMask.value | 1u;
                   s.Wall("Wall", 12);
                 },
                 Outcome::Flight, 12},
        ShotCase{"ClimbingOffGivesNoWallTarget",
                 [](RopeFixture& f) {
                   auto& s = static_cast<RopeShot&>(f);
                   s.Controller()->enableClimbWalls = false;
                   s.Wall("Wall", 12);
                 },
                 Outcome::Miss, 0},
        ShotCase{"SuperFlightGivesNoWallTarget",
                 [](RopeFixture& f) {
                   auto& s = static_cast<RopeShot&>(f);
                   RopeStageProbe::SetSuperFlying(*s.Controller(), true);
                   s.Wall("Wall", 12);
                 },
                 Outcome::Miss, 0},
        ShotCase{"DraggableBody", [](RopeFixture& f) { static_cast<RopeShot&>(f).Wall("Crate", 8, "SmallDynamic"); },
                 Outcome::Drag, 8},
        ShotCase{"ClimbingOffStillDrags",
                 [](RopeFixture& f) {
                   auto& s = static_cast<RopeShot&>(f);
                   s.Controller()->enableClimbWalls = false;
                   // With climbing off this wall is neither a target nor an obstacle, so the crate
                   // behind it must still be found.
                   s.Wall("Wall", 6);  // not a target: the ray goes on
                   s.Wall("Crate", 9, "SmallDynamic");
                 },
                 Outcome::Drag, 9},
        ShotCase{"BlockingLayerEndsTheScan",
                 [](RopeFixture& f) {
                   auto& s = static_cast<RopeShot&>(f);
                   // Unlike the wall that is merely unusable, this layer stops the search, so the
                   // climbable wall behind must not be reached.
                   s.Wall("Fence", 6, "Terrain");
                   s.Wall("Wall", 12);
                 },
                 Outcome::Miss, 0},
        ShotCase{"WallOutOfReach", [](RopeFixture& f) { static_cast<RopeShot&>(f).Wall("Wall", 110); }, Outcome::Miss,
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- aim ray length

struct RayCase {
  const char* name;
  // The vertical part of the unit aim direction, which is the sine of its elevation: 0 is level, 1
  // straight up and -1 straight down.
  float upDot;
  float farClip;
  float length;
};

class RopeRay : public ::testing::TestWithParam<RayCase> {};

// Calls the length formula on its own, without a hero or a scene. The finite check comes first, as
// a steep ray is where a division by zero or the root of a negative number would show.
TEST_P(RopeRay, ReachesTheHorizontalDistanceButNeverPastTheFarClip) {
  const RayCase& c = GetParam();
  const float got = AnimationController::RopeRayLength(100, c.upDot, c.farClip);
  EXPECT_TRUE(std::isfinite(got));
  EXPECT_NEAR(got, c.length, c.length * 1e-4f);
}

// The length is 100 divided by the cosine of the elevation, capped at the far clip. At 60 degrees
// the cosine is 0.5, which gives 200; at 80 degrees it is about 0.174, which would give 576 and is
// cut to 300. The last row is slightly above 1, as rounding can make it, so one minus its square
// is negative and must still lead to the clip distance.
INSTANTIATE_TEST_SUITE_P(Elevations, RopeRay,
                         ::testing::Values(RayCase{"Level", 0, 1000, 100}, RayCase{"SixtyUp", 0.8660254f, 1000, 200},
                                           RayCase{"SixtyDown", -0.8660254f, 1000, 200},
                                           RayCase{"EightyUpPastTheClip", 0.9848078f, 300, 300},
                                           RayCase{"StraightUp", 1, 1000, 1000},
                                           RayCase{"StraightDown", -1, 1000, 1000},
                                           RayCase{"RoundedPastVertical", 1.0000001f, 500, 500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RopeFixture, AMissStraightUpReachesTheFarClip) {
  Hero();
  camera->farClipPlane = 400;
  Aim(Vector3(0, 2, 0), Vector3(0, 50, 0));
  // Replaces the rotation from Aim(). Straight up runs along the up axis that a look-at normally
  // leans on, so the angle is set outright.
  camera->transform()->SetRotation(engine::math::Euler(-90, 0, 0));
  Fire();
  ASSERT_TRUE(Visual()->FailShoot());
  const Vector3 end = Visual()->TargetPoint();
  ASSERT_TRUE(std::isfinite(end.y));
  // Measured from the rope's own origin, not from the camera, since the failed shot is drawn from
  // there.
  EXPECT_NEAR(engine::math::Distance(end, Visual()->transform()->position()), 400, 0.5f);
}

// ---------------------------------------------------------------- the flight

TEST_F(RopeFixture, FlightLiftsTheHeroAndLandsHimHalfAMetreOffTheWallFacingIt) {
  Hero();
  // The near face is at z = 15, half a unit in front of the centre. The wall is 20 high, so there
  // is room above the hit point to hang on.
  Box("Wall", Vector3(0, 10, 15.5f), Vector3(30, 20, 1), "SimpleStaticObject");
  Aim(Vector3(0.6f, 2, -3), Vector3(0.6f, 6, 15));
  int jumps = 0;
  controller->JumpEvent.Add([&] { ++jumps; });
  const float before = Stamina();
  Fire();
  ASSERT_EQ(controller->RopeState(), RopeShootState::FlyStarting);
  // One more step, because the shot only enters FlyStarting and the lift-off follows from it.
  Steps(1);
  EXPECT_FALSE(controller->AnimOnGround());
  EXPECT_EQ(jumps, 1) << "the lift-off is a jump";

  bool flew = false;
  int guard = 0;
  // The guard ends the loop if he never arrives. The flew flag remembers that the Flying stage was
  // passed through, which can no longer be seen once the flight is over.
  while (controller->IsRopeFlying() && guard++ < 400) {
    Steps(1);
    flew = flew || controller->RopeState() == RopeShootState::Flying;
  }
  ASSERT_TRUE(flew);
  EXPECT_FALSE(controller->IsRopeFlying());
  EXPECT_EQ(controller->CurAnimState(), AnimState::WallClimb);
  EXPECT_NEAR(Position().z, 15 - 0.5f, 0.05f) << "half a metre off the wall";
  EXPECT_GT(Position().y, 2.0f) << "up on the wall, not at its foot";
  EXPECT_NEAR(engine::math::Dot(hero->transform()->forward(), Vector3(0, 0, 1)), 1, 0.01f) << "facing the wall";
  EXPECT_FALSE(Visual()->RopeEnabled()) << "the rope goes once he arrives";
  EXPECT_NEAR(Stamina(), before - 10, 0.01f) << "stamina is spent once, at the start";

  const Vector3 arrived = Position();
  // A further second shows that the climb holds by itself and that he does not drop off as soon as
  // the rope is gone.
  Seconds(1.0f);
  EXPECT_EQ(controller->CurAnimState(), AnimState::WallClimb);
  EXPECT_GT(Position().y, arrived.y - 0.5f) << "he stays on the wall";
}

TEST_F(RopeFixture, JumpDuringTheFlightCancelsItUpright) {
  Hero();
  // Far enough away that he is still in the air when the jump comes a few steps into the flight.
  Box("Wall", Vector3(0, 10, 40.5f), Vector3(30, 20, 1), "SimpleStaticObject");
  Aim(Vector3(0.6f, 2, -3), Vector3(0.6f, 8, 40));
  Fire();
  int guard = 0;
  while (controller->RopeState() != RopeShootState::Flying && guard++ < 100) Steps(1);
  ASSERT_EQ(controller->RopeState(), RopeShootState::Flying);
  Steps(3);
  driver->command.jump = true;
  Steps(1);
  EXPECT_FALSE(controller->IsRopeFlying());
  EXPECT_EQ(controller->RopeState(), RopeShootState::Default);
  EXPECT_FALSE(Visual()->RopeEnabled());
  // The flight may tilt him toward the target, so the cancel has to bring his up axis back to
  // vertical.
  EXPECT_NEAR(engine::math::Dot(hero->transform()->up(), Vector3(0, 1, 0)), 1, 1e-3f);
}

struct ContactCase {
  const char* name;
  const char* layer;
  // Points away from the surface he meets: horizontal for a wall, straight up for a roof. It
  // decides whether the surface can be climbed.
  Vector3 normal;
  bool stillFlying;
  bool onWall;
};

class RopeContact : public RopeFixture, public ::testing::WithParamInterface<ContactCase> {};

// The contact is built by hand and passed straight to the handler, so its layer and normal are
// exact and no real collision has to be arranged. The flight itself is bound for another wall, 40
// units out.
TEST_P(RopeContact, AWallMetInFlightEndsItThereOrCancelsIt) {
  const ContactCase& c = GetParam();
  Hero();
  Box("Wall", Vector3(0, 10, 40.5f), Vector3(30, 20, 1), "SimpleStaticObject");
  Aim(Vector3(0.6f, 2, -3), Vector3(0.6f, 8, 40));
  Fire();
  int guard = 0;
  while (controller->RopeState() != RopeShootState::Flying && guard++ < 100) Steps(1);
  ASSERT_EQ(controller->RopeState(), RopeShootState::Flying);
  engine::SceneObject* met = Box("Met", Vector3(3, 5, 10), Vector3(1, 1, 1), c.layer);
  engine::Collision contact;
  contact.gameObject = met;
  contact.collider = met->GetComponent<engine::Collider>();
  engine::ContactPoint point;
  point.point = Vector3(0.2f, 5, 9.5f);
  point.normal = c.normal;
  contact.contacts.push_back(point);
  controller->OnCollisionEnter(contact);
  EXPECT_EQ(controller->IsRopeFlying(), c.stillFlying);
  EXPECT_EQ(controller->CurAnimState() == AnimState::WallClimb, c.onWall);
  if (c.onWall) {
    // He is put half a unit out along the normal: from (0.2, 5, 9.5) with normal (0, 0, -1) that
    // is (0.2, 5, 9).
    EXPECT_NEAR(engine::math::Distance(Position(), point.point + c.normal * 0.5f), 0, 1e-3f);
  }
}

// The roof is on a wall layer but faces up, so it ends the flight without a climb. The last row
// has a steep normal but not a wall layer, so the flight goes on.
INSTANTIATE_TEST_SUITE_P(
    Contacts, RopeContact,
    ::testing::Values(ContactCase{"SteepWallFinishes", "SimpleStaticObject", Vector3(0, 0, -1), false, true},
                      ContactCase{"RoofCancels", "ComplexStaticObject", Vector3(0, 1, 0), false, false},
                      ContactCase{"NotAWallIsFlownPast", "Default", Vector3(0, 0, -1), true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RopeFixture, ASecondShotWithinTheCooldownIsIgnored) {
  Hero();
  Aim(Vector3(0.6f, 2, -3), Vector3(0.6f, 4, 10));  // nothing there: misses
  Fire();
  ASSERT_TRUE(Visual()->FailShoot());
  Seconds(0.6f);
  ASSERT_EQ(Visual()->CurrentState(), State::disabled) << "a miss retracts on its own";
  Fire();  // 0.62 s after the first
  EXPECT_EQ(Visual()->CurrentState(), State::disabled);
  // Brings the time since the first shot to about 1.04 s. The ignored shot at 0.62 s must not
  // restart the cooldown, or this third one would come only 0.42 s after it and be ignored too.
  Seconds(0.4f);
  Fire();  // past 1 s
  EXPECT_EQ(Visual()->CurrentState(), State::increasing);
}

TEST_F(RopeFixture, RopeButtonsShowAfterAPauseOnlyWhileTheStaminaCoversAShot) {
  Hero(30);
  engine::SceneObject* sprint = rt.world().CreateObject("Sprint");
  engine::SceneObject* a = rt.world().CreateObject("RopeA");
  engine::SceneObject* b = rt.world().CreateObject("RopeB");
  a->SetActive(false);
  b->SetActive(false);
  controller->sprintButton = sprint;
  controller->shootRopeButtons = {a, b};
  // The pause counts once per hidden button and step: with two hidden, a quarter second.
  auto shown = [&] { return int(a->activeSelf()) + int(b->activeSelf()); };
  // With both hidden the half-second pause is used up after 0.25 s, so nothing shows at 0.2 s and
  // one button does at 0.35 s. The other then waits alone for a full half second, until about 0.75
  // s: still hidden at 0.65 s, shown at 0.95 s.
  Seconds(0.2f);
  EXPECT_EQ(shown(), 0) << "not at once";
  Seconds(0.15f);
  EXPECT_EQ(shown(), 1) << "one button per pause";
  Seconds(0.3f);
  EXPECT_EQ(shown(), 1) << "the last one waits its full half second";
  Seconds(0.3f);
  EXPECT_EQ(shown(), 2);

  // Hiding has no pause: both buttons must be gone after a single step once the stamina is below
  // the cost.
  dynamic_cast<Player*>(human)->Stats().stamina.Set(20);  // below a shot's 30
  Steps(1);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(b->activeSelf());

  Box("Wall", Vector3(0, 10, 40.5f), Vector3(30, 20, 1), "SimpleStaticObject");
  Aim(Vector3(0.6f, 2, -3), Vector3(0.6f, 8, 40));
  EXPECT_TRUE(sprint->activeSelf());
  Fire();
  Steps(1);
  EXPECT_FALSE(sprint->activeSelf()) << "no sprint on the rope";
}

// ---------------------------------------------------------------- the drag

class FakeProp : public engine::Behaviour, public PhysicalProp {
 public:
  int calls = 0;
  // Start as non-zero, so that the zeros expected after the call prove that the rope really passed
  // them.
  Vector3 force{1}, torque{1};
  void ReplaceOnDynamic(const Vector3& f, const Vector3& t) override {
    ++calls;
    force = f;
    torque = t;
    // The body is made on the first call and kept for later ones. Until then Body() returns null,
    // like a prop that has not been knocked loose.
    if (!body) body = gameObject()->AddComponent<engine::Rigidbody>();
  }
  engine::Rigidbody* Body() const override { return body; }
  engine::Rigidbody* body = nullptr;
};

class FakeVehicle : public engine::Behaviour, public VehicleBody {
 public:
  Kind kind = Kind::Car;
  int brakesReleased = 0, ridersDropped = 0;
  HitEntity* disturber = nullptr;
  Vector3 dropDirection{0};
  // Looks the body up on each call, so a test has to add a Rigidbody to the same object itself.
  engine::Rigidbody* MainRigidbody() const override { return GetComponent<engine::Rigidbody>(); }
  Kind BodyKind() const override { return kind; }
  void ReleaseWheelBrakes() override { ++brakesReleased; }
  // Records who caused the drop and the direction, and reports success, so the test can check both
  // arguments.
  bool DropDummyRider(HitEntity* who, const Vector3& direction) override {
    ++ridersDropped;
    disturber = who;
    dropDirection = direction;
    return true;
  }
};

class FakeNpc : public engine::Behaviour, public NpcRagdollStatus {
 public:
  bool ragdollable = true;
  engine::SceneObject* hips = nullptr;
  HitEntity* foughtBack = nullptr;
  int ragdolled = 0;
  bool KnockedOutForGood() const override { return false; }
  bool BlastProof() const override { return false; }
  // Both overloads raise the same counter, so a count of 1 means that the body was replaced once,
  // by whichever of them.
  void ReplaceOnRagdoll(bool, const Vector3&) override { ++ragdolled; }
  bool Ragdollable() const override { return ragdollable; }
  // Hands out the hips that the test has set, or null if it set none. GetRagdollHips() gives the
  // same object, so the pull lands on one body whichever way the rope asks.
  engine::SceneObject* ReplaceOnRagdoll(bool) override {
    ++ragdolled;
    return hips;
  }
  engine::Transform* GetRagdollHips() const override { return hips ? hips->transform() : nullptr; }
  void FightBack(HitEntity* t) override { foughtBack = t; }
};

class FakeLever : public engine::Behaviour, public IRopeActivable {
 public:
  engine::SceneObject* by = nullptr;
  void Activate(engine::SceneObject* activator) override { by = activator; }
};

class RopeDrag : public RopeFixture {
 protected:
  // Something on a drag layer 10 m ahead at chest height, the rope fired at it.
  engine::SceneObject* Target(const std::string& layer = "SmallDynamic") {
    // The near face lies at z = 10, centred on the line of the aim, so the level shot meets it
    // squarely.
    engine::SceneObject* o = Box("Target", Vector3(0.6f, 2, 10.5f), Vector3(2, 2, 1), layer);
    return o;
  }
  void FireAndWait() {
    Aim(Vector3(0.6f, 2, -3), Vector3(0.6f, 2, 10));
    Fire();
    ASSERT_EQ(controller->RopeState(), RopeShootState::DragStarting);
    // Up to the step that pulls: the bodies' velocities then show the pull alone.
    for (int i = 0; i < 40 && controller->RopeState() == RopeShootState::DragStarting; ++i) Steps(1);
  }
  // The pull of a drag from the hero's place: toward him, ForceScale of the distance, plus the lift.
  Vector3 Pull(float directionMultiplier, float upMultiplier) const {
    // Uses the direction and distance the controller still holds from the drag, so call it after
    // FireAndWait(). At a distance of 10 the scale is 8: multipliers of 1 give 8 toward the hero
    // and 5 up, while 6 and 6 give 48 and 30.
    const Vector3 dir = controller->TargetDirection();
    return -dir * AnimationController::ForceScale(controller->TargetDistance()) * directionMultiplier +
           Vector3(0, 5 * upMultiplier, 0);
  }
  // To be called right after FireAndWait(), because the rope is in its drag retraction just after
  // the pull and moves on with further steps.
  void ExpectRetracted() {
    EXPECT_EQ(controller->RopeState(), RopeShootState::Default);
    EXPECT_FALSE(controller->IsRopeFlying());
    EXPECT_EQ(Visual()->CurrentState(), State::dragDecreasing);
  }
};

TEST_F(RopeDrag, PullsHarderFartherOutToFiftyMetres) {
  EXPECT_NEAR(AnimationController::ForceScale(10), 8, 1e-4f);
  EXPECT_NEAR(AnimationController::ForceScale(50), 24, 1e-4f);
  // The third check pins the fall-off: a scale that simply kept growing with distance would pass
  // the first two.
  EXPECT_LT(AnimationController::ForceScale(60), AnimationController::ForceScale(50));
}

TEST_F(RopeDrag, APropTurnsPhysicalAndFliesTowardTheHero) {
  Hero();
  auto* prop = Target()->AddComponent<FakeProp>();
  FireAndWait();
  ExpectRetracted();
  ASSERT_EQ(prop->calls, 1);
  // The prop is asked to turn physical without any push of its own, so its velocity below comes
  // from the rope's pull.
  EXPECT_EQ(prop->force, Vector3(0));
  EXPECT_EQ(prop->torque, Vector3(0));
  const Vector3 want = Pull(1, 1);
  const Vector3 v = prop->body->velocity();
  EXPECT_NEAR(v.z, want.z, 0.1f);
  // The wider margin leaves room for gravity, which the car test below switches off.
  EXPECT_NEAR(v.y, want.y, 0.3f);
}

TEST_F(RopeDrag, ACarRollsFreeAndIsPulled) {
  Hero();
  engine::SceneObject* car = rt.world().CreateObject("Car");
  car->SetLayer(std::string_view("BigDynamic"));
  car->transform()->SetPosition(Vector3(0.6f, 1.5f, 11));
  auto* body = car->AddComponent<engine::Rigidbody>();
  body->mass = 1200;
  body->useGravity = false;  // clear of the street, so nothing but the pull moves it
  auto* vehicle = car->AddComponent<FakeVehicle>();
  // The collider sits on a child while the body and the vehicle are on the parent, so the rope has
  // to look up the hierarchy from what it hit.
  engine::SceneObject* shell = rt.world().CreateObject("Shell", car->transform());
  shell->SetLayer(std::string_view("BigDynamic"));
  shell->transform()->SetLocalPosition(Vector3(0));
  shell->AddComponent<engine::BoxCollider>()->size = Vector3(2, 1.5f, 1);
  Steps(1);
  FireAndWait();
  ExpectRetracted();
  EXPECT_EQ(vehicle->brakesReleased, 1);
  EXPECT_EQ(vehicle->ridersDropped, 0);
  // A car gets one and a half times the pull toward the hero, but the same lift as a prop.
  const Vector3 want = Pull(1.5f, 1);
  EXPECT_NEAR(body->velocity().z, want.z, 0.1f);
  EXPECT_NEAR(body->velocity().y, want.y, 0.1f);
}

TEST_F(RopeDrag, AMotorcycleDropsItsRiderAlongItsUp) {
  Hero();
  engine::SceneObject* bike = Target("BigDynamic");
  bike->AddComponent<engine::Rigidbody>();
  auto* vehicle = bike->AddComponent<FakeVehicle>();
  vehicle->kind = VehicleBody::Kind::Motorcycle;
  Steps(1);
  FireAndWait();
  // The kind alone decides: the same fake releases its brakes as a car and drops its rider as a
  // motorcycle, and never both.
  EXPECT_EQ(vehicle->ridersDropped, 1);
  EXPECT_EQ(vehicle->brakesReleased, 0);
  EXPECT_EQ(vehicle->disturber, static_cast<HitEntity*>(human));
  EXPECT_GT(engine::math::Dot(vehicle->dropDirection, Vector3(0, 1, 0)), 0.999f) << "the bike stood upright";
}

TEST_F(RopeDrag, APersonFallsAsARagdollThatFliesTowardTheHero) {
  Hero();
  engine::SceneObject* stranger =
      engine::Instantiate(engine::Templates::Get("Hero"), Vector3(0.6f, 0, 10), engine::math::Euler(0, 180, 0));
  stranger->name = "Stranger";
  // A shot skips what is tagged Player, so this second hero must not carry that tag or the rope
  // would pass through him.
  stranger->SetTag("Untagged");
  stranger->SetLayer(std::string_view("Character"));
  auto* person = stranger->GetComponent<Human>();
  stranger->GetComponent<AnimationController>()->Initialization();
  person->Initialization(true);
  // Marked remote so that he sends no movement commands of his own while the rope is on its way.
  person->SetRemote(true);
  Steps(2);
  // Aims at 1.2 instead of the usual 2, low enough to meet a standing person. FireAndWait() has
  // the higher aim built in, so its loop is repeated here.
  Aim(Vector3(0.6f, 1.2f, -3), Vector3(0.6f, 1.2f, 10));
  Fire();
  ASSERT_EQ(controller->RopeState(), RopeShootState::DragStarting);
  for (int i = 0; i < 40 && controller->RopeState() == RopeShootState::DragStarting; ++i) Steps(1);
  ExpectRetracted();
  EXPECT_FALSE(stranger->activeSelf()) << "replaced by the ragdoll";
  engine::SceneObject* ragdoll = person->CurrentRagdoll();
  ASSERT_NE(ragdoll, nullptr);
  auto* first = ragdoll->GetComponentInChildren<engine::Rigidbody>();
  ASSERT_NE(first, nullptr);
  EXPECT_LT(first->velocity().z, -20.0f) << "thrown toward the hero";
  // The pull on the hips is shared with the limbs hanging from them by their joints.
  EXPECT_GT(first->velocity().y, 3.0f);
}

TEST_F(RopeDrag, AnNpcFightsBackAndItsRagdollHipsArePulled) {
  Hero();
  engine::SceneObject* npcObject = Target("Character");
  auto* npc = npcObject->AddComponent<FakeNpc>();
  engine::SceneObject* hips = rt.world().CreateObject("hips");
  // Kept ten units behind the NPC, so neither the shot nor the NPC's own collider touches the hips
  // and their velocity shows the pull alone.
  hips->transform()->SetPosition(Vector3(0.6f, 1, 20));
  auto* hipsBody = hips->AddComponent<engine::Rigidbody>();
  hips->AddComponent<engine::SphereCollider>()->radius = 0.2f;
  npc->hips = hips;
  FireAndWait();
  EXPECT_EQ(npc->ragdolled, 1);
  EXPECT_EQ(npc->foughtBack, static_cast<HitEntity*>(human));
  // A person's body gets six times the pull and six times the lift of a prop.
  const Vector3 want = Pull(6, 6);
  EXPECT_NEAR(hipsBody->velocity().z, want.z, 0.5f);
  EXPECT_NEAR(hipsBody->velocity().y, want.y, 0.5f);
}

TEST_F(RopeDrag, AnNpcThatCannotFallIsLeftAlone) {
  Hero();
  auto* npc = Target("Character")->AddComponent<FakeNpc>();
  // The refusal has to be asked for before anything else happens: no ragdoll, no fighting back,
  // and the rope still comes back.
  npc->ragdollable = false;
  FireAndWait();
  ExpectRetracted();
  EXPECT_EQ(npc->ragdolled, 0);
  EXPECT_EQ(npc->foughtBack, nullptr);
}

TEST_F(RopeDrag, ALooseRagdollLimbPullsItsHips) {
  Hero();
  engine::SceneObject* hips = rt.world().CreateObject("hips");
  hips->SetLayer(std::string_view("SmallDynamic"));
  hips->transform()->SetPosition(Vector3(0.6f, 2, 12));
  auto* hipsBody = hips->AddComponent<engine::Rigidbody>();
  hips->AddComponent<engine::SphereCollider>()->radius = 0.2f;
  engine::SceneObject* shin = rt.world().CreateObject("shin", hips->transform());
  shin->SetLayer(std::string_view("SmallDynamic"));
  // A world position, although the shin is a child of the hips. It puts the shin's near face at z
  // = 10, in front of the hips at 12, so the shot meets the shin first.
  shin->transform()->SetPosition(Vector3(0.6f, 2, 10.5f));
  auto* shinBody = shin->AddComponent<engine::Rigidbody>();
  shin->AddComponent<engine::BoxCollider>()->size = Vector3(1, 1, 1);
  // No joint ties the two bodies together and gravity is off, so the hips can gain speed only if
  // the rope goes from the limb it hit to the hips.
  hipsBody->useGravity = shinBody->useGravity = false;
  FireAndWait();
  ExpectRetracted();
  EXPECT_LT(hipsBody->velocity().z, -10.0f) << "the hips are pulled toward the hero";
}

TEST_F(RopeDrag, SomethingThatReactsToTheRopeIsActivatedByTheHero) {
  Hero();
  engine::SceneObject* lever = Target("BigDynamic");
  auto* a = lever->AddComponent<FakeLever>();
  // A second one on the same object shows that every such component is activated, not just the
  // first one found.
  auto* b = lever->AddComponent<FakeLever>();
  FireAndWait();
  ExpectRetracted();
  EXPECT_EQ(a->by, hero);
  EXPECT_EQ(b->by, hero);
}

TEST_F(RopeDrag, ATargetGoneBeforeThePullIsOnlyRetracted) {
  Hero();
  engine::SceneObject* crate = Target();
  auto* prop = crate->AddComponent<FakeProp>();
  Aim(Vector3(0.6f, 2, -3), Vector3(0.6f, 2, 10));
  Fire();
  ASSERT_EQ(controller->RopeState(), RopeShootState::DragStarting);
  (void)prop;
  // Destroyed while the rope is still on its way, so the pull finds its target gone. FireAndWait()
  // is not used because it would run on through the pull.
  engine::World::Destroy(crate);
  // Long enough for the delayed pull to come due; the controller must then return to its default
  // state without touching the destroyed object.
  Seconds(0.6f);
  EXPECT_EQ(controller->RopeState(), RopeShootState::Default);
  EXPECT_FALSE(controller->IsRopeFlying());
}

}  // namespace
}  // namespace hero_test
