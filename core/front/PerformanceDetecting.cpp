/*
 * Runs the tests as a chain of events. Start checks the references and sums the expected time,
 * StartGroup starts one group and returns, and a finished test comes back through EndTest, which
 * either waits for the rest of the group or moves index on and calls StartGroup again. Conclude is
 * where the chain stops; it sets testEnd, after which results are dropped. The scores in
 * testResults_ add up across groups, while FixedUpdate only shows progress from the expected time
 * and has no part in ending the tests.
 */
#include "core/front/PerformanceDetecting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/BaseProfile.h"
#include "core/QualityManager.h"
#include "engine/app/Application.h"
#include "engine/gui/Gui.h"
#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ui/LoadSceneController.h"
#include "ui/PerformanceDetectingManager.h"

namespace Game::GlobalComponent {

using Quality::QualityManager;

void PerformanceDetecting::TestGroup::Reflect(engine::reflect::FieldList<TestGroup>& f) {
  f.Field("Name", &TestGroup::Name);
  f.Field("PerformanceTests", &TestGroup::PerformanceTests);
}

ENGINE_REFLECT(PerformanceDetecting, engine::Behaviour) {
  t.Field("ResultToUltraQuality", &PerformanceDetecting::ResultToUltraQuality);
  t.Field("ResultToHighQuality", &PerformanceDetecting::ResultToHighQuality);
  t.Field("ResultToMidQuality", &PerformanceDetecting::ResultToMidQuality);
  t.Field("ResultToLowQuality", &PerformanceDetecting::ResultToLowQuality);
  t.Field("MinRam", &PerformanceDetecting::MinRam);
  t.Field("TestGroups", &PerformanceDetecting::TestGroups);
  t.Field("ResultPanel", &PerformanceDetecting::ResultPanel);
  t.Field("MainMenuLoader", &PerformanceDetecting::MainMenuLoader);
  t.Field("BonusGameLoader", &PerformanceDetecting::BonusGameLoader);
  t.Field("ProgressBar", &PerformanceDetecting::ProgressBar);
  t.Field("ProgressText", &PerformanceDetecting::ProgressText);
  t.Field("Test", &PerformanceDetecting::Test);
  t.Field("IsDebug", &PerformanceDetecting::IsDebug);
  t.Field("detectingTime", &PerformanceDetecting::detectingTime);
  t.Field("index", &PerformanceDetecting::index);
  t.Field("testEnd", &PerformanceDetecting::testEnd);
  t.Field("startTesting", &PerformanceDetecting::startTesting);
  t.Method("PlayAnyway", &PerformanceDetecting::PlayAnyway);
  t.Method("PlayBonusGame", &PerformanceDetecting::PlayBonusGame);
}

// True means the device falls short, not that it meets the limit: 512 MB against a MinRam of 600
// gives true, exactly 600 gives false. A negative systemMemoryMB asks the system instead; 0 is
// taken as a set value.
bool PerformanceDetecting::MinimumRequirements() const {
  const int memory = systemMemoryMB >= 0 ? systemMemoryMB : engine::app::Application::SystemMemorySizeMB();
  return static_cast<float>(memory) < MinRam;
}

void PerformanceDetecting::Start() {
  // Every test reference is checked before anything starts, because the time sum below uses them
  // without a check. A throw here comes before startTesting is set, so it does not set FixedUpdate
  // going.
  for (std::size_t g = 0; g < TestGroups.size(); ++g)
    for (std::size_t i = 0; i < TestGroups[g].PerformanceTests.size(); ++i)
      if (!TestGroups[g].PerformanceTests[i])
        throw std::runtime_error(
            fmt::format("PerformanceDetecting on \"{}\": TestGroups[{}] (\"{}\") "
                        "PerformanceTests[{}] is not set",
                        gameObject()->name, g, TestGroups[g].Name, i));
  startTesting = true;
  const int memory = systemMemoryMB >= 0 ? systemMemoryMB : engine::app::Application::SystemMemorySizeMB();
  memoryText_ = std::to_string(memory) + " MB";
  if (engine::ui::Text* t = Test.Get()) t->text = memoryText_;
  if (MinimumRequirements()) {
    Conclude(0);
    return;
  }
  index = 0;
  detectingTime = 0;
  for (const TestGroup& group : TestGroups) {
    float longest = 0;
    // Tests in a group run side by side, so a group takes as long as its longest test: one group
    // of 3 and 5 seconds, then one of 2 seconds, give 5 + 2 = 7.
    for (const auto& test : group.PerformanceTests) longest = std::max(longest, test->DetectingTime);
    detectingTime += longest;
  }
  progressMax_ = detectingTime;
  if (engine::ui::Slider* bar = ProgressBar.Get()) {
    bar->minValue = 0;
    bar->maxValue = progressMax_;
  }
  StartGroup();
}

float PerformanceDetecting::CurrentResult() const {
  // A mean of 0 here would read as a failed score and keep the first group from starting.
  if (testResults_.empty()) return std::numeric_limits<float>::quiet_NaN();
  float sum = 0;
  for (const auto& [test, score] : testResults_) sum += score;
  return sum / static_cast<float>(testResults_.size());
}

void PerformanceDetecting::StartGroup() {
  // Groups without tests would never end: they are passed over.
  while (index < static_cast<int>(TestGroups.size()) && TestGroups[index].PerformanceTests.empty()) ++index;
  // No score yet counts as not below the limit.
  if (index >= static_cast<int>(TestGroups.size()) || CurrentResult() < ResultToMidQuality) {
    Conclude(CurrentResult());
    return;
  }
  // Init may end a test at once; the group is taken by value so that what
  // that ending starts does not pull the list from under this loop.
  const std::vector<engine::Ref<PerformanceTest>> tests = TestGroups[index].PerformanceTests;
  // Remembered because a test that ends inside Init can move index on through EndTest; the check
  // in the loop then keeps the remaining tests of this group from starting after it is over.
  const int group = index;
  for (const auto& ref : tests) {
    PerformanceTest* test = ref.Get();
    if (!test || testEnd || index != group) continue;
    // IsEnd is cleared and the handler added before Init, which may report the score at once.
    test->IsEnd = false;
    test->EndTestingEvent.Add([this](float result, PerformanceTest* t) { EndTest(result, t); });
    test->Init();
  }
}

void PerformanceDetecting::EndTest(float result, PerformanceTest* test) {
  if (testEnd) return;
  if (!test->IsNotReturnResults) {
    // A test that reports again replaces its score instead of adding one, so it keeps a single
    // weight in the mean.
    auto it =
        std::find_if(testResults_.begin(), testResults_.end(), [test](const auto& e) { return e.first.Get() == test; });
    if (it != testResults_.end())
      it->second = result;
    else
      testResults_.emplace_back(engine::Ref<PerformanceTest>(test), result);
  }
  bool groupRunning = false;
  if (index < static_cast<int>(TestGroups.size()))
    for (const auto& t : TestGroups[index].PerformanceTests)
      if (t && !t->IsEnd) groupRunning = true;
  // Unlike "at least the limit", "not below" holds with no counted score, so
  // an uncounted test that ends first leaves the rest of its group running.
  if (groupRunning && !(CurrentResult() < ResultToMidQuality)) return;
  // With the default limits a first score of 40 ends the group at once, since 40 is below 50;
  // StartGroup then finds the same low mean and concludes.
  ++index;
  StartGroup();
}

int PerformanceDetecting::LevelFor(float r) const {
  // The limits are strict and tried from the top, so they must fall in this order: with the
  // defaults 95 gives 8, 70 gives 7, 50 gives 6 and 20 gives 0. Not a number fails every
  // comparison and gives 0 as well.
  if (r > ResultToUltraQuality) return UltraLevel;
  if (r > ResultToHighQuality) return HighLevel;
  if (r > ResultToMidQuality) return MidLevel;
  if (r > ResultToLowQuality) return LowLevel;
  return 0;
}

void PerformanceDetecting::Conclude(float result) {
  testEnd = true;
  // At zero FixedUpdate shows 100% and puts the bar away, even when the tests ended early.
  detectingTime = 0;
  engine::log::Info("PerformanceDetecting: score {}", result);
  const int level = LevelFor(result);
  if (level != 0) {
    QualityManager::ChangeQuality(level, false);
    BaseProfile::StoreValue(true, PerformanceDetectingManager::DetectedKey);
    if (engine::SceneObject* panel = ResultPanel.Get()) panel->SetActive(false);
    if (LoadSceneController* loader = MainMenuLoader.Get())
      loader->Load();
    else
      engine::log::Error("PerformanceDetecting on \"{}\": no MainMenuLoader", gameObject()->name);
    return;
  }
  if (engine::SceneObject* panel = ResultPanel.Get()) panel->SetActive(true);
  QualityManager::ChangeQuality(LowLevel, false);
}

void PerformanceDetecting::PlayAnyway() {
  if (engine::SceneObject* panel = ResultPanel.Get()) panel->SetActive(false);
  BaseProfile::StoreValue(true, PerformanceDetectingManager::DetectedKey);
  if (LoadSceneController* loader = MainMenuLoader.Get())
    loader->Load();
  else
    engine::log::Error("PerformanceDetecting on \"{}\": no MainMenuLoader", gameObject()->name);
}

void PerformanceDetecting::PlayBonusGame() {
  if (engine::SceneObject* panel = ResultPanel.Get()) panel->SetActive(false);
  // The measured mark is not stored on this way out, unlike in PlayAnyway.
  if (LoadSceneController* loader = BonusGameLoader.Get())
    loader->Load();
  else
    engine::log::Error("PerformanceDetecting on \"{}\": no BonusGameLoader", gameObject()->name);
}

void PerformanceDetecting::FixedUpdate() {
  if (!startTesting) return;
  detectingTime -= engine::Time::fixedDeltaTime();
  engine::ui::Slider* bar = ProgressBar.Get();
  engine::ui::Text* text = ProgressText.Get();
  // A progressMax_ of 0, as after too little memory, would divide by zero below.
  if (detectingTime <= 0 || progressMax_ <= 0) {
    if (text) text->text = "100%";
    if (bar) {
      bar->SetValue(bar->maxValue);
      bar->gameObject()->SetActive(false);
    }
    return;
  }
  // With 6 of 8 seconds left, done is 1 - 6/8 = 0.25, so the slider stands at 2 and the text at
  // 25%.
  const float done = 1 - detectingTime / progressMax_;
  if (bar) bar->SetValue(done * progressMax_);
  if (text) text->text = fmt::format("{}%", static_cast<int>(done * 100));
}

void PerformanceDetecting::OnGUI() {
  if (!IsDebug) return;
  using engine::gui::GuiRect;
  engine::gui::Box(GuiRect{15, 60, 500, 200}, {}, engine::Color(0.5f, 0.5f, 0.5f, 0.75f));
  const std::string lines[3] = {fmt::format("Result: {}", CurrentResult()),
                                fmt::format("Test ended: {}", CountedResults()), "RAM: " + memoryText_};
  for (int i = 0; i < 3; ++i) {
    const float y = 60.0f + 60.0f * static_cast<float>(i);
    engine::gui::Label(GuiRect{22, y, 500, 70}, lines[i], 62, engine::Color(0, 0, 0, 1));
    engine::gui::Label(GuiRect{20, y, 500, 70}, lines[i], 60, engine::Color::White());
  }
}

}  // namespace Game::GlobalComponent
