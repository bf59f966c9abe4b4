#pragma once
// A gauge shown on a slider, with an optional bar colour and a blink played by
// an animator on a child image when the gauge changes.
#include "engine/math/Color.h"
#include "engine/object/Object.h"
#include "player/CharacterStat.h"

namespace engine {
class Animator;
namespace ui {
class Image;
class Slider;
}  // namespace ui
}  // namespace engine

class StatBar : public CharacterStatDisplay {
 public:
  bool DoSetColor = false;
  engine::Color BarColor = engine::Color::White();
  float fillAmountPercent = 1;
  engine::Ref<engine::ui::Image> fillImage;
  bool DoBlink = true;
  engine::Ref<engine::Animator> BlinkingAnimator;
  engine::Ref<engine::ui::Image> blinkingImage;
  bool delayedBlink = false;
  float dx = 0;  // the last fill fraction

  void Awake() override;
  void OnEnable() override;

  void UpdateDisplayValue() override;
  void OnChanged(float amount) override;

  void Blink(const engine::Color& blinkingColor);
  void BlinkRed() { Blink(engine::Color(1, 0, 0, 1)); }
  void BlinkGreen() { Blink(engine::Color(0, 1, 0, 1)); }
  // The slider on this object, looked up once; without one the bar switches itself off.
  engine::ui::Slider* Slider();

 private:
  engine::Ref<engine::ui::Slider> slider_;
  bool sliderLooked_ = false;
};
