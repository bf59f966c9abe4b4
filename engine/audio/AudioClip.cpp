/*
 * Loads, decodes and writes sound clips held as interleaved float samples. Load looks in a cache
 * by path, then for a file under data/, which FromWav decodes, and last for a synth recipe with
 * the file's base name. Decoded WAV data passes through Create, which keeps the channel count,
 * rate and sample count consistent. The reflection codec at the end stores a clip as its path and
 * reads it back through Load.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

#include "engine/app/Application.h"
#include "engine/audio/Synth.h"

namespace engine {
namespace {

std::map<std::string, std::shared_ptr<const AudioClip>>& Cache() {
  static std::map<std::string, std::shared_ptr<const AudioClip>> cache;
  return cache;
}

// Little-endian: the bytes 44 AC 00 00 (hex) give 68 + 172 * 256 = 44100. The top byte is made
// unsigned before the shift so that it cannot run into the sign bit of an int.
std::uint32_t U32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// "sounds/door.wav" gives "door". The folder is cut off first, so a dot in a folder name doesn't
// count.
std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = base.find_last_of('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                             std::vector<float> samples) {
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  c->channels = std::max(1, channels);
  c->frequency = std::max(1, frequency);
  c->samples = std::move(samples);
  // Drops an incomplete last frame: 7 samples in 2 channels become 6. The minimum of one channel
  // above keeps the remainder from dividing by zero.
  c->samples.resize(c->samples.size() - c->samples.size() % c->channels);
  return c;
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::span<const std::uint8_t> b, const std::string& where) {
  // Always throws; the return type only lets callers write "return fail(...)".
  auto fail = [&](const std::string& what) -> std::shared_ptr<AudioClip> {
    throw reflect::DataError(where + ": not a usable WAV file (" + what + ")");
  };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return fail("no RIFF/WAVE header");
  int format = 0, channels = 0, rate = 0, bits = 0;
  const std::uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::uint8_t* chunk = b.data() + at;
    const std::uint32_t size = U32(chunk + 4);
    // The loop condition guarantees that this subtraction doesn't go below zero, whereas adding a
    // huge size to the offset could wrap where size_t is 32 bits.
    if (size > b.size() - at - 8) return fail("a chunk runs past the end of the file");
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) return fail("short format chunk");
      format = U16(chunk + 8);
      channels = U16(chunk + 10);
      rate = static_cast<int>(U32(chunk + 12));
      bits = U16(chunk + 22);
      // The sub-format begins 24 bytes into the chunk body, hence 32 from the chunk header; its
      // first two bytes carry the plain format code.
      if (format == 0xFFFE && size >= 40) format = U16(chunk + 32);  // extensible: the sub-format
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = chunk + 8;
      dataSize = size;
    }
    // Chunks are padded to an even length: a body of 5 bytes advances by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  // Tested only after the walk, so the format and data chunks may come in either order.
  if (!format) return fail("no format chunk");
  if (!data) return fail("no data chunk");
  if (channels < 1 || channels > 8) return fail("channel count " + std::to_string(channels));
  if (rate < 1000 || rate > 384000) return fail("sample rate " + std::to_string(rate));
  const bool pcm = format == 1, flt = format == 3;
  if (!(pcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !(flt && bits == 32))
    return fail("format " + std::to_string(format) + " with " + std::to_string(bits) + " bits");
  const size_t width = static_cast<size_t>(bits / 8);
  const size_t count = dataSize / width;
  std::vector<float> out(count - count % static_cast<size_t>(channels));
  for (size_t i = 0; i < out.size(); ++i) {
    const std::uint8_t* p = data + i * width;
    float v = 0;
    if (flt) {
      std::uint32_t u = U32(p);
      std::memcpy(&v, &u, 4);
      // Clamping would let a NaN through, so non-finite samples become silence here.
      if (!std::isfinite(v)) v = 0;
    } else if (bits == 8) {
      // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -1 and 255 becomes about
      // 0.992.
      v = (static_cast<int>(p[0]) - 128) / 128.0f;
    } else if (bits == 16) {
      v = static_cast<std::int16_t>(U16(p)) / 32768.0f;
    } else if (bits == 24) {
      std::int32_t s = p[0] | (p[1] << 8) | (p[2] << 16);
      // Extends the 24-bit sign: 0xFFFFFF is 16777215, less 16777216 gives -1.
      if (s & 0x800000) s -= 0x1000000;
      v = static_cast<float>(s) / 8388608.0f;
    } else {
      v = static_cast<float>(static_cast<std::int32_t>(U32(p))) / 2147483648.0f;
    }
    out[i] = std::clamp(v, -1.0f, 1.0f);
  }
  return Create(BaseName(where), channels, rate, std::move(out));
}

// Writes 16-bit PCM behind a fixed 44-byte header. The buffer is sized up front and the helpers
// advance one shared offset, so the order of the calls below is the file layout.
std::vector<std::uint8_t> AudioClip::ToWav() const {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> b(44 + static_cast<size_t>(dataBytes));
  size_t at = 0;
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at++] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto put16 = [&](std::uint16_t v) {
    b[at++] = static_cast<std::uint8_t>(v);
    b[at++] = static_cast<std::uint8_t>(v >> 8);
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) b[at++] = static_cast<std::uint8_t>(t[i]);
  };
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 bytes of header plus the
  // data.
  put32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);
  put16(static_cast<std::uint16_t>(channels));
  put32(static_cast<std::uint32_t>(frequency));
  // Bytes per second: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400.
  put32(static_cast<std::uint32_t>(frequency * channels * 2));
  put16(static_cast<std::uint16_t>(channels * 2));
  put16(16);
  tag("data");
  put32(dataBytes);
  // Scaling by 32767 keeps +1 within 16 bits. FromWav divides by 32768, so a full-scale sample
  // comes back as about 0.99997.
  for (float v : samples)
    put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
  return b;
}

bool AudioClip::WriteWav(const std::string& file) const {
  const auto bytes = ToWav();
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

// A failure throws before anything is cached, so the next call for that path tries again.
std::shared_ptr<const AudioClip> AudioClip::Load(const std::string& path) {
  if (auto it = Cache().find(path); it != Cache().end()) return it->second;
  std::shared_ptr<AudioClip> clip;
  if (auto full = app::Resources::Resolve(path)) {
    std::ifstream f(*full, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (!f.good() && !f.eof()) throw reflect::DataError(path + ": could not be read");
    clip = FromWav(bytes, path);
  } else if (auto recipe = audio::Synth::FindRecipe(BaseName(path))) {
    clip = audio::Synth::MakeCached(BaseName(path), *recipe);
  } else {
    throw reflect::DataError(path + ": no such sound under data/, and no recipe \"" + BaseName(path) +
                             "\" in sounds/synth.json");
  }
  // The codec writes this path out, so it must be the one Load was asked for.
  clip->path = path;
  Cache()[path] = clip;
  return clip;
}

// Clips still held elsewhere stay alive; later loads make or fetch them anew.
void AudioClip::ClearCache() { Cache().clear(); }

namespace reflect {
void Codec<AudioClipRef>::Read(const Json& j, AudioClipRef& v, ReadContext& c) {
  if (j.is_null()) {
    v.reset();
    return;
  }
  AssetRef ref;
  Codec<AssetRef>::Read(j, ref, c);
  if (ref.empty()) {
    v.reset();
    return;
  }
  // A load error is passed on through the read context, so the report can also say where in the
  // data the reference stood.
  try {
    v = AudioClip::Load(ref.path);
  } catch (const DataError& e) {
    c.Fail(e.what());
  }
}
Json Codec<AudioClipRef>::Write(const AudioClipRef& v, const WriteContext& w) {
  if (!v) return nullptr;
  return Codec<AssetRef>::Write(AssetRef{v->path}, w);
}
}  // namespace reflect

}  // namespace engine
