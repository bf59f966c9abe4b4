#pragma once
// The tooltip that describes an on-screen item: it opens beside its target,
// toward the screen centre, for a while of real time. It rides on the target
// while shown and is brought back under its home before the target can take it
// down with itself.
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/routine/Routine.h"

namespace engine {
class Transform;
}
namespace engine::ui {
class RectTransform;
class Text;
}  // namespace engine::ui

class UIDescriptor : public engine::Behaviour {
 public:
  engine::Ref<engine::ui::RectTransform> Container;
  engine::Ref<engine::ui::Text> DescriptionText;

  static UIDescriptor* Instance();

  void Awake() override;
  void OnDestroy() override;
  void OnDisable() override;

  void ShowInfo(engine::ui::RectTransform* target, const std::string& description, float showedTime);
  void HideInfo();
  // The target is going away or out of sight: the tooltip goes home first.
  void ReleaseTarget(const engine::Transform* target);

 private:
  engine::Routine HideAfter(float seconds);
  void GoHome();
  engine::RoutineHandle hide_;
  engine::Ref<engine::SceneObject> home_;
  engine::Ref<engine::SceneObject> target_;
};

// Put on a tooltip's target while it carries the tooltip: its disabling or
// destruction hands the tooltip back to its home.
class UIDescriptorTarget : public engine::Behaviour {
 public:
  void OnDisable() override;
  void OnDestroy() override;
};
