#pragma once
// Where mixed sound goes. The audio system keeps every voice's clock itself and
// tells a backend what to play; the backend only renders, so the silent backend
// and the device agree on positions, ends and fades by construction.
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/math/Types.h"

namespace engine::audio {

// What one voice sounds like now. direction: toward the source in the
// listener's frame (x right, y up, z forward), scaled by the 3D blend; zero
// for a 2D sound. gain already holds volume, attenuation and mutes.
struct VoiceParams {
  float gain = 1;
  float pitch = 1;
  bool loop = false;
  bool paused = false;
  Vector3 direction{0, 0, 0};
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::string name() const = 0;
  // offset: seconds into the clip.
  virtual void Start(int voice, const AudioClipRef& clip, double offset, const VoiceParams& p) = 0;
  virtual void Set(int voice, const VoiceParams& p) = 0;
  virtual void Seek(int voice, double offset) = 0;
  virtual void Stop(int voice) = 0;
  // The frame's audio: a device plays on its own; a loopback renders this many seconds.
  virtual void Advance(double seconds) = 0;
};

// Plays to nowhere; everything else (clocks, ends, positions) runs as with a device.
class SilentBackend final : public Backend {
 public:
  std::string name() const override { return "silent"; }
  void Start(int, const AudioClipRef&, double, const VoiceParams&) override { ++started_; }
  void Set(int, const VoiceParams&) override {}
  void Seek(int, double) override {}
  void Stop(int) override { ++stopped_; }
  void Advance(double) override {}
  int started() const { return started_; }
  int stopped() const { return stopped_; }

 private:
  int started_ = 0, stopped_ = 0;
};

// OpenAL Soft: the sound card, or (loopback) a real mixer rendering into our own
// buffer. Null when OpenAL has no such device.
class OpenALBackend;
std::unique_ptr<OpenALBackend> OpenDevice();
std::unique_ptr<OpenALBackend> OpenLoopback(int sampleRate = 48000);

}  // namespace engine::audio
