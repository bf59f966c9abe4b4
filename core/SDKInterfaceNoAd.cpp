#include "core/SDKInterfaceNoAd.h"

#include "core/GameplayUtils.h"
#include "engine/channel/DesktopChannel.h"
#include "engine/time/Time.h"

void SDKInterfaceNoAd::ShowReward() {
  ReportReward(engine::channel::DesktopChannel::RewardResult(engine::channel::DesktopChannel::rewardOutcome()));
  // The game runs on after the video, unless a panel still holds it paused.
  if (GameplayUtils::PauseHolds() == 0) engine::Time::SetTimeScale(1);
}
