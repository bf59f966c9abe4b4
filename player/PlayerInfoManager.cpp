#include "player/PlayerInfoManager.h"

#include <algorithm>

#include "core/BaseProfile.h"
#include "core/ChannelTool.h"
#include "core/EventManager.h"
#include "core/HudEvents.h"
#include "core/SyncStoredData.h"
#include "engine/json/Serializer.h"
#include "engine/log/Log.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneManager.h"

namespace {
engine::Ref<PlayerInfoManager> registered;
}

ENGINE_ENUM(PlayerInfoType, {"Money", PlayerInfoType::Money}, {"Gems", PlayerInfoType::Gems},
            {"Experience", PlayerInfoType::Experience}, {"LvL", PlayerInfoType::LvL},
            {"VipLvL", PlayerInfoType::VipLvL}, {"UpgradePoints", PlayerInfoType::UpgradePoints},
            {"AllReceivedGems", PlayerInfoType::AllReceivedGems},
            {"TotalReceivedMoney", PlayerInfoType::TotalReceivedMoney},
            {"TotalSpentMoney", PlayerInfoType::TotalSpentMoney}, {"TotalTimeInGame", PlayerInfoType::TotalTimeInGame});
ENGINE_JSON_ENUM(PlayerInfoType, "PlayerInfoType", engine::reflect::EnumNames<PlayerInfoType>::names);

ENGINE_REFLECT(PlayerInfoManager, engine::Behaviour) {
  t.Method("OnApplicationPause", &PlayerInfoManager::OnApplicationPause);
  t.Method("SaveAllInfoValues", &PlayerInfoManager::SaveAllInfoValues);
}

void InfoItem::ChangeCurrentValue(int amount, bool useVipMultipler, int vipLevel) {
  if (useVipMultipler)
    amount = static_cast<int>(static_cast<float>(amount) +
                              static_cast<float>(amount) * vipMultipler * static_cast<float>(vipLevel) / 100.f);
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
  engine::Ref<PlayerInfoManager> self(this);
  sceneLoadedId_ = engine::SceneManager::AddSceneLoaded([self](const std::string& scene) {
    if (PlayerInfoManager* m = self.Get()) m->OnSceneLoaded(scene);
  });
  sceneUnloadedId_ = engine::SceneManager::AddSceneUnloaded([self](const std::string& scene) {
    if (PlayerInfoManager* m = self.Get()) m->OnSceneUnloaded(scene);
  });
  InitInfoDictionary();
}

void PlayerInfoManager::OnDestroy() {
  if (registered.Get() != this) return;
  engine::SceneManager::RemoveSceneLoaded(sceneLoadedId_);
  engine::SceneManager::RemoveSceneUnloaded(sceneUnloadedId_);
  HudEvents::RemoveOnPausePanelOpen({this, &PlayerInfoManager::SaveAllInfoValues});
  // The end of the run: what is not written now is lost.
  SaveAllInfoValues();
  registered.Reset();
}


namespace {
bool IsShellScene(const std::string& scene) { return scene == "Game" || scene == "Menu"; }
}  // namespace

void PlayerInfoManager::OnSceneLoaded(const std::string& scene) {
  if (!IsShellScene(scene)) return;
  AddRunningTotals();
  if (scene == "Game") {
    // Removed first: a listener left from an earlier "Game" must not write twice.
    HudEvents::RemoveOnPausePanelOpen({this, &PlayerInfoManager::SaveAllInfoValues});
    HudEvents::AddOnPausePanelOpen({this, &PlayerInfoManager::SaveAllInfoValues});
  }
}

void PlayerInfoManager::OnSceneUnloaded(const std::string& scene) {
  if (!IsShellScene(scene)) return;
  infoEvents_.clear();
  HudEvents::RemoveOnPausePanelOpen({this, &PlayerInfoManager::SaveAllInfoValues});
  SaveAllInfoValues();
}

void PlayerInfoManager::AddRunningTotals() {
  AddOnValueChangedEvent(PlayerInfoType::Gems, [this](int) {
    const int change = InfoItems[PlayerInfoType::Gems].lastValueChange;
    if (change > 0) ChangeInfoValue(PlayerInfoType::AllReceivedGems, change, false);
  });
  AddOnValueChangedEvent(PlayerInfoType::Money, [this](int) {
    const int change = InfoItems[PlayerInfoType::Money].lastValueChange;
    if (change >= 0) ChangeInfoValue(PlayerInfoType::TotalReceivedMoney, change, false);
  });
}

void PlayerInfoManager::OnApplicationPause(bool paused) {
  if (paused) SaveAllInfoValues();
}

