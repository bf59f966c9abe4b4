/*
 * Loads the scene by copying randomly picked templates to randomly picked points, and reports a
 * score lowered by each failed copy. Init turns the test time and target count into an interval,
 * or into several attempts per step when that interval is shorter than a physics step. FixedUpdate
 * lets one interval pass, then calls InstantiateOne in each step until the attempts reach the
 * target.
 */
#include "core/front/InstantiateTest.h"

#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/Templates.h"
#include "engine/time/Time.h"

ENGINE_REFLECT(InstantiateTest, PerformanceTest) {
  t.Field("InstantiateObjects", &InstantiateTest::InstantiateObjects);
  t.Field("InstantiatePoints", &InstantiateTest::InstantiatePoints);
  t.Field("MaxObjectOnScene", &InstantiateTest::MaxObjectOnScene);
  t.Field("InstantiateObjectsCount", &InstantiateTest::InstantiateObjectsCount);
  t.Field("timer", &InstantiateTest::timer);
  t.Field("Counter", &InstantiateTest::Counter);
  t.Field("count", &InstantiateTest::count);
}

void InstantiateTest::Init() {
  IsEnd = false;
  // A target of zero or less gives no interval, so the first step makes one attempt and the test
  // ends there.
  timer = InstantiateObjectsCount > 0 ? DetectingTime / InstantiateObjectsCount : 0;
  Counter = 1;
  count = 0;
  const float step = engine::Time::fixedDeltaTime();
  // Makes up for intervals shorter than a step: with a step of 0.02 s and an interval of 0.008 s
  // this is 2.5, which FixedUpdate cuts to 2 attempts.
  if (timer > 0 && timer < step) Counter = step / timer;
  running_ = true;
}

void InstantiateTest::FixedUpdate() {
  if (IsEnd || !running_) return;
  if (timer <= 0) {
    const int attempts = static_cast<int>(Counter);
    for (int i = 0; i < attempts; ++i) {
      try {
        InstantiateOne();
      } catch (const std::exception& e) {
        // InstantiateOne reports failure by throwing; catching it inside the loop costs this one
        // copy its penalty and lets the remaining attempts go on.
        Result -= FailPenalty;
        engine::log::Warning("InstantiateTest on \"{}\": copy {} failed: {}", gameObject()->name, count, e.what());
      }
    }
  }
  // Not reset: once the first interval has passed every step makes copies.
  timer -= engine::Time::fixedDeltaTime();
  // Tested after the whole batch, so the count may pass the target by part of a batch.
  if (static_cast<float>(count) >= InstantiateObjectsCount) {
    running_ = false;
    EndTesting();
  }
}

void InstantiateTest::InstantiateOne() {
  // Counted as made whether or not it can be: a copy that fails must not keep
  // the test (and its group) from ever ending.
  const int number = count++;
  if (InstantiateObjects.empty()) throw std::runtime_error("no templates to copy (InstantiateObjects)");
  if (InstantiatePoints.empty()) throw std::runtime_error("no points to copy at (InstantiatePoints)");
  auto& random = engine::Random::Global();
  const engine::SceneObject* original =
      InstantiateObjects[random.Range(0, static_cast<int>(InstantiateObjects.size()))].Get();
  const engine::SceneObject* point =
      InstantiatePoints[random.Range(0, static_cast<int>(InstantiatePoints.size()))].Get();
  // An entry can exist and still refer to nothing, so both picks are checked before they are used.
  if (!original) throw std::runtime_error("a template of InstantiateObjects is missing");
  if (!point) throw std::runtime_error("a point of InstantiatePoints is missing");
  engine::SceneObject* copy =
      engine::Instantiate(original, point->transform()->position(), point->transform()->rotation());
  copy->name = std::to_string(number);
  ObjectsInScene.emplace_back(copy);
  // Keeps a moving window of copies: with a limit of 50, the 51st pushes out the first. The oldest
  // may already be gone, so its entry is erased whether or not there was an object to destroy.
  if (static_cast<float>(ObjectsInScene.size()) > MaxObjectOnScene) {
    if (engine::SceneObject* oldest = ObjectsInScene.front().Get()) engine::World::Destroy(oldest);
    ObjectsInScene.erase(ObjectsInScene.begin());
  }
}

void InstantiateTest::EndTesting() {
  CallEndTestingEvent(Result, this);
  engine::log::Info("{} {}", gameObject()->name, Result);
}
