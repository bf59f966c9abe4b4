#pragma once
// The built-in shaders' ids, shared by the material table and the device's programs.
namespace engine::render::shader_id {
enum : int {
  Standard = 1,
  UnlitColor,
  UnlitTexture,
  Transparent,
  ParticlesAdditive,
  ParticlesAlpha,
  Reveal,
  Skybox,
  UIDefault,
  UIShine,
  SpritesDefault,
  PostCrosshatch,
  PostTint,
  Count
};
}  // namespace engine::render::shader_id
