/*
 * Collects gameplay reports at one hub and passes each on to receivers held in two lists, one for
 * quests and one for achievements. Raisers call through Event, which points at the nested
 * dispatcher; its methods wrap the call in a lambda and hand it to Deliver, which runs it over a
 * copy of a list. Awake has to register a hub before Instance can be called.
 */
#include "quests/GameEventManager.h"

#include "engine/reflect/Registry.h"

#include <algorithm>
#include <stdexcept>

namespace {
engine::Ref<GameEventManager> registered;
}

ENGINE_REFLECT(GameEventManager, engine::Behaviour) {}

// Event is declared before dispatcher_ and so is set first; only the address is stored, so the
// dispatcher need not be constructed yet.
GameEventManager::GameEventManager() : Event(&dispatcher_), dispatcher_(*this) {}
GameEventManager::~GameEventManager() = default;

GameEventManager& GameEventManager::Instance() {
  if (GameEventManager* hub = registered.Get()) return *hub;
  throw std::runtime_error("GameEventManager is not initialized");
}

bool GameEventManager::HasInstance() { return registered.Get() != nullptr; }

// The first hub to wake keeps the registration. A later one leaves it alone, and its OnDestroy
// does not clear it.
void GameEventManager::Awake() {
  if (!registered) registered.Reset(this);
}

void GameEventManager::OnDestroy() {
  if (registered.Get() == this) registered.Reset();
}

void GameEventManager::AddQuestReceiver(IEvent* receiver, const engine::Object* owner) {
  if (receiver) questReceivers_.push_back({receiver, engine::InterfaceRef<IEvent>(receiver, owner)});
}

void GameEventManager::AddAchievementReceiver(IEvent* receiver, const engine::Object* owner) {
  if (receiver) achievementReceivers_.push_back({receiver, engine::InterfaceRef<IEvent>(receiver, owner)});
}

// Matches on the raw pointer and drops every entry holding it, since the Add methods do not filter
// duplicates.
void GameEventManager::RemoveReceiver(IEvent* receiver) {
  auto drop = [receiver](std::vector<Receiver>& list) {
    std::erase_if(list, [receiver](const Receiver& r) { return r.receiver == receiver; });
  };
  drop(questReceivers_);
  drop(achievementReceivers_);
}

template <class F> void GameEventManager::Deliver(Side side, F&& f) {
  auto& list = side == Side::Quests ? questReceivers_ : achievementReceivers_;
  std::erase_if(list, [](const Receiver& r) { return !r.ref; });
  // A receiver may end its quest, or start another, while the report is being
  // delivered: the report goes to the receivers as they stood when it arrived.
  // Reports nest (a handler kills another entity), so each delivery keeps its
  // own snapshot; the kept buffer saves the outermost one's allocation.
  std::vector<Receiver> snapshot;
  // A nested delivery finds snapshot_ empty here, because the outer one holds the buffer, and
  // fills a vector of its own.
  snapshot.swap(snapshot_);
  snapshot.assign(list.begin(), list.end());
  // The reference is tested again before each call because an earlier handler may have destroyed
  // this receiver. One merely removed from the list still gets this report.
  for (auto& r : snapshot)
    if (r.ref) f(r.receiver);
  snapshot.swap(snapshot_);
}

void GameEventManager::GameEvent::NpcKilledEvent(const engine::Vector3& position, Faction npcFaction,
                                                 HitEntity* victim, HitEntity* killer) {
  hub_.Deliver(Side::Quests, [&](IEvent* r) { r->NpcKilledEvent(position, npcFaction, victim, killer); });
  // This list is copied only after the quest side has finished, so an achievement receiver added
  // by a quest handler gets the same report.
  hub_.Deliver(Side::Achievements, [&](IEvent* r) { r->NpcKilledEvent(position, npcFaction, victim, killer); });
}

void GameEventManager::GameEvent::GetLevelEvent(int level) {
  // Levels count for achievements only.
  hub_.Deliver(Side::Achievements, [&](IEvent* r) { r->GetLevelEvent(level); });
}

void GameEventManager::GameEvent::GetIntoVehicleEvent(DrivableVehicle* vehicle) {
  hub_.Deliver(Side::Quests, [&](IEvent* r) { r->GetIntoVehicleEvent(vehicle); });
  hub_.Deliver(Side::Achievements, [&](IEvent* r) { r->GetIntoVehicleEvent(vehicle); });
}

void GameEventManager::GameEvent::GetOutVehicleEvent(DrivableVehicle* vehicle) {
  hub_.Deliver(Side::Quests, [&](IEvent* r) { r->GetOutVehicleEvent(vehicle); });
  hub_.Deliver(Side::Achievements, [&](IEvent* r) { r->GetOutVehicleEvent(vehicle); });
}

void GameEventManager::GameEvent::VehicleDrawingEvent(DrivableVehicle* vehicle) {
  hub_.Deliver(Side::Quests, [&](IEvent* r) { r->VehicleDrawingEvent(vehicle); });
  hub_.Deliver(Side::Achievements, [&](IEvent* r) { r->VehicleDrawingEvent(vehicle); });
}
