#pragma once
// A developer key (F9) that puts the HUD's map-side pieces on show at once: it
// grants some experience (the message log's coloured line tells it, and enough
// presses level the hero up), and it puts the objective's screen mark on a point
// beside the camera, so it rides the inner frame.
#include "engine/input/KeyCode.h"
#include "engine/object/Behaviour.h"
#include "engine/object/SceneObject.h"

namespace devtools {

class HudShowcase : public engine::Behaviour {
 public:
  engine::KeyCode Key = engine::KeyCode::F9;
  int Experience = 50;
  // Where the mark's target goes, in the camera's right / up / forward metres.
  engine::Vector3 MarkOffset{60, -8, 10};

  void Update() override;
  void Show();

 private:
  engine::Ref<engine::SceneObject> markTarget_;
};

}  // namespace devtools
