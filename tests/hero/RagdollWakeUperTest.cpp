// The get-up of a knocked-down body: the hero's ragdoll and a street NPC's,
// each on the real ragdoll and get-up templates, on flat ground.
#include <cmath>
#include <string>

#include "combat/Explosion.h"
#include "combat/RagdollMark.h"
#include "combat/WorldBodies.h"
#include "core/PoolManager.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Clip.h"
#include "engine/math/Math.h"
#include "engine/object/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/Templates.h"
#include "hero/RagdollWakeUper.h"
#include "npc/RagdollStatus.h"
#include "tests/hero/HeroFixture.h"

namespace hero_test {
namespace {

using engine::Quaternion;

// A street NPC's status as the get-up controller sees it.
class StreetNpc : public HitEntity, public NpcRagdollStatus, public RagdollOwner {
 public:
  // Follows the inherited Dead flag instead of a fixed answer, so the controller learns of a death
  // as soon as the flag is set.
  bool KnockedOutForGood() const override { return Dead; }
  bool BlastProof() const override { return false; }
  void ReplaceOnRagdoll(bool, const Vector3&) override {}
  bool Ragdollable() const override { return true; }
  engine::SceneObject* ReplaceOnRagdoll(bool) override { return nullptr; }
  engine::Transform* GetRagdollHips() const override { return nullptr; }
  void FightBack(HitEntity*) override {}
  // Has to match the destroyTime of the Npc row in DeadWhileDown, which times the removal of the
  // body by it.
  float RagdollDestroyTime() const override { return 5; }
};

// Keeps a body circling on the spot, never at rest and never far from where it fell.
class Shove : public engine::Behaviour {
 public:
  float angle = 0;
  void FixedUpdate() override {
    // 0.2 radians a step closes a full turn in about 31 steps, so the pushes cancel out and the
    // body stays near its place.
    angle += 0.2f;
    // The vector has length 1 at every angle, so the speed never drops to rest. The vertical part
    // is written as zero each step, which also keeps falling speed from building up.
    if (auto* rb = GetComponent<engine::Rigidbody>()) rb->SetVelocity(Vector3(std::sin(angle), 0, std::cos(angle)));
  }
};

enum class Facing { Up, Down };

// Knocks down either the hero or an NPC and then watches the controller that raises the body.
// KnockDownHero() or KnockDownNpc() has to run first, because Hips(), Anim(), Lay() and Until()
// work on the ragdoll and wakeUper pointers that these two fill.
class GetUp : public HeroFixture {
 protected:
  RagdollWakeUper* wakeUper = nullptr;
  engine::SceneObject* ragdoll = nullptr;
  engine::SceneObject* npcObject = nullptr;

