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

void PlaySoundAtPoint(engine::AudioSource* source, const engine::Vector3& point, Hit hit) {
  const auto index = static_cast<size_t>(hit);
  ++played[index];
  // Loaded once: the clip cache is looked up by path, which costs a string per hit.
  static std::array<engine::AudioClipRef, 4> clips;
  static std::array<bool, 4> tried{};
  if (!tried[index]) {
    tried[index] = true;
    try {
      clips[index] = engine::AudioClip::Load(ClipName(hit));
    } catch (const std::exception& e) {
      // A sound set without the clip costs the sound, not the drive.
      engine::log::Warning("Vehicle contact sound: {}", e.what());
    }
  }
  if (!clips[index]) return;
  if (source && source->isActiveAndEnabled())
    source->PlayOneShot(clips[index]);
  else
    engine::AudioSource::PlayClipAtPoint(clips[index], point);
}

int PlayedCount(Hit hit) { return played[static_cast<size_t>(hit)]; }

}  // namespace VehicleSounds
