#pragma once
// Finger tracking of the camera kit's touch framework: a fixed set of tracked
// fingers (ids 0..n-1), each reporting a lift once as End before it goes Invalid.
#include "engine/math/Types.h"

#include <vector>

namespace devtools {

enum class TouchStatus : int { Invalid = 0, Start = 1, Stationary = 2, Moving = 3, End = 4 };

class SimTouch {
 public:
  static constexpr float MoveThreshold = 0.5f;  // pixels
  static constexpr float TapTimeWindow = 0.3f;  // seconds

  explicit SimTouch(int fingerId) : FingerId(fingerId) {}

  int FingerId;
  engine::Vector2 Position{0, 0};
  engine::Vector2 StartPosition{0, 0};
  TouchStatus Status = TouchStatus::Invalid;
  int TapCount = 0;
  float DeltaTime = 0;
  engine::Vector2 DeltaPosition{0, 0};
  float PressTime = 0;  // seconds held

  // One frame of tracking against the platform's current touches.
  void Scan();

 private:
  engine::Vector2 lastPosition_{0, 0};
};

class TouchProcessor {
 public:
  explicit TouchProcessor(int count);
  void ScanInput();
  SimTouch& GetTouch(int index) { return touches_[static_cast<size_t>(index)]; }
  std::vector<SimTouch>& GetTouches() { return touches_; }
  int GetTouchCount() const { return static_cast<int>(touches_.size()); }
  // Touches whose status is not Invalid.
  int GetActiveTouchCount() const;

 private:
  std::vector<SimTouch> touches_;
};

}  // namespace devtools
