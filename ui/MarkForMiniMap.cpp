/*
 * Draws a mark as separate scene objects under the map's world space, so the marked object itself
 * is left alone. Init waits for a MiniMap to exist, then fixes the height and range and creates
 * the icon. Update keeps the icon over its owner, and LateUpdate decides between icon and edge
 * arrow by the distance to the map's target. The drawing flag, set by ShowIcon and HideIcon, gates
 * both.
 */
#include "ui/MarkForMiniMap.h"

#include <cmath>
#include <map>

#include "engine/math/Quaternions.h"
#include "engine/math/Vectors.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"
#include "ui/MiniMap.h"

using engine::Vector3;

// The lookup inserts an empty entry for a new name, which is then filled, so later marks with that
// name share the sprite. It is generated white because each renderer tints it with its own colour.
engine::render::SpritePtr MarkForMiniMap::IconSprite(const std::string& name) {
  static std::map<std::string, engine::render::SpritePtr> made;
  auto& sprite = made[name];
  if (!sprite)
    sprite = engine::render::Sprite::FromTexture(engine::render::GenerateIcon(name, 64, engine::Color::White()), name);
  return sprite;
}

void MarkForMiniMap::Awake() { Init(); }

void MarkForMiniMap::Init() {
  if (initialised_) return;
  ::MiniMap* map = ::MiniMap::Instance();
  // Returns without setting the flag, so a mark that wakes before the map exists tries again on
  // its next OnEnable.
  if (!map || !map->WorldSpace) return;
  initialised_ = true;
  parent.Reset(map->WorldSpace->gameObject());
  // Slightly less than the camera's half height, so the arrow stays inside the picture: a size of
  // 60 gives 60 - 13 = 47.
  visibleRange = map->MiniMapOrthographicSize - MarkVisibleOffset;
  // Must be set before DrawIcon, which places the icon at this height. SortLayer acts as extra
  // height: with 3 over a map at height 500, the icon lies at 504.
  iconY = SortLayer + map->WorldSpace->transform()->position().y + 1;
  DrawIcon();
}

void MarkForMiniMap::DrawIcon() {
  if (drawedIcon) return;
  engine::SceneObject* icon = engine::World::Get().CreateObject("MapIcon", parent ? parent->transform() : nullptr);
  const Vector3 p = transform()->position();
  icon->transform()->SetPosition(Vector3(p.x, iconY, p.z));
  // A quarter turn about x lays the sprite flat, facing the map camera above.
  icon->transform()->SetRotation(engine::math::Euler(Vector3(90, 0, 0)));
  icon->transform()->SetLocalScale(Vector3(IconScale, IconScale, IconScale));
  icon->SetLayer(MMLayer);
  auto* sprite = icon->AddComponent<engine::SpriteRenderer>();
  sprite->sprite = IconSprite(IconImage);
  sprite->color = Color;
  sprite->billboard = false;
  drawedIcon.Reset(icon);
  drawedIconSprite.Reset(sprite);
  drawing = true;
}

void MarkForMiniMap::OnEnable() {
  Init();
  ShowIcon();
}

// The icon is only made transparent and stays in the scene for the next OnEnable, while the arrow
// is deactivated.
void MarkForMiniMap::OnDisable() {
  HideIcon();
  if (engine::SceneObject* arrow = drawedArrow.Get()) arrow->SetActive(false);
}

void MarkForMiniMap::OnDestroy() {
  // Both go with the mark: an arrow left behind would point at nothing for good.
  if (engine::SceneObject* icon = drawedIcon.Get()) engine::World::Destroy(icon);
  if (engine::SceneObject* arrow = drawedArrow.Get()) engine::World::Destroy(arrow);
}

void MarkForMiniMap::Update() {
  engine::SceneObject* icon = drawedIcon.Get();
  if (!drawing || !icon) return;
  const Vector3 p = transform()->position();
  icon->transform()->SetPosition(Vector3(p.x, iconY, p.z));
  const ::MiniMap* map = ::MiniMap::Instance();
  // Icons grow with the view so they stay readable when the full map is zoomed out: at camera size
  // 400 the default scale of 20 becomes 20 + 400 / 8 = 70.
  const float grow = map && map->IsFullScreen ? map->CameraSize() / ScaleCounterReduction : 0;
  const float s = IconScale + grow;
  icon->transform()->SetLocalScale(Vector3(s, s, s));
}

void MarkForMiniMap::LateUpdate() {
  if (ArrowImage.empty()) return;
  const ::MiniMap* map = ::MiniMap::Instance();
  engine::SceneObject* target = map ? map->Target.Get() : nullptr;
  if (!target) return;
  Vector3 t = target->transform()->position();
  Vector3 m = transform()->position();
  // Equal heights make the distance and direction purely horizontal, so a mark high above the
  // target does not count as far away.
  t.y = m.y = iconY;
  const float d = engine::math::Distance(t, m);
  // With FullMapArrow off, the arrow shows only between visibleRange and NotFullMapVisibleRange;
  // at that field's default of 0 it then never shows.
  const bool arrow = d > visibleRange && !map->IsFullScreen && (FullMapArrow || d < NotFullMapVisibleRange);
  if (arrow && drawing) {
    // Starts at the target and goes visibleRange toward the mark: with the target at x 0, the mark
    // at x 100 and a range of 47, the arrow lands at x 47.
    DrawArrow(t + engine::math::Normalize(m - t) * visibleRange, m);
  } else if (engine::SceneObject* a = drawedArrow.Get()) {
    a->SetActive(false);
    // DrawArrow switched the icon off, so it has to come back once the mark is in range or the
    // full map opens.
    if (engine::SceneObject* icon = drawedIcon.Get()) icon->SetActive(drawing);
  }
}

