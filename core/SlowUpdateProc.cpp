/*
 * Makes at most one call per tick, adding the period to the leftover countdown.
 */
#include "core/SlowUpdateProc.h"

#include "engine/time/Time.h"

void SlowUpdateProc::ProceedOnFixedUpdate() {
  if (updateCurrentTime <= 0) {
    if (slowUpdate) slowUpdate();
    updateCurrentTime += updateTime;
  }
  updateCurrentTime -= engine::Time::deltaTime();
}
