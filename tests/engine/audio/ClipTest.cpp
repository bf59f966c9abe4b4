/*
 * Covers clips as data: WAV writing and parsing, the built-in synthesizer, and the folder in which
 * synthesized samples are kept between starts. Bytes go through ToWav and FromWav, and recipes go
 * through Make, which is compared with a slow reference written out here. The cache tests treat
 * Make as the truth and expect MakeCached to return the same samples whether the file is absent,
 * good, damaged or impossible to write. The cache folder is a setting shared through Synth, so
 * their fixture points it at its own directory and resets it afterwards.
 */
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
#include "tests/testing/Testing.h"

namespace {

TEST(AudioClipWav, RoundTripsSixteenBitPcm) {
  auto clip = engine::AudioClip::Create("t", 2, 8000, {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f});
  const auto bytes = clip->ToWav();
  auto back = engine::AudioClip::FromWav(bytes, "sounds/t.wav");
  EXPECT_EQ(back->channels, 2);
  EXPECT_EQ(back->frequency, 8000);
  // Six interleaved samples in two channels make three frames, and the length counts frames: 3 /
  // 8000 s.
  ASSERT_EQ(back->frames(), 3);
  // Sixteen bits cannot hold every float exactly; the tolerance is about two steps of 1/32768.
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
  // Because 0 means that all bytes are kept, a file of no bytes cannot be expressed in this table.
  if (c.cut) bytes.resize(c.cut);
  if (c.patchAt >= 0) {
    // WAV fields are little-endian, so the low byte goes first: 12 is written as 12, 0.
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
// The offsets rely on the plain header that ToWav writes: format at 20, channel count at 22, bits
// per sample at 34, data chunk from 36. Cutting at 36 therefore removes the data chunk entirely,
// while cutting at 60 keeps its header but only 16 of the 200 sample bytes.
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
    // Exact equality is meant: noise has to restart from its seed on every call and may keep no
    // state between calls.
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
  // The process id keeps test processes that run at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("bayside_sounds_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const int n = engine::audio::Synth::WriteAll(dir.string());
  EXPECT_EQ(n, static_cast<int>(engine::audio::Synth::RecipeNames().size()));
  std::ifstream f(dir / "siren.wav", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto back = engine::AudioClip::FromWav(bytes, "siren.wav");
  auto made = engine::audio::Synth::Make("siren", *engine::audio::Synth::FindRecipe("siren"));
  // Only the frame counts are compared, since the samples were rounded to 16 bits on the way
  // through the file.
  EXPECT_EQ(back->frames(), made->frames());
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The synthesis by its definition, one sample at a time: what the fast renderer must sound like.
std::vector<float> Reference(const engine::audio::SynthRecipe& r, size_t n) {
  // Covers a single layer with notes or a linear sweep. Layers, looping and sweepPeriod are not
  // modelled, and any wave other than sine or square is treated as noise, so the cases below must
  // keep to these features.
  std::vector<float> out(n, 0.0f);
  // The generator below only shifts and xors, so a state of zero would stay zero forever; a seed
  // of 0 becomes 1.
  std::uint32_t s = r.seed ? r.seed : 1u;
  double phase = 0;
  float smooth = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / r.rate;
    double freq = r.frequency, envT = t;
    if (!r.notes.empty()) {
      const double nl = std::max(0.01f, r.noteLength);
      // The note index, which wraps round the list, while envT restarts with each note. With notes
      // of 0.37 s, t = 1.0 gives k = 2 and envT = 0.26.
      const size_t k = static_cast<size_t>(t / nl);
      // Note 69 is 440 Hz and 12 steps make an octave, so note 57 is 220 Hz.
      freq = 440.0 * std::pow(2.0, (r.notes[k % r.notes.size()] - 69) / 12.0);
      envT = t - static_cast<double>(k) * nl;
    } else if (r.frequencyTo > 0) {
      // Linear in time: from 200 to 900 Hz over 3 s, the frequency at 1.5 s is 550 Hz.
      freq = r.frequency + (r.frequencyTo - r.frequency) * (t / r.length);
    }
    // The phase is counted in cycles and summed step by step, so the wave stays continuous when
    // the frequency changes. It advances before the sample is taken, so the first sample is
    // already one step in.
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
      // Maps the 32-bit state to about -1 to 1. The state advances once per sample, so a renderer
      // that draws more or fewer numbers drifts away from this sequence.
      v = static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
    float env = 1;
    if (r.attack > 0 && envT < r.attack) env = static_cast<float>(envT / r.attack);
    // Decay counts from the start of the note and also applies during the attack. With decay 6, a
    // note of 0.37 s ends at exp(-2.22), about 0.11.
    if (r.decay > 0) env *= static_cast<float>(std::exp(-r.decay * envT));
    // Each sample closes a fixed share of the gap to the input, and a share of 1 passes it
    // unchanged. The filter comes after the envelope and is not reset between notes, so the end of
    // one note runs into the next; the volume is applied last.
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
  // Twenty seconds give small errors in phase or decay time to add up to something the bound below
  // would catch.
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
    // The length is taken from the clip that was made, so this comparison is about sample values
    // alone.
    const auto want = Reference(c.r, made->samples.size());
    float worst = 0;
    for (size_t i = 0; i < want.size(); ++i) worst = std::max(worst, std::abs(made->samples[i] - want[i]));
    EXPECT_LT(worst, 1e-5f) << c.name;
  }
}

}  // namespace

namespace {

using engine::audio::Synth;
using engine::audio::SynthRecipe;

// Clips made through a cache folder of the test's own.
class SoundCache : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("bayside_sound_cache_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left. The folder is not created
    // here; the first MakeCached has to do that.
    std::filesystem::remove_all(dir);
    Synth::SetCacheFolder(dir.string());
    recipe.wave = "square";
    recipe.notes = {60, 64};
    recipe.length = 0.5f;
    recipe.decay = 2;
    recipe.loop = true;
    SynthRecipe layer;
    layer.wave = "noise";
    layer.volume = 0.2f;
    recipe.layers.push_back(layer);
  }
  void TearDown() override {
    // The setting would outlive the fixture, so it is changed before the folder is deleted.
    Synth::SetCacheFolder(std::string());
    std::filesystem::remove_all(dir);
  }
  std::vector<std::filesystem::path> Files() const {
    std::vector<std::filesystem::path> out;
    // Throws if the folder does not exist, and the order of entries is unspecified, so tests check
    // the size before they use the first entry.
    for (auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path());
    return out;
  }
  std::filesystem::path dir;
  SynthRecipe recipe;
};

TEST_F(SoundCache, TheSecondStartReadsBackTheSamplesTheFirstMade) {
  const auto made = Synth::Make("chime", recipe);
  testing_support::LogCapture log;
  // The folder is still empty, so this call synthesizes and writes the file; the next one finds
  // it. Neither may log anything.
  const auto first = Synth::MakeCached("chime", recipe);
  ASSERT_EQ(Files().size(), 1u);
  EXPECT_EQ(Files()[0], std::filesystem::path(Synth::CacheFile("chime", recipe)));
  const auto second = Synth::MakeCached("chime", recipe);
  EXPECT_EQ(first->samples, made->samples);
  EXPECT_EQ(second->samples, made->samples) << "read back bit for bit";
  EXPECT_EQ(second->frequency, made->frequency);
  EXPECT_EQ(second->name, "chime");
  EXPECT_TRUE(log.lines().empty());

  // The recipe changed: the clip is made anew and the old one's file goes.
  recipe.volume = 0.5f;
  const auto changed = Synth::MakeCached("chime", recipe);
  EXPECT_EQ(changed->samples, Synth::Make("chime", recipe)->samples);
  // The file name follows from the recipe, so without removal of the old file there would be two
  // here.
  ASSERT_EQ(Files().size(), 1u);
  EXPECT_EQ(Files()[0], std::filesystem::path(Synth::CacheFile("chime", recipe)));
}

TEST_F(SoundCache, EverythingHeardIsInTheKey) {
  const std::uint64_t key = Synth::CacheKey("chime", recipe);
  // A copy has the same key, so the key depends on the values and not on where the recipe lies in
  // memory.
  EXPECT_EQ(Synth::CacheKey("chime", SynthRecipe(recipe)), key);
  EXPECT_NE(Synth::CacheKey("chime2", recipe), key);
  struct Change {
    const char* what;
    void (*apply)(SynthRecipe&);
  };
  // One row for each change that must alter the key. A recipe field that affects the sound but is
  // missing from the key would let an outdated file be played, so a new field needs a row here
  // too.
  const Change changes[] = {
      {"wave", [](SynthRecipe& r) { r.wave = "saw"; }},
      {"frequency", [](SynthRecipe& r) { r.frequency += 1; }},
      {"frequencyTo", [](SynthRecipe& r) { r.frequencyTo = 500; }},
      {"sweepPeriod", [](SynthRecipe& r) { r.sweepPeriod = 1; }},
      {"a note", [](SynthRecipe& r) { r.notes[1] = 65; }},
      {"one note more", [](SynthRecipe& r) { r.notes.push_back(67); }},
      {"noteLength", [](SynthRecipe& r) { r.noteLength = 0.3f; }},
      {"length", [](SynthRecipe& r) { r.length = 0.6f; }},
      {"attack", [](SynthRecipe& r) { r.attack = 0.01f; }},
      {"decay", [](SynthRecipe& r) { r.decay = 3; }},
      {"lowpass", [](SynthRecipe& r) { r.lowpass = 0.5f; }},
      {"volume", [](SynthRecipe& r) { r.volume = 0.7f; }},
      {"loop", [](SynthRecipe& r) { r.loop = false; }},
      {"rate", [](SynthRecipe& r) { r.rate = 44100; }},
      {"seed", [](SynthRecipe& r) { r.seed = 2; }},
      {"a layer's volume", [](SynthRecipe& r) { r.layers[0].volume = 0.3f; }},
      {"a layer's seed", [](SynthRecipe& r) { r.layers[0].seed = 9; }},
      {"no layer", [](SynthRecipe& r) { r.layers.clear(); }},
  };
  for (const Change& c : changes) {
    // Every row starts from a fresh copy, so exactly one thing differs from the original key.
    SynthRecipe r = recipe;
    c.apply(r);
    EXPECT_NE(Synth::CacheKey("chime", r), key) << c.what;
  }
}

// Whatever is found in the cache file, the clip is the one the recipe makes, a
// line says what was wrong, and the file is made good for the next start.
TEST_F(SoundCache, ADamagedOrForeignFileIsMadeOverWithALogLine) {
  struct Damage {
    const char* what;
    void (*apply)(const std::filesystem::path& file, const std::filesystem::path& foreign);
    const char* reason;
  };
  // Static, so the lambdas in the table can use it without a capture; with a capture they would
  // not convert to plain function pointers. The whole file is read and closed before it is opened
  // again and truncated.
  static auto edit = [](const std::filesystem::path& f, void (*fn)(std::string&)) {
    std::ifstream in(f, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    fn(bytes);
    std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes;
  };
  // The reasons tell the checks apart. Flipping one bit in the middle keeps the length, so only
  // the checksum can notice it, and the 200 foreign bytes are long enough not to be taken for a
  // cut header.
  const Damage damages[] = {
      {"empty", [](auto& f, auto&) { std::ofstream(f, std::ios::trunc); }, "shorter than its header"},
      {"cut in the header", [](auto& f, auto&) { edit(f, [](std::string& b) { b.resize(20); }); },
       "shorter than its header"},
      {"cut in the samples", [](auto& f, auto&) { edit(f, [](std::string& b) { b.resize(b.size() - 6); }); },
       "length does not match"},
      {"a byte more", [](auto& f, auto&) { edit(f, [](std::string& b) { b.push_back('x'); }); },
       "length does not match"},
      {"a sample changed", [](auto& f, auto&) { edit(f, [](std::string& b) { b[b.size() / 2] ^= 0x10; }); },
       "checksum"},
      {"not ours", [](auto& f, auto&) { std::ofstream(f, std::ios::trunc) << std::string(200, 'z'); },
       "not a sound cache file"},
      {"another clip's file",
       [](auto& f, auto& foreign) { std::filesystem::copy_file(foreign, f, std::filesystem::copy_options::overwrite_existing); },
       "written for other samples"},
  };
  // Differs only in the wave, so its file is well formed in itself and has to be refused because
  // of what it was written for.
  SynthRecipe other = recipe;
  other.wave = "sine";
  Synth::MakeCached("other", other);
  const std::filesystem::path foreign = Synth::CacheFile("other", other);
  const auto made = Synth::Make("chime", recipe);
  const std::filesystem::path file = Synth::CacheFile("chime", recipe);
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // Makes sure that a good file is there before it is damaged; the first round creates it.
    Synth::MakeCached("chime", recipe);
    d.apply(file, foreign);
    // Starts after the damage is done, so it holds only what the repair logs.
    testing_support::LogCapture log;
    EXPECT_EQ(Synth::MakeCached("chime", recipe)->samples, made->samples);
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, d.reason)) << (log.lines().empty() ? "" : log.lines()[0].second);
    EXPECT_TRUE(log.Contains("synthesized again"));
    log.Clear();
    // A silent second call shows that the repair also rewrote the file; otherwise the warning
    // would come again.
    EXPECT_EQ(Synth::MakeCached("chime", recipe)->samples, made->samples);
    EXPECT_TRUE(log.lines().empty()) << "made good";
  }
}

