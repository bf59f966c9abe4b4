#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/math/Vectors.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/scene/Templates.h"
#include "hero/IKPointOnGun.h"
#include "hero/ShootinIKHandler.h"
#include "tests/hero/HeroFixture.h"
#include "tests/testing/Testing.h"

namespace hero_test {
namespace {

constexpr const char* Placeholder =
    "metarig/hips/spine/chest/shoulder.R/upper_arm.R/forearm.R/hand.R/WeaponsPlaceholder";

class HandIK : public HeroFixture {
 protected:
  void SetUp() override {
    HeroFixture::SetUp();
    FlatGround();
    SpawnHero(Vector3(0, 0, 0));
    handler = hero->GetComponent<ShootinIKHandler>();
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(handler->leftIKHandTarget.Get(), nullptr);
    Steps(2);
  }
  // A gun model in the hero's right hand, or in another holder's.
  engine::SceneObject* Gun(const char* templateName, engine::Transform* holder = nullptr) {
    if (!holder) holder = hero->transform()->Find(Placeholder);
    return engine::Instantiate(engine::Templates::Get(templateName), holder);
  }
  Vector3 Grip(engine::SceneObject* gun) const { return gun->transform()->Find("LeftHandGrip")->position(); }
  Vector3 LeftHand() const {
    return controller->MainAnimator()->GetBoneTransform(engine::HumanBodyBones::LeftHand)->position();
  }
  void Aim(bool on) {
    driver->edit = [on](auto& cmd) { cmd.AttackState->Aim = on; };
  }

  ShootinIKHandler* handler = nullptr;
};

// The grey-box aim pose holds the gun at the end of a straight arm, further
// than the other arm reaches: the left hand reaches straight for the grip.
TEST_F(HandIK, TheLeftHandReachesForTheRifleGripOnlyWhileAiming) {
  engine::SceneObject* rifle = Gun("Rifle");
  auto reachError = [&] {
    const Vector3 shoulder =
        controller->MainAnimator()->GetBoneTransform(engine::HumanBodyBones::LeftUpperArm)->position();
    const Vector3 toGrip = glm::normalize(Grip(rifle) - shoulder), toHand = glm::normalize(LeftHand() - shoulder);
    return glm::length(toGrip - toHand);
  };
  Aim(true);
  Steps(20);
  ASSERT_TRUE(handler->DoIKAnimation);
  EXPECT_LT(reachError(), 0.05f) << "the arm points at the grip";
  EXPECT_LT(engine::math::Distance(LeftHand(), Grip(rifle)), 0.25f);

  Aim(false);
  Steps(20);
  EXPECT_TRUE(handler->DoIKAnimation) << "the gun still shows";
  EXPECT_GT(reachError(), 0.3f) << "a lowered gun is held in one hand";
}

// Drawing another gun: one without a grip frees the hand; putting the old gun
// away only after the new one showed keeps the new one's hold.
TEST_F(HandIK, SwitchingGunsFollowsTheGunInHand) {
  engine::SceneObject* rifle = Gun("Rifle");
  ASSERT_TRUE(handler->DoIKAnimation);
  engine::SceneObject* shotgun = Gun("Shotgun");
  rifle->SetActive(false);
  EXPECT_TRUE(handler->DoIKAnimation) << "the rifle put away let go of the shotgun's grip";
  engine::SceneObject* pistol = Gun("Pistol");
  shotgun->SetActive(false);
  EXPECT_FALSE(handler->DoIKAnimation) << "the pistol has no grip";
  pistol->SetActive(false);
}

// A gun in an NPC's hands has no handler of the hero above it: it must neither
// move the hero's hand target nor switch his hand IK, on showing or hiding.
TEST_F(HandIK, AGunWithAGripOnAnNpcLeavesTheHerosHandAlone) {
  engine::SceneObject* npc = rt.world().CreateObject("Npc");
  npc->transform()->SetPosition(Vector3(5, 0, 5));
  engine::SceneObject* own = Gun("Rifle");
  const Vector3 target = handler->leftIKHandTarget->transform()->position();
  testing_support::LogCapture log;
  engine::SceneObject* loose = engine::Instantiate(engine::Templates::Get("Rifle"));
  EXPECT_FALSE(log.Contains(engine::log::Level::Warning, "no hand IK handler")) << "a gun nobody holds yet is no fault";
  loose->SetActive(false);
  engine::SceneObject* theirs = Gun("Rifle", npc->transform());
  EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "no hand IK handler holds this gun"));
  auto* grip = theirs->transform()->Find("LeftHandGrip")->gameObject()->GetComponent<IKanimations::IKPointOnGun>();
  EXPECT_EQ(grip->IKHandler.Get(), nullptr);
  Steps(3);
  EXPECT_LT(engine::math::Distance(handler->leftIKHandTarget->transform()->position(), Grip(own)), 0.05f)
      << "the hero's target follows his own gun, not the NPC's at " << target.x;
  theirs->SetActive(false);
  EXPECT_TRUE(handler->DoIKAnimation) << "hiding the NPC's gun turned the hero's hand IK off";

  // An NPC with a handler of its own holds its gun itself.
  auto* npcHandler = npc->AddComponent<ShootinIKHandler>();
  engine::SceneObject* held = Gun("Shotgun", npc->transform());
  EXPECT_TRUE(npcHandler->DoIKAnimation);
  held->SetActive(false);
  EXPECT_FALSE(npcHandler->DoIKAnimation);
  EXPECT_TRUE(handler->DoIKAnimation);
}

}  // namespace
}  // namespace hero_test
