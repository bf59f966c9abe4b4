#include "engine/object/SceneObject.h"
#include "engine/render/Draw2D.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {
namespace {

// The UI's part in the frame: pointer events right after the input is read,
// and layout and batches right before the 2D pass.
class UIService : public Service {
 public:
  UIService() {
    EventSystem::Reset();
    listener_ = render::Draw2D::AddPrepareListener([] {
      Canvas::ForceUpdateCanvases();
      Canvas::BuildBatches();
      for (Canvas* c : Canvas::SortedBatchCanvases()) {
        if (c->batch().empty()) continue;
        if (c->isScreenSpace())
          render::Draw2D::Submit(&c->batch(), c->sortingOrder);
        else
          render::Draw2D::SubmitWorld(&c->batch(), c->rootCanvas()->transform()->localToWorldMatrix(), c->sortingOrder);
      }
    });
  }
  ~UIService() override {
    render::Draw2D::RemovePrepareListener(listener_);
    EventSystem::Reset();
  }
  void OnPhase(Phase p) override {
    if (p == Phase::Input) EventSystem::current().Process();
  }

 private:
  int listener_ = 0;
};

}  // namespace

ENGINE_SERVICE("ui", 20, [](Runtime&) { return std::make_unique<UIService>(); });

}  // namespace engine::ui
