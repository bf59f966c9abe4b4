/*
 * Turns recipes from the sound data file into mono clips. RecipeFile holds the parsed file,
 * FindRecipe has FromJson check one entry and fill in defaults, and Make renders it into a buffer,
 * limits the peak and closes the loop. Render adds to the buffer instead of overwriting it, which
 * lets it call itself for the layers. The outermost recipe alone decides the clip's sample rate,
 * length and looping; a layer brings its own wave, pitch, envelope, filter, volume and seed.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "engine/app/Application.h"
#include "engine/reflect/DataFile.h"
#include "engine/reflect/Keys.h"
#include "engine/reflect/Numbers.h"

namespace engine::audio {
namespace {

constexpr double kTau = 6.283185307179586;

// An absent key gives the fallback. The field name is set around the conversion so that an error
// raised there can name the key, and cleared so that later errors do not.
float Num(const Json& j, const char* k, float fallback, reflect::ReadContext& c) {
  if (!j.contains(k)) return fallback;
  if (!j[k].is_number()) c.Fail(std::string("\"") + k + "\" must be a number");
  c.field = k;
  const float v = reflect::Number<float>(j[k], c);
  c.field.clear();
  return v;
}

// A small deterministic noise source (xorshift), so the noise is the same everywhere.
struct Noise {
  std::uint32_t s;
  // Xorshift never leaves zero, so a seed of 0 is replaced by 1.
  explicit Noise(unsigned seed) : s(seed ? seed : 1u) {}
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // Maps the 32-bit state onto -1 to 1. Seed 1 first gives the state 270369, which comes out at
    // about -0.9999.
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
  }
};

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// Any other name means noise; FromJson has already refused unknown ones.
Wave WaveOf(const std::string& w) {
  if (w == "sine") return Wave::Sine;
  if (w == "square") return Wave::Square;
  if (w == "saw") return Wave::Saw;
  if (w == "triangle") return Wave::Triangle;
  return Wave::Noise;
}

// Adds the recipe's samples to out. The game makes its whole sound set at start, so
// the per-sample work is kept to the oscillator: the wave is chosen once, a note's
// pitch is worked out when the note changes, and the exponential decay is carried
// from sample to sample (worked out afresh at each note's start, so it never drifts
// over more than one note).
void Render(const SynthRecipe& r, int rate, std::vector<float>& out) {
  Noise noise(r.seed);
  const Wave wave = WaveOf(r.wave);
  const size_t n = out.size();
  const double dt = 1.0 / rate;
  // The floor keeps the division by the note length below from meeting zero.
  const double nl = std::max(0.01f, r.noteLength);
  const double stepDecay = r.decay > 0 ? std::exp(-static_cast<double>(r.decay) * dt) : 1.0;
  const float a = std::clamp(r.lowpass, 0.001f, 1.0f);
  double phase = 0;
  float smooth = 0;
  // No real note has this index, so the first sample always sets up note 0.
  size_t note = static_cast<size_t>(-1);
  double freq = r.frequency;
  double decay = 1;  // exp(-decay * envT), carried
  double noteStart = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    double envT = t;
    if (!r.notes.empty()) {
      // With notes 57, 60, 64, 67 of 0.25 s each, t = 1.0 gives k = 4, which wraps to note 57: 440
      // * 2^(-12/12) = 220 Hz.
      const size_t k = static_cast<size_t>(t / nl);
      if (k != note) {
        note = k;
        freq = 440.0 * std::pow(2.0, (r.notes[k % r.notes.size()] - 69) / 12.0);
        noteStart = static_cast<double>(k) * nl;
        decay = r.decay > 0 ? std::exp(-static_cast<double>(r.decay) * (t - noteStart)) : 1.0;
      } else {
        decay *= stepDecay;
      }
      // Time since the note began, so the attack rises again on each note.
      envT = t - noteStart;
    } else {
      if (r.frequencyTo > 0) {
        double s = t / std::max(1e-3f, r.length);
        if (r.sweepPeriod > 0) {
          // The first half of the period goes up and the second comes back. From 650 to 1100 Hz
          // with a period of 1.2 s, t = 0.3 gives s = 0.5 and 875 Hz, t = 0.6 gives 1100 Hz, and t
          // = 0.9 gives 875 Hz again.
          const double p = std::fmod(t / r.sweepPeriod, 1.0);
          s = p < 0.5 ? p * 2 : 2 - p * 2;
        }
        freq = r.frequency + (r.frequencyTo - r.frequency) * s;
      }
      // The first sample keeps the full level of 1; the decay starts with the second.
      if (i > 0) decay *= stepDecay;
    }
    // The phase is summed from sample to sample, not computed from t, so a change of pitch makes
    // no jump in the wave. It is kept in 0 to 1, the range the wave formulas expect.
    phase += freq / rate;
    phase -= std::floor(phase);
    float v = 0;
    switch (wave) {
      case Wave::Sine: v = static_cast<float>(std::sin(kTau * phase)); break;
      case Wave::Square: v = phase < 0.5 ? 0.7f : -0.7f; break;
      case Wave::Saw: v = static_cast<float>(2 * phase - 1) * 0.7f; break;
      case Wave::Triangle: v = static_cast<float>(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase); break;
      case Wave::Noise: v = noise.Next(); break;
    }
    float env = 1;
    if (r.attack > 0 && envT < r.attack) env = static_cast<float>(envT / r.attack);
    env *= static_cast<float>(decay);
    v *= env;
    // A one-pole low-pass: each sample moves the output by the share a towards the input. At a = 1
    // it passes unchanged; at 0.04 a step from 0 to 1 gives 0.04, then 0.0784.
    smooth += a * (v - smooth);
    out[i] += smooth * r.volume;
  }
  // A layer is not scaled by this recipe's volume or envelope, only by its own.
  for (auto& l : r.layers) Render(l, rate, out);
}

// Parsed again whenever the file's text changes (tests point the game at data
// folders of their own). A broken file throws on every call, and keeps nothing.
const Json& RecipeFile() {
  // Callers get a reference to this one object, whose content is replaced when the text changes,
  // so they should copy what they keep.
  static Json file;
  static std::optional<std::string> readText;
  const std::optional<std::string> text = app::Resources::LoadText("sounds/synth.json");
  if (text != readText) {
    file = Json();
    readText.reset();
    if (text) {
      Json j = reflect::ParseDataText(*text, "sounds/synth.json");
      if (!j.is_object()) throw reflect::DataError("sounds/synth.json: expected an object of recipes by name");
      file = std::move(j);
    }
    // Set only after a successful parse; a failed one leaves it empty, so the next call tries
    // again and throws again.
    readText = text;
  }
  return file;
}

}  // namespace

SynthRecipe SynthRecipe::FromJson(const Json& j, reflect::ReadContext& c) {
  if (!j.is_object()) c.Fail("a recipe is an object");
  SynthRecipe r;
  for (auto& [k, v] : j.items()) {
    if (k == "wave") {
      if (!v.is_string()) c.Fail("\"wave\" is a text");
      r.wave = v.get<std::string>();
      if (r.wave != "sine" && r.wave != "square" && r.wave != "saw" && r.wave != "triangle" && r.wave != "noise")
        c.Fail("unknown wave \"" + r.wave + "\"");
    } else if (k == "notes") {
      if (!v.is_array()) c.Fail("\"notes\" is a list of MIDI numbers");
      for (auto& n : v) {
        if (!n.is_number_integer() || n.get<long long>() < 0 || n.get<long long>() > 127)
          c.Fail("\"notes\" is a list of MIDI numbers (0 to 127)");
        r.notes.push_back(n.get<int>());
      }
    } else if (k == "loop") {
      if (!v.is_boolean()) c.Fail("\"loop\" is true or false");
      r.loop = v.get<bool>();
    } else if (k == "layers") {
      if (!v.is_array()) c.Fail("\"layers\" is a list of recipes");
      // Layers pass through the same checks, to any depth, including the one on length.
      for (auto& l : v) r.layers.push_back(FromJson(l, c));
    } else if (k == "seed") {
      if (!v.is_number_unsigned()) c.Fail("\"seed\" is a whole number");
      r.seed = reflect::Number<unsigned>(v, c);
    } else if (k == "rate") {
      if (!v.is_number_integer() || v.get<long long>() < 8000 || v.get<long long>() > 96000)
        c.Fail("\"rate\" is 8000 to 96000");
      // The rate counts only on the outermost recipe, since layers are rendered at the rate handed
      // down.
      r.rate = v.get<int>();
    } else if (k != "frequency" && k != "frequencyTo" && k != "sweepPeriod" && k != "noteLength" && k != "length" &&
               k != "attack" && k != "decay" && k != "lowpass" && k != "volume") {
      reflect::FailUnknownKey(c, k, {}, "recipe");
    }
  }
  // The loop above only let these keys through; they are read here, with the struct's defaults for
  // those left out.
  r.frequency = Num(j, "frequency", r.frequency, c);
  r.frequencyTo = Num(j, "frequencyTo", r.frequencyTo, c);
  r.sweepPeriod = Num(j, "sweepPeriod", r.sweepPeriod, c);
  r.noteLength = Num(j, "noteLength", r.noteLength, c);
  r.length = Num(j, "length", r.length, c);
  r.attack = Num(j, "attack", r.attack, c);
  r.decay = Num(j, "decay", r.decay, c);
  r.lowpass = Num(j, "lowpass", r.lowpass, c);
  r.volume = Num(j, "volume", r.volume, c);
  if (!(r.length > 0 && r.length <= 60)) c.Fail("\"length\" is 0 to 60 seconds");
  return r;
}

// Expects a positive length and rate, as FromJson ensures. 1.6 s at 22050 Hz makes 35280 samples.
std::shared_ptr<AudioClip> Synth::Make(const std::string& name, const SynthRecipe& r) {
  const size_t n = static_cast<size_t>(std::lround(static_cast<double>(r.length) * r.rate));
  std::vector<float> samples(n, 0.0f);
  Render(r, r.rate, samples);
  // Quieter clips keep their level; only a peak above 0.98 scales the whole clip down.
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  // Layers can add up past full scale: bring the peak back under it.
  if (peak > 0.98f)
    for (float& s : samples) s *= 0.98f / peak;
  if (r.loop && n > 64) {
    // A short cross-fade of the end into the start, so the loop does not click.
    const size_t fade = std::min<size_t>(n / 8, static_cast<size_t>(r.rate / 100));
    // At i = 0 the sample is wholly the one that followed the last kept sample, so the jump back
    // continues the wave, then gives way to the real start. A 2.4 s loop at 22050 Hz has 52920
    // samples, fades over 220 and ends up with 52700.
    for (size_t i = 0; i < fade; ++i) {
      const float w = static_cast<float>(i) / static_cast<float>(fade);
      samples[i] = samples[i] * w + samples[n - fade + i] * (1 - w);
    }
    samples.resize(n - fade);
  }
  return AudioClip::Create(name, 1, r.rate, std::move(samples));
}

// A missing file leaves the parsed value null, so it gives nothing, just like an unknown name.
std::optional<SynthRecipe> Synth::FindRecipe(const std::string& name) {
  const Json& f = RecipeFile();
  if (!f.is_object() || !f.contains(name)) return std::nullopt;
  reflect::ReadContext c;
  c.file = "sounds/synth.json";
  c.objectPath = name;
  return SynthRecipe::FromJson(f[name], c);
}

std::vector<std::string> Synth::RecipeNames() {
  std::vector<std::string> names;
  const Json& f = RecipeFile();
  if (f.is_object())
    for (auto& [k, v] : f.items()) names.push_back(k);
  return names;
}

// A file that cannot be written is just not counted, but a broken recipe throws and ends the run,
// leaving the files already written.
int Synth::WriteAll(const std::string& folder) {
  int n = 0;
  for (auto& name : RecipeNames())
    if (Make(name, *FindRecipe(name))->WriteWav(folder + "/" + name + ".wav")) ++n;
  return n;
}

}  // namespace engine::audio
