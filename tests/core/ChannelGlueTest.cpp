/*
 * Runs queued callbacks, reward videos, toasts and hidden HUD entries frame by frame and checks
 * what each leaves behind. Every test owns a Runtime, and rt.Step() is what lets queued or
 * per-frame work happen. The channel state behind ChannelSdk is static, so tests either install a
 * scripted SDK or call Reset to get the default one, and reset it again when they end. The
 * scripted SDK is steered through a raw pointer that stays usable only while ChannelSdk holds the
 * object.
 */
#include "core/ChannelSdk.h"
#include "core/GameHiddenManager.h"
#include "core/GameSetting.h"
#include "core/MainThreadExecuter.h"
#include "core/SDKInterfaceNoAd.h"
#include "core/ToastMgr.h"

#include "core/GameplayUtils.h"
#include "engine/channel/DesktopChannel.h"
#include "engine/channel/ScriptedSdk.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/testing/Testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Twelve jobs queued before the first frame drain as 5, 5 and 2. The numbers collected across the
// three frames must still read 0 to 11, so a frame boundary may not reorder the rest.
TEST(MainThreadExecuter, RunsAtMostFivePerFrameInQueueOrder) {
  engine::Runtime rt;
  auto* ex = rt.world().CreateObject("Executer")->AddComponent<MainThreadExecuter>();
  std::vector<int> ran;
  // i is copied because the job runs after the loop has moved on; ran is shared by reference and
  // has to outlive the frames below.
  for (int i = 0; i < 12; ++i) ex->Run([&ran, i] { ran.push_back(i); });
  std::vector<size_t> perFrame;
  for (int f = 0; f < 3; ++f) {
    const size_t before = ran.size();
    rt.Step();
    perFrame.push_back(ran.size() - before);
  }
  EXPECT_EQ(perFrame, (std::vector<size_t>{5, 5, 2}));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(ran[static_cast<size_t>(i)], i);
}

// Survival is checked through scene membership: the first executer's object must sit in the
// persistent scene, so no scene has to be loaded here.
TEST(MainThreadExecuter, ASecondExecuterRemovesItsObjectAndTheFirstSurvivesLoads) {
  engine::Runtime rt;
  auto* first = rt.world().CreateObject("First")->AddComponent<MainThreadExecuter>();
  engine::SceneObject* second = rt.world().CreateObject("Second");
  second->AddComponent<MainThreadExecuter>();
  rt.Step();
  EXPECT_EQ(MainThreadExecuter::Instance(), first);
  EXPECT_EQ(rt.world().Find("Second"), nullptr);
  EXPECT_EQ(first->gameObject()->scene(), rt.world().persistentScene());
}

TEST(MainThreadExecuter, CallersOnOtherThreadsLoseNothing) {
  engine::Runtime rt;
  auto* ex = rt.world().CreateObject("Executer")->AddComponent<MainThreadExecuter>();
  // At five jobs a frame the 800 would need 160 frames; with 1000 allowed they fit into one.
  ex->RunsPerFrame = 1000;
  std::atomic<int> done{0};
  int ran = 0;  // touched only on the main thread
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // The workers only queue. The increment itself runs inside rt.Step(), which is why ran needs
      // no atomic.
      for (int i = 0; i < 200; ++i) ex->Run([&ran] { ++ran; });
      // Raised after a worker's last Run, so done == 4 means that everything is queued, though not
      // yet that everything has run.
      ++done;
    });
  while (done < 4) rt.Step();
  for (auto& t : threads) t.join();
  // Jobs queued after the loop's last Step are still waiting, so further frames are needed before
  // counting 4 x 200.
  rt.StepFrames(2);
  EXPECT_EQ(ran, 800);
}

class Channel : public ::testing::Test {
 protected:
  void SetUp() override {
    auto sdk = std::make_unique<engine::channel::ScriptedSdk>();
    // Taken before the move, which leaves sdk empty.
    scripted = sdk.get();
    ChannelSdk::SetSdk(std::move(sdk));
    // The lambda reads network at every check, so a test can cut the connection midway. It also
    // holds the fixture's address, so it must not stay installed past the fixture.
    ChannelSdk::SetNetworkCheck([this] { return network; });
  }
  void TearDown() override { ChannelSdk::Reset(); }
  engine::Runtime rt;
  engine::channel::ScriptedSdk* scripted = nullptr;
  bool network = true;
};

