/*
 * Builds small physics scenes, advances them in fixed steps and checks which contact hooks reach
 * which object, in what order and with what data. A Recorder attached to an object turns incoming
 * hooks into lines of text, so a test sets up its scene, calls Steps and then compares the log.
 * The recorder can also destroy or deactivate an object from inside an enter hook, which one
 * parameterized suite uses to disturb contacts while they are being delivered. Other tests look at
 * positions instead, to see whether layers, materials, radii and trigger flags changed at run time
 * are obeyed.
 */
#include "PhysicsFixture.h"
#include "engine/reflect/Registry.h"

namespace physics_test {

// Writes every contact hook it receives as "Kind:Other", and can act inside one.
class Recorder : public Behaviour {
 public:
  std::vector<std::string> log;
  // Overwritten by each collision enter and left alone by stays, exits and triggers. It is a copy,
  // so a test can read it after Steps has returned.
  Collision lastEnter;
  // Runs on collision enters and trigger enters alike, and again on every further enter, so one
  // recorder may act on several objects in a run.
  enum class Act { None, DestroySelf, DestroyOther, DeactivateOther, DestroyOtherNow } onEnter = Act::None;

  // The name is logged before React runs, because the act may take away this object or the other
  // one.
  void OnCollisionEnter(const Collision& c) override {
    log.push_back("CollisionEnter:" + c.gameObject->name);
    lastEnter = c;
    React(c.gameObject);
  }
  void OnCollisionStay(const Collision& c) override { Add("CollisionStay:" + c.gameObject->name); }
  void OnCollisionExit(const Collision& c) override { log.push_back("CollisionExit:" + c.gameObject->name); }
  void OnTriggerEnter(Collider* c) override {
    log.push_back("TriggerEnter:" + c->gameObject()->name);
    React(c->gameObject());
  }
  void OnTriggerStay(Collider* c) override { Add("TriggerStay:" + c->gameObject()->name); }
  void OnTriggerExit(Collider* c) override { log.push_back("TriggerExit:" + c->gameObject()->name); }

