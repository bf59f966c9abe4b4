/*
 * Wraps common object operations for the camera code: switching objects, renderers and colliders,
 * destroying, finding a centre and asserting. The methods keep no state between calls, so the
 * switches set every component they find to the given status and remember no earlier one.
 */
#include "camera/Utils/Debug.h"

#include <vector>

#include "engine/log/DebugBreak.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Runtime.h"

namespace Game::Character::Utils {

void Debug::SetActive(engine::SceneObject* obj, bool status) {
  if (obj) obj->SetActive(status);
}

bool Debug::IsActive(const engine::SceneObject* obj) { return obj && obj->activeSelf(); }

void Debug::SetActiveRecursively(engine::SceneObject* obj, bool status) {
  if (!obj) return;
  engine::Transform* t = obj->transform();
  // The object's own flag is set after its children, each of which gets its own flag too, so the
  // whole branch changes and not just its top.
  for (int i = 0; i < t->childCount(); ++i) SetActiveRecursively(t->GetChild(i)->gameObject(), status);
  obj->SetActive(status);
}

void Debug::SetVisible(engine::SceneObject* obj, bool status, bool includeInactive) {
  if (!obj) return;
  std::vector<engine::MeshRenderer*> renderers;
  obj->GetComponentsInChildren(renderers, includeInactive);
  for (engine::MeshRenderer* r : renderers) r->SetEnabled(status);
}

void Debug::EnableCollider(engine::SceneObject* obj, bool status) {
  if (!obj) return;
  std::vector<engine::Collider*> colliders;
  obj->GetComponentsInChildren(colliders);
  for (engine::Collider* c : colliders) c->SetEnabled(status);
}

void Debug::Destroy(engine::Object* obj, bool /*allowDestroyingAssets*/) {
  if (!obj) return;
  // Without a runtime the object is destroyed immediately through the world instead of by the
  // deferred call.
  if (engine::Runtime::Exists())
    engine::World::Destroy(obj);
  else
    engine::World::Get().DestroyImmediate(obj);
}

engine::Vector3 Debug::GetCentroid(const engine::SceneObject& obj) {
  std::vector<engine::MeshRenderer*> renderers;
  obj.GetComponentsInChildren(renderers);
  // Also keeps the division below from dividing by zero.
  if (renderers.empty()) return obj.transform()->position();
  engine::Vector3 sum(0, 0, 0);
  // Each renderer counts equally whatever its size: centres at x 1 and 4 give 2.5.
  for (engine::MeshRenderer* r : renderers) sum += r->bounds().center;
  return sum / static_cast<float>(renderers.size());
}

// NDEBUG is tested where this function is compiled, so the answer does not depend on the settings
// of the calling file.
bool Debug::BreaksOnAssert() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

void Debug::Assert(bool condition, std::string_view message) {
  if (condition) return;
  engine::log::Error("Assert! {}", message);
  // DebugBreak traps only with a tracer attached (TracerPid in /proc/self/status).
  if (BreaksOnAssert()) engine::log::DebugBreak();
}

}  // namespace Game::Character::Utils
