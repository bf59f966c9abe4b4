#pragma once
// The delayed scene loader that menu buttons and the benchmark use: after
// Delay seconds of game time it loads SceneToLoad, in the background behind a
// loading screen when it has one, otherwise at once (replacing every scene).
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "ui/Constants.h"

class AsyncSceneLoader;

class LoadSceneController : public engine::Behaviour {
 public:
  // A plain load first lets what is on screen stay there for this long.
  static constexpr int PlainLoadPauseMs = 500;

  Constants::Scenes SceneToLoad = Constants::Scenes::Menu;
  // Set before a plain load; None leaves the menu's sub-state as it is.
  Constants::MenuState MenuState = Constants::MenuState::None;
  engine::Ref<AsyncSceneLoader> Loader;
  float Delay = 0;

  void Load();
  void DelayLoad();
};
