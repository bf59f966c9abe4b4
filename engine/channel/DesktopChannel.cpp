/*
 * Gives each outcome its result text; a value outside the enum falls through to "1" as well.
 */
#include "engine/channel/DesktopChannel.h"

namespace engine::channel {

std::string DesktopChannel::RewardResult(RewardOutcome outcome) {
  switch (outcome) {
    case RewardOutcome::Failed:
      return "failed";
    case RewardOutcome::Closed:
      return "closed";
    case RewardOutcome::Paid:
      break;
  }
  return "1";
}

}  // namespace engine::channel
