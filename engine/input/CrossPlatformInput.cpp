/*
 * Keeps the virtual axes and buttons in two static maps keyed by name, shared by all callers. Axes
 * must be registered before SetAxis can reach them, while buttons come into being on the first
 * lookup, even a read. Down and up are not events but frame numbers: a button stores the frame of
 * its last press and release, and the queries compare it with the current one.
 */
#include "engine/input/CrossPlatformInput.h"

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/time/Time.h"

namespace engine {

// A press in frame 100 makes GetButtonDown true throughout frame 100 and false from 101. Without
// the early return, repeated calls on a held button would report a new press each time.
void CrossPlatformInput::VirtualButton::Pressed() {
  if (pressed_) return;
  pressed_ = true;
  downFrame_ = Time::frameCount();
}

void CrossPlatformInput::VirtualButton::Released() {
  if (!pressed_) return;
  pressed_ = false;
  upFrame_ = Time::frameCount();
}

// Pressed and released within one frame, a button answers true to both GetButtonDown and
// GetButtonUp, though GetButton is already false.
bool CrossPlatformInput::VirtualButton::GetButtonDown() const { return downFrame_ == Time::frameCount(); }
bool CrossPlatformInput::VirtualButton::GetButtonUp() const { return upFrame_ == Time::frameCount(); }

CrossPlatformInput::Axes& CrossPlatformInput::axes() {
  static Axes a;
  return a;
}
CrossPlatformInput::Buttons& CrossPlatformInput::buttons() {
  static Buttons b;
  return b;
}

bool CrossPlatformInput::RegisterVirtualAxis(std::shared_ptr<VirtualAxis> axis) {
  if (!axis) return false;
  auto& a = axes();
  if (a.contains(axis->name())) {
    log::Error("There is already a virtual axis named {} registered.", axis->name());
    return false;
  }
  // The map shares ownership with the registrant, so an axis stays valid for its owner after it is
  // unregistered.
  a.emplace(axis->name(), std::move(axis));
  return true;
}

std::shared_ptr<CrossPlatformInput::VirtualAxis> CrossPlatformInput::RegisterAxis(std::string_view name) {
  auto axis = std::make_shared<VirtualAxis>(std::string(name));
  return RegisterVirtualAxis(axis) ? axis : nullptr;
}

void CrossPlatformInput::UnRegisterVirtualAxis(std::string_view name) {
  auto& a = axes();
  if (auto it = a.find(name); it != a.end()) a.erase(it);
}

bool CrossPlatformInput::AxisExists(std::string_view name) { return axes().find(name) != axes().end(); }

// The pointer does not keep the axis alive; look it up again rather than store it across an
// unregistration or Reset.
CrossPlatformInput::VirtualAxis* CrossPlatformInput::VirtualAxisReference(std::string_view name) {
  auto it = axes().find(name);
  return it == axes().end() ? nullptr : it->second.get();
}

float CrossPlatformInput::GetAxis(std::string_view name) {
  const VirtualAxis* a = VirtualAxisReference(name);
  return a ? a->GetValue() : 0.f;
}

float CrossPlatformInput::GetAxisRaw(std::string_view name) {
  const VirtualAxis* a = VirtualAxisReference(name);
  return a ? a->GetValueRaw() : 0.f;
}

bool CrossPlatformInput::SetAxis(std::string_view name, float value) {
  VirtualAxis* a = VirtualAxisReference(name);
  if (!a) return false;
  a->Update(value);
  return true;
}

// Buttons are held by unique_ptr, so a returned reference survives later insertions and ends only
// at Reset.
CrossPlatformInput::VirtualButton& CrossPlatformInput::VirtualButtonReference(std::string_view name) {
  auto& b = buttons();
  auto it = b.find(name);
  if (it == b.end()) it = b.emplace(std::string(name), std::make_unique<VirtualButton>(std::string(name))).first;
  return *it->second;
}

// Searches the map directly, because going through VirtualButtonReference would create the button
// being asked about.
bool CrossPlatformInput::ButtonExists(std::string_view name) { return buttons().find(name) != buttons().end(); }
bool CrossPlatformInput::GetButton(std::string_view name) { return VirtualButtonReference(name).GetButton(); }
bool CrossPlatformInput::GetButtonDown(std::string_view name) { return VirtualButtonReference(name).GetButtonDown(); }
bool CrossPlatformInput::GetButtonUp(std::string_view name) { return VirtualButtonReference(name).GetButtonUp(); }
void CrossPlatformInput::SetButtonDown(std::string_view name) { VirtualButtonReference(name).Pressed(); }
void CrossPlatformInput::SetButtonUp(std::string_view name) { VirtualButtonReference(name).Released(); }

// Owners may still hold their axes afterwards, but updating one no longer affects GetAxis until it
// is registered again.
void CrossPlatformInput::Reset() {
  axes().clear();
  buttons().clear();
}

}  // namespace engine
