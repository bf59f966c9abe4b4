/*
 * Moves a single tooltip under the item it describes and takes it back when its time runs out,
 * when it is disabled or when the item goes away. ShowInfo puts a marker component on the item,
 * and the marker reports back through the shared instance. These endings meet in HideInfo, which
 * also returns the tooltip to the parent recorded in Awake, so Awake has to run before the first
 * ShowInfo moves it.
 */
#include "ui/UIDescriptor.h"

#include "engine/app/Application.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

ENGINE_REFLECT(UIDescriptor, engine::Behaviour) {
  t.Field("Container", &UIDescriptor::Container);
  t.Field("DescriptionText", &UIDescriptor::DescriptionText);
  t.Method("HideInfo", &UIDescriptor::HideInfo);
}

ENGINE_REFLECT(UIDescriptorTarget, engine::Behaviour) {}

namespace {
engine::Ref<UIDescriptor> current;
}

UIDescriptor* UIDescriptor::Instance() { return current.Get(); }

void UIDescriptor::Awake() {
  current.Reset(this);
  if (engine::Transform* p = transform()->parent()) home_.Reset(p->gameObject());
}

void UIDescriptor::OnDestroy() {
  // A tooltip that awoke later may have taken the slot; it must not be cleared by the older one's
  // end.
  if (current.Get() == this) current.Reset();
}

void UIDescriptor::OnDisable() { HideInfo(); }

void UIDescriptor::ShowInfo(engine::ui::RectTransform* target, const std::string& description, float showedTime) {
  auto* self = GetComponent<engine::ui::RectTransform>();
  if (!target || !self) return;
  if (engine::ui::RectTransform* c = Container.Get()) c->gameObject()->SetActive(true);
  // Riding on the target keeps the tooltip beside it while the target moves.
  if (target_.Get() && target_.Get() != target->gameObject()) GoHome();
  engine::SceneObject* t = target->gameObject();
  // The marker stays on the item afterwards, so a repeated ShowInfo finds it and adds no second
  // one.
  if (!t->GetComponent<UIDescriptorTarget>()) t->AddComponent<UIDescriptorTarget>();
  target_.Reset(t);
  self->SetParent(target->transform(), false);
  // With both anchors on the target's pivot, the anchored position below is an offset from that
  // point.
  self->anchorMin = self->anchorMax = target->pivot;

  // Toward the screen centre, judged at the target's pivot.
  const engine::Vector2 at = target->screenPosition();
  // On a 1080 high screen a target at y 200 gives 1 and one at 800 gives -1; the exact middle
  // counts as 1.
  const float v = at.y <= engine::app::Application::ScreenHeight() * 0.5f ? 1.f : -1.f;
  const float h = at.x <= engine::app::Application::ScreenWidth() * 0.5f ? 1.f : -1.f;
  const engine::Rect own = self->rect(), other = target->rect();
  // Half of each size: a tooltip 200 wide beside a target 100 wide moves by 150, so with centred
  // pivots their edges just touch.
  self->anchoredPosition = {h * (own.width * 0.5f + other.width * 0.5f), v * (own.height * 0.5f + other.height * 0.5f)};
  transform()->SetLocalScale({1, 1, 1});

  if (engine::ui::Text* text = DescriptionText.Get()) text->text = description;
  // An earlier countdown left running would close the new description too soon.
  if (hide_) engine::StopRoutine(this, hide_);
  hide_ = engine::StartRoutine(this, HideAfter(showedTime));
}

engine::Routine UIDescriptor::HideAfter(float seconds) {
  co_await engine::WaitForSecondsRealtime(seconds);
  HideInfo();
}

void UIDescriptor::HideInfo() {
  if (engine::ui::RectTransform* c = Container.Get()) c->gameObject()->SetActive(false);
  if (hide_) engine::StopRoutine(this, hide_);
  hide_ = {};
  GoHome();
}

void UIDescriptor::ReleaseTarget(const engine::Transform* target) {
  // Former targets keep their markers, so only the one that carries the tooltip now may close it.
  if (target && transform()->parent() == target) HideInfo();
}

void UIDescriptor::GoHome() {
  target_.Reset();
  engine::SceneObject* home = home_.Get();
  if (!home || transform()->parent() == home->transform()) return;
  if (auto* self = GetComponent<engine::ui::RectTransform>())
    self->SetParent(home->transform(), false);
  else
    transform()->SetParent(home->transform(), false);
}

void UIDescriptorTarget::OnDisable() {
  if (UIDescriptor* d = UIDescriptor::Instance()) d->ReleaseTarget(transform());
}

void UIDescriptorTarget::OnDestroy() {
  if (UIDescriptor* d = UIDescriptor::Instance()) d->ReleaseTarget(transform());
}
