#pragma once
// What the game HUD announces to the subsystems below it (player values,
// quests), which must not know the HUD. The HUD raises; they subscribe. A
// listener bound to an engine object is dropped once that object is gone.
#include <vector>

#include "core/Delegate.h"

class HudEvents {
 public:
  using Listener = Delegate<void()>;

  // The pause panel has just opened: a good moment to write what is pending.
  static void AddOnPausePanelOpen(Listener l);
  static void RemoveOnPausePanelOpen(const Listener& l);
  static void RaisePausePanelOpen();
  static int PausePanelOpenListeners();
};