  void SetUp() override {
    HeroFixture::SetUp();
    FlatGround();
    SpawnHero(Vector3(0, 0, 0));
    Steps(3);
    // Registered before any knock-down, because the event is raised inside ReplaceOnRagdoll:
    // KnockDownHero() expects the pointer to be there as soon as that call returns.
    human->OnRagdoll.Add([this](RagdollWakeUper* w) { wakeUper = w; });
  }
  void KnockDownHero() {
    human->ReplaceOnRagdoll(true, false);
    ragdoll = human->CurrentRagdoll();
    ASSERT_NE(wakeUper, nullptr);
  }
  // A street NPC's pooled ragdoll with a get-up controller, as its status sets it up.
  void KnockDownNpc() {
    npcObject = rt.world().CreateObject("Npc");
    npcObject->transform()->SetPosition(Vector3(3, 0, 0));
    auto* npc = npcObject->AddComponent<StreetNpc>();
    npc->Faction = Faction::Gang;
    npc->Initialization(true);
    PoolManager* pool = PoolManager::Instance();
    ragdoll = pool->GetFromPool(engine::Templates::Get("HumanRagdoll"), Vector3(3, 0, 0), Quaternion(1, 0, 0, 0));
    // The body and its controller are two separate pool objects, so the controller can go back to
    // its pool while a dead body still lies in the street.
    wakeUper = pool->GetFromPool(engine::Templates::Get("RagdollWakeUper"))->GetComponent<RagdollWakeUper>();
    // Hips() searches under ragdoll, so the body must have been fetched first. As a child at local
    // zero, the controller travels with the hips wherever physics takes them.
    wakeUper->transform()->SetParent(Hips(), false);
    wakeUper->transform()->SetLocalPosition(Vector3(0));
    npcObject->SetActive(false);
    // Comes last, as it reads the health, defence and faction that the lines above have set up,
    // and by now the NPC is switched off with the ragdoll in its place.
    wakeUper->Init(npcObject, npc->Health.Max, npc->Health.Current, npc->Defence, npc->Faction);
  }
  engine::Transform* Hips() const { return ragdoll->transform()->Find("metarig/hips"); }
  engine::Animator* Anim() const { return wakeUper->RagdollAnimator(); }
  // Lays the body flat on the ground near where it fell, face up or face down, head toward +x.
  void Lay(Facing facing) {
    // Keeps the x and z where the body fell and replaces the height and the rotation. In each
    // product the right-hand factor acts first: a pitch of -90 degrees turns forward straight up,
    // +90 straight down, and the left factor then turns the body about the vertical axis.
    const Vector3 at = Hips()->position();
    const Quaternion faceUp = engine::math::Euler(0, 90, 0) * engine::math::Euler(-90, 0, 0);
    const Quaternion faceDown = engine::math::Euler(0, 90, 0) * engine::math::Euler(90, 0, 0);
    Hips()->SetPositionAndRotation(Vector3(at.x, 0.12f, at.z), facing == Facing::Up ? faceUp : faceDown);
  }
  // Steps until the state changes from `from`, at most `seconds`; returns the seconds taken.
  float Until(RagdollState from, float seconds) {
    // Time is counted in physics steps, so the result can pass the limit by up to one step.
    // Running out of time is not reported in any other way, so callers check CurrentState
    // afterwards.
    float t = 0;
    while (wakeUper->CurrentState == from && t < seconds) {
      Steps(1);
      t += engine::Time::fixedDeltaTime();
    }
    return t;
  }
  Vector3 AnimatedHips() const {
    // The clip's hips under the ragdoll's root, at the clip's present time.
    const auto info = Anim()->GetCurrentAnimatorStateInfo(0);
    // A state other than GetUpFromBack is taken to be the chest clip, so this is meaningful only
    // while one of the two get-up states plays.
    const auto clip = engine::AnimationClip::Load(info.IsName("GetUpFromBack") ? "anim/ragdoll/get_up_from_back.json"
                                                                               : "anim/ragdoll/get_up_from_chest.json");
    // Normalized time is a fraction of the clip, so it is multiplied by the length to get the
    // track's seconds: 0.25 of a 1.2 s clip samples at 0.3 s. The sampled position is local to the
    // ragdoll's root and is then taken to world space.
    for (const auto& track : clip->tracks)
      if (track.bone == "metarig/hips")
        return ragdoll->transform()->TransformPoint(track.position.Sample(info.normalizedTime * info.length));
    return Vector3(0);
  }
};

// One way of lying and what must follow from it. The clip field is the name of the animator state,
// and clipLength, in seconds, is checked both against the controller's replace time and against
// the measured time until the hand-back.
struct FacingCase {
  const char* name;
  Facing facing;
  const char* clip;
  float clipLength;
};

class GetUpFacing : public GetUp, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(GetUpFacing, PlaysTheClipOfTheWayTheBodyFacesAndHandsTheHeroBackWhereItLies) {
  const FacingCase& c = GetParam();
  KnockDownHero();
  Lay(c.facing);
  const float rest = Until(RagdollState::Ragdolled, 4);
  ASSERT_EQ(wakeUper->CurrentState, RagdollState::BlendToAnim) << "the body never came to rest";
  EXPECT_GE(rest, 0.99f) << "the first rest test waits a second";
  // Until() returns right after the step in which the state changed; one more step lets the
  // animator enter the clip before it is asked for its state.
  Steps(1);
  EXPECT_TRUE(Anim()->enabled());
  EXPECT_TRUE(Anim()->GetCurrentAnimatorStateInfo(0).IsName(c.clip));
  EXPECT_FLOAT_EQ(wakeUper->currentReplaceTime, c.clipLength);
  // This pointer is read again after the hand-back. That works because the ragdoll is switched off
  // and kept for reuse, not destroyed.
  auto* hipsBody = Hips()->gameObject()->GetComponent<engine::Rigidbody>();
  EXPECT_TRUE(hipsBody->isKinematic) << "the animation, not physics, moves the rising body";

