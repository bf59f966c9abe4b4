#pragma once
// Sound clips: PCM samples read from WAV files under data/sounds/, or made by the
// synthesizer (Synth.h) from the recipes in data/sounds/synth.json. A clip named by
// a path that has no file is synthesized from the recipe of its base name, so
// "sounds/explosion.wav" plays whether or not the WAV has been written out.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/reflect/Codec.h"

namespace engine {

class AudioClip {
 public:
  std::string name;
  std::string path;  // under data/; empty for clips made in code
  int channels = 1;
  int frequency = 22050;
  std::vector<float> samples;  // interleaved, -1..1

  int frames() const { return channels > 0 ? static_cast<int>(samples.size()) / channels : 0; }
  // Seconds at pitch 1.
  float length() const { return frequency > 0 ? static_cast<float>(frames()) / static_cast<float>(frequency) : 0.0f; }

  static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency, std::vector<float> samples);
  // A clip by path under data/ ("sounds/shot.wav"), loaded once. A missing file
  // without a recipe, or a broken WAV, throws a reflect::DataError naming it.
  static std::shared_ptr<const AudioClip> Load(const std::string& path);
  static void ClearCache();

  // RIFF WAV: 8, 16, 24 and 32-bit PCM and 32-bit float, any channel count.
  static std::shared_ptr<AudioClip> FromWav(std::span<const std::uint8_t> bytes, const std::string& where);
  // 16-bit PCM.
  std::vector<std::uint8_t> ToWav() const;
  bool WriteWav(const std::string& file) const;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

namespace reflect {
// Clip fields read {"$asset": "sounds/x.wav"} or null.
template <>
struct Codec<AudioClipRef> {
  static void Read(const Json& j, AudioClipRef& v, ReadContext& c);
  static Json Write(const AudioClipRef& v, const WriteContext&);
};
}  // namespace reflect

}  // namespace engine
