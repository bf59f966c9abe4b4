#pragma once
// The rectangle of a UI element inside its parent's rectangle: anchors (fractions
// of the parent's rect), a pivot (a fraction of its own rect), the size beyond
// the anchors (sizeDelta) and the pivot's offset from the anchors'
// reference point (anchoredPosition). Local scale and the rotation about the
// screen normal come from the object's transform.
//
// Layout writes the pivot's place into the transform's local position each pass,
// so transform positions of UI elements are screen pixels (bottom-left origin)
// for screen-space canvases; writing the transform's position moves the
// element (the anchored position follows at the next pass).
#include <vector>

#include "engine/object/Component.h"
#include "engine/ui/Rect.h"

namespace engine::ui {

class AspectRatioFitter;
class Canvas;
class CanvasGroup;
class ContentSizeFitter;
class Graphic;
class LayoutElement;
class LayoutGroup;
class Mask;

// The UI components of one object, found once and kept until its components change.
struct UiParts {
  std::vector<Graphic*> graphics;
  CanvasGroup* group = nullptr;
  Mask* mask = nullptr;
  LayoutGroup* layout = nullptr;
  LayoutElement* element = nullptr;
  Canvas* canvas = nullptr;
  AspectRatioFitter* fitter = nullptr;
  ContentSizeFitter* sizeFitter = nullptr;
};

enum class Edge { Left, Right, Top, Bottom };

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};
  Vector2 pivot{0.5f, 0.5f};

  // The rect in its own space, relative to the pivot (from the current values
  // of this element and its parents).
  Rect rect() const;
  RectTransform* parentRect() const;
  // The pivot's place in the parent's space (relative to the parent's pivot).
  Vector2 localPositionInParent() const;

  Vector2 offsetMin() const;  // lower-left corner relative to the lower-left anchor
  Vector2 offsetMax() const;  // upper-right corner relative to the upper-right anchor
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
  // Stretches over the whole parent.
  void Stretch();
  // Moves the element to an anchored position at once: its transform follows
  // now, and a write to the transform since the last layout pass is dropped
  // (on-screen sticks put their knobs back this way after dragging them).
  void SetAnchoredPosition(Vector2 position);

  // Re-parenting: keep the layout values (false), or keep the place on the
  // screen (true; the anchored position is recomputed).
  void SetParent(Transform* parent, bool worldPositionStays);

  // Screen space, as of the last layout pass (Canvas::ForceUpdateCanvases).
  // Corners counter-clockwise from the bottom-left.
  void GetWorldCorners(Vector3 corners[4]) const;
  Vector2 LocalToScreen(Vector2 local) const;
  Vector2 ScreenToLocal(Vector2 screen) const;
  bool ContainsScreenPoint(Vector2 screen) const;
  // The axis-aligned bounds of the element on the screen.
  Rect screenRect() const;
  // The pivot's screen position.
  Vector2 screenPosition() const { return LocalToScreen({0, 0}); }
  const glm::mat3& localToScreen() const { return toScreen_; }

  // The layout pass's side: places this element in its parent's rect (or, for
  // a root, at its transform) and returns its screen matrix.
  const glm::mat3& UpdatePlacement(const Rect* parentRect, const glm::mat3& parentToScreen);
  // A root placed by its canvas: its rect from its size, at the given matrix.
  void PlaceAsRoot(const glm::mat3& toScreen);
  Rect cachedRect() const { return rect_; }
  const UiParts& parts();

 private:
  Rect rect_;
  glm::mat3 toScreen_{1.f}, fromScreen_{1.f};
  Vector2 written_{0, 0};
  bool synced_ = false;
  // What the screen matrix was last made from.
  bool placed_ = false;
  Vector2 placedAt_{0, 0};
  Quaternion placedRotation_{1, 0, 0, 0};
  Vector3 placedScale_{1, 1, 1};
  glm::mat3 placedIn_{1.f};
  UiParts parts_;
  std::vector<const Component*> partsOf_;
};

// The 2D rotation (radians, counter-clockwise) of a transform about the screen normal.
float ScreenAngle(const Transform* t);

}  // namespace engine::ui
