#pragma once
// Effects that draw a UI picture through a material of their own (the shine
// band of the menus and shop). Enabled, an effect gives the picture's graphic
// a new material of its shader that keeps the look the graphic had (tint,
// texture offset and scale, pixel snapping); every frame it sets its shader's
// properties; disabled, it hands the graphic back its default material.
//
// UIColorShine's properties follow the "UI/Shine" shader: "_ShineLocation"
// along the picture, "_ShineWidth" and "_EmissionGain".
#include <string>
#include <string_view>

#include "engine/math/AnimationCurve.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"

namespace engine::ui {
class Graphic;
}

class UISpriteColorBase : public engine::Behaviour {
 public:
  engine::Ref<engine::ui::Graphic> uispriteRenderer;
  std::string m_Shader;

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

  virtual void Initialize() {}
  virtual void UpdateShader() = 0;
  // The component's type name, as its warnings name it.
  virtual std::string_view TypeName() const = 0;

 protected:
  // False (with the warning logged) when the shader is missing or unknown.
  bool CreateMaterial();
};

class UIColorShine : public UISpriteColorBase {
 public:
  std::string m_LocationPropertyName = "_ShineLocation";
  std::string m_ShineWidthPropertyName = "_ShineWidth";
  std::string m_EmissionPropertyName = "_EmissionGain";
  float shinePositon = 0;
  float shineWidth = 0.01f;
  float shineEmission = 0.3f;

  void Initialize() override;
  void UpdateShader() override;
  std::string_view TypeName() const override { return "UIColorShine"; }

 private:
  // The property names as looked up when the material was made: a name edited
  // afterwards takes effect at the next enabling, as with identifiers.
  std::string location_, width_, emission_;
};

// Sweeps the shine across its picture along a curve of position over real
// time, so menu pictures keep shining while the game is paused.
class ShineAnimation : public engine::Behaviour {
 public:
  engine::AnimationCurve animCurve;
  float speed = 1;
  float t = 0;
  engine::Ref<UIColorShine> m_UIColorShine;

  void OnEnable() override;
  void Update() override;
};
