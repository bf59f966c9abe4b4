#pragma once
// The advertisement calls of the settings and map panels: opening either asks
// the channel for its banner and an interstitial; closing asks for the banner again.
#include "engine/object/Behaviour.h"

class MySettingPanel : public engine::Behaviour {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

class MyMap : public engine::Behaviour {
 public:
  void OnEnable() override;
  void OnDisable() override;
};
