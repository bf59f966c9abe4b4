#pragma once
// The game's one confirmation dialog: a header, a message and Yes / No buttons
// bound to the caller's actions. It pauses the game while it shows (unless the
// game was paused already) and resumes it when it closes. While another screen
// owns the display (the death sequence clears CanShow) the offer waits and
// shows as soon as it may, with the images chosen when it was asked for.
//
//   UniversalYesNoPanel::Instance()->DisplayOffer("新游戏", "...", [] { ... }, nullptr, false);
#include <functional>
#include <optional>
#include <string>

#include "core/GameplayUtils.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Sprite.h"

namespace engine::ui {
class RectTransform;
class Text;
class Button;
}  // namespace engine::ui

namespace Game::UI {

class UniversalYesNoPanel : public engine::Behaviour {
 public:
  using Action = std::function<void()>;

  static inline bool CanShow = true;
  // Whether the current hero is dead: the player manager answers it; without
  // one nobody is.
  static inline std::function<bool()> IsPlayerDead;

  engine::Ref<engine::ui::RectTransform> Content;
  engine::Ref<engine::ui::RectTransform> HeaderContent;
  engine::Ref<engine::ui::Text> HeaderText;
  engine::Ref<engine::ui::Text> MessageText;
  engine::Ref<engine::ui::Button> YesButton;
  engine::Ref<engine::ui::Button> NoButton;
  engine::ui::SpritePtr yesSprite, noSprite;
  engine::ui::SpritePtr ShowAdsSprite, LoseMoneySprite;

  Action currentYesAction, currentNoAction;
  bool timeWasFrozen = false;
  GameplayUtils::PauseHold pauseHold = 0;  // the dialog's own pause while it shows
  engine::RoutineHandle delayedShowCoroutine;

  // The dialog of the current scene (the last created); null when there is none.
  static UniversalYesNoPanel* Instance();

  void Awake() override;
  void OnDestroy() override;
  void OnDisable() override;

  void DisplayOffer(const std::optional<std::string>& header, const std::string& message, Action onYesAction,
                    Action onNoAction, bool disableYesBitton);
  void DisplayOffer(const std::string& message, Action onYesAction);
  void YesClick();
  void NoClick();
  void HidePanel();
  void Show();

  bool shown() const;

 private:
  engine::Routine DelayedShow();
};

}  // namespace Game::UI
