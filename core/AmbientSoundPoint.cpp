/*
 * Fades and switches the looping sources of an ambient zone by where the player is. Start prepares
 * the pool and launches a routine that waits one period, runs SetUp once and then keeps calling
 * Detect. Detect starts and stops sphere zones itself but only arms the trigger of box zones,
 * whose playing follows the trigger callbacks. Both paths meet in IsPlaing, which lets Update fade
 * the sources each frame towards the end that muting selects. Other zones read IsPlaing too, to
 * give way to a zone that plays.
 */
#include "core/AmbientSoundPoint.h"

#include <cmath>

#include "core/PoolManager.h"
#include "core/SoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/math/Scalar.h"
#include "engine/math/Vectors.h"
#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Registry.h"
#include "engine/time/Time.h"

using Game::Managers::SoundManager;

ENGINE_ENUM(AmbientSoundPoint::ZoneType, {"Sphere", AmbientSoundPoint::ZoneType::Sphere},
            {"Box", AmbientSoundPoint::ZoneType::Box});

void AmbientSoundPoint::AmbientPoint::Reflect(engine::reflect::FieldList<AmbientPoint>& t) {
  t.Field("Name", &AmbientPoint::Name);
  t.Field("AudioSource", &AmbientPoint::AudioSource);
  t.Field("CurrentVolume", &AmbientPoint::CurrentVolume);
  t.Field("AmbientSound", &AmbientPoint::AmbientSound);
  t.Field("MaxVolume", &AmbientPoint::MaxVolume);
  t.Field("MinVolume", &AmbientPoint::MinVolume);
}

ENGINE_REFLECT(AmbientSoundPoint, engine::Behaviour) {
  t.Field("CurrZoneType", &AmbientSoundPoint::CurrZoneType);
  t.Field("BoxTrigger", &AmbientSoundPoint::BoxTrigger);
  t.Field("SwitchingDistance", &AmbientSoundPoint::SwitchingDistance);
  t.Field("BoxRect", &AmbientSoundPoint::BoxRect);
  t.Field("AmbiantPointPrefab", &AmbientSoundPoint::AmbiantPointPrefab);
  t.Field("AmbientPoints", &AmbientSoundPoint::AmbientPoints);
  t.Field("GizmosColor", &AmbientSoundPoint::GizmosColor);
  t.Field("IsPlaing", &AmbientSoundPoint::IsPlaing);
  t.Field("muting", &AmbientSoundPoint::muting);
  t.Field("currentVolume", &AmbientSoundPoint::currentVolume);
}

void AmbientSoundPoint::Start() {
  ambiantSoundLayer = engine::Layers::NameToLayer(LayerName);
  currentVolume = SoundManager::instance().GetSoundValue();
  SoundManager::instance().GameSoundChanged.Add({this, &AmbientSoundPoint::OnGameSoundChanged});
  MakeSourcePool();
  engine::StartRoutine(this, SetUpAndDetect());
}

void AmbientSoundPoint::MakeSourcePool() {
  const engine::SceneObject* prefab = AmbiantPointPrefab.Get();
  PoolManager* pool = PoolManager::Instance();
  // Pools are looked up by the prefab's name, so the first zone to start makes the pool and later
  // ones leave here.
  if (!prefab || pool->FindPool(prefab->name)) return;
  // Zones keep their sources for good: the pool is made with room for every
  // zone of the scene at once, so taking them never sets it refilling in play.
  std::vector<AmbientSoundPoint*> zones;
  engine::World::Get().FindObjectsOfType(zones, true);
  // Two zones with 3 and 2 entries on this prefab give a demand of 5 and a pool of 6.
  int demand = 0;
  for (const AmbientSoundPoint* z : zones)
    if (z->AmbiantPointPrefab.Get() == prefab) demand += static_cast<int>(z->AmbientPoints.size());
  pool->InitPoolingPrefab(prefab, demand + 1);
}

// Only the number is stored; playing sources take it at the next Mute step.
void AmbientSoundPoint::OnGameSoundChanged(float value) { currentVolume = value; }

engine::Routine AmbientSoundPoint::SetUpAndDetect() {
  co_await engine::WaitForSeconds(DetectionPeriod);
  if (!setUpDone_) SetUp();
  for (;;) {
    Detect();
    co_await engine::WaitForSeconds(DetectionPeriod);
  }
}

