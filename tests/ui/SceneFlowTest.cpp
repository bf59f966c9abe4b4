// The scene flow's parts: the loading screen and the delayed loader.
#include <gtest/gtest.h>

#include <string>

#include "core/GameplayUtils.h"
#include "engine/app/Application.h"
#include "engine/object/World.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/PanelAnimator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/player/TempPrefs.h"
#include "ui/AsyncSceneLoader.h"
#include "ui/LoadSceneController.h"
#include "ui/MApplication.h"
#include "ui/MenuPanelManager.h"
#include "ui/UIMenu.h"

namespace {

using engine::SceneManager;

// Expected result for one screen size and one progress value. The bar's background and its fill
// share the left edge, the top and the height; the fill's width alone follows progress.
struct LayoutCase {
  const char* name;
  int W, H;
  float progress;
  engine::gui::GuiRect back, bar, spinner;
};

class LoadingScreenLayout : public ::testing::TestWithParam<LayoutCase> {};

// The lambda's checks serve all three rectangles, so the text passed as the last argument is what
// tells which of them was wrong when one fails.
TEST_P(LoadingScreenLayout, BarAtTheBottomSpinnerSquareByTheWidth) {
  const LayoutCase& c = GetParam();
  const auto l = AsyncSceneLoader::ScreenLayout(c.W, c.H, c.progress);
  auto expect = [](const engine::gui::GuiRect& got, const engine::gui::GuiRect& want, const char* what) {
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.width, want.width) << what;
    EXPECT_FLOAT_EQ(got.height, want.height) << what;
  };
  expect(l.back, c.back, "bar background");
  expect(l.bar, c.bar, "bar fill");
  expect(l.spinner, c.spinner, "spinner");
}

