#pragma once
// The camera kit's immediate-mode touch framework: tracks two fingers and
// updates the controls on its own object every frame. The input hub starts it
// outside the editor; nothing in the game loads a layout, so there it only
// tracks touches.
#include "devtools/BaseControl.h"
#include "devtools/TouchProcessor.h"
#include "engine/object/Behaviour.h"

#include <string_view>
#include <vector>

namespace devtools {

class MobileControls : public engine::Behaviour {
 public:
  static constexpr int TrackedFingers = 2;

  // The registered instance, else one under the rig root "GameCamera", else a
  // new object "MobileControls" there with the component.
  static MobileControls& Instance();

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // The first control (in GetControls order) answering to the name.
  BaseControl* TryGetControl(std::string_view name) const;
  // Controls in update order: by Priority, ties in creation order.
  std::vector<BaseControl*> GetControls() const;

  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;
  // x of a control's axis for its first key, y for its second; 0 otherwise.
  float GetAxis(std::string_view name) const;

  TouchProcessor& touchProcessor() { return touchProcessor_; }

 private:
  void InitControls();
  TouchProcessor touchProcessor_{TrackedFingers};
  bool isPanning_ = false;
};

}  // namespace devtools
