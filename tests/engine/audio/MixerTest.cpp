/*
 * Plays sources in a small world with a silent backend and checks gain, voice stealing, pausing
 * and one-shots by asking which sources play, how many voices are in use and how far their clocks
 * have run. The fixture tests follow one path: set the mixer through its static calls, play
 * sources, step the audio system by a chosen number of seconds, then look. The order of Play calls
 * matters, because a voice's age decides between equal gains. The remaining tests need no fixture:
 * they feed JSON to the mixer settings and compare a fresh Runtime with the data file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Mixer.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/runtime/Runtime.h"

namespace {

using engine::AudioGroup;
using engine::AudioMixer;
using engine::AudioSource;

// The sample count is seconds times rate, cut to a whole number: Tone(2) holds 2000 samples at the
// default rate. The low rate keeps the clips small while their lengths stay exact enough for the
// timing checks.
engine::AudioClipRef Tone(float seconds, int rate = 1000) {
  std::vector<float> s(static_cast<size_t>(seconds * rate), 0.25f);
  return engine::AudioClip::Create("tone", 1, rate, std::move(s));
}

// Members are destroyed in reverse order, so the audio system goes first, while the world and its
// sources still exist. Keep world declared above audio.
class Mixer : public ::testing::Test {
 protected:
  engine::World world;
  engine::audio::AudioSystem audio{std::make_unique<engine::audio::SilentBackend>()};
  void SetUp() override { world.CreateObject("Ears")->AddComponent<engine::AudioListener>(); }
  // Playing on awake is turned off so that a voice starts at the test's own Play call, which fixes
  // its age. The 2 s clip outlasts the time the tests step it, so a source that stops was stopped
  // by the mixer and did not run out.
  AudioSource* Source(float volume = 1, int priority = 128, AudioGroup group = AudioGroup::GameSounds) {
    auto* s = world.CreateObject("Sound")->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->clip = Tone(2);
    s->volume = volume;
    s->priority = priority;
    s->group = group;
    return s;
  }
};

struct GroupCase {
  const char* name;
  AudioGroup group;
  float masterVolume;
  bool masterMute;
  float groupVolume;
  bool groupMute;
  // The expected gain of the group alone, before the source's own volume is applied.
  float gain;
};
class GroupGain : public Mixer, public ::testing::WithParamInterface<GroupCase> {};

// The source adds its own factor of 0.5. For the first row the group gives 0.5 * 0.5 = 0.25, and
// the source ends at 0.125.
TEST_P(GroupGain, MasterAndGroupVolumesMultiplyAndEitherMuteSilences) {
  const GroupCase c = GetParam();
  AudioSource* s = Source(0.5f, 128, c.group);
  AudioMixer::SetVolume(AudioGroup::Master, c.masterVolume);
  AudioMixer::SetMute(AudioGroup::Master, c.masterMute);
  // For a Master row the group is the master itself, so these calls would overwrite the values
  // just set: the 0.6 row would turn into a muted 0.
  if (c.group != AudioGroup::Master) {
    AudioMixer::SetVolume(c.group, c.groupVolume);
    AudioMixer::SetMute(c.group, c.groupMute);
  }
  // The other groups are left at full volume: they must not leak into this one.
  EXPECT_NEAR(AudioMixer::gain(c.group), c.gain, 1e-6f);
  EXPECT_NEAR(s->EffectiveGain(), 0.5f * c.gain, 1e-6f);
  s->Play();
  audio.Update(0.1);
  EXPECT_TRUE(s->isPlaying()) << "a muted group keeps its clocks running";
}
// A volume of -2 must come out as gain 0, not as a negative factor that would flip the signal. The
// row names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Groups, GroupGain,
    ::testing::Values(GroupCase{"MusicHalfUnderMasterHalf", AudioGroup::Music, 0.5f, false, 0.5f, false, 0.25f},
                      GroupCase{"GameSoundsMuted", AudioGroup::GameSounds, 1, false, 0.8f, true, 0},
                      GroupCase{"MasterMutedSilencesInterface", AudioGroup::Interface, 1, true, 1, false, 0},
                      GroupCase{"MasterGroupHearsOnlyTheMaster", AudioGroup::Master, 0.6f, false, 0, true, 0.6f},
                      GroupCase{"NegativeVolumeIsSilence", AudioGroup::Music, 1, false, -2, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Mixer, AtTheLimitANewVoiceTakesTheQuietestThenTheOldest) {
  AudioMixer::SetVoiceLimit(3);
  AudioSource* loud = Source(0.9f);
  AudioSource* quiet = Source(0.2f);
  AudioSource* middle = Source(0.5f);
  loud->Play();
  quiet->Play();
  middle->Play();
  // The new voice is not weighed against the others: at 0.1 it is quieter than the 0.2 source, yet
  // that one is taken, being the quietest already playing.
  AudioSource* fresh = Source(0.1f);
  fresh->Play();
  EXPECT_EQ(audio.voiceCount(), 3);
  EXPECT_TRUE(fresh->isPlaying()) << "the new voice is not dropped, even as the quietest";
  EXPECT_FALSE(quiet->isPlaying()) << "the quietest voice gave way";
  EXPECT_TRUE(loud->isPlaying());
  EXPECT_TRUE(middle->isPlaying());
  EXPECT_EQ(audio.stolenCount(), 1);

  // Equal gains: the oldest goes.
  loud->volume = middle->volume = fresh->volume = 0.3f;
  // The volumes were changed on playing sources with no Update in between, so the choice has to
  // rest on current gains, not on those at the time of Play. All are 0.3 now, and loud was started
  // first.
  AudioSource* next = Source(0.3f);
  next->Play();
  EXPECT_FALSE(loud->isPlaying()) << "the oldest of equals gave way";
  EXPECT_TRUE(middle->isPlaying());
  EXPECT_TRUE(fresh->isPlaying());
  EXPECT_TRUE(next->isPlaying());
  // A source that still played would stand at 0.1 after this step, so zero shows that its clock no
  // longer runs.
  audio.Update(0.1);
  EXPECT_EQ(loud->time(), 0) << "a source whose voice was taken has stopped";
}

// A lower number ranks higher, and rank is compared before gain. The click at 200 finds 0 and 128
// playing and gets no voice, though it is as loud as the shot.
TEST_F(Mixer, PriorityDecidesWhoGivesWay) {
  AudioMixer::SetVoiceLimit(2);
  AudioSource* music = Source(0.1f, 0, AudioGroup::Music);
  AudioSource* shot = Source(1.0f, 128);
  music->Play();
  shot->Play();
  AudioSource* click = Source(1.0f, 200, AudioGroup::Interface);
  click->Play();
  EXPECT_FALSE(click->isPlaying()) << "every playing voice outranks it: dropped";
  EXPECT_EQ(audio.droppedCount(), 1);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(shot->isPlaying());

  // Priority 10 ranks below the music's 0 but above the shot's 128, so the shot is the one
  // candidate, even at twice the new source's volume.
  AudioSource* voice = Source(0.5f, 10);
  voice->Play();
  EXPECT_TRUE(voice->isPlaying());
  EXPECT_TRUE(music->isPlaying()) << "the quiet music outranks the new voice and stays";
  EXPECT_FALSE(shot->isPlaying()) << "the louder voice of lower priority gives way";

  // One-shots count as voices too.
  voice->PlayOneShot(Tone(1), 1);
  EXPECT_EQ(audio.voiceCount(), 2);
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(Mixer, ATemporarySoundWhoseVoiceIsTakenGoesWithIt) {
  AudioMixer::SetVoiceLimit(1);
  AudioSource* temp = AudioSource::PlayClipAtPoint(Tone(2), {0, 0, 1}, 0.1f);
  ASSERT_NE(temp, nullptr);
  // The reference turns false once the object is destroyed, so the end of the test can ask about
  // it without touching the raw temp pointer.
  engine::Ref<engine::SceneObject> obj(temp->gameObject());
  AudioSource* shot = Source(1.0f);
  shot->Play();
  EXPECT_TRUE(shot->isPlaying());
  audio.Update(1.0 / 60.0);
  // Destruction is deferred: Update has to notice the lost voice first, then the flush carries the
  // removal out.
  world.FlushDestroyed();
  EXPECT_FALSE(obj) << "its object is destroyed as if the sound had ended";
  EXPECT_TRUE(shot->isPlaying());
}

// The one-shot lasts 0.5 s. It plays 0.2, waits through the paused second, then reaches 0.49 and
// still counts as a voice; the last 0.02 takes it to 0.51, past its end.
TEST_F(Mixer, PausingASourcePausesItsOneShots) {
  AudioSource* s = Source();
  s->Play();
  s->PlayOneShot(Tone(0.5f));
  audio.Update(0.2);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  audio.Update(1.0);
  EXPECT_NEAR(s->time(), 0.2f, 1e-4f);
  EXPECT_EQ(audio.voiceCount(), 2) << "the one-shot waited instead of running out";
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  audio.Update(0.29);
  EXPECT_EQ(audio.voiceCount(), 2);
  audio.Update(0.02);
  EXPECT_EQ(audio.voiceCount(), 1) << "the one-shot ends after the rest of its length";
  EXPECT_NEAR(s->time(), 0.51f, 1e-4f);
}

struct BadMixer {
  const char* name;
  const char* json;
  const char* mentions;  // besides the file
};
class MixerData : public ::testing::TestWithParam<BadMixer> {};

// The texts are all valid JSON, so the refusal has to come from FromJson. An exception of another
// type would pass the catch and fail the test.
TEST_P(MixerData, ABadEntryNamesTheFileTheGroupAndTheKey) {
  const BadMixer c = GetParam();
  try {
    engine::audio::MixerSettings::FromJson(engine::Json::parse(c.json), "sounds/mixer.json");
    FAIL() << "accepted " << c.json;
  } catch (const engine::reflect::DataError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("sounds/mixer.json"), std::string::npos) << what;
    EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
  }
}
// Values are not converted to fit: 2.5 voices is not cut to 2, and 1 does not pass for true. The
// last row has no key to name, so it looks for the expected kind instead.
INSTANTIATE_TEST_SUITE_P(
    Entries, MixerData,
    ::testing::Values(BadMixer{"UnknownGroup", R"({"groups": {"Voices": {"volume": 1}}})", "\"Voices\""},
                      BadMixer{"NegativeVolume", R"({"groups": {"Music": {"volume": -1}}})", "\"volume\""},
                      BadMixer{"MuteNotABool", R"({"groups": {"Interface": {"mute": 1}}})", "\"Interface\""},
                      BadMixer{"UnknownGroupKey", R"({"groups": {"Music": {"pitch": 1}}})", "\"pitch\""},
                      BadMixer{"NoVoices", R"({"voiceLimit": 0})", "\"voiceLimit\""},
                      BadMixer{"FractionalVoices", R"({"voiceLimit": 2.5})", "\"voiceLimit\""},
                      BadMixer{"UnknownKey", R"({"voices": 3})", "\"voices\""},
                      BadMixer{"NotAnObject", R"([1, 2])", "object"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MixerDefaults, TheRuntimeTakesTheShippedDefaultsAndSourcesNameTheirGroupInData) {
  std::ifstream in(std::string(BAYSIDE_DATA_DIR) + "/sounds/mixer.json");
  ASSERT_TRUE(in) << "the mixer's defaults ship with the game";
  std::stringstream text;
  text << in.rdbuf();
  const engine::Json file = engine::Json::parse(text.str());
  const auto partial =
      engine::audio::MixerSettings::FromJson(engine::Json::parse(R"({"groups": {"Music": {"mute": true}}})"), "test");
  EXPECT_TRUE(partial.group(AudioGroup::Music).mute);
  EXPECT_EQ(partial.group(AudioGroup::Music).volume, 1) << "keys not named keep their defaults";
  EXPECT_EQ(partial.voiceLimit, engine::audio::MixerSettings::DefaultVoiceLimit);

  engine::Runtime rt;
  // Expected values are read from the file itself, so retuning the data does not break the test. A
  // key that an entry leaves out counts as volume 1 and not muted.
  EXPECT_EQ(AudioMixer::voiceLimit(), file["voiceLimit"].get<int>());
  for (const auto g : {AudioGroup::Master, AudioGroup::Music, AudioGroup::GameSounds, AudioGroup::Interface}) {
    const engine::Json& entry = file["groups"][engine::audio::GroupName(g)];
    EXPECT_FLOAT_EQ(AudioMixer::volume(g), entry.value("volume", 1.0f)) << engine::audio::GroupName(g);
    EXPECT_EQ(AudioMixer::mute(g), entry.value("mute", false)) << engine::audio::GroupName(g);
  }

  auto* s = engine::World::Get().CreateObject("Radio")->AddComponent<AudioSource>();
  engine::reflect::ReadContext ctx;
  ctx.file = "templates/Radio.json";
  engine::reflect::Registry::ReadFields(s, engine::Json::parse(R"({"group": "Music", "priority": 16})"), ctx);
  EXPECT_EQ(s->group, AudioGroup::Music);
  EXPECT_EQ(s->priority, 16);
  // The group is written back by name, not as a number, so the output can be read in again.
  EXPECT_EQ(engine::reflect::Registry::WriteFields(s, {})["group"], "Music");
  EXPECT_THROW(engine::reflect::Registry::ReadFields(s, engine::Json::parse(R"({"group": "Loud"})"), ctx),
               engine::reflect::DataError);
}

}  // namespace
