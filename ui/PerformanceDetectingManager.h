#pragma once
// The menu's first-run hook: until the device benchmark has run once, the menu
// shows nothing of its own and loads the benchmark scene through the load
// controller on the same object.
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

class MenuPanelManager;

class PerformanceDetectingManager : public engine::Behaviour {
 public:
  static constexpr const char* DetectedKey = "PerformanceDetected";

  engine::Ref<MenuPanelManager> PanelManager;

  void Start() override;
};
