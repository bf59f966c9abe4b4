/*
 * Copies the current state of the named virtual axes and buttons into the slots it is given. The
 * look slot may be written twice in one call, so the order of those two writes matters. Movement
 * goes through padFilter, which is a member fed one sample per call.
 */
#include "ui/ThirdPersonInput.h"

#include <limits>

#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"
#include "ui/Controls.h"
#include "ui/GameCursor.h"

namespace Game::Character::Input {

using Game::GlobalComponent::Controls;

void ThirdPersonInput::UpdateInput(InputSlots& slots) {
  const engine::Vector2 look(Controls::GetAxis(HorizontalRName), Controls::GetAxis(VerticalRName));
  SetInput(slots, InputType::Rotate, look);
  // The desktop turns the camera only while the look pad is exactly at rest: the
  // look keys by time held, the mouse by its travel and only with the cursor locked.
  const float lengthSq = look.x * look.x + look.y * look.y;
  // denorm_min is the smallest positive float, so this holds only when the sum is exactly 0. A
  // look of 0.001 already gives 0.000001 and keeps the pad's value.
  if (lengthSq < std::numeric_limits<float>::denorm_min()) {
    // Unscaled time keeps the key look at its speed when game time is slowed or stopped: an axis
    // of 1 over 0.02 s adds 0.02.
    const float dt = engine::Time::unscaledDeltaTime();
    engine::Vector2 desktop(Controls::GetAxis(LookKeysXName) * dt, Controls::GetAxis(LookKeysYName) * dt);
    if (GameCursor::IsLocked())
      desktop += engine::Vector2(Controls::GetAxis(MouseXName), Controls::GetAxis(MouseYName));
    SetInput(slots, InputType::Rotate, desktop);
  }
  SetInput(slots, InputType::Reset, Controls::GetButton(ResetName));
  // The new sample goes in before the value is read, so Move takes account of this call.
  padFilter.AddSample({Controls::GetAxis(HorizontalName), Controls::GetAxis(VerticalName)});
  SetInput(slots, InputType::Move, padFilter.GetValue());
  SetInput(slots, InputType::Aim, Controls::GetButton(AimName));
  SetInput(slots, InputType::Fire, Controls::GetButton(FireName));
  SetInput(slots, InputType::Crouch, Controls::GetButton(CrouchName));
  SetInput(slots, InputType::Walk, Controls::GetButton(WalkName));
  SetInput(slots, InputType::Jump, Controls::GetButton(JumpName));
  SetInput(slots, InputType::Sprint, Controls::GetButton(SprintName));
  SetInput(slots, InputType::MeleeArm, Controls::GetButton(JabName));
  SetInput(slots, InputType::MeleeFoot, Controls::GetButton(CrossName));
  SetInput(slots, InputType::ShootRope, Controls::GetButton(ShootRopeName));
  SetInput(slots, InputType::Fly, Controls::GetButton(FlyName));
  SetInput(slots, InputType::Action, Controls::GetButton(ActionName));
}

}  // namespace Game::Character::Input

using Game::Character::Input::GameInput;
using Game::Character::Input::ThirdPersonInput;
ENGINE_REFLECT_AS(ThirdPersonInput, GameInput, "ThirdPersonInput") {}
