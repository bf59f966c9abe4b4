#pragma once
// The pulsing warning panel ("You are drowning."): shown with the first
// message until it is taken down.
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

class DangerIndicator : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> Panel;
  engine::Ref<engine::ui::Text> Text;
  float Duration = 1, MaxAlpha = 1, MinAlpha = 0;
  bool IsActive = false;
  engine::Ref<engine::ui::Image> panelImage;
  bool increase = true;

  // The registered indicator, else the first in the scene.
  static DangerIndicator* Instance();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void Activate(const std::string& message);
  void Deactivate();
};
