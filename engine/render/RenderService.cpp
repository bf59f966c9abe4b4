#include "engine/render/RenderService.h"

#include "engine/app/Application.h"
#include "engine/input/InputService.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostEffect.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shadows.h"
#include "engine/render/StaticBatching.h"
#include "engine/render/gl/DeviceImpl.h"
#include "engine/time/Time.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <thread>

namespace engine::render {

namespace {
RenderService* instance = nullptr;

void SyncScreenSize(Device& d) { app::Application::SetScreen(d.width(), d.height(), 96); }
}  // namespace

RenderService::RenderService(const RuntimeOptions& o) {
  instance = this;
  QualitySettings::Reset();
  if (o.headless) return;
  WindowOptions w;
  w.width = o.width;
  w.height = o.height;
  w.fullscreen = o.fullscreen;
  w.vsync = QualitySettings::current().vSyncCount > 0;
  device_ = Device::Open(w);
  if (!device_) return;
  SyncScreenSize(*device_);
  eventListener_ = InputService::AddEventListener([this](const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && device_) SyncScreenSize(*device_);
  });
}

RenderService::~RenderService() {
  if (eventListener_) InputService::RemoveEventListener(eventListener_);
  // The batches' meshes live on this device: they go with it.
  StaticBatching::Get().DropBatches();
  device_.reset();
  if (instance == this) instance = nullptr;
}

RenderService* RenderService::Instance() { return instance; }

int RenderService::AddOverlay(Overlay overlay) {
  overlays_.emplace_back(nextOverlay_, std::make_shared<Overlay>(std::move(overlay)));
  return nextOverlay_++;
}

void RenderService::RemoveOverlay(int id) {
  std::erase_if(overlays_, [id](auto& p) { return p.first == id; });
}

void RenderService::OnPhase(Phase phase) {
  if (phase == Phase::Render) RenderFrame();
}

void RenderService::Advance() {
  const float dt = Time::deltaTime();
  const double now = Time::time();
  // By index: an advance may switch a renderer off, which takes it off the list.
  const auto& changing = CullingGrid::Get().selfChanging();
  for (size_t i = 0; i < changing.size(); ++i) changing[i]->AdvanceFrame(dt, now);
}

namespace {
// How far the camera draws: a perspective camera no farther than the quality
// level's draw distance.
CullingGrid::Reach ReachOf(const Camera& camera) {
  CullingGrid::Reach reach;
  const float limit = QualitySettings::current().drawDistance;
  if (camera.orthographic || limit <= 0 || limit >= camera.farClipPlane) return reach;
  reach.eye = camera.transform()->position();
  reach.distance = limit;
  return reach;
}

// A static batch's draw: its merged mesh in world space, the chunks in view.
void AddBatch(const Camera& camera, const StaticBatching::Batch& b, int firstRange, int rangeCount, DrawList& out) {
  const float depth = glm::dot(b.mesh->bounds().center - camera.transform()->position(), camera.transform()->forward());
  out.items.push_back({b.mesh.get(), b.material.get(), Matrix4x4(1), b.queue, depth, false, firstRange, rangeCount});
}
}  // namespace

void RenderService::DrawCamera(Camera& camera, bool updateVisibility) {
  list_.Clear();
  auto& grid = CullingGrid::Get();
  const Frustum frustum = camera.CalculateFrustumPlanes();
  const CullingGrid::Reach reach = ReachOf(camera);
  // Layers the camera cannot see are passed over before their bounds are read.
  grid.Query(frustum, camera.cullingMask, reach, [&](Renderer* r, const Bounds&) {
    if (updateVisibility) grid.MarkVisible(r);
    r->Collect(camera, list_);
  });
  StaticBatching::Get().Query(frustum, camera.cullingMask, reach, list_,
                              [&](StaticBatching::Batch& b, int first, int count) {
                                if (updateVisibility) b.visible = true;
                                AddBatch(camera, b, first, count, list_);
                              });
  list_.Sort();
  building_.drawItems += static_cast<int>(list_.items.size());
  ++building_.cameras;
  if (!device_) {
    // Effects are asked headless too, so what they keep time by runs the same.
    // By index: an effect may switch itself off while asked.
    const auto& effects = PostEffect::All();
    for (size_t i = 0; i < effects.size(); ++i)
      if (effects[i]->gameObject() == camera.gameObject())
        effects[i]->OnRenderImage(camera.pixelWidth(), camera.pixelHeight());
    return;
  }
  auto& gl = device_->impl().renderer;
  DrawShadows(camera);
  const Texture* target = camera.targetTexture.get();
  device_->BindTarget(target);
  gl.BeginCamera(camera, camera.targetWidth(), camera.targetHeight());
  building_.drawCalls += gl.DrawItems(list_, camera);
  if (DebugDraw::enabled() && DebugDraw::lineCount() > 0 && !target)
    building_.drawCalls += gl.DrawLines(DebugDraw::Build(), camera);
  const bool drawEffects = PostEffect::Supported();
  const auto& effects = PostEffect::All();
  for (size_t i = 0; i < effects.size(); ++i) {
    if (effects[i]->gameObject() != camera.gameObject()) continue;
    const Material* m = effects[i]->OnRenderImage(camera.pixelWidth(), camera.pixelHeight());
    if (!m || !drawEffects) continue;
    const int calls = gl.DrawPostEffect(*m, camera);
    building_.drawCalls += calls;
    building_.postEffects += calls;
  }
}

