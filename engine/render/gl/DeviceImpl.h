#pragma once
// The device's GL state. Private to the render facility.
#include "engine/render/Device.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/Renderer.h"

#include <string>
#include <vector>

namespace engine::render {


struct Device::Impl {
  void* window = nullptr;
  void* context = nullptr;
  std::string rendererName;
  bool reversedZ = false;  // clip control present: depth runs 1 (near) to 0 (far) in a float buffer

  // The frame is drawn into an off-screen colour + float depth target, then
  // copied to the window; screenshots read that target.
  unsigned frameFbo = 0, frameColor = 0, frameDepth = 0;
  int frameWidth = 0, frameHeight = 0;

  std::vector<Texture::GpuHandle> pendingReleases;
  gl::Renderer renderer;

  bool Init();
  void Shutdown();
  void Release(const Texture::GpuHandle& h);
  void FlushReleases();
  unsigned Upload(const Texture& t);
  void EnsureFrameTarget(int width, int height);
  void BindTarget(const Texture* target, int windowWidth, int windowHeight);
  std::vector<std::uint8_t> ReadPixels(int width, int height) const;
  void ReadTarget(const Texture& target, std::vector<std::uint8_t>& rgba);
  void BlitToWindow(int width, int height);
};

}  // namespace engine::render
