#pragma once
// A countdown in game time, brought up to date at most once per frame by
// whichever read comes first. Reaching zero while started stops the timer and
// calls back; an auto-cycling timer starts its next round on the first update
// after Continue.
#include <functional>

class CountDownTimer {
 public:
  CountDownTimer(float duration, std::function<void()> callback, bool autocycle, bool isStart);

  void Reset(float duration, bool isStoped);
  void Start();
  void Pause();
  void Continue();
  void End();

  // Seconds left, after an update.
  float UpdateCurrentTime();
  float CurrentTime() { return UpdateCurrentTime(); }
  bool IsTimeUp();
  float GetPercent();
  void UpdateLastTimeInfo();

  bool IsAutoCycle;
  bool IsStoped = true;
  float Duration;
  std::function<void()> TimerCallBack;
  bool IsStart;

 private:
  void Update();

  double lastTime = 0;
  int lastUpdateFrame = 0;
  float currentTime = 0;
};
