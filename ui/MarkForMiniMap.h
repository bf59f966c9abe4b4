#pragma once
// A world object's mark on the map: a flat icon over it on the map's layer and,
// while it is beyond the minimap's circle, an arrow on the circle's edge that
// points toward it.
#include <string>

#include "engine/math/Color.h"
#include "engine/object/Behaviour.h"
#include "engine/object/SceneObject.h"
#include "engine/render/Sprite.h"

class MiniMap;

class MarkForMiniMap : public engine::Behaviour {
 public:
  static constexpr int MMLayer = 21;
  static constexpr float MarkVisibleOffset = 13;
  static constexpr float ScaleCounterReduction = 8;

  // Icon names: a generated grey-box icon per name.
  std::string IconImage = "MapMark";
  // Empty: the mark has no edge arrow.
  std::string ArrowImage;
  bool RotateArrow = true;
  bool FullMapArrow = true;
  float NotFullMapVisibleRange = 0;
  engine::Color Color = engine::Color::White();
  float IconScale = 20;
  float ArrowScale = 90;
  float SortLayer = 0;
  bool blinkIcon = false;
  float blinkTime = 0.5f;
  bool isBlinkVisible = true;
  float lastBlinkTime = 0;
  bool drawing = false;
  float iconY = 0;
  float visibleRange = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  // After the map has moved for the frame.
  void LateUpdate() override;

  void Init();
  virtual void DrawIcon();
  virtual void MarckOnClick() {}
  void ShowIcon();
  void HideIcon();
  void RotateIcon(const engine::Vector3& eulerRotation);

  engine::SceneObject* Icon() const { return drawedIcon.Get(); }
  engine::SceneObject* Arrow() const { return drawedArrow.Get(); }

  // A generated icon, made once per name.
  static engine::render::SpritePtr IconSprite(const std::string& name);

 private:
  void DrawArrow(const engine::Vector3& at, const engine::Vector3& markPos);
  void SetColours(float alpha);

  engine::Ref<engine::SceneObject> drawedIcon;
  engine::Ref<engine::SceneObject> drawedArrow;
  engine::Ref<engine::SpriteRenderer> drawedIconSprite;
  engine::Ref<engine::SpriteRenderer> drawedArrowSprite;
  engine::Ref<engine::SceneObject> parent;
  bool initialised_ = false;
};

namespace Game::MiniMap {

// On an icon that can be tapped on the full map.
class MarkButton : public engine::Behaviour {
 public:
  engine::Ref<MarkForMiniMap> mark;
  void Init(MarkForMiniMap* m) { mark.Reset(m); }
  void OnMarkClick() {
    if (MarkForMiniMap* m = mark.Get()) m->MarckOnClick();
  }
};

}  // namespace Game::MiniMap
