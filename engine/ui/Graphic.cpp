/*
 * Keeps the state a UI graphic is drawn with and tells whether it differs from the last drawing. A
 * fade advanced in Update and a placement set from outside are combined with colour, transform and
 * material in Changed, which compares them with the stored copy. The remaining helpers choose the
 * material and turn local rectangles into screen quads.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  // Also keeps the division in Update away from a zero duration.
  if (duration <= 0) {
    SetAlpha(alpha);
    return;
  }
  // Starts at the present alpha, so a fade begun during another one does not jump.
  fadeFrom_ = fadeAlpha_;
  fadeTo_ = alpha;
  fadeDuration_ = duration;
  fadeElapsed_ = 0;
  fadeUnscaled_ = ignoreTimeScale;
  fading_ = true;
}

// Cancels a running fade, which would otherwise overwrite the value at the next Update.
void Graphic::SetAlpha(float a) {
  fading_ = false;
  fadeAlpha_ = a;
}

void Graphic::Update() {
  if (!fading_) return;
  fadeElapsed_ += fadeUnscaled_ ? Time::unscaledDeltaTime() : Time::deltaTime();
  // Fading from 1 to 0 over 0.5 s, 0.125 s gives t = 0.25 and alpha 0.75. The cap makes it end at
  // the target.
  const float t = std::min(1.f, fadeElapsed_ / fadeDuration_);
  fadeAlpha_ = fadeFrom_ + (fadeTo_ - fadeFrom_) * t;
  if (t >= 1) fading_ = false;
}

void Graphic::OnEnable() {
  // Clearing haveDrawn_ makes the next Changed report true whatever it compares.
  haveDrawn_ = meshFilled_ = false;
  Canvas::MarkDirty();
}
void Graphic::OnDisable() {
  canvas_ = nullptr;
  haveDrawn_ = meshFilled_ = false;
  Canvas::MarkDirty();
}

// Records the new state as it compares, so asking twice for one change gives true only once,
// unless ContentChanged reports again.
bool Graphic::Changed(const render::Material* material, std::uint64_t atlases) {
  const RectTransform* rt = rectTransform();
  DrawnState now;
  if (rt) {
    now.toScreen = rt->localToScreen();
    now.rect = rt->cachedRect();
  }
  now.color = color;
  now.tint = tint_;
  now.alpha = placement_.groupAlpha * fadeAlpha_;
  now.scale = canvas_ ? canvas_->scaleFactor() : 1.f;
  now.visible = placement_.visible;
  now.clipped = placement_.clipped;
  // Copied only while clipping, so an unused rectangle does not count as a change.
  if (now.clipped) now.clip = placement_.clip;
  now.stencil = placement_.stencil;
  now.maskEnd = placement_.maskEnd;
  now.material = material;
  now.atlases = atlases;
  // Always asked, so the graphic's own reference follows every fill.
  const bool content = ContentChanged();
  const bool changed = content || !haveDrawn_ || !(now == drawn_);
  drawn_ = now;
  haveDrawn_ = true;
  return changed;
}

bool Graphic::ShapeContains(Vector2 screen) const {
  const RectTransform* rt = rectTransform();
  return rt && rt->ContainsScreenPoint(screen);
}

void Graphic::SetPlacement(const Placement& p) {
  placement_ = p;
  canvas_ = p.canvas;
}

void Graphic::SetMaterialInstance(render::MaterialPtr m) { instance_ = std::move(m); }

// Creates nothing: gives null while the material name differs from the one materialForDraw last
// resolved.
const render::Material* Graphic::currentMaterial() const {
  if (instance_) return instance_.get();
  return material.empty() || material != materialName_ ? nullptr : material_.get();
}

const render::Material* Graphic::materialForDraw() {
  if (instance_) return instance_.get();
  if (material.empty()) return nullptr;
  if (material != materialName_) {
    // Noted before the lookup, so an unknown shader is logged once per name change, not every
    // draw.
    materialName_ = material;
    material_.reset();
    if (!render::Shader::Find(material))
      log::Error("UI graphic \"{}\": no shader named \"{}\"; drawn with the default", name(), material);
    else
      material_ = render::Material::Create(material);
  }
  return material_.get();
}

void Graphic::AddLocalRect(GraphicMesh& mesh, const Rect& r, Vector4 uv, const Color& c) const {
  // Corners and uv run in the same order, starting from the minimum corner; uv.z and uv.w are
  // sizes.
  const Vector2 p[4] = {r.min(), {r.xMax(), r.y}, r.max(), {r.x, r.yMax()}};
  const Vector2 t[4] = {{uv.x, uv.y}, {uv.x + uv.z, uv.y}, {uv.x + uv.z, uv.y + uv.w}, {uv.x, uv.y + uv.w}};
  AddLocalQuad(mesh, p, t, c);
}

void Graphic::AddLocalQuad(GraphicMesh& mesh, const Vector2 local[4], const Vector2 uv[4], const Color& c) const {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  render::Quad q;
  for (int i = 0; i < 4; ++i) {
    q.position[i] = rt->LocalToScreen(local[i]);
    q.uv[i] = uv[i];
    q.color[i] = c;
  }
  mesh.quads.push_back(q);
}

}  // namespace engine::ui
