/*
 * Checks which clip a sound request plays, how loud, from which template and for how long its
 * pooled source stays out, and then the explosions that use the same sounds. The fixture sets up a
 * pool and a manager with a small table of entries, and the tests look at the sources the pool has
 * handed out. A volume is the game sound setting times the manager's volume times the entry's or
 * caller's factor. Sources and particle copies return in game time, so tests step the runtime and
 * pause it to see them wait.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>

#include "core/ExplosionSFX.h"
#include "core/GameplayUtils.h"
#include "core/PlaySoundOnAnimation.h"
#include "core/PointSoundManager.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Controller.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "engine/time/Time.h"
#include "tests/player/TempPrefs.h"
#include "tests/testing/Testing.h"

namespace {

using Game::Character::Extras::ExplosionSFX;
using Game::GlobalComponent::PointSoundManager;
using Game::GlobalComponent::TypeOfSound;
using Game::Managers::SoundManager;

engine::AudioClipRef Clip(const std::string& name, float seconds) {
  // One sample per millisecond, so 0.5 s gives 500 samples.
  return engine::AudioClip::Create(name, 1, 1000, std::vector<float>(static_cast<size_t>(seconds * 1000), 0.1f));
}

class PointSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sound settings and time scales are static, so whatever an earlier test left is cleared
    // before anything is built.
    SoundManager::Reset();
    engine::Time::SetTimeScale(1);
    GameplayUtils::_currentTimeScale = 1;
    SoundManager::instance().SetSoundValue(0.5f);
    rt.world().CreateObject("Pool")->AddComponent<PoolManager>();
    engine::SceneObject* o = rt.world().CreateObject("PointSoundManager");
    // Kept inactive until the templates and the table are filled in, so the manager first becomes
    // active with its data complete.
    o->SetActive(false);
    manager = o->AddComponent<PointSoundManager>();
    manager->pointSound.Reset(engine::Templates::Get("PointSound"));
    manager->SamplePointSound3D.Reset(engine::Templates::Get("PointSound3D"));
    manager->Volume = 0.8f;
    auto entry = [&](const char* name, engine::AudioClipRef clip, float volume, TypeOfSound type,
                     const char* specific = nullptr) {
      PointSoundManager::AudioClipConfig c;
      c.name = name;
      c.clip = std::move(clip);
      c.volume = volume;
      c.type = type;
      // Entries without a template of their own play through pointSound; KickC alone names the
      // positional one.
      if (specific) c.specificPointSound.Reset(engine::Templates::Get(specific));
      manager->AudioClips.push_back(c);
    };
    // The factors 1, 0.5 and 0.25 give the three KickCar entries volumes of 0.4, 0.2 and 0.1, so
    // volume as well as clip tells them apart.
    entry("KickA", Clip("kickA", 0.5f), 1.0f, TypeOfSound::KickCar);
    // Shares its name with a later entry; the order of these calls decides which one a lookup by
    // name finds.
    entry("Door", Clip("doorEarly", 0.5f), 0.5f, TypeOfSound::OpenDoorSound);
    entry("KickB", Clip("kickB", 0.5f), 0.5f, TypeOfSound::KickCar);
    entry("KickC", Clip("kickC", 0.5f), 0.25f, TypeOfSound::KickCar, "PointSound3D");
    entry("Door", Clip("doorLate", 0.5f), 0.75f, TypeOfSound::OpenDoorSound);
    // Has a name but no clip, for the case where the name is found and still nothing can play.
    entry("Silent", nullptr, 1.0f, TypeOfSound::Fail);
    entry("Boom", Clip("boom", 1.0f), 1.0f, TypeOfSound::Explosion);
    o->SetActive(true);
  }
  void TearDown() override {
    SoundManager::Reset();
    engine::Time::SetTimeScale(1);
  }

  // The sources that are out, newest last.
  std::vector<engine::AudioSource*> Playing() {
    std::array<engine::AudioSource*, 128> buf{};
    const int n = PoolManager::Instance()->GetItemInUse<engine::AudioSource>(buf);
    // Only the first n slots were filled; the rest of the buffer is null.
    return {buf.begin(), buf.begin() + n};
  }

  testing_support::TempPrefs prefs;
  engine::Runtime rt;
  PointSoundManager* manager = nullptr;
};

struct PlayCase {
  const char* name;
  std::function<void(PointSoundManager&)> play;
  bool paused;
  // When set, the test stops after the error check, so the clip, volume and blend of such a case
  // are not compared.
  const char* error;  // logged, and nothing plays
  const char* clip;
  float volume;
  float spatialBlend;
};

class PointSoundPlays : public PointSounds, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PointSoundPlays, PicksTheEntryAndScalesByTheGameSoundChannel) {
  const PlayCase& c = GetParam();
  // Has to come before the sound, as the case is about one that starts during a pause: its volume
  // must be 0 instead of the usual 0.3.
  if (c.paused) GameplayUtils::PauseGame();
  testing_support::LogCapture log;
  c.play(*manager);
  const auto out = Playing();
  if (c.error) {
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, c.error));
    EXPECT_TRUE(out.empty());
    return;
  }
  EXPECT_EQ(log.Count(engine::log::Level::Error), 0);
  // Fatal, because the checks below index out[0].
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->clip->name, c.clip);
  EXPECT_FLOAT_EQ(out[0]->volume, c.volume);
  EXPECT_FLOAT_EQ(out[0]->spatialBlend, c.spatialBlend);
  // A source started at volume 0 is not required to report that it is playing.
  EXPECT_TRUE(out[0]->isPlaying() || c.volume == 0);
  EXPECT_EQ(out[0]->transform()->position(), engine::Vector3(1, 2, 3));
  if (c.paused) GameplayUtils::ResumeGame();
}

// Must agree with the literal position that the test above compares against.
const engine::Vector3 kAt(1, 2, 3);

// For "Door" the later entry wins: 0.4 x 0.75 = 0.3, where the earlier one would give 0.2. A clip
// passed in with 0.5 comes to 0.2. The blend is 1 only for the two cases that use the positional
// template.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointSoundPlays,
    ::testing::Values(
        // 0.5 game sound x 0.8 manager = 0.4, times the entry's own factor.
        PlayCase{"KindWithOneEntry", [](auto& m) { m.PlaySoundAtPoint(kAt, TypeOfSound::Explosion); }, false, nullptr,
                 "boom", 0.4f, 0},
        PlayCase{"KindWithoutEntriesAmongOthers", [](auto& m) { m.PlaySoundAtPoint(kAt, TypeOfSound::Klaxon); }, false,
                 "Wrong type", nullptr, 0, 0},
        PlayCase{"LaterEntryOfTheSameName", [](auto& m) { m.PlaySoundAtPoint(kAt, std::string("Door")); }, false,
                 nullptr, "doorLate", 0.3f, 0},
        PlayCase{"UnknownName", [](auto& m) { m.PlaySoundAtPoint(kAt, std::string("Nope")); }, false,
                 "Wrong sound name", nullptr, 0, 0},
        PlayCase{"NamedEntryWithoutClip", [](auto& m) { m.PlaySoundAtPoint(kAt, std::string("Silent")); }, false,
                 "Wrong sound name", nullptr, 0, 0},
        PlayCase{"GivenClipAtItsVolume", [](auto& m) { m.PlaySoundAtPoint(kAt, Clip("engine", 1), 0.5f); }, false,
                 nullptr, "engine", 0.2f, 0},
        PlayCase{"CustomTemplate",
                 [](auto& m) { m.PlayCustomClipAtPoint(kAt, Clip("gun", 1), engine::Templates::Get("PointSound3D")); },
                 false, nullptr, "gun", 0.4f, 1},
        PlayCase{"FullyPositional", [](auto& m) { m.Play3DSoundOnPoint(kAt, Clip("ricochet", 1)); }, false, nullptr,
                 "ricochet", 0.4f, 1},
        PlayCase{"PausedGameStartsSilent", [](auto& m) { m.PlaySoundAtPoint(kAt, std::string("Door")); }, true, nullptr,
                 "doorLate", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointSounds, AMissingClipTakesNoSource) {
  testing_support::LogCapture log;
  // A null clip is silently ignored, unlike the table entry without a clip, which logs an error.
  manager->PlaySoundAtPoint(kAt, nullptr, 1.f);
  EXPECT_TRUE(Playing().empty());
  EXPECT_EQ(log.Count(engine::log::Level::Error), 0);
}

TEST_F(PointSounds, EachEntryOfAKindPlaysAboutAThirdOfTheTime) {
  std::map<std::string, int> counts;
  // Thirty at a time keeps the sources that are out below the 128 that Playing can hold; 300 at
  // once would not fit.
  for (int batch = 0; batch < 10; ++batch) {
    for (int i = 0; i < 30; ++i) {
      manager->PlaySoundAtPoint(kAt, TypeOfSound::KickCar);
      // The newest source is last, so back() is the one this call has just started.
      counts[Playing().back()->clip->name]++;
    }
    rt.StepSeconds(0.7f);  // the clips end and their sources go back
    ASSERT_TRUE(Playing().empty());
  }
  EXPECT_EQ(counts.size(), 3u);
  // Of 300 plays each clip should get about 100, with a standard deviation near 8. The accepted
  // range of 66 to 134 reaches more than four deviations to either side, so a fair choice hardly
  // ever fails.
  for (const auto& [clip, n] : counts) {
    EXPECT_GT(n, 65) << clip;
    EXPECT_LT(n, 135) << clip;
  }
  // Each entry keeps its own factor and template.
  manager->PlaySoundAtPoint(kAt, TypeOfSound::KickCar);
  engine::AudioSource* s = Playing().back();
  const std::map<std::string, std::pair<float, float>> expected{
      {"kickA", {0.4f, 0}}, {"kickB", {0.2f, 0}}, {"kickC", {0.1f, 1}}};
  EXPECT_FLOAT_EQ(s->volume, expected.at(s->clip->name).first);
  EXPECT_FLOAT_EQ(s->spatialBlend, expected.at(s->clip->name).second);
}

TEST_F(PointSounds, SourcesGoBackWhenTheirClipEndsInGameTime) {
  manager->PlaySoundAtPoint(kAt, TypeOfSound::Explosion);  // a 1 s clip
  rt.StepSeconds(0.5f);
  ASSERT_EQ(Playing().size(), 1u);
  // A playing sound keeps its volume when the channel changes.
  SoundManager::instance().SetSoundValue(1.f);
  // Started at 0.5 x 0.8 = 0.4 and left there, while currentVolume has moved to 1 x 0.8 for the
  // sounds that follow.
  EXPECT_FLOAT_EQ(Playing()[0]->volume, 0.4f);
  EXPECT_FLOAT_EQ(manager->currentVolume, 0.8f);

  GameplayUtils::PauseGame();  // game time stops: the source stays out
  rt.StepSeconds(2.f);
  EXPECT_EQ(Playing().size(), 1u);
  GameplayUtils::ResumeGame();
  // 0.5 s before the pause and 0.6 s after make 1.1 s, past the clip's end; the 2 s in between do
  // not count.
  rt.StepSeconds(0.6f);
  EXPECT_TRUE(Playing().empty());
  EXPECT_GE(PoolManager::Instance()->VacantCount("PointSound"), 1);
}

TEST_F(PointSounds, EachTemplatesSourcesAreMadeTogetherAtItsFirstSound) {
  // Changed before the first sound, because that is when a template's sources are made.
  manager->PooledSources = 6;
  PoolManager* pool = PoolManager::Instance();
  manager->PlaySoundAtPoint(kAt, TypeOfSound::Explosion);
  // Six are made and one is taken at once.
  EXPECT_EQ(pool->VacantCount("PointSound"), 5);
  for (int i = 0; i < 5; ++i) manager->PlaySoundAtPoint(kAt, TypeOfSound::Explosion);
  EXPECT_EQ(Playing().size(), 6u);
  EXPECT_EQ(pool->TotalItemsCount, 6) << "a burst within the count makes no copies while it plays";
  // The six vacant sources are used up, so this one needs a new copy.
  manager->PlaySoundAtPoint(kAt, TypeOfSound::Explosion);
  EXPECT_EQ(Playing().size(), 7u) << "past the count the pool still grows";

  manager->Play3DSoundOnPoint(kAt, Clip("far", 0.5f));
  EXPECT_EQ(pool->VacantCount("PointSound3D"), 5) << "another template gets its own";
}

TEST_F(PointSounds, OnlyTheFirstManagerIsTheInstanceAndNoneLogsAnError) {
  EXPECT_EQ(PointSoundManager::Instance(), manager);
  auto* second = rt.world().CreateObject("Second")->AddComponent<PointSoundManager>();
  EXPECT_EQ(PointSoundManager::Instance(), manager);
  engine::World::Destroy(manager->gameObject());
  engine::World::Destroy(second->gameObject());
  // Destruction is completed by this frame. The log is captured only afterwards, so the error
  // found has to come from asking for an instance when none is left.
  rt.Step();
  testing_support::LogCapture log;
  EXPECT_EQ(PointSoundManager::Instance(), nullptr);
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "PointSoundManager is no initialized"));
}

TEST_F(PointSounds, EnteringAnAnimatorStatePlaysItsSoundWhereTheAnimatedObjectIs) {
  engine::SceneObject* actor = rt.world().CreateObject("Actor");
  // Away from the origin, so a sound played at a default position would be noticed.
  actor->transform()->SetPosition({7, 0, -2});
  auto* animator = actor->AddComponent<engine::Animator>();
  animator->SetRuntimeAnimatorController(
      std::make_shared<engine::PlainController>(engine::AnimatorController::FromJson(engine::Json::parse(R"({
        "parameters": [ { "name": "Land", "type": "Trigger" } ],
        "layers": [ { "name": "Base Layer", "defaultState": "Idle", "states": [
          { "name": "Idle", "clip": "anim/test/idle.json",
            "transitions": [ { "to": "Land", "conditions": [ { "parameter": "Land" } ], "duration": 0 } ] },
          { "name": "Land", "clip": "anim/test/idle.json",
            "behaviours": [ { "type": "PlaySoundOnAnimation", "sound": { "$asset": "sounds/landing.wav" } } ] } ] } ] })"),
                                                                                     "inline")));
  // The animator settles in Idle, which has no sound behaviour, so silence here shows that the
  // later sound belongs to Land.
  rt.StepFrames(2);
  EXPECT_TRUE(Playing().empty());
  animator->SetTrigger("Land");
  rt.StepFrames(2);
  const auto out = Playing();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->clip->name, "landing");
  // Full factor: 0.5 x 0.8.
  EXPECT_FLOAT_EQ(out[0]->volume, 0.4f);
  EXPECT_EQ(out[0]->transform()->position(), engine::Vector3(7, 0, -2));
}

class Explosions : public PointSounds {
 protected:
  void SetUp() override {
    // Runs first because the blasts rely on the pool, the sound manager and the "Boom" entry built
    // there.
    PointSounds::SetUp();
    fx = engine::Instantiate(engine::Templates::Get("ExplosionSFX"))->GetComponent<ExplosionSFX>();
    particles = engine::Templates::Get("ExplosionParticles");
  }
  int ParticlesOut() const {
    // The pool may not exist before the first blast, which counts as no copies out.
    const auto* pool = PoolManager::Instance()->FindPool("ExplosionParticles");
    return pool ? pool->ItemsInUse : 0;
  }
  ExplosionSFX* fx = nullptr;
  engine::SceneObject* particles = nullptr;
};

TEST_F(Explosions, ATemplatedBlastPlacesAPooledCopyForItsTimeAndPlaysTheExplosionKind) {
  ASSERT_EQ(ExplosionSFX::Instance(), fx);
  fx->Emit({5, 0, 5}, particles);
  EXPECT_EQ(fx->ExplosionPrefab.Get(), particles);
  ASSERT_EQ(Playing().size(), 1u);
  EXPECT_EQ(Playing()[0]->clip->name, "boom");
  EXPECT_EQ(ParticlesOut(), 1);
  rt.StepSeconds(0.1f);
  // 2.9 s after the blast the copy is still out; at 3.2 s it is back, which brackets its time of 3
  // s.
  rt.StepSeconds(2.8f);
  EXPECT_EQ(ParticlesOut(), 1);
  rt.StepSeconds(0.3f);
  EXPECT_EQ(ParticlesOut(), 0);
  // The effect's own emitters stayed where they were.
  EXPECT_EQ(fx->transform()->position(), engine::Vector3(0));
}

TEST_F(Explosions, APausedGameKeepsTheCopyOutAndEachCopyGoesBackOnItsOwnTime) {
  fx->Emit({5, 0, 5}, particles);
  rt.StepSeconds(1.5f);
  fx->Emit({-5, 0, 5}, particles);
  GameplayUtils::PauseGame();
  // These 5 s pass while paused, so neither copy gets any older.
  rt.StepSeconds(5.f);
  EXPECT_EQ(ParticlesOut(), 2);
  GameplayUtils::ResumeGame();
  // The first copy is now 1.5 + 1.7 = 3.2 s old and back, the second only 1.7 s.
  rt.StepSeconds(1.7f);
  EXPECT_EQ(ParticlesOut(), 1) << "the first is back, the second has 1.3 s to go";
  rt.StepSeconds(1.5f);
  EXPECT_EQ(ParticlesOut(), 0);
}

TEST_F(Explosions, WithoutATemplateItsOwnEmittersBurstThereWithTheGivenSound) {
  fx->Emit({-3, 1, 2}, particles);
  // A null template also replaces the one remembered from the blast before, and the effect moves
  // its own object to the spot instead of placing a copy.
  fx->Emit({-3, 1, 2}, nullptr, Clip("rocket", 1), 0.5f);
  EXPECT_EQ(fx->ExplosionPrefab.Get(), nullptr);
  EXPECT_EQ(fx->transform()->position(), engine::Vector3(-3, 1, 2));
  ASSERT_FALSE(fx->emmiters.empty());
  for (auto& e : fx->emmiters) EXPECT_GT(e->particleCount(), 0);
  const auto out = Playing();
  // One sound from each blast, newest last, so out[1] is the rocket at 0.4 x 0.5 = 0.2.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1]->clip->name, "rocket");
  EXPECT_FLOAT_EQ(out[1]->volume, 0.2f);
  // The one copy still out belongs to the first blast; the second took none from the pool.
  EXPECT_EQ(ParticlesOut(), 1);
}

}  // namespace