TEST_F(SoundCache, ANameIsNeverAPathAndAnUnwritableFolderOnlyCostsTime) {
  Synth::MakeCached("../../escape/x", recipe);
  ASSERT_EQ(Files().size(), 1u);
  EXPECT_EQ(Files()[0].parent_path(), dir);
  // Dots and slashes each become an underscore, so "../../" turns into six of them. rfind from
  // position 0 is a test for a prefix, since what follows the dash varies with the recipe.
  EXPECT_EQ(Files()[0].filename().string().rfind("______escape_x-", 0), 0u) << Files()[0];

  // The folder's place is taken by a file: nothing can be cached there.
  std::filesystem::remove_all(dir);
  // The temporary stream is closed at the end of the statement, which leaves an ordinary file
  // where the folder should be.
  std::ofstream(dir) << "a file";
  testing_support::LogCapture log;
  // Without a usable folder both calls have to synthesize, and the caller still gets the right
  // samples.
  EXPECT_EQ(Synth::MakeCached("chime", recipe)->samples, Synth::Make("chime", recipe)->samples);
  EXPECT_EQ(Synth::MakeCached("chime", recipe)->samples, Synth::Make("chime", recipe)->samples);
  EXPECT_LE(log.Count(engine::log::Level::Warning), 1) << "said once, not at every sound";
  std::filesystem::remove(dir);
}

}  // namespace
