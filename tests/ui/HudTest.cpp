// The game HUD's parts built in code: the level end, the interstitial clock,
// the danger warning, the experience text and the tooltip.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/ChannelSdk.h"
#include "core/GameplayUtils.h"
#include "core/SoundManager.h"
#include "engine/channel/ScriptedSdk.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/testing/Testing.h"
#include "ui/DangerIndicator.h"
#include "ui/MenuPanelManager.h"
#include "ui/MyDead.h"
#include "ui/PlayerInfoDisplay.h"
#include "ui/UIDescriptor.h"
#include "ui/UIGame.h"

namespace {

using Game::UI::UIGame;

// Gives the HUD tests a scripted channel SDK and a known time scale. The sound manager, both time
// scales and the SDK are global and outlive a test, so they are set before each one and put back
// after it.
class Hud : public ::testing::Test {
 protected:
  void SetUp() override {
    Game::Managers::SoundManager::Reset();
    engine::Time::SetTimeScale(1);
    // GameplayUtils keeps its own copy of the time scale beside the engine's, so both have to
    // start at 1; a value left by an earlier test would otherwise carry over.
    GameplayUtils::_currentTimeScale = 1;
    auto sdk = std::make_unique<engine::channel::ScriptedSdk>();
    // The plain pointer is taken before ownership moves to ChannelSdk, so the test can still count
    // calls. The local variable hides the member of the same name, hence the "this->".
    this->sdk = sdk.get();
    ChannelSdk::SetSdk(std::move(sdk));
  }
  void TearDown() override {
    // The SDK is handed back here, so the member pointer must not be used after this call.
    ChannelSdk::SetSdk(nullptr);
    engine::Time::SetTimeScale(1);
    Game::Managers::SoundManager::Reset();
  }
  // A null parent leaves the new object at the top of the world.
  engine::SceneObject* Child(const char* name, engine::SceneObject* parent) {
    auto* o = rt.world().CreateObject(name);
    if (parent) o->transform()->SetParent(parent->transform());
    return o;
  }
  // The panel is returned inactive, so an active panel later means that the HUD opened it.
  engine::ui::PanelAnimator* Panel(const char* name, engine::SceneObject* parent) {
    auto* o = Child(name, parent);
    o->AddComponent<engine::ui::RectTransform>();
    auto* p = o->AddComponent<engine::ui::PanelAnimator>();
    o->SetActive(false);
    return p;
  }
  // Builds the smallest HUD that can end a level: a panel manager and the two end panels under one
  // root. The root is active from the start, so the HUD begins its level while it is being added,
  // and the panels are linked only afterwards.
  UIGame* MakeHud() {
    auto* root = Child("Game", nullptr);
    root->AddComponent<engine::ui::RectTransform>();
    auto* panels = root->AddComponent<MenuPanelManager>();
    auto* hud = root->AddComponent<UIGame>();
    hud->PanelManager.Reset(panels);
    hud->WinPanel.Reset(Panel("Win", root));
    hud->LoosePanel.Reset(Panel("Lose", root));
    return hud;
  }

