#pragma once
// The look of one screen mark: an icon that pulses between two colours and,
// for the objective's mark, the distance under it.
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/object/Behaviour.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

class UIMarkViewBase : public engine::Behaviour {
 public:
  engine::Ref<engine::ui::Image> m_Image;
  engine::Ref<engine::ui::CanvasGroup> m_CanvasGroup;

  // A view made from a bare template finds its image and group on its own object.
  void Awake() override;
  engine::ui::RectTransform* Rect();
  engine::Color IconColor() const;
  void SetIconColor(const engine::Color& c);
  void SetIconSprite(const engine::ui::SpritePtr& sprite);
  // Alpha 0 when hidden, 1 when shown.
  void Hide(bool hidden);
  bool Hidden() const;

 private:
  engine::Ref<engine::ui::RectTransform> m_Rect;
};

class UIMarkView : public UIMarkViewBase {
 public:
  engine::Ref<engine::ui::Text> m_DistanceLabel;
  engine::Color m_ColorA = engine::Color::White();
  engine::Color m_ColorB = engine::Color::White();
  engine::AnimationCurve m_Curve;
  int lastDistance = -1;

  // The pulse runs on real time, so it goes on while the game is paused.
  void Update() override;
  // Rewritten only when the whole metres change.
  void UpdateDistanceLabel(float dist);
};
