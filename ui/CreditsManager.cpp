/*
 * Rolls the credits: text copies start at one point, move up each frame, fade with age and are
 * destroyed. Awake completes the line list and works out how long a line lives; OnEnable starts at
 * the first line, and Update spawns the next once the last has moved far enough. After the final
 * line the roll pauses and begins again. Live texts are held with their birth times in
 * initedTexts_, and OnDisable destroys those left.
 */
#include "ui/CreditsManager.h"

#include <limits>

#include "engine/math/Vectors.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/Templates.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/MusicClipNames.h"

namespace Game::GlobalComponent {

namespace {
// The frame time the roll's speed is tuned for, when the first frame has none yet.
constexpr float TunedFrameTime = 1.0f / 60.0f;
}  // namespace

void CreditsManager::Awake() {
  AddMusicLines();
  if (StartTextPosition && EndTextPosition && ScrollSpeed > 0) {
    const float dt = engine::Time::deltaTime() > 0 ? engine::Time::deltaTime() : TunedFrameTime;
    const float distance =
        engine::math::Distance(StartTextPosition->anchoredPosition, EndTextPosition->anchoredPosition);
    // ScrollSpeed is a step per frame, so dividing it by the frame time gives units per second.
    // For a distance of 600, a speed of 2 and a frame of 1/60 s that is 120 per second and a life
    // of 5 s.
    textLifeTime = distance / (ScrollSpeed / dt);
  } else {
    // With an infinite life the age term in Update is 0, so alpha stays 1.
    textLifeTime = std::numeric_limits<float>::infinity();
  }
}

void CreditsManager::AddMusicLines() {
  std::string current;
  std::vector<std::string> playlist, radio;
  if (engine::Component* music = MusicClipNames::FindLive(MusicClipNames::MusicType)) {
    current = MusicClipNames::CurrentClip(*music);
    playlist = MusicClipNames::ClipList(*music, "Clips");
  }
  // The prefab takes precedence: once it is set RadioScene is not read, even if no radio component
  // is found in it.
  if (RadioManagerPrefub) {
    if (engine::Component* r = MusicClipNames::FindIn(*RadioManagerPrefub, MusicClipNames::RadioType))
      radio = MusicClipNames::ClipList(*r, "Stations", "AudioClips");
  } else if (!RadioScene.empty()) {
    radio = MusicClipNames::SceneClipList(RadioScene, MusicClipNames::RadioType, "Stations", "AudioClips");
  }
  const std::vector<std::string> names = MusicClipNames::CreditLines(current, playlist, radio);
  // Without any music there is nothing to credit, and no heading either.
  if (names.empty()) return;
  CreditsLines.emplace_back(" ");
  CreditsLines.emplace_back("Used music:");
  CreditsLines.insert(CreditsLines.end(), names.begin(), names.end());
  CreditsLines.emplace_back(" ");
}

void CreditsManager::OnEnable() {
  lastInitedText_.Reset();
  currentLineIndex = 0;
  waitTimer = 0;
  if (CreditsLines.empty()) return;
  InitLine(CreditsLines[0]);
  currentLineIndex = 1;
  AfterLine();
}

// Wraps the index after the last line: with 3 lines, index 3 becomes 0 and the wait before the
// first line returns is set.
void CreditsManager::AfterLine() {
  if (currentLineIndex < static_cast<int>(CreditsLines.size())) return;
  currentLineIndex = 0;
  waitTimer = WaitTimeAfterFinishedLines;
}

void CreditsManager::OnDisable() { ClearLines(); }

void CreditsManager::ClearLines() {
  for (auto& [text, born] : initedTexts_)
    if (engine::ui::Text* t = text.Get()) engine::World::Destroy(t->gameObject());
  initedTexts_.clear();
}

void CreditsManager::InitLine(const std::string& line) {
  engine::ui::RectTransform* sample = TextSample.Get();
  engine::SceneObject* panel = CreditsPanel.Get();
  if (!sample || !panel) return;
  engine::SceneObject* copy = engine::Instantiate(sample->gameObject(), panel->transform());
  copy->transform()->SetLocalScale(engine::Vector3(1, 1, 1));
  auto* rect = copy->GetComponent<engine::ui::RectTransform>();
  if (StartTextPosition) rect->anchoredPosition = StartTextPosition->anchoredPosition;
  auto* text = copy->GetComponent<engine::ui::Text>();
  if (text) {
    text->text = line;
    initedTexts_.emplace_back(engine::Ref<engine::ui::Text>(text), engine::Time::time());
  }
  // Activated last, with text and position already set, so a sample kept inactive works as a
  // template.
  copy->SetActive(true);
  lastInitedText_.Reset(rect);
}

void CreditsManager::Update() {
  if (waitTimer > 0) {
    waitTimer -= engine::Time::deltaTime();
  } else if (!CreditsLines.empty() && StartTextPosition && TextSample) {
    engine::ui::RectTransform* last = lastInitedText_.Get();
    // A next line needs the last one gone or more than one sample height away. With a height of 40
    // and a speed of 2, it comes when the distance is 42, since 40 is not enough.
    const bool roomForNext =
        !last ||
        engine::math::Distance(last->anchoredPosition, StartTextPosition->anchoredPosition) > TextSample->sizeDelta.y;
    if (roomForNext) {
      // The line list may have been shortened meanwhile.
      if (currentLineIndex >= static_cast<int>(CreditsLines.size())) currentLineIndex = 0;
      InitLine(CreditsLines[static_cast<size_t>(currentLineIndex)]);
      ++currentLineIndex;
      AfterLine();
    }
  }
  const float now = engine::Time::time();
  for (auto it = initedTexts_.begin(); it != initedTexts_.end(); ++it) {
    engine::ui::Text* text = it->first.Get();
    if (!text) {
      initedTexts_.erase(it);
      break;
    }
    if (auto* rect = text->gameObject()->GetComponent<engine::ui::RectTransform>())
      rect->anchoredPosition.y += ScrollSpeed;
    // Falls from 1 towards 0 over the life: 2.5 s into a life of 5 s gives 0.5.
    const float alpha = 1 - (now - it->second) / textLifeTime;
    text->color.a = alpha;
    if (alpha < MinAlpha) {
      engine::World::Destroy(text->gameObject());
      initedTexts_.erase(it);
      break;
    }
  }
}

}  // namespace Game::GlobalComponent

using Game::GlobalComponent::CreditsManager;

// Awake assigns textLifeTime and OnEnable resets the index and timer, so values loaded earlier for
// these three do not last.
ENGINE_REFLECT_AS(CreditsManager, engine::Behaviour, "CreditsManager") {
  t.Field("CreditsLines", &CreditsManager::CreditsLines);
  t.Field("ScrollSpeed", &CreditsManager::ScrollSpeed);
  t.Field("TextSample", &CreditsManager::TextSample);
  t.Field("StartTextPosition", &CreditsManager::StartTextPosition);
  t.Field("EndTextPosition", &CreditsManager::EndTextPosition);
  t.Field("CreditsPanel", &CreditsManager::CreditsPanel);
  t.Field("RadioManagerPrefub", &CreditsManager::RadioManagerPrefub);
  t.Field("RadioScene", &CreditsManager::RadioScene);
  t.Field("textLifeTime", &CreditsManager::textLifeTime);
  t.Field("currentLineIndex", &CreditsManager::currentLineIndex);
  t.Field("waitTimer", &CreditsManager::waitTimer);
}
