/*
 * Compares the engine's frame number with the last one seen; a second counting call in one frame
 * makes the count 2.
 */
#include "hero/OneFrameFixedUpdate.h"

#include "engine/time/Time.h"

bool OneFrameFixedUpdate::IsSameFrame() {
  const int frame = engine::Time::frameCount();
  if (frame == _prevFrame) return true;
  _fixedCounts = 1;
  _prevFrame = frame;
  return false;
}

bool OneFrameFixedUpdate::IsSameFrameCountFrame() {
  const bool same = IsSameFrame();
  if (same) ++_fixedCounts;
  return same;
}
