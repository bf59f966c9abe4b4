/*
 * Holds the player's counters, such as money, experience and level, and keeps them in the profile.
 * Awake loads them; after that a change is clamped, written if the value has grown enough since
 * its last single save, and announced to the listeners of that type. Pausing, quitting and
 * destroying the store write everything, which covers small changes and falling values. The static
 * accessors at the end reach the registered store and log a warning when there is none.
 */
#include "player/PlayerInfoManager.h"

#include "core/BaseProfile.h"

#include "engine/log/Log.h"
#include "engine/object/World.h"
#include "engine/json/Serializer.h"
#include "engine/reflect/Registry.h"

#include <algorithm>

namespace {
engine::Ref<PlayerInfoManager> registered;
}

ENGINE_ENUM(PlayerInfoType, {"Money", PlayerInfoType::Money}, {"Gems", PlayerInfoType::Gems},
            {"Experience", PlayerInfoType::Experience}, {"LvL", PlayerInfoType::LvL},
            {"VipLvL", PlayerInfoType::VipLvL}, {"UpgradePoints", PlayerInfoType::UpgradePoints},
            {"AllReceivedGems", PlayerInfoType::AllReceivedGems},
            {"TotalReceivedMoney", PlayerInfoType::TotalReceivedMoney},
            {"TotalSpentMoney", PlayerInfoType::TotalSpentMoney},
            {"TotalTimeInGame", PlayerInfoType::TotalTimeInGame});
ENGINE_JSON_ENUM(PlayerInfoType, "PlayerInfoType", engine::reflect::EnumNames<PlayerInfoType>::names);

ENGINE_REFLECT(PlayerInfoManager, engine::Behaviour) {
  t.Method("OnApplicationPause", &PlayerInfoManager::OnApplicationPause);
  t.Method("SaveAllInfoValues", &PlayerInfoManager::SaveAllInfoValues);
}

void InfoItem::ChangeCurrentValue(int amount, bool useVipMultipler, int vipLevel) {
  // The bonus is a percentage: 1000 with a multiplier of 10 at VIP level 2 becomes 1200, and at
  // level 0 nothing is added. The fraction is cut off.
  if (useVipMultipler)
    amount = static_cast<int>(static_cast<float>(amount) +
                              static_cast<float>(amount) * vipMultipler * static_cast<float>(vipLevel) / 100.f);
  // Records the amount asked for, bonus included, even if the clamp below lets less through.
  lastValueChange = amount;
  // Widened so that a change near the limits cannot overflow before the clamp.
  const long long next = static_cast<long long>(currentValue) + amount;
  currentValue = static_cast<int>(std::clamp<long long>(next, minValue, maxValue));
}

InfoItem PlayerInfoManager::DefaultItem(PlayerInfoType type) {
  InfoItem i;
  switch (type) {
    case PlayerInfoType::Money:
      i.maxValue = MoneyMaxValue, i.vipMultipler = MoneyVipMultipler, i.changeToSave = 1000;
      break;
    case PlayerInfoType::Experience:
      i.maxValue = UniversalMaxValue, i.vipMultipler = ExpVipMultipler, i.changeToSave = 1000;
      break;
    case PlayerInfoType::LvL:
      // Levels count from 1, so the starting value is lifted along with the minimum.
      i.minValue = 1, i.maxValue = LevelMaxValue, i.currentValue = 1;
      break;
    case PlayerInfoType::VipLvL:
      i.maxValue = VipLvLmaxValue;
      break;
    case PlayerInfoType::TotalSpentMoney:
      i.minValue = -1000000, i.vipMultipler = 0, i.changeToSave = 1000;
      break;
    default:
      break;
  }
  i.lastSavedValue = i.currentValue;
  return i;
}

PlayerInfoManager* PlayerInfoManager::Instance() { return registered.Get(); }

void PlayerInfoManager::Awake() {
  if (registered && registered.Get() != this) {
    // The store survives scene loads; a later copy gives way to it.
    engine::World::Destroy(gameObject());
    return;
  }
  registered.Reset(this);
  engine::World::Get().DontDestroyOnLoad(gameObject());
  InitInfoDictionary();
}

void PlayerInfoManager::OnDestroy() {
  // A copy that gave way in Awake leaves here without touching the registered store.
  if (registered.Get() != this) return;
  // The end of the run: what is not written now is lost.
  SaveAllInfoValues();
  // Comes last, since SaveAllInfoValues does nothing for a store that is not registered.
  registered.Reset();
}

void PlayerInfoManager::OnApplicationPause(bool paused) {
  if (paused) SaveAllInfoValues();
}

void PlayerInfoManager::OnApplicationQuit() { SaveAllInfoValues(); }

std::string PlayerInfoManager::SavedName(PlayerInfoType type) {
  // The key is built from the name given in ENGINE_ENUM, so renaming a type there cuts it off from
  // its saved value.
  const char* name = engine::reflect::EnumName(type);
  return std::string(name ? name : "") + SavedInfoSubstring;
}

