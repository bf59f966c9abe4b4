#pragma once
// The OpenAL Soft backend. Attenuation and mutes arrive in the gain, so OpenAL's
// own distance model is off; it pans each voice from its direction.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/Backend.h"

namespace engine::audio {

class OpenALBackend final : public Backend {
 public:
  ~OpenALBackend() override;
  std::string name() const override { return loopback_ ? "openal-loopback" : "openal"; }
  void Start(int voice, const AudioClipRef& clip, double offset, const VoiceParams& p) override;
  void Set(int voice, const VoiceParams& p) override;
  void Seek(int voice, double offset) override;
  void Stop(int voice) override;
  void Advance(double seconds) override;

  bool isLoopback() const { return loopback_; }
  int sampleRate() const { return rate_; }
  // The loopback's last rendered block, interleaved stereo.
  const std::vector<float>& lastBlock() const { return block_; }
  float lastPeak() const;
  // Whether OpenAL itself reports the voice as playing (the device test asks).
  bool DeviceSaysPlaying(int voice) const;

 private:
  friend std::unique_ptr<OpenALBackend> OpenDevice();
  friend std::unique_ptr<OpenALBackend> OpenLoopback(int);
  OpenALBackend() = default;
  unsigned BufferFor(const AudioClipRef& clip);
  void Apply(unsigned source, const VoiceParams& p);
  void MakeCurrent() const;

  void* device_ = nullptr;
  void* context_ = nullptr;
  bool loopback_ = false;
  int rate_ = 48000;
  double owed_ = 0;  // fraction of a sample frame not yet rendered
  std::vector<float> block_;
  struct Buffer {
    AudioClipRef clip;  // kept so the address cannot be reused by another clip
    unsigned id;
  };
  std::unordered_map<const AudioClip*, Buffer> buffers_;
  std::unordered_map<int, unsigned> sources_;
  std::vector<unsigned> freeSources_;
};

}  // namespace engine::audio
