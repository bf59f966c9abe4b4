#pragma once
// The render facility's part in the frame. At the render phase: particles and
// trails advance, then every enabled camera (by depth) collects what it sees,
// then the 2D pass (UI canvases), then the overlays (the immediate-mode GUI).
// Headless the same passes run without drawing, so visibility, draw counts and
// 2D batches are the same; with a window the device draws them and presents.
#include "engine/render/Device.h"
#include "engine/render/DrawList.h"
#include "engine/runtime/Runtime.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Camera;
}

namespace engine::render {

struct FrameStats {
  int cameras = 0;       // cameras drawn
  int drawItems = 0;     // mesh draws collected over all cameras
  int drawCalls = 0;     // GL draw calls issued (0 headless)
  int shadowCasters = 0;         // mesh draws into the sun's shadow map (0 headless)
  int postEffects = 0;           // images drawn through an effect (0 headless)
  int uiDrawCalls = 0;   // calls of the 2D pass (also counted headless)
  double frameMilliseconds = 0;  // time of the last whole frame, wall clock
};

class RenderService : public Service {
 public:
  // Opens a window unless the runtime is headless or no display exists.
  explicit RenderService(const RuntimeOptions& options);
  ~RenderService() override;
  void OnPhase(Phase phase) override;

  static RenderService* Instance();
  Device* device() const { return device_.get(); }
  bool hasWindow() const { return device_ != nullptr; }

  // Draws a camera at once (Camera::Render): into its target, with the last
  // frame's settings. Headless it only collects.
  static void RenderCameraNow(Camera* camera);

  // Overlays draw after the 2D pass, in the order added (the immediate-mode GUI).
  using Overlay = std::function<void()>;
  int AddOverlay(Overlay overlay);
  void RemoveOverlay(int id);

  const FrameStats& lastFrame() const { return stats_; }
  // The frame as drawn, at superSize times the window's size (see CaptureScreen).
  bool Capture(int superSize, std::vector<std::uint8_t>& rgba, int& width, int& height);

  // Target frames per second when vsync is off (0: as fast as it goes).
  void SetTargetFrameRate(int fps) { targetFps_ = fps; }
  int targetFrameRate() const { return targetFps_; }

  // The whole render pass; the runtime calls it at Phase::Render.
  void RenderFrame();

 private:
  void Advance();
  void DrawCamera(Camera& camera, bool updateVisibility);
  void DrawShadows(const Camera& camera);
  void Pace();
  std::unique_ptr<Device> device_;
  DrawList list_;
  std::vector<Camera*> cameras_;  // the frame's cameras in drawing order, kept between frames
  DrawList casters_;  // what casts into the sun's shadow map for the camera being drawn
  FrameStats stats_, building_;
  // Shared, so the frame's snapshot (an overlay may add or remove overlays) copies no closures.
  std::vector<std::pair<int, std::shared_ptr<Overlay>>> overlays_;
  std::vector<std::shared_ptr<Overlay>> running_;
  int nextOverlay_ = 1;
  int targetFps_ = 0;
  int eventListener_ = 0;
  double lastPresent_ = 0;
};

}  // namespace engine::render
