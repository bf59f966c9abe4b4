/*
 * Plain values with their defaults, in two structs whose Reflect functions list the fields for the
 * registry; AdvancedSettings holds three sets of LookAtWeights.
 */
#pragma once
// Tuning of the locomotion controller that rarely changes between characters.
#include "engine/physics/PhysicMaterial.h"
#include "engine/reflect/Registry.h"
#include "engine/physics/LayerMask.h"

struct LookAtWeights {
  float weight = 1;
  float bodyWeight = 0.2f;
  float headWeight = 2.5f;
  float eyesWeight = 0;
  float clampWeight = 0.5f;

  static void Reflect(engine::reflect::FieldList<LookAtWeights>& t);
};

struct AdvancedSettings {
  float stationaryTurnSpeed = 180;  // degrees per second at full turn amount
  float movingTurnSpeed = 360;
  float headLookResponseSpeed = 2;
  // A factor on the capsule's original height: at 0.6 a capsule 2 high shrinks to 1.2.
  float crouchHeightFactor = 0.6f;
  float FlyHeightFactor = 1.2f;
  float crouchChangeSpeed = 4;
  float autoTurnThresholdAngle = 100;  // degrees
  float autoTurnSpeed = 2;
  engine::PhysicMaterial zeroFrictionMaterial;
  engine::PhysicMaterial highFrictionMaterial;
  // Seconds that must pass after the last moment in the air before the next jump.
  float jumpRepeatDelayTime = 0.25f;
  float runCycleLegOffset = 0.2f;
  engine::LayerMask GroundLayerMask;
  // Both a least speed and a multiplier of the pull to the ground, so doubling it can pull four
  // times as fast.
  float groundStickyEffect = 1;
  float climbVelocityLow = 1, climbVelocityMedium = 1, climbVelocityHigh = 1;
  float wallClimbDistanceLow = 0.6f, wallClimbDistanceMedium = 0.6f, wallClimbDistanceHigh = 0.6f;
  LookAtWeights IdlelookAtWeights;
  LookAtWeights AimlookAtWeights;
  LookAtWeights FlyAimlookAtWeights;
  float DefaultSpeedMult = 1;
  float UnderWaterSpeedMult = 0.5f;

  static void Reflect(engine::reflect::FieldList<AdvancedSettings>& t);
};
