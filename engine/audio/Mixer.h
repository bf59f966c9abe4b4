#pragma once
// The mixer: every source plays into a group, and every group into the master.
// A group has a volume and a mute; the master's apply to all of them. The
// number of voices heard at once is limited: a new voice takes the place of the
// quietest (then the oldest) voice of no higher priority than its own, and is
// dropped only when every voice playing outranks it.
//
// The defaults are data, data/sounds/mixer.json:
//   { "voiceLimit": 32,
//     "groups": { "Master": { "volume": 1 }, "Music": { "volume": 0.8 },
//                 "GameSounds": { "volume": 1, "mute": false }, "Interface": { "volume": 1 } } }
// Groups and keys not named keep their defaults (volume 1, not muted, 32 voices).
#include <array>
#include <string>

#include "engine/reflect/Json.h"

namespace engine {

enum class AudioGroup { Master, Music, GameSounds, Interface };

namespace audio {

struct MixerGroup {
  float volume = 1;
  bool mute = false;
};

struct MixerSettings {
  static constexpr int GroupCount = 4;
  static constexpr int DefaultVoiceLimit = 32;
  static constexpr const char* File = "sounds/mixer.json";

  std::array<MixerGroup, GroupCount> groups{};
  int voiceLimit = DefaultVoiceLimit;

  MixerGroup& group(AudioGroup g) { return groups[static_cast<size_t>(g)]; }
  const MixerGroup& group(AudioGroup g) const { return groups[static_cast<size_t>(g)]; }
  // What a group's sound is multiplied by: its volume times the master's, 0 when either is muted.
  float Gain(AudioGroup g) const;

  // A bad entry throws a reflect::DataError naming the file, the group and the key.
  static MixerSettings FromJson(const Json& j, const std::string& file);
  // The settings of data/sounds/mixer.json; the built-in defaults when there is no such file.
  static MixerSettings Load();
};

const char* GroupName(AudioGroup g);

}  // namespace audio

// The current audio system's mixer, for game code (sound settings, the pause
// panel). Without an audio system the getters give the defaults and the setters do nothing.
class AudioMixer {
 public:
  static float volume(AudioGroup g);
  // Negative volumes are taken as 0.
  static void SetVolume(AudioGroup g, float v);
  static bool mute(AudioGroup g);
  static void SetMute(AudioGroup g, bool m);
  static float gain(AudioGroup g);
  static int voiceLimit();
  // At least one voice; lowering the limit stops nothing at once, later starts make room.
  static void SetVoiceLimit(int voices);
};

}  // namespace engine