  Until(RagdollState::BlendToAnim, 2);
  ASSERT_EQ(wakeUper->CurrentState, RagdollState::Animated);
  EXPECT_FALSE(Anim()->GetBool("GetUpFromBack") || Anim()->GetBool("GetUpFromChest"));
  // Taken once the blend is over, as the place where the hero should reappear. The clock starts
  // here too, because the clip's length is counted from the end of the blend.
  const Vector3 lying = Hips()->position();
  const float blendEnd = static_cast<float>(engine::Time::time());
  float handedBack = 0;
  // The three seconds only bound a hero who never returns. The real check is below: 1.2 s or 1.0 s
  // by the clip, give or take one physics step.
  while (!hero->activeSelf() && handedBack < 3) {
    Steps(1);
    handedBack = static_cast<float>(engine::Time::time()) - blendEnd;
  }
  ASSERT_TRUE(hero->activeSelf());
  EXPECT_NEAR(handedBack, c.clipLength, engine::Time::fixedDeltaTime() + 1e-3f);
  EXPECT_EQ(human->CurrentRagdoll(), nullptr);
  EXPECT_FALSE(ragdoll->activeSelf());
  EXPECT_EQ(wakeUper->OriginObject(), nullptr);
  EXPECT_TRUE(human->enabled());
  EXPECT_NEAR(Position().y, 0, 0.05f) << "on the ground the root was put on, not at the hips' height";
  EXPECT_NEAR(std::abs(Position().x - lying.x) + std::abs(Position().z - lying.z), 0, 0.4f)
      << "he reappears where the body lay";
  EXPECT_FALSE(hipsBody->isKinematic) << "the next knock-down falls with physics";
  Seconds(1);
  EXPECT_NEAR(Position().y, 0, 0.05f);
  EXPECT_FLOAT_EQ(human->Health.Current, 100);
}

INSTANTIATE_TEST_SUITE_P(Bodies, GetUpFacing,
                         ::testing::Values(FacingCase{"OnItsBack", Facing::Up, "GetUpFromBack", 1.2f},
                                           FacingCase{"OnItsChest", Facing::Down, "GetUpFromChest", 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second round reuses what the first one left behind. It lies the other way up, so an animator
// flag, a kinematic body or a running animator kept from round 0 would show.
TEST_F(GetUp, ASecondKnockDownFallsAndRisesLikeTheFirst) {
  for (int round = 0; round < 2; ++round) {
    // Cleared so that the check in KnockDownHero() proves the event was raised again, instead of
    // passing on the pointer from the previous round.
    wakeUper = nullptr;
    KnockDownHero();
    EXPECT_EQ(wakeUper->CurrentState, RagdollState::Ragdolled) << "round " << round;
    EXPECT_FALSE(Anim()->enabled()) << "round " << round;
    EXPECT_FALSE(Hips()->gameObject()->GetComponent<engine::Rigidbody>()->isKinematic) << "round " << round;
    Lay(round == 0 ? Facing::Up : Facing::Down);
    Until(RagdollState::Ragdolled, 4);
    ASSERT_EQ(wakeUper->CurrentState, RagdollState::BlendToAnim) << "round " << round;
    // No step has passed since the state changed, so the animator may not have entered the clip
    // yet; a set transition flag counts as well.
    EXPECT_TRUE(Anim()->GetCurrentAnimatorStateInfo(0).IsName(round == 0 ? "GetUpFromBack" : "GetUpFromChest") ||
                Anim()->GetBool(round == 0 ? "GetUpFromBack" : "GetUpFromChest"))
        << "round " << round;
    for (int i = 0; i < 150 && !hero->activeSelf(); ++i) Steps(1);
    ASSERT_TRUE(hero->activeSelf()) << "round " << round;
    Seconds(0.5f);
  }
}

struct BlendCase {
  const char* name;
  float blendTime;
  int frames;         // after the blend started
  float ragdollPart;  // expected share of the lying pose in the hips' position
};

class Blend : public GetUp, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(Blend, TheHipsMoveFromTheLyingPoseToTheClipOverTheBlendTime) {
  const BlendCase& c = GetParam();
  KnockDownHero();
  wakeUper->BlendTime = c.blendTime;
  Lay(Facing::Up);
  Seconds(0.5f);
  const Vector3 lying = Hips()->position();
  // Starts the rise by hand instead of waiting for the body to rest, so that the frames are
  // counted from a known moment. BlendTime has to be set before this.
  wakeUper->SetRagdollWakeUpStatus(true);
  Steps(c.frames);
  // Worked out after the steps, because the clip's own hips move on as it plays. A part of 1 gives
  // the lying pose, 0 the clip's pose and 0.5 the point midway between them.
  const Vector3 expected = engine::math::LerpUnclamped(AnimatedHips(), lying, c.ragdollPart);
  EXPECT_NEAR(engine::math::Distance(Hips()->position(), expected), 0, 0.01f);
  EXPECT_EQ(wakeUper->CurrentState, c.ragdollPart > 0 ? RagdollState::BlendToAnim : RagdollState::Animated);
}

// The frame counts fit steps of 0.02 s and a blend that begins about 0.05 s after the call. Two
// frames (0.04 s) still show the lying pose, 15 frames (0.3 s) are 0.25 s into a 0.5 s blend and
// so halfway, and 28 frames (0.56 s) are just past its end at 0.55 s. Zero and negative times must
// finish within one step.
INSTANTIATE_TEST_SUITE_P(Times, Blend,
                         ::testing::Values(BlendCase{"RagdollPoseDuringTheRootPlacement", 0.5f, 2, 1},
                                           BlendCase{"HalfwayAfterThreeTenths", 0.5f, 15, 0.5f},
                                           BlendCase{"DoneAfterTheBlendTime", 0.5f, 28, 0},
                                           BlendCase{"ZeroBlendsAtOnce", 0, 1, 0},
                                           BlendCase{"NegativeBlendsAtOnce", -1, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GetUp, AHeroStillRollingAfterEightSecondsPushesCarsAwayAndLosesHealthUntilItLiesStill) {
  engine::SceneObject* car = Box("Car", Vector3(4, 0.8f, 0), Vector3(2, 1.5f, 4), "BigDynamic");
  auto* carBody = car->AddComponent<engine::Rigidbody>();
  carBody->mass = 200;
  KnockDownHero();
  // Keeps the body from ever passing the rest test, so the controller has to fall back on its time
  // limit.
  auto* shove = Hips()->gameObject()->AddComponent<Shove>();
  Seconds(7.5f);
  EXPECT_FLOAT_EQ(human->Health.Current, 100) << "the first eight seconds are free";
  EXPECT_NEAR(car->transform()->position().x, 4, 0.01f);
  // Brings the total to 9.5 s, past the eight free seconds, so at least one check must have cost
  // health and pushed the car.
  Seconds(2);
  const float afterFirst = human->Health.Current;
  EXPECT_LT(afterFirst, 100);
  EXPECT_FLOAT_EQ(wakeUper->Status()->Health.Current, afterFirst) << "the body and the hero lose alike";
  EXPECT_GT(car->transform()->position().x, 4.05f) << "pushed away from the body";
  Seconds(3);
  // Three seconds hold about three checks. The margin admits two to four of them, a loss of 20 to
  // 40, since the window need not line up with the checks; the next line rules out fewer than two.
  EXPECT_NEAR(human->Health.Current, afterFirst - 30, 10.01f) << "10 per check, once a second";
  EXPECT_LT(human->Health.Current, afterFirst - 19);
  EXPECT_EQ(wakeUper->CurrentState, RagdollState::Ragdolled);
  engine::Destroy(shove);
  Until(RagdollState::Ragdolled, 4);
  EXPECT_NE(wakeUper->CurrentState, RagdollState::Ragdolled) << "once still, it gets up";
}

TEST_F(GetUp, ANonHeroBodyIsNeverForcedUp) {
  KnockDownNpc();
  Hips()->gameObject()->AddComponent<Shove>();
  // Well past the eight seconds after which the hero starts losing health, with the same shove on
  // the hips, so the difference lies in whose body it is.
  Seconds(10.5f);
  EXPECT_FLOAT_EQ(wakeUper->Status()->Health.Current, 100);
  EXPECT_EQ(wakeUper->CurrentState, RagdollState::Ragdolled);
}

struct HitCase {
  const char* name;
  bool npc;
  RagdollState after;
  // Read in the hero's row alone: 100 less the 5 points of the hit leaves 95. The NPC's row
  // carries a 0 that is not compared.
  float healthAfter;  // of the living character
};

class HitWhileRising : public GetUp, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitWhileRising, AnNpcFallsBackAndTheHeroKeepsRising) {
  const HitCase& c = GetParam();
  if (c.npc) {
    KnockDownNpc();
  } else {
    KnockDownHero();
  }
  Lay(Facing::Up);
  // Shorter than the second before the first rest test, so the body is still limp when the next
  // line forces it up.
  Seconds(0.3f);
  wakeUper->SetRagdollWakeUpStatus(true);
  Until(RagdollState::BlendToAnim, 1);
  ASSERT_EQ(wakeUper->CurrentState, RagdollState::Animated);
  wakeUper->Status()->OnHit(DamageType::Bullet, nullptr, 5, Hips()->position(), Vector3(0, 0, 1), 0);
  EXPECT_EQ(wakeUper->CurrentState, c.after);
  EXPECT_EQ(Anim()->enabled(), c.after != RagdollState::Ragdolled);
  EXPECT_EQ(Hips()->gameObject()->GetComponent<engine::Rigidbody>()->isKinematic, c.after != RagdollState::Ragdolled);
  if (!c.npc) {
    EXPECT_FLOAT_EQ(human->Health.Current, c.healthAfter);
  }
  if (c.after == RagdollState::Ragdolled) {
    // No hand-back is left pending: the body lies until it rests again.
    Seconds(0.9f);
    EXPECT_EQ(wakeUper->CurrentState, RagdollState::Ragdolled);
    EXPECT_FALSE(npcObject->activeSelf());
  }
}

INSTANTIATE_TEST_SUITE_P(Characters, HitWhileRising,
                         ::testing::Values(HitCase{"Npc", true, RagdollState::Ragdolled, 0},
                                           HitCase{"Hero", false, RagdollState::Animated, 95}),
                         [](const auto& info) { return std::string(info.param.name); });

// The method is found by its name as a string. Renaming it would still compile, so the registered
// name and this call have to change together.
TEST_F(GetUp, TheRopesCallByNameSendsARisingBodyBackToPhysics) {
  KnockDownNpc();
  Lay(Facing::Up);
  Seconds(0.3f);
  wakeUper->SetRagdollWakeUpStatus(true);
  Until(RagdollState::BlendToAnim, 1);
  ASSERT_EQ(wakeUper->CurrentState, RagdollState::Animated);
  // The rope reaches the controller through the registry, as a drag of one of its limbs does.
  engine::reflect::Registry::Invoke(wakeUper, "SetRagdollWakeUpStatus", engine::reflect::Arg{false});
  EXPECT_EQ(wakeUper->CurrentState, RagdollState::Ragdolled);
  EXPECT_FALSE(Anim()->enabled());
  EXPECT_FALSE(Hips()->gameObject()->GetComponent<engine::Rigidbody>()->isKinematic);
}

struct DeathCase {
  const char* name;
  bool npc;
  float destroyTime;
};

class DeadWhileDown : public GetUp, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(DeadWhileDown, TheBodyStaysItsDestroyTimeAndTheCharacterStaysDown) {
  const DeathCase& c = GetParam();
  if (c.npc) {
    KnockDownNpc();
  } else {
    human->DestroyTime = c.destroyTime;
    KnockDownHero();
  }
  // Fetched before the hand-back, because OriginObject() is null afterwards and the character's
  // state could no longer be checked.
  engine::SceneObject* character = wakeUper->OriginObject();
  Seconds(0.5f);
  wakeUper->DeInitRagdoll(true, false, false, 0);
  EXPECT_EQ(wakeUper->OriginObject(), nullptr);
  EXPECT_FALSE(character->activeSelf()) << "a dead character is not handed back";
  EXPECT_NE(Hips()->gameObject()->GetComponent<RagdollMark>(), nullptr) << "blasts push the dead body";
  EXPECT_FALSE(wakeUper->gameObject()->activeInHierarchy()) << "the controller went back to its pool";
  wakeUper->DeInitRagdoll(true, false, false, 0);  // a second hand-back finds nobody and does nothing
  // Brackets the removal: with a destroy time of 3 s the body must still be there at 2.7 s and be
  // gone at 3.3 s.
  Seconds(c.destroyTime - 0.3f);
  EXPECT_TRUE(ragdoll->activeInHierarchy());
  Seconds(0.6f);
  EXPECT_FALSE(ragdoll->activeInHierarchy());
  if (!c.npc) {
    EXPECT_EQ(human->CurrentRagdoll(), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Characters, DeadWhileDown,
                         ::testing::Values(DeathCase{"Hero", false, 3}, DeathCase{"Npc", true, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GetUp, AKnockDownMidVaultRisesWithTheCapsuleOn) {
  controller->ClimbStart();
  auto* capsule = hero->GetComponent<engine::CapsuleCollider>();
  // Confirms that the vault really switched the capsule off; otherwise finding it on at the end
  // would prove nothing.
  ASSERT_FALSE(capsule->enabled());
  KnockDownHero();
  Lay(Facing::Down);
  Seconds(0.3f);
  wakeUper->SetRagdollWakeUpStatus(true);
  for (int i = 0; i < 150 && !hero->activeSelf(); ++i) Steps(1);
  ASSERT_TRUE(hero->activeSelf());
  EXPECT_TRUE(capsule->enabled());
  Seconds(1);
  EXPECT_NEAR(Position().y, 0, 0.05f) << "stands on the ground, neither sinking nor floating";
}

struct BlastCase {
  const char* name;
  bool rising;
};

class BlastOnABody : public GetUp, public ::testing::WithParamInterface<BlastCase> {};

// The lying case checks the push itself. The rising case starts with kinematic bones under the
// animator, so the blast must first give the body back to physics before a push can move it.
TEST_P(BlastOnABody, PushesTheBodyAwayAndARisingOneBackToPhysics) {
  KnockDownHero();
  Lay(Facing::Up);
  Seconds(0.5f);
  if (GetParam().rising) {
    wakeUper->SetRagdollWakeUpStatus(true);
    Until(RagdollState::BlendToAnim, 1);
    ASSERT_EQ(wakeUper->CurrentState, RagdollState::Animated);
  }
  // Two metres to the -x side, so a push away from the blast has to show as a positive x velocity.
  const Vector3 centre = Hips()->position() + Vector3(-2, 0, 0);
  auto* blast = PoolManager::Instance()
                    ->GetFromPool(engine::Templates::Get("GrenadeExplosion"), centre, Quaternion(1, 0, 0, 0))
                    ->GetComponent<Game::Effects::Explosion>();
  blast->Init(nullptr, 5, 6, 800, {});
  // Checked before any step, so the body has to react within Init. The velocity is read one step
  // later.
  EXPECT_EQ(wakeUper->CurrentState, RagdollState::Ragdolled);
  EXPECT_FALSE(Anim()->enabled());
  auto* hipsBody = Hips()->gameObject()->GetComponent<engine::Rigidbody>();
  Steps(1);
  EXPECT_GT(hipsBody->velocity().x, 1.0f) << "thrown away from the blast";
  EXPECT_LT(human->Health.Current, 100);
}

INSTANTIATE_TEST_SUITE_P(Bodies, BlastOnABody, ::testing::Values(BlastCase{"Lying", false}, BlastCase{"Rising", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hero_test
