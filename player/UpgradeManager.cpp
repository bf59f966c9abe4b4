/*
 * Takes a press on an upgrade button through to the saved stat. The element passes itself to the
 * manager, which checks the points and the hero's level, then spends a point, saves the new level,
 * moves the bar and has the hero refresh his stats. Neither class keeps a level of its own: both
 * read the saved ones through StatsManager and PlayerInfoManager at the time of the call.
 */
#include "player/UpgradeManager.h"

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "player/PlayerInfoManager.h"
#include "player/PlayerInteractionsManager.h"
#include "player/StatsManager.h"

void UpgradePanel::Reflect(engine::reflect::FieldList<UpgradePanel>& t) {
  t.Field("name", &UpgradePanel::name);
  t.Field("type", &UpgradePanel::type);
  t.Field("OnState", &UpgradePanel::OnState);
  t.Field("OffState", &UpgradePanel::OffState);
}

ENGINE_REFLECT(UpgradeManager, engine::Behaviour) {
  t.Field("Panels", &UpgradeManager::Panels);
  t.Field("LevelPerStatLevel", &UpgradeManager::LevelPerStatLevel);
}

ENGINE_REFLECT(UpgradeElement, engine::Behaviour) {
  t.Field("panel", &UpgradeElement::panel);
  t.Field("stat", &UpgradeElement::stat);
  t.Field("ButtonImage", &UpgradeElement::ButtonImage);
  t.Field("progressBar", &UpgradeElement::progressBar);
  t.Method("Upgrade", &UpgradeElement::Upgrade);
  t.Method("SwitchButton", &UpgradeElement::SwitchButton);
  t.Method("UpdateButtonImage", &UpgradeElement::UpdateButtonImage);
}

UpgradeManager* UpgradeManager::Instance() {
  if (UpgradeManager* m = instance_.Get()) return m;
  if (!engine::World::Exists()) return nullptr;
  // A successful search is remembered; a failed one leaves the reference empty, so the next call
  // searches again.
  instance_ = engine::World::Get().FindObjectOfType<UpgradeManager>();
  return instance_.Get();
}

void UpgradeManager::Awake() {
  if (!instance_) instance_ = this;
}

void UpgradeManager::OnDestroy() {
  // A second manager going away must not unregister the first.
  if (instance_.Get() == this) instance_.Reset(nullptr);
}

void UpgradeManager::Upgrade(UpgradeElement* element) {
  if (!element) return;
  const char* message = nullptr;
  if (PlayerInfoManager::UpgradePoints() >= 1 && EnoughLevelForStatUping(element)) {
    const int level = StatsManager::GetStat(element->stat);
    // Level 4 can still become 5; at 5 the request is refused and no point is spent.
    if (level < StatsManager::MaxStatLevel) {
      PlayerInfoManager::SetUpgradePoints(PlayerInfoManager::UpgradePoints() - 1);
      StatsManager::SaveStat(element->stat, level + 1);
      if (engine::ui::Slider* bar = element->progressBar.Get()) bar->SetValue(static_cast<float>(level + 1));
      // Comes after SaveStat, so a refresh that reads the saved level gets the new one.
      if (PlayerCharacter* hero = PlayerInteractionsManager::Player()) hero->UpdateStats();
      return;
    }
    message = "max lvl for this stat";
  } else {
    message = "Not enught upgrade points or not Enough Level For Stat Uping";
  }
  engine::log::Debug("ShowDebugs", "{}", message);
}

bool UpgradeManager::EnoughLevelForStatUping(const UpgradeElement* element) const {
  if (LevelPerStatLevel.empty()) return true;
  const int heroLevel = PlayerInfoManager::Level();
  // Meeting the last entry is enough for every stat level, which relies on a table whose entries
  // do not fall. With entries 1, 5 and 10, a hero at level 6 may raise a stat from level 1 (needs
  // 5) but not from level 2 (needs 10).
  if (heroLevel >= LevelPerStatLevel.back()) return true;
  const int statLevel = StatsManager::GetStat(element->stat);
  // A level past the table (a short table, a forged save) needs what its last entry needs.
  if (statLevel < 0 || static_cast<size_t>(statLevel) >= LevelPerStatLevel.size()) return false;
  return heroLevel >= LevelPerStatLevel[static_cast<size_t>(statLevel)];
}

void UpgradeManager::SwitchBackground(PanelsList panel) {
  for (UpgradePanel& p : Panels) {
    const bool on = p.type == panel;
    if (engine::SceneObject* o = p.OnState.Get()) o->SetActive(on);
    if (engine::SceneObject* o = p.OffState.Get()) o->SetActive(!on);
  }
}

void UpgradeElement::Start() {
  if (engine::ui::Slider* bar = progressBar.Get()) bar->SetValue(static_cast<float>(StatsManager::GetStat(stat)));
}

void UpgradeElement::OnEnable() { UpdateButtonImage(); }

void UpgradeElement::Upgrade() {
  if (UpgradeManager* m = UpgradeManager::Instance()) m->Upgrade(this);
  UpdateButtonImage();
}

void UpgradeElement::SwitchButton() {
  if (UpgradeManager* m = UpgradeManager::Instance()) m->SwitchBackground(panel);
}

void UpgradeElement::UpdateButtonImage() {
  engine::ui::Image* image = ButtonImage.Get();
  UpgradeManager* m = UpgradeManager::Instance();
  if (!image || !m) return;
  // Points and the stat's maximum have no say in the colour; Upgrade checks them on the press.
  image->color = m->EnoughLevelForStatUping(this) ? engine::Color(1, 1, 1, 1) : engine::Color(1, 1, 1, 0.3f);
}
