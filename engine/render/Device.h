#pragma once
// The GPU side: the SDL window, the OpenGL 3.3 core context and everything that
// draws with it. The model (cameras, meshes, materials, 2D batches) never calls
// GL; the device reads it when a window exists. Headless runs have no device.
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {

struct WindowOptions {
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool resizable = true;
  bool vsync = true;
  std::string title = "Bayside";
};

class Device {
 public:
  // Opens the window and context; null (with the reason logged) when no display
  // or no OpenGL 3.3 core context is available.
  static std::unique_ptr<Device> Open(const WindowOptions& options);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // The device of the running window, or null.
  static Device* Current();
  // Frees a texture's GPU objects (deferred to the next frame while a frame draws).
  static void ReleaseTexture(Texture::GpuHandle& handle);

  int width() const;   // drawable size in pixels
  int height() const;
  void* window() const;      // SDL_Window*
  void* glContext() const;   // SDL_GLContext
  void SetTitle(const std::string& title);
  void SetFullscreen(bool on);
  void SetVsync(bool on);

  // Makes sure a texture's GPU copy is current; returns the GL texture name.
  unsigned Upload(const Texture& texture);
  // Binds a render target's framebuffer (null: the window), sized to it.
  void BindTarget(const Texture* target);
  // Reads the window's back buffer (rows bottom to top, RGBA8).
  std::vector<std::uint8_t> ReadPixels(int& width, int& height) const;
  // Reads what was drawn into a render target (rows bottom to top, RGBA8) into
  // rgba, resized to its size; false when it is not a render target.
  bool ReadTarget(const Texture& target, std::vector<std::uint8_t>& rgba);
  void Present();

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  Device();
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::render
