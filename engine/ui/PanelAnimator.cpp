/*
 * Moves one openness value toward 1 or 0 each frame, depending on the "Open" flag, and shows it as
 * the CanvasGroup's alpha and the transform's scale. SetBool just records the flag; Update does
 * the motion and Apply the writing, so a change is seen from the next Update on.
 */
#include "engine/ui/PanelAnimator.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"

namespace engine::ui {

void PanelAnimator::SetBool(const std::string& name, bool value) {
  if (!isInitialized()) {
    log::Warning("Animator of \"{}\" is not initialised; \"{}\" not set", this->name(), name);
    return;
  }
  bools_[name] = value;
}

bool PanelAnimator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void PanelAnimator::Awake() {
  if (!GetComponent<CanvasGroup>()) gameObject()->AddComponent<CanvasGroup>();
  Apply();
}

void PanelAnimator::Update() {
  const float target = GetBool("Open") ? 1.f : 0.f;
  // A full run takes duration seconds: at 0.15, a frame of 0.03 s moves openness by 0.2. A
  // duration of zero or less finishes in one frame.
  const float step = duration > 0 ? Time::unscaledDeltaTime() / duration : 1.f;
  if (openness_ < target)
    openness_ = std::min(target, openness_ + step);
  else if (openness_ > target)
    openness_ = std::max(target, openness_ - step);
  Apply();
}

void PanelAnimator::Apply() {
  if (auto* g = GetComponent<CanvasGroup>()) {
    g->alpha = openness_;
    // A closing panel no longer takes taps.
    g->blocksRaycasts = GetBool("Open");
  }
  // Linear between closedScale and 1: 0.9 at openness 0.5 gives 0.95.
  const float s = closedScale + (1 - closedScale) * openness_;
  transform()->SetLocalScale({s, s, 1});
}

ENGINE_REFLECT_AS(PanelAnimator, Behaviour, "PanelAnimator") {
  t.Field("duration", &PanelAnimator::duration);
  t.Field("closedScale", &PanelAnimator::closedScale);
  t.Method("Open", &PanelAnimator::Open);
  t.Method("Close", &PanelAnimator::Close);
}

}  // namespace engine::ui
