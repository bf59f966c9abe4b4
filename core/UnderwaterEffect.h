#pragma once
// The look under water: when the camera dips below the surface the hero's
// sensor reports, the fog closes in and takes the water's colour, and the
// camera clears to that colour instead of the sky. The sensor must report the
// surface every frame the camera is under water; an unreported frame counts as
// dry. The camera's far clip stays the one the player's graphic settings chose.
//
//   if (auto* u = UnderwaterEffect::Instance()) u->SetDepth(waterSurfaceHeight);
#include "engine/math/Color.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Object.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/PostEffect.h"

namespace engine {
class Camera;
}

namespace Game::GlobalComponent {

// The water's colour over the camera's image while the look is on; the
// underwater look adds it to its camera when the tint shader exists.
class UnderwaterTint : public engine::PostEffect {
 public:
  static constexpr const char* ShaderName = "PostEffect/Tint";
  engine::Color color{0.1f, 0.3f, 0.4f, 1};
  float intensity = 0.35f;
  engine::render::Material* OnRenderImage(int width, int height) override;

 private:
  engine::render::MaterialPtr material_;
};

class UnderwaterEffect : public engine::Behaviour {
 public:
  static constexpr float NoSurface = -1000;
  static constexpr float SurfaceMargin = 0.1f;
  // The fog starts at this share of where it ends.
  static constexpr float FogStartShare = 0.25f;

  engine::Color FogColor{0.1f, 0.3f, 0.4f, 1};
  float FogStartDistance = 20;
  float FogDensity = 0;  // kept for data; the fog is linear
  // How much of the water's colour lies over the image; 0: none.
  float TintIntensity = 0.35f;
  engine::Color noramalColor;
  engine::Ref<engine::Camera> gameCamera;
  float depth = NoSurface;
  bool effectEnabled = false;

  // The registered effect, or the first one in the scene when none registered.
  static UnderwaterEffect* Instance();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void SetDepth(float d) { depth = d; }

 private:
  void EnableEffect();
  void DisableEffect();
  // The scene's fog as it was before the first dive.
  float savedFogStart_ = 0, savedFogEnd_ = 300;
  engine::FogMode savedFogMode_ = engine::FogMode::Linear;
  engine::Ref<UnderwaterTint> tint_;
};

}  // namespace Game::GlobalComponent
