#pragma once
// The HUD's map buttons: open the full map from the minimap and close it again.
#include "engine/object/Behaviour.h"

class MiniMapButton : public engine::Behaviour {
 public:
  bool FullScreen = true;
  void Click();
  // The map's arrow for HUD images ("MapArrow"), made once.
  static void RegisterArrowSprite();
};
