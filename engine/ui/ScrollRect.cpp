/*
 * Scrolls by changing the content's anchoredPosition, whether the move comes from a drag, the
 * wheel or SetNormalizedPosition. Overshoot is the shared measure of how far the content lies past
 * its limits: Clamped subtracts it and Elastic softens it. LateUpdate then runs the spring and the
 * inertia while no drag is on, measures the velocity while one is, and reports a changed position.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

namespace engine::ui {
namespace {
// Pulling past an edge moves the content less and less.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  // Starts at about 0.55 of the pull and never reaches viewSize: in a view of 100, a pull of 100
  // gives about 35.5.
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.f : 1.f);
}
}  // namespace

RectTransform* ScrollRect::view() const {
  if (RectTransform* v = viewport.Get()) return v;
  return GetComponent<RectTransform>();
}

Rect ScrollRect::ContentBounds() const {
  RectTransform* c = content.Get();
  if (!c) return {};
  const Rect r = c->rect();
  const Vector2 at = c->localPositionInParent();
  const Vector3 s = c->transform()->localScale();
  // Scaled about the pivot, in the space of the content's parent. Overshoot compares this with the
  // view's own rect, so the two agree when the content sits directly under the view. Rotation is
  // not taken into account.
  return {at.x + r.x * s.x, at.y + r.y * s.y, r.width * s.x, r.height * s.y};
}

Vector2 ScrollRect::Overshoot(Vector2 delta) const {
  const RectTransform* v = view();
  if (!v || !content) return {0, 0};
  const Rect vr = v->rect();
  Rect cb = ContentBounds();
  // Tries the move on a copy, so a caller can test a delta before applying it.
  cb.x += delta.x;
  cb.y += delta.y;
  Vector2 o{0, 0};
  for (int a = 0; a < 2; ++a) {
    const float vmin = vr.min()[a], vmax = vr.max()[a];
    float cmin = cb.min()[a], cmax = cb.max()[a];
    // Content smaller than the view stays at the view's start (top for y).
    if (cb.size()[a] < vr.size()[a]) {
      // In a view from 0 to 200, content 50 high belongs at 150; lying at 100, it overshoots by
      // -50.
      const float target = a == 1 ? vmax - cb.size()[a] : vmin;
      o[a] = cmin - target;
      continue;
    }
    // Content at least as large as the view cannot leave a gap at both ends, so one test excludes
    // the other. The result is signed so that subtracting it closes the gap.
    if (cmin > vmin)
      o[a] = cmin - vmin;
    else if (cmax < vmax)
      o[a] = cmax - vmax;
  }
  return o;
}

void ScrollRect::MoveContent(Vector2 delta) {
  if (RectTransform* c = content.Get()) c->anchoredPosition += delta;
}

Vector2 ScrollRect::normalizedPosition() const {
  const RectTransform* v = view();
  if (!v || !content) return {0, 0};
  const Rect vr = v->rect(), cb = ContentBounds();
  Vector2 n{0, 0};
  for (int a = 0; a < 2; ++a) {
    // The part that does not fit is the scrolling range. Content of 300 in a view of 100 hides
    // 200; with its lower end 50 below the view's, the position is 0.25. For y, 1 is therefore the
    // top.
    const float hidden = cb.size()[a] - vr.size()[a];
    if (hidden <= 0)
      n[a] = vr.min()[a] > cb.min()[a] ? 1.f : 0.f;
    else
      n[a] = (vr.min()[a] - cb.min()[a]) / hidden;
  }
  return n;
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
  const RectTransform* v = view();
  if (!v || !content) return;
  const Rect vr = v->rect(), cb = ContentBounds();
  Vector2 delta{0, 0};
  for (int a = 0; a < 2; ++a) {
    const float hidden = cb.size()[a] - vr.size()[a];
    // The reverse of normalizedPosition: 0.25 of a hidden 200 puts the content's lower end 50
    // below the view's.
    const float wantMin = vr.min()[a] - p[a] * std::max(hidden, 0.f);
    delta[a] = wantMin - cb.min()[a];
  }
  MoveContent(delta);
  // Leftover inertia would carry the content away from the position just set.
  velocity_ = {0, 0};
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }

void ScrollRect::OnBeginDrag(PointerEventData& d) {
  if (d.button != PointerButton::Left || !isActiveAndEnabled() || !content) return;
  // From where the finger went down, so the content stays under it once the drag threshold is passed.
  pointerStart_ = view()->ScreenToLocal(d.pressPosition);
  contentStart_ = content->anchoredPosition;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& d) {
  if (!dragging_ || d.button != PointerButton::Left || !content) return;
  // Measured from the press rather than summed per event, so after a pull past the edge the
  // content meets the finger again on the way back.
  const Vector2 offset = view()->ScreenToLocal(d.position) - pointerStart_;
  Vector2 target = contentStart_ + offset;
  // A locked axis aims at where it already is, which makes its delta zero.
  if (!horizontal) target.x = content->anchoredPosition.x;
  if (!vertical) target.y = content->anchoredPosition.y;
  const Vector2 delta = target - content->anchoredPosition;
  Vector2 over = Overshoot(delta);
  if (movementType == MovementType::Clamped) {
    target -= over;
  } else if (movementType == MovementType::Elastic) {
    const Rect vr = view()->rect();
    for (int a = 0; a < 2; ++a)
      if (over[a] != 0) target[a] -= over[a] - RubberDelta(over[a], vr.size()[a]);
  }
  content->anchoredPosition = target;
}

void ScrollRect::OnEndDrag(PointerEventData& d) {
  if (d.button == PointerButton::Left) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& d) {
  if (!isActiveAndEnabled() || !content) return;
  Vector2 delta = d.delta * scrollSensitivity;
  // The wheel scrolls a view that moves only sideways sideways.
  if (!vertical && horizontal && delta.x == 0) delta.x = delta.y;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  // Scrolling up moves the content down under the view.
  delta.y = -delta.y;
  MoveContent(delta);
  // Overshoot is read after the move, so this brings the content back exactly to the limit.
  if (movementType == MovementType::Clamped) MoveContent(-Overshoot());
}

void ScrollRect::LateUpdate() {
  if (!content) return;
  const float dt = Time::unscaledDeltaTime();
  const Vector2 pos = content->anchoredPosition;
  if (!dragging_ && dt > 0) {
    const Vector2 over = Overshoot();
    Vector2 move{0, 0};
    for (int a = 0; a < 2; ++a) {
      if (movementType == MovementType::Elastic && over[a] != 0) {
        // Removes a share of the overshoot each frame: elasticity 0.1 and a frame of 0.02 s take a
        // fifth. The cap at 1 stops it from swinging past the edge, and the floor avoids dividing
        // by zero.
        move[a] = -over[a] * std::min(1.f, dt / std::max(elasticity, 1e-4f));
        velocity_[a] = 0;
      } else if (inertia) {
        // decelerationRate is the fraction of speed left after one second; raising it to dt gives
        // the same slowdown at any frame rate.
        velocity_[a] *= std::pow(decelerationRate, dt);
        if (std::fabs(velocity_[a]) < 1) velocity_[a] = 0;
        move[a] = velocity_[a] * dt;
      } else {
        velocity_[a] = 0;
      }
    }
    MoveContent(move);
    if (movementType == MovementType::Clamped) {
      const Vector2 o = Overshoot();
      MoveContent(-o);
      // Content stopped by an edge loses its speed on that axis, while the other axis glides on.
      for (int a = 0; a < 2; ++a)
        if (o[a] != 0) velocity_[a] = 0;
    }
  } else if (dragging_ && inertia && dt > 0) {
    const Vector2 v = (pos - prevPosition_) / dt;
    // Blended so that one uneven frame does not decide the throw: a frame of 0.02 s counts for
    // 0.2, and one of 0.1 s or more replaces the old value.
    velocity_ = velocity_ + (v - velocity_) * std::min(1.f, dt * 10);
  }
  // Taken after this frame's moves, so the next velocity covers just what happens from here on.
  prevPosition_ = content->anchoredPosition;
  const Vector2 n = normalizedPosition();
  if (n != lastNormalized_) {
    // (-1, -1) stands for no position seen yet: the first one is stored without an event.
    if (lastNormalized_ != Vector2(-1, -1)) onValueChanged.Invoke(n);
    lastNormalized_ = n;
  }
}

ENGINE_ENUM(MovementType, {"Unrestricted", MovementType::Unrestricted}, {"Elastic", MovementType::Elastic},
            {"Clamped", MovementType::Clamped});

ENGINE_REFLECT_AS(ScrollRect, Behaviour, "ScrollRect") {
  t.Field("content", &ScrollRect::content);
  t.Field("viewport", &ScrollRect::viewport);
  t.Field("horizontal", &ScrollRect::horizontal);
  t.Field("vertical", &ScrollRect::vertical);
  t.Field("movementType", &ScrollRect::movementType);
  t.Field("elasticity", &ScrollRect::elasticity);
  t.Field("inertia", &ScrollRect::inertia);
  t.Field("decelerationRate", &ScrollRect::decelerationRate);
  t.Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
  t.Field("onValueChanged", &ScrollRect::onValueChanged);
}

}  // namespace engine::ui
