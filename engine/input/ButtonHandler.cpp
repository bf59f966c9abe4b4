/*
 * Forwards press and release events to CrossPlatformInput under the name the event passes, or
 * under the component's own Name when that is empty.
 */
#include "engine/input/ButtonHandler.h"

#include "engine/input/CrossPlatformInput.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"

namespace engine {

void ButtonHandler::SetDownState(const std::string& name) {
  CrossPlatformInput::SetButtonDown(name.empty() ? Name : name);
}

void ButtonHandler::SetUpState(const std::string& name) { CrossPlatformInput::SetButtonUp(name.empty() ? Name : name); }

// Registers the field and both methods by these strings, separate from the C++ identifiers.
ENGINE_REFLECT_AS(ButtonHandler, Behaviour, "ButtonHandler") {
  t.Field("Name", &ButtonHandler::Name);
  t.Method("SetDownState", &ButtonHandler::SetDownState);
  t.Method("SetUpState", &ButtonHandler::SetUpState);
}

}  // namespace engine
