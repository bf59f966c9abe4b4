#pragma once
// The channel this build is made for; the SDK facade chooses its implementation by it.
#include "core/SceneSingleton.h"

enum class ChannelType { XiaoMi = 0, Oppo = 1, Vivo = 2, TikTaok = 3, _233 = 4, Ios = 5, Huawei = 6, HuaweiTest = 7, NoAd = 8 };

class GameSetting : public SceneSingleton<GameSetting> {
 public:
  // The desktop build has no advertisement channel.
  ChannelType appChannelType = ChannelType::NoAd;

  bool IsXiaoMi() const { return appChannelType == ChannelType::XiaoMi; }
  bool IsOppo() const { return appChannelType == ChannelType::Oppo; }
  bool IsVivo() const { return appChannelType == ChannelType::Vivo; }
  bool IsTiTaok() const { return appChannelType == ChannelType::TikTaok; }
  bool Is_233() const { return appChannelType == ChannelType::_233; }
  bool IsIos() const { return appChannelType == ChannelType::Ios; }
  bool IsHuawei() const { return appChannelType == ChannelType::Huawei; }
  bool IsHuaweiTest() const { return appChannelType == ChannelType::HuaweiTest; }
  bool IsNoAd() const { return appChannelType == ChannelType::NoAd; }
};