void PlayerInfoManager::OnApplicationQuit() { SaveAllInfoValues(); }

std::string PlayerInfoManager::SavedName(PlayerInfoType type) {
  const char* name = engine::reflect::EnumName(type);
  return std::string(name ? name : "") + SavedInfoSubstring;
}

void PlayerInfoManager::SaveItemInfoValue(PlayerInfoType type) {
  InfoItem& item = InfoItems[type];
  // A value that falls waits for the next full save.
  if (item.currentValue - item.lastSavedValue < item.changeToSave) return;
  BaseProfile::StoreValue(item.currentValue, SavedName(type));
  item.lastSavedValue = item.currentValue;
}

void PlayerInfoManager::SaveAllInfoValues() {
  if (registered.Get() != this) return;
  BaseProfile::Batch batch;
  for (auto& [type, item] : InfoItems) {
    batch.Value(item.currentValue, SavedName(type));
    // The mark follows what was written: after a fall, growth is measured from
    // the lower value, or a crash would lose up to the whole fall.
    item.lastSavedValue = item.currentValue;
  }
  batch.Commit();
}

void PlayerInfoManager::InitInfoDictionary() {
  InfoItems.clear();
  for (int t = 0; t <= static_cast<int>(PlayerInfoType::TotalTimeInGame); ++t) {
    const auto type = static_cast<PlayerInfoType>(t);
    InfoItem item = DefaultItem(type);
    const int stored = BaseProfile::ResolveValue<int>(SavedName(type), item.currentValue);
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

float PlayerInfoManager::GetVipMult(PlayerInfoType type) const {
  auto it = InfoItems.find(type);
  const float factor = it == InfoItems.end() ? DefaultItem(type).vipMultipler : it->second.vipMultipler;
  return static_cast<float>(GetInfoValue(PlayerInfoType::VipLvL)) * factor;
}

void PlayerInfoManager::ChangeInfoValue(PlayerInfoType type, int amount, bool useVipMultipler) {
  InfoItems[type].ChangeCurrentValue(amount, useVipMultipler, GetInfoValue(PlayerInfoType::VipLvL));
  SaveItemInfoValue(type);
  Notify(type);
}

void PlayerInfoManager::SetInfoValue(PlayerInfoType type, int value) {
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
  const int value = GetInfoValue(type);
  // By index: a listener may add another one for the same value.
  for (size_t i = 0; i < it->second.size(); ++i) {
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
  if (PlayerInfoManager* m = PlayerInfoManager::Instance())
    m->SetInfoValue(type, value);
  else
    engine::log::Warning("PlayerInfoManager: no store in the scene; {} not changed", engine::reflect::EnumName(type));
}

void RefreshCoins() { EventManager::Instance()->DispatchClientEvent(ClientEventType::RefeshCoin); }
}  // namespace

int PlayerInfoManager::Money() { return Read(PlayerInfoType::Money); }
void PlayerInfoManager::SetMoney(int value) {
  Write(PlayerInfoType::Money, value);
  RefreshCoins();
}
int PlayerInfoManager::Gems() { return Read(PlayerInfoType::Gems); }
void PlayerInfoManager::SetGems(int value) {
  Write(PlayerInfoType::Gems, value);
  RefreshCoins();
}
int PlayerInfoManager::Experience() { return Read(PlayerInfoType::Experience); }
void PlayerInfoManager::SetExperience(int value) { Write(PlayerInfoType::Experience, value); }
int PlayerInfoManager::Level() { return Read(PlayerInfoType::LvL); }
void PlayerInfoManager::SetLevel(int value) { Write(PlayerInfoType::LvL, value); }
int PlayerInfoManager::VipLevel() { return Read(PlayerInfoType::VipLvL); }
void PlayerInfoManager::SetVipLevel(int value) { Write(PlayerInfoType::VipLvL, value); }
int PlayerInfoManager::UpgradePoints() { return Read(PlayerInfoType::UpgradePoints); }
void PlayerInfoManager::SetUpgradePoints(int value) { Write(PlayerInfoType::UpgradePoints, value); }
int PlayerInfoManager::AllRecievedGems() { return Read(PlayerInfoType::AllReceivedGems); }
void PlayerInfoManager::SetAllRecievedGems(int value) { Write(PlayerInfoType::AllReceivedGems, value); }
int PlayerInfoManager::TotalReceivedMoney() { return Read(PlayerInfoType::TotalReceivedMoney); }
void PlayerInfoManager::SetTotalReceivedMoney(int value) { Write(PlayerInfoType::TotalReceivedMoney, value); }
int PlayerInfoManager::TotalSpentMoney() { return Read(PlayerInfoType::TotalSpentMoney); }
void PlayerInfoManager::SetTotalSpentMoney(int value) { Write(PlayerInfoType::TotalSpentMoney, value); }
int PlayerInfoManager::TotalTimeInGame() { return Read(PlayerInfoType::TotalTimeInGame); }
void PlayerInfoManager::SetTotalTimeInGame(int value) { Write(PlayerInfoType::TotalTimeInGame, value); }

void PlayerInfoManager::AddMoney(int value) {
  engine::log::Info("AddMoney");
  SetMoney(Money() + value);
  RefreshCoins();
}

void PlayerInfoManager::AddGem(int value) {
  engine::log::Info("AddGem");
  SetGems(Gems() + value);
  RefreshCoins();
}

void PlayerInfoManager::AddSpendMoney(int money) { SetTotalSpentMoney(TotalSpentMoney() + money); }

bool PlayerInfoManager::IsNotCleared(PlayerInfoType type) {
  return type == PlayerInfoType::AllReceivedGems || type == PlayerInfoType::TotalReceivedMoney ||
         type == PlayerInfoType::TotalSpentMoney || type == PlayerInfoType::TotalTimeInGame;
}

void PlayerInfoManager::ClearPlayerInfo() {
  constexpr int last = static_cast<int>(PlayerInfoType::TotalTimeInGame);
  PlayerInfoManager* store = Instance();
  BaseProfile::Batch kept;
  for (int t = 0; t <= last; ++t) {
    const auto type = static_cast<PlayerInfoType>(t);
    if (!IsNotCleared(type))
      BaseProfile::ClearValue(SavedName(type));
    else if (store)
      // The totals a new game keeps are the running ones, not the last written.
      kept.Value(store->GetInfoValue(type), SavedName(type));
  }
  kept.Commit();
  const std::string allGems = SavedName(PlayerInfoType::AllReceivedGems);
  const int gems = BaseProfile::HasKey(allGems) ? BaseProfile::ResolveValueWitoutDefault<int>(allGems).value_or(0) : 0;
  // A new game hands back every gem ever received.
  BaseProfile::StoreValue(gems, SavedName(PlayerInfoType::Gems));
  if (store) store->InitInfoDictionary();
}

namespace {
// The store's value when it runs, else the stored one: the menu's migration may
// look before the store is made.
int ReadValue(PlayerInfoType type) {
  if (PlayerInfoManager* m = PlayerInfoManager::Instance()) return m->GetInfoValue(type);
  const std::string key = PlayerInfoManager::SavedName(type);
  if (!BaseProfile::HasKey(key)) return PlayerInfoManager::DefaultItem(type).currentValue;
  return BaseProfile::ResolveValueWitoutDefault<int>(key).value_or(PlayerInfoManager::DefaultItem(type).currentValue);
}
// Written at once whatever the save step: a migrated value must survive a crash.
void WriteValue(PlayerInfoType type, int value) {
  if (PlayerInfoManager* m = PlayerInfoManager::Instance()) {
    m->SetInfoValue(type, value);
    InfoItem& item = m->InfoItems[type];
    BaseProfile::StoreValue(item.currentValue, PlayerInfoManager::SavedName(type));
    item.lastSavedValue = item.currentValue;
    return;
  }
  BaseProfile::StoreValue(value, PlayerInfoManager::SavedName(type));
}

[[maybe_unused]] const bool wired = [] {
  BaseProfile::SetNewGameStep(BaseProfile::NewGameStep::PlayerInfo, &PlayerInfoManager::ClearPlayerInfo);
  ChannelTool::SetPlayerValues({&PlayerInfoManager::Money, &PlayerInfoManager::Gems,
                                [](int v) { PlayerInfoManager::SetMoney(PlayerInfoManager::Money() + v); },
                                [](int v) { PlayerInfoManager::SetGems(PlayerInfoManager::Gems() + v); }});
  SyncStoredData::Sources src = SyncStoredData::GetSources();
  src.getMoney = [] { return ReadValue(PlayerInfoType::Money); };
  src.getUpgradePoints = [] { return ReadValue(PlayerInfoType::UpgradePoints); };
  src.getExperience = [] { return ReadValue(PlayerInfoType::Experience); };
  src.setMoney = [](int v) { WriteValue(PlayerInfoType::Money, v); };
  src.setUpgradePoints = [](int v) { WriteValue(PlayerInfoType::UpgradePoints, v); };
  src.setExperience = [](int v) { WriteValue(PlayerInfoType::Experience, v); };
  SyncStoredData::SetSources(std::move(src));
  return true;
}();
}  // namespace
