/*
 * Checks how ambient sound zones start, fade, mute one another and stop as a player object moves
 * about. The fixture builds the pool, the tagged player and the parent for the sources; MakeZone
 * then adds a fully configured zone. A test places the player and steps the runtime, because zones
 * react over simulated time and not at the moment of the move. Sphere zones follow the player's
 * distance, while box zones are started and stopped by calling their trigger handlers directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/AmbientSoundPoint.h"
#include "core/GameplayUtils.h"
#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Templates.h"
#include "engine/time/Time.h"
#include "tests/player/TempPrefs.h"
#include "tests/testing/CaseName.h"

namespace {

using Game::Managers::SoundManager;
using Zone = AmbientSoundPoint;

engine::AudioClipRef Loop(const std::string& name) {
  // The samples are one constant value, since the tests look at play state and volumes and not at
  // the sound itself.
  return engine::AudioClip::Create(name, 1, 1000, std::vector<float>(2000, 0.1f));
}

Zone::AmbientPoint Entry(const char* name, float minVolume, float maxVolume) {
  Zone::AmbientPoint p;
  p.Name = name;
  p.AmbientSound = Loop(name);
  p.MinVolume = minVolume;
  p.MaxVolume = maxVolume;
  return p;
}

class AmbientZones : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sound manager is reached through a static instance, so it is reset before and after each
    // test. A channel volume of 0.5 set in one test must not scale the sources of the next.
    SoundManager::Reset();
    engine::Time::SetTimeScale(1);
    GameplayUtils::_currentTimeScale = 1;
    rt.world().CreateObject("Pool")->AddComponent<PoolManager>();
    player = rt.world().CreateObject("Player");
    player->SetTag("Player");
    root = rt.world().CreateObject("Ambience");
    // Borrowed sources are expected to hang under an object of this name, so it has to exist
    // before a zone sets itself up.
    rt.world().CreateObject(Zone::SourcesParentName, root->transform());
  }
  void TearDown() override { SoundManager::Reset(); }

  Zone* MakeZone(const char* name, engine::Transform* parent, float distance, std::vector<Zone::AmbientPoint> entries,
                 Zone::ZoneType type = Zone::ZoneType::Sphere) {
    engine::SceneObject* o = rt.world().CreateObject(name, parent);
    // The object stays inactive until all fields are filled, so the zone does not start with a
    // missing prefab, entry list or box.
    o->SetActive(false);
    Zone* z = o->AddComponent<Zone>();
    z->CurrZoneType = type;
    z->SwitchingDistance = distance;
    z->AmbiantPointPrefab.Reset(engine::Templates::Get("AmbientSoundSource"));
    z->AmbientPoints = std::move(entries);
    if (type == Zone::ZoneType::Box) {
      auto* box = o->AddComponent<engine::BoxCollider>();
      box->isTrigger = true;
      box->size = {10, 10, 10};
      z->BoxTrigger.Reset(box);
    }
    o->SetActive(true);
    return z;
  }
  // For a zone left at the origin, x is also the distance to the player.
  void PlayerAt(float x) { player->transform()->SetPosition({x, 0, 0}); }
  // An entry has no source until its zone is set up; that counts as not playing.
  static bool Playing(const Zone::AmbientPoint& p) { return p.AudioSource && p.AudioSource->isPlaying(); }

  testing_support::TempPrefs prefs;
  engine::Runtime rt;
  engine::SceneObject* player = nullptr;
  engine::SceneObject* root = nullptr;
};

TEST_F(AmbientZones, SetUpBorrowsOneNamedSourcePerEntryAtTheMinimumAndTheZoneDistance) {
  Zone* z = MakeZone("Sea", root->transform(), 12, {Entry("Waves", 0.2f, 0.9f), Entry("Gulls", 0.1f, 0.5f)});
  z->transform()->SetPosition({3, 0, 4});
  // Far outside the switching distance of 12, so the volumes stay at their minimum and nothing
  // plays.
  PlayerAt(100);
  // Set-up is delayed: it is still open after 0.3 seconds and done by 0.7 in total.
  rt.StepSeconds(0.3f);
  EXPECT_FALSE(z->SetUpDone());
  rt.StepSeconds(0.4f);
  ASSERT_TRUE(z->SetUpDone());
  EXPECT_EQ(z->gameObject()->layer(), engine::Layers::NameToLayer("AmbiantSound"));
  EXPECT_EQ(Zone::ambiantSoundLayer, engine::Layers::NameToLayer("AmbiantSound"));
  for (size_t i = 0; i < 2; ++i) {
    const Zone::AmbientPoint& p = z->AmbientPoints[i];
    ASSERT_TRUE(p.AudioSource);
    // Sources are named after the zone and the entry's index: Sea_0 and Sea_1.
    EXPECT_EQ(p.AudioSource->gameObject()->name, "Sea_" + std::to_string(i));
    EXPECT_EQ(p.AudioSource->transform()->parent()->gameObject()->name, Zone::SourcesParentName);
    // The zone was moved after its creation, so this also shows that the sources take the position
    // it has by set-up.
    EXPECT_EQ(p.AudioSource->transform()->position(), engine::Vector3(3, 0, 4));
    EXPECT_EQ(p.AudioSource->clip, p.AmbientSound);
    EXPECT_FLOAT_EQ(p.CurrentVolume, p.MinVolume);
    EXPECT_FLOAT_EQ(p.AudioSource->volume, p.MinVolume);
    EXPECT_FLOAT_EQ(p.AudioSource->maxDistance, 12);
    EXPECT_FALSE(Playing(p));
  }
}

// One player distance, tried against a zone that switches at 10, with the state expected after the
// move.
struct SphereCase {
  float distance;
  bool playing;
  bool muting;
  int direction;  // +1 louder, -1 quieter, 0 silent
};

class SphereZone : public AmbientZones, public ::testing::WithParamInterface<SphereCase> {};

TEST_P(SphereZone, PlaysInsideFadesNearTheEdgeAndStopsBeyondIt) {
  const SphereCase& c = GetParam();
  Zone* z = MakeZone("Pool", root->transform(), 10, {Entry("Splash", 0.1f, 1.f)});
  PlayerAt(5);
  rt.StepSeconds(3.f);  // well inside: on its way up
  const float before = z->AmbientPoints[0].CurrentVolume;
  ASSERT_GT(before, 0.5f);
  // The volume before the move lies between the entry's limits, so the move can be seen to push it
  // either way. At 9.5 the zone still plays but already fades; at 10.5 it has stopped, and a
  // direction of 0 makes no claim about the volume.
  PlayerAt(c.distance);
  rt.StepSeconds(2.f);
  const Zone::AmbientPoint& p = z->AmbientPoints[0];
  EXPECT_EQ(z->IsPlaing, c.playing);
  EXPECT_EQ(Playing(p), c.playing);
  EXPECT_EQ(z->muting, c.muting);
  if (c.direction > 0) {
    EXPECT_GT(p.CurrentVolume, before);
  }
  if (c.direction < 0) {
    EXPECT_LT(p.CurrentVolume, before);
  }
  if (c.playing) {
    EXPECT_FLOAT_EQ(p.AudioSource->volume, p.CurrentVolume);
  }
}

INSTANTIATE_TEST_SUITE_P(Distances, SphereZone,
                         ::testing::Values(SphereCase{8.5f, true, false, +1}, SphereCase{9.5f, true, true, -1},
                                           SphereCase{10.5f, false, true, 0}),
                         [](const auto& info) { return testing_support::CaseName("At", info.param.distance); });

TEST_F(AmbientZones, EveryEntryFadesInAndTheFadeEndsOnlyWhenAllAreThere) {
  // The first entry is at its target from the start; the second must still fade.
  Zone* z = MakeZone("Street", root->transform(), 10, {Entry("Hum", 0.6f, 0.6f), Entry("Cars", 0.f, 1.f)});
  PlayerAt(2);
  rt.StepSeconds(4.f);
  EXPECT_FLOAT_EQ(z->AmbientPoints[0].CurrentVolume, 0.6f);
  EXPECT_GT(z->AmbientPoints[1].CurrentVolume, 0.6f);
  // The result tells whether every entry has reached its target. It is false here because the
  // second is still rising, and true once the later steps have brought it to 1.
  EXPECT_FALSE(z->Mute(false));
  // The entries are scaled by the game-sound channel; its target is not.
  SoundManager::instance().SetSoundValue(0.5f);
  rt.StepSeconds(16.f);
  EXPECT_NEAR(z->AmbientPoints[1].CurrentVolume, 1.f, 0.001f);
  EXPECT_TRUE(z->Mute(false));
  // With the channel at 0.5 the sources get 1.0 * 0.5 = 0.5 and 0.6 * 0.5 = 0.3, while
  // CurrentVolume keeps the unscaled value.
  EXPECT_NEAR(z->AmbientPoints[1].AudioSource->volume, 0.5f, 0.001f);
  EXPECT_FLOAT_EQ(z->AmbientPoints[0].AudioSource->volume, 0.3f);
}

TEST_F(AmbientZones, AnInnerZoneMutesTheOuterOneWhileItPlays) {
  Zone* outer = MakeZone("Block", root->transform(), 30, {Entry("Traffic", 0.1f, 1.f)});
  // The inner zone is a child of the outer one's transform. At x = 5 the player is within both
  // distances, 10 and 30; at x = 20 only within the outer.
  Zone* inner = MakeZone("Square", outer->transform(), 10, {Entry("Crowd", 0.1f, 1.f)});
  PlayerAt(5);
  rt.StepSeconds(3.f);
  EXPECT_TRUE(outer->IsPlaing);
  EXPECT_TRUE(inner->IsPlaing);
  // The sources of both zones came from one pool made big enough: it is not refilling during play.
  EXPECT_TRUE(PoolManager::Instance()->FillRequests().empty());
  // Each zone has one source on loan, and one is left over.
  EXPECT_EQ(PoolManager::Instance()->VacantCount("AmbientSoundSource"), 1);
  EXPECT_TRUE(outer->muting);
  EXPECT_FALSE(inner->muting);
  // The outer zone rose for the half second before the inner one started; now it sinks.
  const float outerBefore = outer->AmbientPoints[0].CurrentVolume;
  EXPECT_LT(outerBefore, 0.2f);
  EXPECT_GT(inner->AmbientPoints[0].CurrentVolume, 0.5f);
  rt.StepSeconds(1.f);
  EXPECT_LT(outer->AmbientPoints[0].CurrentVolume, outerBefore);
  PlayerAt(20);  // out of the inner zone: the outer one takes over
  rt.StepSeconds(3.f);
  EXPECT_FALSE(inner->IsPlaing);
  EXPECT_FALSE(outer->muting);
  EXPECT_GT(outer->AmbientPoints[0].CurrentVolume, 0.5f);
}

class BoxRange : public AmbientZones, public ::testing::WithParamInterface<float> {};

TEST_P(BoxRange, TheTriggerIsOnOnlyWithinTheMarginBeyondTheSwitchingDistance) {
  Zone* z = MakeZone("Block", root->transform(), 10, {Entry("Traffic", 0.1f, 1.f)}, Zone::ZoneType::Box);
  PlayerAt(GetParam());
  rt.StepSeconds(1.1f);
  // With a switching distance of 10 the trigger is on at 29 and off at 31. The limit lies between
  // them; 30 itself is not tried.
  EXPECT_EQ(z->BoxTrigger->enabled(), GetParam() < 30);
  EXPECT_FALSE(z->IsPlaing);  // a box zone starts by contact only
}

INSTANTIATE_TEST_SUITE_P(Distances, BoxRange, ::testing::Values(5.f, 29.f, 31.f),
                         [](const auto& info) { return testing_support::CaseName("At", info.param); });

TEST_F(AmbientZones, ABoxZonePlaysFromEntryAndFadesOutAfterExit) {
  Zone* z = MakeZone("Block", root->transform(), 10, {Entry("Traffic", 0.f, 0.8f), Entry("Horns", 0.f, 0.4f)},
                     Zone::ZoneType::Box);
  PlayerAt(2);
  rt.StepSeconds(0.6f);
  // The handlers are called directly, and with no collider, so the test does not depend on physics
  // reporting a contact.
  z->OnTriggerEnter(nullptr);
  rt.StepSeconds(6.f);
  ASSERT_TRUE(z->IsPlaing);
  const float loud = z->AmbientPoints[0].CurrentVolume;
  EXPECT_GT(loud, 0.5f);
  z->OnTriggerExit(nullptr);
  // IsPlaing drops at once on exit, while the sources go on until their fade is over.
  EXPECT_FALSE(z->IsPlaing);
  rt.StepSeconds(2.f);
  EXPECT_LT(z->AmbientPoints[0].CurrentVolume, loud);
  EXPECT_TRUE(Playing(z->AmbientPoints[0]));  // still fading
  // Back in before the fade ends: the zone keeps playing.
  z->OnTriggerEnter(nullptr);
  // Long enough for the interrupted fade to have run out. If the second entry had not cancelled
  // it, the source would be silent by now.
  rt.StepSeconds(20.f);
  EXPECT_TRUE(Playing(z->AmbientPoints[0]));
  z->OnTriggerExit(nullptr);
  rt.StepSeconds(20.f);
  for (const auto& p : z->AmbientPoints) {
    EXPECT_FALSE(Playing(p)) << p.Name;
    EXPECT_NEAR(p.CurrentVolume, 0.f, 0.001f) << p.Name;
  }
}

}  // namespace
