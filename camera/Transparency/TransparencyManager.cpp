/*
 * Fades the shared materials of reported objects and restores them when the reports stop.
 * UpdateObject registers an object or renews its timer; Update then moves each object's own alpha
 * towards its goal, releases the finished ones and writes the resulting alphas to the materials.
 * Objects are keyed by instance id in objects_, while materials_ counts how many of them use each
 * material and keeps its original alpha. The two maps must change together: a tracked object that
 * holds a material accounts for one user of it.
 */
#include "camera/Transparency/TransparencyManager.h"

#include <algorithm>
#include <cmath>

#include "camera/Utils/CameraInstance.h"
#include "camera/Utils/Math.h"
#include "engine/math/Scalar.h"
#include "engine/reflect/Registry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/time/Time.h"

namespace Game::Character::CollisionSystem {

namespace {
engine::Ref<TransparencyManager> instance;
// Closer than this to the original alpha nobody can tell; the original is then put back exactly.
constexpr float RestoreTolerance = 1e-4f;
}  // namespace

// The reference is filled here or by Awake, so a component that woke by itself is found without
// searching the rig.
TransparencyManager* TransparencyManager::Instance() {
  if (TransparencyManager* m = instance.Get()) return m;
  TransparencyManager* m = Utils::CameraInstance::CreateInstance<TransparencyManager>("TransparencyManager");
  instance.Reset(m);
  return m;
}

void TransparencyManager::Awake() {
  if (!instance) instance.Reset(this);
}

void TransparencyManager::OnDestroy() {
  RestoreAll();
  // A second component that never became the instance must not clear the reference to the first.
  if (instance.Get() == this) instance.Reset();
}

// The material is the shared one, so a change of its alpha shows on all objects that use it.
engine::render::MaterialPtr TransparencyManager::SharedMaterialOf(const engine::SceneObject* object) {
  if (!object) return nullptr;
  auto* r = object->GetComponent<engine::MeshRenderer>();
  if (!r) return nullptr;
  return r->sharedMaterial();
}

float TransparencyManager::GetAlpha(const engine::SceneObject* object) {
  const engine::render::MaterialPtr m = SharedMaterialOf(object);
  return m ? m->color().a : 1.0f;
}

void TransparencyManager::SetAlpha(const engine::SceneObject* object, float alpha) {
  if (const engine::render::MaterialPtr m = SharedMaterialOf(object)) {
    engine::Color c = m->color();
    c.a = alpha;
    m->SetColor(c);
  }
}

void TransparencyManager::UpdateObject(engine::SceneObject* object) {
  if (!object) return;
  // A repeated report just renews the timer; the material and starting alpha are taken on the
  // first one, when the entry is new.
  auto [it, added] = objects_.try_emplace(static_cast<std::uint64_t>(object->GetInstanceID()));
  TransObject& o = it->second;
  o.fadeIn = true;
  o.fadeoutTimer = 0;
  if (!added) return;
  o.object.Reset(object);
  o.material = SharedMaterialOf(object);
  o.alpha = o.material ? o.material->color().a : 1.0f;
  if (o.material) {
    MaterialEntry& m = materials_[o.material.get()];
    // A later user may find the material already faded, say at 0.6, so only the first one may
    // record the original.
    if (m.users++ == 0) m.originalAlpha = o.alpha;
  }
}

void TransparencyManager::Release(TransObject& o) {
  if (!o.material) return;
  auto it = materials_.find(o.material.get());
  if (it == materials_.end()) return;
  // With two users the first release leaves the alpha alone (2 to 1) and the second puts the
  // original back (1 to 0).
  if (--it->second.users <= 0) {
    engine::Color c = o.material->color();
    c.a = it->second.originalAlpha;
    o.material->SetColor(c);
    materials_.erase(it);
  }
  o.material.reset();
}

void TransparencyManager::Update() {
  const float dt = engine::Time::deltaTime();
  done_.clear();
  for (auto& [id, o] : objects_) {
    // The object is gone, but its entry still holds the material, so Release can restore it.
    if (!o.object) {
      done_.push_back(id);
      continue;
    }
    o.fadeoutTimer += dt;
    // A report must come at least every fadeoutTimerMax seconds: with steps of 0.03 and no report
    // the timer reads 0.12 on the fourth update, and the fade back begins.
    if (o.fadeoutTimer > fadeoutTimerMax) o.fadeIn = false;
    if (o.fadeIn) {
      o.alpha = Utils::Math::SmoothDamp(o.alpha, TransparencyMax, o.fadeVelocity, TransparencyFadeIn,
                                        engine::math::Infinity, dt);
      continue;
    }
    const float original = o.material ? materials_[o.material.get()].originalAlpha : 1.0f;
    // The same fadeVelocity serves both directions, so a fade reversed halfway carries on from its
    // current speed.
    o.alpha =
        Utils::Math::SmoothDamp(o.alpha, original, o.fadeVelocity, TransparencyFadeOut, engine::math::Infinity, dt);
    if (std::fabs(o.alpha - original) <= RestoreTolerance) {
      o.alpha = original;
      done_.push_back(id);
    }
  }
  // Erasing inside the loop above would invalidate its iterator, hence the list of ids. Releasing
  // before ApplyMaterialAlphas keeps finished objects out of the minimum.
  for (std::uint64_t id : done_) {
    auto it = objects_.find(id);
    Release(it->second);
    objects_.erase(it);
  }
  ApplyMaterialAlphas();
}

void TransparencyManager::ApplyMaterialAlphas() {
  // Several faders of one material: the most faded one shows.
  for (auto& [material, entry] : materials_) {
    // Starts above the normal alpha range, so a value still over 1.5 means that no tracked object
    // supplied one.
    float alpha = 2;
    for (auto& [id, o] : objects_)
      if (o.material.get() == material) alpha = std::min(alpha, o.alpha);
    if (alpha > 1.5f) continue;
    for (auto& [id, o] : objects_)
      if (o.material.get() == material) {
        // With users at 0.5 and 0.8 the material gets 0.5. They share one material, so a single
        // write is enough.
        engine::Color c = o.material->color();
        c.a = alpha;
        o.material->SetColor(c);
        break;
      }
  }
}

void TransparencyManager::RestoreAll() {
  // Release changes materials_ but not objects_, so this loop may call it directly.
  for (auto& [id, o] : objects_) Release(o);
  objects_.clear();
  materials_.clear();
}

bool TransparencyManager::IsTracked(const engine::SceneObject* object) const {
  return object && objects_.count(static_cast<std::uint64_t>(object->GetInstanceID())) > 0;
}

float TransparencyManager::OriginalAlphaOf(const engine::render::Material* material) const {
  auto it = materials_.find(material);
  return it == materials_.end() ? -1.0f : it->second.originalAlpha;
}

}  // namespace Game::Character::CollisionSystem

using Game::Character::CollisionSystem::TransparencyManager;

ENGINE_REFLECT_AS(TransparencyManager, engine::Behaviour, "TransparencyManager") {
  t.Field("TransparencyMax", &TransparencyManager::TransparencyMax);
  t.Field("TransparencyFadeIn", &TransparencyManager::TransparencyFadeIn);
  t.Field("TransparencyFadeOut", &TransparencyManager::TransparencyFadeOut);
}
