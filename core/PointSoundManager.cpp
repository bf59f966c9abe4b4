/*
 * Funnels every way of asking for a sound into PlaySound, which takes a source object from
 * PoolManager, starts the clip and notes its end time in playing_; Update gives back the objects
 * whose time is up. The lookups by kind and by name pick an entry of AudioClips and scale its
 * volume by currentVolume, which Awake computes and the SoundManager's change event keeps current.
 * PoolManager has to be awake before the first sound, because its Instance throws otherwise.
 */
#include "core/PointSoundManager.h"

#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

using Game::GlobalComponent::PointSoundManager;
using Game::GlobalComponent::TypeOfSound;
using Game::Managers::SoundManager;

// Data names a kind by these strings, so a changed spelling here no longer matches entries already
// written.
ENGINE_ENUM(TypeOfSound, {"None", TypeOfSound::None}, {"Explosion", TypeOfSound::Explosion}, {"hit", TypeOfSound::hit},
            {"CarHit", TypeOfSound::CarHit}, {"CarHitHuman", TypeOfSound::CarHitHuman},
            {"CarHitCar", TypeOfSound::CarHitCar}, {"Klaxon", TypeOfSound::Klaxon},
            {"StrongCarHit", TypeOfSound::StrongCarHit}, {"KickHumen", TypeOfSound::KickHumen},
            {"KickCar", TypeOfSound::KickCar}, {"KickObj", TypeOfSound::KickObj},
            {"NormalLanding", TypeOfSound::NormalLanding}, {"HardLanding", TypeOfSound::HardLanding},
            {"RopeShoot", TypeOfSound::RopeShoot}, {"Mech", TypeOfSound::Mech},
            {"TransformationMain", TypeOfSound::TransformationMain}, {"GetAchievment", TypeOfSound::GetAchievment},
            {"GetCollectionItem", TypeOfSound::GetCollectionItem}, {"Fail", TypeOfSound::Fail},
            {"OpenDoorSound", TypeOfSound::OpenDoorSound});

void PointSoundManager::AudioClipConfig::Reflect(engine::reflect::FieldList<AudioClipConfig>& t) {
  t.Field("name", &AudioClipConfig::name);
  t.Field("specificPointSound", &AudioClipConfig::specificPointSound);
  t.Field("clip", &AudioClipConfig::clip);
  t.Field("volume", &AudioClipConfig::volume);
  t.Field("type", &AudioClipConfig::type);
}

ENGINE_REFLECT(PointSoundManager, engine::Behaviour) {
  t.Field("pointSound", &PointSoundManager::pointSound);
  t.Field("SamplePointSound3D", &PointSoundManager::SamplePointSound3D);
  t.Field("Volume", &PointSoundManager::Volume);
  t.Field("AudioClips", &PointSoundManager::AudioClips);
  t.Field("PooledSources", &PointSoundManager::PooledSources);
  t.Field("currentVolume", &PointSoundManager::currentVolume);
}

