/*
 * Counts down by subtracting the game time that passed since the last update, with no tick of its
 * own: Pause and the reading methods call Update, which does the subtraction. Reset, Start and
 * Continue set the time mark that the next subtraction measures from. A new timer holds zero
 * seconds and is stopped, so it reads as time up until Reset or Start loads the duration.
 */
#include "core/CountDownTimer.h"

#include "engine/log/Log.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace {
constexpr const char* kChannel = "CountDownTimer";
}

CountDownTimer::CountDownTimer(float duration, std::function<void()> callback, bool autocycle, bool isStart)
    : IsAutoCycle(autocycle), Duration(std::max(0.0f, duration)), TimerCallBack(std::move(callback)), IsStart(isStart) {}

void CountDownTimer::Reset(float duration, bool isStoped) {
  UpdateLastTimeInfo();
  IsStoped = isStoped;
  IsStart = true;
  Duration = currentTime = std::max(0.0f, duration);
  engine::log::Debug(kChannel, "CountDownTimer: reset to {} s{}", Duration, isStoped ? " (stopped)" : "");
}

void CountDownTimer::Start() { Reset(Duration, false); }

void CountDownTimer::Pause() {
  // Time up to this moment is charged first, which can itself reach zero and call back.
  Update();
  IsStart = false;
  IsStoped = true;
  engine::log::Debug(kChannel, "CountDownTimer: paused with {} s left", currentTime);
}

void CountDownTimer::Continue() {
  // Moving the mark to now keeps the paused stretch from being subtracted.
  UpdateLastTimeInfo();
  IsStart = true;
  IsStoped = false;
  engine::log::Debug(kChannel, "CountDownTimer: continued with {} s left", currentTime);
}

void CountDownTimer::End() {
  currentTime = 0;
  IsStart = false;
  IsStoped = true;
  engine::log::Debug(kChannel, "CountDownTimer: ended");
}

float CountDownTimer::UpdateCurrentTime() {
  Update();
  return currentTime;
}

bool CountDownTimer::IsTimeUp() {
  Update();
  return currentTime <= 0;
}

float CountDownTimer::GetPercent() {
  Update();
  // A finished timer or a zero duration counts as complete, which also avoids dividing by zero.
  // With 4 s left of 10, the result is 0.6.
  if (currentTime <= 0 || Duration <= 0) return 1;
  return 1 - currentTime / Duration;
}

void CountDownTimer::UpdateLastTimeInfo() {
  lastTime = engine::Time::time();
  lastUpdateFrame = engine::Time::frameCount();
}

void CountDownTimer::Update() {
  if (IsStoped || lastUpdateFrame == engine::Time::frameCount()) return;
  if (currentTime <= 0) {
    if (IsAutoCycle) Reset(Duration, false);
    return;
  }
  const double now = engine::Time::time();
  currentTime -= static_cast<float>(now - lastTime);
  UpdateLastTimeInfo();
  if (currentTime <= 0 && IsStart) {
    // The flags change before the callback, so a callback that calls Start() keeps its new round
    // running.
    IsStart = false;
    IsStoped = true;
    engine::log::Debug(kChannel, "CountDownTimer: time is up");
    // Called without a test: a timer made without a callback fails loudly here.
    TimerCallBack();
  }
}
