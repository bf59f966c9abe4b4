#pragma once
// Lets a virtual button click a UI button: in the frame the named virtual
// button goes down, the UI button on this object is clicked as if tapped.
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/ui/Button.h"

#include <string>

namespace Game::GlobalComponent {

class InputButton : public engine::Behaviour {
 public:
  std::string InputButtonName;

  void Update() override;

 private:
  engine::Ref<engine::ui::Button> button_;  // taken on first use
};

}  // namespace Game::GlobalComponent
