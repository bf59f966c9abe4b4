#pragma once
// The one-shot sounds of vehicle contacts, played where the contact happened.
#include "engine/math/Types.h"

namespace VehicleSounds {

enum class Hit { CarHit, StrongCarHit, CarHitCar, CarHitHuman };

// The clip's name in the sound set (data/sounds/synth.json).
const char* ClipName(Hit hit);
void PlaySoundAtPoint(const engine::Vector3& point, Hit hit);
// How many of each were played since the start, for checks of the contact rules.
int PlayedCount(Hit hit);

}  // namespace VehicleSounds