// Creates the arrow on first need and afterwards only moves and turns it. Icon and arrow replace
// each other, so one is deactivated when the other is shown.
void MarkForMiniMap::DrawArrow(const Vector3& at, const Vector3& markPos) {
  if (!drawedArrow) {
    engine::SceneObject* a = engine::World::Get().CreateObject("ArrowIcon", parent ? parent->transform() : nullptr);
    a->transform()->SetRotation(engine::math::Euler(Vector3(-90, 0, 0)));
    a->transform()->SetLocalScale(Vector3(ArrowScale, ArrowScale, ArrowScale));
    a->SetLayer(MMLayer);
    auto* sprite = a->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = IconSprite(ArrowImage);
    sprite->color = Color;
    sprite->billboard = false;
    drawedArrow.Reset(a);
    drawedArrowSprite.Reset(sprite);
  }
  engine::SceneObject* a = drawedArrow.Get();
  a->transform()->SetPosition(Vector3(at.x, iconY, at.z));
  float heading = 0;
  if (RotateArrow) {
    const Vector3 dir(markPos.x - at.x, 0, markPos.z - at.z);
    // The heading whose forward is dir: 0 toward +z, 90 toward +x.
    if (engine::math::Magnitude(dir) > 1e-5f) heading = std::atan2(dir.x, dir.z) * 57.2957795f;
  }
  a->transform()->SetRotation(engine::math::Euler(Vector3(90, heading, 0)));
  a->SetActive(true);
  if (engine::SceneObject* icon = drawedIcon.Get()) icon->SetActive(false);
}

void MarkForMiniMap::SetColours(float alpha) {
  engine::Color c = Color;
  c.a = alpha;
  if (engine::SpriteRenderer* s = drawedIconSprite.Get()) s->color = c;
  if (engine::SpriteRenderer* s = drawedArrowSprite.Get()) s->color = c;
}

void MarkForMiniMap::ShowIcon() {
  if (blinkIcon) {
    const float now = static_cast<float>(engine::Time::time());
    // Blinking advances only when ShowIcon is called: with blinkTime 0.5, a call 0.4 seconds after
    // the last flip changes nothing and one at 0.5 flips it.
    if (now - lastBlinkTime >= blinkTime) {
      isBlinkVisible = !isBlinkVisible;
      lastBlinkTime = now;
    }
    drawing = isBlinkVisible;
    if (engine::SceneObject* icon = drawedIcon.Get()) icon->SetActive(drawing);
  } else {
    drawing = true;
  }
  SetColours(1);
}

void MarkForMiniMap::HideIcon() {
  drawing = false;
  SetColours(0);
}

void MarkForMiniMap::RotateIcon(const Vector3& eulerRotation) {
  if (!drawedIcon) {
    Init();
    DrawIcon();
  }
  if (engine::SceneObject* icon = drawedIcon.Get())
    icon->transform()->SetLocalRotation(engine::math::Euler(Vector3(0, 180, eulerRotation.y)));
}

ENGINE_REFLECT(MarkForMiniMap, engine::Behaviour) {
  t.Field("IconImage", &MarkForMiniMap::IconImage);
  t.Field("ArrowImage", &MarkForMiniMap::ArrowImage);
  t.Field("RotateArrow", &MarkForMiniMap::RotateArrow);
  t.Field("FullMapArrow", &MarkForMiniMap::FullMapArrow);
  t.Field("NotFullMapVisibleRange", &MarkForMiniMap::NotFullMapVisibleRange);
  t.Field("Color", &MarkForMiniMap::Color);
  t.Field("IconScale", &MarkForMiniMap::IconScale);
  t.Field("ArrowScale", &MarkForMiniMap::ArrowScale);
  t.Field("SortLayer", &MarkForMiniMap::SortLayer);
  t.Field("blinkIcon", &MarkForMiniMap::blinkIcon);
  t.Field("blinkTime", &MarkForMiniMap::blinkTime);
  t.Field("drawing", &MarkForMiniMap::drawing);
  t.Method("ShowIcon", &MarkForMiniMap::ShowIcon);
  t.Method("HideIcon", &MarkForMiniMap::HideIcon);
}

ENGINE_REFLECT_AS(Game::MiniMap::MarkButton, engine::Behaviour, "MarkButton") {
  t.Field("mark", &Game::MiniMap::MarkButton::mark);
  t.Method("OnMarkClick", &Game::MiniMap::MarkButton::OnMarkClick);
}
