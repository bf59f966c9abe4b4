// The hero and blasts: his ground smash blasts in his name and spares him, and
// somebody else's blast throws him down as a ragdoll unless he is exempt.
#include <gtest/gtest.h>

#include "combat/Explosion.h"
#include "combat/HitEntity.h"
#include "core/ExplosionSFX.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Templates.h"
#include "tests/hero/HeroFixture.h"

namespace hero_test {
namespace {

using SmashBlast = HeroFixture;

TEST_F(SmashBlast, TheSmashBlastsInTheHerosNameAndSparesHim) {
  FlatGround();
  rt.world().CreateObject("ExplosionSFX")->AddComponent<Game::Character::Extras::ExplosionSFX>();
  SpawnHero(Vector3(0, 0, 0));
  // The mask names Player as well as Character, so the hero's unchanged health at the end comes
  // from the blast sparing its owner and not from his layer being left out.
  controller->smashPrefab = engine::Templates::Register("TestSmash", engine::Json::parse(R"({ "name": "TestSmash",
      "components": [ { "type": "Explosion", "AffectedLayerMask": ["Character", "Player"], "ExplosionRange": 5,
                        "MaxDamage": 80, "MaxForce": 0 } ] })"));
  controller->smashOffset = Vector3(0, 0, 1);
  engine::SceneObject* dummy = Box("Dummy", Vector3(0, 1, 2.5f), Vector3(1, 2, 1), "Character");
  auto* victim = dummy->AddComponent<HitEntity>();
  victim->Initialization(true);
  Steps(2);
  // Read after the steps, so that whatever happens while he settles is not charged to the smash.
  const float heroHealth = human->Health.Current;
  controller->Smash();
  EXPECT_LT(victim->Health.Current, victim->Health.Max);
  EXPECT_EQ(victim->LastHitOwner.Get(), human);
  EXPECT_EQ(victim->LastDamageType, DamageType::Explosion);
  EXPECT_EQ(human->Health.Current, heroHealth);
  // No step runs after Smash, so the blast must already be back in its pool when the call returns.
  EXPECT_EQ(PoolManager::Instance()->FindPool("TestSmash")->ItemsInUse, 0);
}

struct ThrowCase {
  const char* name;
  bool exempt;
  bool ragdolled;
};

class BlastThrowsTheHero : public HeroFixture, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(BlastThrowsTheHero, AsARagdollUnlessHeIsExempt) {
  FlatGround();
  rt.world().CreateObject("ExplosionSFX")->AddComponent<Game::Character::Extras::ExplosionSFX>();
  SpawnHero(Vector3(0, 0, 0));
  Steps(3);
  human->SetRDExpInvul(GetParam().exempt);
  engine::SceneObject* o = rt.world().CreateObject("Blast");
  o->transform()->SetPosition(Vector3(0, 1, -2));
  auto* blast = o->AddComponent<Explosion>();
  blast->AffectedLayerMask = engine::Layers::GetMask({"Player"});
  blast->ChangeHumanOnRagdoll = true;
  blast->MaxDamage = 10;
  // Without an owner the blast has nobody to spare, so the hero is hit like anyone else.
  blast->Init(nullptr);
  // Checked in both cases: the exemption keeps him on his feet but does not save him the damage.
  EXPECT_LT(human->Health.Current, human->Health.Max);
  EXPECT_EQ(human->CurrentRagdoll() != nullptr, GetParam().ragdolled);
  // While a ragdoll lies in his place the hero object itself is switched off, so the two flags are
  // opposites.
  EXPECT_EQ(hero->activeSelf(), !GetParam().ragdolled);
}

INSTANTIATE_TEST_SUITE_P(Heroes, BlastThrowsTheHero,
                         ::testing::Values(ThrowCase{"Plain", false, true}, ThrowCase{"ExemptFromBlasts", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hero_test
