/*
 * Shows one warning panel and makes its image pulse between two alpha limits. Activate and
 * Deactivate switch the panel object and IsActive together, and Update reads the image's current
 * alpha to decide when to start the opposite fade. Instance prefers the indicator that Awake
 * registered.
 */
#include "ui/DangerIndicator.h"

#include "engine/log/Log.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

ENGINE_REFLECT(DangerIndicator, engine::Behaviour) {
  t.Field("Panel", &DangerIndicator::Panel);
  t.Field("Text", &DangerIndicator::Text);
  t.Field("Duration", &DangerIndicator::Duration);
  t.Field("MaxAlpha", &DangerIndicator::MaxAlpha);
  t.Field("MinAlpha", &DangerIndicator::MinAlpha);
}

namespace {
engine::Ref<DangerIndicator> registered;
}

DangerIndicator* DangerIndicator::Instance() {
  if (DangerIndicator* d = registered.Get()) return d;
  return engine::World::Get().FindObjectOfType<DangerIndicator>();
}

void DangerIndicator::Awake() {
  // The first live indicator keeps the registration; a second one does not replace it.
  if (!registered.Get()) registered.Reset(this);
  engine::SceneObject* panel = Panel.Get();
  engine::ui::Image* image = panel ? panel->GetComponent<engine::ui::Image>() : nullptr;
  if (!image) engine::log::Error("Set panel for danger indicator and check that panel have component 'Image'");
  panelImage.Reset(image);
  IsActive = true;  // so that the first Deactivate takes the panel down
  Deactivate();
}

void DangerIndicator::OnDestroy() {
  if (registered.Get() == this) registered.Reset();
}

void DangerIndicator::Update() {
  if (!IsActive) return;
  engine::ui::Image* image = panelImage.Get();
  if (!image) return;
  // The increase flag holds the direction of the running fade, so each limit starts one fade only.
  // With limits 0 and 1, reading 1 starts the fade to 0, and no other begins until 0 is read.
  const float a = image->GetAlpha();
  if (increase && a >= MaxAlpha) {
    image->CrossFadeAlpha(MinAlpha, Duration, false);
    increase = false;
  } else if (!increase && a <= MinAlpha) {
    image->CrossFadeAlpha(MaxAlpha, Duration, false);
    increase = true;
  }
}

void DangerIndicator::Activate(const std::string& message) {
  // While a warning is up, further messages are ignored; a new text needs a Deactivate first.
  if (IsActive) return;
  if (engine::ui::Text* t = Text.Get()) t->text = message;
  if (engine::SceneObject* p = Panel.Get()) p->SetActive(true);
  IsActive = true;
}

void DangerIndicator::Deactivate() {
  if (!IsActive) return;
  if (engine::SceneObject* p = Panel.Get()) p->SetActive(false);
  IsActive = false;
}
