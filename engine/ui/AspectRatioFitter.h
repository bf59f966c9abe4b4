#pragma once
// Keeps an element at a width-to-height ratio: one side follows the other, or
// the element fits inside / covers its parent.
#include "engine/object/Behaviour.h"
#include "engine/ui/Rect.h"

namespace engine::ui {

enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

class AspectRatioFitter : public Behaviour {
 public:
  AspectMode aspectMode = AspectMode::None;
  float aspectRatio = 1;  // width / height

  // Called by the layout pass before the element is placed in its parent's rect.
  void Apply(const Rect& parentRect);
};

}  // namespace engine::ui
