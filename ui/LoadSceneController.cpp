/*
 * Loads a configured scene after a delay, through the loading screen when one is wired, else
 * directly.
 */
#include "ui/LoadSceneController.h"

#include <chrono>
#include <thread>

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/routine/Routine.h"
#include "engine/scene/SceneManager.h"
#include "ui/AsyncSceneLoader.h"
#include "ui/MApplication.h"

ENGINE_REFLECT(LoadSceneController, engine::Behaviour) {
  t.Field("SceneToLoad", &LoadSceneController::SceneToLoad);
  t.Field("MenuState", &LoadSceneController::MenuState);
  t.Field("Loader", &LoadSceneController::Loader);
  t.Field("Delay", &LoadSceneController::Delay);
  t.Method("Load", &LoadSceneController::Load);
  t.Method("DelayLoad", &LoadSceneController::DelayLoad);
}

// DelayLoad is found by name, so the string must match its registration.
void LoadSceneController::Load() { engine::Invoke(this, "DelayLoad", Delay); }

void LoadSceneController::DelayLoad() {
  const std::string scene = Constants::SceneName(SceneToLoad);
  if (AsyncSceneLoader* loader = Loader.Get()) {
    // The loading screen's own path: the menu's sub-state stays as it is.
    loader->LoadScene(scene);
    return;
  }
  // Checked before the menu state is touched, so a failed load leaves that state alone.
  if (!engine::SceneManager::Exists(scene)) {
    // A build without the scene plays on where it is.
    engine::log::Error("LoadSceneController on \"{}\": no scene named \"{}\" to load", gameObject()->name, scene);
    return;
  }
  // Blocks the calling thread for the pause; the loader path returns earlier and skips it.
  std::this_thread::sleep_for(std::chrono::milliseconds(PlainLoadPauseMs));
  // None means "leave the state as it is"; any other value is set before the scene load is
  // requested.
  if (MenuState != Constants::MenuState::None) MApplication::SetMenuState(MenuState);
  engine::SceneManager::LoadScene(scene);
}
