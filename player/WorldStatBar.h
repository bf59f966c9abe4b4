#pragma once
// A gauge floating in the world over its owner, facing the camera: hidden when
// empty or full, otherwise a front sprite scaled to the share and "73/100".
#include <vector>

#include "engine/object/Object.h"
#include "player/CharacterStat.h"

namespace engine {
class Transform;
namespace ui {
class Text;
}
}  // namespace engine

class WorldStatBar : public CharacterStatDisplay {
 public:
  static constexpr const char* ofHundredString = "/100";

  engine::Ref<engine::SceneObject> CamTrf;          // the camera the bar faces
  engine::Ref<engine::SceneObject> SpriteFrontTrf;  // the filled part, scaled along x
  engine::Ref<engine::ui::Text> TextMesh;
  float percentage = 0;
  std::vector<engine::Ref<engine::SceneObject>> Children;
  bool isSetActive = true;

  void Start() override;
  void UpdateDisplayValue() override;
  void OnChanged(float) override {}
  // Shows or hides every object of Children, only when the state changes.
  void SetStatBarActive(bool on);
};
