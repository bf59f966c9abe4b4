// The graphic presets over a fresh profile: what each choice puts on the engine
// and in the store, changes made while paused, and the waiting panel's ids.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>

#include "core/BaseProfile.h"
#include "core/GameplayUtils.h"
#include "core/QualityManager.h"
#include "core/WaitingPanelController.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/QualitySettings.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

namespace {

namespace fs = std::filesystem;
using namespace Game::GlobalComponent::Quality;

// The scene and its runtime are new for every case, but the quality and render settings, the time
// scale and the open store are static and outlive it. Both SetUp and TearDown therefore reset
// them, or one case's preset would leak into the next.
class Presets : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (fs::temp_directory_path() / ("bayside-quality-" + std::to_string(::getpid()) + ".db")).string();
    Remove();
    engine::Prefs::Open(path_);
    engine::Time::SetTimeScale(1);
    GameplayUtils::_currentTimeScale = 1;
    engine::QualitySettings::Reset();
    engine::RenderSettings::Reset();
    engine::World& w = rt.world();
    engine::SceneObject* camObject = w.CreateObject("Camera");
    camObject->SetTag("MainCamera");
    camera = camObject->AddComponent<engine::Camera>();
    // No preset checked here uses 1000, so a far clip of 100 after the first step shows that the
    // manager reached this camera.
    camera->farClipPlane = 1000;
    panel = w.CreateObject("WaitingPanel");
    panel->SetActive(false);
    engine::SceneObject* waitObject = w.CreateObject("Waiting");
    waiting = waitObject->AddComponent<WaitingPanelController>();
    waiting->PanelWaiting.Reset(panel);
    engine::SceneObject* buttonObject = w.CreateObject("UltraButton");
    // The button stays inactive until its preset and its state object are set, so that it is
    // complete when it becomes active.
    buttonObject->SetActive(false);
    ultraButton = buttonObject->AddComponent<QualityButton>();
    ultraButton->QualityLvl = QualityLvls::Ultra;
    ultraOn = w.CreateObject("On", buttonObject->transform());
    ultraButton->OnStateObject.Reset(ultraOn);
    buttonObject->SetActive(true);
    manager = w.CreateObject("QualityManager")->AddComponent<QualityManager>();
    rt.Step();  // the manager applies the stored preset at its start
  }
  void TearDown() override {
    engine::Time::SetTimeScale(1);
    GameplayUtils::_currentTimeScale = 1;
    engine::RenderSettings::Reset();
    engine::QualitySettings::Reset();
    engine::Prefs::Close();
    Remove();
  }
  // The database may have a write-ahead log and a shared-memory file beside it, and a log left
  // behind could bring old values into the next case. Removing a file that is not there is no
  // error.
  void Remove() {
    for (const char* ext : {"", "-wal", "-shm"}) fs::remove(path_ + ext);
  }

  std::string path_;
  // The objects below belong to this runtime's world and are not freed here. It is destroyed after
  // TearDown, when the store is already closed.
  engine::Runtime rt;
  engine::Camera* camera = nullptr;
  engine::SceneObject* panel = nullptr;
  WaitingPanelController* waiting = nullptr;
  QualityButton* ultraButton = nullptr;
  engine::SceneObject* ultraOn = nullptr;
  QualityManager* manager = nullptr;
};

TEST_F(Presets, ASceneStartAppliesTheStoredLowPreset) {
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 6);
  EXPECT_EQ(camera->farClipPlane, 100);
  EXPECT_FALSE(engine::RenderSettings::fog);
  EXPECT_FALSE(ultraOn->activeSelf());
}

struct PresetCase {
  const char* name;
  std::function<void(QualityManager&)> choose;
  int level, farClip;
  bool fog;
  // Checked only when fog is on. The expected starts are a quarter of the far clip without its
  // fraction: 650 / 4 = 162.5 gives 162, and 333 / 4 = 83.25 gives 83.
  float fogStart;
  int pedestrians, vehicles;
};

