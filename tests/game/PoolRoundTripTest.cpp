// What the city scene's pool hands out again is what it handed out new: for
// each template the scene takes from its pool (explosions and their fire and
// smoke, projectiles and their smoke trails, laser beams, effect areas, cars and
// their driving parts, ragdolls and their parts, log lines, point sounds), a fresh take and a take after the object was
// used in play and went back give equal registered fields over the object's whole tree, except the fields each kind is
// meant to keep from its last use (named in the table).
//
// There are no pickups in the city yet, and its marks are made once, not pooled.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "combat/EffectArea.h"
#include "combat/Explosion.h"
#include "combat/HitEntity.h"
#include "combat/LaserTracer.h"
#include "combat/Projectile.h"
#include "combat/RagdollableHitEntity.h"
#include "combat/RangeWeaponProjectile.h"
#include "combat/WeaponController.h"
#include "core/PointSoundManager.h"
#include "core/PoolManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/input/Input.h"
#include "engine/math/Vectors.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Registry.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Text.h"
#include "hero/Human.h"
#include "player/PlayerCharacter.h"
#include "player/StatsManager.h"
#include "tests/testing/Testing.h"
#include "ui/InGameLogManager.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleStatus.h"

namespace {

using engine::Json;
using engine::SceneObject;
using engine::Vector3;

const engine::Quaternion Upright(1, 0, 0, 0);

// The registered state of an object tree: each object's path below the root,
// whether it is active, and every registered component's type, switch and fields.
void Snapshot(const SceneObject* o, const std::string& path, Json& out) {
  Json components = Json::array();
  engine::reflect::WriteContext w;
  for (const auto& c : o->components()) {
    const engine::reflect::TypeInfo* info = engine::reflect::Registry::Of(c.get());
    if (!info) continue;
    components.push_back(Json{{"type", info->name},
                              {"enabled", c->enabled()},
                              {"fields", engine::reflect::Registry::WriteFields(c.get(), w)}});
  }
  out[path] = Json{{"active", o->activeSelf()}, {"components", std::move(components)}};
  for (const engine::Transform* child : o->transform()->children())
    Snapshot(child->gameObject(), path + "/" + child->gameObject()->name, out);
}

Json Snapshot(const SceneObject* root) {
  Json out = Json::object();
  Snapshot(root, ".", out);
  return out;
}

// "path: Type.field fresh -> after" for every registered value that differs, but the kept ones.
std::vector<std::string> Differences(const Json& fresh, const Json& after, const std::set<std::string>& kept) {
  std::vector<std::string> found;
  for (auto it = fresh.begin(); it != fresh.end(); ++it) {
    if (!after.contains(it.key())) {
      found.push_back(it.key() + ": gone");
      continue;
    }
    const Json& a = after[it.key()];
    const Json& f = it.value();
    if (a["active"] != f["active"])
      found.push_back(it.key() + ": active " + f["active"].dump() + " -> " + a["active"].dump());
    const Json& fc = f["components"];
    const Json& ac = a["components"];
    if (fc.size() != ac.size()) {
      found.push_back(it.key() + ": components " + fc.dump() + " -> " + ac.dump());
      continue;
    }
    for (size_t i = 0; i < fc.size(); ++i) {
      const std::string type = fc[i]["type"];
      if (fc[i]["enabled"] != ac[i]["enabled"] && !kept.contains(type + ".enabled"))
        found.push_back(it.key() + ": " + type + " enabled " + fc[i]["enabled"].dump() + " -> " +
                        ac[i]["enabled"].dump());
      for (auto field = fc[i]["fields"].begin(); field != fc[i]["fields"].end(); ++field) {
        const Json& now = ac[i]["fields"][field.key()];
        if (now == field.value() || kept.contains(type + "." + field.key()) || kept.contains("*." + field.key()))
          continue;
        found.push_back(it.key() + ": " + type + "." + field.key() + " " + field.value().dump() + " -> " + now.dump());
      }
    }
  }
  for (auto it = after.begin(); it != after.end(); ++it)
    if (!fresh.contains(it.key())) found.push_back(it.key() + ": new");
  return found;
}

// Counts the times its object is switched on, that is taken from the pool; not registered, so never compared.
class TakeCounter : public engine::Behaviour {
 public:
  int takes = 0;
  void OnEnable() override { ++takes; }
};

class PoolRoundTrip;

struct Row {
  const char* name;   // the template, as the test case's name
  const char* templ;  // the template the pool serves; null: `source` finds it
  std::function<const SceneObject*(PoolRoundTrip&)> source;
  // Takes it from the pool again the way play does, and lets it come back.
  std::function<void(PoolRoundTrip&, const SceneObject* templ)> use;
  std::set<std::string> kept;  // "Type.field" kept from the last use
};

class PoolRoundTrip : public ::testing::TestWithParam<Row> {
 public:
  engine::Runtime rt;
  PoolManager* pool = nullptr;
  SceneObject* hero = nullptr;
  HitEntity* heroEntity = nullptr;

