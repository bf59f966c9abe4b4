#pragma once
// What outlives a scene load for the whole run and is never stored: the level
// chosen in the level select and the menu's sub-state. The first use keeps the
// screen awake for as long as the game runs.
#include "ui/Constants.h"

class MApplication {
 public:
  static int CurrentLevel();
  static void SetCurrentLevel(int level);
  static Constants::MenuState MenuState();
  static void SetMenuState(Constants::MenuState state);
  // Nothing reads it; it exists once asked for.
  static MApplication& instance();

 private:
  static void FirstUse();
  static inline bool used_ = false;
  static inline int currentLevel_ = 1;
  static inline Constants::MenuState menuState_ = Constants::MenuState::None;
};
