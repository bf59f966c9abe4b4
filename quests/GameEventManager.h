#pragma once
// The quest hub: the scene's one game-event sink. Every report goes through
// its Event dispatcher, first to the receivers on the quest side (the current
// task of every active quest), then to those on the achievement side.
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "quests/IEvent.h"

#include <vector>

class GameEventManager : public engine::Behaviour {
 public:
  // Routes each report to the two sides, each over a snapshot of its list, so
  // a receiver may add or remove receivers while a report is delivered.
  class GameEvent : public IEvent {
   public:
    explicit GameEvent(GameEventManager& hub) : hub_(hub) {}
    void NpcKilledEvent(const engine::Vector3& position, Faction npcFaction, HitEntity* victim,
                        HitEntity* killer) override;
    void GetLevelEvent(int level) override;
    void GetIntoVehicleEvent(DrivableVehicle* vehicle) override;
    void GetOutVehicleEvent(DrivableVehicle* vehicle) override;
    void VehicleDrawingEvent(DrivableVehicle* vehicle) override;

   private:
    GameEventManager& hub_;
  };

  GameEventManager();
  ~GameEventManager() override;

  // The registered hub; throws "GameEventManager is not initialized" when none is.
  static GameEventManager& Instance();
  static bool HasInstance();

  // The game-event sink every raiser calls.
  IEvent* Event;

  // Receivers, in the order they were added. A receiver whose owner is
  // destroyed drops out by itself.
  void AddQuestReceiver(IEvent* receiver, const engine::Object* owner);
  void AddAchievementReceiver(IEvent* receiver, const engine::Object* owner);
  void RemoveReceiver(IEvent* receiver);

  void Awake() override;
  void OnDestroy() override;

 private:
  friend class GameEvent;
  struct Receiver {
    IEvent* receiver;
    engine::InterfaceRef<IEvent> ref;
  };
  enum class Side { Quests, Achievements };
  template <class F> void Deliver(Side side, F&& f);

  GameEvent dispatcher_;
  std::vector<Receiver> questReceivers_, achievementReceivers_;
  std::vector<Receiver> snapshot_;
};
