/*
 * Owns the OpenGL side of textures and of the off-screen frame. Init checks the context's version
 * and picks the depth convention, which it hands to the renderer. Textures are uploaded lazily,
 * when something binds or reads them, by comparing the version and size kept in their GPU handle
 * with the texture's own. BindTarget sends drawing to a texture target or to the frame target, and
 * BlitToWindow copies the frame target to the window. Handles given up through Release wait in a
 * queue until FlushReleases deletes their GL names, which needs the context current.
 */
#include "engine/render/gl/DeviceImpl.h"

#include "engine/log/Log.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace engine::render {

bool Device::Impl::Init() {
  // epoxy packs the version as major * 10 + minor, so 3.3 arrives as 33 and 4.5 as 45; the warning
  // splits it again with / 10 and % 10.
  const int version = epoxy_gl_version();
  if (version < 33) {
    log::Warning("OpenGL {}.{} is below the 3.3 the game needs", version / 10, version % 10);
    return false;
  }
  rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // Reversed depth (near at 1, far at 0) in a float buffer keeps precision at a
  // near plane of 0.01 m while the far plane is kilometres away.
  reversedZ = version >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
  // Float depth is finest near 0, which reversing gives to the far distance. The default -1..1
  // clip range would lose that gain when remapped to 0..1, so depth is reversed only where clip
  // control exists.
  if (reversedZ) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
  return renderer.Init(reversedZ);
}

// Needs the context current. Zeroing the names at the end matters because EnsureFrameTarget takes
// a zero frameFbo as "nothing generated yet".
void Device::Impl::Shutdown() {
  renderer.Shutdown();
  FlushReleases();
  if (frameFbo) glDeleteFramebuffers(1, &frameFbo);
  if (frameColor) glDeleteTextures(1, &frameColor);
  if (frameDepth) glDeleteRenderbuffers(1, &frameDepth);
  frameFbo = frameColor = frameDepth = 0;
}

// Makes no GL call; the names in the copied handle stay alive until the next FlushReleases.
void Device::Impl::Release(const Texture::GpuHandle& h) { pendingReleases.push_back(h); }

void Device::Impl::FlushReleases() {
  for (auto& h : pendingReleases) {
    // A texture that was never uploaded has zero names, and plain textures have no framebuffer or
    // depth buffer, so each name is tested.
    if (h.texture) glDeleteTextures(1, &h.texture);
    if (h.framebuffer) glDeleteFramebuffers(1, &h.framebuffer);
    if (h.depth) glDeleteRenderbuffers(1, &h.depth);
  }
  pendingReleases.clear();
  renderer.FlushReleases();
}

// Returns the GL name with the GPU copy brought up to date. The early return binds nothing, so a
// caller that wants the texture bound must bind the name itself. Refreshing a render target's size
// also leaves its framebuffer bound.
unsigned Device::Impl::Upload(const Texture& t) {
  auto& g = t.gpu();
  if (g.texture && g.uploadedVersion == t.version() && g.uploadedWidth == t.width() && g.uploadedHeight == t.height())
    return g.texture;
  if (!g.texture) glGenTextures(1, &g.texture);
  glBindTexture(GL_TEXTURE_2D, g.texture);
  // SetFilter and SetWrap raise the version, so a changed setting reaches these calls too. The
  // filter has to be set because GL's default minifying filter expects mip levels, which do not
  // exist yet.
  const GLint filter = t.filter() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  const GLint wrap = t.wrap() == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Render targets keep what the camera drew; only their size is refreshed.
  const bool sizeChanged = g.uploadedWidth != t.width() || g.uploadedHeight != t.height();
  // A texture's version starts at 1 and uploadedVersion at 0, so the first upload gets through
  // here, render targets included, and allocates the storage.
  if (!t.isRenderTarget() || sizeChanged || g.uploadedVersion == 0)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t.pixels().empty() ? nullptr : t.pixels().data());
  if (t.isRenderTarget() && (sizeChanged || !g.framebuffer)) {
    if (!g.framebuffer) glGenFramebuffers(1, &g.framebuffer);
    if (!g.depth) glGenRenderbuffers(1, &g.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
    // Drawing is limited to the area both attachments cover, so the depth buffer is resized
    // together with the colour.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, std::max(1, t.width()), std::max(1, t.height()));
    glBindFramebuffer(GL_FRAMEBUFFER, g.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      log::Error("Render target '{}' ({}x{}) is incomplete", t.name(), t.width(), t.height());
  }
  g.uploadedVersion = t.version();
  g.uploadedWidth = t.width();
  g.uploadedHeight = t.height();
  return g.texture;
}

void Device::Impl::EnsureFrameTarget(int width, int height) {
  // A minimised window may report 0x0; it gets a 1x1 target instead, since zero-sized attachments
  // make a framebuffer incomplete.
  width = std::max(1, width);
  height = std::max(1, height);
  if (frameFbo && frameWidth == width && frameHeight == height) return;
  if (!frameFbo) {
    glGenFramebuffers(1, &frameFbo);
    glGenTextures(1, &frameColor);
    glGenRenderbuffers(1, &frameDepth);
  }
  glBindTexture(GL_TEXTURE_2D, frameColor);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindRenderbuffer(GL_RENDERBUFFER, frameDepth);
  // The stencil bits are for the renderer's 2D pass, whose shape masks count their levels there.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH32F_STENCIL8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameColor, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, frameDepth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log::Error("The frame target ({}x{}) is incomplete", width, height);
  frameWidth = width;
  frameHeight = height;
}

void Device::Impl::BindTarget(const Texture* target, int windowWidth, int windowHeight) {
  if (target) {
    // Upload must come first: it creates the framebuffer that the next line reads from the handle.
    Upload(*target);
    glBindFramebuffer(GL_FRAMEBUFFER, target->gpu().framebuffer);
    glViewport(0, 0, target->width(), target->height());
  } else {
    EnsureFrameTarget(windowWidth, windowHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    glViewport(0, 0, frameWidth, frameHeight);
  }
}

std::vector<std::uint8_t> Device::Impl::ReadPixels(int width, int height) const {
  // The cast comes first so that the product is computed in size_t and not in int. A negative size
  // counts as 0 and gives an empty result; without a frame target the pixels come back as zeros.
  std::vector<std::uint8_t> px(static_cast<size_t>(std::max(0, width)) * std::max(0, height) * 4);
  if (px.empty() || !frameFbo) return px;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, std::min(width, frameWidth), std::min(height, frameHeight), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  return px;
}

void Device::Impl::ReadTarget(const Texture& target, std::vector<std::uint8_t>& rgba) {
  rgba.assign(static_cast<size_t>(std::max(0, target.width())) * std::max(0, target.height()) * 4, 0);
  if (rgba.empty()) return;
  // A target no camera drew into yet gets its GPU objects now and reads back as created.
  Upload(target);
  GLint previous = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.gpu().framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, target.width(), target.height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // The read leaves the drawing state as it found it, so it can come between two cameras.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
}

void Device::Impl::BlitToWindow(int width, int height) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Only colour is copied, as GL allows linear filtering for colour alone. The picture is
  // stretched when the window and frame sizes differ.
  glBlitFramebuffer(0, 0, frameWidth, frameHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine::render