class PresetChoice : public Presets, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(PresetChoice, SetsLevelFarClipFogAndTraffic) {
  const PresetCase& c = GetParam();
  c.choose(*manager);
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), c.level);
  EXPECT_EQ(camera->farClipPlane, static_cast<float>(c.farClip));
  EXPECT_EQ(engine::RenderSettings::fog, c.fog);
  if (c.fog) {
    EXPECT_EQ(engine::RenderSettings::fogMode, engine::FogMode::Linear);
    EXPECT_EQ(engine::RenderSettings::fogStartDistance, c.fogStart);
    EXPECT_EQ(engine::RenderSettings::fogEndDistance, static_cast<float>(c.farClip));
  }
  EXPECT_EQ(QualityManager::FarClipPlane(), c.farClip);
  EXPECT_EQ(QualityManager::CountPedestrians(), c.pedestrians);
  EXPECT_EQ(QualityManager::CountVehicles(), c.vehicles);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PresetChoice,
    ::testing::Values(PresetCase{"UltraAtOnce",
                                 [](QualityManager&) { QualityManager::ChangeQuality(QualityLvls::Ultra, true); }, 9,
                                 650, true, 162, 3, 3},
                      PresetCase{"MidAfterLowKeepsTheLowTraffic",
                                 [](QualityManager&) {
                                   // Low puts the 8 back to 3, and Mid does not raise it again, so
                                   // the order of the two choices decides the traffic.
                                   QualityManager::SetCountPedestrians(8);
                                   QualityManager::ChangeQuality(QualityLvls::Low, true);
                                   QualityManager::ChangeQuality(QualityLvls::Mid, true);
                                 },
                                 7, 250, true, 62, 3, 3},
                      PresetCase{"HighStoresTrafficClamped",
                                 [](QualityManager&) {
                                   // The counts are kept within 3 to 10: 40 becomes 10 and -2
                                   // becomes 3, and High leaves both as they are.
                                   QualityManager::SetCountPedestrians(40);
                                   QualityManager::SetCountVehicles(-2);
                                   // The overload for int takes an engine level, 6 for Low up to 9
                                   // for Ultra, where the enum overload takes a preset id.
                                   QualityManager::ChangeQuality(8, true);
                                 },
                                 8, 450, true, 112, 10, 3},
                      PresetCase{"AnUnknownLevelIsLow", [](QualityManager&) { QualityManager::ChangeQuality(4, true); },
                                 6, 100, false, 0, 3, 3},
                      PresetCase{"SliderTruncatesTheFarClip",
                                 [](QualityManager& m) {
                                   QualityManager::ChangeQuality(QualityLvls::Mid, true);
                                   m.ChangeCameraCliping(333.7f);
                                 },
                                 7, 333, true, 83, 3, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The level is asked at every hit and kept between changes of the store: each
// way the stored value can change must show at the next question.
TEST_F(Presets, TheLevelFollowsEveryChangeOfTheStore) {
  const std::string other = path_ + ".other";
  for (const char* ext : {"", "-wal", "-shm"}) fs::remove(other + ext);
  // The steps build on one another: the level left by one is what the next must replace, so their
  // order matters.
  struct Step {
    const char* what;
    std::function<void()> change;
    QualityLvls expected;
  };
  // Stored 7, 8 and 9 read as Mid, High and Ultra, a missing or unreadable text as Low. The first
  // store is Low on its return because its key was deleted two steps earlier.
  const Step steps[] = {
      {"a preset chosen", [] { QualityManager::ChangeQuality(QualityLvls::High, true); }, QualityLvls::High},
      {"the value stored directly", [] { BaseProfile::StoreValue(9, "QualityLevel"); }, QualityLvls::Ultra},
      {"an unreadable text", [] { engine::Prefs::SetString(BaseProfile::Key("QualityLevel"), "{"); }, QualityLvls::Low},
      {"stored again", [] { BaseProfile::StoreValue(8, "QualityLevel"); }, QualityLvls::High},
      {"the key deleted", [] { engine::Prefs::DeleteKey(BaseProfile::Key("QualityLevel")); }, QualityLvls::Low},
      {"another store opened",
       [&] {
         engine::Prefs::Open(other);
         BaseProfile::StoreValue(7, "QualityLevel");
       },
       QualityLvls::Mid},
      {"the first store again", [&] { engine::Prefs::Open(path_); }, QualityLvls::Low},
      {"the mid store reopened", [&] { engine::Prefs::Open(other); }, QualityLvls::Mid},
      {"everything deleted", [] { engine::Prefs::DeleteAll(); }, QualityLvls::Low},
  };
  // Asking before the first change gives the manager a kept level, so the first step too has
  // something stale to replace.
  EXPECT_EQ(QualityManager::QualityLvl(), QualityLvls::Low);
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(QualityManager::QualityLvl(), step.expected) << step.what;
    EXPECT_EQ(QualityManager::QualityLvl(), step.expected) << step.what << ", asked again";
  }
  engine::Prefs::Open(path_);
  for (const char* ext : {"", "-wal", "-shm"}) fs::remove(other + ext);
}

TEST_F(Presets, UltraButtonShowsItselfSelectedAndABenchmarkResultOnlyStores) {
  ultraButton->SetQualityLvl();
  EXPECT_TRUE(ultraOn->activeSelf());
  EXPECT_EQ(QualityManager::QualityLvl(), QualityLvls::Ultra);

  // With false the new level reaches the store and the buttons but not the engine or the camera,
  // which keep Ultra's 9 and 650.
  QualityManager::ChangeQuality(8, false);
  EXPECT_EQ(QualityManager::QualityLevel(), 8);
  EXPECT_EQ(QualityManager::FarClipPlane(), 450);
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 9) << "nothing changes on screen";
  EXPECT_EQ(camera->farClipPlane, 650);
  EXPECT_FALSE(ultraOn->activeSelf()) << "the buttons follow the stored preset";

  // 7 is Mid's engine level but no preset id, so the enum overload leaves the stored 8 alone.
  QualityManager::ChangeQuality(static_cast<QualityLvls>(7), true);
  EXPECT_EQ(QualityManager::QualityLevel(), 8) << "a preset id outside the four is ignored";
}

