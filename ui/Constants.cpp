/*
 * Registers the scene and menu-state names with the reflection layer and turns a scene value into
 * its name.
 */
#include "ui/Constants.h"

#include "engine/reflect/Registry.h"

ENGINE_ENUM(Constants::Scenes, {"Menu", Constants::Scenes::Menu}, {"Game", Constants::Scenes::Game},
            {"PerformanceDetecting", Constants::Scenes::PerformanceDetecting});
ENGINE_ENUM(Constants::MenuState, {"None", Constants::MenuState::None}, {"Levels", Constants::MenuState::Levels});

std::string Constants::SceneName(Scenes scene) {
  switch (scene) {
    case Scenes::Menu:
      return "Menu";
    case Scenes::Game:
      return "Game";
    case Scenes::PerformanceDetecting:
      return "PerformanceDetecting";
  }
  // Reached by a value outside the enum, such as one cast from 7, which falls back to the menu.
  return "Menu";
}
