#pragma once
// The game's own preset: fills the hero's slots every frame from the control
// facade's virtual axes and buttons, the movement stick through the pad filter.
#include "ui/GameInput.h"

namespace Game::Character::Input {

class ThirdPersonInput : public GameInput {
 public:
  static constexpr const char* HorizontalRName = "Horizontal_R";
  static constexpr const char* VerticalRName = "Vertical_R";
  static constexpr const char* MouseXName = "Mouse X";
  static constexpr const char* MouseYName = "Mouse Y";
  // The desktop's look keys: held, they turn at their bindings' sensitivity per second.
  static constexpr const char* LookKeysXName = "Look X";
  static constexpr const char* LookKeysYName = "Look Y";
  static constexpr const char* ResetName = "Reset";
  static constexpr const char* HorizontalName = "Horizontal";
  static constexpr const char* VerticalName = "Vertical";
  static constexpr const char* AimName = "Aim";
  static constexpr const char* FireName = "Fire";
  static constexpr const char* CrouchName = "Crouch";
  static constexpr const char* WalkName = "Walk";
  static constexpr const char* JumpName = "Jump";
  static constexpr const char* SprintName = "Sprint";
  static constexpr const char* JabName = "Jab";
  static constexpr const char* CrossName = "Cross";
  static constexpr const char* ShootRopeName = "ShootRope";
  static constexpr const char* FlyName = "Fly";
  static constexpr const char* ActionName = "Action";

  InputPreset PresetType() const override { return InputPreset::ThirdPerson; }
  void UpdateInput(InputSlots& slots) override;
};

}  // namespace Game::Character::Input