  void SetUp() override {
    engine::Input::ReleaseAll();
    ASSERT_NE(engine::SceneManager::LoadNow("Game"), nullptr);
    // Past the launchers' first delay, with the parked cars and the hero settled.
    rt.StepSeconds(1.5f);
    pool = PoolManager::Instance();
    hero = rt.world().Find("Player");
    ASSERT_NE(hero, nullptr);
    heroEntity = hero->GetComponent<HitEntity>();
    // A stronger hero's blasts: his upgrades must never grow into the projectile's own values.
    for (StatsMas& m : dynamic_cast<PlayerCharacter*>(heroEntity)->Stats().upgradeValues)
      if (m.stat == StatsList::ExplosionDamageMult || m.stat == StatsList::ExplosionForceMult) m.values.assign(6, 1.5f);
  }
  void TearDown() override { engine::Input::ReleaseAll(); }

  // Steps until the object is parked in its pool again.
  bool StepUntilParked(SceneObject* o, float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60) {
      if (!o->activeSelf() && o->transform()->parent() && o->transform()->IsChildOf(pool->transform())) return true;
      rt.StepFrames(1);
    }
    return !o->activeSelf() && o->transform()->IsChildOf(pool->transform());
  }
  HitEntity* Dummy(const char* path) {
    SceneObject* o = rt.world().Find(path);
    return o ? o->GetComponent<HitEntity>() : nullptr;
  }
  // The hero's launcher of that projectile in hand; one that has none loads it into his first launcher.
  RangeWeaponProjectile* Launcher(const SceneObject* projectile) {
    auto* weapons = hero->GetComponent<WeaponController>();
    int first = -1;
    for (int i = 0; i < weapons->WeaponSet.Count(); ++i) {
      auto* l =
          dynamic_cast<RangeWeaponProjectile*>(weapons->WeaponSet.Slots[static_cast<size_t>(i)].WeaponInstance.Get());
      if (!l) continue;
      if (first < 0) first = i;
      if (l->Projectile.Get() != projectile) continue;
      weapons->ChooseSlot(i);
      return l;
    }
    if (first < 0) return nullptr;
    weapons->ChooseSlot(first);
    auto* l = dynamic_cast<RangeWeaponProjectile*>(weapons->CurrentWeapon());
    l->Projectile = const_cast<SceneObject*>(projectile);
    return l;
  }
  Vector3 TowardsDummyAhead(const RangedWeapon* from) {
    const Vector3 muzzle = from->MuzzleTransform()->position();
    return engine::math::Normalize(rt.world().Find("Dummies/Dummy Ahead")->transform()->position() - muzzle);
  }
};

// ---------------------------------------------------------------- the uses

