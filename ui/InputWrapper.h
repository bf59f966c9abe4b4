#pragma once
// The camera kit's input switch: its presets read the immediate-mode touch
// controls when Mobile is set, else the engine's named input. The input hub
// publishes its mobile flag here every frame; the flag sits beside the hub so
// that the kit above reads what the hub below writes.

class InputWrapper {
 public:
  static inline bool Mobile = false;
};
