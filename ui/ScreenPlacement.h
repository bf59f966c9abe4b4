#pragma once
// Puts a HUD element's pivot on a screen point, whatever its anchors, using the
// parent's rectangle of the last layout.
#include "engine/math/Types.h"
#include "engine/ui/RectTransform.h"

namespace Game::UI {

inline void PlaceAtScreenPoint(engine::ui::RectTransform& rt, const engine::Vector2& screen) {
  engine::ui::RectTransform* parent = rt.parentRect();
  if (!parent) return;
  const engine::ui::Rect p = parent->cachedRect();
  const engine::Vector2 aMin = p.min() + p.size() * rt.anchorMin;
  const engine::Vector2 aMax = p.min() + p.size() * rt.anchorMax;
  const engine::Vector2 pivotNow = aMin + (aMax - aMin) * rt.pivot + rt.anchoredPosition;
  rt.anchoredPosition += parent->ScreenToLocal(screen) - pivotNow;
}

}  // namespace Game::UI