// A blast beside the dummy ahead, with the template's own values: it hits the dummy and goes back at once.
void Explode(PoolRoundTrip& t, const SceneObject* templ) {
  const Vector3 at = t.Dummy("Dummies/Dummy Ahead")->transform()->position() - Vector3(0, 0, 1);
  PoolManager::Instance()->GetFromPool(templ, at, Upright)->GetComponent<Explosion>()->Init(nullptr);
}

// The hero's launcher fires it at the dummy ahead.
void Fire(PoolRoundTrip& t, const SceneObject* templ) {
  RangeWeaponProjectile* launcher = t.Launcher(templ);
  ASSERT_NE(launcher, nullptr);
  launcher->Attack(t.heroEntity, t.TowardsDummyAhead(launcher));
}

// The launcher's homing shot after the dummy ahead.
void FireHoming(PoolRoundTrip& t, const SceneObject* templ) {
  RangeWeaponProjectile* launcher = t.Launcher(templ);
  ASSERT_NE(launcher, nullptr);
  launcher->HomingAttack(t.heroEntity, t.Dummy("Dummies/Dummy Ahead"));
}

// A rocket blast beside the dummy ahead: its fire and smoke are shown and go back when they have faded.
void ExplodeARocket(PoolRoundTrip& t, const SceneObject*) { Explode(t, engine::Templates::Get("RocketExplosion")); }

// A rocket from the hero's launcher: its smoke trail stays in the air after the blast, then goes back.
void FireARocket(PoolRoundTrip& t, const SceneObject*) { Fire(t, engine::Templates::Get("Rocket")); }

// The hero's laser gun fires at the dummy ahead; putting it away gives its beam back.
void FireTheLaser(PoolRoundTrip& t, const SceneObject*) {
  auto* weapons = t.hero->GetComponent<WeaponController>();
  for (int i = 0; i < weapons->WeaponSet.Count(); ++i) {
    const auto* slot = weapons->WeaponSet.Slots[static_cast<size_t>(i)].WeaponInstance.Get();
    if (slot && slot->gameObject()->GetComponent<LaserTracer>()) weapons->ChooseSlot(i);
  }
  auto* laser = dynamic_cast<RangedWeapon*>(weapons->CurrentWeapon());
  ASSERT_TRUE(laser && laser->gameObject()->GetComponent<LaserTracer>()) << "the hero has no laser gun";
  laser->Attack(t.heroEntity, t.TowardsDummyAhead(laser));
  t.rt.StepSeconds(0.2f);
  weapons->ActivateFists();
}

// A fire lit by the hero at the dummy ahead, burning a while before it is taken back.
void Burn(PoolRoundTrip& t, const SceneObject* templ) {
  const Vector3 at = t.Dummy("Dummies/Dummy Ahead")->transform()->position() - Vector3(0, 0.9f, 0);
  SceneObject* o = PoolManager::Instance()->GetFromPool(templ, at, Upright);
  auto* area = o->GetComponent<EffectArea>();
  area->Activate(t.heroEntity);
  // Taken back a while after it has burned out, as the grenade does.
  t.rt.StepSeconds(area->EffectDuration + 0.5f);
  PoolManager::Instance()->ReturnToPool(o);
}

// A car north on Main Street: the hero drives it, it catches fire, and it goes back with him at the wheel.
void Drive(PoolRoundTrip& t, const SceneObject*) {
  SceneObject* car = PoolManager::Instance()->GetFromPool(engine::Templates::Get("Car"), Vector3(0, 0.3f, 45), Upright);
  t.rt.StepFrames(2);
  auto* vehicle = car->GetComponent<DrivableVehicle>();
  vehicle->Drive(t.heroEntity);
  vehicle->SetCurrentDriver(t.heroEntity);
  t.rt.StepSeconds(0.5f);
  car->GetComponentInChildren<VehicleStatus>()->IgniteCar();
  t.rt.StepSeconds(1.0f);
  PoolManager::Instance()->ReturnToPool(car);
}

