/*
 * Turns touches on the full map into mark actions and a two-finger pinch into a virtual axis. A
 * press records its screen position and map offset, Update counts frames until the press is long
 * enough, and MiniMap casts the offset down to find the spot. ZoomPinch works apart from that and
 * shares only the touch input.
 */
#include "ui/MapTouch.h"

#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "engine/math/Vectors.h"
#include "engine/reflect/Registry.h"
#include "ui/MiniMap.h"

using engine::Vector2;
using engine::Vector3;

void TouchPadForUserMark::Start() { miniMap.Reset(MiniMap::Instance()); }

// Scales the distance from the rect's screen position to world units: the rect spans twice the
// camera size, and the screen ratio undoes the scaling from the ideal resolution. With camera size
// 100, a rect 400 wide and a screen 1920 wide, 50 pixels give 50 * (200 / 400) / 1 = 25; on a
// screen 960 wide they give 50. A zero extent yields 0 instead of a division by zero.
Vector3 TouchPadForUserMark::MapOffset(const Vector2& screen) const {
  const MiniMap* map = miniMap.Get();
  const engine::ui::RectTransform* rect = MainRect.Get();
  if (!map || !rect) return Vector3(0, 0, 0);
  const Vector2 origin = rect->screenPosition();
  const Vector2 d = screen - origin;
  const engine::ui::Rect r = rect->cachedRect();
  const float size = map->CameraSize();
  const float sw = static_cast<float>(engine::app::Application::ScreenWidth());
  const float sh = static_cast<float>(engine::app::Application::ScreenHeight());
  const float x = r.width > 0 && sw > 0 ? d.x * (2 * size / r.width) / (sw / resolutionIdeal.x) : 0;
  const float z = r.height > 0 && sh > 0 ? d.y * (2 * size / r.height) / (sh / resolutionIdeal.y) : 0;
  return Vector3(x, 0, z);
}

void TouchPadForUserMark::OnPointerDown(engine::ui::PointerEventData& e) {
  lastPointerPosition = e.position;
  lastMarkPosition = MapOffset(e.position);
  touching = true;
}

void TouchPadForUserMark::OnPointerUp(engine::ui::PointerEventData& e) {
  if (MiniMap* map = miniMap.Get()) map->MarkOnClick(MapOffset(e.position));
  touching = false;
  touchTimer = 0;
}

void TouchPadForUserMark::Update() {
  if (!touching) return;
  const Vector2 pointer =
      engine::Input::touchCount() > 0 ? engine::Input::GetTouch(0).position : engine::Input::mousePosition();
  // Moving more than 10 pixels from where the press began makes it a drag, which cancels the long
  // press.
  if (engine::math::Distance(pointer, lastPointerPosition) > DraggingTolerance) {
    touching = false;
    touchTimer = 0;
    return;
  }
  touchTimer += TimerStep;
  // A float sum of a hundredths falls a hair short of 1 on the hundredth frame.
  if (touchTimer + TimerStep * 0.5f >= TouchTime) {
    if (MiniMap* map = miniMap.Get()) map->LocateUserMark(lastMarkPosition);
    touching = false;
    touchTimer = 0;
  }
}

namespace Game::MiniMap {

void ZoomPinch::OnEnable() {
  // Null when someone registered the axis first; the pinch then writes into theirs.
  zoomAxis = engine::CrossPlatformInput::RegisterAxis(AxisName);
}

void ZoomPinch::OnDisable() {
  // Unregisters the axis only while the name still refers to the one made here, so an axis owned
  // by someone else survives.
  if (zoomAxis && engine::CrossPlatformInput::VirtualAxisReference(AxisName) == zoomAxis.get())
    engine::CrossPlatformInput::UnRegisterVirtualAxis(AxisName);
  zoomAxis.reset();
}

void ZoomPinch::Update() {
  // Only a pinch writes: with fewer fingers the axis is left to the wheel.
  if (!touching || engine::Input::touchCount() != 2) return;
  const engine::Touch& a = engine::Input::GetTouch(0);
  const engine::Touch& b = engine::Input::GetTouch(1);
  // Taking each finger's last movement away gives the previous gap. Fingers that were 300 apart
  // and are now 200 apart write 100; spreading them writes a negative value.
  const float before = engine::math::Distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
  const float now = engine::math::Distance(a.position, b.position);
  deltaMagnitudeDiff = before - now;
  engine::CrossPlatformInput::SetAxis(AxisName, deltaMagnitudeDiff);
}

}  // namespace Game::MiniMap

ENGINE_REFLECT(TouchPadForUserMark, engine::Behaviour) {
  t.Field("TouchTime", &TouchPadForUserMark::TouchTime);
  t.Field("MainRect", &TouchPadForUserMark::MainRect);
}

ENGINE_REFLECT_AS(Game::MiniMap::ZoomPinch, engine::Behaviour, "ZoomPinch") {
  t.Field("AxisName", &Game::MiniMap::ZoomPinch::AxisName);
}
