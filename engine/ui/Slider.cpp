/*
 * Turns pointer positions and assigned numbers into a value within a range, and draws that value
 * by moving the anchors of a fill and a handle. Script and drag changes go through Set(), which
 * clamps, rounds, redraws and then notifies. Drags arrive as a 0..1 fraction along the track, and
 * UpdateVisuals() maps the value back to such a fraction.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/object/SceneObject.h"

namespace engine::ui {
namespace {
// The result indexes a Vector2: 0 for x, 1 for y.
int AxisOf(SliderDirection d) { return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft ? 0 : 1; }
bool Reversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }
}  // namespace

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

// An empty range gives 0 instead of dividing by zero. A range with minValue above maxValue works
// too: from 10 to 0, the value 7.5 gives -2.5 / -10 = 0.25.
float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float v) { SetValue(minValue + (maxValue - minValue) * std::clamp(v, 0.f, 1.f)); }

void Slider::Set(float v, bool notify) {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  const bool changed = v != value_;
  value_ = v;
  // Redrawn even when the value is the same, since the range or direction may have changed.
  // Listeners run last, so they see the new value and visuals.
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(v);
}

void Slider::SetFillColor(const Color& c) {
  if (RectTransform* f = fillRect.Get())
    if (auto* g = f->GetComponent<Graphic>()) g->color = c;
}

Color Slider::fillColor() const {
  if (RectTransform* f = fillRect.Get())
    if (auto* g = f->GetComponent<Graphic>()) return g->color;
  return Color::Clear();
}

// With nv = 0.25 and RightToLeft, the fill spans anchors 0.75 to 1 and the handle sits at 0.75. A
// Filled image keeps the full area and is cut by fillAmount instead.
void Slider::UpdateVisuals() {
  const int a = AxisOf(direction);
  const bool rev = Reversed(direction);
  const float nv = normalizedValue();
  if (RectTransform* f = fillRect.Get()) {
    Vector2 mn{0, 0}, mx{1, 1};
    auto* image = f->GetComponent<Image>();
    if (image && image->type == ImageType::Filled) {
      image->fillAmount = nv;
    } else {
      mn[a] = rev ? 1 - nv : 0;
      mx[a] = rev ? 1 : nv;
    }
    f->anchorMin = mn;
    f->anchorMax = mx;
  }
  if (RectTransform* h = handleRect.Get()) {
    Vector2 mn{0, 0}, mx{1, 1};
    mn[a] = mx[a] = rev ? 1 - nv : nv;
    h->anchorMin = mn;
    h->anchorMax = mx;
  }
}

void Slider::UpdateDrag(const PointerEventData& d) {
  // Anchors are fractions of the parent's rect, so the pointer is measured against that same rect
  // to keep the handle under it.
  RectTransform* area = handleRect ? handleRect->parentRect() : (fillRect ? fillRect->parentRect() : nullptr);
  if (!area) area = GetComponent<RectTransform>();
  if (!area) return;
  const int a = AxisOf(direction);
  const Rect r = area->cachedRect();
  if (r.size()[a] <= 0) return;
  // On a track 200 wide, a pointer 50 from the left gives 0.25, or 0.75 when the direction is
  // reversed.
  const float t = std::clamp((area->ScreenToLocal(d.position)[a] - r.min()[a]) / r.size()[a], 0.f, 1.f);
  SetNormalizedValue(Reversed(direction) ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& d) {
  Selectable::OnPointerDown(d);
  if (d.button == PointerButton::Left && IsInteractable()) UpdateDrag(d);
}

void Slider::OnDrag(PointerEventData& d) {
  if (d.button == PointerButton::Left && isActiveAndEnabled() && IsInteractable()) UpdateDrag(d);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  // The loaded value is written straight to value_, so it is clamped and rounded here, without
  // notifying listeners.
  Set(value_, false);
}

ENGINE_ENUM(SliderDirection, {"LeftToRight", SliderDirection::LeftToRight},
            {"RightToLeft", SliderDirection::RightToLeft}, {"BottomToTop", SliderDirection::BottomToTop},
            {"TopToBottom", SliderDirection::TopToBottom});

ENGINE_REFLECT_AS(Slider, Selectable, "Slider") {
  t.Field("fillRect", &Slider::fillRect);
  t.Field("handleRect", &Slider::handleRect);
  t.Field("direction", &Slider::direction);
  t.Field("minValue", &Slider::minValue);
  t.Field("maxValue", &Slider::maxValue);
  t.Field("wholeNumbers", &Slider::wholeNumbers);
  t.Field("value", &Slider::value_);
  t.Field("onValueChanged", &Slider::onValueChanged);
  t.Method("SetValue", &Slider::SetValue);
}

}  // namespace engine::ui
