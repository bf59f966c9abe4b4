#pragma once
// The immediate-mode GUI's part in the frame: after the UI canvases it starts a
// GUI frame, runs every behaviour's OnGUI hook and the GUI callbacks, draws the
// frame-time overlay (top-right), and (with a window) draws the result.
#include <functional>
#include <utility>
#include <vector>

#include "engine/runtime/Runtime.h"

namespace engine::gui {

class GuiService : public Service {
 public:
  GuiService();
  ~GuiService() override;
  static GuiService* Instance();

  bool inFrame() const { return inFrame_; }
  bool hasWindow() const { return windowed_; }
  // A developer aid: off until a scene asks for it.
  bool showFrameTime = false;

  int AddCallback(std::function<void()> callback);
  void RemoveCallback(int id);
  // One GUI frame; the render pass calls it after the 2D pass.
  void Frame();

 private:
  void FeedHeadlessInput();
  bool windowed_ = false;
  bool inFrame_ = false;
  int overlayId_ = 0, eventListener_ = 0;
  std::vector<std::pair<int, std::function<void()>>> callbacks_;
  int nextCallback_ = 1;
};

}  // namespace engine::gui
