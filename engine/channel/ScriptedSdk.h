#pragma once
// An SDK whose answers a test sets: every call is recorded by name, the flags
// and the custom switch are fields, and a rewarded video ends as scripted —
// at once, or when the test calls FinishReward.
#include "engine/channel/SdkInterface.h"

#include <string>
#include <vector>

namespace engine::channel {

class ScriptedSdk : public SdkInterface {
 public:
  // "1": watched to the end; anything else: failed or closed.
  std::string rewardResult = "1";
  bool finishRewardAtOnce = true;
  bool bigNativeFlag = false, intersFlag = false, nativeIntersFlag = false, videoFlag = true, hiddenVideoFlag = true,
       supportExit = true, customSwitch = true;
  int channelValue = 0;
  std::vector<std::string> calls;

  // Ends a rewarded video that is showing with the given result.
  void FinishReward(const std::string& result);
  bool RewardShowing() const { return rewardShowing_; }
  int CallCount(const std::string& name) const;

  void Login() override;
  void Logout() override;
  void ShowBanner(const std::string& message) override;
  void HideBanner() override;
  void ShowSplash() override;
  void ShowInters() override;
  void Exit() override;
  void queryGameData(const std::string& address) override;
  void Openforum() override;
  void showBigNative() override;
  void hideBigNative() override;
  void checkBigNative() override;
  void OpenMoreGame() override;
  void UmCustomEvent(const std::string& eventName) override;
  void showNativeInters() override;
  void switchAccount() override;
  void setVibrator(int milliseconds) override;
  void UmRegisterEvent(const std::string& eventName) override;
  void UmCustomEvents(const std::string& eventName, const std::string& text) override;
  void setGameArchive(int version, const std::string& data) override;
  void getGameArchive(int version) override;
  void ClearGameArchive(int version) override;
  void ShowHiddenVideo() override;
  void ShowFloatIcon(float x, float y) override;
  void HideFloatIcon() override;
  void CentermutualPush(int kind) override;
  void getBlockedWords(const std::string& words) override;
  void ShowNativeLucency(float x, float y) override;
  void HideNativeLucency() override;
  void ShowReward() override;
  bool getBigNativeFlag() override { return bigNativeFlag; }
  bool getIntersFlag() override { return intersFlag; }
  bool getNativeIntersFlag() override { return nativeIntersFlag; }
  bool getVideoFlag() override { return videoFlag; }
  bool getHiddenVideoFlag() override { return hiddenVideoFlag; }
  bool isSupportExit() override { return supportExit; }
  bool getCustomSwitch() override { return customSwitch; }
  int requestChannelValue() override { return channelValue; }

 private:
  bool rewardShowing_ = false;
};

}  // namespace engine::channel
