#pragma once
// The vehicle radio as the code that seats and unseats the player sees it. The
// radio itself lives with the front-end code above; the last one enabled answers.
class RadioSwitch {
 public:
  virtual ~RadioSwitch() = default;
  virtual void EnableRadio() = 0;
  virtual void DisableRadio() = 0;
  static RadioSwitch* Instance() { return instance_; }
  static void SetInstance(RadioSwitch* radio) { instance_ = radio; }

 private:
  static inline RadioSwitch* instance_ = nullptr;
};
