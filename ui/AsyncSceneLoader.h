#pragma once
// The loading screen: while the next scene loads in the background it draws a
// progress bar near the bottom of the screen and a spinner above the middle,
// through the immediate-mode GUI. It belongs to the scene being left and goes
// with it.
#include <memory>
#include <string>

#include "engine/gui/Gui.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/render/Texture.h"
#include "engine/routine/Routine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Sprite.h"

namespace engine::ui {
class Text;
}

class AsyncSceneLoader : public engine::Behaviour {
 public:
  // The grey-box sheet the loading screen's sprites come from.
  static constexpr const char* SpinnerSprite = "Loading/Spinner";
  static constexpr const char* BackSprite = "Loading/Back";
  static constexpr const char* BarSprite = "Loading/Bar";
  static constexpr float StartDelay = 0.5f;
  static constexpr float SpinPeriod = 0.1f;
  static constexpr float SpinStep = 5;
  static constexpr const char* FailedText = "加载失败";

  engine::ui::SpritePtr Spinner, Back, Bar;
  // Where a failed load says so (optional).
  engine::Ref<engine::ui::Text> ErrorText;

  engine::render::TexturePtr spinner, back, bar;
  float progress = 0;
  bool loading = false;
  float angle = 0;
  // Why the last load failed; empty while none has.
  std::string error;

  void Update() override;
  void OnGUI() override;

  void LoadScene(const std::string& scene);
  void Inscreace();

  struct Layout {
    engine::gui::GuiRect back, bar, spinner;
  };
  // The screen's rectangles for a screen of W x H pixels.
  static Layout ScreenLayout(int W, int H, float progress);

 private:
  engine::Routine Loading(std::string scene);
  bool spinning_ = false;
  double nextSpinAt_ = 0;
};

namespace loading_sheet {
// Registers the generated sprite sheet (spinner, bar background, bar fill).
void Register();
}  // namespace loading_sheet
