#pragma once
// The advertisement-free channel: no advertisements, no login, and every
// rewarded video ends at once, watched to the end unless the run scripted
// another end (engine::channel::DesktopChannel).
#include "engine/channel/SdkInterface.h"

class SDKInterfaceNoAd : public engine::channel::SdkInterface {
 public:
  void Login() override {}
  void Logout() override {}
  void ShowBanner(const std::string&) override {}
  void HideBanner() override {}
  void ShowSplash() override {}
  void ShowInters() override {}
  void Exit() override {}
  void queryGameData(const std::string&) override {}
  void Openforum() override {}
  void showBigNative() override {}
  void hideBigNative() override {}
  void checkBigNative() override {}
  void OpenMoreGame() override {}
  void UmCustomEvent(const std::string&) override {}
  void showNativeInters() override {}
  void switchAccount() override {}
  void setVibrator(int) override {}
  void UmRegisterEvent(const std::string&) override {}
  void UmCustomEvents(const std::string&, const std::string&) override {}
  void setGameArchive(int, const std::string&) override {}
  void getGameArchive(int) override {}
  void ClearGameArchive(int) override {}
  void ShowHiddenVideo() override {}
  void ShowFloatIcon(float, float) override {}
  void HideFloatIcon() override {}
  void CentermutualPush(int) override {}
  void getBlockedWords(const std::string&) override {}
  void ShowNativeLucency(float, float) override {}
  void HideNativeLucency() override {}

  // Reports the video's end, then resumes game time unless a pause is held.
  void ShowReward() override;

  bool getBigNativeFlag() override { return false; }
  bool getIntersFlag() override { return false; }
  bool getNativeIntersFlag() override { return false; }
  bool getVideoFlag() override { return true; }
  bool getHiddenVideoFlag() override { return true; }
  bool isSupportExit() override { return true; }
  bool getCustomSwitch() override { return true; }
  int requestChannelValue() override { return 0; }
};
