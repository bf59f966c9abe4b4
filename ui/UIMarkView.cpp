/*
 * Drives one mark's icon and label through component references that may be unset; a setter whose
 * reference is empty does nothing. Awake looks up only the references still empty, while Rect and
 * Hide find their component on first use and so also work before Awake. UIMarkView recolours the
 * icon on each Update, which overwrites a colour set through SetIconColor.
 */
#include "ui/UIMarkView.h"

#include <string>

#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

void UIMarkViewBase::Awake() {
  if (!m_Image) m_Image.Reset(GetComponent<engine::ui::Image>());
  if (!m_CanvasGroup) m_CanvasGroup.Reset(GetComponent<engine::ui::CanvasGroup>());
}

engine::ui::RectTransform* UIMarkViewBase::Rect() {
  if (!m_Rect) m_Rect.Reset(GetComponent<engine::ui::RectTransform>());
  return m_Rect.Get();
}

engine::Color UIMarkViewBase::IconColor() const {
  const engine::ui::Image* image = m_Image.Get();
  return image ? image->color : engine::Color::White();
}

void UIMarkViewBase::SetIconColor(const engine::Color& c) {
  if (engine::ui::Image* image = m_Image.Get()) image->color = c;
}

void UIMarkViewBase::SetIconSprite(const engine::ui::SpritePtr& sprite) {
  if (engine::ui::Image* image = m_Image.Get()) image->sprite = sprite;
}

void UIMarkViewBase::Hide(bool hidden) {
  if (!m_CanvasGroup) m_CanvasGroup.Reset(GetComponent<engine::ui::CanvasGroup>());
  if (engine::ui::CanvasGroup* group = m_CanvasGroup.Get()) group->alpha = hidden ? 0.0f : 1.0f;
}

// Without a canvas group there is no alpha to hold the state, so the mark counts as shown even
// after Hide(true).
bool UIMarkViewBase::Hidden() const {
  const engine::ui::CanvasGroup* group = m_CanvasGroup.Get();
  return group && group->alpha <= 0;
}

void UIMarkView::Update() {
  // The curve gives the blend weight: 0 is m_ColorA, 1 is m_ColorB, 0.25 a quarter of the way.
  const float t = m_Curve.Evaluate(static_cast<float>(engine::Time::unscaledTime()));
  SetIconColor(m_ColorA + (m_ColorB - m_ColorA) * t);
}

void UIMarkView::UpdateDistanceLabel(float dist) {
  // The cast drops the fraction: 12.1 and 12.9 both give 12, so the text stays "12 M" between
  // them. lastDistance starts at -1, so a first distance of 0 is still written.
  const int n = static_cast<int>(dist);
  if (n == lastDistance) return;
  lastDistance = n;
  if (engine::ui::Text* label = m_DistanceLabel.Get()) label->text = std::to_string(n) + " M";
}

ENGINE_REFLECT(UIMarkViewBase, engine::Behaviour) {
  t.Field("m_Image", &UIMarkViewBase::m_Image);
  t.Field("m_CanvasGroup", &UIMarkViewBase::m_CanvasGroup);
}

ENGINE_REFLECT(UIMarkView, UIMarkViewBase) {
  t.Field("m_DistanceLabel", &UIMarkView::m_DistanceLabel);
  t.Field("m_ColorA", &UIMarkView::m_ColorA);
  t.Field("m_ColorB", &UIMarkView::m_ColorB);
  t.Field("m_Curve", &UIMarkView::m_Curve);
}
