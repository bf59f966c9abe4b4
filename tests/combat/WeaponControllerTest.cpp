/*
 * Exercises the weapon controller of a hero with four slots: equipping, choosing, locking, saving
 * and attacking. Items made from named templates go into slots, the slot chosen becomes the weapon
 * in hand, and permanent changes are written to the loadout as item ids under a key for each slot.
 * Tests that check saving reopen the store first, so they read what reached the disk. A lock
 * freezes the weapon in hand, and attacks are recorded first and carried out by a separate call.
 */
#include <optional>

#include "combat/RangedWeapon.h"
#include "core/BaseProfile.h"
#include "economy/GameItemWeapon.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/scene/Templates.h"
#include "tests/combat/WeaponsFixture.h"

namespace weapons_test {
namespace {

// A weapon that hits whoever it is asked to attack, with its own damage.
class Striker : public Weapon {
 public:
  int plainAttacks = 0;
  // Only counted, so a test can tell that this overload ran without any damage being done.
  void Attack(HitEntity*) override { ++plainAttacks; }
  void Attack(HitEntity*, const Vector3&) override {}
  // Does no damage itself: the event's listener does. The event may have no listener, hence the
  // check before calling it.
  void Attack(HitEntity* owner, HitEntity* victim) override {
    if (InflictDamageEvent) InflictDamageEvent(this, owner, victim, Vector3(0), Vector3(0, 0, 1), 0);
  }
};

// The hero with four slots: fists (None), melee, additional, main; the fists in hand.
class HolderTest : public WeaponsFixture {
 protected:
  TestHero* hero = nullptr;
  WeaponController* holder = nullptr;
  MeleeWeapon* fists = nullptr;
  engine::SceneObject* placeholder = nullptr;

  void SetUp() override {
    WeaponsFixture::SetUp();
    hero = MakeHero();
    // A neutral multiplier, so that the hero's stat doesn't alter melee damage.
    hero->SetStat(StatsList::MeleeWeaponDamage, 1);
    holder = hero->GetComponent<WeaponController>();
    placeholder = rt.world().CreateObject("WeaponsPlaceholder", hero->transform());
    fists = MakeMelee(placeholder, {MeleeAttackState::PunchRight1}, 0.5f, 0.5f, 10);
    for (WeaponSlotTypes t :
         {WeaponSlotTypes::None, WeaponSlotTypes::Melee, WeaponSlotTypes::Additional, WeaponSlotTypes::Main}) {
      WeaponSlot slot;
      slot.WeaponSlotType = t;
      slot.Placeholder = placeholder;
      holder->WeaponSet.Slots.push_back(slot);
    }
    holder->WeaponSet.Slots[0].WeaponInstance = fists;
    // Comes after the slots are filled, because it takes the fists from slot 0 into hand.
    holder->Initialization();
  }

