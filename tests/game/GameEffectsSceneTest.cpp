// The city's sounds and effects as the play command starts them: the far clip
// set two seconds in, the ambient zones around the hero, blood where a dummy
// is hit and an explosion with its pooled particles and sound.
#include <gtest/gtest.h>

#include "combat/HitEntity.h"
#include "core/AmbientSoundPoint.h"
#include "core/BaseProfile.h"
#include "core/ExplosionSFX.h"
#include "core/HitEffects.h"
#include "core/PointSoundManager.h"
#include "core/PoolManager.h"
#include "engine/input/Input.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Templates.h"
#include "tests/player/TempPrefs.h"
#include "tests/testing/Testing.h"

namespace {

using engine::Vector3;

int InUse(const char* pool) {
  const auto* p = PoolManager::Instance()->FindPool(pool);
  return p ? p->ItemsInUse : 0;
}

TEST(GameSceneEffects, TheCityPlaysItsZonesBleedsWhereHitAndExplodes) {
  testing_support::TempPrefs prefs;
  BaseProfile::StoreValue(8, "QualityLevel");  // the Low preset shows no blood
  BaseProfile::StoreValue(450, "FarClipPlane");
  engine::Runtime rt;
  testing_support::LogCapture log;
  engine::Input::ReleaseAll();
  ASSERT_NE(engine::SceneManager::LoadNow("Game"), nullptr);
  rt.StepSeconds(2.1f);
  engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  EXPECT_FLOAT_EQ(camera->farClipPlane, 450.f) << "two seconds in, the stored far clip still holds";

  // The hero starts inside the middle block's box zone, far from the pool.
  engine::SceneObject* block = rt.world().Find("Ambience/Mid Block");
  engine::SceneObject* pool = rt.world().Find("Ambience/Pool Splash");
  ASSERT_NE(block, nullptr);
  ASSERT_NE(pool, nullptr);
  EXPECT_TRUE(block->GetComponent<AmbientSoundPoint>()->IsPlaing);
  EXPECT_FALSE(pool->GetComponent<AmbientSoundPoint>()->IsPlaing);
  EXPECT_NE(rt.world().Find("Ambience/AudioSorses/Mid Block_0"), nullptr);

  auto* blood = Game::Character::Extras::BloodHitEffect::Instance();
  ASSERT_NE(blood, nullptr);
  engine::SceneObject* dummy = rt.world().Find("Dummies/Dummy Ahead");
  ASSERT_NE(dummy, nullptr);
  const Vector3 hit = dummy->transform()->position() + Vector3(0, 0.3f, -0.3f);
  dummy->GetComponent<HitEntity>()->OnHit(DamageType::Bullet, nullptr, 10, hit, Vector3(0, 0, 1), 0);
  EXPECT_EQ(blood->transform()->position(), hit);
  int drops = 0;
  for (auto& e : blood->emmiters) drops += e->particleCount();
  EXPECT_GT(drops, 0);

  auto* explosion = Game::Character::Extras::ExplosionSFX::Instance();
  ASSERT_NE(explosion, nullptr);
  ASSERT_NE(Game::GlobalComponent::PointSoundManager::Instance(), nullptr);
  explosion->Emit(Vector3(0, 0.5f, 20), engine::Templates::Get("ExplosionParticles"));
  EXPECT_EQ(InUse("ExplosionParticles"), 1);
  EXPECT_EQ(InUse("PointSound"), 1);
  rt.StepSeconds(3.2f);
  EXPECT_EQ(InUse("ExplosionParticles"), 0) << "back in its pool";
  EXPECT_EQ(InUse("PointSound"), 0);
  EXPECT_EQ(log.Count(engine::log::Level::Error), 0);
}

}  // namespace
