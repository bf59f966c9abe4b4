#pragma once
// How a screen-space canvas scales with the screen: constant pixels, or scaled
// against a reference resolution (matching width or height, expanding or
// shrinking), or constant physical size.
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"

namespace engine::ui {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class CanvasScaler : public Behaviour {
 public:
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1920, 1080};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;  // 0 width, 1 height
  float scaleFactor = 1;         // ConstantPixelSize
  float physicalUnitDpi = 96;    // ConstantPhysicalSize: the dots per inch the layout is made for

  float ComputeScale(float screenWidth, float screenHeight, float dpi) const;
};

}  // namespace engine::ui
