#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"
#include "tests/testing/CaseName.h"

namespace {

TEST(AudioClipWav, RoundTripsSixteenBitPcm) {
  auto clip = engine::AudioClip::Create("t", 2, 8000, {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f});
  const auto bytes = clip->ToWav();
  auto back = engine::AudioClip::FromWav(bytes, "sounds/t.wav");
  EXPECT_EQ(back->channels, 2);
  EXPECT_EQ(back->frequency, 8000);
  ASSERT_EQ(back->frames(), 3);
  for (size_t i = 0; i < clip->samples.size(); ++i) EXPECT_NEAR(back->samples[i], clip->samples[i], 1.0f / 16000);
  EXPECT_NEAR(back->length(), 3.0f / 8000, 1e-7f);
}

struct BadWav {
  const char* what;
  size_t cut;          // bytes kept (0: all)
  int patchAt, patch;  // a 16-bit field overwritten (-1: none)
  const char* message;
};
class WavErrors : public ::testing::TestWithParam<BadWav> {};

TEST_P(WavErrors, AreRefusedWithTheFileNamed) {
  const auto c = GetParam();
  auto bytes = engine::AudioClip::Create("t", 1, 8000, std::vector<float>(100, 0.1f))->ToWav();
  if (c.cut) bytes.resize(c.cut);
  if (c.patchAt >= 0) {
    bytes[c.patchAt] = static_cast<std::uint8_t>(c.patch);
    bytes[c.patchAt + 1] = static_cast<std::uint8_t>(c.patch >> 8);
  }
  try {
    engine::AudioClip::FromWav(bytes, "sounds/bad.wav");
    FAIL() << c.what;
  } catch (const engine::reflect::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("sounds/bad.wav"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
}
INSTANTIATE_TEST_SUITE_P(
    Files, WavErrors,
    ::testing::Values(BadWav{"empty", 4, -1, 0, "RIFF"}, BadWav{"data chunk cut short", 60, -1, 0, "past the end"},
                      BadWav{"no data", 36, -1, 0, "no data chunk"}, BadWav{"12-bit", 0, 34, 12, "12 bits"},
                      BadWav{"compressed", 0, 20, 2, "format 2"}, BadWav{"no channels", 0, 22, 0, "channel count"}),
    [](const auto& info) { return testing_support::CaseName(info.param.what); });

TEST(Synth, EveryRecipeMakesTheSameSoundEveryTime) {
  const auto names = engine::audio::Synth::RecipeNames();
  ASSERT_GE(names.size(), 7u);
  for (const char* needed : {"footstep", "shot_pistol", "explosion", "hit", "car_engine", "siren", "music_menu"})
    EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
  for (auto& n : names) {
    auto recipe = engine::audio::Synth::FindRecipe(n);
    ASSERT_TRUE(recipe) << n;
    auto a = engine::audio::Synth::Make(n, *recipe);
    auto b = engine::audio::Synth::Make(n, *recipe);
    EXPECT_EQ(a->samples, b->samples) << n;
    float peak = 0;
    for (float s : a->samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.05f) << n << " is audible";
    EXPECT_LE(peak, 1.0f) << n;
  }
}

TEST(Synth, PathsWithoutAFileFallBackToTheRecipeAndOthersAreErrors) {
  auto clip = engine::AudioClip::Load("sounds/explosion.wav");
  EXPECT_EQ(clip->name, "explosion");
  EXPECT_NEAR(clip->length(), 1.8f, 1e-3f);
  EXPECT_EQ(engine::AudioClip::Load("sounds/explosion.wav"), clip) << "loaded once";
  EXPECT_THROW(engine::AudioClip::Load("sounds/no_such_sound.wav"), engine::reflect::DataError);
  EXPECT_THROW(engine::AudioClip::Load("../outside.wav"), engine::reflect::DataError);
}

TEST(Synth, WritesTheSoundSetAsWavFilesThatReadBack) {
  const auto dir = std::filesystem::temp_directory_path() / ("bayside_sounds_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const int n = engine::audio::Synth::WriteAll(dir.string());
  EXPECT_EQ(n, static_cast<int>(engine::audio::Synth::RecipeNames().size()));
  std::ifstream f(dir / "siren.wav", std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto back = engine::AudioClip::FromWav(bytes, "siren.wav");
  auto made = engine::audio::Synth::Make("siren", *engine::audio::Synth::FindRecipe("siren"));
  EXPECT_EQ(back->frames(), made->frames());
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The synthesis by its definition, one sample at a time: what the fast renderer must sound like.
std::vector<float> Reference(const engine::audio::SynthRecipe& r, size_t n) {
  std::vector<float> out(n, 0.0f);
  std::uint32_t s = r.seed ? r.seed : 1u;
  double phase = 0;
  float smooth = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / r.rate;
    double freq = r.frequency, envT = t;
    if (!r.notes.empty()) {
      const double nl = std::max(0.01f, r.noteLength);
      const size_t k = static_cast<size_t>(t / nl);
      freq = 440.0 * std::pow(2.0, (r.notes[k % r.notes.size()] - 69) / 12.0);
      envT = t - static_cast<double>(k) * nl;
    } else if (r.frequencyTo > 0) {
      freq = r.frequency + (r.frequencyTo - r.frequency) * (t / r.length);
    }
    phase += freq / r.rate;
    phase -= std::floor(phase);
    float v;
    if (r.wave == "sine") {
      v = static_cast<float>(std::sin(6.283185307179586 * phase));
    } else if (r.wave == "square") {
      v = phase < 0.5 ? 0.7f : -0.7f;
    } else {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      v = static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
    float env = 1;
    if (r.attack > 0 && envT < r.attack) env = static_cast<float>(envT / r.attack);
    if (r.decay > 0) env *= static_cast<float>(std::exp(-r.decay * envT));
    smooth += std::clamp(r.lowpass, 0.001f, 1.0f) * (v * env - smooth);
    out[i] += smooth * r.volume;
  }
  return out;
}

TEST(Synth, TheFastRendererMatchesTheDefinitionSampleForSample) {
  struct Case {
    const char* name;
    engine::audio::SynthRecipe r;
  };
  auto make = [](const char* wave, float length, float decay) {
    engine::audio::SynthRecipe r;
    r.wave = wave;
    r.length = length;
    r.decay = decay;
    r.volume = 0.5f;
    return r;
  };
  std::vector<Case> cases;
  cases.push_back({"a long decaying sine", make("sine", 20, 0.3f)});
  cases.push_back({"noise through the low-pass", make("noise", 2, 4)});
  {
    auto r = make("square", 6, 6);
    r.notes = {57, 60, 64, 67};
    r.noteLength = 0.37f;  // notes that do not start on a sample
    r.attack = 0.01f;
    cases.push_back({"notes, each with its own decay", r});
  }
  {
    auto r = make("sine", 3, 0);
    r.frequency = 200;
    r.frequencyTo = 900;
    cases.push_back({"a sweep without decay", r});
  }
  for (const auto& c : cases) {
    const auto made = engine::audio::Synth::Make(c.name, c.r);
    const auto want = Reference(c.r, made->samples.size());
    float worst = 0;
    for (size_t i = 0; i < want.size(); ++i) worst = std::max(worst, std::abs(made->samples[i] - want[i]));
    EXPECT_LT(worst, 1e-5f) << c.name;
  }
}

}  // namespace
