#pragma once
// The game's facade over the channel SDK: picks the implementation for the
// build's channel, shows rewarded videos with a success callback (called only
// for a video watched to the end) and reads the remote custom switch.
#include "engine/channel/SdkInterface.h"

#include <functional>
#include <memory>

class ChannelSdk {
 public:
  // The SDK in use; on first use, the one of GameSetting's channel (the
  // advertisement-free one on the desktop, which has no other).
  static engine::channel::SdkInterface& Sdk();
  // Channel builds and tests put their own SDK in place.
  static void SetSdk(std::unique_ptr<engine::channel::SdkInterface> sdk);
  static void Reset();

  // False (with a toast) when there is no network or no video to show.
  static bool ShowRewardVideo(std::function<void()> onSuccess);
  static bool GetCustomSwitch() { return Sdk().getCustomSwitch(); }

  // Whether the device has a network; tests replace the check.
  static void SetNetworkCheck(std::function<bool()> check);

  static constexpr const char* NoVideoText = "暂时没有广告！";
  static constexpr const char* NoNetworkText = "请连接网络！";
};
