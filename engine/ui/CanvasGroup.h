#pragma once
// Alpha, interactivity and raycast blocking for a whole subtree. Groups
// multiply their alphas and combine their flags down the tree, unless a group
// ignores its parents' groups.
#include "engine/object/Behaviour.h"

namespace engine::ui {

class CanvasGroup : public Behaviour {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  struct State {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  // The combined state of the groups on an object and above it.
  static State Of(const SceneObject* o);
  // Folds this object's enabled groups into the state inherited from its parent.
  static State Combine(const SceneObject* o, State inherited);
};

}  // namespace engine::ui
