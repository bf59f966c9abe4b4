// The hero's ground smash: the blast starts in front of him in his name, and
// his own body, standing in the middle of it, takes nothing.
#include <gtest/gtest.h>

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
  controller->smashPrefab = engine::Templates::Register("TestSmash", engine::Json::parse(R"({ "name": "TestSmash",
      "components": [ { "type": "Explosion", "AffectedLayerMask": ["Character", "Player"], "ExplosionRange": 5,
                        "MaxDamage": 80, "MaxForce": 0 } ] })"));
  controller->smashOffset = Vector3(0, 0, 1);
  engine::SceneObject* dummy = Box("Dummy", Vector3(0, 1, 2.5f), Vector3(1, 2, 1), "Character");
  auto* victim = dummy->AddComponent<HitEntity>();
  victim->Initialization(true);
  Steps(2);
  const float heroHealth = human->Health.Current;
  controller->Smash();
  EXPECT_LT(victim->Health.Current, victim->Health.Max);
  EXPECT_EQ(victim->LastHitOwner.Get(), human);
  EXPECT_EQ(victim->LastDamageType, DamageType::Explosion);
  EXPECT_EQ(human->Health.Current, heroHealth);
  EXPECT_EQ(PoolManager::Instance()->FindPool("TestSmash")->ItemsInUse, 0);
}

}  // namespace
}  // namespace hero_test
