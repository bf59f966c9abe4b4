/*
 * Keeps run-wide state in static members, with each public call going through FirstUse, which does
 * its work only once.
 */
#include "ui/MApplication.h"

#include "engine/app/Application.h"

void MApplication::FirstUse() {
  if (used_) return;
  used_ = true;
  currentLevel_ = 1;
  engine::app::Application::SetSleepTimeout(engine::app::Application::NeverSleep);
}

int MApplication::CurrentLevel() {
  FirstUse();
  return currentLevel_;
}

void MApplication::SetCurrentLevel(int level) {
  // Must come before the store: the very first call sets the level to 1 and would overwrite the
  // new value.
  FirstUse();
  currentLevel_ = level;
}

Constants::MenuState MApplication::MenuState() {
  FirstUse();
  return menuState_;
}

void MApplication::SetMenuState(Constants::MenuState state) {
  FirstUse();
  menuState_ = state;
}

MApplication& MApplication::instance() {
  FirstUse();
  static MApplication one;
  return one;
}
