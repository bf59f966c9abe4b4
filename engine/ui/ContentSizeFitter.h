#pragma once
// Sizes its element to what its content asks for along each axis: the layout
// group's (or the graphic's) minimum or preferred size. A scroll list's content
// with a vertical layout group and a preferred-height fitter grows with its
// rows, so the scroll view knows how far it can scroll.
#include "engine/object/Behaviour.h"
#include "engine/ui/Rect.h"

namespace engine::ui {

class RectTransform;

enum class FitMode { Unconstrained, MinSize, PreferredSize };

class ContentSizeFitter : public Behaviour {
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  // Called by the layout pass before the element is placed in its parent's rect.
  void Apply(RectTransform* self, const Rect& parentRect);
};

}  // namespace engine::ui