TEST_F(Presets, APausedChangeWaitsThirtyFramesBehindThePanelButIsStoredAtOnce) {
  GameplayUtils::PauseGame();
  QualityManager::ChangeQuality(QualityLvls::High, true);
  EXPECT_EQ(QualityManager::QualityLevel(), 8);
  EXPECT_TRUE(waiting->IsActivate());
  int frames = 0;
  // The bound of 100 turns a change that never arrives into a failed count instead of an endless
  // loop.
  while (engine::QualitySettings::GetQualityLevel() != 8 && frames < 100) {
    EXPECT_TRUE(panel->activeSelf()) << "frame " << frames;
    EXPECT_EQ(camera->farClipPlane, 100);
    rt.Step();
    ++frames;
  }
  EXPECT_EQ(frames, QualityManager::DeferredFrames);
  EXPECT_EQ(camera->farClipPlane, 450);
  EXPECT_EQ(engine::RenderSettings::fogStartDistance, 112);
  EXPECT_FALSE(panel->activeSelf()) << "the panel goes with the last wait";
  // The wait counts frames rather than game time, so it ends while the game is still paused, and
  // applying the preset does not resume it.
  EXPECT_TRUE(GameplayUtils::OnPause());
}

TEST_F(Presets, ChangeFogFollowsTheStoredPresetOrTurnsItOff) {
  QualityManager::ChangeQuality(QualityLvls::Ultra, true);
  // The argument means off: true removes the fog, false brings back the stored preset's, which for
  // Ultra starts at 650 / 4, cut to 162.
  QualityManager::ChangeFog(true);
  EXPECT_FALSE(engine::RenderSettings::fog);
  QualityManager::ChangeFog(false);
  EXPECT_TRUE(engine::RenderSettings::fog);
  EXPECT_EQ(engine::RenderSettings::fogStartDistance, 162);
}

TEST(WaitingPanel, IdsWrapFromTheLargestToTheSmallestWithoutOverflow) {
  const int saved = WaitingPanelController::lastID;
  WaitingPanelController::lastID = INT_MAX - 1;
  EXPECT_EQ(WaitingPanelController::NextId(), INT_MAX);
  // Adding 1 to INT_MAX would be undefined behaviour for a signed int; the count goes on at
  // INT_MIN + 1, so INT_MIN is passed over.
  EXPECT_EQ(WaitingPanelController::NextId(), INT_MIN + 1);
  WaitingPanelController::lastID = saved;
}

TEST_F(Presets, ConditionWaitsEndWhenTheConditionHoldsAndTheLastOneHidesThePanel) {
  bool ready = false;
  int ran = 0;
  // Two waits share the panel. The first is held by ready, so when the second ends the panel must
  // stay until both are done.
  waiting->StartWaiting([&ran] { ++ran; }, [&ready] { return ready; });
  waiting->StartWaiting([&ran] { ++ran; }, WaitingPanelController::Condition{});
  rt.Step();
  EXPECT_EQ(ran, 1) << "a missing condition holds at the first end of frame";
  EXPECT_TRUE(panel->activeSelf());
  ready = true;
  rt.Step();
  EXPECT_EQ(ran, 2);
  EXPECT_FALSE(panel->activeSelf());
}

TEST(QualityManagerInstance, ThrowsWithoutAManager) {
  // A bare runtime has no manager. The inner catch checks the message and throws again, because
  // EXPECT_THROW needs the exception to leave the block.
  engine::Runtime rt;
  EXPECT_THROW(
      {
        try {
          QualityManager::Instance();
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "QualityManager is not initialized");
          throw;
        }
      },
      std::runtime_error);
}

}  // namespace
