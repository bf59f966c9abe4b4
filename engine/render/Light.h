#pragma once
// Lights, and the scene-wide look: ambient light, fog, the sky.
#include "engine/math/Color.h"
#include "engine/object/Behaviour.h"
#include "engine/render/Material.h"

#include <vector>

namespace engine {

enum class LightType { Directional, Point, Spot };
// Only the sun casts shadows; Soft or Hard on it follow the quality level's choice.
enum class LightShadows { None, Hard, Soft };

class Light : public Behaviour {
 public:
  LightType type = LightType::Point;
  Color color = Color::White();
  float intensity = 1;
  float range = 10;      // point and spot lights: no light beyond this distance
  float spotAngle = 30;  // spot lights: the cone's full angle in degrees, along the object's +z
  LightShadows shadows = LightShadows::None;

  void OnEnable() override;
  void OnDisable() override;
  // Enabled lights; the first enabled directional one is the sun.
  static const std::vector<Light*>& All();
  static Light* Sun();
  // How much of this light a point gets from distance and cone alone (0..1),
  // as the shaders weigh it; directional lights reach everywhere.
  float Attenuation(const Vector3& worldPoint) const;
};

// The cosines of a spot cone's edge and of where its fade begins.
void SpotCone(float spotAngle, float& cosOuter, float& cosInner);

enum class FogMode { Linear, Exponential, ExponentialSquared };

// The scene-wide look. Set by code, or from data through an Environment component.
struct RenderSettings {
  static inline Color ambientLight{0.4f, 0.4f, 0.45f, 1};
  static inline bool fog = false;
  static inline FogMode fogMode = FogMode::Linear;
  static inline Color fogColor{0.5f, 0.55f, 0.6f, 1};
  static inline float fogDensity = 0.01f;
  static inline float fogStartDistance = 0;
  static inline float fogEndDistance = 300;
  // The sky cameras clear to: a "Skybox" material ("_SkyColor", "_HorizonColor",
  // "_GroundColor", "_Rotation" in degrees about y, "_Exposure"). Null: the
  // default sky.
  static inline render::MaterialPtr skybox;
  static render::Material& Sky();  // the skybox, made on first use when unset
  // How much fog a point at a distance gets (0 none .. 1 all), as the shaders do.
  static float FogFactor(float distance);
  static void Reset();
};

// Puts its values into RenderSettings when it becomes active (a scene's look in data).
class Environment : public Behaviour {
 public:
  Color ambientLight{0.4f, 0.4f, 0.45f, 1};
  bool fog = false;
  FogMode fogMode = FogMode::Linear;
  Color fogColor{0.5f, 0.55f, 0.6f, 1};
  float fogDensity = 0.01f;
  float fogStartDistance = 0;
  float fogEndDistance = 300;
  Color skyColor{0.32f, 0.52f, 0.85f, 1};
  Color horizonColor{0.75f, 0.82f, 0.9f, 1};
  Color groundColor{0.35f, 0.33f, 0.3f, 1};

  void OnEnable() override;
};

}  // namespace engine
