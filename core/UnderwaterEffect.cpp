/*
 * Changes the fog, camera background and an optional tint while the camera is under the water
 * surface, and puts the normal look back when it comes out. Start records the scene's fog colour
 * and adds the tint, disabled, to the main camera. Update then compares the camera's height with
 * depth and calls EnableEffect or DisableEffect, which act only when effectEnabled changes.
 */
#include "core/UnderwaterEffect.h"

#include "core/QualityManager.h"
#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"

using Game::GlobalComponent::UnderwaterEffect;

ENGINE_REFLECT(UnderwaterEffect, engine::Behaviour) {
  t.Field("FogColor", &UnderwaterEffect::FogColor);
  t.Field("FogStartDistance", &UnderwaterEffect::FogStartDistance);
  t.Field("FogDensity", &UnderwaterEffect::FogDensity);
  t.Field("TintIntensity", &UnderwaterEffect::TintIntensity);
  t.Field("depth", &UnderwaterEffect::depth);
  t.Field("effectEnabled", &UnderwaterEffect::effectEnabled);
}

ENGINE_REFLECT_AS(Game::GlobalComponent::UnderwaterTint, engine::PostEffect, "UnderwaterTint") {}

namespace Game::GlobalComponent {

engine::render::Material* UnderwaterTint::OnRenderImage(int, int) {
  // The material is made on the first image and reused, while colour and intensity are copied in
  // on each call, so later changes to the fields still show.
  if (!material_) {
    const engine::render::Shader* shader = engine::render::Shader::Find(ShaderName);
    if (!shader) {
      SetEnabled(false);
      return nullptr;
    }
    material_ = std::make_shared<engine::render::Material>(shader);
  }
  material_->SetColor("_Color", color);
  material_->SetFloat("_Intensity", intensity);
  return material_.get();
}

namespace {
engine::Ref<UnderwaterEffect> registered;
}

// Looks in the scene only while nothing is registered, and returns null when there is no such
// component; none is created.
UnderwaterEffect* UnderwaterEffect::Instance() {
  if (!registered && engine::World::Exists())
    registered.Reset(engine::World::Get().FindObjectOfType<UnderwaterEffect>());
  return registered.Get();
}

void UnderwaterEffect::Awake() {
  registered.Reset(this);
  noramalColor = engine::RenderSettings::fogColor;
}

void UnderwaterEffect::OnDestroy() {
  // Only the registered component clears the entry, so destroying an older one does not drop a
  // newer one.
  if (registered.Get() == this) registered.Reset();
}

void UnderwaterEffect::Start() {
  // Taken before the first frame, after every object of the scene has put its look in place.
  noramalColor = engine::RenderSettings::fogColor;
  savedFogStart_ = engine::RenderSettings::fogStartDistance;
  savedFogEnd_ = engine::RenderSettings::fogEndDistance;
  savedFogMode_ = engine::RenderSettings::fogMode;
  gameCamera.Reset(engine::Camera::main());
  engine::Camera* c = gameCamera.Get();
  // With a tint intensity of 0 or less no tint is added, and the fog and background carry the
  // effect alone.
  if (c && TintIntensity > 0) {
    if (!engine::render::Shader::Find(UnderwaterTint::ShaderName)) {
      engine::log::Warning("{}: no shader {}; the water tint is off", gameObject()->name, UnderwaterTint::ShaderName);
    } else {
      UnderwaterTint* tint = c->gameObject()->AddComponent<UnderwaterTint>();
      tint->color = FogColor;
      tint->intensity = TintIntensity;
      tint->SetEnabled(false);
      tint_.Reset(tint);
    }
  }
}

void UnderwaterEffect::Update() {
  engine::Camera* camera = gameCamera.Get();
  // When the camera taken in Start is gone, the current main camera serves for the height test.
  if (!camera) camera = engine::Camera::main();
  if (!camera) return;
  // Here depth is the world height of the surface, not a distance below it: the effect is on while
  // the camera's y is at most depth minus SurfaceMargin.
  if (depth >= camera->transform()->position().y + SurfaceMargin) {
    EnableEffect();
  } else {
    DisableEffect();
    // Forgets the surface once the camera is clear of it, so depth has to be written again for the
    // next dive.
    depth = NoSurface;
  }
}

void UnderwaterEffect::EnableEffect() {
  if (effectEnabled) return;
  effectEnabled = true;
  // The fog switch itself stays as the quality level has it: without fog only the colour changes.
  engine::RenderSettings::fogMode = engine::FogMode::Linear;
  // FogStartDistance sets where the fog becomes complete; the fog begins at a share of that
  // distance.
  engine::RenderSettings::fogEndDistance = FogStartDistance;
  engine::RenderSettings::fogStartDistance = FogStartShare * FogStartDistance;
  engine::RenderSettings::fogColor = FogColor;
  if (engine::Camera* c = gameCamera.Get()) {
    c->clearFlags = engine::CameraClearFlags::SolidColor;
    c->backgroundColor = FogColor;
  }
  if (UnderwaterTint* tint = tint_.Get()) tint->SetEnabled(true);
}

void UnderwaterEffect::DisableEffect() {
  if (!effectEnabled) return;
  effectEnabled = false;
  engine::RenderSettings::fogColor = noramalColor;
  // Back to the fog of the quality preset in use.
  Game::GlobalComponent::Quality::QualityManager::ChangeFog(false);
  if (engine::Camera* c = gameCamera.Get()) c->clearFlags = engine::CameraClearFlags::Skybox;
  if (UnderwaterTint* tint = tint_.Get()) tint->SetEnabled(false);
}

}  // namespace Game::GlobalComponent
