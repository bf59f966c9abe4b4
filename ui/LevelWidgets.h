#pragma once
// Small widgets of the level screens: the stars of a win panel, a strip that
// scrolls to and fro by itself, and a tap that restarts the current scene.
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {
class ScrollRect;
}

class WinnerStarsController : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::SceneObject>> Stars;

  void Awake() override;
  // The first starsCount stars show (at most all of them).
  void SetStarts(int starsCount);
};

class MyScrollerView : public engine::Behaviour {
 public:
  engine::Ref<engine::ui::ScrollRect> rect;
  float timer = 0;
  bool IsReserve = true;
  float speed = 0.2f;

  void Update() override;
};

class LevelReset : public engine::Behaviour, public engine::ui::IPointerClickHandler {
 public:
  void OnPointerClick(engine::ui::PointerEventData&) override;
};