// In the first case the background starts at 1920 / 10 = 192 and 1080 * 0.8 = 864, and measures
// 1920 * 0.8 = 1536 by 1080 / 20 = 54. Half progress fills 1536 * 0.5 = 768. The spinner is 1920 /
// 10 = 192 on each side, centred at 960 - 96 = 864, with its top at 1080 / 6 = 180.
INSTANTIATE_TEST_SUITE_P(
    Screens, LoadingScreenLayout,
    ::testing::Values(
        LayoutCase{"FullHdHalfWay", 1920, 1080, 0.5f, {192, 864, 1536, 54}, {192, 864, 768, 54}, {864, 180, 192, 192}},
        LayoutCase{
            "NothingLoadedYetHasNoFill", 1280, 720, 0, {128, 576, 1024, 36}, {128, 576, 0, 36}, {576, 120, 128, 128}},
        // Integer division: 1001 / 2 - 1001 / 20 = 500 - 50, 1001 / 10 = 100.
        LayoutCase{"OddWidthRoundsDown",
                   1001,
                   601,
                   1,
                   {100.1f, 480.8f, 800.8f, 30.05f},
                   {100.1f, 480.8f, 800.8f, 30.05f},
                   {450, 100, 100, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

// The smallest scene data used here: an "objects" array with one entry that has nothing but a
// name.
engine::Json OneObjectScene(const char* object) {
  return engine::Json{{"objects", engine::Json::array({engine::Json{{"name", object}}})}};
}

class SceneFlow : public ::testing::Test {
 protected:
  // The scenes have to be registered before LoadNow asks for one by name. Each test then starts in
  // FlowFrom with a loader that has its sprites and its error text, one frame after they were
  // made.
  void SetUp() override {
    engine::Time::SetTimeScale(1);
    SceneManager::RegisterScene("FlowFrom", OneObjectScene("Left"));
    // The plain path loads by the scenes' own names; this one stands in for the benchmark's.
    SceneManager::RegisterScene("PerformanceDetecting", OneObjectScene("Benchmark"));
    // Three objects, where the other scenes have one; the progress test expects at least three
    // rises while this scene loads.
    SceneManager::RegisterScene(
        "FlowTo",
        engine::Json{{"objects", engine::Json::array({engine::Json{{"name", "A"}}, engine::Json{{"name", "B"}},
                                                      engine::Json{{"name", "C"}}})}});
    SceneManager::LoadNow("FlowFrom");
    // Made after FlowFrom is loaded, so the loader belongs to that scene and is destroyed along
    // with it.
    auto* o = rt.world().CreateObject("Loader");
    loader = o->AddComponent<AsyncSceneLoader>();
    loader->Spinner = engine::ui::Sprites::Find(AsyncSceneLoader::SpinnerSprite);
    loader->Back = engine::ui::Sprites::Find(AsyncSceneLoader::BackSprite);
    loader->Bar = engine::ui::Sprites::Find(AsyncSceneLoader::BarSprite);
    auto* text = rt.world().CreateObject("Error");
    // The error text starts hidden, so the failure test can see the loader switch it on.
    text->SetActive(false);
    loader->ErrorText.Reset(text->AddComponent<engine::ui::Text>());
    // The raw pointer says nothing about whether the loader is still alive. This reference turns
    // false once the loader is destroyed, so the tests ask it first.
    handle.Reset(loader);
    rt.Step();
  }
  // The time scale is static and outlasts the fixture; a test that ends while paused would
  // otherwise slow the next one.
  void TearDown() override { engine::Time::SetTimeScale(1); }

  // Declared before the runtime, so it is constructed first and destroyed last: preferences stay
  // redirected for as long as the runtime lives.
  testing_support::TempPrefs prefs;
  engine::Runtime rt;
  // May be dereferenced only while handle is true.
  AsyncSceneLoader* loader = nullptr;
  engine::Ref<AsyncSceneLoader> handle;
};

TEST_F(SceneFlow, LoadingScreenShowsProgressUntilTheLeftSceneGoes) {
  loader->LoadScene("FlowTo");
  // Both the flag and the three textures are there as soon as LoadScene returns, before any frame
  // has run.
  EXPECT_TRUE(loader->loading);
  ASSERT_TRUE(loader->spinner && loader->back && loader->bar);
  EXPECT_EQ(loader->spinner->width(), 64) << "exactly the sprite's region of the sheet";
  EXPECT_EQ(loader->back->height(), 16);
  // The bar fill is the sheet's light blue, not the background below it.
  EXPECT_GT(loader->bar->GetPixel(8, 8).b, 0.9f);
  EXPECT_LT(loader->back->GetPixel(8, 8).b, 0.3f);

  // Half a second of game time passes before the load starts.
  rt.StepSeconds(0.45f);
  // 0.45 s is just short of the half second, so neither progress nor the target scene may have
  // moved.
  EXPECT_FLOAT_EQ(loader->progress, 0);
  EXPECT_FALSE(SceneManager::IsLoaded("FlowTo"));

  float last = 0;
  int rises = 0;
  // The frame limit keeps a load that never finishes from hanging the test; the handle check ends
  // the loop in the normal case.
  for (int i = 0; i < 120 && handle; ++i) {
    rt.Step();
    // The step just made may have destroyed the loader, so it must be checked again before
    // progress is read.
    if (!handle) break;
    EXPECT_GE(loader->progress, last);
    // Full progress is never seen here: by the time the load is complete, the loader has gone with
    // its scene.
    EXPECT_LT(loader->progress, 1.f);
    // Counts only frames where progress really grew, as the check above also accepts a bar that
    // stands still.
    rises += loader->progress > last;
    last = loader->progress;
    EXPECT_TRUE(loader->loading);
  }
  EXPECT_GE(rises, 3) << "the bar grows over several frames";
  EXPECT_FALSE(handle) << "the loader goes with the scene it belongs to";
  rt.StepFrames(10);
  EXPECT_TRUE(SceneManager::IsLoaded("FlowTo"));
  EXPECT_FALSE(SceneManager::IsLoaded("FlowFrom"));
}

// Two clocks are told apart here. The pause stops game time, which the load waits for, while the
// spinner counts real time and keeps turning.
TEST_F(SceneFlow, SpinnerWaitsHalfASecondThenTurnsInRealTimeEvenWhilePaused) {
  GameplayUtils::PauseGame();
  loader->LoadScene("FlowTo");
  rt.StepSeconds(0.45f);
  EXPECT_FLOAT_EQ(loader->angle, 0) << "still for the first half second";
  rt.StepSeconds(1.05f);  // 0.5 .. 1.5 s: a tick at each tenth, both ends included
  // Ticks at 0.5, 0.6 and so on up to 1.5 s make 11 ticks, and 11 * -5 = -55 degrees.
  EXPECT_NEAR(loader->angle, -55, 0.01f) << "5 degrees every 0.1 s, backwards";
  EXPECT_FLOAT_EQ(loader->progress, 0) << "the load itself waits for game time";
  EXPECT_FALSE(SceneManager::IsLoaded("FlowTo"));
  // TearDown restores only the time scale; the pause state kept by GameplayUtils has to be ended
  // here.
  GameplayUtils::ResumeGame();
}

TEST_F(SceneFlow, BrokenSceneLoadSaysSoAndTheMenuStays) {
  loader->LoadScene("NoSuchFlowScene");
  // 0.6 s takes the loader past its half-second wait, so the load has been tried and has failed.
  rt.StepSeconds(0.6f);
  // A failed load must leave the loader alive; the checks below dereference it.
  ASSERT_TRUE(handle);
  EXPECT_FALSE(loader->loading) << "nothing more is drawn";
  EXPECT_NE(loader->error.find("NoSuchFlowScene"), std::string::npos) << loader->error;
  ASSERT_TRUE(loader->ErrorText.Get());
  EXPECT_TRUE(loader->ErrorText.Get()->gameObject()->activeSelf());
  EXPECT_EQ(loader->ErrorText.Get()->text, AsyncSceneLoader::FailedText);
  EXPECT_TRUE(SceneManager::IsLoaded("FlowFrom"));

  // A second try after the failure starts clean and goes through.
  loader->LoadScene("FlowTo");
  // The old message is cleared within the LoadScene call, before the new load has done anything.
  EXPECT_TRUE(loader->error.empty());
  rt.StepFrames(120);
  EXPECT_TRUE(SceneManager::IsLoaded("FlowTo"));
}

// LoadSceneController has two ways to load: through the loading screen when Loader is set, or
// directly when it is not. Only the direct way stores MenuState for the next menu.
TEST_F(SceneFlow, PlainLoadCarriesTheMenuStateTheLoaderPathLeavesIt) {
  MApplication::SetMenuState(Constants::MenuState::None);
  auto* c = rt.world().CreateObject("Plain")->AddComponent<LoadSceneController>();
  c->SceneToLoad = Constants::Scenes::Game;  // never reached: the load goes to a stand-in below
  c->MenuState = Constants::MenuState::Levels;
  c->Loader.Reset(loader);
  c->Delay = 0.2f;
  c->Load();
  rt.StepSeconds(0.1f);
  EXPECT_FALSE(loader->loading) << "Delay is waited first";
  // 0.1 + 0.15 = 0.25 s exceeds the Delay of 0.2 s, so the loader has been started. Its own
  // half-second wait has barely begun.
  rt.StepSeconds(0.15f);
  EXPECT_TRUE(loader->loading);
  EXPECT_EQ(MApplication::MenuState(), Constants::MenuState::None) << "the loading screen's path sets no state";

  // Without a loader: a plain load, after the state is set.
  auto* plain = rt.world().CreateObject("Plain2")->AddComponent<LoadSceneController>();
  plain->SceneToLoad = Constants::Scenes::PerformanceDetecting;
  plain->MenuState = Constants::MenuState::Levels;
  // Calling DelayLoad directly skips the wait, and the state is already set when it returns.
  plain->DelayLoad();
  EXPECT_EQ(MApplication::MenuState(), Constants::MenuState::Levels);
  rt.StepFrames(3);
  EXPECT_TRUE(SceneManager::IsLoaded("PerformanceDetecting"));
  MApplication::SetMenuState(Constants::MenuState::None);

  // A build without the scene: the load is refused with a message, and play goes on.
  const std::string data = engine::app::Application::DataPath();
  // With the data path on a temporary directory the Menu scene, which is not registered here,
  // cannot be found. The path is shared by the whole process, so it is put back right after the
  // call.
  engine::app::Application::SetDataPath(testing::TempDir());
  auto* missing = rt.world().CreateObject("Plain3")->AddComponent<LoadSceneController>();
  missing->SceneToLoad = Constants::Scenes::Menu;
  missing->DelayLoad();
  engine::app::Application::SetDataPath(data);
  rt.StepFrames(2);
  EXPECT_TRUE(SceneManager::IsLoaded("PerformanceDetecting"));
  EXPECT_EQ(engine::app::Application::SleepTimeout(), engine::app::Application::NeverSleep)
      << "the screen stays on once the application state is used";
}

// The menu state is a message from one scene to the next menu: it is read once, reset to None, and
// does not affect the menu after that.
TEST_F(SceneFlow, MenuStateLevelsOpensTheNextMenuOnTheLevelSelectOnce) {
  // Panels are handed out inactive, so one that is current later was opened by the menu.
  auto panel = [&](const char* name) {
    auto* o = rt.world().CreateObject(name);
    o->AddComponent<engine::ui::RectTransform>();
    auto* p = o->AddComponent<engine::ui::PanelAnimator>();
    o->SetActive(false);
    return p;
  };
  auto* main = panel("Main");
  auto* levels = panel("Levels");
  // The menu object stays inactive until its references are set. On an active object the
  // components would begin to run as they are added, with no panels to open.
  auto openMenu = [&] {
    auto* o = rt.world().CreateObject("Menu");
    o->SetActive(false);
    auto* presetter = o->AddComponent<MenuPreSetter>();
    auto* switcher = o->AddComponent<MenuPanelManager>();
    switcher->FirstOpen.Reset(main);
    presetter->PanelManager.Reset(switcher);
    presetter->LevelsPanel.Reset(levels);
    o->SetActive(true);
    rt.Step();
    return switcher;
  };
  MApplication::SetMenuState(Constants::MenuState::Levels);
  MenuPanelManager* first = openMenu();
  EXPECT_EQ(first->GetCurrentPanel(), levels);
  EXPECT_EQ(MApplication::MenuState(), Constants::MenuState::None) << "used once";
  // The first menu must be gone before the second is built; the step lets the destruction take
  // effect.
  engine::World::Destroy(first->gameObject());
  rt.Step();
  EXPECT_EQ(openMenu()->GetCurrentPanel(), main) << "the menu after that opens as usual";
}

}  // namespace
