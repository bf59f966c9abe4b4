#include "core/front/FpsTest.h"

#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

ENGINE_REFLECT(FpsTest, PerformanceTest) {
  t.Field("MaxFps", &FpsTest::MaxFps);
  t.Field("timer", &FpsTest::timer);
  t.Field("fpsCounter", &FpsTest::fpsCounter);
  t.Field("absFps", &FpsTest::absFps);
  t.Field("isInit", &FpsTest::isInit);
}

void FpsTest::Init() {
  isInit = true;
  timer = DetectingTime;
}

void FpsTest::Update() {
  if (!isInit) return;
  const float dt = engine::Time::deltaTime();
  timer -= dt;
  if (timer <= 0) {
    isInit = false;
    absFps = DetectingTime > 0 ? fpsCounter / DetectingTime : 0;
    EndTesting();
    return;
  }
  // A frame that took no time (a paused frame) says nothing of the rate, and
  // one over it would make the score infinite.
  if (dt <= 0) return;
  fps = 1 / dt;
  sumFps += fps;
  fpsCounter += 1;
  absFps = sumFps / fpsCounter;
}

void FpsTest::EndTesting() {
  Result = MaxFps > 0 ? absFps * (100 / MaxFps) : 0;
  CallEndTestingEvent(Result, this);
}
