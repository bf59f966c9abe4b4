#pragma once
// Clips the drawing and the hit-testing of everything below it to its rect.
// The mask's own graphic is drawn only when showMaskGraphic is on (it still
// catches pointers either way). Rotated masks clip to their screen bounds.
// With useSpriteShape the drawing is cut to the opaque part of the mask's own
// graphic as well (a round minimap under a disc sprite), through the stencil:
// it costs two draw calls more, so plain rectangular scroll views leave it off.
#include "engine/object/Behaviour.h"

namespace engine::ui {

class Mask : public Behaviour {
 public:
  bool showMaskGraphic = true;
  bool useSpriteShape = false;
};

// The same clip without a graphic of its own.
class RectMask2D : public Mask {
 public:
  RectMask2D() { showMaskGraphic = false; }
};

}  // namespace engine::ui
