#pragma once
// The camera kit's input switch: its presets read the immediate-mode touch
// controls when Mobile is set, else the engine's named input. The input hub
// publishes its mobile flag here every frame.

class InputWrapper {
 public:
  static inline bool Mobile = false;
};
