/*
 * Feeds a full-screen shader with changing values: Start checks support and finds the shader,
 * Update copies the shared ChangeWidth into Width, and OnRenderImage hands Width, a running clock
 * and the image size to a material.
 */
#include "core/PostEffectDrawingCrosshatch.h"

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

using Game::PostEffect::PostEffectDrawingCrosshatch;

ENGINE_REFLECT(PostEffectDrawingCrosshatch, engine::PostEffect) {
  t.Field("timeX", &PostEffectDrawingCrosshatch::timeX);
  t.Field("Width", &PostEffectDrawingCrosshatch::Width);
}

namespace Game::PostEffect {

void PostEffectDrawingCrosshatch::Start() {
  // Seeds the shared value from this component; otherwise the first Update would overwrite the
  // configured Width with whatever ChangeWidth held.
  ChangeWidth = Width;
  ScShader = engine::render::Shader::Find(ShaderName);
  if (!Supported() || !ScShader) {
    if (!ScShader) engine::log::Warning("{}: no shader {}; the crosshatch look is off", gameObject()->name, ShaderName);
    SetEnabled(false);
  }
}

void PostEffectDrawingCrosshatch::Update() { Width = ChangeWidth; }

void PostEffectDrawingCrosshatch::OnDisable() {
  engine::PostEffect::OnDisable();
  scMaterial.reset();
}

engine::render::Material* PostEffectDrawingCrosshatch::OnRenderImage(int width, int height) {
  if (!ScShader) return nullptr;
  timeX += engine::Time::deltaTime();
  if (timeX > TimeWrap) timeX = 0;
  // Built on demand because OnDisable drops the material, so the first image after re-enabling
  // makes a new one.
  if (!scMaterial) scMaterial = std::make_shared<engine::render::Material>(ScShader);
  screenResolution = {static_cast<float>(width), static_cast<float>(height), 0, 0};
  scMaterial->SetFloat("_TimeX", timeX);
  scMaterial->SetFloat("_Distortion", Width);
  scMaterial->SetVector("_ScreenResolution", screenResolution);
  return scMaterial.get();
}

}  // namespace Game::PostEffect
