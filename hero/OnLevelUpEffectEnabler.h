#pragma once
// Shows the hero's level-up effect on each level-up, except while he sits in a
// vehicle. The effect object hides itself again.
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

class LevelManager;

namespace Game::Character {

class OnLevelUpEffectEnabler : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> Effect;

  void Awake() override;
  // A level manager made after this object is joined here.
  void Start() override;
  void OnDestroy() override;
  void Activate();

 private:
  void Subscribe();
  engine::Ref<LevelManager> levels;
  int subscription = -1;
};

}  // namespace Game::Character