// The ragdoll dummy knocked down: its body lies (in the city it lies for good) until it is cleared away.
void KnockDownTheDummy(PoolRoundTrip& t, const SceneObject*) {
  auto* dummy = dynamic_cast<RagdollableHitEntity*>(t.Dummy("Entity Dummies/Ragdoll Dummy"));
  ASSERT_NE(dummy, nullptr);
  dummy->ReplaceOnRagdoll(true);
  ASSERT_NE(dummy->CurrentRagdoll(), nullptr);
  t.rt.StepSeconds(1.5f);
  PoolManager::Instance()->ReturnToPool(dummy->CurrentRagdoll());
}

// The hero knocked down where he stands: he lies, rests and gets up, and his get-up parts go back.
void KnockDownTheHero(PoolRoundTrip& t, const SceneObject*) {
  auto* human = dynamic_cast<Human*>(t.heroEntity);
  ASSERT_NE(human, nullptr);
  human->ReplaceOnRagdoll(true, Vector3(0, 0, 0), false);
}

// A line in the message log, shown and faded out.
void LogLine(PoolRoundTrip&, const SceneObject*) {
  Game::GlobalComponent::InGameLogManager::Instance()->RegisterNewMessage(Game::GlobalComponent::MessageType::Money,
                                                                          "100");
}

// A hit's sound at the dummy ahead.
void Sound(PoolRoundTrip& t, const SceneObject* templ) {
  auto* sounds = Game::GlobalComponent::PointSoundManager::Instance();
  const Vector3 at = t.Dummy("Dummies/Dummy Ahead")->transform()->position();
  sounds->PlaySound(engine::AudioClip::Load("sounds/hit.wav"), at, 1, templ);
}

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

const SceneObject* LogLineSample(PoolRoundTrip&) {
  return Game::GlobalComponent::InGameLogManager::Instance()->TextSample->gameObject();
}

// Every sound sets its clip and volume when it plays; a parked source keeps the last ones.
const std::set<std::string> SoundKept = {"AudioSource.clip", "AudioSource.volume"};
// The launcher hands its own damage, damage type and piercing to what it fires.
const std::set<std::string> LaunchKept = {"*.ProjectileDamage", "*.HitDamageType", "*.DefenceIgnorance"};
// The same, and a homing missile parks with its sphere off: each launch decides when it may hit.
const std::set<std::string> HomingKept = {"*.ProjectileDamage", "*.HitDamageType", "*.DefenceIgnorance",
                                          "SphereCollider.enabled"};
// A fire starts from its first size at every lighting; a parked one keeps the size it burned out at.
const std::set<std::string> FireKept = {"SphereCollider.radius", "AreaVFX.currRadius"};
// The wheels are found on the first drive; a hit entity keeps the record of its last hit.
const std::set<std::string> CarKept = {"SimpleWheelController.Wheel", "VehicleStatus.LastDamage"};
// The engine's pitch follows the revolutions and the brake's clip is set when it first brakes.
const std::set<std::string> ControllerKept = {"AudioSource.pitch", "AudioSource.clip"};
// Each knock-down sets the get-up's state and times and lends its status the body's health, defence and faction.
const std::set<std::string> GetUpKept = {
    "RagdollWakeUper.CurrentState",  "RagdollWakeUper.rdEndTime", "RagdollWakeUper.currentReplaceTime",
    "RagdollWakeUper.knockdownTime", "RagdollStatus.Faction",     "RagdollStatus.Health",
    "RagdollStatus.Defence"};
// Every line is given its text, colour and place in the log when it is posted.
const std::set<std::string> LineKept = {"RectTransform.anchorMin", "RectTransform.anchorMax",
                                        "RectTransform.anchoredPosition", "Text.text", "Text.color"};

// ---------------------------------------------------------------- the table