 private:
  // Stays are written once per run of them, so sequences read as Enter, Stay, Exit.
  void Add(const std::string& s) {
    // Looks at the last entry alone. Stays from two partners that alternate, A B A, are therefore
    // written as three entries, and such a log can't be compared as a whole.
    if (log.empty() || log.back() != s) log.push_back(s);
  }
  void React(SceneObject* other) {
    switch (onEnter) {
      case Act::None:
        break;
      case Act::DestroySelf:
        World::Destroy(gameObject());
        break;
      case Act::DestroyOther:
        World::Destroy(other);
        break;
      case Act::DeactivateOther:
        other->SetActive(false);
        break;
      case Act::DestroyOtherNow:
        // Uses DestroyImmediate where the cases above call Destroy, so this act covers removal in
        // the middle of contact delivery.
        World::Get().DestroyImmediate(other);
        break;
    }
  }
};

class ContactTest : public PhysicsFixture {};

using Log = std::vector<std::string>;

TEST_F(ContactTest, CollisionEnterStayExitWithApproachVelocityNormalAndImpulse) {
  auto* ground = Ground()->AddComponent<Recorder>();
  Rigidbody* ball = Ball("Ball", Vector3(0, 3, 0));
  auto* rec = ball->gameObject()->AddComponent<Recorder>();
  // At 0.02 s a step this is 1.2 s. Falling 2.5 m takes sqrt(2 * 2.5 / 9.81) = 0.71 s, about 36
  // steps, which leaves some 24 steps for stays.
  Steps(60);
  EXPECT_EQ(rec->log, (Log{"CollisionEnter:Ground", "CollisionStay:Ground"}));
  EXPECT_EQ(ground->log, (Log{"CollisionEnter:Ball", "CollisionStay:Ball"}));
  // Fell 2.5 m: about 7 m/s when it arrived; the ground comes up at the ball.
  const Collision& c = rec->lastEnter;
  // The square root gives 7.0 m/s. Gravity adds about 0.2 m/s per step, so the tolerance of 0.4
  // allows for roughly two steps. The sign is positive because the velocity is that of the other
  // side as seen from the falling ball.
  EXPECT_NEAR(c.relativeVelocity.y, std::sqrt(2 * 9.81f * 2.5f), 0.4f);
  // An assert, since the lines below read contact 0 and need it to exist.
  ASSERT_GE(c.contactCount(), 1);
  EXPECT_NEAR(c.GetContact(0).normal.y, 1, 1e-3f);
  EXPECT_NEAR(c.GetContact(0).point.y, 0, 0.1f);
  EXPECT_GT(c.impulse.y, 0.0f);
  // The ground has no Rigidbody, so the ball is told of none, while the ground's own record names
  // the ball's body.
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_NEAR(ground->lastEnter.relativeVelocity.y, -c.relativeVelocity.y, 1e-4f);
  EXPECT_EQ(ground->lastEnter.rigidbody, ball);
  EXPECT_NEAR(ground->lastEnter.GetContact(0).normal.y, -1, 1e-3f);
  // Lifting the ball out of contact makes the next step deliver the exit on both sides.
  ball->SetPosition(Vector3(0, 5, 0));
  Steps(1);
  EXPECT_EQ(rec->log.back(), "CollisionExit:Ground");
  EXPECT_EQ(ground->log.back(), "CollisionExit:Ball");
}

TEST_F(ContactTest, TriggerEnterStayExitOnBothSidesAlsoAgainstStaticColliders) {
  // The zone spans y 4 to 6 and x -2 to 2. The post stands inside it at x 1.25 to 1.75, clear of
  // the ball falling along x = 0.
  SceneObject* zone = StaticBox("Zone", Vector3(0, 5, 0), Vector3(4, 2, 4));
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* zoneRec = zone->AddComponent<Recorder>();
  StaticBox("Post", Vector3(1.5f, 5, 0), Vector3(0.5f));
  Rigidbody* ball = Ball("Ball", Vector3(0, 8, 0), 0.25f);
  auto* rec = ball->gameObject()->AddComponent<Recorder>();
  // The ball touches the zone after falling 1.75 m, about 30 steps, and has left it after 4.25 m,
  // about 47 steps. 80 steps cover the whole passage.
  Steps(80);
  EXPECT_EQ(rec->log, (Log{"TriggerEnter:Zone", "TriggerStay:Zone", "TriggerExit:Zone"}));
  // The zone hears the post it was built around at once, the ball on its way through.
  ASSERT_GE(zoneRec->log.size(), 3u);
  EXPECT_EQ(zoneRec->log.front(), "TriggerEnter:Post");
  // Counts entries instead of comparing the whole log, because while the ball is inside, stays of
  // post and ball can mix in an order that doesn't matter here.
  const auto count = [&](const std::string& s) { return std::count(zoneRec->log.begin(), zoneRec->log.end(), s); };
  EXPECT_EQ(count("TriggerEnter:Ball"), 1);
  EXPECT_EQ(count("TriggerExit:Ball"), 1);
  EXPECT_EQ(count("TriggerEnter:Post"), 1);
  EXPECT_EQ(count("TriggerExit:Post"), 0);
}

TEST_F(ContactTest, ChildCollidersReportToTheirBodysObject) {
  Ground();
  Rigidbody* body = DynamicBox("Body", Vector3(0, 3, 0), Vector3(0.5f));
  auto* bodyRec = body->gameObject()->AddComponent<Recorder>();
  SceneObject* foot = rt.world().CreateObject("Foot", body->transform());
  // The foot hangs below the body's own box, so it is the solid collider that lands first.
  foot->transform()->SetLocalPosition(Vector3(0, -1, 0));
  foot->AddComponent<SphereCollider>()->radius = 0.25f;
  auto* footRec = foot->AddComponent<Recorder>();
  SceneObject* sensor = rt.world().CreateObject("Sensor", body->transform());
  sensor->transform()->SetLocalPosition(Vector3(0, -1.2f, 0));
  sensor->AddComponent<SphereCollider>()->isTrigger = true;
  auto* sensorRec = sensor->AddComponent<Recorder>();
  Steps(60);
  ASSERT_FALSE(bodyRec->log.empty());
  EXPECT_EQ(bodyRec->log.front(), "TriggerEnter:Ground");  // the sensor hangs lowest
  // Searched for rather than expected at a fixed place, since the sensor's trigger entries land in
  // the same log.
  EXPECT_NE(std::find(bodyRec->log.begin(), bodyRec->log.end(), "CollisionEnter:Ground"), bodyRec->log.end());
  // The hook goes to the body's object, and thisCollider is how a behaviour there learns which
  // child was hit.
  EXPECT_EQ(bodyRec->lastEnter.GetContact(0).thisCollider, foot->GetComponent<Collider>());
  // A solid child's contact goes to the body alone, whereas the sensor's trigger contact is heard
  // by both the sensor and the body.
  EXPECT_TRUE(footRec->log.empty());
  EXPECT_EQ(sensorRec->log.front(), "TriggerEnter:Ground");
  // The body's own trigger never reports the body.
  for (auto& s : sensorRec->log) EXPECT_EQ(s.find("Body"), std::string::npos) << s;
}

struct ActCase {
  const char* name;
  Recorder::Act act;
  bool onGround;  // the ground's recorder acts, else the ball's
};

class ContactActTest : public ContactTest, public ::testing::WithParamInterface<ActCase> {};

// The ball starts at y 1 inside the zone, which spans y 1 to 2, so its first enter is the zone's
// trigger and the ground follows after a 0.5 m fall. A ball that destroys the other side therefore
// removes the zone before it gets to the ground.
TEST_P(ContactActTest, CallbacksMayDestroyOrDeactivateEitherSide) {
  const ActCase& c = GetParam();
  auto* groundRec = Ground()->AddComponent<Recorder>();
  Rigidbody* ball = Ball("Ball", Vector3(0, 1, 0));
  // Held through Ref because the ball may be destroyed during the run, and the check below has to
  // ask whether the recorder still exists. The ground's plain pointer is read after the steps just
  // in the cases where the ground acts, and so survives.
  Ref<Recorder> ballRec = ball->gameObject()->AddComponent<Recorder>();
  SceneObject* zone = StaticBox("Zone", Vector3(0, 1.5f, 0), Vector3(3, 1, 3));
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  (c.onGround ? groundRec : ballRec.Get())->onEnter = c.act;
  Steps(40);
  // The side that acted still got its enter, and nothing ran after the object went.
  if (c.onGround) {
    EXPECT_EQ(groundRec->log.front(), "CollisionEnter:Ball");
  } else if (ballRec) {
    EXPECT_FALSE(ballRec->log.empty());
  }
  // Steps on after the act, so that a contact pair still holding the removed object would show
  // itself.
  Steps(5);
}

INSTANTIATE_TEST_SUITE_P(Acts, ContactActTest,
                         ::testing::Values(ActCase{"BallDestroysItself", Recorder::Act::DestroySelf, false},
                                           ActCase{"BallDestroysGround", Recorder::Act::DestroyOther, false},
                                           ActCase{"GroundDestroysBall", Recorder::Act::DestroyOther, true},
                                           ActCase{"GroundDeactivatesBall", Recorder::Act::DeactivateOther, true},
                                           ActCase{"GroundDestroysBallAtOnce", Recorder::Act::DestroyOtherNow, true},
                                           ActCase{"BallDestroysGroundAtOnce", Recorder::Act::DestroyOtherNow, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactTest, DeactivatedObjectLeavesWithoutExitAndComesBackWithEnter) {
  Ground();
  Rigidbody* ball = Ball("Ball", Vector3(0, 0.5f, 0));
  auto* rec = ball->gameObject()->AddComponent<Recorder>();
  Steps(5);
  // Deactivation ends the contact silently. The ball hasn't moved when it is switched back on, yet
  // it gets a new enter.
  ball->gameObject()->SetActive(false);
  Steps(5);
  ball->gameObject()->SetActive(true);
  Steps(5);
  EXPECT_EQ(rec->log,
            (Log{"CollisionEnter:Ground", "CollisionStay:Ground", "CollisionEnter:Ground", "CollisionStay:Ground"}));
}

TEST_F(ContactTest, TheLayerMatrixDecidesWhatMeets) {
  Ground("Terrain");
  Rigidbody* ball = Ball("Ball", Vector3(0, 1, 0));
  ball->gameObject()->SetLayer(Layers::NameToLayer("MiniMap"));
  // One second of free fall is about 4.9 m, which takes the ball from y 1 well below the ground.
  Steps(50);
  EXPECT_LT(ball->transform()->position().y, -1.0f) << "MiniMap collides with nothing";
  Rigidbody* other = Ball("Other", Vector3(3, 1, 0));
  const int def = Layers::NameToLayer("Default"), terrain = Layers::NameToLayer("Terrain");
  Physics::IgnoreLayerCollision(def, terrain);
  // Asked with the layers swapped, as a pair must read the same both ways round.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(terrain, def));
  Steps(50);
  EXPECT_LT(other->transform()->position().y, -1.0f);
  // Passing false lets the two layers meet again.
  Physics::IgnoreLayerCollision(def, terrain, false);
  // NameToLayer returns -1 for an unknown name. Such a number must count as being in no mask,
  // though it can't be used as a bit position.
  EXPECT_FALSE(Layers::InMask(-1, Physics::CollisionMask(def)));
}

TEST_F(ContactTest, RunTimeChangesOfTriggerShapeAndMaterialTakeEffect) {
  SceneObject* ground = Ground();
  Rigidbody* bouncy = Ball("Bouncy", Vector3(0, 2, 0));
  auto* col = bouncy->GetComponent<SphereCollider>();
  col->material.bounciness = 1;
  // Maximum takes the larger bounciness of the two touching materials, so the ball's 1 wins
  // whatever the ground has.
  col->material.bounceCombine = PhysicMaterialCombine::Maximum;
  Rigidbody* dull = Ball("Dull", Vector3(3, 2, 0));
  float bouncyTop = 0, dullTop = 0;
  for (int i = 0; i < 60; ++i) {
    Steps(1);
    // The 1.5 m drop takes about 28 steps. Measuring from step 37 on keeps the starting height out
    // of the maximum, so what counts is the rebound.
    if (i > 35) {
      bouncyTop = std::max(bouncyTop, bouncy->transform()->position().y);
      dullTop = std::max(dullTop, dull->transform()->position().y);
    }
  }
  EXPECT_GT(bouncyTop, 1.2f);
  EXPECT_LT(dullTop, 0.6f);
  // A bigger sphere stands higher; then the ground becomes a trigger and lets it through.
  dull->GetComponent<SphereCollider>()->radius = 1;
  // The grown sphere starts half a metre deep in the ground and needs time to be pushed out and
  // settle with its centre at y 1.
  Steps(60);
  EXPECT_NEAR(dull->transform()->position().y, 1, 0.05f);
  ground->GetComponent<BoxCollider>()->isTrigger = true;
  // 0.6 s of falling is about 1.8 m, enough to bring the centre from 1 to below 0.
  Steps(30);
  EXPECT_LT(dull->transform()->position().y, 0.0f);
}

// Trigger pairs are told apart by their shapes, not their bounds: each case
// puts a collider inside the trigger's bounds, touching it or just apart.
struct TriggerShapeCase {
  const char* name;
  bool sphere;           // the trigger: a ball of radius 0.5, else a 2 m box turned 45 degrees about y
  // Given as an offset from the trigger's centre, not as a world position.
  Vector3 boxAt;         // a static 1 m box
  bool touching;
};

class TriggerShapeTest : public ContactTest, public ::testing::WithParamInterface<TriggerShapeCase> {};

TEST_P(TriggerShapeTest, TouchesOnlyWhereTheShapesMeet) {
  const TriggerShapeCase& c = GetParam();
  SceneObject* trigger = Make("Trigger", Vector3(0, 5, 0));
  if (c.sphere) {
    trigger->AddComponent<SphereCollider>()->radius = 0.5f;
  } else {
    trigger->transform()->SetRotation(glm::angleAxis(glm::radians(45.0f), Vector3(0, 1, 0)));
    trigger->AddComponent<BoxCollider>()->size = Vector3(2);
  }
  trigger->GetComponent<Collider>()->isTrigger = true;
  auto* rec = trigger->AddComponent<Recorder>();
  StaticBox("Box", Vector3(0, 5, 0) + c.boxAt, Vector3(1));
  // Two steps, one for the enter and one for the stay. Neither object is given a Rigidbody here,
  // and the pair must still report.
  Steps(2);
  EXPECT_EQ(rec->log, (c.touching ? Log{"TriggerEnter:Box", "TriggerStay:Box"} : Log{}));
}

// The box's near corner or face lies 0.5 m closer than its centre. At 1.3 the corner is at (0.8,
// 0.8), 1.13 m along the diagonal and past the face at 1 m; at 1.18 it is at 0.96 m and touches.
INSTANTIATE_TEST_SUITE_P(
    Shapes, TriggerShapeTest,
    ::testing::Values(
        // The turned box's corner reaches 1.41 m along x; its face is 1 m out along the diagonal.
        TriggerShapeCase{"TurnedBoxCornerInAFace", false, {1.8f, 0, 0}, true},
        TriggerShapeCase{"TurnedBoxFaceShortOfACorner", false, {1.3f, 0, 1.3f}, false},
        TriggerShapeCase{"TurnedBoxFaceOnACorner", false, {1.18f, 0, 1.18f}, true},
        // The ball reaches 0.5 m; the box's corner is 0.57 m away, then 0.42 m.
        TriggerShapeCase{"BallShortOfACorner", true, {0.9f, 0.9f, 0}, false},
        TriggerShapeCase{"BallOnACorner", true, {0.8f, 0.8f, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactTest, TriggerTellsWhichChildOfABodyItTouches) {
  SceneObject* trigger = StaticBox("Trigger", Vector3(0, 5, 0), Vector3(1));
  trigger->GetComponent<BoxCollider>()->isTrigger = true;
  auto* rec = trigger->AddComponent<Recorder>();
  Rigidbody* body = DynamicBox("Body", Vector3(-4, 5, 0));
  body->useGravity = false;
  SceneObject* far = Make("Far", Vector3(-4, 5, -3));
  far->transform()->SetParent(body->transform());
  far->AddComponent<BoxCollider>();
  // Its right side reaches x = -0.4, 0.1 m into the trigger, whose face is at -0.5. Far and the
  // body's own box stay about 3 m away, so a report naming either would mean the pair was matched
  // to the wrong child.
  SceneObject* near = Make("Near", Vector3(-0.7f, 5, 0));
  near->transform()->SetParent(body->transform());
  near->AddComponent<SphereCollider>()->radius = 0.3f;
  Steps(2);
  EXPECT_EQ(rec->log, (Log{"TriggerEnter:Near", "TriggerStay:Near"}));
}

}  // namespace physics_test
