/*
 * Lets on-screen buttons push a named virtual axis. OnEnable makes sure the axis exists, presses
 * and releases look it up by name and step its value, and OnDisable unregisters it. Buttons with
 * the same axis name act on the same value.
 */
#include "ui/AxisTouchButton.h"

#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

#include <vector>

ENGINE_REFLECT(AxisTouchButton, engine::Behaviour) {
  t.Field("axisName", &AxisTouchButton::axisName);
  t.Field("axisValue", &AxisTouchButton::axisValue);
  t.Field("responseSpeed", &AxisTouchButton::responseSpeed);
  t.Field("returnToCentreSpeed", &AxisTouchButton::returnToCentreSpeed);
  t.Field("pairedWith", &AxisTouchButton::pairedWith);
}

namespace {
// Lands exactly on the target once it is within maxDelta, so it cannot overshoot: toward 1 in
// steps of 0.06, 0 becomes 0.06 and 0.97 becomes 1.
float MoveTowards(float current, float target, float maxDelta) {
  if (target - current > maxDelta) return current + maxDelta;
  if (current - target > maxDelta) return current - maxDelta;
  return target;
}
}  // namespace

void AxisTouchButton::OnEnable() {
  // The pair shares one axis: whichever button comes first registers it, the
  // other takes the one already there.
  if (!engine::CrossPlatformInput::AxisExists(axisName)) axis = engine::CrossPlatformInput::RegisterAxis(axisName);
  FindPair();
}

// Takes the first other button with the same axis name and leaves pairedWith alone when there is
// none.
void AxisTouchButton::FindPair() {
  std::vector<AxisTouchButton*> all;
  engine::World::Get().FindObjectsOfType(all);
  for (AxisTouchButton* other : all)
    if (other != this && other->axisName == axisName) {
      pairedWith = other;
      return;
    }
}

void AxisTouchButton::OnPointerDown(engine::ui::PointerEventData&) {
  // The partner may have appeared after this button was enabled, so the search is repeated.
  if (!pairedWith) FindPair();
  // Looked up by name because the axis member is set only in the button that registered it.
  if (auto* a = engine::CrossPlatformInput::VirtualAxisReference(axisName))
    a->Update(MoveTowards(a->GetValue(), axisValue, responseSpeed * engine::Time::deltaTime()));
}

void AxisTouchButton::OnPointerUp(engine::ui::PointerEventData&) {
  if (auto* a = engine::CrossPlatformInput::VirtualAxisReference(axisName))
    a->Update(MoveTowards(a->GetValue(), 0, responseSpeed * engine::Time::deltaTime()));
}

void AxisTouchButton::OnDisable() {
  // Also for the pair, which shares the axis.
  engine::CrossPlatformInput::UnRegisterVirtualAxis(axisName);
  axis.reset();
}