void PlayerInfoManager::SaveItemInfoValue(PlayerInfoType type) {
  // With a changeToSave of 1000 and 5000 last saved, 5999 is held back and 6000 is written.
  InfoItem& item = InfoItems[type];
  // A value that falls waits for the next full save.
  if (item.currentValue - item.lastSavedValue < item.changeToSave) return;
  BaseProfile::StoreValue(item.currentValue, SavedName(type));
  item.lastSavedValue = item.currentValue;
}

void PlayerInfoManager::SaveAllInfoValues() {
  if (registered.Get() != this) return;
  for (auto& [type, item] : InfoItems) BaseProfile::StoreValue(item.currentValue, SavedName(type));
}

void PlayerInfoManager::InitInfoDictionary() {
  InfoItems.clear();
  // Counts through the enum's numbers, so TotalTimeInGame has to stay the last type and the
  // numbering free of gaps.
  for (int t = 0; t <= static_cast<int>(PlayerInfoType::TotalTimeInGame); ++t) {
    const auto type = static_cast<PlayerInfoType>(t);
    InfoItem item = DefaultItem(type);
    const int stored = BaseProfile::ResolveValue<int>(SavedName(type), item.currentValue);
    // Loading as a change applies the limits to stored data too: a stored level of 0 is a change
    // of -1 from 1 and ends at 1.
    item.ChangeCurrentValue(stored - item.currentValue, false, 0);
    InfoItems[type] = item;
  }
}

int PlayerInfoManager::GetInfoValue(PlayerInfoType type) const {
  auto it = InfoItems.find(type);
  return it == InfoItems.end() ? 0 : it->second.currentValue;
}

int PlayerInfoManager::GetMaxValue(PlayerInfoType type) const {
  auto it = InfoItems.find(type);
  return it == InfoItems.end() ? 0 : it->second.maxValue;
}

void PlayerInfoManager::ChangeInfoValue(PlayerInfoType type, int amount, bool useVipMultipler) {
  InfoItems[type].ChangeCurrentValue(amount, useVipMultipler, GetInfoValue(PlayerInfoType::VipLvL));
  SaveItemInfoValue(type);
  Notify(type);
}

void PlayerInfoManager::SetInfoValue(PlayerInfoType type, int value) {
  // Expressed as a difference so that limits, saving and listeners work as for other changes:
  // setting 300 to 250 is a change of -50.
  ChangeInfoValue(type, value - GetInfoValue(type), false);
}

void PlayerInfoManager::AddOnValueChangedEvent(PlayerInfoType type, OnInfoValueChanged handler) {
  infoEvents_[type].push_back(std::move(handler));
}

void PlayerInfoManager::CallChangeEvents(PlayerInfoType type) {
  SaveItemInfoValue(type);
  Notify(type);
}

void PlayerInfoManager::Notify(PlayerInfoType type) {
  auto it = infoEvents_.find(type);
  if (it == infoEvents_.end()) return;
  // Read once: if a handler changes the value, that change makes its own round of calls, and later
  // handlers here still get the earlier number.
  const int value = GetInfoValue(type);
  // By index: a listener may add another one for the same value.
  for (size_t i = 0; i < it->second.size(); ++i) {
    // A copy, because adding a listener may move the vector's elements while this one runs.
    auto handler = it->second[i];
    if (handler) handler(value);
  }
}

namespace {
int Read(PlayerInfoType type) {
  if (PlayerInfoManager* m = PlayerInfoManager::Instance()) return m->GetInfoValue(type);
  engine::log::Warning("PlayerInfoManager: no store in the scene; {} reads 0", engine::reflect::EnumName(type));
  return 0;
}
void Write(PlayerInfoType type, int value) {
  if (PlayerInfoManager* m = PlayerInfoManager::Instance()) m->SetInfoValue(type, value);
  else engine::log::Warning("PlayerInfoManager: no store in the scene; {} not changed", engine::reflect::EnumName(type));
}
}  // namespace

int PlayerInfoManager::Experience() { return Read(PlayerInfoType::Experience); }
// Sets the number only; the level-up check is in LevelManager::AddExperience.
void PlayerInfoManager::SetExperience(int value) { Write(PlayerInfoType::Experience, value); }
int PlayerInfoManager::Level() { return Read(PlayerInfoType::LvL); }
void PlayerInfoManager::SetLevel(int value) { Write(PlayerInfoType::LvL, value); }
int PlayerInfoManager::VipLevel() { return Read(PlayerInfoType::VipLvL); }
int PlayerInfoManager::UpgradePoints() { return Read(PlayerInfoType::UpgradePoints); }
void PlayerInfoManager::SetUpgradePoints(int value) { Write(PlayerInfoType::UpgradePoints, value); }
