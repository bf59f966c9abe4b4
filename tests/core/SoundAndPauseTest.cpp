/*
 * Tests volume and mute handling, the controls bound to it, counted pauses and screenshot names. A
 * volume change goes from SoundManager to the listeners of its channel and into the preferences; a
 * pause stops the time scale and mutes the game sounds through the same manager. The manager, the
 * pause state and the time scale are shared by the whole process, so the fixture resets them
 * around each test that uses them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/AppPreferences.h"
#include "core/BaseSoundController.h"
#include "core/GameplayUtils.h"
#include "core/SoundManager.h"
#include "core/SoundSettingsControls.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/player/TempPrefs.h"
#include "tests/testing/Testing.h"

namespace {

using Game::Managers::SoundManager;
using Type = SoundManager::SoundType;

class Sounds : public ::testing::Test {
 protected:
  // Letting go of pauses writes the time scale too, so the scale is set to 1 after that call and
  // not before it.
  void SetUp() override {
    SoundManager::Reset();
    GameplayUtils::ReleaseAllPauses();
    engine::Time::SetTimeScale(1);
    GameplayUtils::_currentTimeScale = 1;
  }
  void TearDown() override {
    SoundManager::Reset();
    engine::Time::SetTimeScale(1);
  }
  SoundManager& sm() { return SoundManager::instance(); }

  // Members are built in this order before SetUp and destroyed in reverse after TearDown, so the
  // temporary preferences outlast the runtime.
  testing_support::TempPrefs prefs;
  engine::Runtime rt;
};

TEST_F(Sounds, VolumesComeFromTheProfileWithTheirStoredTypes) {
  // Nothing is stored yet, so both volumes start at full.
  EXPECT_EQ(sm().GetSoundValue(), 1.f);
  EXPECT_EQ(sm().GetMusicValue(), 1.f);
  sm().SetSoundValue(0.5f);
  sm().SetMusicValue(0.25f);
  // The stored text names a different number type for each volume, Double for sound and Single for
  // music, and both must stay as they are for existing profiles to match. The values 0.5 and 0.25
  // are exact in binary, so the text stays short.
  EXPECT_EQ(AppPreferences::GetString("v1_3_SoundVolume"), R"({"$content":0.5,"$type":"System.Double"})");
  EXPECT_EQ(AppPreferences::GetString("v1_3_MusicVolume"), R"({"$content":0.25,"$type":"System.Single"})");
  // The next run finds them.
  prefs.Reopen();
  // Drops the manager held in memory; otherwise the getters could answer from it and reopening the
  // preferences would prove nothing.
  SoundManager::Reset();
  EXPECT_EQ(sm().GetSoundValue(), 0.5f);
  EXPECT_EQ(sm().GetValueByType(Type::Music), 0.25f);
  // Game sounds have no volume of their own here: the type reports the 0.5 set for Sound.
  EXPECT_EQ(sm().GetValueByType(Type::GameSound), 0.5f);
}

TEST_F(Sounds, ListenersHearTheNewValueBeforeItIsKept) {
  std::vector<float> heard, storedInside;
  sm().AddValueChangeByType(Type::Sound, [&](float v) {
    heard.push_back(v);
    // Asks the manager from inside the notification. The listener is given 0.3 while the getter
    // still answers the default 1, so a listener must use its argument and not read the volume
    // back.
    storedInside.push_back(sm().GetSoundValue());
  });
  sm().SetSoundValue(0.3f);
  EXPECT_EQ(heard, std::vector<float>{0.3f});
  EXPECT_EQ(storedInside, std::vector<float>{1.f});
  EXPECT_EQ(sm().GetSoundValue(), 0.3f);
}

TEST_F(Sounds, MutesResendZeroAndThenTheStoredVolumeOnTheirChannelOnly) {
  std::vector<float> sound, game, music;
  sm().AddValueChangeByType(Type::Sound, [&](float v) { sound.push_back(v); });
  sm().AddValueChangeByType(Type::GameSound, [&](float v) { game.push_back(v); });
  sm().AddValueChangeByType(Type::Music, [&](float v) { music.push_back(v); });
  sm().SetSoundValue(0.8f);
  sm().SetGameSoundMuted(true);
  EXPECT_TRUE(engine::AudioMixer::mute(engine::AudioGroup::GameSounds));
  sm().SetSoundValue(0.6f);  // changed while muted: game sounds stay at 0
  sm().SetGameSoundMuted(false);
  EXPECT_FALSE(engine::AudioMixer::mute(engine::AudioGroup::GameSounds));
  // The four entries belong to the four calls: set 0.8, mute, set 0.6, unmute. Muting game sounds
  // sends the Sound listeners their unchanged volume again, while the GameSound listeners get 0
  // until the unmute brings the 0.6 set in between.
  EXPECT_EQ(sound, (std::vector<float>{0.8f, 0.8f, 0.6f, 0.6f}));
  EXPECT_EQ(game, (std::vector<float>{0.8f, 0.f, 0.f, 0.6f}));
  EXPECT_TRUE(music.empty());

  sm().SetMusicMuted(true);
  sm().SetMusicMuted(false);
  // No music volume was set, so the unmute returns to the default of 1.
  EXPECT_EQ(music, (std::vector<float>{0.f, 1.f}));
  // Re-sends are stored too (the float volume widened to the stored double).
  EXPECT_EQ(AppPreferences::GetString("v1_3_SoundVolume"), R"({"$content":0.600000023841858,"$type":"System.Double"})");
}

TEST_F(Sounds, ListenersOfDestroyedObjectsAreDroppedAndSourcesFollowTheirChannel) {
  engine::World& w = rt.world();
  auto* o = w.CreateObject("Radio");
  auto* source = o->AddComponent<engine::AudioSource>();
  auto* ctl = o->AddComponent<BaseSoundController>();
  // Fields come before creation in data; set here, the creation hook is run again.
  ctl->IsInGameSound = true;
  ctl->VolumeEffect = 0.5f;
  // Starts from an empty listener list, so that the count of 1 further down is what the repeated
  // Awake added.
  sm().GameSoundChanged = {};
  ctl->Awake();
  // The source gets channel volume times VolumeEffect: 1 * 0.5 here, then 0.4 * 0.5 = 0.2 after
  // the change.
  EXPECT_FLOAT_EQ(source->volume, 0.5f);
  sm().SetSoundValue(0.4f);
  EXPECT_FLOAT_EQ(source->volume, 0.2f);
  GameplayUtils::PauseGame();
  // The pause mutes the game channel, which reaches the source as 0. Resuming sends the stored 0.4
  // again, so the source is back at 0.2.
  EXPECT_FLOAT_EQ(source->volume, 0.f);
  GameplayUtils::ResumeGame();
  EXPECT_FLOAT_EQ(source->volume, 0.2f);

  EXPECT_EQ(sm().GameSoundChanged.count(), 1);
  engine::World::Destroy(o);
  rt.Step();
  sm().SetSoundValue(0.9f);  // must not reach the freed controller
  // Checked after both the step and another send, so the test does not fix which of the two drops
  // the dead listener.
  EXPECT_EQ(sm().GameSoundChanged.count(), 0);
}

// The stored volume and the slider position are separate inputs, because a slider can stand
// somewhere other than the volume when the toggle is used.
struct ToggleCase {
  const char* name;
  float stored;
  float slider;
  bool on;
  float expectVolume;
  float expectSlider;
};

class SoundToggle : public Sounds, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(SoundToggle, SetsTheChannelAndMovesTheSliderOnlyFromOrToZero) {
  const ToggleCase& c = GetParam();
  engine::World& w = rt.world();
  auto* o = w.CreateObject("MusicToggle");
  o->AddComponent<engine::ui::Toggle>();
  auto* s = w.CreateObject("MusicSlider")->AddComponent<engine::ui::Slider>();
  // Places the slider without running its change handlers, so the starting position cannot alter a
  // volume.
  s->SetValueWithoutNotify(c.slider);
  sm().SetMusicValue(c.stored);
  auto* t = o->AddComponent<SoundButtonToggle>();
  t->Type = Type::Music;
  t->ValueSlider.Reset(s);
  t->ToggleAction(c.on);
  EXPECT_FLOAT_EQ(sm().GetMusicValue(), c.expectVolume);
  EXPECT_FLOAT_EQ(s->value(), c.expectSlider);
}

// Switching on replaces a volume of 0 with 0.5 and leaves any other volume as it was. The slider
// follows only if it stands at 0: in the third case it stays at 0.3 although the volume becomes
// 0.5. Switching off sets both to 0.
INSTANTIATE_TEST_SUITE_P(Cases, SoundToggle,
                         ::testing::Values(ToggleCase{"OnKeepsTheStoredVolume", 0.7f, 0.7f, true, 0.7f, 0.7f},
                                           ToggleCase{"OnFromSilenceGivesHalf", 0.f, 0.f, true, 0.5f, 0.5f},
                                           ToggleCase{"OnLeavesAMovedSliderAlone", 0.f, 0.3f, true, 0.5f, 0.3f},
                                           ToggleCase{"OffSilencesAndZeroesTheSlider", 0.7f, 0.7f, false, 0.f, 0.f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The volume is 0 before the component is added, so the first step has to leave the toggle off.
// Later changes must show without another step, and a mute turns it off although the volume set is
// still 0.2.
TEST_F(Sounds, ToggleShowsOnExactlyWhileItsChannelIsAudible) {
  engine::World& w = rt.world();
  auto* o = w.CreateObject("SoundToggle");
  auto* toggle = o->AddComponent<engine::ui::Toggle>();
  sm().SetSoundValue(0);
  o->AddComponent<SoundButtonToggle>();
  rt.Step();
  EXPECT_FALSE(toggle->isOn());
  sm().SetSoundValue(0.2f);
  EXPECT_TRUE(toggle->isOn());
  sm().SetSoundMuted(true);
  EXPECT_FALSE(toggle->isOn());
}

// Each case makes all its pauses first and then all its resumes, starting from scaleBefore.
struct PauseCase {
  const char* name;
  float scaleBefore;
  int pauses;
  int resumes;
  float expectScale;
  int expectWarnings;
};

class Pause : public Sounds, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(Pause, TimeRunsAgainWithTheScaleBeforeTheFirstPauseOnlyWhenTheLastHoldGoes) {
  const PauseCase& c = GetParam();
  testing_support::LogCapture log;
  engine::Time::SetTimeScale(c.scaleBefore);
  for (int i = 0; i < c.pauses; ++i) {
    GameplayUtils::PauseGame();
    EXPECT_TRUE(GameplayUtils::OnPause());
    // Holds after each pause, nested ones included.
    EXPECT_TRUE(sm().GameSoundMuted());
  }
  for (int i = 0; i < c.resumes; ++i) GameplayUtils::ResumeGame();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), c.expectScale);
  // No case starts from a scale of 0, so an expected 0 means the game is still paused and its
  // sounds must still be muted.
  EXPECT_EQ(sm().GameSoundMuted(), c.expectScale == 0.f);
  EXPECT_EQ(log.Count(engine::log::Level::Warning), c.expectWarnings);
}

// The scale to return to is the one seen by the first pause. In SlowedTwiceStillHalf the second
// pause already finds 0; keeping that would leave the game stopped instead of returning to 0.5. A
// resume without a pause changes nothing and logs one warning.
INSTANTIATE_TEST_SUITE_P(Cases, Pause,
                         ::testing::Values(PauseCase{"TwiceThenOneResumeStaysPaused", 1.f, 2, 1, 0.f, 0},
                                           PauseCase{"TwiceThenTwoResumesRuns", 1.f, 2, 2, 1.f, 0},
                                           PauseCase{"ResumeAloneIsIgnoredAndLogged", 0.3f, 0, 1, 0.3f, 1},
                                           PauseCase{"ExtraResumeIsIgnoredAndLogged", 1.f, 1, 2, 1.f, 1},
                                           PauseCase{"SlowedGameResumesSlowed", 0.5f, 1, 1, 0.5f, 0},
                                           PauseCase{"SlowedTwiceStillHalf", 0.5f, 2, 2, 0.5f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pause panel's shared pause and a dialog's own hold, let go in either order.
class NestedPause : public Sounds, public ::testing::WithParamInterface<bool> {};

TEST_P(NestedPause, TheFirstToLetGoLeavesTheOtherPaused) {
  const bool dialogFirst = GetParam();
  testing_support::LogCapture log;
  engine::Time::SetTimeScale(0.5f);
  GameplayUtils::PauseGame();
  GameplayUtils::PauseHold dialog = GameplayUtils::HoldPause();
  EXPECT_NE(dialog, 0u);
  // The shared pause counts as one hold beside the dialog's own, so either can be let go first
  // without ending the other.
  EXPECT_EQ(GameplayUtils::PauseHolds(), 2);
  if (dialogFirst)
    GameplayUtils::ReleasePause(dialog);
  else
    GameplayUtils::ResumeGame();
  EXPECT_TRUE(GameplayUtils::OnPause());
  EXPECT_TRUE(sm().GameSoundMuted());
  if (dialogFirst)
    GameplayUtils::ResumeGame();
  else
    GameplayUtils::ReleasePause(dialog);
  // ReleasePause clears the caller's variable, and 0 is the value that means no hold.
  EXPECT_EQ(dialog, 0u);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
  EXPECT_FALSE(sm().GameSoundMuted());
  EXPECT_EQ(log.Count(engine::log::Level::Warning), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, NestedPause, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "DialogFirst" : "PanelFirst"); });

TEST_F(Sounds, HoldsThatAreNotHeldAreIgnoredAndLogged) {
  testing_support::LogCapture log;
  GameplayUtils::PauseHold a = GameplayUtils::HoldPause();
  GameplayUtils::PauseHold b = GameplayUtils::HoldPause();
  EXPECT_NE(a, b);
  // Releasing a clears that variable only, so the copy keeps the old number and can present it a
  // second time.
  GameplayUtils::PauseHold copy = a;
  GameplayUtils::ReleasePause(a);
  GameplayUtils::ReleasePause(copy);  // a second release of the same hold
  GameplayUtils::PauseHold none = 0;
  GameplayUtils::ReleasePause(none);
  // One warning for the copy and one for the zero hold. Neither may use up the hold that b still
  // has.
  EXPECT_EQ(log.Count(engine::log::Level::Warning), 2);
  EXPECT_TRUE(GameplayUtils::OnPause()) << "b still holds";

  // A scene entered while paused runs; the holds taken before are void and
  // cannot let go of a later one.
  GameplayUtils::ReleaseAllPauses();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
  EXPECT_FALSE(sm().GameSoundMuted());
  GameplayUtils::PauseHold later = GameplayUtils::HoldPause();
  // b was voided by ReleaseAllPauses. This works only if the later hold has a different number
  // from b; with equal numbers this call would end the new pause.
  GameplayUtils::ReleasePause(b);
  EXPECT_TRUE(GameplayUtils::OnPause());
  EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "not held"));
  GameplayUtils::ReleasePause(later);
  EXPECT_FALSE(GameplayUtils::OnPause());
}

TEST(Screenshot, NameHoldsTheScaledScreenAndATwelveHourStamp) {
  engine::app::Application::SetPersistentDataPath("/data/user");
  engine::app::Application::SetScreen(1280, 720, 96);
  const auto at = engine::filetime::FromLocal(2026, 12, 28, 13, 5, 9);
  // The screen size is multiplied by the scale: 2 * 1280 by 2 * 720 gives 2560x1440. The date is
  // written year, month, day with two digits each, and 13:05:09 becomes 010509 on the twelve-hour
  // clock.
  EXPECT_EQ(GameplayUtils::ScreenshotPath(2, at), "/data/user/screen-2560x1440-261228-010509.png");
  // Half past midnight is written as 12, not 00, and a scale of 0 gives 0x0 instead of an error.
  EXPECT_EQ(GameplayUtils::ScreenshotPath(0, engine::filetime::FromLocal(2027, 1, 2, 0, 30, 0)),
            "/data/user/screen-0x0-270102-123000.png");
  EXPECT_EQ(GameplayUtils::ScreenshotPath(1, engine::filetime::FromLocal(2027, 1, 2, 9, 0, 59)),
            "/data/user/screen-1280x720-270102-090059.png");
}

}  // namespace
