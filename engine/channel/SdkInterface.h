#pragma once
// The channel SDK as the game reaches it: login, splash, banner, interstitial,
// native and rewarded-video advertisements, the remote custom switch, analytics
// events, cloud archives and the exit flow. Each channel build supplies an
// implementation; the desktop runs the advertisement-free one, and tests script
// one (ScriptedSdk).
//
// A rewarded video reports its end through the result handler: "1" when it was
// watched to the end, anything else when it failed or was closed.
#include <functional>
#include <string>

namespace engine::channel {

class SdkInterface {
 public:
  virtual ~SdkInterface() = default;

  virtual void Login() = 0;
  virtual void Logout() = 0;
  virtual void ShowBanner(const std::string& message) = 0;
  virtual void HideBanner() = 0;
  virtual void ShowSplash() = 0;
  virtual void ShowInters() = 0;
  virtual void Exit() = 0;
  virtual void queryGameData(const std::string& address) = 0;
  virtual void Openforum() = 0;
  virtual void showBigNative() = 0;
  virtual void hideBigNative() = 0;
  virtual void checkBigNative() = 0;
  virtual void OpenMoreGame() = 0;
  virtual void UmCustomEvent(const std::string& eventName) = 0;
  virtual void showNativeInters() = 0;
  virtual void switchAccount() = 0;
  virtual void setVibrator(int milliseconds) = 0;
  virtual void UmRegisterEvent(const std::string& eventName) = 0;
  virtual void UmCustomEvents(const std::string& eventName, const std::string& text) = 0;
  virtual void setGameArchive(int version, const std::string& data) = 0;
  virtual void getGameArchive(int version) = 0;
  virtual void ClearGameArchive(int version) = 0;
  virtual void ShowHiddenVideo() = 0;
  virtual void ShowFloatIcon(float x, float y) = 0;
  virtual void HideFloatIcon() = 0;
  virtual void CentermutualPush(int kind) = 0;
  virtual void getBlockedWords(const std::string& words) = 0;
  virtual void ShowNativeLucency(float x, float y) = 0;
  virtual void HideNativeLucency() = 0;

  // Shows a rewarded video; its end goes to the result handler.
  virtual void ShowReward() = 0;

  virtual bool getBigNativeFlag() = 0;
  virtual bool getIntersFlag() = 0;
  virtual bool getNativeIntersFlag() = 0;
  virtual bool getVideoFlag() = 0;
  virtual bool getHiddenVideoFlag() = 0;
  virtual bool isSupportExit() = 0;
  virtual bool getCustomSwitch() = 0;
  virtual int requestChannelValue() = 0;

  using ResultHandler = std::function<void(const std::string& result)>;
  void SetRewardResultHandler(ResultHandler handler) { rewardResult_ = std::move(handler); }

 protected:
  void ReportReward(const std::string& result) {
    if (rewardResult_) rewardResult_(result);
  }

 private:
  ResultHandler rewardResult_;
};

}  // namespace engine::channel
