/*
 * Exercises GameEventManager as a hub that passes game reports on to registered receivers. Tests
 * register Journal objects as quest or achievement receivers, each with an owner object, send
 * reports through Event, and compare one shared log. The log's order shows who heard a report and
 * when.
 */
#include "engine/object/World.h"
#include "player/Faction.h"
#include "quests/GameEventManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Journals write to one log by reference, so their lines stand in delivery order and the log must
// outlive them. The onKill hook runs after the journal's own line, in the middle of a delivery.
class Journal : public IEvent {
 public:
  Journal(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  std::function<void()> onKill;
  void NpcKilledEvent(const engine::Vector3&, Faction, HitEntity*, HitEntity*) override {
    log_.push_back(name_ + " kill");
    if (onKill) onKill();
  }
  void GetLevelEvent(int level) override { log_.push_back(name_ + " level " + std::to_string(level)); }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

TEST(GameEventManager, InstanceWithoutAHubThrowsNamingIt) {
  engine::World w;
  EXPECT_FALSE(GameEventManager::HasInstance());
  try {
    GameEventManager::Instance();
    // Reached only if Instance returns instead of throwing.
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "GameEventManager is not initialized");
  }
}

class GameEventManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = w.CreateObject("Hub");
    hub = owner->AddComponent<GameEventManager>();
  }
  // Looks the hub up through Instance, as a caller without a pointer would.
  void Kill() { GameEventManager::Instance().Event->NpcKilledEvent({0, 0, 0}, Faction::Gang, nullptr, nullptr); }

  engine::World w;
  engine::SceneObject* owner = nullptr;
  GameEventManager* hub = nullptr;
  std::vector<std::string> log;
};

TEST_F(GameEventManagerTest, QuestsHearBeforeAchievementsAndLevelsGoToAchievementsOnly) {
  Journal achievement(log, "achievement"), task(log, "task");
  // The achievement is registered first, so the quest's earlier line comes from its kind, not from
  // the order of registration.
  hub->AddAchievementReceiver(&achievement, owner);
  hub->AddQuestReceiver(&task, owner);
  Kill();
  hub->Event->GetLevelEvent(4);
  EXPECT_EQ(log, (std::vector<std::string>{"task kill", "achievement kill", "achievement level 4"}));
}

TEST_F(GameEventManagerTest, DeliveryUsesTheReceiversAsTheyStoodWhenTheReportArrived) {
  Journal first(log, "first"), second(log, "second"), late(log, "late");
  // Changes the receivers during delivery: second, though removed, still hears this kill, and late
  // hears only the next one.
  first.onKill = [&] {
    hub->RemoveReceiver(&second);
    hub->AddQuestReceiver(&late, owner);
  };
  hub->AddQuestReceiver(&first, owner);
  hub->AddQuestReceiver(&second, owner);
  Kill();
  EXPECT_EQ(log, (std::vector<std::string>{"first kill", "second kill"}));
  log.clear();
  // Without this the second kill would add and remove receivers again.
  first.onKill = nullptr;
  Kill();
  EXPECT_EQ(log, (std::vector<std::string>{"first kill", "late kill"}));
}

TEST_F(GameEventManagerTest, ReceiversOfDestroyedObjectsDropOut) {
  Journal task(log, "task");
  auto* taskObject = w.CreateObject("Task");
  hub->AddQuestReceiver(&task, taskObject);
  // Only the owner is destroyed; the journal itself still lives, so an empty log shows that the
  // owner's life decides.
  w.DestroyImmediate(taskObject);
  Kill();
  EXPECT_TRUE(log.empty());
}

}  // namespace
