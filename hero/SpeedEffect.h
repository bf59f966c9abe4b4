#pragma once
// Speed lines in front of the camera: above 5 m/s the lines come closer as the
// hero speeds up (from minZPos at 5 m/s to maxZPos at 20 m/s) and jitter a
// little in roll and depth; slower, they sit back at minZPos.
#include <vector>

#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine {
class SceneObject;
}

class SpeedEffect : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::SceneObject>> lines;
  float minZPos = -8;
  float maxZPos = -4;
  float lineLocalZPos = 10;
  float deltaZ = 0.5f;
  float deltaRot = 0.5f;
  float velocityForMaxEffect = 20;
  float velocityForEnableEffect = 5;
  // The lines hang on the main camera; a scene that cannot nest them under the
  // camera's template sets this and they move there before the first frame.
  bool AttachToMainCamera = false;

  void Start() override;
  void Update() override;
  // One frame at the given hero speed (negative: no hero, or he is inactive).
  void Apply(float speed);

 private:
  engine::Vector3 spUpdateV3{0, 0, 0}, speedV3{0, 0, 0};
  // Whether the lines show. At its far end the effect still leaves the lines
  // in front of our camera, so below the threshold they are switched off; the
  // switch happens only on a change, so a steady frame touches no object.
  bool linesShown_ = true;
  void ShowLines(bool on);
};
