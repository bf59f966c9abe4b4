/*
 * Keeps a character's left hand on the gun he holds. Enabling the grip point searches its parents
 * for a hand IK handler, registers with it and borrows its hand target and hint; each update then
 * moves those to the gun, and disabling gives the grip back. The same template serves both handler
 * types.
 */
#include "hero/IKPointOnGun.h"

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"

namespace IKanimations {

template <class Handler>
Handler* GripPoint<Handler>::FindHolder() const {
  // Starts above the grip point itself and takes the nearest handler.
  for (engine::Transform* t = transform()->parent(); t; t = t->parent())
    if (auto* h = t->gameObject()->template GetComponent<Handler>()) return h;
  return nullptr;
}

template <class Handler>
void GripPoint<Handler>::OnEnable() {
  Handler* handler = FindHolder();
  IKHandler.Reset(handler);
  if (!handler) {
    // Dropped so that no reference to an earlier holder's hand remains.
    LeftHandTargetOnPlayer.Reset();
    LeftHandHintOnPlayer.Reset();
    // A gun just made (or lying in its pool) stands alone and has no holder yet:
    // only a gun that something holds without a hand IK handler is worth a word.
    const engine::Transform* gun = transform()->parent();
    if (gun && gun->parent())
      engine::log::Warning("grip point {}: no hand IK handler holds this gun; the hand stays free",
                           transform()->Path());
    return;
  }
  handler->TakeGrip(this);
  // Fetched only on enabling, so a gun given to another holder needs enabling again.
  LeftHandTargetOnPlayer = handler->leftIKHandTarget;
  LeftHandHintOnPlayer = handler->leftIKHandHint;
}

template <class Handler>
void GripPoint<Handler>::Update() {
  if (!IKHandler) return;
  if (engine::SceneObject* target = LeftHandTargetOnPlayer.Get())
    target->transform()->SetPosition(transform()->position());
  engine::SceneObject* hint = LeftHandHintOnPlayer.Get();
  const engine::SceneObject* weaponHint = LeftHandHintOnWeapon.Get();
  if (hint && weaponHint) hint->transform()->SetPosition(weaponHint->transform()->position());
}

template <class Handler>
void GripPoint<Handler>::OnDisable() {
  // Does nothing if no holder was found.
  if (Handler* handler = IKHandler.Get()) handler->ReleaseGrip(this);
}

// The template bodies live here, so each handler type needs its own line to link.
template class GripPoint<ShootinIKHandler>;
template class GripPoint<PreviewIKHandler>;

namespace {
template <class T, class H>
void ReflectGrip(engine::reflect::TypeBuilder<T>& t) {
  using Objects = engine::Ref<engine::SceneObject> T::*;
  // A pointer to an inherited member carries the base's type; the casts make it one of T.
  t.Field("IKHandler", static_cast<engine::Ref<H> T::*>(&T::IKHandler));
  t.Field("LeftHandTargetOnPlayer", static_cast<Objects>(&T::LeftHandTargetOnPlayer));
  t.Field("LeftHandHintOnWeapon", static_cast<Objects>(&T::LeftHandHintOnWeapon));
  t.Field("LeftHandHintOnPlayer", static_cast<Objects>(&T::LeftHandHintOnPlayer));
}
}  // namespace

ENGINE_REFLECT(IKPointOnGun, engine::Behaviour) { ReflectGrip<IKPointOnGun, ShootinIKHandler>(t); }
ENGINE_REFLECT(PreviewHandTarget, engine::Behaviour) { ReflectGrip<PreviewHandTarget, PreviewIKHandler>(t); }

}  // namespace IKanimations
