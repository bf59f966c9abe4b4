#pragma once
// The animator of a UI panel, for panels that need only an "Open" bool: the
// panel fades and scales in while "Open" is true and out while it is false, in
// unscaled time so that it animates while the game is paused. Like any
// animator, it takes parameters only while initialised (its object active).
#include <map>
#include <string>

#include "engine/object/Behaviour.h"

namespace engine::ui {

class PanelAnimator : public Behaviour {
 public:
  float duration = 0.15f;    // seconds to open or close
  float closedScale = 0.9f;  // the panel's scale while closed

  bool isInitialized() const { return isActiveAndEnabled(); }
  // Ignored (with a log line) while not initialised.
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  // 0 closed .. 1 open.
  float openness() const { return openness_; }

  // For data-bound events.
  void Open() { SetBool("Open", true); }
  void Close() { SetBool("Open", false); }

  void Awake() override;
  void Update() override;

 private:
  void Apply();
  std::map<std::string, bool> bools_;
  float openness_ = 0;
};

}  // namespace engine::ui
