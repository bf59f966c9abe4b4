#pragma once
// The first-run benchmark: runs groups of timed tests one after the other,
// turns their mean score into a quality preset (stored, applied by the scenes
// that follow), marks the device as measured and goes back to the menu. A weak
// device (too little memory, or a score of at most ResultToLowQuality) gets
// the low preset and the result panel instead, from which the player plays anyway.
//
// A group starts only while the score so far is not below ResultToMidQuality;
// a group ends when all its tests have, or at once when the score falls below it.
#include <string>
#include <utility>
#include <vector>

#include "core/front/PerformanceTest.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"

class LoadSceneController;
namespace engine::ui {
class Slider;
class Text;
}  // namespace engine::ui

namespace Game::GlobalComponent {

class PerformanceDetecting : public engine::Behaviour {
 public:
  struct TestGroup {
    std::string Name;
    std::vector<engine::Ref<PerformanceTest>> PerformanceTests;
    static void Reflect(engine::reflect::FieldList<TestGroup>& f);
  };

  static constexpr int UltraLevel = 9, HighLevel = 8, MidLevel = 7, LowLevel = 6;

  float ResultToUltraQuality = 95;
  float ResultToHighQuality = 70;
  float ResultToMidQuality = 50;
  float ResultToLowQuality = 20;
  float MinRam = 600;
  std::vector<TestGroup> TestGroups;
  engine::Ref<engine::SceneObject> ResultPanel;
  engine::Ref<LoadSceneController> MainMenuLoader;
  engine::Ref<LoadSceneController> BonusGameLoader;
  engine::Ref<engine::ui::Slider> ProgressBar;
  engine::Ref<engine::ui::Text> ProgressText;
  engine::Ref<engine::ui::Text> Test;
  bool IsDebug = false;
  float detectingTime = 0;
  int index = 0;
  bool testEnd = false;
  bool startTesting = false;

  void Start() override;
  void FixedUpdate() override;
  void OnGUI() override;

  void PlayAnyway();
  void PlayBonusGame();
  bool MinimumRequirements() const;

  // The mean of the counted scores; not a number while nothing is counted
  // (every comparison with it is then false).
  float CurrentResult() const;
  int CountedResults() const { return static_cast<int>(testResults_.size()); }
  // The level a concluded score gives: 9 to 6, or 0 for the result panel.
  int LevelFor(float result) const;
  // The system memory, as the benchmark sees it (a test may set it).
  int systemMemoryMB = -1;

 private:
  void StartGroup();
  void EndTest(float result, PerformanceTest* test);
  void Conclude(float result);

  std::vector<std::pair<engine::Ref<PerformanceTest>, float>> testResults_;
  float progressMax_ = 0;
  std::string memoryText_;
};

}  // namespace Game::GlobalComponent
