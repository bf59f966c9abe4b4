/*
 * Plays voices through OpenAL Soft, either on the default device or into a block of memory that
 * the loopback renders. A voice number maps to one OpenAL source from Start to Stop; stopped
 * sources wait in a free list for the next start, and a clip's buffer is uploaded once and kept
 * until the backend is destroyed. Set, Seek and Stop ignore a voice that has no source. OpenAL
 * works on whichever context is current, so the backend makes its own current before it touches
 * sources or buffers.
 */
#include "engine/audio/OpenALBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"

namespace engine::audio {
namespace {
LPALCLOOPBACKOPENDEVICESOFT loopbackOpen = nullptr;
LPALCISRENDERFORMATSUPPORTEDSOFT loopbackSupported = nullptr;
LPALCRENDERSAMPLESSOFT loopbackRender = nullptr;

// These functions belong to an extension, so they are looked up at run time; without it
// OpenLoopback returns null.
bool LoadLoopback() {
  if (loopbackOpen) return true;
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
  loopbackOpen = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  loopbackSupported =
      reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  loopbackRender = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  return loopbackOpen && loopbackSupported && loopbackRender;
}

ALCdevice* Dev(void* d) { return static_cast<ALCdevice*>(d); }
ALCcontext* Ctx(void* c) { return static_cast<ALCcontext*>(c); }

std::unique_ptr<OpenALBackend> Finish(std::unique_ptr<OpenALBackend> b, ALCcontext* ctx) {
  if (!ctx) return nullptr;
  return b;
}
}  // namespace

std::unique_ptr<OpenALBackend> OpenDevice() {
  ALCdevice* dev = alcOpenDevice(nullptr);
  if (!dev) return nullptr;
  ALCcontext* ctx = alcCreateContext(dev, nullptr);
  if (!ctx) {
    alcCloseDevice(dev);
    return nullptr;
  }
  std::unique_ptr<OpenALBackend> b(new OpenALBackend());
  b->device_ = dev;
  b->context_ = ctx;
  // The device chooses its own rate here; if it reports none, rate_ keeps its 48000.
  ALCint rate = 0;
  alcGetIntegerv(dev, ALC_FREQUENCY, 1, &rate);
  if (rate > 0) b->rate_ = rate;
  // The distance model is state of the current context, so the new context must be current before
  // it is set.
  b->MakeCurrent();
  alDistanceModel(AL_NONE);
  return Finish(std::move(b), ctx);
}

std::unique_ptr<OpenALBackend> OpenLoopback(int sampleRate) {
  if (!LoadLoopback()) return nullptr;
  ALCdevice* dev = loopbackOpen(nullptr);
  if (!dev) return nullptr;
  if (!loopbackSupported(dev, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    alcCloseDevice(dev);
    return nullptr;
  }
  // Advance sizes block_ as two floats a frame and counts frames with rate_, so the context must
  // render exactly stereo float at that rate. The 0 ends the list.
  const ALCint attrs[] = {
      ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, sampleRate, 0};
  ALCcontext* ctx = alcCreateContext(dev, attrs);
  if (!ctx) {
    alcCloseDevice(dev);
    return nullptr;
  }
  std::unique_ptr<OpenALBackend> b(new OpenALBackend());
  b->device_ = dev;
  b->context_ = ctx;
  b->loopback_ = true;
  b->rate_ = sampleRate;
  b->MakeCurrent();
  alDistanceModel(AL_NONE);
  return Finish(std::move(b), ctx);
}

// The order matters: sources go before buffers, because OpenAL refuses to delete a buffer still
// attached to a source. The context is released before it is destroyed, and the device closes
// last.
OpenALBackend::~OpenALBackend() {
  MakeCurrent();
  for (auto& [v, s] : sources_) {
    alSourceStop(s);
    alDeleteSources(1, &s);
  }
  for (unsigned s : freeSources_) alDeleteSources(1, &s);
  for (auto& [c, b] : buffers_) alDeleteBuffers(1, &b.id);
  alcMakeContextCurrent(nullptr);
  if (context_) alcDestroyContext(Ctx(context_));
  if (device_) alcCloseDevice(Dev(device_));
}

void OpenALBackend::MakeCurrent() const {
  if (alcGetCurrentContext() != Ctx(context_)) alcMakeContextCurrent(Ctx(context_));
}

// The clip's address is the key, so a second start of the same clip skips the conversion and the
// upload.
unsigned OpenALBackend::BufferFor(const AudioClipRef& clip) {
  if (auto it = buffers_.find(clip.get()); it != buffers_.end()) return it->second.id;
  ALuint id = 0;
  alGenBuffers(1, &id);
  // Samples are clamped before scaling so that loud ones flatten instead of wrapping round: 1.5
  // becomes 32767, and -0.5 becomes -16384.
  std::vector<std::int16_t> pcm(clip->samples.size());
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(clip->samples[i], -1.0f, 1.0f) * 32767.0f));
  // OpenAL takes mono and stereo; wider clips are folded down to their first two channels.
  ALenum format = clip->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  if (clip->channels > 2) {
    std::vector<std::int16_t> st(static_cast<size_t>(clip->frames()) * 2);
    for (int f = 0; f < clip->frames(); ++f) {
      st[f * 2] = pcm[static_cast<size_t>(f * clip->channels)];
      st[f * 2 + 1] = pcm[static_cast<size_t>(f * clip->channels + 1)];
    }
    pcm.swap(st);
  }
  alBufferData(id, format, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip->frequency);
  buffers_[clip.get()] = {clip, id};
  return id;
}

