#pragma once
// Fades see-through occluders between the camera and the hero to half opacity
// while the collision algorithms report them, and back when they stop.
//
// The alpha lives on a shared material, so one material can be faded by several
// objects at once: its original alpha is taken when the first of them starts and
// given back, exactly, when the last of them has faded back or gone.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/render/Material.h"

namespace Game::Character::CollisionSystem {

class TransparencyManager : public engine::Behaviour {
 public:
  static constexpr float fadeoutTimerMax = 0.1f;

  float TransparencyMax = 0.5f;
  float TransparencyFadeIn = 0.1f;
  float TransparencyFadeOut = 0.2f;

  struct TransObject {
    engine::Ref<engine::SceneObject> object;
    // Held so the original alpha can be given back even after a renderer swap.
    engine::render::MaterialPtr material;
    float alpha = 1;
    float fadeVelocity = 0;
    bool fadeIn = true;
    float fadeoutTimer = 0;
  };

  // The stored instance, else one made under the rig root as "TransparencyManager".
  static TransparencyManager* Instance();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Reports that the object is in the camera's way this frame.
  void UpdateObject(engine::SceneObject* object);
  // The alpha of the object's shared mesh-renderer material; 1 without one.
  static float GetAlpha(const engine::SceneObject* object);
  static void SetAlpha(const engine::SceneObject* object, float alpha);
  // Gives every faded material its original alpha back and forgets them all.
  void RestoreAll();

  bool IsTracked(const engine::SceneObject* object) const;
  size_t TrackedCount() const { return objects_.size(); }
  // The alpha a material had before any fade; negative when it is not being faded.
  float OriginalAlphaOf(const engine::render::Material* material) const;

 private:
  struct MaterialEntry {
    float originalAlpha = 1;
    int users = 0;
  };
  static engine::render::MaterialPtr SharedMaterialOf(const engine::SceneObject* object);
  void Release(TransObject& o);
  void ApplyMaterialAlphas();

  std::map<std::uint64_t, TransObject> objects_;
  std::map<const engine::render::Material*, MaterialEntry> materials_;
  std::vector<std::uint64_t> done_;
};

}  // namespace Game::Character::CollisionSystem
