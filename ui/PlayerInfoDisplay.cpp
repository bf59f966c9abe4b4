/*
 * Keeps the HUD's texts in step with the player's values. The base class listens to the values
 * store, copies the current value into InfoValue and calls Display, which each subclass draws in
 * its own way; later changes take the same path. PlayerIntInfoDisplay has its own Awake instead,
 * redraws on a bus event and asks for money and gems afresh at each draw. Callbacks hold a Ref and
 * check it, since they can outlive the component.
 */
#include "ui/PlayerInfoDisplay.h"

#include <charconv>

#include "core/ChannelSdk.h"
#include "core/ChannelTool.h"
#include "core/EventManager.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "player/LevelManager.h"

ENGINE_REFLECT(PlayerExperienceDisplay, engine::Behaviour) {
  t.Field("SliderLink", &PlayerExperienceDisplay::SliderLink);
  t.Field("TextLink", &PlayerExperienceDisplay::TextLink);
}

ENGINE_REFLECT(PlayerIntInfoDisplay, engine::Behaviour) {
  t.Field("BtnAd", &PlayerIntInfoDisplay::BtnAd);
  t.Field("InfoType", &PlayerIntInfoDisplay::InfoType);
  t.Field("TextLink", &PlayerIntInfoDisplay::TextLink);
  t.Field("BeforeText", &PlayerIntInfoDisplay::BeforeText);
  t.Method("OfferAd", &PlayerIntInfoDisplay::OfferAd);
}

ENGINE_REFLECT(PlayerUpgradePointsDisplay, engine::Behaviour) {
  t.Field("TextLink", &PlayerUpgradePointsDisplay::TextLink);
  t.Field("BeforeText", &PlayerUpgradePointsDisplay::BeforeText);
}

ENGINE_REFLECT(LevelUpedButton, engine::Behaviour) {}

namespace {
// Appends without a temporary string: the money display changes every frame
// in a busy fight and must not allocate once its text has grown.
void AppendInt(std::string& out, int v) {
  // The longest 32-bit value, -2147483648, takes 11 characters, so 16 are enough. to_chars writes
  // no terminator, hence the append up to r.ptr.
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}
}  // namespace

void PlayerInfoDisplayBase::OnChangeValue(int newValue) {
  InfoValue = newValue;
  Display();
}

void PlayerInfoDisplayBase::Awake() {
  if (PlayerInfoManager* store = PlayerInfoManager::Instance()) {
    engine::Ref<PlayerInfoDisplayBase> self(this);
    store->AddOnValueChangedEvent(GetInfoType(), [self](int v) {
      if (PlayerInfoDisplayBase* d = self.Get()) d->OnChangeValue(v);
    });
    // The listener only reports later changes, so the present value is read once here for the
    // first draw.
    InfoValue = store->GetInfoValue(GetInfoType());
  }
  Display();
}

void PlayerExperienceDisplay::Display() {
  LevelManager* levels = LevelManager::Instance();
  // A need of 0 stands for no known target: 120 points then show as "120/", while a need of 500
  // gives "120/500".
  const int need = levels ? levels->ExpForNextLevel : 0;
  if (engine::ui::Text* t = TextLink.Get()) {
    t->text.clear();
    AppendInt(t->text, InfoValue);
    t->text += '/';
    if (need != 0) AppendInt(t->text, need);
  }
  if (engine::ui::Slider* s = SliderLink.Get()) {
    // The maximum goes first, so that the value is set against the new range.
    s->maxValue = static_cast<float>(need);
    s->SetValue(static_cast<float>(InfoValue));
  }
}

void PlayerIntInfoDisplay::Awake() {
  if (EventManager* bus = EventManager::Instance()) {
    bus->RegisterClientEventListener(ClientEventType::RefeshCoin, this);
    registered_ = true;
  }
  if (engine::ui::Button* b = BtnAd.Get()) {
    engine::Ref<PlayerIntInfoDisplay> self(this);
    b->onClick.AddListener([self] {
      if (PlayerIntInfoDisplay* d = self.Get()) d->OfferAd();
    });
  }
  Display();
}

void PlayerIntInfoDisplay::OnEnable() { Display(); }

void PlayerIntInfoDisplay::OnDestroy() {
  // Only a display that found the bus in Awake has anything to take back.
  if (!registered_) return;
  if (EventManager* bus = EventManager::Existing())
    bus->UnRegisterClientEventListener(ClientEventType::RefeshCoin, this);
  registered_ = false;
}

void PlayerIntInfoDisplay::OnClientEventHandler(ClientEventType type, const std::vector<std::any>&) {
  if (type == ClientEventType::RefeshCoin) Display();
}

void PlayerIntInfoDisplay::Display() {
  engine::ui::Text* t = TextLink.Get();
  if (!t) return;
  const int v = InfoType == PlayerInfoType::Money  ? ChannelTool::GetMoney()
                : InfoType == PlayerInfoType::Gems ? ChannelTool::GetGems()
                                                   : InfoValue;
  // Assigning in place lets the text reuse its storage, as AppendInt intends.
  t->text.assign(BeforeText);
  AppendInt(t->text, v);
}

void PlayerIntInfoDisplay::OfferAd() {
  if (InfoType != PlayerInfoType::Money && InfoType != PlayerInfoType::Gems) return;
  engine::Ref<PlayerIntInfoDisplay> self(this);
  // The type is copied so that the reward does not depend on this component still existing when
  // the video ends. The payment is made either way; only the redraw needs the display.
  const PlayerInfoType type = InfoType;
  ChannelSdk::ShowRewardVideo([self, type] {
    if (type == PlayerInfoType::Money)
      ChannelTool::AddMoney(AdMoney);
    else
      ChannelTool::AddGems(AdGems);
    if (PlayerIntInfoDisplay* d = self.Get()) d->Display();
  });
}

void PlayerUpgradePointsDisplay::OnEnable() {
  // Read again on each enable, so the screen opens with the present count whatever InfoValue held
  // before.
  InfoValue = PlayerInfoManager::UpgradePoints();
  Display();
}

void PlayerUpgradePointsDisplay::Display() {
  engine::ui::Text* t = TextLink.Get();
  if (!t) return;
  t->text.assign(BeforeText);
  AppendInt(t->text, InfoValue);
}

void LevelUpedButton::Awake() {
  // With 0 points this switches the object off at once. The listener below belongs to the store,
  // so it can still reach the inactive object and switch it on when the count rises to 1.
  Activator(PlayerInfoManager::UpgradePoints());
  if (PlayerInfoManager* store = PlayerInfoManager::Instance()) {
    engine::Ref<LevelUpedButton> self(this);
    store->AddOnValueChangedEvent(PlayerInfoType::UpgradePoints, [self](int v) {
      if (LevelUpedButton* b = self.Get()) b->Activator(v);
    });
  }
}

void LevelUpedButton::Activator(int upgradePoints) { gameObject()->SetActive(upgradePoints > 0); }
