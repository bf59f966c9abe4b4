/*
 * Keeps one shared list of enabled effects, appended to on enable and erased from on disable; it
 * holds plain pointers, so an effect must be disabled before it is destroyed.
 */
#include "engine/render/PostEffect.h"

#include <algorithm>

#include "engine/reflect/Registry.h"
#include "engine/render/Codecs.h"
#include "engine/render/QualitySettings.h"

namespace engine {

ENGINE_REFLECT(PostEffect, engine::Behaviour) {}
ENGINE_REFLECT(ImageEffect, engine::PostEffect) { t.Field("material", &ImageEffect::material); }

namespace {
// Built on first use, so it is ready however early an effect is enabled.
std::vector<PostEffect*>& Enabled() {
  static std::vector<PostEffect*> e;
  return e;
}
}  // namespace

void PostEffect::OnEnable() { Enabled().push_back(this); }
void PostEffect::OnDisable() { std::erase(Enabled(), this); }
const std::vector<PostEffect*>& PostEffect::All() { return Enabled(); }
render::Material* ImageEffect::OnRenderImage(int, int) { return material.get(); }

bool PostEffect::Supported() { return QualitySettings::current().imageEffects; }

}  // namespace engine
