/*
 * Keeps one SDK, one waiting reward callback and an optional network check in a single static
 * state. ShowRewardVideo stores the callback and starts the video; the SDK answers later through
 * OnRewardResult, which SetSdk installs as its handler.
 */
#include "core/ChannelSdk.h"

#include "core/GameSetting.h"
#include "core/SDKInterfaceNoAd.h"
#include "core/ToastMgr.h"

#include "engine/app/Application.h"
#include "engine/log/Log.h"

namespace {
struct State {
  std::unique_ptr<engine::channel::SdkInterface> sdk;
  std::function<void()> pendingReward;
  std::function<bool()> network;
};
State& S() {
  static State s;
  return s;
}

void OnRewardResult(const std::string& result) {
  // The slot is emptied before the callback runs, so a callback that starts another video does not
  // have its new reward wiped.
  auto success = std::move(S().pendingReward);
  S().pendingReward = nullptr;
  // Only the text "1" earns the reward; with any other result the callback is dropped uncalled.
  if (result != "1") {
    engine::log::Info("ChannelSdk: the rewarded video was not watched to the end ({})", result);
    return;
  }
  if (success) success();
}

bool HasNetwork() {
  if (S().network) return S().network();
  return engine::app::Application::InternetReachability() != engine::app::NetworkReachability::NotReachable;
}

void Toast(const char* text) {
  engine::log::Info("{}", text);
  if (ToastMgr* t = ToastMgr::Instance()) t->Show(text);
}
}  // namespace

engine::channel::SdkInterface& ChannelSdk::Sdk() {
  if (!S().sdk) {
    GameSetting* setting = GameSetting::Instance();
    if (setting && !setting->IsNoAd())
      engine::log::Warning("ChannelSdk: this platform has no SDK for channel {}; advertisements are off",
                           static_cast<int>(setting->appChannelType));
    SetSdk(std::make_unique<SDKInterfaceNoAd>());
  }
  return *S().sdk;
}

void ChannelSdk::SetSdk(std::unique_ptr<engine::channel::SdkInterface> sdk) {
  // A reward waiting on the previous SDK is dropped, so the new one cannot pay it out.
  S().pendingReward = nullptr;
  S().sdk = std::move(sdk);
  if (S().sdk) S().sdk->SetRewardResultHandler(OnRewardResult);
}

void ChannelSdk::Reset() {
  S().sdk.reset();
  S().pendingReward = nullptr;
  S().network = nullptr;
}

void ChannelSdk::SetNetworkCheck(std::function<bool()> check) { S().network = std::move(check); }

bool ChannelSdk::ShowRewardVideo(std::function<void()> onSuccess) {
  if (!HasNetwork()) {
    Toast(NoNetworkText);
    return false;
  }
  auto& sdk = Sdk();
  if (!sdk.getVideoFlag()) {
    Toast(NoVideoText);
    return false;
  }
  // Stored before ShowReward, because an SDK may report its result from inside that call.
  S().pendingReward = std::move(onSuccess);
  sdk.ShowReward();
  return true;
}
