/*
 * Turns a gauge's current and maximum value into a slider position and plays a blink when the
 * gauge changes. Awake resolves the images and the animator that Blink relies on. A blink asked
 * for while the bar is hidden or disabled is remembered in delayedBlink and played by OnEnable.
 */
#include "player/StatBar.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

ENGINE_REFLECT(StatBar, CharacterStatDisplay) {
  t.Field("DoSetColor", &StatBar::DoSetColor);
  t.Field("BarColor", &StatBar::BarColor);
  t.Field("fillAmountPercent", &StatBar::fillAmountPercent);
  t.Field("fillImage", &StatBar::fillImage);
  t.Field("DoBlink", &StatBar::DoBlink);
  t.Field("BlinkingAnimator", &StatBar::BlinkingAnimator);
  t.Field("blinkingImage", &StatBar::blinkingImage);
  t.Method("BlinkRed", &StatBar::BlinkRed);
  t.Method("BlinkGreen", &StatBar::BlinkGreen);
}

engine::ui::Slider* StatBar::Slider() {
  if (!sliderLooked_) {
    // Set before the search, so a missing slider is reported once and not looked for again.
    sliderLooked_ = true;
    slider_ = GetComponent<engine::ui::Slider>();
    if (!slider_) {
      engine::log::Error("Can't find Slider");
      SetEnabled(false);
    }
  }
  return slider_.Get();
}

void StatBar::Awake() {
  if (DoSetColor) {
    engine::ui::Slider* s = Slider();
    engine::ui::RectTransform* fill = s ? s->fillRect.Get() : nullptr;
    if (!fill) {
      engine::log::Error("Can't set the color because fillRect is null");
    } else if (auto* image = fill->GetComponent<engine::ui::Image>()) {
      image->color = BarColor;
      fillImage = image;
    } else {
      engine::log::Error("Can't set the color because can't find Image");
    }
  }
  // An animator set in the data is kept; the children are searched only when there is none.
  if (!BlinkingAnimator) BlinkingAnimator = GetComponentInChildren<engine::Animator>(true);
  if (!BlinkingAnimator) {
    engine::log::Error("Can't find blinkingAnimator");
  } else {
    // The image is taken from the animator's own object, replacing one set in the data.
    blinkingImage = BlinkingAnimator->GetComponent<engine::ui::Image>();
    if (!blinkingImage) engine::log::Error("Can't find blinkingImage");
  }
  CharacterStatDisplay::Awake();
}

void StatBar::OnEnable() {
  if (delayedBlink && blinkingImage) {
    // Cleared first because Blink sets it again if the bar still can't play. The image's own
    // colour is passed, so a colour stored by the delayed call is kept.
    delayedBlink = false;
    Blink(blinkingImage->color);
  }
}

void StatBar::UpdateDisplayValue() {
  // A zero maximum gives an empty bar instead of a division by zero. For 150 of 200 dx is 0.75,
  // and with fillAmountPercent at 0.5 the slider gets 0.375; the field is a plain factor, not a
  // number out of 100.
  dx = max != 0 ? std::clamp(current / max, 0.f, 1.f) : 0.f;
  if (engine::ui::Slider* s = Slider()) s->SetValue(dx * fillAmountPercent);
}

void StatBar::OnChanged(float) {
  // The amount is not looked at, so losses and gains blink alike.
  if (DoBlink) Blink(BarColor);
}

void StatBar::Blink(const engine::Color& blinkingColor) {
  if (!BlinkingAnimator || !blinkingImage) return;
  // Only red, green and blue are taken and alpha becomes 0, so the image is unseen until something
  // raises it. Without DoSetColor the passed colour is ignored.
  if (DoSetColor) blinkingImage->color = engine::Color(blinkingColor.r, blinkingColor.g, blinkingColor.b, 0);
  if (gameObject()->activeInHierarchy() && enabled()) {
    BlinkingAnimator->SetTrigger("Blink");
  } else {
    // Played when the bar is shown again: an animator on a hidden object does not run.
    delayedBlink = true;
  }
}
