#pragma once
// Shows a waiting panel while deferred work is pending: a preset chosen in the
// pause menu, the arena's scene loading. Its waits run at the end of frames, so
// they go on while the game is paused.
#include <climits>
#include <functional>
#include <map>

#include "engine/object/Behaviour.h"
#include "engine/object/SceneObject.h"
#include "engine/routine/Routine.h"

class WaitingPanelController : public engine::Behaviour {
 public:
  using Action = std::function<void()>;
  using Condition = std::function<bool()>;

  static inline int lastID = INT_MIN;

  engine::Ref<engine::SceneObject> PanelWaiting;

  // The registered controller, else the first one in the scene, else null.
  static WaitingPanelController* Instance();
  // The next wait id: after the largest int the ids start again from the smallest.
  static int NextId();

  void Awake() override;
  void OnDestroy() override;

  // Runs the callback once frameCount frames have passed, behind the panel.
  void StartWaiting(Action callback, int frameCount);
  // Runs the callback at the first end of frame at which the condition holds
  // (at once when there is no condition), behind the panel.
  void StartWaiting(Action callback, Condition checkFunction);
  bool IsActivate() const;
  int WaitCount() const { return static_cast<int>(ShowCoroutines.size()); }

 private:
  engine::Routine WaitForFrames(int id, int frameCount, Action callback);
  engine::Routine WaitForCondition(int id, Condition check, Action callback);
  void RemoveId(int id);
  void ShowPanel();

  Condition m_checkFunction;
  std::map<int, engine::RoutineHandle> ShowCoroutines;
};
