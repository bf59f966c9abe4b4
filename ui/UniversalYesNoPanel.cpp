/*
 * Holds one offer at a time and shows it over a paused game. DisplayOffer stores the texts,
 * actions and images first, then shows the content or starts a routine that waits for CanShow.
 * YesClick and NoClick run their stored action and end in HidePanel, which releases the pause and
 * clears both actions. timeWasFrozen tells whether pauseHold is a live hold, so each hold is
 * released once. Calling DisplayOffer again overwrites the offer before it.
 */
#include "ui/UniversalYesNoPanel.h"

#include "core/GameplayUtils.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game::UI {

namespace {
engine::Ref<UniversalYesNoPanel> current;

void SetActive(const engine::Ref<engine::ui::RectTransform>& rect, bool active) {
  if (engine::ui::RectTransform* r = rect.Get()) r->gameObject()->SetActive(active);
}

// The image is looked up on the button's own object; if either is absent, the picture stays as it
// was.
void SetImage(const engine::Ref<engine::ui::Button>& button, const engine::ui::SpritePtr& sprite) {
  engine::ui::Button* b = button.Get();
  if (!b) return;
  if (auto* image = b->GetComponent<engine::ui::Image>()) image->sprite = sprite;
}
}  // namespace

ENGINE_REFLECT_AS(UniversalYesNoPanel, engine::Behaviour, "UniversalYesNoPanel") {
  t.Field("Content", &UniversalYesNoPanel::Content);
  t.Field("HeaderContent", &UniversalYesNoPanel::HeaderContent);
  t.Field("HeaderText", &UniversalYesNoPanel::HeaderText);
  t.Field("MessageText", &UniversalYesNoPanel::MessageText);
  t.Field("YesButton", &UniversalYesNoPanel::YesButton);
  t.Field("NoButton", &UniversalYesNoPanel::NoButton);
  t.Field("yesSprite", &UniversalYesNoPanel::yesSprite);
  t.Field("noSprite", &UniversalYesNoPanel::noSprite);
  t.Field("ShowAdsSprite", &UniversalYesNoPanel::ShowAdsSprite);
  t.Field("LoseMoneySprite", &UniversalYesNoPanel::LoseMoneySprite);
  t.Method("YesClick", &UniversalYesNoPanel::YesClick);
  t.Method("NoClick", &UniversalYesNoPanel::NoClick);
  t.Method("HidePanel", &UniversalYesNoPanel::HidePanel);
}

UniversalYesNoPanel* UniversalYesNoPanel::Instance() { return current.Get(); }

void UniversalYesNoPanel::Awake() { current.Reset(this); }

void UniversalYesNoPanel::OnDestroy() {
  // A dialog that goes while it holds the game still lets it go.
  if (timeWasFrozen) GameplayUtils::ReleasePause(pauseHold);
  timeWasFrozen = false;
  // When a newer dialog has already taken over in Awake, the old one's destruction must not clear
  // it.
  if (current.Get() == this) current.Reset();
}

// With the handle emptied, the next DisplayOffer can start a new wait.
void UniversalYesNoPanel::OnDisable() {
  // The engine stopped the pending show with the component.
  delayedShowCoroutine = {};
}

bool UniversalYesNoPanel::shown() const {
  engine::ui::RectTransform* r = Content.Get();
  return r && r->gameObject()->activeSelf();
}

void UniversalYesNoPanel::DisplayOffer(const std::optional<std::string>& header, const std::string& message,
                                       Action onYesAction, Action onNoAction, bool disableYesBitton) {
  SetActive(HeaderContent, header.has_value());
  if (header)
    if (engine::ui::Text* t = HeaderText.Get()) t->text = *header;
  if (engine::ui::Text* t = MessageText.Get()) t->text = message;
  currentYesAction = std::move(onYesAction);
  currentNoAction = std::move(onNoAction);
  if (engine::ui::Button* yes = YesButton.Get()) yes->interactable = !disableYesBitton;
  const bool dead = IsPlayerDead && IsPlayerDead();
  SetImage(YesButton, dead ? ShowAdsSprite : yesSprite);
  SetImage(NoButton, dead ? LoseMoneySprite : noSprite);
  if (CanShow) {
    Show();
    return;
  }
  // The running wait will show the texts and actions just stored, so a second routine would only
  // call Show again.
  if (delayedShowCoroutine && delayedShowCoroutine.running()) return;
  delayedShowCoroutine = engine::StartRoutine(this, DelayedShow());
}

void UniversalYesNoPanel::DisplayOffer(const std::string& message, Action onYesAction) {
  DisplayOffer(std::nullopt, message, std::move(onYesAction), nullptr, false);
}

engine::Routine UniversalYesNoPanel::DelayedShow() {
  while (!CanShow) co_await engine::NextFrame();
  // The wait is over, so the handle stops standing for a pending show before the panel opens.
  delayedShowCoroutine = {};
  Show();
}

void UniversalYesNoPanel::Show() {
  SetActive(Content, true);
  // Its own hold, once however often it is shown: over another panel's pause
  // it lets go of its own only.
  if (!timeWasFrozen) {
    pauseHold = GameplayUtils::HoldPause();
    timeWasFrozen = true;
  }
}

void UniversalYesNoPanel::YesClick() {
  // Moved out first: an action that opens another offer replaces the stored one
  // while it still runs.
  Action action = std::move(currentYesAction);
  // A moved-from std::function has an unspecified value, so it is emptied explicitly.
  currentYesAction = nullptr;
  // The action runs while the dialog is still up and its pause still held; HidePanel resumes the
  // game afterwards.
  if (action) action();
  HidePanel();
}

void UniversalYesNoPanel::NoClick() {
  Action action = std::move(currentNoAction);
  currentNoAction = nullptr;
  if (action) action();
  HidePanel();
}

void UniversalYesNoPanel::HidePanel() {
  // The flag makes hiding twice, or hiding a dialog that was not shown, release nothing.
  if (timeWasFrozen) GameplayUtils::ReleasePause(pauseHold);
  SetActive(Content, false);
  timeWasFrozen = false;
  // Clears the action that was not chosen too, along with whatever it captured.
  currentYesAction = nullptr;
  currentNoAction = nullptr;
}

}  // namespace Game::UI
