#include "ui/Controls.h"

#include "engine/input/CrossPlatformInput.h"

namespace Game::GlobalComponent {

float Controls::GetAxis(std::string_view name) { return engine::CrossPlatformInput::GetAxis(name); }
bool Controls::GetButton(std::string_view name) { return engine::CrossPlatformInput::GetButton(name); }
bool Controls::GetButtonDown(std::string_view name) { return engine::CrossPlatformInput::GetButtonDown(name); }
bool Controls::GetButtonUp(std::string_view name) { return engine::CrossPlatformInput::GetButtonUp(name); }

}  // namespace Game::GlobalComponent
