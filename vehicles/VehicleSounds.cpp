#include "vehicles/VehicleSounds.h"

#include <array>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"

namespace VehicleSounds {
namespace {
std::array<int, 4> played{};
}

const char* ClipName(Hit hit) {
  switch (hit) {
    case Hit::CarHit:
      return "sounds/car_hit.wav";
    case Hit::StrongCarHit:
      return "sounds/car_hit_strong.wav";
    case Hit::CarHitCar:
      return "sounds/car_hit_car.wav";
    case Hit::CarHitHuman:
      return "sounds/car_hit_human.wav";
  }
  return "sounds/car_hit.wav";
}

void PlaySoundAtPoint(const engine::Vector3& point, Hit hit) {
  ++played[static_cast<size_t>(hit)];
  try {
    engine::AudioSource::PlayClipAtPoint(engine::AudioClip::Load(ClipName(hit)), point);
  } catch (const std::exception& e) {
    // A sound set without the clip costs the sound, not the drive.
    engine::log::Warning("Vehicle contact sound: {}", e.what());
  }
}

int PlayedCount(Hit hit) { return played[static_cast<size_t>(hit)]; }

}  // namespace VehicleSounds
