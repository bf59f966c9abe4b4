#pragma once
// The full map's touch area: a long press places the user's mark, a release taps
// a mark under the finger; and the two-finger pinch that zooms the map.
#include <memory>
#include <string>

#include "engine/input/CrossPlatformInput.h"
#include "engine/math/Types.h"
#include "engine/object/Behaviour.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

class MiniMap;

class TouchPadForUserMark : public engine::Behaviour,
                            public engine::ui::IPointerDownHandler,
                            public engine::ui::IPointerUpHandler {
 public:
  static constexpr float DraggingTolerance = 10;
  // The press grows by this each frame, whatever the frame time.
  static constexpr float TimerStep = 0.01f;

  float TouchTime = 1;
  engine::Ref<engine::ui::RectTransform> MainRect;
  engine::Vector2 resolutionIdeal{1920, 1080};

  void Start() override;
  void Update() override;
  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;

  // The map point under a screen point, as an offset from the map camera.
  engine::Vector3 MapOffset(const engine::Vector2& screen) const;
  bool Touching() const { return touching; }

 private:
  engine::Ref<MiniMap> miniMap;
  bool touching = false;
  float touchTimer = 0;
  engine::Vector3 lastMarkPosition{0, 0, 0};
  engine::Vector2 lastPointerPosition{0, 0};
};

namespace Game::MiniMap {

class ZoomPinch : public engine::Behaviour,
                  public engine::ui::IPointerDownHandler,
                  public engine::ui::IPointerUpHandler {
 public:
  std::string AxisName = "MapZoom";
  float deltaMagnitudeDiff = 0;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnPointerDown(engine::ui::PointerEventData&) override { touching = true; }
  void OnPointerUp(engine::ui::PointerEventData&) override { touching = false; }

 private:
  bool touching = false;
  std::shared_ptr<engine::CrossPlatformInput::VirtualAxis> zoomAxis;
};

}  // namespace Game::MiniMap
