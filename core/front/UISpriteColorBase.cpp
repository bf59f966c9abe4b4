/*
 * Gives a graphic its own material while the component is enabled and writes effect values into it
 * each frame. OnEnable finds the graphic, builds the material and only then calls Initialize;
 * Update calls UpdateShader while a material instance is in place, and OnDisable takes it off
 * again. UIColorShine supplies Initialize and UpdateShader for three float properties, one of
 * which, shinePositon, ShineAnimation moves along a curve. Without a UIColorShine to be found, the
 * animation only counts time.
 */
#include "core/front/UISpriteColorBase.h"

#include "engine/log/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Material.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"

ENGINE_REFLECT(UISpriteColorBase, engine::Behaviour) {
  t.Field("uispriteRenderer", &UISpriteColorBase::uispriteRenderer);
  t.Field("m_Shader", &UISpriteColorBase::m_Shader);
}

ENGINE_REFLECT(UIColorShine, UISpriteColorBase) {
  t.Field("m_LocationPropertyName", &UIColorShine::m_LocationPropertyName);
  t.Field("m_ShineWidthPropertyName", &UIColorShine::m_ShineWidthPropertyName);
  t.Field("m_EmissionPropertyName", &UIColorShine::m_EmissionPropertyName);
  t.Field("shinePositon", &UIColorShine::shinePositon);
  t.Field("shineWidth", &UIColorShine::shineWidth);
  t.Field("shineEmission", &UIColorShine::shineEmission);
}

ENGINE_REFLECT(ShineAnimation, engine::Behaviour) {
  t.Field("animCurve", &ShineAnimation::animCurve);
  t.Field("speed", &ShineAnimation::speed);
  t.Field("t", &ShineAnimation::t);
}

namespace {
constexpr std::string_view kDefaultUIMaterial = "UI/Default";
constexpr std::string_view kPixelSnap = "PixelSnap";
constexpr std::string_view kBumpMap = "_BumpMap";
}  // namespace

void UISpriteColorBase::OnEnable() {
  uispriteRenderer.Reset(GetComponent<engine::ui::Graphic>());
  if (!uispriteRenderer) {
    engine::log::Warning("'{}' without UISpriteRenderer, disabled.", TypeName());
    SetEnabled(false);
    return;
  }
  if (!CreateMaterial()) {
    SetEnabled(false);
    return;
  }
  Initialize();
}

bool UISpriteColorBase::CreateMaterial() {
  std::string display(TypeName());
  // A type name such as UISpriteColorBase.UIColorShine is cut to UIColorShine for the messages and
  // the material's name.
  if (const auto at = display.find("UISpriteColorBase."); at != std::string::npos)
    display.erase(at, std::string_view("UISpriteColorBase.").size());
  if (m_Shader.empty()) {
    engine::log::Warning("Failed to load '{}', {} disabled.", "Shader", display);
    return false;
  }
  const engine::render::Shader* shader = engine::render::Shader::Find(m_Shader);
  if (!shader) {
    engine::log::Warning("Shader '{}' not supported, {} disabled.", "Shader", display);
    return false;
  }
  engine::ui::Graphic* graphic = uispriteRenderer.Get();
  bool pixelSnap = false, bump = false;
  engine::Color color = engine::Color::White();
  engine::Vector2 offset{0, 0}, scale{1, 1}, bumpOffset{0, 0}, bumpScale{1, 1};
  // Settings are read from the old material before the new one replaces it, so the graphic keeps
  // its colour and texture placement; with no old material the defaults are white, offset 0 and
  // scale 1.
  if (const engine::render::Material* old = graphic->currentMaterial()) {
    pixelSnap = old->GetFloat(kPixelSnap) != 0;
    if (old->HasProperty("_Color")) color = old->GetColor("_Color");
    offset = old->mainTextureOffset();
    scale = old->mainTextureScale();
    bump = old->GetTexture(kBumpMap) != nullptr;
    if (bump) {
      bumpOffset = old->GetTextureOffset(kBumpMap);
      bumpScale = old->GetTextureScale(kBumpMap);
    }
  }
  auto material = std::make_shared<engine::render::Material>(shader);
  material->name = "UISprite/" + display;
  if (pixelSnap) material->SetFloat(kPixelSnap, 1);
  material->SetColor(color);
  material->SetMainTextureOffset(offset);
  material->SetMainTextureScale(scale);
  if (bump) {
    material->SetTextureOffset(kBumpMap, bumpOffset);
    material->SetTextureScale(kBumpMap, bumpScale);
  }
  graphic->SetMaterialInstance(std::move(material));
  return true;
}

void UISpriteColorBase::Update() {
  if (!uispriteRenderer) uispriteRenderer.Reset(GetComponent<engine::ui::Graphic>());
  engine::ui::Graphic* graphic = uispriteRenderer.Get();
  // UpdateShader uses the material without a null check, so this test must stay in front of it.
  if (graphic && graphic->materialInstance()) UpdateShader();
}

void UISpriteColorBase::OnDisable() {
  engine::ui::Graphic* graphic = uispriteRenderer.Get();
  // OnEnable may have switched the component off for want of a graphic.
  if (!graphic) return;
  if (const engine::render::Material* m = graphic->materialInstance(); m && m->name != kDefaultUIMaterial)
    graphic->SetMaterialInstance(nullptr);
}

void UIColorShine::Initialize() {
  // The names are copied once per enable; a change to the m_ fields takes effect at the next one.
  location_ = m_LocationPropertyName;
  width_ = m_ShineWidthPropertyName;
  emission_ = m_EmissionPropertyName;
}

void UIColorShine::UpdateShader() {
  engine::render::Material* m = uispriteRenderer->materialInstance();
  m->SetFloat(location_, shinePositon);
  m->SetFloat(width_, shineWidth);
  m->SetFloat(emission_, shineEmission);
}

void ShineAnimation::OnEnable() {
  t = 0;
  m_UIColorShine.Reset(GetComponent<UIColorShine>());
}

void ShineAnimation::Update() {
  // Unscaled time keeps the shine moving while the game's time is stopped or slowed: at speed 0.5,
  // t reaches 1 after 2 seconds.
  t += speed * engine::Time::unscaledDeltaTime();
  if (UIColorShine* shine = m_UIColorShine.Get()) shine->shinePositon = animCurve.Evaluate(t);
}
