/*
 * Turns current and max into what the bar shows: its visibility, the front sprite's width and the
 * text. Start fills in the links left unset and must run before the first display update, because
 * SetStatBarActive with an empty Children list changes nothing but its flag.
 */
#include "player/WorldStatBar.h"

#include <fmt/format.h>

#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"

ENGINE_REFLECT(WorldStatBar, CharacterStatDisplay) {
  t.Field("CamTrf", &WorldStatBar::CamTrf);
  t.Field("SpriteFrontTrf", &WorldStatBar::SpriteFrontTrf);
  t.Field("TextMesh", &WorldStatBar::TextMesh);
  t.Field("Children", &WorldStatBar::Children);
  t.Field("isSetActive", &WorldStatBar::isSetActive);
}

void WorldStatBar::Start() {
  if (!CamTrf) {
    if (engine::Camera* cam = engine::Camera::main()) CamTrf = cam->gameObject();
  }
  if (!TextMesh) TextMesh = GetComponentInChildren<engine::ui::Text>(true);
  if (Children.empty()) {
    engine::Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) Children.emplace_back(t->GetChild(i)->gameObject());
  }
}

void WorldStatBar::UpdateDisplayValue() {
  // Past this test 0 < current < max holds, so the division below has a positive divisor and gives
  // a share between 0 and 1.
  if (current <= 0 || current >= max) {
    SetStatBarActive(false);
    return;
  }
  SetStatBarActive(true);
  percentage = current / max;
  if (engine::SceneObject* front = SpriteFrontTrf.Get()) {
    const engine::Vector3 s = front->transform()->localScale();
    front->transform()->SetLocalScale(engine::Vector3(percentage, s.y, s.z));
  }
  // The text is a percentage, not the raw value: 30 of 40 gives 0.75 and reads "75/100".
  if (engine::ui::Text* text = TextMesh.Get()) text->text = fmt::format("{:.0f}{}", percentage * 100, ofHundredString);
  if (engine::SceneObject* cam = CamTrf.Get()) transform()->SetRotation(cam->transform()->rotation());
}

void WorldStatBar::SetStatBarActive(bool on) {
  if (on == isSetActive) return;
  for (auto& child : Children)
    if (engine::SceneObject* o = child.Get()) o->SetActive(on);
  isSetActive = on;
}