// OpenAL refuses a negative gain or a pitch that is not above zero, and would keep the old value,
// so both are brought into range first.
void OpenALBackend::Apply(unsigned s, const VoiceParams& p) {
  alSourcef(s, AL_GAIN, std::max(0.0f, p.gain));
  alSourcef(s, AL_PITCH, std::clamp(p.pitch, 0.01f, 8.0f));
  alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
  // OpenAL looks down -z; ours is +z forward.
  alSource3f(s, AL_POSITION, p.direction.x, p.direction.y, -p.direction.z);
}

void OpenALBackend::Start(int voice, const AudioClipRef& clip, double offset, const VoiceParams& p) {
  MakeCurrent();
  // Restarting a voice first returns its old source to the free list, where it is the next one
  // taken. If no source can be had, the voice stays unmapped.
  Stop(voice);
  ALuint s = 0;
  if (!freeSources_.empty()) {
    s = freeSources_.back();
    freeSources_.pop_back();
  } else {
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) {
      log::Warning("audio: no OpenAL source left for \"{}\"", clip->name);
      return;
    }
  }
  // Relative to the listener, the position acts as a plain direction, used for panning only.
  alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(s, AL_ROLLOFF_FACTOR, 0);
  alSourcei(s, AL_BUFFER, static_cast<ALint>(BufferFor(clip)));
  Apply(s, p);
  // The offset refers to the attached buffer, so it comes after AL_BUFFER and before the play call
  // that begins there.
  alSourcef(s, AL_SEC_OFFSET, static_cast<float>(offset));
  if (!p.paused) alSourcePlay(s);
  sources_[voice] = s;
}

void OpenALBackend::Set(int voice, const VoiceParams& p) {
  auto it = sources_.find(voice);
  if (it == sources_.end()) return;
  MakeCurrent();
  Apply(it->second, p);
  // The state is asked first because playing a source that already plays would start it over. A
  // voice that has run to its end is neither playing nor paused, so it is not restarted.
  ALint state = 0;
  alGetSourcei(it->second, AL_SOURCE_STATE, &state);
  if (p.paused && state == AL_PLAYING)
    alSourcePause(it->second);
  else if (!p.paused && state == AL_PAUSED)
    alSourcePlay(it->second);
}

void OpenALBackend::Seek(int voice, double offset) {
  auto it = sources_.find(voice);
  if (it == sources_.end()) return;
  MakeCurrent();
  alSourcef(it->second, AL_SEC_OFFSET, static_cast<float>(offset));
}

void OpenALBackend::Stop(int voice) {
  auto it = sources_.find(voice);
  if (it == sources_.end()) return;
  MakeCurrent();
  alSourceStop(it->second);
  // A source must be stopped before its buffer can be changed; detaching leaves the idle source
  // holding no clip.
  alSourcei(it->second, AL_BUFFER, 0);
  freeSources_.push_back(it->second);
  sources_.erase(it);
}

// Only the loopback needs this, as a real device runs by its own clock. Whole frames are rendered
// and the rest is carried over: at 22050 Hz, steps of 0.01 s are 220.5 frames, so 220 are
// rendered, then 221.
void OpenALBackend::Advance(double seconds) {
  if (!loopback_ || seconds <= 0) return;
  MakeCurrent();
  owed_ += seconds * rate_;
  const int frames = static_cast<int>(owed_);
  owed_ -= frames;
  block_.resize(static_cast<size_t>(frames) * 2);
  if (frames > 0) loopbackRender(Dev(device_), block_.data(), frames);
}

// Gives 0 when the last block was empty.
float OpenALBackend::lastPeak() const {
  float peak = 0;
  for (float s : block_) peak = std::max(peak, std::abs(s));
  return peak;
}

// False also for a voice that is paused or has ended but still holds its source.
bool OpenALBackend::DeviceSaysPlaying(int voice) const {
  auto it = sources_.find(voice);
  if (it == sources_.end()) return false;
  MakeCurrent();
  ALint state = 0;
  alGetSourcei(it->second, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

}  // namespace engine::audio
