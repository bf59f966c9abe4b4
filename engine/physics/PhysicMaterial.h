#pragma once
// Surface properties of a collider. Two touching colliders combine their values
// by the higher-priority mode of the two (Average < Minimum < Multiply < Maximum).
#include <string>

#include "engine/reflect/Codec.h"

namespace engine {

enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };

struct PhysicMaterial {
  std::string name = "Default";
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0.0f;
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

  static float Combine(float a, PhysicMaterialCombine ma, float b, PhysicMaterialCombine mb);
  static void Reflect(reflect::FieldList<PhysicMaterial>& t);
};

}  // namespace engine
