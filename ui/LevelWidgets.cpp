/*
 * Three independent widgets: a star row set by count, a scroll strip driven by its own timer, and
 * a click that reloads the active scene.
 */
#include "ui/LevelWidgets.h"

#include <algorithm>

#include "engine/object/Scene.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/ScrollRect.h"

// Hides the stars until a count is set.
void WinnerStarsController::Awake() { SetStarts(0); }

void WinnerStarsController::SetStarts(int starsCount) {
  // Negative counts show none; 5 with three stars shows 3.
  const int shown = std::clamp(starsCount, 0, static_cast<int>(Stars.size()));
  for (size_t i = 0; i < Stars.size(); ++i)
    if (engine::SceneObject* star = Stars[i].Get()) star->SetActive(static_cast<int>(i) < shown);
}

// The timer is the scroll position, growing while IsReserve is true and shrinking otherwise. At
// speed 0.2 one crossing takes five seconds. The turn comes after an end is reached, so the
// position may overshoot by part of a step.
void MyScrollerView::Update() {
  const float step = engine::Time::deltaTime() * speed;
  if (IsReserve) {
    timer += step;
    if (timer >= 1) IsReserve = false;
  } else {
    timer -= step;
    if (timer <= 0) IsReserve = true;
  }
  if (engine::ui::ScrollRect* r = rect.Get()) r->SetHorizontalNormalizedPosition(timer);
}

void LevelReset::OnPointerClick(engine::ui::PointerEventData&) {
  if (engine::Scene* scene = engine::SceneManager::GetActiveScene()) engine::SceneManager::LoadSceneAsync(scene->name);
}

ENGINE_REFLECT(WinnerStarsController, engine::Behaviour) {
  t.Field("Stars", &WinnerStarsController::Stars);
  t.Method("SetStarts", &WinnerStarsController::SetStarts);
}

ENGINE_REFLECT(MyScrollerView, engine::Behaviour) {
  t.Field("rect", &MyScrollerView::rect);
  t.Field("timer", &MyScrollerView::timer);
  t.Field("IsReserve", &MyScrollerView::IsReserve);
  t.Field("speed", &MyScrollerView::speed);
}

ENGINE_REFLECT(LevelReset, engine::Behaviour) {}
