/*
 * Exercises the car radio and the background music by stepping a runtime and reading back which
 * clip plays and from where. The fixture fills the stations in on an inactive object, then tests
 * drive the radio directly, through an input axis or through the shared switch. A further group
 * adds the music object, whose source the radio then plays through and must yield to a quest loop.
 * The last test loads the Game scene and checks that the panel follows the radio.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BaseProfile.h"
#include "core/RadioSwitch.h"
#include "core/front/BackgroundMusic.h"
#include "core/front/RadioManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/CrossPlatformInput.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "player/PlayerInteractionsManager.h"
#include "tests/player/TempPrefs.h"
#include "tests/testing/Testing.h"
#include "ui/PerformanceDetectingManager.h"

namespace {

engine::AudioClipRef Clip(const std::string& name, float seconds) {
  return engine::AudioClip::Create(name, 1, 1000, std::vector<float>(static_cast<size_t>(seconds * 1000), 0.1f));
}

class Radio : public ::testing::Test {
 protected:
  // Stations of two songs each, lengths in seconds.
  void Build(const std::vector<std::vector<float>>& stations) {
    engine::SceneObject* o = rt.world().CreateObject("Radio");
    // Stations must be filled in before the hooks run, and these run on activation; an active
    // object would wake the radio with an empty list, which it reports as an error.
    o->SetActive(false);
    source = o->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    radio = o->AddComponent<RadioManager>();
    for (size_t s = 0; s < stations.size(); ++s) {
      RadioManager::RadioStation st;
      st.Name = "Station " + std::to_string(s);
      for (size_t c = 0; c < stations[s].size(); ++c)
        st.AudioClips.push_back(Clip(st.Name + " song " + std::to_string(c), stations[s][c]));
      radio->Stations.push_back(st);
    }
    o->SetActive(true);
  }
  RadioManager::RadioStation& Current() { return radio->Stations[radio->currentRadioIndex]; }
  // Gives null for a stopped source even when a clip is still assigned, so one pointer tells both
  // whether and what the radio plays.
  const engine::AudioClip* Playing() const { return source->isPlaying() ? source->clip.get() : nullptr; }

  // Declared before the runtime, so it is destroyed after it and the temporary preferences outlast
  // the world.
  testing_support::TempPrefs prefs;
  engine::Runtime rt;
  engine::AudioSource* source = nullptr;
  RadioManager* radio = nullptr;
};

struct ReturnCase {
  float away;
  bool sameSong;
  std::string name;
};

class RadioReturn : public Radio, public ::testing::WithParamInterface<ReturnCase> {};

// The song is set to 20 seconds before leaving. After 30 seconds away it would stand at 50, within
// its 180, so it resumes there; after 170 it would stand at 190, past the end, so a different song
// must start, at least ClipOffset before its own end.
TEST_P(RadioReturn, AStationComesBackWhereItsSongWouldBeOrWithAnotherSong) {
  const ReturnCase& c = GetParam();
  Build({{180, 180}, {180, 180}});
  radio->EnableRadio();
  rt.Step();
  const int left = radio->currentRadioIndex;
  const engine::AudioClip* song = Playing();
  ASSERT_TRUE(song);
  source->SetTime(20);
  radio->NextStation();
  EXPECT_NEAR(radio->Stations[left].LastClipTime, 20, 0.05);
  rt.StepSeconds(c.away);
  radio->PrevStation();
  ASSERT_EQ(radio->currentRadioIndex, left);
  if (c.sameSong) {
    EXPECT_EQ(Playing(), song);
    EXPECT_NEAR(source->time(), 20 + c.away, 0.1);
  } else {
    EXPECT_NE(Playing(), song);
    EXPECT_GE(source->time(), 0);
    EXPECT_LE(source->time(), 180 - RadioManager::ClipOffset);
  }
}

INSTANTIATE_TEST_SUITE_P(Away, RadioReturn,
                         ::testing::Values(ReturnCase{30, true, "ThirtySecondsResumesTheSong"},
                                           ReturnCase{170, false, "PastTheSongsEndPlaysAnother"}),
                         [](const auto& info) { return info.param.name; });

struct StartCase {
  float offset, length, lo, hi;
  std::string name;
};

class RadioStart : public ::testing::TestWithParam<StartCase> {};

// A start is held 1.5 seconds clear of the end: 200 in a 180-second song gives 178.5. For a
// one-second song that limit would be negative, so 0 is expected. An offset of 0 may give any
// position up to the limit, hence the range and the twenty draws.
TEST_P(RadioStart, SongsStartClearOfTheirEnd) {
  const StartCase& c = GetParam();
  for (int i = 0; i < 20; ++i) {
    const float at = RadioManager::StartPosition(c.offset, c.length);
    EXPECT_GE(at, c.lo);
    EXPECT_LE(at, c.hi);
  }
}

INSTANTIATE_TEST_SUITE_P(Offsets, RadioStart,
                         ::testing::Values(StartCase{50, 180, 50, 50, "Inside"},
                                           StartCase{200, 180, 178.5f, 178.5f, "PastTheEndStopsShortOfIt"},
                                           StartCase{0, 180, 0, 178.5f, "ZeroIsAnywhereBeforeTheEnd"},
                                           StartCase{0, 1, 0, 0, "OneSecondSongAtZero"},
                                           StartCase{5, 1, 0, 0, "OneSecondSongPastItsEnd"}),
                         [](const auto& info) { return info.param.name; });

// Two seconds outlast the one-second song, so the radio has to pick a follow-up, and a station of
// one song leaves it only a repeat. The three rounds show that switching off and on again still
// starts at exactly 0.
TEST_F(Radio, ASongShorterThanTheMarginPlaysFromItsStart) {
  Build({{1}});
  for (int i = 0; i < 3; ++i) {
    radio->EnableRadio();
    ASSERT_TRUE(Playing());
    EXPECT_EQ(source->time(), 0);
    rt.StepSeconds(2);  // it ends: the station's next song is the same one, from its start
    EXPECT_TRUE(Playing());
    radio->DisableRadio();
    EXPECT_FALSE(Playing());
  }
}

// The change comes when the axis returns to 0, and the sign held before gives the direction. The
// three presses lead to first + 1, back to first, then one further back, written (first + 2) % 3
// to stay in range whichever station came first.
TEST_F(Radio, TheRadioAxisChangesTheStationOncePerPressOnRelease) {
  Build({{60}, {60}, {60}});
  auto axis = engine::CrossPlatformInput::RegisterAxis("Radio");
  radio->EnableRadio();
  const int first = radio->currentRadioIndex;
  axis->Update(1);
  rt.StepFrames(10);
  EXPECT_EQ(radio->currentRadioIndex, first) << "holding changes nothing";
  axis->Update(0);
  rt.StepFrames(3);
  EXPECT_EQ(radio->currentRadioIndex, (first + 1) % 3);
  axis->Update(-1);
  rt.Step();
  axis->Update(0);
  rt.Step();
  EXPECT_EQ(radio->currentRadioIndex, first);
  axis->Update(-1);
  rt.Step();
  axis->Update(0);
  rt.Step();
  EXPECT_EQ(radio->currentRadioIndex, (first + 2) % 3) << "back past the first wraps to the last";
  // The axis was registered by name through a static call, so it is taken out by hand and does not
  // linger for later tests.
  engine::CrossPlatformInput::UnRegisterVirtualAxis("Radio");
}

TEST_F(Radio, AnEmptyStationListIsADataError) {
  testing_support::LogCapture log;
  Build({});
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "Stations holds no station"));
  EXPECT_EQ(RadioSwitch::Instance(), nullptr);
}

// The switch instance is the radio itself, set on activation and cleared when its object is
// destroyed, so callers must be ready for null.
TEST_F(Radio, TheSeatingCodeReachesTheRadioThroughItsSwitch) {
  Build({{60}});
  ASSERT_EQ(RadioSwitch::Instance(), radio);
  RadioSwitch::Instance()->EnableRadio();
  EXPECT_TRUE(radio->isPlay);
  RadioSwitch::Instance()->DisableRadio();
  EXPECT_FALSE(radio->isPlay);
  engine::World::Get().DestroyImmediate(radio->gameObject());
  EXPECT_EQ(RadioSwitch::Instance(), nullptr);
}

// The timed quest's loop and the radio share the music source.
class QuestLoop : public Radio {
 protected:
  // The detected flag is stored before the music object wakes, and the music exists before Build
  // activates the radio. The member loop already holds its clip here, since member initialisers
  // run ahead of the constructor body.
  QuestLoop() {
    BaseProfile::StoreValue(true, PerformanceDetectingManager::DetectedKey);
    engine::SceneObject* m = rt.world().CreateObject("BackgroundMusic");
    m->SetActive(false);
    music = m->AddComponent<engine::AudioSource>();
    music->playOnAwake = false;
    background = m->AddComponent<BackgroundMusic>();
    background->TimeQuestClip = loop;
    m->SetActive(true);
    facade = rt.world().CreateObject("Player")->AddComponent<PlayerInteractionsManager>();
    Build({{60, 60}});
  }
  // Runs while the inherited runtime is still alive, as base members are destroyed later. The
  // instance is tested because the music object may already be gone.
  ~QuestLoop() override {
    if (BackgroundMusic* b = BackgroundMusic::instance.Get()) engine::World::Get().DestroyImmediate(b->gameObject());
  }
  engine::AudioClipRef loop = Clip("loop", 4);
  engine::AudioSource* music = nullptr;
  BackgroundMusic* background = nullptr;
  PlayerInteractionsManager* facade = nullptr;
};

// The loop takes over the shared source: the radio goes off, and EnableRadio is refused while it
// plays. When it stops with the player still in a vehicle, the radio returns and the source's
// looping flag must be cleared, or the next song would repeat without end.
TEST_F(QuestLoop, TheLoopBlocksTheRadioAndGivesItBackInACarWithARadio) {
  facade->sitInVehicle = true;
  radio->EnableRadio();  // got into the car
  ASSERT_TRUE(radio->isPlay);
  EXPECT_EQ(music->clip.get() != nullptr && music->isPlaying(), true) << "the radio plays through the music source";
  background->PlayTimeQuestClip();
  EXPECT_FALSE(radio->isPlay);
  EXPECT_EQ(music->clip, loop);
  EXPECT_TRUE(music->loop);
  EXPECT_TRUE(music->isPlaying());
  radio->EnableRadio();  // another car during the quest
  EXPECT_FALSE(radio->isPlay);
  EXPECT_EQ(music->clip, loop);
  background->StopTimeQuestClip();
  EXPECT_TRUE(radio->isPlay);
  EXPECT_FALSE(music->loop) << "music no longer loops";
  EXPECT_NE(music->clip, loop);
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(QuestLoop, ALoopEndingOnFootLeavesTheRadioOff) {
  facade->sitInVehicle = true;
  radio->EnableRadio();
  radio->DisableRadio();  // got out
  facade->sitInVehicle = false;
  background->PlayTimeQuestClip();
  background->StopTimeQuestClip();
  EXPECT_FALSE(radio->isPlay);
  EXPECT_FALSE(music->isPlaying());
}

TEST(Music, ThePlaylistWaitsForTheBenchmarkAndNeverRepeatsASong) {
  testing_support::TempPrefs prefs;
  engine::Runtime rt;
  rt.world().SetActiveScene(rt.world().CreateScene("Menu"));
  auto build = [&] {
    engine::SceneObject* m = rt.world().CreateObject("BackgroundMusic");
    m->SetActive(false);
    auto* source = m->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    auto* music = m->AddComponent<BackgroundMusic>();
    music->Clips = {Clip("a", 30), Clip("b", 30), Clip("c", 30)};
    m->SetActive(true);
    return music;
  };
  BackgroundMusic* music = build();
  rt.StepFrames(5);
  EXPECT_FALSE(music->GetAudioSource()->isPlaying()) << "not before the benchmark has run";
  // The first object must go before another is built, because a second one beside a living
  // instance removes itself.
  engine::World::Get().DestroyImmediate(music->gameObject());

  BaseProfile::StoreValue(true, PerformanceDetectingManager::DetectedKey);
  music = build();
  rt.StepFrames(5);
  engine::AudioSource* source = music->GetAudioSource();
  ASSERT_TRUE(source->isPlaying());
  EXPECT_EQ(source->volume, 0.5f) << "half the music volume";
  const engine::AudioClip* last = source->clip.get();
  // With three clips, a uniform pick that allowed repeats would get through twenty rounds with a
  // chance of (2/3)^20, about 0.03 percent.
  for (int i = 0; i < 20; ++i) {
    music->PlayOther();
    EXPECT_NE(source->clip.get(), last);
    last = source->clip.get();
  }
  // A second music object (the menu loaded again) removes itself.
  engine::Ref<engine::SceneObject> second(build()->gameObject());
  rt.Step();
  EXPECT_EQ(BackgroundMusic::instance.Get(), music);
  EXPECT_FALSE(second);
  engine::World::Get().DestroyImmediate(music->gameObject());
}

}  // namespace

namespace {

TEST(RadioInTheCity, GettingInPlaysAStationUnderItsPanelAndGettingOutStopsIt) {
  testing_support::TempPrefs prefs;
  engine::Runtime rt;
  // Captures from before the load, so that the check at the end also covers errors logged while
  // the scene comes up.
  testing_support::LogCapture log;
  ASSERT_NE(engine::SceneManager::LoadNow("Game"), nullptr);
  rt.StepFrames(5);
  RadioSwitch* seat = RadioSwitch::Instance();
  ASSERT_NE(seat, nullptr) << "the Game scene has a radio";
  auto* radio = dynamic_cast<RadioManager*>(seat);
  ASSERT_NE(radio, nullptr);
  engine::SceneObject* panel = rt.world().FindAny("Radio/Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->activeInHierarchy());
  seat->EnableRadio();
  rt.StepFrames(3);
  EXPECT_TRUE(panel->activeInHierarchy());
  engine::AudioSource* source = radio->MusicSource();
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->isPlaying());
  const auto& station = radio->Stations[radio->currentRadioIndex];
  EXPECT_EQ(source->clip, station.AudioClips[station.CurrentClipIndex]);
  auto* name = rt.world().FindAny("Radio/Panel/Box/Name")->GetComponent<engine::ui::Text>();
  EXPECT_EQ(name->text, station.Name);
  seat->DisableRadio();
  rt.Step();
  EXPECT_FALSE(panel->activeInHierarchy());
  EXPECT_FALSE(source->isPlaying());
  for (const auto& [level, line] : log.lines()) EXPECT_NE(level, engine::log::Level::Error) << line;
}

}  // namespace