  // The id is what the loadout stores and what equipping returns as the previous item. The
  // template name decides which weapon gets instantiated.
  GameItemWeapon* Item(const char* templateName, int id) {
    auto* item = rt.world().CreateObject(std::string("Item") + templateName)->AddComponent<GameItemWeapon>();
    item->ID = id;
    item->Type = ItemsTypes::Weapon;
    item->Weapon = engine::Templates::Get(templateName);
    return item;
  }
  // The index is not checked, so callers keep to 0 to 3. The result is null for an empty slot.
  Weapon* InSlot(int i) const { return holder->WeaponSet.Slots[static_cast<size_t>(i)].WeaponInstance.Get(); }
  static std::optional<Loadout> OnDisk() { return BaseProfile::ResolveValueWitoutDefault<Loadout>("Loadout"); }
  // Tells a key that was never written, which gives nullopt, from an emptied slot, which is stored
  // as 0.
  static std::optional<int> Stored(const Loadout& l, const std::string& key) {
    auto it = l.Weapons.find(key);
    if (it == l.Weapons.end()) return std::nullopt;
    return it->second;
  }
};

TEST_F(HolderTest, InitializationPutsTheFistsInHand) {
  EXPECT_EQ(holder->CurrentWeapon(), fists);
  EXPECT_EQ(holder->Owner.Get(), hero);
  EXPECT_EQ(holder->PendingAttack().AttackMethod, AttackMethod::None);
}

struct RefusalCase {
  const char* name;
  bool locked;
  int slot;
  // Chooses EquipWeaponFree, which works on a locked set, instead of EquipWeapon.
  bool free;
};

class EquipRefusal : public HolderTest, public ::testing::WithParamInterface<RefusalCase> {};

// A refusal has to leave everything alone: the loadout in memory, the disk, the slots and the
// weapon in hand.
TEST_P(EquipRefusal, ReturnsMinusOneAndWritesNothing) {
  const RefusalCase& c = GetParam();
  GameItemWeapon* pistol = Item("Pistol", 7);
  if (c.locked) holder->LockWeponSet();
  const int result =
      c.free ? holder->EquipWeaponFree(*pistol, c.slot, false) : holder->EquipWeapon(*pistol, c.slot, false);
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(PlayerStoreProfile::CurrentLoadout.Weapons.empty()) << "no key, not even \"WeaponSlot-1\"";
  EXPECT_FALSE(OnDisk().has_value());
  // Starts at 1 because slot 0 holds the fists throughout.
  for (int i = 1; i < holder->WeaponSet.Count(); ++i) EXPECT_EQ(InSlot(i), nullptr);
  EXPECT_EQ(holder->CurrentWeapon(), fists);
}

// There are four slots, so 4 is the first index past the end. The last case is locked too: a free
// equip ignores the lock, so the index alone must cause its refusal.
INSTANTIATE_TEST_SUITE_P(Cases, EquipRefusal,
                         ::testing::Values(RefusalCase{"LockedSet", true, 2, false},
                                           RefusalCase{"BelowZero", false, -1, false},
                                           RefusalCase{"PastTheSlots", false, 4, false},
                                           RefusalCase{"FreeBelowZero", false, -1, true},
                                           RefusalCase{"FreePastTheSlots", true, 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The set isn't locked here, so nothing but the index can stop these calls.
TEST_F(HolderTest, SlotOperationsIgnoreIndicesOutsideTheSlots) {
  holder->ChooseSlot(-1);
  holder->ChooseSlot(4);
  holder->UnEquipWeapon(-1);
  holder->UnEquipWeapon(4);
  holder->UpdateWeaponSlotPlaceholder(-1);
  EXPECT_EQ(holder->CurrentWeapon(), fists);
  EXPECT_EQ(holder->CurrentSlotIndex(), 0);
  EXPECT_TRUE(PlayerStoreProfile::CurrentLoadout.Weapons.empty());
}

// The return value is the id of the item replaced: 0 for the empty slot at first, then 7 when the
// rifle takes the pistol's place. The last argument is false for a permanent weapon, which is the
// kind that gets saved.
TEST_F(HolderTest, EquippingSavesTheLoadoutAndReturnsThePreviousItem) {
  EXPECT_EQ(holder->EquipWeapon(*Item("Pistol", 7), 2, false), 0);
  Weapon* pistol = InSlot(2);
  ASSERT_NE(pistol, nullptr);
  EXPECT_EQ(pistol->transform()->parent(), placeholder->transform());
  EXPECT_FALSE(pistol->gameObject()->activeSelf()) << "it shows only when chosen";
  prefs.Reopen();
  auto disk = OnDisk();
  ASSERT_TRUE(disk.has_value());
  EXPECT_EQ(Stored(*disk, "WeaponSlot2"), 7);
  EXPECT_EQ(holder->EquipWeapon(*Item("Rifle", 9), 2, false), 7);
}

// Replacing the weapon in hand doesn't put the new one there. The hand falls back to the fists,
// and a second ChooseSlot is needed to draw the rifle.
TEST_F(HolderTest, EquippingTheSlotInHandGivesFistsUntilChosen) {
  holder->EquipWeapon(*Item("Pistol", 7), 2, false);
  holder->ChooseSlot(2);
  ASSERT_EQ(holder->CurrentWeapon(), InSlot(2));
  holder->EquipWeapon(*Item("Rifle", 9), 2, false);
  EXPECT_EQ(holder->CurrentWeapon(), fists);
  holder->ChooseSlot(2);
  EXPECT_EQ(holder->CurrentWeapon(), InSlot(2));
  EXPECT_EQ(InSlot(2)->gameObject()->name, "Rifle(Clone)");
  EXPECT_TRUE(InSlot(2)->gameObject()->activeSelf());
}

// Equipping as temporary writes nothing, but unequipping does save, even for a temporary weapon.
// The key then stays in the loadout with the value 0 and isn't removed.
TEST_F(HolderTest, TemporaryWeaponLeavesTheDiskAloneAndUnequipSavesZero) {
  holder->EquipWeapon(*Item("Pistol", 7), 2, true);
  auto* pistol = dynamic_cast<RangedWeapon*>(InSlot(2));
  ASSERT_NE(pistol, nullptr);
  EXPECT_FALSE(pistol->IsFiniteAmmo) << "a temporary gun fires without its reserve";
  prefs.Reopen();
  EXPECT_FALSE(OnDisk().has_value());
  holder->UnEquipWeapon(2);
  EXPECT_EQ(InSlot(2), nullptr);
  prefs.Reopen();
  auto disk = OnDisk();
  ASSERT_TRUE(disk.has_value());
  EXPECT_EQ(Stored(*disk, "WeaponSlot2"), 0);
}

TEST_F(HolderTest, LockedSetKeepsItsWeaponInHand) {
  holder->EquipWeapon(*Item("Pistol", 7), 2, false);
  holder->ChooseSlot(2);
  Weapon* pistol = holder->CurrentWeapon();
  holder->LockWeponSet();
  // Each of these three calls would change the hand or the slot on an unlocked set. Slot 0 holds
  // the fists, so choosing it is a valid request that only the lock turns down.
  holder->ActivateFists();
  holder->ChooseSlot(0);
  holder->UnEquipWeapon(2);
  EXPECT_EQ(holder->CurrentWeapon(), pistol);
  EXPECT_EQ(InSlot(2), pistol);
}

// While the lock holds, hand and slot disagree: slot 2 already has the rifle, but the hero still
// holds the pistol that was there. Returning the pistol to the pool at once would take it out of
// his hand, so that waits until the unlock, which also draws the rifle.
TEST_F(HolderTest, FreeEquipOnALockedSetKeepsTheWeaponInHandOutOfThePoolUntilUnlock) {
  holder->EquipWeapon(*Item("Pistol", 7), 2, false);
  holder->ChooseSlot(2);
  Weapon* pistol = holder->CurrentWeapon();
  holder->LockWeponSet();
  EXPECT_EQ(holder->EquipWeaponFree(*Item("Rifle", 9), 2, false), 7);
  EXPECT_EQ(holder->CurrentWeapon(), pistol);
  EXPECT_TRUE(pistol->gameObject()->activeInHierarchy()) << "still in hand, not parked in the pool";
  ASSERT_NE(InSlot(2), nullptr);
  EXPECT_NE(InSlot(2), pistol);
  EXPECT_GT(shop->GetBIValue(9, false), 0) << "the free weapon is owned";
  holder->UnlockWeponSet();
  EXPECT_EQ(holder->CurrentWeapon(), InSlot(2));
  // A null prefab means the pool no longer counts the pistol as handed out.
  EXPECT_EQ(PoolManager::Instance()->PrefabOf(pistol->gameObject()), nullptr) << "the old copy went back";
}

TEST_F(HolderTest, ARecordedRequestRepeatsUntilReplaced) {
  auto* striker = rt.world().CreateObject("Striker", placeholder->transform())->AddComponent<Striker>();
  striker->Damage = 10;
  striker->Archetype = WeaponArchetype::Ranged;
  // The striker is in none of the slots. InitWeapon takes it by its index in this separate list.
  holder->Weapons.emplace_back(striker);
  holder->InitWeapon(0);
  HitEntity* victim = MakeDummy("Victim", Vector3(0, 0, 3));
  // Records the victim only. Each AttackWithWeapon then repeats the request for 10 damage, taking
  // the health from 100 to 80, until the plain Attack below replaces it.
  holder->Attack(victim);
  holder->AttackWithWeapon();
  holder->AttackWithWeapon();
  EXPECT_FLOAT_EQ(victim->Health.Current, 80) << "two calls after one request hit twice";
  holder->Attack();
  holder->AttackWithWeapon();
  EXPECT_EQ(striker->plainAttacks, 1);
  EXPECT_FLOAT_EQ(victim->Health.Current, 80);
}

TEST_F(HolderTest, NoRequestIsRecordedWithNothingInHand) {
  // With slot 0 emptied, activating the fists leaves nothing in hand.
  holder->WeaponSet.Slots[0].WeaponInstance.Reset();
  holder->ActivateFists();
  ASSERT_EQ(holder->CurrentWeapon(), nullptr);
  holder->Attack();
  EXPECT_EQ(holder->PendingAttack().AttackMethod, AttackMethod::None);
}

struct MultiplierCase {
  const char* name;
  bool heroHolds;
  float expectedLoss;
};

class MeleeMultiplier : public WeaponsFixture, public ::testing::WithParamInterface<MultiplierCase> {};

// The hero with the 1.5 stat exists in both cases. When the NPC holds the fists, the hero stands
// 20 m away and his stat must not leak into the blow: 10 damage stays 10, while the hero's own
// blow does 10 * 1.5 = 15.
TEST_P(MeleeMultiplier, FollowsTheHeroesStatOnly) {
  const MultiplierCase& c = GetParam();
  TestHero* hero = MakeHero(Vector3(20, 0, 0));
  hero->SetStat(StatsList::MeleeWeaponDamage, 1.5f);
  HitEntity* holderEntity = c.heroHolds ? hero : MakeNpc(Vector3(0));
  auto* holder = holderEntity->GetComponent<WeaponController>();
  MeleeWeapon* fists = MakeMelee(holderEntity->gameObject(), {MeleeAttackState::PunchLeft1}, 0.5f, 0.5f, 10);
  WeaponSlot slot;
  slot.WeaponInstance = fists;
  holder->WeaponSet.Slots.push_back(slot);
  holder->Initialization();
  holder->UpdatePlayerStats();
  HitEntity* victim = MakeDummy("Victim", holderEntity->transform()->position() + Vector3(0, 0, 1));
  MeleeDamageTrigger* trigger = fists->MeleeAnimations[0].DamageTrigger.Get();
  // The trigger is switched on and fed the victim's collider by hand, so the result doesn't depend
  // on the timing of an animation.
  trigger->SetAttackStatus(true);
  trigger->OnTriggerEnter(victim->GetComponent<engine::Collider>());
  EXPECT_FLOAT_EQ(100 - victim->Health.Current, c.expectedLoss);
  EXPECT_EQ(victim->LastDamageType, DamageType::MeleeHit);
}

INSTANTIATE_TEST_SUITE_P(Holders, MeleeMultiplier,
                         ::testing::Values(MultiplierCase{"Hero", true, 15}, MultiplierCase{"Npc", false, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace weapons_test
