/*
 * Hits an entity once per case and looks at which particle burst appears, and where. The effects
 * are spawned first, then the quality preset is stored and the entity set up, and OnHit chooses
 * the burst from the entity's effect kind. A burst is recognised by live particles, so no frame
 * has to run before the check.
 */
#include <gtest/gtest.h>

#include <string>

#include "combat/HitEntity.h"
#include "core/BaseProfile.h"
#include "core/HitEffects.h"
#include "core/PoolManager.h"
#include "engine/object/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "quests/GameEventManager.h"
#include "tests/player/TempPrefs.h"

namespace {

using Game::Character::Extras::BloodHitEffect;
using Game::Character::Extras::SparksHitEffect;

// Adds up the live particles of all the emitters, so one working emitter is enough to count as a
// burst.
int Particles(const BaseHitEffect* e) {
  int n = 0;
  for (auto& em : e->emmiters) n += em->particleCount();
  return n;
}

struct BurstCase {
  const char* name;
  HitEffectType kind;
  bool dead;
  int qualityLevel;   // the stored preset: 6 Low .. 9 Ultra
  int blood, sparks;  // 1: that burst shows at the hit
};

class HitShowsItsBurst : public ::testing::TestWithParam<BurstCase> {
 protected:
  void SetUp() override {
    rt.world().CreateObject("Pool")->AddComponent<PoolManager>();
    rt.world().CreateObject("Events")->AddComponent<GameEventManager>();
    blood = engine::Instantiate(engine::Templates::Get("BloodHitEffect"))->GetComponent<BloodHitEffect>();
    sparks = engine::Instantiate(engine::Templates::Get("SparksHitEffect"))->GetComponent<SparksHitEffect>();
  }
  // Declared before the runtime so that it is destroyed after it, keeping the temporary
  // preferences in place while the scene objects go away.
  testing_support::TempPrefs prefs;
  engine::Runtime rt;
  BloodHitEffect* blood = nullptr;
  SparksHitEffect* sparks = nullptr;
};

TEST_P(HitShowsItsBurst, AtTheHitPoint) {
  const BurstCase& c = GetParam();
  // The effects already exist at this point, so the cases hold only if the preset is looked up
  // later than their creation.
  BaseProfile::StoreValue(c.qualityLevel, "QualityLevel");
  auto* entity = rt.world().CreateObject("Target")->AddComponent<HitEntity>();
  entity->Initialization(true);
  entity->HitEffect = c.kind;
  // Set directly, so no death runs and no burst can come from one.
  entity->Dead = c.dead;
  const engine::Vector3 at(3, 1, -2);
  entity->OnHit(DamageType::Bullet, nullptr, 5, at, {0, 0, 1}, 0);
  EXPECT_EQ(Particles(blood) > 0, c.blood == 1);
  // Both effects are checked in every row, so a burst of the wrong kind fails too.
  EXPECT_EQ(Particles(sparks) > 0, c.sparks == 1);
  if (c.blood) {
    EXPECT_EQ(blood->transform()->position(), at);
  }
  if (c.sparks) {
    EXPECT_EQ(sparks->transform()->position(), at);
  }
}

// The low preset drops blood but keeps sparks. The dead row uses the highest preset, so quality
// can't be what silences it.
INSTANTIATE_TEST_SUITE_P(Kinds, HitShowsItsBurst,
                         ::testing::Values(BurstCase{"Blood", HitEffectType::Blood, false, 7, 1, 0},
                                           BurstCase{"NoBloodOnLow", HitEffectType::Blood, false, 6, 0, 0},
                                           BurstCase{"SparksOnLow", HitEffectType::Sparks, false, 6, 0, 1},
                                           BurstCase{"DeadShowsNothing", HitEffectType::Blood, true, 9, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
