#pragma once
// Push strengths per kind of target, shared by the super kick and explosions.
// The kick and the blasts were tuned with different defaults, so every
// template that carries these sets all seven values rather than trusting them.
#include "engine/reflect/Registry.h"

struct ForceMultipliers {
  float none = 1.5f;
  float car = 2.0f;
  float motorcycle = 1.5f;
  float human = 5.0f;
  float ragdoll = 5.0f;
  float PDO = 1.5f;
  float hevyVehicle = 0.3f;

  static void Reflect(engine::reflect::FieldList<ForceMultipliers>& t) {
    t.Field("none", &ForceMultipliers::none);
    t.Field("car", &ForceMultipliers::car);
    t.Field("motorcycle", &ForceMultipliers::motorcycle);
    t.Field("human", &ForceMultipliers::human);
    t.Field("ragdoll", &ForceMultipliers::ragdoll);
    t.Field("PDO", &ForceMultipliers::PDO);
    t.Field("hevyVehicle", &ForceMultipliers::hevyVehicle);
  }
};
