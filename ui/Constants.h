#pragma once
// The scenes the game moves between, by the names they have in data/scenes,
// and the menu's sub-state carried across a scene load.
#include <string>

struct Constants {
  // The member's name is the scene's name.
  enum class Scenes : int { Menu = 0, Game = 1, PerformanceDetecting = 2 };
  // Levels makes the next menu open on its level select.
  enum class MenuState : int { None = 0, Levels = 1 };

  static std::string SceneName(Scenes scene);
};