TEST_F(Channel, ARewardIsPaidOnlyForAVideoWatchedToTheEnd) {
  int paid = 0;
  EXPECT_TRUE(ChannelSdk::ShowRewardVideo([&] { ++paid; }));
  EXPECT_EQ(paid, 1);

  // With this off the video stays open until FinishReward reports a result; before, the reward was
  // paid inside ShowRewardVideo itself.
  scripted->finishRewardAtOnce = false;
  EXPECT_TRUE(ChannelSdk::ShowRewardVideo([&] { ++paid; }));
  scripted->FinishReward("0");
  EXPECT_EQ(paid, 1);
  // A late second report of the same video pays nothing either.
  ChannelSdk::ShowRewardVideo([&] { ++paid; });
  // The first report raises paid from 1 to 2 and uses up the callback; the repeat must leave it at
  // 2.
  scripted->FinishReward("1");
  scripted->FinishReward("1");
  EXPECT_EQ(paid, 2);
}

TEST_F(Channel, NoNetworkOrNoVideoShowsAToastInALaterFrame) {
  auto* ex = rt.world().CreateObject("Executer")->AddComponent<MainThreadExecuter>();
  engine::SceneObject* panel = rt.world().CreateObject("Toast");
  auto* text = panel->AddComponent<engine::ui::Text>();
  auto* toast = panel->AddComponent<ToastMgr>();
  toast->panel = panel;
  toast->toastText = text;
  // Starts off, so a later activeSelf() of true has to come from a toast.
  panel->SetActive(false);
  (void)ex;

  network = false;
  // The refusal comes back at once as false, while the panel is still off until the next Step. The
  // callback fails the test if it is ever run.
  EXPECT_FALSE(ChannelSdk::ShowRewardVideo([] { FAIL() << "paid without a video"; }));
  EXPECT_FALSE(panel->activeSelf());
  rt.Step();
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(text->text, ChannelSdk::NoNetworkText);

  network = true;
  scripted->videoFlag = false;
  EXPECT_FALSE(ChannelSdk::ShowRewardVideo([] { FAIL() << "paid without a video"; }));
  rt.Step();
  // The panel is still on from the first toast, so only the text tells the two refusals apart.
  EXPECT_EQ(text->text, ChannelSdk::NoVideoText);
  EXPECT_EQ(scripted->CallCount("ShowReward"), 0);
}

// No SDK is installed here: after Reset, ChannelSdk supplies its own, and that one has to be the
// SDKInterfaceNoAd.
TEST(ChannelNoAd, TheDesktopRunsTheAdvertisementFreeChannel) {
  engine::Runtime rt;
  ChannelSdk::Reset();
  ChannelSdk::SetNetworkCheck([] { return true; });
  testing_support::LogCapture log;
  EXPECT_NE(dynamic_cast<SDKInterfaceNoAd*>(&ChannelSdk::Sdk()), nullptr);
  EXPECT_TRUE(GameSetting::Instance()->IsNoAd());
  EXPECT_TRUE(ChannelSdk::GetCustomSwitch());
  // Stopped on purpose, so the scale of 1 afterwards shows that the video call set time running
  // again.
  engine::Time::SetTimeScale(0);
  bool paid = false;
  ChannelSdk::ShowRewardVideo([&] { paid = true; });
  EXPECT_TRUE(paid);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  ChannelSdk::Reset();
}

struct DesktopVideoCase {
  const char* name;
  engine::channel::RewardOutcome outcome;
  // Expected both ways: the callback runs exactly when this is true, and the log line about an
  // unwatched video appears exactly when it is false.
  bool pays;
};

class DesktopVideo : public ::testing::TestWithParam<DesktopVideoCase> {
 protected:
  void TearDown() override {
    // The outcome is static and would carry over into later tests.
    engine::channel::DesktopChannel::SetRewardOutcome(engine::channel::RewardOutcome::Paid);
    ChannelSdk::Reset();
  }
};

