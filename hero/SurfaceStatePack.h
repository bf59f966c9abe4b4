#pragma once
// What a sensor reports about the surface under it.

struct SurfaceStatePack {
  bool AboveGround = false;
  bool AboveWater = false;
  bool InWater = false;

  SurfaceStatePack() = default;
  SurfaceStatePack(bool aboveGround, bool aboveWater, bool inWater) { SetTypePack(aboveGround, aboveWater, inWater); }
  void SetTypePack(bool aboveGround, bool aboveWater, bool inWater) {
    AboveGround = aboveGround;
    AboveWater = aboveWater;
    InWater = inWater;
  }
};
