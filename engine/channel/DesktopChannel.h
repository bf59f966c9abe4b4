#pragma once
// The desktop's channel shows no advertisements: a rewarded video asked for
// ends at once, by default watched to the end. Scripted runs choose how it
// ends instead (bayside --ads pay|fail|close), so that a failed or a closed
// video can be played through too.
#include <string>

namespace engine::channel {

enum class RewardOutcome { Paid, Failed, Closed };

class DesktopChannel {
 public:
  static RewardOutcome rewardOutcome() { return outcome_; }
  static void SetRewardOutcome(RewardOutcome outcome) { outcome_ = outcome; }
  // The result a video that ends so reports to the SDK's result handler: "1"
  // for one watched to the end, "failed" or "closed" otherwise.
  static std::string RewardResult(RewardOutcome outcome);

 private:
  static inline RewardOutcome outcome_ = RewardOutcome::Paid;
};

}  // namespace engine::channel
