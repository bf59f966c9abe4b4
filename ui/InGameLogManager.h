#pragma once
// The HUD's message log: short coloured lines about pickups, rewards, quests and
// vehicles that appear one after another and fade off after a while. Lines are
// pooled copies of a sample text line.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/object/Behaviour.h"
#include "engine/object/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game::GlobalComponent {

enum class MessageType : int {
  Money = 0,
  HealthPack = 1,
  Item = 2,
  Bullets = 3,
  QuestItem = 4,
  QuestStart = 5,
  QuestFinished = 6,
  QuestFailed = 7,
  SitInCar = 8,
  AddQuestTime = 9,
  RadioName = 10,
  Enegry = 11,
  Experience = 12,
  Gems = 13,
  Collect = 14,
  NegativeMoney = 15,
  BodyArmor = 40,
};

class InGameLogManager : public engine::Behaviour {
 public:
  // Lines waiting behind a hidden log beyond this many give way, oldest first:
  // each holds a pooled line, and the pool's ceiling must never be what stops a pickup.
  static constexpr int DefaultMaxQueuedMessages = 24;

  engine::Ref<engine::ui::Text> TextSample;
  engine::Ref<engine::SceneObject> InGameLogPanel;
  engine::Ref<engine::ui::RectTransform> StartTextPosition;
  int MaxMessageCount = 4;
  float StartedShowTime = 0.3f;
  float MessageLifeTime = 3;
  int MaxQueuedMessages = DefaultMaxQueuedMessages;
  float lastMessageShowedTime = -1e9f;

  // Throws "InGameLogManager is not initialized" before a log registered itself.
  static InGameLogManager* Instance();
  static bool HasInstance();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void RegisterNewMessage(MessageType type, const std::string& specificString);
  bool LogFree() const;
  // Ammunition names as the player reads them; any other text stays as it is.
  static std::string GetDes(const std::string& text);
  void RemoveMessageImmediate(engine::SceneObject* line);

  // The format and colour of a type; false for a type that shows nothing.
  static bool Preset(MessageType type, std::string_view& format, engine::Color& colour);

  // Oldest first.
  const std::vector<engine::Ref<engine::SceneObject>>& messageStack() const { return messageStack_; }
  const std::vector<engine::Ref<engine::SceneObject>>& showedMessage() const { return showedMessage_; }

 private:
  struct Shown {
    engine::Ref<engine::SceneObject> line;
    double removeAt;
  };
  void ReturnLine(engine::SceneObject* line);

  std::vector<engine::Ref<engine::SceneObject>> messageStack_;
  std::vector<engine::Ref<engine::SceneObject>> showedMessage_;
  // When each shown line leaves: a line's removal clock, kept beside the line so
  // that showing and removing lines allocates nothing.
  std::vector<Shown> removal_;
};

}  // namespace Game::GlobalComponent
