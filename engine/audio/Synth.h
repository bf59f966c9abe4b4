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
#include <cstdint>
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

// Making the whole sound set takes longer than the rest of the game's start, so
// a clip made from a recipe is kept in the user's cache folder
// ($XDG_CACHE_HOME/bayside/sounds, or ~/.cache/bayside/sounds) under the name
// and a key of everything that shapes its samples; the next start reads it back.
// A changed recipe has another key and is made afresh (its old file goes). A
// cache file that is damaged or was written for other samples is made over,
// with a log line; a folder that cannot be written only costs the time.
class Synth {
 public:
  static std::shared_ptr<AudioClip> Make(const std::string& name, const SynthRecipe& r);
  // Make, through the cache.
  static std::shared_ptr<AudioClip> MakeCached(const std::string& name, const SynthRecipe& r);
  // The cache key of a named recipe: the same on every machine for the same
  // name and recipe; any change to what is heard changes it.
  static std::uint64_t CacheKey(const std::string& name, const SynthRecipe& r);
  // The folder in use; empty when none could be found.
  static std::string CacheFolder();
  // Tests point the cache elsewhere; an empty folder turns it off.
  static void SetCacheFolder(std::string folder);
  // The file a recipe's clip is kept in (in CacheFolder()).
  static std::string CacheFile(const std::string& name, const SynthRecipe& r);
  // The recipe of a name in data/sounds/synth.json; nothing when absent. A broken
  // recipe file throws a reflect::DataError.
  static std::optional<SynthRecipe> FindRecipe(const std::string& name);
  static std::vector<std::string> RecipeNames();
  // Writes every recipe as name.wav into folder; returns how many were written.
  static int WriteAll(const std::string& folder);
};

}  // namespace engine::audio
