#pragma once
// A scroll view: its content moves inside the viewport under drags and the
// wheel, clamped or springing back at the edges, gliding on after a flick.
// Normalized positions are 0 at the left / bottom and 1 at the right / top.
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // this object's rect when not set
  bool horizontal = true, vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;  // seconds to spring back
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept per second
  float scrollSensitivity = 20;
  UIEvent<Vector2> onValueChanged;

  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float x);
  void SetVerticalNormalizedPosition(float y);
  Vector2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = {0, 0}; }

  void OnInitializePotentialDrag(PointerEventData&) override { velocity_ = {0, 0}; }
  void OnBeginDrag(PointerEventData& d) override;
  void OnDrag(PointerEventData& d) override;
  void OnEndDrag(PointerEventData& d) override;
  void OnScroll(PointerEventData& d) override;
  void LateUpdate() override;

 private:
  RectTransform* view() const;
  // Content bounds in the viewport's space, and the viewport's rect.
  Rect ContentBounds() const;
  // How far the content is past the edges it may not cross (0 when inside).
  Vector2 Overshoot(Vector2 delta = {0, 0}) const;
  void MoveContent(Vector2 delta);
  bool dragging_ = false;
  Vector2 pointerStart_{0, 0}, contentStart_{0, 0}, velocity_{0, 0}, prevPosition_{0, 0};
  Vector2 lastNormalized_{-1, -1};
};

}  // namespace engine::ui
