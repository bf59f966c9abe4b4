/*
 * Drives audio sources through a silent backend and checks play positions, gains and lifetimes by
 * stepping the clock by hand. The fixture owns a world, an audio system and one listener; tests
 * add sources, start them and call Update with a chosen number of seconds, so no real time passes.
 * Gain is read directly from the source and needs no update. The last test leaves the fixture
 * aside and lets a Runtime advance its own audio system frame by frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "tests/testing/CaseName.h"

namespace {

using engine::AudioSource;

// At the default rate one sample lasts one millisecond, so Tone(1.0f) holds 1000 samples and a
// position of 0.3 s is sample 300. Peaks stay within 0.5.
engine::AudioClipRef Tone(float seconds, int rate = 1000) {
  std::vector<float> s(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i) s[i] = std::sin(static_cast<float>(i) * 0.3f) * 0.5f;
  return engine::AudioClip::Create("tone", 1, rate, std::move(s));
}

// A world, a silent audio system and a listener at the origin looking along +z.
class Audio : public ::testing::Test {
 protected:
  engine::World world;
  // Declared after the world, so it is destroyed before it.
  engine::audio::AudioSystem audio{std::make_unique<engine::audio::SilentBackend>()};
  engine::SceneObject* ears = nullptr;
  void SetUp() override { ears = world.CreateObject("Ears"), ears->AddComponent<engine::AudioListener>(); }
  // The clip may be null, as for a source that only plays one-shots. It is assigned after the
  // component is added, and nothing here calls Play, so each test starts the sound itself.
  AudioSource* Source(engine::AudioClipRef clip, engine::Vector3 at = {0, 0, 0}) {
    auto* o = world.CreateObject("Sound");
    o->transform()->SetPosition(at);
    auto* s = o->AddComponent<AudioSource>();
    s->clip = std::move(clip);
    return s;
  }
  // Frames of 1/60 s until the predicate holds; how long that took.
  template <class F>
  float Until(F&& done, float limit = 5) {
    // Time is counted in whole frames, so a result can lie up to about one frame past the true
    // end. When the limit is reached the loop simply stops, and the caller has to notice it from
    // the returned time.
    float t = 0;
    while (!done() && t < limit) {
      audio.Update(1.0 / 60.0);
      t += 1.0f / 60.0f;
    }
    return t;
  }
};

struct OneShotCase {
  float length, pitch;
};
class OneShot : public Audio, public ::testing::WithParamInterface<OneShotCase> {};

TEST_P(OneShot, EndsAfterItsLengthOverPitch) {
  const auto c = GetParam();
  // The source has no clip of its own; the one-shot brings its own and still makes the source
  // count as playing.
  AudioSource* s = Source(nullptr);
  s->pitch = c.pitch;
  s->PlayOneShot(Tone(c.length), 0.5f);
  EXPECT_TRUE(s->isPlaying());
  const float took = Until([&] { return !s->isPlaying(); });
  // 1.2 s at pitch 0.5 should take 2.4 s, and 0.5 s at pitch 2 should take 0.25 s. The 0.01 s clip
  // is shorter than a frame and ends in the first update, which the one-frame tolerance allows
  // for.
  EXPECT_NEAR(took, c.length / c.pitch, 1.0f / 60.0f + 1e-4f);
  EXPECT_EQ(audio.voiceCount(), 0);
}
INSTANTIATE_TEST_SUITE_P(Lengths, OneShot,
                         ::testing::Values(OneShotCase{0.5f, 1}, OneShotCase{0.5f, 2}, OneShotCase{1.2f, 0.5f},
                                           OneShotCase{0.01f, 1}),
                         [](const auto& info) {
                           return testing_support::CaseName("length", info.param.length, "pitch", info.param.pitch);
                         });

TEST_F(Audio, LoopingSourceKeepsItsPositionModuloTheLength) {
  AudioSource* s = Source(Tone(1.0f));
  s->loop = true;
  s->Play();
  // 138 / 60 = 2.3 s, which is two full rounds of the 1 s clip and 0.3 s into the third.
  for (int i = 0; i < 138; ++i) audio.Update(1.0 / 60.0);  // 2.3 s
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.3f, 1e-3f);
  EXPECT_EQ(s->timeSamples(), 300);
  s->SetTime(0.9f);
  // 0.9 + 0.2 = 1.1 s wraps to 0.1 s, so a step across the end must carry its remainder over.
  audio.Update(0.2);
  EXPECT_NEAR(s->time(), 0.1f, 1e-3f);
  s->loop = false;
  audio.Update(1.0);
  EXPECT_FALSE(s->isPlaying()) << "turning the loop off lets the clip end";
  EXPECT_EQ(s->time(), 0);
}

TEST_F(Audio, APositionSetWhileStoppedIsWhereTheNextPlayStarts) {
  AudioSource* s = Source(Tone(2.0f));
  s->SetTime(1.5f);
  EXPECT_FLOAT_EQ(s->time(), 1.5f) << "read back before playing";
  s->Play();
  audio.Update(0.25);
  EXPECT_NEAR(s->time(), 1.75f, 1e-3f);
  // Playing began at 1.5 s and has reached 1.75 s, so 0.25 s of the 2 s clip is left. Starting
  // from zero would take far longer than the 0.3 s allowed.
  EXPECT_TRUE(Until([&] { return !s->isPlaying(); }) < 0.3f) << "only what was left of the clip played";
  s->Play();
  EXPECT_NEAR(s->time(), 0, 1e-3f) << "a Play forgets the position it started from";
  s->Stop();
  s->SetTime(5);
  EXPECT_FLOAT_EQ(s->time(), 2.0f) << "kept within the clip";
  s->Stop();
  EXPECT_EQ(s->time(), 0) << "a Stop forgets it";
}

struct Rolloff {
  engine::AudioRolloffMode mode;
  float distance;
  float gain;
};
class Attenuation : public Audio, public ::testing::WithParamInterface<Rolloff> {};

// With a minimum of 2 and a maximum of 10, the logarithmic gain is the minimum over the distance,
// with the distance held between both: 2 / 4 = 0.5, and 2 / 10 = 0.2 at 10 as well as at 40. The
// linear gain falls from 1 to 0 between them: (10 - 4) / (10 - 2) = 0.75.
TEST_P(Attenuation, FollowsMinAndMaxDistance) {
  const auto c = GetParam();
  AudioSource* s = Source(Tone(1), {c.distance, 0, 0});
  s->spatialBlend = 1;
  s->minDistance = 2;
  s->maxDistance = 10;
  s->rolloffMode = c.mode;
  EXPECT_NEAR(s->EffectiveGain(), c.gain, 1e-5f);
  s->spatialBlend = 0.5f;
  // The blend mixes full gain with the distance gain: for 0.2 the result is 0.5 + 0.1 = 0.6.
  EXPECT_NEAR(s->EffectiveGain(), 0.5f + 0.5f * c.gain, 1e-5f);
  s->spatialBlend = 0;
  EXPECT_NEAR(s->EffectiveGain(), 1, 1e-6f) << "a 2D sound ignores distance";
}
using M = engine::AudioRolloffMode;
INSTANTIATE_TEST_SUITE_P(Distances, Attenuation,
                         ::testing::Values(Rolloff{M::Logarithmic, 0.5f, 1}, Rolloff{M::Logarithmic, 2, 1},
                                           Rolloff{M::Logarithmic, 4, 0.5f}, Rolloff{M::Logarithmic, 10, 0.2f},
                                           Rolloff{M::Logarithmic, 40, 0.2f}, Rolloff{M::Linear, 1, 1},
                                           Rolloff{M::Linear, 4, 0.75f}, Rolloff{M::Linear, 10, 0},
                                           Rolloff{M::Linear, 40, 0}),
                         [](const auto& info) {
                           return testing_support::CaseName(info.param.mode == M::Linear ? "Linear" : "Logarithmic",
                                                            "at", info.param.distance);
                         });

TEST_F(Audio, VolumeMuteAndTheListenerScaleTheGain) {
  AudioSource* s = Source(Tone(1), {0, 0, 4});
  s->spatialBlend = 1;
  s->minDistance = 2;
  s->volume = 0.8f;
  // Distance 4 with a minimum of 2 halves the volume of 0.8. Moving the listener to z = 3 leaves a
  // distance of 1, inside the minimum, so the whole 0.8 returns.
  EXPECT_NEAR(s->EffectiveGain(), 0.4f, 1e-5f);
  ears->transform()->SetPosition({0, 0, 3});
  EXPECT_NEAR(s->EffectiveGain(), 0.8f, 1e-5f) << "distance is measured from the listener";
  engine::AudioListener::SetVolume(0.5f);
  EXPECT_NEAR(s->EffectiveGain(), 0.4f, 1e-5f);
  s->mute = true;
  EXPECT_EQ(s->EffectiveGain(), 0);
}

TEST_F(Audio, PauseStopsTheClocks) {
  AudioSource* a = Source(Tone(2));
  AudioSource* b = Source(Tone(2));
  b->ignoreListenerPause = true;
  a->Play();
  b->Play();
  audio.Update(0.5);
  a->Pause();
  EXPECT_FALSE(a->isPlaying());
  // Only b moves on here. It reaches 1.0 s while a waits at 0.5 s, and the next 0.25 s takes them
  // to 1.25 s and 0.75 s.
  audio.Update(0.5);
  EXPECT_NEAR(a->time(), 0.5f, 1e-4f);
  a->UnPause();
  audio.Update(0.25);
  EXPECT_NEAR(a->time(), 0.75f, 1e-4f);

  engine::AudioListener::SetPause(true);
  const double dsp = audio.dspTime();
  audio.Update(0.5);
  EXPECT_NEAR(a->time(), 0.75f, 1e-4f) << "the listener's pause holds every source";
  EXPECT_NEAR(b->time(), 1.75f, 1e-4f) << "except those that ignore it";
  EXPECT_NEAR(audio.dspTime() - dsp, 0.5, 1e-9) << "the audio clock itself runs on";
  engine::AudioListener::SetPause(false);
  audio.Update(0.25);
  EXPECT_NEAR(a->time(), 1.0f, 1e-4f);
}

TEST_F(Audio, ScheduledPlayStartsOnTheAudioClock) {
  AudioSource* s = Source(Tone(1));
  audio.Update(1.0);
  // The clock reads 1.0, so the start is at 1.5. After 0.4 s it reads 1.4 and nothing has played;
  // after 0.2 s more it reads 1.6, which is 0.1 s into the clip.
  s->PlayScheduled(audio.dspTime() + 0.5);
  EXPECT_TRUE(s->isPlaying()) << "scheduled counts as playing";
  audio.Update(0.4);
  EXPECT_EQ(s->time(), 0);
  audio.Update(0.2);
  EXPECT_NEAR(s->time(), 0.1f, 1e-4f) << "only the time past the start counts";
  const float rest = Until([&] { return !s->isPlaying(); });
  EXPECT_NEAR(rest, 0.9f, 1.0f / 60.0f + 1e-4f);
}

TEST_F(Audio, DisablingASourceSilencesItAndPlayOnAwakeStartsIt) {
  AudioSource* s = Source(Tone(1));
  s->loop = true;
  s->PlayOneShot(Tone(1));
  s->Play();
  // The one-shot and the source's own clip are separate voices, and deactivating the object has to
  // end both.
  ASSERT_EQ(audio.voiceCount(), 2);
  s->gameObject()->SetActive(false);
  EXPECT_EQ(audio.voiceCount(), 0);
  EXPECT_FALSE(s->isPlaying());
  s->gameObject()->SetActive(true);
  EXPECT_TRUE(s->isPlaying()) << "play on awake";
  s->playOnAwake = false;
  s->SetEnabled(false);
  s->SetEnabled(true);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(Audio, ClipAtAPointPlaysInThreeDimensionsAndGoesWhenItEnds) {
  AudioSource* s = AudioSource::PlayClipAtPoint(Tone(0.3f), {0, 0, 8}, 0.9f);
  ASSERT_NE(s, nullptr);
  // The Ref turns false once its object is gone, so it can be tested after the destruction, when
  // the raw pointer s may no longer be used.
  engine::Ref<engine::SceneObject> obj(s->gameObject());
  EXPECT_EQ(s->spatialBlend, 1);
  EXPECT_NEAR(s->EffectiveGain(), 0.9f / 8.0f, 1e-5f);
  // 0.35 s passes the end of the 0.3 s clip; the object is then really removed by FlushDestroyed.
  audio.Update(0.35);
  world.FlushDestroyed();
  EXPECT_FALSE(obj) << "the temporary object is destroyed with its sound";
}

TEST_F(Audio, ClipFieldsReadAssetsAndNameWhatIsMissing) {
  AudioSource* s = Source(nullptr);
  engine::reflect::ReadContext ctx;
  ctx.file = "templates/Test.json";
  engine::reflect::Registry::ReadFields(
      s, engine::Json::parse(R"({"clip": {"$asset": "sounds/hit.wav"}, "loop": true})"), ctx);
  ASSERT_TRUE(s->clip);
  EXPECT_EQ(s->clip->name, "hit");
  EXPECT_GT(s->clip->length(), 0.1f);
  // Writing gives back the asset path rather than the samples, so a field that was read can be
  // saved again unchanged.
  EXPECT_EQ(engine::reflect::Registry::WriteFields(s, {})["clip"]["$asset"], "sounds/hit.wav");
  try {
    engine::reflect::Registry::ReadFields(s, engine::Json::parse(R"({"clip": {"$asset": "sounds/nothing.wav"}})"), ctx);
    FAIL();
  } catch (const engine::reflect::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("sounds/nothing.wav"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("clip"), std::string::npos) << e.what();
  }
}

TEST(AudioService, ClocksAdvanceAtTheEndOfEachFrameInUnscaledTime) {
  engine::Runtime rt;
  auto* sys = engine::audio::AudioSystem::Current();
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(sys->backend().name(), "silent");
  auto* o = engine::World::Get().CreateObject("Music");
  auto* s = o->AddComponent<AudioSource>();
  s->clip = Tone(10);
  s->Play();
  engine::Time::SetTimeScale(0);
  // 30 frames advance the source by 0.5 s, that is 1/60 s each, although the time scale is zero.
  rt.StepFrames(30);
  EXPECT_NEAR(s->time(), 0.5f, 1e-3f) << "game pause is not audio pause";
  // The time scale is static state that does not belong to this test, so it is set back to 1.
  engine::Time::SetTimeScale(1);
}

}  // namespace
