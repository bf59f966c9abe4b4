/*
 * Turns the engine's raw touches into a status for each tracked finger. Every scan looks up the
 * finger again, and a finger that has vanished passes through End before it becomes Invalid.
 * ScanInput should run once per frame, because each scan advances PressTime and that End step.
 */
#include "devtools/TouchProcessor.h"

#include "engine/input/Input.h"
#include "engine/time/Time.h"

#include <glm/geometric.hpp>

namespace devtools {

void SimTouch::Scan() {
  const engine::Touch* found = nullptr;
  for (const engine::Touch& t : engine::Input::touches())
    if (t.fingerId == FingerId) found = &t;
  if (!found) {
    // Every lift is reported once as End, then the finger is Invalid.
    if (Status != TouchStatus::Invalid) Status = Status == TouchStatus::End ? TouchStatus::Invalid : TouchStatus::End;
    return;
  }
  DeltaPosition = found->position - lastPosition_;
  DeltaTime = found->deltaTime;
  Position = found->position;
  TapCount = found->tapCount;
  switch (found->phase) {
    case engine::TouchPhase::Began:
      StartPosition = Position;
      // lastPosition_ still belongs to an earlier touch here, so the difference would be a false
      // jump.
      DeltaPosition = {0, 0};
      Status = TouchStatus::Start;
      lastPosition_ = Position;
      PressTime = 0;
      break;
    case engine::TouchPhase::Moved:
    case engine::TouchPhase::Stationary:
      Status = TouchStatus::Stationary;
      // lastPosition_ moves on only past the threshold, so small steps add up: with a threshold of
      // 5, steps of 2 pixels measure 2, 4, then 6, and the third counts as Moving.
      if (glm::length(DeltaPosition) > MoveThreshold) {
        Status = TouchStatus::Moving;
        lastPosition_ = Position;
      }
      PressTime += engine::Time::deltaTime();
      break;
    case engine::TouchPhase::Ended: Status = TouchStatus::End; break;
    case engine::TouchPhase::Canceled: Status = TouchStatus::Invalid; break;
  }
}

TouchProcessor::TouchProcessor(int count) {
  // The count must not be negative, as the cast would turn it into a huge size.
  touches_.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) touches_.emplace_back(i);
}

void TouchProcessor::ScanInput() {
  for (auto& t : touches_) t.Scan();
}

int TouchProcessor::GetActiveTouchCount() const {
  int n = 0;
  // A finger in End still counts, which gives the controls a frame to see the lift.
  for (auto& t : touches_) n += t.Status != TouchStatus::Invalid;
  return n;
}

}  // namespace devtools
