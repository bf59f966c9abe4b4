#pragma once
// The burst of object creation: copies of the templates at the points, spread
// over the test's time, the oldest removed beyond MaxObjectOnScene. Each copy
// that fails costs 10 points of the score it started with.
#include <vector>

#include "core/front/PerformanceTest.h"
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"

class InstantiateTest : public PerformanceTest {
 public:
  static constexpr float FailPenalty = 10;

  std::vector<engine::Ref<engine::SceneObject>> InstantiateObjects;
  std::vector<engine::Ref<engine::SceneObject>> InstantiatePoints;
  float MaxObjectOnScene = 10;
  float InstantiateObjectsCount = 10;
  float timer = 0;
  std::vector<engine::Ref<engine::SceneObject>> ObjectsInScene;
  float Counter = 1;
  int count = 0;

  void Init() override;
  void EndTesting() override;
  void FixedUpdate() override;

 private:
  void InstantiateOne();
  bool running_ = false;
};