TEST_P(PoolRoundTrip, ATakeAfterAUseAndAReturnIsLikeAFreshOne) {
  const Row& row = GetParam();
  const SceneObject* templ = row.templ ? engine::Templates::Get(row.templ) : row.source(*this);
  ASSERT_NE(templ, nullptr);
  const Vector3 at(-6, 0.5f, 40);
  SceneObject* fresh = pool->GetFromPool(templ, at, Upright);
  rt.StepFrames(1);
  const Json before = Snapshot(fresh);
  auto* counter = fresh->AddComponent<TakeCounter>();
  ASSERT_TRUE(pool->ReturnToPool(fresh));
  rt.StepFrames(1);

  row.use(*this, templ);
  if (HasFatalFailure()) return;
  EXPECT_GT(counter->takes, 1) << "the use took another " << row.name;
  ASSERT_TRUE(StepUntilParked(fresh, 12))
      << row.name << " was not used and given back (or not the one taken): it is "
      << (fresh->activeSelf() ? "active" : "inactive") << " at " << fresh->transform()->Path();

  SceneObject* again = pool->GetFromPool(templ, at, Upright);
  ASSERT_EQ(again, fresh) << "the pool hands out the one it was given back last";
  rt.StepFrames(1);
  engine::Destroy(counter);
  rt.StepFrames(1);
  const Json after = Snapshot(again);
  const std::vector<std::string> differences = Differences(before, after, row.kept);
  std::string text;
  for (const std::string& d : differences) text += "\n  " + d;
  EXPECT_TRUE(differences.empty()) << row.name << " comes back from its use changed:" << text;
  pool->ReturnToPool(again);
}

// The gravity a homing shot switches off must come back even for a missile that has it.
const SceneObject* HeavyHomingMissile(PoolRoundTrip&) {
  return engine::Templates::Register("HeavyHomingMissile", Json::parse(R"({ "template": "HomingMissile",
      "name": "HeavyHomingMissile", "override": { "Rigidbody": { "useGravity": true } } })"));
}

INSTANTIATE_TEST_SUITE_P(
    GameScene, PoolRoundTrip,
    ::testing::Values(Row{"RocketExplosion", "RocketExplosion", {}, Explode, {}},
                      Row{"GrenadeExplosion", "GrenadeExplosion", {}, Explode, {}},
                      Row{"MissileExplosion", "MissileExplosion", {}, Explode, {}},
                      Row{"SelfExplosion", "SelfExplosion", {}, Explode, {}},
                      Row{"SmashExplosion", "SmashExplosion", {}, Explode, {}},
                      Row{"LandingExplosion", "LandingExplosion", {}, Explode, {}},
                      Row{"Rocket", "Rocket", {}, Fire, LaunchKept}, Row{"Grenade", "Grenade", {}, Fire, LaunchKept},
                      Row{"HomingMissile", "HomingMissile", {}, FireHoming, HomingKept},
                      Row{"HeavyHomingMissile", nullptr, HeavyHomingMissile, FireHoming, HomingKept},
                      Row{"ExplosionParticles", "ExplosionParticles", {}, ExplodeARocket, {}},
                      Row{"RocketSmoke", "RocketSmoke", {}, FireARocket, {}},
                      Row{"LaserBeam", "LaserBeam", {}, FireTheLaser, {}},
                      Row{"FireArea", "FireArea", {}, Burn, FireKept}, Row{"Car", "Car", {}, Drive, CarKept},
                      Row{"CarController", "CarController", {}, Drive, ControllerKept},
                      Row{"CarParts", "CarParts", {}, Drive, {}},
                      Row{"HumanRagdoll", "HumanRagdoll", {}, KnockDownTheDummy, {}},
                      Row{"RagdollWakeUper", "RagdollWakeUper", {}, KnockDownTheHero, GetUpKept},
                      Row{"RagdollBoneSensor", "RagdollBoneSensor", {}, KnockDownTheHero, {}},
                      Row{"LogLine", nullptr, LogLineSample, LogLine, LineKept},
                      Row{"PointSound", "PointSound", {}, Sound, SoundKept},
                      Row{"PointSound3D", "PointSound3D", {}, Sound, SoundKept}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
