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
