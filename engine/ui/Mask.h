#pragma once
// Clips the drawing and the hit-testing of everything below it to its rect.
// The mask's own graphic is drawn only when showMaskGraphic is on (it still
// catches pointers either way). Rotated masks clip to their screen bounds.
#include "engine/object/Behaviour.h"

namespace engine::ui {

class Mask : public Behaviour {
 public:
  bool showMaskGraphic = true;
};

// The same clip without a graphic of its own.
class RectMask2D : public Mask {
 public:
  RectMask2D() { showMaskGraphic = false; }
};

}  // namespace engine::ui
