/*
 * Both panels open through one helper, which asks for the banner, then the interstitial, then
 * logs; no state is kept, so each opening asks again.
 */
#include "core/front/SettingsPanels.h"

#include "core/ChannelSdk.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"

ENGINE_REFLECT(MySettingPanel, engine::Behaviour) {}
ENGINE_REFLECT(MyMap, engine::Behaviour) {}

namespace {
// The channel's banner takes a message; "0" is the plain one.
constexpr const char* kBanner = "0";

// The name goes only to the log; the channel gets the same calls for either panel.
void PanelOpened(const char* panel) {
  ChannelSdk::Sdk().ShowBanner(kBanner);
  ChannelSdk::Sdk().ShowInters();
  engine::log::Info("{}", panel);
}
}  // namespace

void MySettingPanel::OnEnable() { PanelOpened("MySettingPanel"); }
void MySettingPanel::OnDisable() { ChannelSdk::Sdk().ShowBanner(kBanner); }
void MyMap::OnEnable() { PanelOpened("MyMap"); }
void MyMap::OnDisable() { ChannelSdk::Sdk().ShowBanner(kBanner); }
