#pragma once
// What the on-foot camera needs of the aiming component to turn toward its
// auto-aim target when aiming starts. The aiming component registers itself.
#include "engine/math/Types.h"
#include "engine/object/Object.h"
#include "engine/object/SceneObject.h"

class IAutoAimSource {
 public:
  virtual ~IAutoAimSource() = default;
  virtual bool UseAutoAim() const = 0;
  // The current target, or null.
  virtual engine::SceneObject* AutoAimTarget() const = 0;
  // Added to the target's position to get the point aimed at.
  virtual engine::Vector3 TargetLocalOffset() const = 0;

  // The registered source (null once its owner is destroyed).
  static IAutoAimSource* Current() { return current_.Get(); }
  static void Register(IAutoAimSource* source, const engine::Object* owner) { current_ = {source, owner}; }
  static void Unregister() { current_ = {}; }

 private:
  static inline engine::InterfaceRef<IAutoAimSource> current_;
};