  engine::Runtime rt;
  engine::channel::ScriptedSdk* sdk = nullptr;
};

TEST_F(Hud, TheFirstEndOfALevelStandsAndPausesTheGame) {
  UIGame* hud = MakeHud();
  EXPECT_FALSE(UIGame::IsCompleted());
  hud->Loose();
  rt.Step();
  // Completion is read through the class, not the object, so it is state that a new HUD has to
  // clear, as the second half of the test checks.
  EXPECT_TRUE(UIGame::IsCompleted());
  EXPECT_EQ(engine::Time::timeScale(), 0);
  // The level is already lost, so this call must change neither the current panel nor which panel
  // is active.
  hud->Win();
  rt.Step();
  EXPECT_EQ(hud->PanelManager->GetCurrentPanel(), hud->LoosePanel.Get()) << "a win after the loss shows nothing new";
  EXPECT_FALSE(hud->WinPanel->gameObject()->activeSelf());
  EXPECT_TRUE(hud->LoosePanel->gameObject()->activeSelf());

  // A new HUD starts a new level, running.
  rt.world().DestroyImmediate(hud->gameObject());
  // The old HUD was destroyed immediately, so just one exists when this one clears the completed
  // flag and sets time running again.
  hud = MakeHud();
  EXPECT_FALSE(UIGame::IsCompleted());
  EXPECT_EQ(engine::Time::timeScale(), 1);
  hud->Win();
  EXPECT_EQ(hud->PanelManager->GetCurrentPanel(), hud->WinPanel.Get());
}

TEST_F(Hud, TheInterstitialComesEveryFortySecondsOfGameTimeOnly) {
  MakeHud();
  // The banner is requested while the HUD is being created, before any frame has run.
  EXPECT_EQ(sdk->CallCount("ShowBanner:0"), 1);
  // Only unpaused seconds count: 30 before the pause and 9 after it make 39, just short of 40, and
  // the next 2 pass it. The 60 paused seconds would have brought an advertisement had they
  // counted.
  rt.StepSeconds(30);
  GameplayUtils::PauseGame();
  rt.StepSeconds(60);  // paused: the clock stands
  EXPECT_EQ(sdk->CallCount("ShowInters"), 0);
  GameplayUtils::ResumeGame();
  rt.StepSeconds(9);
  EXPECT_EQ(sdk->CallCount("ShowInters"), 0);
  rt.StepSeconds(2);
  EXPECT_EQ(sdk->CallCount("ShowInters"), 1);
  rt.StepSeconds(39);
  EXPECT_EQ(sdk->CallCount("ShowInters"), 1) << "the clock restarts after each advertisement";
  // Game time is now 82 seconds, past a second full interval, so the count goes to two.
  rt.StepSeconds(2);
  EXPECT_EQ(sdk->CallCount("ShowInters"), 2);
}

TEST_F(Hud, DangerIndicatorKeepsItsFirstMessageAndPulsesWhileActive) {
  auto* root = Child("Danger", nullptr);
  // The root stays inactive until the panel, text and limits are set, because the indicator looks
  // them up and hides the panel when it becomes active.
  root->SetActive(false);
  auto* panel = Child("Panel", root);
  panel->AddComponent<engine::ui::RectTransform>();
  // The pulse is applied to this image's alpha, which is what the loop below samples.
  auto* image = panel->AddComponent<engine::ui::Image>();
  auto* text = panel->AddComponent<engine::ui::Text>();
  auto* d = root->AddComponent<DangerIndicator>();
  d->Panel.Reset(panel);
  d->Text.Reset(text);
  d->Duration = 0.5f;
  d->MinAlpha = 0.2f;
  root->SetActive(true);
  EXPECT_EQ(DangerIndicator::Instance(), d);
  EXPECT_FALSE(panel->activeSelf()) << "idle at creation";

  d->Activate("You are drowning.");
  // A second warning while one is showing is ignored, so the text stays that of the first; only
  // after Deactivate is a new message accepted.
  d->Activate("You are too hight. \u0421ome down!");
  EXPECT_EQ(text->text, "You are drowning.");
  EXPECT_TRUE(panel->activeSelf());
  // Two seconds of pulse: it sweeps between the limits, turning at each.
  float low = 1, high = 0;
  int turns = 0;
  // Starting with "not falling" makes the first descent count as a turn, so down, up, down gives
  // the three turns required below.
  bool falling = false;
  float last = image->GetAlpha();
  for (int f = 0; f < 120; ++f) {
    rt.Step();
    const float a = image->GetAlpha();
    low = std::min(low, a);
    high = std::max(high, a);
    // Frames with an unchanged alpha say nothing about direction and are skipped. Going from 0.9
    // to 0.8 while falling is false counts a turn; a further drop to 0.7 does not.
    if (a != last && (a < last) != falling) {
      falling = a < last;
      ++turns;
    }
    last = a;
  }
  // The alpha is only seen once a frame, so the extremes may fall slightly inside the limits of
  // 0.2 and 1; hence the tolerance.
  EXPECT_NEAR(low, 0.2f, 0.03f);
  EXPECT_NEAR(high, 1.f, 0.03f);
  EXPECT_GE(turns, 3) << "down, up, down again";
  d->Deactivate();
  EXPECT_FALSE(panel->activeSelf());
  d->Activate("You are drowning again.");
  EXPECT_EQ(text->text, "You are drowning again.");
}

TEST_F(Hud, DangerIndicatorWithoutAnImageSaysSo) {
  // The capture has to exist before the component is added, since the root is active and the error
  // is logged during AddComponent, without any Step.
  testing_support::LogCapture log;
  auto* root = Child("Danger", nullptr);
  root->AddComponent<DangerIndicator>();
  EXPECT_TRUE(log.Contains(engine::log::Level::Error,
                           "Set panel for danger indicator and check that panel have component 'Image'"));
}

TEST_F(Hud, ExperienceTextWithoutALevelRequirementEndsAtTheSlash) {
  auto* o = Child("Experience", nullptr);
  o->SetActive(false);
  auto* text = o->AddComponent<engine::ui::Text>();
  auto* d = o->AddComponent<PlayerExperienceDisplay>();
  d->TextLink.Reset(text);
  o->SetActive(true);
  // Without a requirement for the next level nothing follows the slash, so 250 reads "250/".
  d->OnChangeValue(250);
  EXPECT_EQ(text->text, "250/");
}

TEST_F(Hud, DeathBlinkShowsAfterThreeSecondsOfGameTimeForThree) {
  auto* screen = Child("Dead", nullptr);
  screen->SetActive(false);
  auto* obj = Child("Hint", nullptr);
  screen->AddComponent<MyDead>()->Obj.Reset(obj);
  screen->SetActive(true);
  // Activating the screen hides the hint at once; it must not show before its delay has passed.
  EXPECT_FALSE(obj->activeSelf());
  GameplayUtils::PauseGame();
  // Four paused seconds exceed the delay of three and still must not show the hint.
  rt.StepSeconds(4);
  EXPECT_FALSE(obj->activeSelf()) << "game time";
  GameplayUtils::ResumeGame();
  // The hint appears 3 seconds into game time and leaves at 6: the checks fall at 3.1 and 6.1, a
  // tenth of a second past each change.
  rt.StepSeconds(3.1f);
  EXPECT_TRUE(obj->activeSelf());
  rt.StepSeconds(3);
  EXPECT_FALSE(obj->activeSelf());
}

// The tooltip: a canvas the size of the screen, the tooltip at home under it,
// and a target placed by its centre.
struct Quadrant {
  // Becomes part of the test's name, so it must be unique and may hold only letters and digits.
  const char* name;
  float x, y;        // the target's centre, screen pixels
  float dirX, dirY;  // which way the tooltip must open
};

// Adds a screen-sized canvas and a wired tooltip to the HUD fixture. The tooltip moves under its
// target while shown and back under home when it hides, so its parent tells the tests which state
// it is in.
class Tooltip : public Hud {
 protected:
  void SetUp() override {
    // The base set-up has to be called explicitly, because this override replaces it and the SDK
    // and time scales would otherwise be left as they were.
    Hud::SetUp();
    canvas = Child("Canvas", nullptr);
    auto* crt = canvas->AddComponent<engine::ui::RectTransform>();
    crt->sizeDelta = {1280, 720};
    canvas->AddComponent<engine::ui::Canvas>();
    home = Child("Home", canvas);
    home->AddComponent<engine::ui::RectTransform>()->Stretch();
    auto* tip = Child("Tooltip", home);
    tip->SetActive(false);
    tipRect = tip->AddComponent<engine::ui::RectTransform>();
    tipRect->sizeDelta = {200, 80};
    auto* container = Child("Container", tip);
    container->AddComponent<engine::ui::RectTransform>()->Stretch();
    // The container is switched off separately from the tooltip, so activating the tooltip below
    // starts its component without showing anything.
    container->SetActive(false);
    auto* text = container->AddComponent<engine::ui::Text>();
    descriptor = tip->AddComponent<UIDescriptor>();
    descriptor->Container.Reset(container->GetComponent<engine::ui::RectTransform>());
    descriptor->DescriptionText.Reset(text);
    tip->SetActive(true);
  }
  // Anchoring both corners at the canvas's bottom left makes the anchored position equal to screen
  // pixels. The forced layout makes the target's screen position valid straight away, without a
  // frame.
  engine::ui::RectTransform* Target(float x, float y) {
    auto* t = Child("Item", canvas);
    auto* r = t->AddComponent<engine::ui::RectTransform>();
    r->anchorMin = r->anchorMax = {0, 0};
    r->anchoredPosition = {x, y};
    r->sizeDelta = {100, 60};
    engine::ui::Canvas::ForceUpdateCanvases();
    return r;
  }

