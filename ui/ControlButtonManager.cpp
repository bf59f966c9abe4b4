#include "ui/ControlButtonManager.h"

#include "engine/reflect/Registry.h"

namespace Game::GlobalComponent {

void ControlButtonManager::OnEnable() {
  VirtualAxis = std::make_shared<engine::CrossPlatformInput::VirtualAxis>(AxisName);
  // A taken name is refused (and logged) by the layer; this button's writes then reach nobody.
  engine::CrossPlatformInput::RegisterVirtualAxis(VirtualAxis);
}

void ControlButtonManager::OnDisable() {
  if (!VirtualAxis) return;
  engine::CrossPlatformInput::UnRegisterVirtualAxis(AxisName);
  VirtualAxis.reset();
}

void ControlButtonManager::SetAxis(float value) {
  if (VirtualAxis) VirtualAxis->Update(value);
}

}  // namespace Game::GlobalComponent

using Game::GlobalComponent::ControlButtonManager;
ENGINE_REFLECT_AS(ControlButtonManager, engine::Behaviour, "ControlButtonManager") {
  t.Field("AxisName", &ControlButtonManager::AxisName);
  t.Method("SetAxis", &ControlButtonManager::SetAxis);
}
