#pragma once
// The grey-box sound set is ours: clips are synthesized from recipes in
// data/sounds/synth.json, the same samples on every machine and every run.
//
//   { "explosion": { "wave": "noise", "length": 1.6, "attack": 0.005, "decay": 2.5, "lowpass": 0.04,
//                    "volume": 0.9, "seed": 7 },
//     "siren": { "wave": "square", "frequency": 650, "frequencyTo": 1100, "sweepPeriod": 1.2,
//                "length": 2.4, "loop": true, "lowpass": 0.3 },
//     "music_loop": { "wave": "triangle", "notes": [57, 60, 64, 67], "noteLength": 0.25, "length": 4, "loop": true,
//                     "layers": [ { "wave": "sine", "notes": [45], "noteLength": 1, "volume": 0.4 } ] } }
//
// wave: sine, square, saw, triangle or noise. frequency (Hz) sweeps to
// frequencyTo over the clip, or back and forth every sweepPeriod seconds. notes
// (MIDI numbers) replace the frequency in turn, each noteLength seconds, with its
// own envelope. attack (s) rises, decay (1/s) falls exponentially; 0 holds.
// lowpass (0..1] smooths; layers are mixed in.
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/reflect/Json.h"

namespace engine::audio {

struct SynthRecipe {
  std::string wave = "sine";
  float frequency = 440;
  float frequencyTo = 0;  // 0: no sweep
  float sweepPeriod = 0;  // 0: one sweep over the clip
  std::vector<int> notes;
  float noteLength = 0.25f;
  float length = 1;
  float attack = 0.002f;
  float decay = 0;
  float lowpass = 1;
  float volume = 0.8f;
  bool loop = false;
  int rate = 22050;
  unsigned seed = 1;
  std::vector<SynthRecipe> layers;

  static SynthRecipe FromJson(const Json& j, reflect::ReadContext& c);
};

class Synth {
 public:
  static std::shared_ptr<AudioClip> Make(const std::string& name, const SynthRecipe& r);
  // The recipe of a name in data/sounds/synth.json; nothing when absent. A broken
  // recipe file throws a reflect::DataError.
  static std::optional<SynthRecipe> FindRecipe(const std::string& name);
  static std::vector<std::string> RecipeNames();
  // Writes every recipe as name.wav into folder; returns how many were written.
  static int WriteAll(const std::string& folder);
};

}  // namespace engine::audio