  // Targets and home are siblings under the canvas, so losing a target leaves home in place.
  engine::SceneObject *canvas = nullptr, *home = nullptr;
  engine::ui::RectTransform* tipRect = nullptr;
  UIDescriptor* descriptor = nullptr;
};

// Tooltip already derives from the googletest base class, so the parameter comes from
// WithParamInterface; TestWithParam would bring in that base a second time.
class TooltipQuadrant : public Tooltip, public ::testing::WithParamInterface<Quadrant> {};

TEST_P(TooltipQuadrant, OpensTowardTheScreenCentreBesideItsTarget) {
  const Quadrant q = GetParam();
  engine::ui::RectTransform* target = Target(q.x, q.y);
  descriptor->ShowInfo(target, "Shield", 2);
  // ShowInfo has moved the tooltip, so the layout must run again before its screen position is
  // read.
  engine::ui::Canvas::ForceUpdateCanvases();
  EXPECT_TRUE(descriptor->Container->gameObject()->activeInHierarchy());
  EXPECT_EQ(descriptor->DescriptionText->text, "Shield");
  // Measured from centre to centre. For BottomLeft the target at (200, 150) puts the tooltip at
  // (350, 220); for TopRight, (1000, 600) gives (850, 530), so both open toward the middle of the
  // screen.
  const engine::Vector2 d = tipRect->screenPosition() - target->screenPosition();
  EXPECT_NEAR(d.x, q.dirX * 150, 0.5f);
  EXPECT_NEAR(d.y, q.dirY * 70, 0.5f);
}

// (200 + 100) / 2 = 150 across, (80 + 60) / 2 = 70 up or down.
INSTANTIATE_TEST_SUITE_P(Quadrants, TooltipQuadrant,
                         ::testing::Values(Quadrant{"BottomLeft", 200, 150, 1, 1},
                                           Quadrant{"BottomRight", 1000, 150, -1, 1},
                                           Quadrant{"TopLeft", 200, 600, 1, -1},
                                           Quadrant{"TopRight", 1000, 600, -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tooltip, HidesAfterItsTimeInRealTimeAndGoesHome) {
  engine::ui::RectTransform* target = Target(200, 150);
  GameplayUtils::PauseGame();
  descriptor->ShowInfo(target, "Magnet", 1);
  // While shown, the tooltip is a child of its target; the last check shows that timing out also
  // undoes this.
  EXPECT_EQ(tipRect->transform()->parent(), target->transform());
  rt.StepSeconds(1.2f);
  EXPECT_FALSE(descriptor->Container->gameObject()->activeSelf()) << "real time runs while paused";
  EXPECT_EQ(tipRect->transform()->parent(), home->transform());
}

TEST_F(Tooltip, OutlivesATargetThatIsDestroyedOrHidden) {
  engine::ui::RectTransform* target = Target(1000, 600);
  descriptor->ShowInfo(target, "Shield", 5);
  // Destroying an object takes its children with it, so the tooltip has to leave the target before
  // that happens.
  engine::World::Destroy(target->gameObject());
  rt.Step();
  // Asserted because the checks after it use the descriptor, which would be gone had it been
  // destroyed with the target.
  ASSERT_EQ(UIDescriptor::Instance(), descriptor) << "the tooltip was not taken down with its target";
  EXPECT_EQ(tipRect->transform()->parent(), home->transform());
  EXPECT_FALSE(descriptor->Container->gameObject()->activeSelf());

  target = Target(200, 150);
  descriptor->ShowInfo(target, "Magnet", 5);
  target->gameObject()->SetActive(false);
  // Hiding a target sends the tooltip home within the call, with no Step. Left under the hidden
  // target it would be inactive in the hierarchy, which the next check rules out.
  EXPECT_EQ(tipRect->transform()->parent(), home->transform());
  EXPECT_TRUE(descriptor->gameObject()->activeInHierarchy());
  // Shown on another target, the first one's going no longer matters.
  auto* second = Target(1000, 150);
  descriptor->ShowInfo(second, "Speed", 5);
  // The tooltip now belongs to the second target, so the end of the first must neither hide it nor
  // send it home.
  engine::World::Destroy(target->gameObject());
  rt.Step();
  EXPECT_EQ(tipRect->transform()->parent(), second->transform());
  EXPECT_TRUE(descriptor->Container->gameObject()->activeSelf());
}

}  // namespace
