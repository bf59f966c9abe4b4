#pragma once
// The kinds of events on the client event bus (EventManager).
enum class ClientEventType {
  HiddenIcon = 0,
  OpenIcon = 1,
  OpenSettingPanel = 2,
  OpenRewardVideo = 3,
  OpenInters = 4,
  OpenBigNative = 5,
  OpenBanner = 6,
  HiddenBanner = 7,
  SelectNoVideo = 8,
  SelectVideo = 9,
  HidenBigNative = 10,
  ShowPagePanel = 11,
  OpenGemsPanel = 12,
  OpenMoneyPanel = 13,
  OpenWeaponPanel = 14,
  OpenKnifePanel = 15,
  ShowGemsPackage = 16,
  ShowMoneyPackage = 17,
  ShowKnifePackage = 18,
  ShowWeaponpackage = 19,
  ShowDaily = 20,
  GetCurrentBonus = 21,
  ShowBonusPanel = 22,
  RefeshCoin = 23,
  UnEquipWeapon = 24,
  UnEquipWeapon2 = 25,
  OpenGemsPanelAD = 26,
  HiddenWeaponPackBtn = 27,
  HiddenKnifePackBtn = 28,
  HiddenNativeLucency = 29,
  ShowNativeLucency = 30,
};

// The member's name ("RefeshCoin"), or its number for a value outside the list.
const char* ClientEventTypeName(ClientEventType type);