TEST_P(DesktopVideo, EndsAsTheRunScriptedItAndPaysOnlyWhenWatched) {
  const DesktopVideoCase& c = GetParam();
  engine::Runtime rt;
  ChannelSdk::Reset();
  ChannelSdk::SetNetworkCheck([] { return true; });
  engine::channel::DesktopChannel::SetRewardOutcome(c.outcome);
  testing_support::LogCapture log;
  bool paid = false;
  // True for all three outcomes, so the return value says that a video was shown, not that it was
  // paid.
  EXPECT_TRUE(ChannelSdk::ShowRewardVideo([&] { paid = true; }));
  EXPECT_EQ(paid, c.pays);
  EXPECT_EQ(log.Contains("not watched to the end"), !c.pays);
  // Under a panel's pause the game stays paused after the video, however it ended.
  GameplayUtils::PauseGame();
  // A null callback is accepted. One ResumeGame is enough afterwards, so the video may not leave a
  // pause of its own behind.
  ChannelSdk::ShowRewardVideo(nullptr);
  EXPECT_TRUE(GameplayUtils::OnPause());
  GameplayUtils::ResumeGame();
  EXPECT_FALSE(GameplayUtils::OnPause());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, DesktopVideo,
                         ::testing::Values(DesktopVideoCase{"Pay", engine::channel::RewardOutcome::Paid, true},
                                           DesktopVideoCase{"Fail", engine::channel::RewardOutcome::Failed, false},
                                           DesktopVideoCase{"Close", engine::channel::RewardOutcome::Closed, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class HiddenHud : public ::testing::Test {
 protected:
  void SetUp() override {
    auto sdk = std::make_unique<engine::channel::ScriptedSdk>();
    scripted = sdk.get();
    ChannelSdk::SetSdk(std::move(sdk));
  }
  void TearDown() override { ChannelSdk::Reset(); }
  // Called by the tests rather than by SetUp, so that customSwitch can be set before the manager
  // exists. The manager's fields are filled after AddComponent and must be in place before the
  // first Step.
  GameHiddenManager* Build() {
    auto* hud = rt.world().CreateObject("HUD");
    knife = rt.world().CreateObject("Knife", hud->transform());
    getIn = rt.world().CreateObject("GetIn", hud->transform());
    getInImage = getIn->AddComponent<engine::ui::Image>();
    auto* m = hud->AddComponent<GameHiddenManager>();
    m->ObjKenief = knife;
    m->ObjGetInBtn = getIn;
    return m;
  }
  engine::Runtime rt;
  engine::channel::ScriptedSdk* scripted = nullptr;
  engine::SceneObject *knife = nullptr, *getIn = nullptr;
  engine::ui::Image* getInImage = nullptr;
};

// The two entries are hidden differently: the knife's object is switched off, while GetIn stays
// active and only its image is disabled.
TEST_F(HiddenHud, WithTheSwitchOffHiddenEntriesStayHidden) {
  scripted->customSwitch = false;
  GameHiddenManager* m = Build();
  rt.Step();
  EXPECT_FALSE(m->IsHiddenVideoFlage);
  EXPECT_FALSE(knife->activeSelf());
  EXPECT_TRUE(getIn->activeSelf());
  EXPECT_FALSE(getInImage->enabled());
  // Switching the knife on by hand lasts until the next frame, so the manager has to apply the
  // hidden state repeatedly and not just at the start.
  knife->SetActive(true);
  rt.Step();
  EXPECT_FALSE(knife->activeSelf());
}

TEST_F(HiddenHud, WithTheSwitchOnEverythingShows) {
  GameHiddenManager* m = Build();
  // Switched off first, so finding it on later proves that the manager turned it on.
  knife->SetActive(false);
  rt.StepFrames(2);
  EXPECT_TRUE(m->IsHiddenVideoFlage);
  EXPECT_TRUE(knife->activeSelf());
  EXPECT_TRUE(getInImage->enabled());
}

}  // namespace

namespace {

TEST(ToastMgr, WithoutADisplayAFreshOneIsMadeAndLogged) {
  engine::Runtime rt;
  testing_support::LogCapture log;
  // The world holds no ToastMgr, so asking for the instance creates an object of that name, with
  // neither panel nor text assigned.
  ToastMgr* t = ToastMgr::Instance();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(log.Contains(engine::log::Level::Error, "ToastMgris nothing"));
  EXPECT_EQ(t->gameObject()->name, "ToastMgr");
  EXPECT_FALSE(t->panel);
  EXPECT_FALSE(t->toastText);
  t->Show("x");  // nothing to show it on: no crash
}

}  // namespace
