#pragma once
// The steering wheel: the finger lands on the rim and turns the wheel about
// its centre, up to MaxMinRotationAngle each way; the axis is the angle over
// that stop (counter-clockwise positive). Released, the wheel returns toward
// the rest at a rate proportional to the angle left.
#include <memory>
#include <string>

#include "engine/input/CrossPlatformInput.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {
class RectTransform;
}

class Wheel : public engine::Behaviour,
              public engine::ui::IPointerDownHandler,
              public engine::ui::IPointerUpHandler,
              public engine::ui::IInitializePotentialDragHandler,
              public engine::ui::IDragHandler {
 public:
  // Steps shorter than this (a finger on the centre) have no direction.
  static constexpr float MinStep = 1e-4f;

  int MovementRange = 100;
  engine::Ref<engine::SceneObject> WheelImage;
  float MaxMinRotationAngle = 540;
  float WheelMoveSmoothness = 1;
  std::string horizontalAxisName = "Horizontal";

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void OnPointerDown(engine::ui::PointerEventData& data) override;
  void OnInitializePotentialDrag(engine::ui::PointerEventData& data) override;
  void OnDrag(engine::ui::PointerEventData& data) override;
  void OnPointerUp(engine::ui::PointerEventData& data) override;
  // Steering must not stay held through a focus loss.
  void OnApplicationFocus(bool focused);

  float angle() const { return _currWheelAngle; }
  bool steering() const { return _isSteering; }

 private:
  void TakeParts();
  void MeasureRest();
  void WriteAxis();
  void Release();

  engine::Vector2 _startPos{0, 0}, _tempWheelPos{0, 0};
  float _wheelRadius = 0;
  bool _isSteering = false, firstDrag_ = true;
  float _currWheelAngle = 0, _angleOld = 0, _angleNew = 0;
  std::shared_ptr<engine::CrossPlatformInput::VirtualAxis> axis_;
  engine::Ref<engine::ui::RectTransform> wheelRect_, ownRect_;
  engine::Vector2 wheelStartAnchored_{0, 0}, ownStartAnchored_{0, 0};
};
