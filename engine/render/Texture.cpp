/*
 * Holds an image as four bytes a pixel, row after row, in main memory, beside the device handles
 * in gpu_. The factories all start from Create, which fixes the size and fills with transparent
 * black. SetPixel, SetPixels and Resize raise version_ after changing the pixels, so a change can
 * be told from the number alone.
 */
#include "engine/render/Texture.h"

#include "engine/render/Device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::render {

namespace {
// Clamps, then rounds to nearest: 0.5 becomes 128, and 1.5 becomes 255 instead of wrapping.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

TexturePtr Texture::Create(int width, int height, const std::uint8_t* rgba, FilterMode filter, std::string name) {
  auto t = TexturePtr(new Texture());
  t->width_ = std::max(0, width);
  t->height_ = std::max(0, height);
  t->filter_ = filter;
  t->name_ = std::move(name);
  // Widened before multiplying, as a large image's byte count can exceed an int. A given rgba must
  // hold this many bytes.
  const size_t bytes = static_cast<size_t>(t->width_) * static_cast<size_t>(t->height_) * 4;
  t->pixels_.assign(bytes, 0);
  if (rgba && bytes) std::memcpy(t->pixels_.data(), rgba, bytes);
  return t;
}

TexturePtr Texture::Solid(int width, int height, const Color& c, std::string name) {
  auto t = Create(width, height, nullptr, FilterMode::Bilinear, std::move(name));
  const std::uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
  for (size_t i = 0; i < t->pixels_.size(); i += 4) std::memcpy(&t->pixels_[i], px, 4);
  return t;
}

TexturePtr Texture::CreateRenderTarget(int width, int height, std::string name) {
  auto t = Create(width, height, nullptr, FilterMode::Bilinear, std::move(name));
  t->renderTarget_ = true;
  return t;
}

// One texture shared by all callers, made on the first call; writing to it would change it for
// each of them.
const TexturePtr& Texture::White() {
  static const TexturePtr white = Solid(1, 1, Color::White(), "White");
  return white;
}

Texture::~Texture() {
  if (gpu_.texture || gpu_.framebuffer || gpu_.depth) Device::ReleaseTexture(gpu_);
}

// Coordinates outside the image read the nearest edge pixel, whereas SetPixel ignores them.
Color Texture::GetPixel(int x, int y) const {
  if (width_ == 0 || height_ == 0) return Color::Clear();
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixel(int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
  ++version_;
}

void Texture::SetPixels(int x, int y, int w, int h, const std::uint8_t* rgba) {
  if (!rgba || w <= 0 || h <= 0) return;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
  if (x0 >= x1 || y0 >= y1) return;
  for (int row = y0; row < y1; ++row) {
    // Rows in rgba are w pixels apart even when the block is clipped. With x -2 and w 5, copying
    // starts at source column 2 and takes three pixels.
    const std::uint8_t* src = rgba + (static_cast<size_t>(row - y) * w + (x0 - x)) * 4;
    std::memcpy(&pixels_[(static_cast<size_t>(row) * width_ + x0) * 4], src, static_cast<size_t>(x1 - x0) * 4);
  }
  ++version_;
}

// The old image is not kept or scaled: all pixels become transparent black.
void Texture::Resize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
  ++version_;
}

TexturePtr Texture::CopyRegion(const Texture& source, int x, int y, int w, int h, std::string name) {
  auto t = Create(std::max(0, w), std::max(0, h), nullptr, source.filter_, std::move(name));
  // Parts of the region outside the source stay transparent.
  for (int row = 0; row < t->height_; ++row)
    for (int col = 0; col < t->width_; ++col) {
      const int sx = x + col, sy = y + row;
      if (sx < 0 || sy < 0 || sx >= source.width_ || sy >= source.height_) continue;
      std::memcpy(&t->pixels_[(static_cast<size_t>(row) * t->width_ + col) * 4],
                  &source.pixels_[(static_cast<size_t>(sy) * source.width_ + sx) * 4], 4);
    }
  return t;
}

}  // namespace engine::render
