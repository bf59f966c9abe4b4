#pragma once
// The frame-rate measurement: frames counted over the test's time, scored
// against MaxFps (58 frames a second scores 100).
#include "core/front/PerformanceTest.h"

class FpsTest : public PerformanceTest {
 public:
  float MaxFps = 58;
  float timer = 0;
  float sumFps = 0, fpsCounter = 0, fps = 0, absFps = 0;
  bool isInit = false;

  void Init() override;
  void EndTesting() override;
  void Update() override;
};
