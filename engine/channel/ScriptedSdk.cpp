/*
 * Stands in for a real SDK by writing each request into calls, in order, and doing nothing more,
 * except for rewarded videos. Those run through a small state: ShowReward marks one as showing,
 * and FinishReward, called from there or later by the test, ends it and reports the result.
 */
#include "engine/channel/ScriptedSdk.h"

#include <algorithm>

namespace engine::channel {

// Compares whole entries, arguments included: after setVibrator(30), "setVibrator:30" counts 1 and
// "setVibrator" counts 0.
int ScriptedSdk::CallCount(const std::string& name) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

void ScriptedSdk::FinishReward(const std::string& result) {
  // Without a video showing nothing is reported, so a second finish has no effect.
  if (!rewardShowing_) return;
  // Cleared before the report, so that a video started from within it is not marked as ended
  // afterwards.
  rewardShowing_ = false;
  ReportReward(result);
}

void ScriptedSdk::ShowReward() {
  calls.push_back("ShowReward");
  // Must be set before FinishReward, which would otherwise return without reporting.
  rewardShowing_ = true;
  if (finishRewardAtOnce) FinishReward(rewardResult);
}

void ScriptedSdk::Login() { calls.push_back("Login"); }
void ScriptedSdk::Logout() { calls.push_back("Logout"); }
void ScriptedSdk::ShowBanner(const std::string& message) { calls.push_back("ShowBanner:" + message); }
void ScriptedSdk::HideBanner() { calls.push_back("HideBanner"); }
void ScriptedSdk::ShowSplash() { calls.push_back("ShowSplash"); }
void ScriptedSdk::ShowInters() { calls.push_back("ShowInters"); }
void ScriptedSdk::Exit() { calls.push_back("Exit"); }
void ScriptedSdk::queryGameData(const std::string& address) { calls.push_back("queryGameData:" + address); }
void ScriptedSdk::Openforum() { calls.push_back("Openforum"); }
void ScriptedSdk::showBigNative() { calls.push_back("showBigNative"); }
void ScriptedSdk::hideBigNative() { calls.push_back("hideBigNative"); }
void ScriptedSdk::checkBigNative() { calls.push_back("checkBigNative"); }
void ScriptedSdk::OpenMoreGame() { calls.push_back("OpenMoreGame"); }
void ScriptedSdk::UmCustomEvent(const std::string& eventName) { calls.push_back("UmCustomEvent:" + eventName); }
void ScriptedSdk::showNativeInters() { calls.push_back("showNativeInters"); }
void ScriptedSdk::switchAccount() { calls.push_back("switchAccount"); }
void ScriptedSdk::setVibrator(int ms) { calls.push_back("setVibrator:" + std::to_string(ms)); }
void ScriptedSdk::UmRegisterEvent(const std::string& eventName) { calls.push_back("UmRegisterEvent:" + eventName); }
// Arguments are joined with colons and not escaped, so a test has to compare the entire text.
void ScriptedSdk::UmCustomEvents(const std::string& eventName, const std::string& text) {
  calls.push_back("UmCustomEvents:" + eventName + ":" + text);
}
void ScriptedSdk::setGameArchive(int version, const std::string& data) {
  calls.push_back("setGameArchive:" + std::to_string(version) + ":" + data);
}
void ScriptedSdk::getGameArchive(int version) { calls.push_back("getGameArchive:" + std::to_string(version)); }
void ScriptedSdk::ClearGameArchive(int version) { calls.push_back("ClearGameArchive:" + std::to_string(version)); }
void ScriptedSdk::ShowHiddenVideo() { calls.push_back("ShowHiddenVideo"); }
// The position is left out of the record, so calls with different coordinates look alike.
void ScriptedSdk::ShowFloatIcon(float, float) { calls.push_back("ShowFloatIcon"); }
void ScriptedSdk::HideFloatIcon() { calls.push_back("HideFloatIcon"); }
void ScriptedSdk::CentermutualPush(int kind) { calls.push_back("CentermutualPush:" + std::to_string(kind)); }
void ScriptedSdk::getBlockedWords(const std::string& words) { calls.push_back("getBlockedWords:" + words); }
void ScriptedSdk::ShowNativeLucency(float, float) { calls.push_back("ShowNativeLucency"); }
void ScriptedSdk::HideNativeLucency() { calls.push_back("HideNativeLucency"); }

}  // namespace engine::channel
