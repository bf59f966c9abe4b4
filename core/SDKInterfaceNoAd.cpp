#include "core/SDKInterfaceNoAd.h"

#include "engine/time/Time.h"

void SDKInterfaceNoAd::ShowReward() {
  ReportReward("1");
  engine::Time::SetTimeScale(1);
}
