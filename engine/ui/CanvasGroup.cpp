/*
 * Folds canvas groups into one alpha, interactable and raycast state, and turns a screen size or
 * dpi into a canvas scale. Combine takes one object on the way down, starting from its parent's
 * state, while Of climbs from an object that has no inherited state at hand. Both pass over
 * disabled groups.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"

namespace engine::ui {

CanvasGroup::State CanvasGroup::Combine(const SceneObject* o, State s) {
  for (auto& c : o->components()) {
    auto* g = dynamic_cast<CanvasGroup*>(c.get());
    if (!g || !g->isActiveAndEnabled()) continue;
    // Reset before the group's own values go in: an inherited alpha of 0.5 and an own alpha of 0.8
    // give 0.8, not 0.4.
    if (g->ignoreParentGroups) s = State{};
    s.alpha *= g->alpha;
    s.interactable = s.interactable && g->interactable;
    s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
  }
  return s;
}

CanvasGroup::State CanvasGroup::Of(const SceneObject* o) {
  // Upward: the product and the conjunctions do not depend on the order; a group
  // that ignores its parents ends the walk.
  State s;
  for (const Transform* t = o->transform(); t; t = t->parent()) {
    bool stop = false;
    for (auto& c : t->gameObject()->components()) {
      auto* g = dynamic_cast<CanvasGroup*>(c.get());
      if (!g || !g->isActiveAndEnabled()) continue;
      s.alpha *= g->alpha;
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
      // Acted on only after this object's groups are all folded in, so the ignoring group itself
      // counts and just its ancestors are left out.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) break;
  }
  return s;
}

float CanvasScaler::ComputeScale(float w, float h, float dpi) const {
  switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
      return scaleFactor > 0 ? scaleFactor : 1;
    case ScaleMode::ConstantPhysicalSize:
      // A 192 dpi screen with a layout made for 96 scales by 2.
      return dpi > 0 && physicalUnitDpi > 0 ? dpi / physicalUnitDpi : 1;
    case ScaleMode::ScaleWithScreenSize:
      break;
  }
  // Keeps the divisions and logarithms below away from zero and negative sizes.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1;
  const float sx = w / referenceResolution.x, sy = h / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
      // A 960x1080 screen against 1920x1080 gives sx 0.5 and sy 1. Expand takes 0.5, so the whole
      // reference area fits; Shrink takes 1, so the canvas is only 960 units wide.
      return std::min(sx, sy);
    case ScreenMatchMode::Shrink:
      return std::max(sx, sy);
    case ScreenMatchMode::MatchWidthOrHeight: {
      // Interpolated in log space so that halving one side and doubling the
      // other balance out at a match of 0.5.
      const float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
      // With sx 0.5, sy 2 and m 0.5 the logs -1 and 1 cancel to a scale of 1; a linear blend would
      // give 1.25.
      return std::exp2(std::log2(sx) * (1 - m) + std::log2(sy) * m);
    }
  }
  return 1;
}

ENGINE_ENUM(ScaleMode, {"ConstantPixelSize", ScaleMode::ConstantPixelSize},
            {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize},
            {"ConstantPhysicalSize", ScaleMode::ConstantPhysicalSize});
ENGINE_ENUM(ScreenMatchMode, {"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
            {"Expand", ScreenMatchMode::Expand}, {"Shrink", ScreenMatchMode::Shrink});

ENGINE_REFLECT_AS(CanvasGroup, Behaviour, "CanvasGroup") {
  t.Field("alpha", &CanvasGroup::alpha);
  t.Field("interactable", &CanvasGroup::interactable);
  t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

ENGINE_REFLECT_AS(CanvasScaler, Behaviour, "CanvasScaler") {
  t.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
  t.Field("referenceResolution", &CanvasScaler::referenceResolution);
  t.Field("screenMatchMode", &CanvasScaler::screenMatchMode);
  t.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  t.Field("scaleFactor", &CanvasScaler::scaleFactor);
  t.Field("physicalUnitDpi", &CanvasScaler::physicalUnitDpi);
}

}  // namespace engine::ui
