/*
 * On a key press, drives three HUD pieces in turn: experience, the message log and the objective's
 * screen mark. Each is looked up anew and skipped with a warning if the scene lacks it, so one
 * missing piece does not stop the others.
 */
#include "devtools/HudShowcase.h"

#include <string>

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "player/LevelManager.h"
#include "ui/InGameLogManager.h"
#include "ui/UIMarkManager.h"

namespace devtools {

void HudShowcase::Update() {
  if (engine::Input::GetKeyDown(Key)) Show();
}

void HudShowcase::Show() {
  using Game::GlobalComponent::InGameLogManager;
  if (LevelManager* levels = LevelManager::Instance())
    levels->AddExperience(Experience, false);
  else
    engine::log::Warning("HudShowcase: the scene has no level manager; no experience granted");
  if (InGameLogManager::HasInstance())
    InGameLogManager::Instance()->RegisterNewMessage(Game::GlobalComponent::MessageType::Experience,
                                                     std::to_string(Experience));
  else
    engine::log::Warning("HudShowcase: the scene has no message log");

  UIMarkManager* marks = UIMarkManager::Instance();
  engine::Camera* cam = engine::Camera::main();
  if (!marks || !cam) {
    engine::log::Warning("HudShowcase: no screen marks or no camera to show them with");
    return;
  }
  // Made on first use and kept, so later presses move the same object instead of adding more.
  if (!markTarget_) markTarget_.Reset(engine::World::Get().CreateObject("HudShowcaseMarkTarget"));
  const engine::Transform* c = cam->transform();
  // The offset follows the camera's own axes. By default the point lies 60 to the right and only
  // 10 ahead, about 80 degrees off the view direction. It is computed once per press, so the
  // target stays put when the camera moves on.
  markTarget_->transform()->SetPosition(c->position() + c->right() * MarkOffset.x + c->up() * MarkOffset.y +
                                        c->forward() * MarkOffset.z);
  marks->SetTargetStaticMark(markTarget_->transform());
}

}  // namespace devtools

// Key is not registered, so reflected data cannot change it.
ENGINE_REFLECT_AS(devtools::HudShowcase, engine::Behaviour, "HudShowcase") {
  t.Field("Experience", &devtools::HudShowcase::Experience);
  t.Field("MarkOffset", &devtools::HudShowcase::MarkOffset);
  t.Method("Show", &devtools::HudShowcase::Show);
}
