/*
 * Opens the SDL window with its OpenGL context, and closes both again. One device at a time is
 * registered as current, which is how the static ReleaseTexture finds a context to free objects
 * in. GL work goes on to Impl, while this code handles the window, its size, the swap interval and
 * the order of setup and teardown.
 */
#include "engine/render/Device.h"

#include "engine/log/Log.h"
#include "engine/render/gl/DeviceImpl.h"

#include <SDL.h>

#include <cstdlib>

namespace engine::render {

namespace {
// Does not own the device; the caller of Open does, and the destructor clears this.
Device* current = nullptr;
}

Device::Device() : impl_(std::make_unique<Impl>()) {}

// Until the Device exists, each failing step undoes by hand the ones before it, in reverse order.
std::unique_ptr<Device> Device::Open(const WindowOptions& o) {
  if (current) {
    log::Error("A window is already open; a second one was not opened");
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log::Warning("No display for a window ({}); running without one", SDL_GetError());
    return nullptr;
  }
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* w = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!w) {
    log::Warning("Could not open a window: {}", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(w);
  if (!ctx) {
    log::Warning("Could not create an OpenGL 3.3 core context: {}", SDL_GetError());
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_MakeCurrent(w, ctx);
  // From here the destructor frees the window, the context and the video subsystem, so the failure
  // below needs no cleanup of its own. The constructor is private, which rules out make_unique.
  auto d = std::unique_ptr<Device>(new Device());
  d->impl_->window = w;
  d->impl_->context = ctx;
  current = d.get();
  d->SetVsync(o.vsync);
  if (!d->impl_->Init()) {
    current = nullptr;
    return nullptr;
  }
  log::Info("Window {}x{}, {}", d->width(), d->height(), d->impl_->rendererName);
  return d;
}

// GPU objects go first, while their context still exists, then the context, the window and the
// subsystem. current is cleared last, so a texture released during Shutdown still reaches this
// device.
Device::~Device() {
  impl_->Shutdown();
  if (impl_->context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(impl_->context));
  if (impl_->window) SDL_DestroyWindow(static_cast<SDL_Window*>(impl_->window));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (current == this) current = nullptr;
}

Device* Device::Current() { return current; }

void Device::ReleaseTexture(Texture::GpuHandle& h) {
  // Without a context the GPU objects went with it.
  if (current) current->impl_->Release(h);
  // The handle is emptied either way, so the texture keeps no names of freed objects.
  h = {};
}

// Asks for the drawable size, as on a high-DPI display it can exceed the window size given to
// Open.
int Device::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(impl_->window), &w, &h);
  return w;
}

int Device::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(impl_->window), &w, &h);
  return h;
}

void* Device::window() const { return impl_->window; }
void* Device::glContext() const { return impl_->context; }

void Device::SetTitle(const std::string& title) { SDL_SetWindowTitle(static_cast<SDL_Window*>(impl_->window), title.c_str()); }

void Device::SetFullscreen(bool on) {
  SDL_SetWindowFullscreen(static_cast<SDL_Window*>(impl_->window), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Device::SetVsync(bool on) {
  // Adaptive vsync first; plain vsync where the driver lacks it.
  if (on) {
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
}

unsigned Device::Upload(const Texture& t) { return impl_->Upload(t); }
// The window's size goes along for the null case, where there is no texture to take one from.
void Device::BindTarget(const Texture* target) { impl_->BindTarget(target, width(), height()); }

std::vector<std::uint8_t> Device::ReadPixels(int& w, int& h) const {
  w = width();
  h = height();
  return impl_->ReadPixels(w, h);
}

// When the texture is not a render target, rgba is left as it was.
bool Device::ReadTarget(const Texture& target, std::vector<std::uint8_t>& rgba) {
  if (!target.isRenderTarget()) return false;
  impl_->ReadTarget(target, rgba);
  return true;
}

// Releases put off during the frame are carried out after the swap, once its drawing has been
// issued.
void Device::Present() {
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(impl_->window));
  impl_->FlushReleases();
}

}  // namespace engine::render
