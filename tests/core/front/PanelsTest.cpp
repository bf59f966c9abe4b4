/*
 * Exercises the front-end panels and the managers behind them: the social bonus, the privacy
 * question, the advertising calls of settings and map, and the game manager's instance and debug
 * switch. Opening a web page is replaced by a function that only records the address, and the
 * channel SDK by a scripted one that records its calls. Much of what the panels touch is static,
 * such as the back-button flag, the time scale and the music mute, so the fixture puts it back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/BaseProfile.h"
#include "core/ChannelSdk.h"
#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "core/front/FollowUs.h"
#include "core/front/PrivacyViewController.h"
#include "core/front/SettingsPanels.h"
#include "engine/channel/ScriptedSdk.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "player/PlayerInfoManager.h"
#include "tests/player/TempPrefs.h"
#include "ui/BackButton.h"

namespace {

using Game::FollowUs::FollowUs;
using Game::Managers::SoundManager;

class Panels : public ::testing::Test {
 protected:
  Panels() {
    SoundManager::Reset();
    // The function captures this fixture but is held in a static, so the destructor must clear it
    // before the fixture is gone. Both classes get the same function and record into one list,
    // which keeps the order of openings.
    FollowUs::OpenAddress = [this](const std::string& a) {
      opened.push_back(a);
      return false;  // as a machine without a browser
    };
    PrivacyViewController::OpenAddress = FollowUs::OpenAddress;
  }
  ~Panels() override {
    FollowUs::OpenAddress = nullptr;
    PrivacyViewController::OpenAddress = nullptr;
    // Showing the privacy panel turns the back buttons off and one test stops game time; both
    // would otherwise last beyond the test.
    BackButton::BackButtonsActive = true;
    engine::Time::SetTimeScale(1);
    SoundManager::Reset();
  }
  testing_support::TempPrefs prefs;
  engine::Runtime rt;
  std::vector<std::string> opened;
};

TEST_F(Panels, TheFirstSocialButtonPaysTheBonusOnceWhicheverIsPressed) {
  auto* values = rt.world().CreateObject("PlayerInfo")->AddComponent<PlayerInfoManager>();
  // The bonus is checked as a difference, so the test does not depend on how much money a new
  // profile holds.
  const int money = values->GetInfoValue(PlayerInfoType::Money);
  engine::SceneObject* o = rt.world().CreateObject("FollowUs");
  auto* text = rt.world().CreateObject("BonusText")->AddComponent<engine::ui::Text>();
  auto* follow = o->AddComponent<FollowUs>();
  follow->bonusText = text;
  rt.Step();
  EXPECT_EQ(text->text, "follow us to get bonuses 2000");
  follow->OpenVideos();
  EXPECT_EQ(values->GetInfoValue(PlayerInfoType::Money), money + 2000) << "paid though the page did not open";
  EXPECT_EQ(text->text, "follow us");
  // Later presses still open their pages, as the list of addresses shows, but pay nothing more.
  follow->OpenCommunity();
  follow->OpenVideos();
  EXPECT_EQ(values->GetInfoValue(PlayerInfoType::Money), money + 2000);
  EXPECT_EQ(opened,
            (std::vector<std::string>{FollowUs::VideosAddress, FollowUs::CommunityAddress, FollowUs::VideosAddress}));
  // A new game keeps it: the bonus is once per installation.
  BaseProfile::ClearBaseProfileWithoutSystemSettings();
  EXPECT_TRUE(FollowUs::BonusUsed());
}

TEST_F(Panels, TheBonusWaitsForAStoreToPayInto) {
  // There is no PlayerInfoManager in this world, so the press finds nowhere to put the money and
  // the bonus must stay available.
  auto* follow = rt.world().CreateObject("FollowUs")->AddComponent<FollowUs>();
  follow->OpenCommunity();
  EXPECT_FALSE(FollowUs::BonusUsed()) << "nothing was paid, so nothing is marked paid";
}

// Adds a privacy panel, wired while inactive so that its first activation already finds the canvas
// group, sound and link. One test destroys the object: the panel is held by Ref, but group and
// privacy are plain pointers and must not be used after that.
class Privacy : public Panels {
 protected:
  Privacy() {
    engine::SceneObject* o = rt.world().CreateObject("Privacy");
    o->SetActive(false);
    group = o->AddComponent<engine::ui::CanvasGroup>();
    privacy = o->AddComponent<PrivacyViewController>();
    privacy->m_CanvasGroup = group;
    privacy->m_AcceptSound =
        engine::AudioClip::Create("accept", 1, 1000, std::vector<float>(500, 0.2f));  // half a second
    privacy->m_Link = "https://bayside-game.example/privacy";
    o->SetActive(true);
    panel = o;
  }
  engine::ui::CanvasGroup* group = nullptr;
  PrivacyViewController* privacy = nullptr;
  engine::Ref<engine::SceneObject> panel;
};

TEST_F(Privacy, ThePanelPutsItselfAwayUntilShown) {
  // Hiding takes two stages: transparent and untouchable as soon as it is activated, and the
  // object itself off only after a frame has run.
  EXPECT_EQ(group->alpha, 0);
  EXPECT_FALSE(group->interactable);
  rt.Step();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_TRUE(BaseProfile::HasKey("PPConfirmed")) << "read once, storing its default";
  privacy->ShowPanel(true);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(group->alpha, 1);
  EXPECT_TRUE(group->interactable);
  EXPECT_FALSE(BackButton::BackButtonsActive) << "the back key waits for the answer";
  privacy->OpenLink();
  EXPECT_EQ(opened, std::vector<std::string>{"https://bayside-game.example/privacy"});
}

TEST_F(Privacy, AcceptingWaitsOutItsSoundOnRealTimeEvenWhilePaused) {
  // Lets the panel finish putting itself away first, so that this cannot undo the ShowPanel that
  // follows.
  rt.Step();
  privacy->ShowPanel(true);
  privacy->MuteMusic();
  // With game time stopped, a wait counted in scaled time would never end and the back key would
  // stay dead.
  engine::Time::SetTimeScale(0);
  privacy->Confirm();
  // The answer is stored and the panel made invisible at once. Only the back key, the music and
  // the switching off of the object wait for the sound.
  EXPECT_TRUE(BaseProfile::ResolveValue<bool>(PrivacyViewController::ConfirmedKey, false));
  EXPECT_EQ(group->alpha, 0);
  // At 60 frames a second, 20 frames are 0.33 s, short of the 0.5 s clip; another 20 make 0.67 s,
  // past its end.
  rt.StepFrames(20);  // a third of a second
  EXPECT_FALSE(BackButton::BackButtonsActive);
  EXPECT_TRUE(panel->activeSelf());
  rt.StepFrames(20);
  EXPECT_TRUE(BackButton::BackButtonsActive) << "the sound has played out, though game time stood still";
  EXPECT_FALSE(SoundManager::instance().MusicMuted());
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(Privacy, GoingWhileTheMusicIsMutedUnmutesIt) {
  privacy->MuteMusic();
  // The panel goes without an answer here. The mute is held by the sound manager, which lives on,
  // so the panel has to lift it when it is destroyed.
  engine::World::Get().DestroyImmediate(panel.Get());
  EXPECT_FALSE(SoundManager::instance().MusicMuted());
}

TEST(SettingsPanels, OpeningAsksForTheBannerAndAnInterstitialAndClosingForTheBannerAgain) {
  auto sdk = std::make_unique<engine::channel::ScriptedSdk>();
  // Ownership passes to ChannelSdk on the next line; this pointer serves only to read the recorded
  // calls and is valid until the Reset at the end.
  engine::channel::ScriptedSdk* scripted = sdk.get();
  ChannelSdk::SetSdk(std::move(sdk));
  {
    // The runtime lives in its own block so that the scene is torn down while the scripted SDK is
    // still in place.
    engine::Runtime rt;
    engine::SceneObject* settings = rt.world().CreateObject("Settings");
    settings->AddComponent<MySettingPanel>();
    engine::SceneObject* map = rt.world().CreateObject("Map");
    map->AddComponent<MyMap>();
    settings->SetActive(false);
    map->SetActive(false);
    // In order: settings opened, map opened, settings closed, map closed. Opening asks for a
    // banner and an interstitial, closing for a banner only.
    EXPECT_EQ(scripted->calls, (std::vector<std::string>{"ShowBanner:0", "ShowInters", "ShowBanner:0", "ShowInters",
                                                         "ShowBanner:0", "ShowBanner:0"}));
  }
  ChannelSdk::Reset();
}

TEST(GameSwitches, TheFirstManagerAnswersAndTheDebugSwitchIsTheDebugChannel) {
  engine::Runtime rt;
  EXPECT_EQ(Game::Managers::GameManager::Instance(), nullptr);
  auto* first = rt.world().CreateObject("GameManager")->AddComponent<Game::Managers::GameManager>();
  auto* second = rt.world().CreateObject("GameManager2")->AddComponent<Game::Managers::GameManager>();
  // Creating a second manager does not displace the first.
  EXPECT_EQ(Game::Managers::GameManager::Instance(), first);
  engine::World::Get().DestroyImmediate(first->gameObject());
  EXPECT_EQ(Game::Managers::GameManager::Instance(), second) << "found in the scene once the first is gone";
  Game::Managers::GameManager::SetShowDebugs(true);
  EXPECT_TRUE(engine::log::IsDebug("ShowDebugs"));
  // Turned off again because the log channel is global and would stay on for later tests.
  Game::Managers::GameManager::SetShowDebugs(false);
  EXPECT_FALSE(Game::Managers::GameManager::ShowDebugs());
}

}  // namespace
