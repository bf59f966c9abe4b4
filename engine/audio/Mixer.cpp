/*
 * Reads group volumes, mutes and the voice limit from JSON and gives access to them at run time.
 * Load passes the text of the settings file to FromJson, which checks each key and value and
 * reports trouble through a ReadContext that carries the place. The AudioMixer calls work on the
 * settings held by the current AudioSystem, the same ones it uses for gains and for making room.
 * With no system, reads give the defaults and writes do nothing.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Application.h"
#include "engine/audio/AudioSystem.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/DataFile.h"
#include "engine/reflect/Numbers.h"
#include "engine/reflect/Registry.h"

namespace engine::audio {

namespace {
// The order must match the values of AudioGroup: GroupName indexes by the enum, and FromJson turns
// a position found here back into a group index.
constexpr const char* Names[MixerSettings::GroupCount] = {"Master", "Music", "GameSounds", "Interface"};

// Starts from a default MixerGroup, so an omitted key keeps that type's default. The code after
// each check relies on Fail not returning.
MixerGroup ReadGroup(const Json& j, reflect::ReadContext& c) {
  if (!j.is_object()) c.Fail("a group is an object of \"volume\" and \"mute\"");
  MixerGroup g;
  for (auto& [key, v] : j.items()) {
    c.field = key;
    if (key == "volume") {
      if (!v.is_number()) c.Fail("the volume is a number of 0 or more");
      g.volume = reflect::Number<float>(v, c);
      // Written as a negated comparison so that NaN is refused too.
      if (!(g.volume >= 0)) c.Fail("the volume is a number of 0 or more");
    } else if (key == "mute") {
      if (!v.is_boolean()) c.Fail("the mute is true or false");
      g.mute = v.get<bool>();
    } else {
      c.Fail("a group has only \"volume\" and \"mute\"");
    }
  }
  c.field.clear();
  return g;
}
}  // namespace

const char* GroupName(AudioGroup g) { return Names[static_cast<size_t>(g)]; }

// With Master at 0.5 and Music at 0.4, Music plays at 0.2. Master asked for itself gives 0.5,
// since multiplying it by itself would count it twice.
float MixerSettings::Gain(AudioGroup g) const {
  const MixerGroup& master = group(AudioGroup::Master);
  const MixerGroup& own = group(g);
  if (master.mute || own.mute) return 0;
  return g == AudioGroup::Master ? master.volume : master.volume * own.volume;
}

MixerSettings MixerSettings::FromJson(const Json& j, const std::string& file) {
  reflect::ReadContext c;
  c.file = file;
  if (!j.is_object()) c.Fail("the mixer is an object of \"voiceLimit\" and \"groups\"");
  MixerSettings s;
  for (auto& [key, v] : j.items()) {
    if (key == "voiceLimit") {
      c.field = key;
      if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > 4096)
        c.Fail("the voice limit is a whole number from 1 to 4096");
      s.voiceLimit = v.get<int>();
      c.field.clear();
    } else if (key == "groups") {
      c.field = key;
      if (!v.is_object()) c.Fail("the groups are an object of groups by name");
      // Cleared before the groups are read, so that an unknown group is reported by its name in
      // objectPath and not under a leftover field.
      c.field.clear();
      for (auto& [name, g] : v.items()) {
        c.objectPath = name;
        const auto* found = std::find(std::begin(Names), std::end(Names), name);
        if (found == std::end(Names)) c.Fail("no such group; the groups are Master, Music, GameSounds and Interface");
        s.groups[static_cast<size_t>(found - std::begin(Names))] = ReadGroup(g, c);
      }
      c.objectPath.clear();
    } else {
      c.field = key;
      c.Fail("the mixer has only \"voiceLimit\" and \"groups\"");
    }
  }
  return s;
}

MixerSettings MixerSettings::Load() {
  const auto text = app::Resources::LoadText(File);
  // An absent file means defaults; one that is present still has to pass every check.
  if (!text) return {};
  return FromJson(reflect::ParseDataText(*text, File), File);
}

}  // namespace engine::audio

namespace engine {

namespace {
// Points into the current system, so it is fetched for each call and must not be kept beyond that
// system's life.
audio::MixerSettings* Settings() {
  auto* s = audio::AudioSystem::Current();
  return s ? &s->mixer : nullptr;
}
const audio::MixerSettings& Defaults() {
  static const audio::MixerSettings d;
  return d;
}
}  // namespace

float AudioMixer::volume(AudioGroup g) { return (Settings() ? *Settings() : Defaults()).group(g).volume; }
void AudioMixer::SetVolume(AudioGroup g, float v) {
  if (auto* s = Settings()) s->group(g).volume = v > 0 ? v : 0;  // NaN too becomes 0
}
bool AudioMixer::mute(AudioGroup g) { return (Settings() ? *Settings() : Defaults()).group(g).mute; }
void AudioMixer::SetMute(AudioGroup g, bool m) {
  if (auto* s = Settings()) s->group(g).mute = m;
}
float AudioMixer::gain(AudioGroup g) { return (Settings() ? *Settings() : Defaults()).Gain(g); }
int AudioMixer::voiceLimit() { return (Settings() ? *Settings() : Defaults()).voiceLimit; }
// Lowering the limit silences nothing at once; the surplus goes when MakeRoom next runs for a new
// voice.
void AudioMixer::SetVoiceLimit(int voices) {
  if (auto* s = Settings()) s->voiceLimit = std::max(1, voices);
}

}  // namespace engine

ENGINE_ENUM(engine::AudioGroup, {"Master", engine::AudioGroup::Master}, {"Music", engine::AudioGroup::Music},
            {"GameSounds", engine::AudioGroup::GameSounds}, {"Interface", engine::AudioGroup::Interface});
