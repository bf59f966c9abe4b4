#include "core/UnderwaterEffect.h"

#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/routine/Routine.h"

using Game::GlobalComponent::UnderwaterEffect;

ENGINE_REFLECT(UnderwaterEffect, engine::Behaviour) {
  t.Field("FogColor", &UnderwaterEffect::FogColor);
  t.Field("FogStartDistance", &UnderwaterEffect::FogStartDistance);
  t.Field("FogDensity", &UnderwaterEffect::FogDensity);
  t.Field("depth", &UnderwaterEffect::depth);
  t.Field("effectEnabled", &UnderwaterEffect::effectEnabled);
  t.Method("camfar", &UnderwaterEffect::camfar);
}

namespace Game::GlobalComponent {

namespace {
engine::Ref<UnderwaterEffect> registered;
}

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
  if (registered.Get() == this) registered.Reset();
}

void UnderwaterEffect::Start() {
  // Taken before the first frame, after every object of the scene has put its look in place.
  noramalColor = engine::RenderSettings::fogColor;
  savedFogStart_ = engine::RenderSettings::fogStartDistance;
  savedFogEnd_ = engine::RenderSettings::fogEndDistance;
  savedFogMode_ = engine::RenderSettings::fogMode;
  gameCamera.Reset(engine::Camera::main());
  engine::Invoke(this, "camfar", FarClipDelay);
}

void UnderwaterEffect::camfar() {
  if (engine::Camera* c = gameCamera.Get()) c->farClipPlane = FarClip;
}

void UnderwaterEffect::Update() {
  engine::Camera* camera = gameCamera.Get();
  if (!camera) camera = engine::Camera::main();
  if (!camera) return;
  if (depth >= camera->transform()->position().y + SurfaceMargin) {
    EnableEffect();
  } else {
    DisableEffect();
    depth = NoSurface;
  }
}

void UnderwaterEffect::EnableEffect() {
  if (effectEnabled) return;
  effectEnabled = true;
  // The fog switch itself stays as the quality level has it: without fog only the colour changes.
  engine::RenderSettings::fogMode = engine::FogMode::Linear;
  engine::RenderSettings::fogEndDistance = FogStartDistance;
  engine::RenderSettings::fogStartDistance = FogStartShare * FogStartDistance;
  engine::RenderSettings::fogColor = FogColor;
  if (engine::Camera* c = gameCamera.Get()) {
    c->clearFlags = engine::CameraClearFlags::SolidColor;
    c->backgroundColor = FogColor;
  }
}

void UnderwaterEffect::DisableEffect() {
  if (!effectEnabled) return;
  effectEnabled = false;
  engine::RenderSettings::fogColor = noramalColor;
  engine::RenderSettings::fogStartDistance = savedFogStart_;
  engine::RenderSettings::fogEndDistance = savedFogEnd_;
  engine::RenderSettings::fogMode = savedFogMode_;
  if (engine::Camera* c = gameCamera.Get()) c->clearFlags = engine::CameraClearFlags::Skybox;
}

}  // namespace Game::GlobalComponent
