#pragma once
// Textures: RGBA8 pixels kept on the CPU side, uploaded to the GPU when a window
// exists. Headless runs keep the pixels only, so every texture operation, sprite
// copies included, works the same without a GL context.
#include "engine/math/Color.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

class Texture;
using TexturePtr = std::shared_ptr<Texture>;

class Texture {
 public:
  // A texture from RGBA8 pixels, rows bottom to top (pixel (0,0) is the bottom-left),
  // width * height * 4 bytes; null pixels give a transparent texture.
  static TexturePtr Create(int width, int height, const std::uint8_t* rgba = nullptr,
                           FilterMode filter = FilterMode::Bilinear, std::string name = {});
  // A single-colour texture (grey-box icons, white for untextured quads).
  static TexturePtr Solid(int width, int height, const Color& c, std::string name = {});
  // A colour target that a camera renders into (the minimap). Headless it keeps
  // transparent pixels of its size.
  static TexturePtr CreateRenderTarget(int width, int height, std::string name = {});
  // The shared 1x1 white texture untextured quads use.
  static const TexturePtr& White();

  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& name() const { return name_; }
  FilterMode filter() const { return filter_; }
  void SetFilter(FilterMode f) { filter_ = f; ++version_; }
  WrapMode wrap() const { return wrap_; }
  void SetWrap(WrapMode w) { wrap_ = w; ++version_; }
  bool isRenderTarget() const { return renderTarget_; }

  // The CPU copy of the pixels.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  Color GetPixel(int x, int y) const;  // clamped to the texture
  void SetPixel(int x, int y, const Color& c);
  // Replaces a region (glyphs going into an atlas); out-of-range parts are clipped.
  void SetPixels(int x, int y, int w, int h, const std::uint8_t* rgba);
  // Resizes, discarding the contents (render targets follow the screen).
  void Resize(int width, int height);
  // Copies a region of another texture (a sprite's sub-region) into a new texture.
  static TexturePtr CopyRegion(const Texture& source, int x, int y, int w, int h, std::string name = {});

  // Raised by every change; the GPU copy is refreshed when it is behind.
  std::uint64_t version() const { return version_; }

  // The device side: an opaque GPU handle, owned by the render device.
  struct GpuHandle {
    unsigned texture = 0, framebuffer = 0, depth = 0;
    std::uint64_t uploadedVersion = 0;
    int uploadedWidth = 0, uploadedHeight = 0;
    int baseLevel = 0;              // mip levels dropped by the texture detail
    std::uint64_t mipsVersion = 0;  // the version the mip levels were made from
  };
  GpuHandle& gpu() const { return gpu_; }

 private:
  Texture() = default;
  int width_ = 0, height_ = 0;
  std::string name_;
  FilterMode filter_ = FilterMode::Bilinear;
  WrapMode wrap_ = WrapMode::Clamp;
  bool renderTarget_ = false;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t version_ = 1;
  mutable GpuHandle gpu_;
};

}  // namespace engine::render
