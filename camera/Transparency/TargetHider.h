#pragma once
// Hides the camera's target while the camera stands inside or right against
// his body (a wall at his back lets the collision bring it that close), so the
// view is never filled by him; he shows again once the camera has moved back.
//
// The body is the upright segment from the target's feet to BodyHeight above
// them. Only renderers this component switched off are switched on again.
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/render/Renderer.h"

namespace Game::Character::CollisionSystem {

class TargetHider : public engine::Behaviour {
 public:
  // Closer to the body's axis than this hides him; farther than ShowDistance shows him.
  float HideDistance = 0.7f;
  float ShowDistance = 0.9f;
  float BodyHeight = 1.8f;

  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

  // State, readable by tests: the target is hidden; the camera's distance from
  // the body's axis at the last frame (negative without a camera or target).
  bool hidden = false;
  float cameraDistance = -1;

 private:
  void Hide(engine::SceneObject* target);
  void Show();

  engine::Ref<engine::SceneObject> target_;
  std::vector<engine::Ref<engine::Renderer>> switchedOff_;
  std::vector<engine::Renderer*> scratch_;
};

}  // namespace Game::Character::CollisionSystem
