#pragma once
// The one-shot sounds of vehicle contacts, played where the contact happened.
#include "engine/math/Types.h"

namespace engine {
class AudioSource;
}

namespace VehicleSounds {

enum class Hit { CarHit, StrongCarHit, CarHitCar, CarHitHuman };

// The clip's name in the sound set (data/sounds/synth.json).
const char* ClipName(Hit hit);
// Through the vehicle's own contact source when it has one (no object is made
// per hit), else a one-shot object at the point.
void PlaySoundAtPoint(engine::AudioSource* source, const engine::Vector3& point, Hit hit);
// How many of each were played since the start, for checks of the contact rules.
int PlayedCount(Hit hit);

}  // namespace VehicleSounds