namespace Game::GlobalComponent {

namespace {
// Set by the first Awake and cleared when that same manager is destroyed.
engine::Ref<PointSoundManager> registered;
const engine::Quaternion kIdentity(1, 0, 0, 0);
}  // namespace

PointSoundManager* PointSoundManager::Instance() {
  PointSoundManager* m = registered.Get();
  if (!m) engine::log::Error("PointSoundManager is no initialized");
  return m;
}

void PointSoundManager::Awake() {
  if (!registered) registered.Reset(this);
  SoundManager& sounds = SoundManager::instance();
  // The event reports only later changes, so the starting value is read here: a Volume of 0.8 and
  // a sound value of 0.5 give 0.4.
  currentVolume = (sounds.GameSoundMuted() ? 0.f : sounds.GetSoundValue()) * Volume;
  sounds.GameSoundChanged.Add({this, &PointSoundManager::OnGameSoundChanged});
  playing_.reserve(64);
}

void PointSoundManager::OnDestroy() {
  // A manager that never became the registered one must not clear the reference to the one that
  // did.
  if (registered.Get() == this) registered.Reset();
  SoundManager::instance().GameSoundChanged.Remove({this, &PointSoundManager::OnGameSoundChanged});
}

void PointSoundManager::OnGameSoundChanged(float value) { currentVolume = Volume * value; }

void PointSoundManager::Update() {
  const double now = engine::Time::time();
  for (size_t i = 0; i < playing_.size();) {
    if (playing_[i].returnAt > now && playing_[i].object) {
      ++i;
      continue;
    }
    // The pointer is read before its slot is overwritten by the last entry. The index stays put so
    // that the moved entry is checked in this same pass.
    engine::SceneObject* o = playing_[i].object.Get();
    playing_[i] = std::move(playing_.back());
    playing_.pop_back();
    // Called after the entry has left the list, since before-return callbacks may start new sounds
    // and so append to playing_.
    if (o) PoolManager::Instance()->ReturnToPool(o);
  }
}

void PointSoundManager::PlaySound(const engine::AudioClipRef& clip, const engine::Vector3& position, float volume,
                                  const engine::SceneObject* specificPointSound) {
  if (!clip) return;
  const engine::SceneObject* prefab = specificPointSound ? specificPointSound : pointSound.Get();
  if (!prefab) {
    engine::log::Error("PointSoundManager on {}: no sound-source template for clip {}", gameObject()->name, clip->name);
    return;
  }
  PoolManager* pool = PoolManager::Instance();
  // Done before GetFromPool, which would otherwise create the pool with the pool manager's own
  // default count.
  pool->InitPoolingPrefab(prefab, PooledSources);  // nothing once the template's pool exists
  engine::SceneObject* o = pool->GetFromPool(prefab, position, kIdentity);
  if (!o) return;
  o->transform()->SetPosition(position);
  if (engine::AudioSource* source = o->GetComponent<engine::AudioSource>()) {
    // A pooled source still has the settings of its previous sound, so each one used here is set
    // anew.
    source->clip = clip;
    source->loop = false;
    source->volume = volume;
    source->Play();
  } else {
    engine::log::Error("PointSoundManager: template {} has no AudioSource", prefab->name);
  }
  // Recorded even without an AudioSource, so the object still finds its way back to the pool. A
  // clip of 2.5 started at time 10 is returned by the first Update at 12.5 or later.
  playing_.push_back({engine::Ref<engine::SceneObject>(o), engine::Time::time() + clip->length()});
}

void PointSoundManager::PlaySoundAtPoint(const engine::Vector3& position, TypeOfSound type) {
  int count = 0;
  for (const AudioClipConfig& c : AudioClips)
    if (c.type == type) ++count;
  if (count == 0) {
    engine::log::Error("Wrong type");
    return;
  }
  // The k-th entry of the kind, found by a second walk: no list is built per sound.
  int k = count > 1 ? engine::Random::Global().Range(0, count) : 0;
  for (const AudioClipConfig& c : AudioClips) {
    if (c.type != type) continue;
    // With k at 1 and matches at entries 0, 2 and 5, entry 0 lowers k to 0 and entry 2 is played.
    if (k-- == 0) {
      PlaySound(c.clip, position, currentVolume * c.volume, c.specificPointSound.Get());
      return;
    }
  }
}

void PointSoundManager::PlaySoundAtPoint(const engine::Vector3& position, const engine::AudioClipRef& clip,
                                         float soundVolume) {
  PlaySound(clip, position, currentVolume * soundVolume, nullptr);
}

void PointSoundManager::PlaySoundAtPoint(const engine::Vector3& position, const std::string& soundName) {
  const AudioClipConfig* found = nullptr;
  // The walk goes on after a match, so a later entry replaces an earlier one with the same name.
  for (const AudioClipConfig& c : AudioClips)
    if (c.name == soundName) found = &c;
  if (!found || !found->clip) {
    engine::log::Error("Wrong sound name");
    return;
  }
  PlaySound(found->clip, position, currentVolume * found->volume, found->specificPointSound.Get());
}

void PointSoundManager::PlayCustomClipAtPoint(const engine::Vector3& position, const engine::AudioClipRef& clip,
                                              const engine::SceneObject* specificPointSound) {
  PlaySound(clip, position, currentVolume, specificPointSound);
}

void PointSoundManager::Play3DSoundOnPoint(const engine::Vector3& position, const engine::AudioClipRef& clip) {
  // When SamplePointSound3D is not set, PlaySound gets null and falls back to pointSound.
  PlaySound(clip, position, currentVolume, SamplePointSound3D.Get());
}

}  // namespace Game::GlobalComponent
