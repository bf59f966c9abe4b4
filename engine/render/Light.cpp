/*
 * Registers the light and environment components for reflection, tracks the enabled lights, and
 * computes light falloff and fog on the CPU. Lights enter and leave a shared list as they are
 * enabled and disabled, and the sun is picked from it. An Environment copies its values into the
 * static RenderSettings, which FogFactor and Sky then read.
 */
#include "engine/render/Light.h"

#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"

#include <algorithm>
#include <cmath>

namespace engine {

ENGINE_ENUM(LightType, {"Directional", LightType::Directional}, {"Point", LightType::Point}, {"Spot", LightType::Spot});
ENGINE_ENUM(LightShadows, {"None", LightShadows::None}, {"Hard", LightShadows::Hard}, {"Soft", LightShadows::Soft});
ENGINE_ENUM(FogMode, {"Linear", FogMode::Linear}, {"Exponential", FogMode::Exponential},
            {"ExponentialSquared", FogMode::ExponentialSquared});

ENGINE_REFLECT(Light, engine::Behaviour) {
  t.Field("lightType", &Light::type);  // "type" names the component in data
  t.Field("color", &Light::color);
  t.Field("intensity", &Light::intensity);
  t.Field("range", &Light::range);
  t.Field("spotAngle", &Light::spotAngle);
  t.Field("shadows", &Light::shadows);
}

ENGINE_REFLECT(Environment, engine::Behaviour) {
  t.Field("ambientLight", &Environment::ambientLight);
  t.Field("fog", &Environment::fog);
  t.Field("fogMode", &Environment::fogMode);
  t.Field("fogColor", &Environment::fogColor);
  t.Field("fogDensity", &Environment::fogDensity);
  t.Field("fogStartDistance", &Environment::fogStartDistance);
  t.Field("fogEndDistance", &Environment::fogEndDistance);
  t.Field("skyColor", &Environment::skyColor);
  t.Field("horizonColor", &Environment::horizonColor);
  t.Field("groundColor", &Environment::groundColor);
}

namespace {
std::vector<Light*>& Lights() {
  static std::vector<Light*> l;
  return l;
}
}  // namespace

// The list is in enabling order, so a sun that is disabled and enabled again goes behind other
// directional lights.
void Light::OnEnable() { Lights().push_back(this); }
void Light::OnDisable() {
  auto& l = Lights();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}
const std::vector<Light*>& Light::All() { return Lights(); }
Light* Light::Sun() {
  for (Light* l : Lights())
    if (l->type == LightType::Directional) return l;
  return nullptr;
}

float Light::Attenuation(const Vector3& p) const {
  if (type == LightType::Directional) return 1;
  const Vector3 to = transform()->position() - p;
  const float d = glm::length(to);
  // Linear falloff, squared below: with range 10, a point 5 away gets 0.5, then 0.25. The floor on
  // range avoids a division by zero.
  float att = std::clamp(1 - d / std::max(range, 1e-4f), 0.0f, 1.0f);
  att *= att;
  // At the light's own position there is no direction to compare, so the cone is skipped.
  if (type == LightType::Spot && d > 1e-4f) {
    float cosOuter, cosInner;
    SpotCone(spotAngle, cosOuter, cosInner);
    const float c = glm::dot(-to / d, transform()->forward());
    // Runs from 0 at the cone's edge to 1 where the fade begins, then is smoothed so neither end
    // shows a crease.
    const float t = std::clamp((c - cosOuter) / std::max(cosInner - cosOuter, 1e-4f), 0.0f, 1.0f);
    att *= t * t * (3 - 2 * t);
  }
  return att;
}

void SpotCone(float spotAngle, float& cosOuter, float& cosInner) {
  // An angle of 30 gives a half angle of 15 degrees and a fade starting at 12. The cosine falls as
  // the angle grows, so cosInner is the larger.
  const float half = std::clamp(spotAngle, 1.0f, 179.0f) * 0.5f * math::Deg2Rad;
  cosOuter = std::cos(half);
  // The last fifth of the cone fades out, so its rim is soft.
  cosInner = std::cos(half * 0.8f);
}

render::Material& RenderSettings::Sky() {
  if (!skybox) {
    skybox = render::Material::Create("Skybox");
    skybox->name = "Default Sky";
    skybox->SetColor("_SkyColor", {0.32f, 0.52f, 0.85f, 1});
    skybox->SetColor("_HorizonColor", {0.75f, 0.82f, 0.9f, 1});
    skybox->SetColor("_GroundColor", {0.35f, 0.33f, 0.3f, 1});
    skybox->SetFloat("_Exposure", 1);
  }
  return *skybox;
}

float RenderSettings::FogFactor(float d) {
  if (!fog) return 0;
  d = std::max(0.0f, d);
  switch (fogMode) {
    case FogMode::Linear: {
      const float span = fogEndDistance - fogStartDistance;
      // With no span, or a reversed one, fog becomes a hard step at the end distance instead of a
      // division by zero.
      if (span <= 0) return d >= fogEndDistance ? 1.0f : 0.0f;
      return std::clamp((d - fogStartDistance) / span, 0.0f, 1.0f);
    }
    case FogMode::Exponential: return 1 - std::exp(-fogDensity * d);
    case FogMode::ExponentialSquared: {
      // Squaring keeps near points clearer: at density 0.01 and distance 50 this gives about 0.22,
      // where Exponential gives 0.39.
      const float x = fogDensity * d;
      return 1 - std::exp(-x * x);
    }
  }
  return 0;
}

// Repeats the initial values from the header, so the two must change together. Dropping the skybox
// makes the next Sky() call build the default again.
void RenderSettings::Reset() {
  ambientLight = {0.4f, 0.4f, 0.45f, 1};
  fog = false;
  fogMode = FogMode::Linear;
  fogColor = {0.5f, 0.55f, 0.6f, 1};
  fogDensity = 0.01f;
  fogStartDistance = 0;
  fogEndDistance = 300;
  skybox.reset();
}

// The copy happens on enabling only: later edits to the fields do not reach RenderSettings until
// the component is enabled again.
void Environment::OnEnable() {
  RenderSettings::ambientLight = ambientLight;
  RenderSettings::fog = fog;
  RenderSettings::fogMode = fogMode;
  RenderSettings::fogColor = fogColor;
  RenderSettings::fogDensity = fogDensity;
  RenderSettings::fogStartDistance = fogStartDistance;
  RenderSettings::fogEndDistance = fogEndDistance;
  // Recolours whatever skybox is set at the moment, in place, so a material assigned by code is
  // changed too.
  auto& sky = RenderSettings::Sky();
  sky.SetColor("_SkyColor", skyColor);
  sky.SetColor("_HorizonColor", horizonColor);
  sky.SetColor("_GroundColor", groundColor);
}

}  // namespace engine
