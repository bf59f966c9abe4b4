#pragma once
// The credits panel of the menu: the lines rise from a start place, fade out
// as they near the end place, and roll again after a pause. The names of the
// music and the radio's songs are added below the lines of the data.
#include <string>
#include <utility>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"

namespace engine::ui {
class RectTransform;
class Text;
}  // namespace engine::ui

namespace Game::GlobalComponent {

class CreditsManager : public engine::Behaviour {
 public:
  // The pause after the last line before the roll starts again, seconds.
  static constexpr float WaitTimeAfterFinishedLines = 3;
  // A line fainter than this is gone.
  static constexpr float MinAlpha = 0.1f;

  std::vector<std::string> CreditsLines;
  // Distance moved per frame.
  float ScrollSpeed = 1;
  engine::Ref<engine::ui::RectTransform> TextSample;
  engine::Ref<engine::ui::RectTransform> StartTextPosition;
  engine::Ref<engine::ui::RectTransform> EndTextPosition;
  engine::Ref<engine::SceneObject> CreditsPanel;
  // A radio template whose stations' songs are credited too.
  engine::Ref<engine::SceneObject> RadioManagerPrefub;
  // Without a template, the scene whose radio is credited (the car radio is
  // part of the city, not of the menu); empty: none.
  std::string RadioScene;

  float textLifeTime = 0;
  int currentLineIndex = 0;
  float waitTimer = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  engine::ui::RectTransform* lastInitedText() const { return lastInitedText_.Get(); }
  size_t shownLines() const { return initedTexts_.size(); }

 private:
  void AddMusicLines();
  void InitLine(const std::string& text);
  // After the last line the roll pauses, then starts again from the first.
  void AfterLine();
  void ClearLines();

  engine::Ref<engine::ui::RectTransform> lastInitedText_;
  // The shown lines in the order they were made, with the game time of each.
  std::vector<std::pair<engine::Ref<engine::ui::Text>, float>> initedTexts_;
};

}  // namespace Game::GlobalComponent