void AmbientSoundPoint::SetUp() {
  setUpDone_ = true;
  if (engine::SceneObject* p = engine::World::Get().FindWithTag("Player")) player.Reset(p);
  engine::Transform* root = transform()->root();
  engine::Transform* parent = root->Find(SourcesParentName);
  if (!parent) {
    engine::log::Warning("AmbientSoundPoint {}: the root {} has no child \"{}\"; the sources go under the root",
                         gameObject()->name, root->gameObject()->name, SourcesParentName);
    parent = root;
  }
  pointsParent.Reset(parent->gameObject());
  std::vector<AmbientSoundPoint*> zones;
  // The search goes down from this zone, so an outer zone finds the inner ones and gives way to
  // them, while an inner zone does not see the outer one.
  gameObject()->GetComponentsInChildren(zones, true);
  ambientSoundPoints.clear();
  for (AmbientSoundPoint* z : zones) ambientSoundPoints.emplace_back(z);
  if (ambiantSoundLayer >= 0) gameObject()->SetLayer(ambiantSoundLayer);

  // A zone without entries stops here but already has its player and zone list, so it still sets
  // IsPlaing and can hush others.
  if (AmbientPoints.empty()) return;
  if (!AmbiantPointPrefab) {
    engine::log::Error("AmbientSoundPoint {}: field AmbiantPointPrefab is not set", gameObject()->name);
    return;
  }
  const engine::Vector3 at = transform()->position();
  for (size_t i = 0; i < AmbientPoints.size(); ++i) {
    AmbientPoint& entry = AmbientPoints[i];
    engine::SceneObject* o =
        PoolManager::Instance()->GetFromPool(AmbiantPointPrefab.Get(), at, engine::Quaternion(1, 0, 0, 0));
    o->transform()->SetParent(parent);
    // Placed once more after the change of parent, so the source sits at the zone whatever the
    // parent's own position.
    o->transform()->SetPosition(at);
    o->name = gameObject()->name + "_" + std::to_string(i);
    engine::AudioSource* source = o->GetComponent<engine::AudioSource>();
    if (!source) {
      engine::log::Error("AmbientSoundPoint {}: template {} has no AudioSource", gameObject()->name,
                         AmbiantPointPrefab->name);
      // The entry keeps a null source, which Mute, PlayAll and StopAll pass over.
      continue;
    }
    entry.AudioSource.Reset(source);
    source->clip = entry.AmbientSound;
    source->loop = true;
    // Starting from the minimum lets the first play fade in.
    entry.CurrentVolume = entry.MinVolume;
    source->volume = entry.MinVolume * currentVolume;
    source->maxDistance = SwitchingDistance;
  }
}

void AmbientSoundPoint::Detect() {
  engine::SceneObject* p = player.Get();
  if (!p) {
    muting = false;
    return;
  }
  const float d = engine::math::Distance(transform()->position(), p->transform()->position());
  if (CurrZoneType == ZoneType::Sphere) {
    // With a SwitchingDistance of 12 the zone starts below 12 and stops above it; at exactly 12
    // nothing changes.
    if (d < SwitchingDistance && !IsPlaing) {
      PlayAll();
      IsPlaing = true;
    } else if (d > SwitchingDistance && IsPlaing) {
      StopAll();
      IsPlaing = false;
    }
  } else if (engine::BoxCollider* box = BoxTrigger.Get()) {
    // For a box the distance only decides whether the trigger is on: with 12 it is enabled below
    // 32.
    box->SetEnabled(d < SwitchingDistance + BoxTriggerMargin);
  }
  bool otherPlays = false;
  for (auto& z : ambientSoundPoints)
    if (AmbientSoundPoint* zone = z.Get(); zone && zone != this && zone->IsPlaing) otherPlays = true;
  // With 12 the fade to the minimum begins beyond 10.8, so a sphere zone is already getting
  // quieter before StopAll cuts it off past 12.
  muting = d > MuteDistanceFactor * SwitchingDistance || otherPlays;
}

void AmbientSoundPoint::OnTriggerEnter(engine::Collider*) {
  if (IsPlaing) return;
  // Back in before the soft stop has finished: it must not silence the zone now.
  if (softStop_) engine::StopRoutine(this, softStop_);
  softStop_ = {};
  PlayAll();
  IsPlaing = true;
}

void AmbientSoundPoint::OnTriggerExit(engine::Collider*) {
  if (!IsPlaing) return;
  // Cleared before the routine starts, so Update stops fading and SoftStop alone drives the
  // volumes down.
  IsPlaing = false;
  softStop_ = engine::StartRoutine(this, SoftStop());
}

engine::Routine AmbientSoundPoint::SoftStop() {
  while (!Mute(true)) co_await engine::NextFrame();
  StopAll();
  softStop_ = {};
}

void AmbientSoundPoint::Update() {
  if (IsPlaing) Mute(muting);
}

bool AmbientSoundPoint::Mute(bool toMinimum) {
  const float step = FadeSpeed * engine::Time::deltaTime();
  // Every entry fades each step; the zone is done only when all of them are.
  bool allThere = true;
  for (AmbientPoint& entry : AmbientPoints) {
    const float target = toMinimum ? entry.MinVolume : entry.MaxVolume;
    // Each step covers a share of the remaining gap, so the fade slows as it nears its target;
    // hence the tolerance below. Going from 0.8 to 0.05 takes about 13 seconds to come within
    // 0.001.
    entry.CurrentVolume = engine::math::Lerp(entry.CurrentVolume, target, step);
    if (engine::AudioSource* source = entry.AudioSource.Get()) source->volume = entry.CurrentVolume * currentVolume;
    if (std::abs(entry.CurrentVolume - target) > FadeTolerance) allThere = false;
  }
  return allThere;
}

void AmbientSoundPoint::PlayAll() {
  for (AmbientPoint& entry : AmbientPoints)
    if (engine::AudioSource* source = entry.AudioSource.Get()) source->Play();
}

void AmbientSoundPoint::StopAll() {
  for (AmbientPoint& entry : AmbientPoints)
    if (engine::AudioSource* source = entry.AudioSource.Get()) source->Stop();
}
