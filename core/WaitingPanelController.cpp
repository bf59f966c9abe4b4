/*
 * Runs callbacks after a number of frames or once a condition holds, keeping a panel visible
 * meanwhile. Each StartWaiting shows the panel, takes an id and files a routine under it in
 * ShowCoroutines; the routine later removes its own id and then calls back. Overlapping waits
 * share the panel, so it is hidden only once that map is empty.
 */
#include "core/WaitingPanelController.h"

#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

namespace {
engine::Ref<WaitingPanelController> instance;
}

WaitingPanelController* WaitingPanelController::Instance() {
  if (WaitingPanelController* c = instance.Get()) return c;
  if (!engine::World::Exists()) return nullptr;
  WaitingPanelController* found = engine::World::Get().FindObjectOfType<WaitingPanelController>(true);
  instance.Reset(found);
  return found;
}

int WaitingPanelController::NextId() {
  const int id = lastID + 1;  // lastID never holds the largest int, so this cannot overflow
  // After INT_MAX is handed out, lastID wraps to INT_MIN, so the following id is INT_MIN + 1.
  lastID = id == INT_MAX ? INT_MIN : id;
  return id;
}

void WaitingPanelController::Awake() { instance.Reset(this); }

void WaitingPanelController::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

void WaitingPanelController::ShowPanel() {
  if (engine::SceneObject* panel = PanelWaiting.Get()) panel->SetActive(true);
}

bool WaitingPanelController::IsActivate() const {
  const engine::SceneObject* panel = PanelWaiting.Get();
  return panel && panel->activeSelf();
}

void WaitingPanelController::StartWaiting(Action callback, int frameCount) {
  ShowPanel();
  const int id = NextId();
  // Recorded before it runs: a routine that ends at once must find its id to remove.
  ShowCoroutines[id] = engine::RoutineHandle();
  ShowCoroutines[id] = engine::StartRoutine(this, WaitForFrames(id, frameCount, std::move(callback)));
}

void WaitingPanelController::StartWaiting(Action callback, Condition checkFunction) {
  ShowPanel();
  m_checkFunction = checkFunction;
  const int id = NextId();
  ShowCoroutines[id] = engine::RoutineHandle();
  ShowCoroutines[id] = engine::StartRoutine(this, WaitForCondition(id, std::move(checkFunction), std::move(callback)));
}

engine::Routine WaitingPanelController::WaitForFrames(int id, int frameCount, Action callback) {
  const int target = engine::Time::frameCount() + frameCount;
  // The body runs before the test, so a count of zero or less still waits for one end of frame.
  do {
    co_await engine::WaitForEndOfFrame();
  } while (engine::Time::frameCount() < target);
  // Removed before the callback runs, so that a wait the callback starts shows the panel again
  // instead of having it hidden afterwards.
  RemoveId(id);
  if (callback) callback();
}

engine::Routine WaitingPanelController::WaitForCondition(int id, Condition check, Action callback) {
  co_await engine::WaitForEndOfFrame();
  const bool unconditional = !check;
  while (!unconditional && !check()) co_await engine::WaitForEndOfFrame();
  RemoveId(id);
  if (callback) callback();
}

void WaitingPanelController::RemoveId(int id) {
  ShowCoroutines.erase(id);
  // Waits whose routine stopped without reaching RemoveId are swept out here, or they would hold
  // the panel up. An empty handle marks a wait still being started, so it stays.
  std::erase_if(ShowCoroutines, [](const auto& entry) { return entry.second && !entry.second.running(); });
  if (ShowCoroutines.empty())
    if (engine::SceneObject* panel = PanelWaiting.Get()) panel->SetActive(false);
}

ENGINE_REFLECT(WaitingPanelController, engine::Behaviour) {
  t.Field("PanelWaiting", &WaitingPanelController::PanelWaiting);
}
