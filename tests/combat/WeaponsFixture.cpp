/*
 * Builds the world in which the weapon tests run. SetUp installs the recording registry and
 * creates the managers, and the Make methods then add fighters, targets and fists to the same
 * runtime. MakeHero relies on the facade pointer that SetUp stores. MakeMelee takes the object of
 * a holder made earlier, and hangs its weapon below it.
 */
#include "tests/combat/WeaponsFixture.h"

#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"

namespace weapons_test {

void WeaponsFixture::SetUp() {
  // The registry goes in before the first object is created, so alarms raised during creation are
  // logged too. TearDown takes it out again because the member dies with the fixture.
  HitEntityRegistry::Install(&registry);
  // The loadout is static and would otherwise carry over from the test before.
  PlayerStoreProfile::CurrentLoadout = Loadout();
  engine::World& w = rt.world();
  w.CreateObject("PoolManager")->AddComponent<PoolManager>();
  w.CreateObject("GameEventManager")->AddComponent<GameEventManager>();
  w.CreateObject("FactionsManager")->AddComponent<FactionsManager>();
  facade = w.CreateObject("PlayerInteractionsManager")->AddComponent<PlayerInteractionsManager>();
  shop = w.CreateObject("ShopManager")->AddComponent<ShopManager>();
}

TestHero* WeaponsFixture::MakeHero(const Vector3& at) {
  engine::SceneObject* o = rt.world().CreateObject("Hero");
  o->transform()->SetPosition(at);
  auto* hero = o->AddComponent<TestHero>();
  // Faction and position are set first, so Initialization already finds them in place.
  hero->Faction = Faction::Player;
  hero->Initialization(true);
  facade->SetPlayer(hero, hero);
  o->AddComponent<WeaponController>();
  return hero;
}

HitEntity* WeaponsFixture::MakeNpc(const Vector3& at, Faction faction) {
  engine::SceneObject* o = rt.world().CreateObject("Npc");
  o->transform()->SetPosition(at);
  auto* npc = o->AddComponent<HitEntity>();
  npc->Faction = faction;
  npc->Initialization(true);
  o->AddComponent<WeaponController>();
  return npc;
}

HitEntity* WeaponsFixture::MakeDummy(const std::string& name, const Vector3& at, Faction faction) {
  engine::SceneObject* o = rt.world().CreateObject(name);
  o->SetLayer(engine::Layers::NameToLayer("Character"));
  o->transform()->SetPosition(at);
  o->AddComponent<engine::BoxCollider>()->size = Vector3(1, 2, 1);
  auto* e = o->AddComponent<HitEntity>();
  e->Faction = faction;
  e->Initialization(true);
  return e;
}

MeleeWeapon* WeaponsFixture::MakeMelee(engine::SceneObject* holder, const std::vector<MeleeAttackState>& states,
                                       float length, float delay, float damage) {
  engine::SceneObject* o = rt.world().CreateObject(WeaponController::FistsName, holder->transform());
  auto* weapon = o->AddComponent<MeleeWeapon>();
  weapon->Damage = damage;
  weapon->AttackDelay = delay;
  weapon->WeaponDamageType = DamageType::MeleeHit;
  // Swings keep the order of the states and share one length. Two states give two entries with a
  // trigger each, and an empty list leaves the weapon without swings.
  for (MeleeAttackState s : states) {
    engine::SceneObject* t = rt.world().CreateObject("Hit", o->transform());
    auto* sphere = t->AddComponent<engine::SphereCollider>();
    sphere->isTrigger = true;
    MeleeAnim anim;
    anim.AnimationState = s;
    anim.AnimationLength = length;
    anim.DamageTrigger = t->AddComponent<MeleeDamageTrigger>();
    weapon->MeleeAnimations.push_back(anim);
  }
  return weapon;
}

}  // namespace weapons_test
