/*
 * Moves pixels between PNG data, textures, render targets and the rendered frame. Pixels in memory
 * stay RGBA8 with the bottom row first, so encoding and decoding both flip the rows. Screenshots
 * chain the steps: capture the frame, encode it in memory, then write the file. Failures come back
 * as false, null or an empty vector.
 */
#include "engine/render/Image.h"

#include "engine/log/Log.h"
#include "engine/render/Device.h"
#include "engine/render/RenderService.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace engine::render {

namespace {
// The stb writer's callback: ctx is the output vector, and each chunk is added at its end, so the
// PNG may arrive in several pieces.
void Append(void* ctx, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(ctx);
  const auto* p = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}
}  // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, const std::uint8_t* rgba) {
  std::vector<std::uint8_t> out;
  if (width <= 0 || height <= 0 || !rgba) return out;
  // PNG rows run top to bottom: start at the last row and step backwards.
  const int stride = width * 4;
  // For a 2x3 image the stride is 8, so writing starts at byte 16 and goes on to 8 and 0.
  const std::uint8_t* top = rgba + static_cast<size_t>(height - 1) * stride;
  if (!stbi_write_png_to_func(&Append, &out, width, height, 4, top, -stride)) out.clear();
  return out;
}

std::vector<std::uint8_t> EncodePng(const Texture& t) { return EncodePng(t.width(), t.height(), t.pixels().data()); }

bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgba) {
  const auto bytes = EncodePng(width, height, rgba);
  // Encoding finishes before the file is opened, so bad dimensions or null pixels do not truncate
  // an existing file.
  if (bytes.empty()) {
    log::Error("Could not encode a {}x{} PNG for {}", width, height, path);
    return false;
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f || !f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    log::Error("Could not write {}", path);
    return false;
  }
  return true;
}

TexturePtr DecodePng(const std::uint8_t* bytes, size_t size, std::string* error) {
  int w = 0, h = 0, n = 0;
  // The flag belongs to the calling thread, so it is set on each decode rather than once at
  // startup.
  stbi_set_flip_vertically_on_load_thread(1);  // textures keep rows bottom to top
  // The final 4 asks for RGBA whatever the source holds; n receives the file's own channel count
  // and is not used.
  std::uint8_t* px = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &n, 4);
  if (!px) {
    if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "unreadable image";
    return nullptr;
  }
  auto t = Texture::Create(w, h, px);
  stbi_image_free(px);
  return t;
}

TexturePtr LoadPng(const std::string& path, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    if (error) *error = "cannot open " + path;
    return nullptr;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return DecodePng(bytes.data(), bytes.size(), error);
}

bool CaptureScreen(int superSize, std::vector<std::uint8_t>& rgba, int& width, int& height) {
  auto* service = RenderService::Instance();
  if (!service) return false;
  return service->Capture(superSize < 1 ? 1 : superSize, rgba, width, height);
}

bool ReadRenderTarget(const Texture& target, std::vector<std::uint8_t>& rgba) {
  if (!target.isRenderTarget()) {
    rgba.clear();
    return false;
  }
  // Without a device the CPU pixels stand in, padded with zeros to full size: a 4x4 target always
  // yields 64 bytes.
  if (Device* d = Device::Current()) return d->ReadTarget(target, rgba);
  rgba = target.pixels();
  rgba.resize(static_cast<size_t>(std::max(0, target.width())) * std::max(0, target.height()) * 4, 0);
  return true;
}

TexturePtr ReadRenderTarget(const Texture& target) {
  std::vector<std::uint8_t> rgba;
  if (!ReadRenderTarget(target, rgba)) return nullptr;
  return Texture::Create(target.width(), target.height(), rgba.data(), target.filter(), target.name() + " (read back)");
}

bool CaptureScreenshot(const std::string& path, int superSize) {
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  if (!CaptureScreen(superSize, px, w, h)) {
    log::Warning("No rendered frame to capture for {}", path);
    return false;
  }
  return WritePng(path, w, h, px.data());
}

}  // namespace engine::render
