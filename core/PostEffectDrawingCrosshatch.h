#pragma once
// A full-screen pencil-drawing look on the camera. Width is the stroke
// distortion; ChangeWidth lets settings screens change it for whichever camera
// carries the effect. Without image effects at the present quality level, or
// without its shader, it switches itself off.
#include "engine/math/Types.h"
#include "engine/render/Material.h"
#include "engine/render/PostEffect.h"

namespace Game::PostEffect {

class PostEffectDrawingCrosshatch : public engine::PostEffect {
 public:
  static constexpr const char* ShaderName = "PostEffect/Drawing_Crosshatch";
  static constexpr float TimeWrap = 100;

  static inline float ChangeWidth = 2;
  float timeX = 1;
  engine::Vector4 screenResolution{0, 0, 0, 0};
  float Width = 2;

  void Start() override;
  void Update() override;
  void OnDisable() override;
  engine::render::Material* OnRenderImage(int width, int height) override;

 private:
  const engine::render::Shader* ScShader = nullptr;
  engine::render::MaterialPtr scMaterial;
};

}  // namespace Game::PostEffect