void RenderService::DrawShadows(const Camera& camera) {
  auto& gl = device_->impl().renderer;
  const ShadowPlan plan = PlanSunShadow(camera, Light::Sun(), QualitySettings::current());
  casters_.Clear();
  if (plan.active) {
    const Frustum sunView = FrustumFromMatrix(plan.viewProjection());
    CullingGrid::Get().Query(sunView, camera.cullingMask,
                             [&](Renderer* r, const Bounds&) { r->Collect(camera, casters_); });
    StaticBatching::Get().Query(sunView, camera.cullingMask, {}, casters_,
                                [&](const StaticBatching::Batch& b, int first, int count) {
                                  AddBatch(camera, b, first, count, casters_);
                                });
    // Only what is drawn solid casts; one mesh after another, so copies of a
    // mesh cast in one instanced draw.
    std::erase_if(casters_.items, [](const DrawItem& i) { return i.queue > RenderQueue::AlphaTest; });
    std::sort(casters_.items.begin(), casters_.items.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.mesh < b.mesh; });
    building_.shadowCasters += static_cast<int>(casters_.items.size());
  }
  building_.drawCalls += gl.DrawShadowMap(casters_, plan);
}

void RenderService::RenderCameraNow(Camera* camera) {
  if (!instance || !camera) return;
  // An on-demand render leaves the frame's own figures alone.
  const FrameStats saved = instance->building_;
  StaticBatching::Get().Refresh();
  CullingGrid::Get().Refresh();
  instance->DrawCamera(*camera, false);
  instance->building_ = saved;
}

void RenderService::RenderFrame() {
  Stopwatch watch;
  building_ = {};
  Advance();
  // Batches first: a build may hand a member back to the grid.
  StaticBatching::Get().Refresh();
  CullingGrid::Get().Refresh();
  CullingGrid::Get().ClearVisible();
  StaticBatching::Get().ClearVisible();
  Camera::allCameras(cameras_);
  for (Camera* c : cameras_)
    if (c->isActiveAndEnabled()) DrawCamera(*c, true);

  const auto& entries = Draw2D::BeginFrame();
  if (device_) {
    device_->BindTarget(nullptr);
    building_.uiDrawCalls = device_->impl().renderer.Draw2D(entries, device_->width(), device_->height(), Camera::main());
    building_.drawCalls += building_.uiDrawCalls;
  }
  Draw2D::EndFrame();
  if (!device_) building_.uiDrawCalls = Draw2D::lastFrameDrawCalls();

  // Overlays (the immediate-mode GUI) draw onto the frame; headless they still run.
  running_.clear();
  for (auto& [id, o] : overlays_) running_.push_back(o);
  for (auto& o : running_)
    if (*o) (*o)();
  running_.clear();
  DebugDraw::EndFrame(Time::unscaledTime());

  if (device_) {
    device_->impl().BlitToWindow(device_->width(), device_->height());
    device_->Present();
    Pace();
  }
  building_.frameMilliseconds = watch.ElapsedMilliseconds();
  stats_ = building_;
}

void RenderService::Pace() {
  // Vsync paces the frame by itself; otherwise hold to the target rate.
  if (targetFps_ <= 0 || QualitySettings::current().vSyncCount > 0) return;
  const double period = 1.0 / targetFps_;
  const double now = Time::realtimeSinceStartup();
  const double wait = lastPresent_ + period - now;
  if (wait > 0 && wait < period) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  lastPresent_ = Time::realtimeSinceStartup();
}

bool RenderService::Capture(int superSize, std::vector<std::uint8_t>& rgba, int& width, int& height) {
  if (!device_) return false;
  auto& impl = device_->impl();
  if (superSize <= 1) {
    rgba = device_->ReadPixels(width, height);
  } else {
    // Draw the cameras again into a larger frame target, read it, and restore.
    const int w = device_->width() * superSize, h = device_->height() * superSize;
    auto big = Texture::CreateRenderTarget(w, h, "Capture");
    std::vector<Camera*> cams = Camera::allCameras();
    for (Camera* c : cams) {
      if (!c->isActiveAndEnabled() || c->targetTexture) continue;
      c->targetTexture = big;
      DrawCamera(*c, false);
      c->targetTexture.reset();
    }
    device_->BindTarget(big.get());
    rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, impl.frameFbo);
    width = w;
    height = h;
  }
  // A capture is opaque whatever blending left in the alpha channel.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return !rgba.empty();
}

}  // namespace engine::render

ENGINE_SERVICE("render", 900, [](engine::Runtime& rt) {
  return std::make_unique<engine::render::RenderService>(rt.options());
});
