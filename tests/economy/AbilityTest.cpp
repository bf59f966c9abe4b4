// The superpower loadout and the ability items' switches on the hero.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "economy/GameItemAbility.h"
#include "economy/ItemsManager.h"
#include "economy/PlayerAbilityManager.h"
#include "economy/PlayerStoreProfile.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "player/PlayerInteractionsManager.h"
#include "tests/player/TempPrefs.h"
#include "tests/testing/CaseName.h"
#include "tests/testing/Testing.h"

namespace {

// Shared by all Recorded items, so one vector shows the order of switches across several
// abilities. It outlives each test, which is why Abilities::SetUp clears it.
std::vector<std::string> journal;

// An ability that writes its switches into the journal.
class Recorded : public GameItemAbility {
 public:
  // The entry is a sign and the object's name, so the name passed to Item() is what a test looks
  // for: "Fly" gives "+Fly" and later "-Fly".
  void Enable() override { journal.push_back("+" + gameObject()->name); }
  void Disable() override { journal.push_back("-" + gameObject()->name); }
};

// A hero that keeps the powers it was given.
class FakeHero : public engine::Behaviour, public PlayerCharacter {
 public:
  // Every call is kept in order, so a test can tell one switch from a repeated one and not just
  // see the final state.
  std::vector<std::pair<HeroPower, bool>> switches;
  int resets = 0, moveStateResets = 0;
  void AddHealth(float) override {}
  // There is no StatsManager here to return a reference to, so an ability that asks for one fails
  // the test with an exception.
  StatsManager& Stats() override { throw std::logic_error("not used"); }
  void UpdateStats() override {}
  void SetPower(HeroPower power, bool on) override { switches.emplace_back(power, on); }
  // A call with true raises both counters and a call with false only resets, so moveStateResets
  // can't exceed resets.
  void ResetLocomotion(bool moveState) override {
    ++resets;
    moveStateResets += moveState ? 1 : 0;
  }
};

// The ability slots and the current loadout are static, so they survive from one test to the next.
// The fixture resets them around each test and gives it a world with an empty catalogue.
class Abilities : public ::testing::Test {
 protected:
  // Declared before the world, so it is destroyed after it: the preferences are still in place
  // while the items go away.
  testing_support::TempPrefs prefs;
  std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
  ItemsManager* catalogue = nullptr;

  // The catalogue's Init() is left to the tests, because those that look items up by ID have to
  // add the items first.
  void SetUp() override {
    journal.clear();
    PlayerAbilityManager::Clear();
    PlayerStoreProfile::CurrentLoadout = Loadout();
    catalogue = world->CreateObject("Items")->AddComponent<ItemsManager>();
  }
  // Runs before the members are destroyed, so the static slots are emptied while the items in them
  // still exist.
  void TearDown() override { PlayerAbilityManager::Clear(); }

  // Creates an ability under the catalogue. ID and IsActive are set after AddComponent returns, so
  // whatever reads them, such as catalogue->Init() or AddAbility, has to come after this call.
  template <class T = Recorded>
  T* Item(const std::string& name, int id, bool active) {
    engine::SceneObject* o = world->CreateObject(name);
    o->transform()->SetParent(catalogue->transform());
    auto* item = o->AddComponent<T>();
    item->ID = id;
    item->IsActive = active;
    return item;
  }
  // What the next run finds in the store.
  Loadout Stored() {
    // LoadLoadout writes into the static CurrentLoadout, so the live record is set aside, the
    // loaded one copied out and the live one put back. The test can then go on equipping as if
    // nothing had been read. With no saved record a new one with zeros in every power slot comes
    // back.
    prefs.Reopen();
    const Loadout live = PlayerStoreProfile::CurrentLoadout;
    PlayerStoreProfile::LoadLoadout();
    Loadout stored = PlayerStoreProfile::CurrentLoadout;
    PlayerStoreProfile::CurrentLoadout = live;
    return stored;
  }
};

// Slots count from zero and an empty one is stored as 0, so rope with ID 12 in slot 1 is saved as
// {0, 12, 0}. An occupied slot is no reason to refuse: the second AddAbility also returns true,
// and fly is switched off before rope is switched on.
TEST_F(Abilities, EquippingAnOccupiedSlotDisablesTheOldPowerBeforeTheNewOneAndSaves) {
  Recorded* fly = Item("Fly", 11, true);
  Recorded* rope = Item("Rope", 12, true);
  ASSERT_TRUE(PlayerAbilityManager::AddAbility(fly, 1));
  ASSERT_TRUE(PlayerAbilityManager::AddAbility(rope, 1));
  EXPECT_EQ(journal, (std::vector<std::string>{"+Fly", "-Fly", "+Rope"}));
  EXPECT_FALSE(PlayerAbilityManager::IsAbilityAdded(fly));
  EXPECT_EQ(PlayerAbilityManager::GetSlotIndex(rope), 1);
  EXPECT_EQ(Stored().ActiveSuperpowers, (std::vector<int>{0, 12, 0}));
}

TEST_F(Abilities, RemovingDisablesAndSavesAndANotEquippedOneStillSaves) {
  Recorded* kick = Item("Kick", 21, false);
  Recorded* climb = Item("Climb", 22, false);
  // Slot 4 is the last of the five passive slots, so ID 21 is expected at the end of the stored
  // list.
  PlayerAbilityManager::AddAbility(kick, 4);
  PlayerStoreProfile::ClearLoadout();  // so only a new save brings the record back
  // Opened before Stored() runs, because it is LoadLoadout, called in there, that logs the warning
  // about a missing record.
  testing_support::LogCapture log;
  PlayerAbilityManager::RemoveAbility(climb);
  EXPECT_EQ(journal, (std::vector<std::string>{"+Kick"})) << "nothing to switch off";
  EXPECT_EQ(Stored().PasiveSuperpowers, (std::vector<int>{0, 0, 0, 0, 21}));
  EXPECT_FALSE(log.Contains("Cant find saved loadout")) << "the unchanged loadout was saved";
  PlayerAbilityManager::RemoveAbility(kick);
  EXPECT_EQ(journal.back(), "-Kick");
  EXPECT_EQ(Stored().PasiveSuperpowers, std::vector<int>(5, 0));
}

// One attempt to equip: active chooses between the list of three active slots and the list of five
// passive ones, and taken is the answer expected from AddAbility.
struct SlotCase {
  bool active;
  int slot;
  bool taken;
};

// TestWithParam would bring in a second ::testing::Test base beside the one in Abilities, so only
// the parameter interface is added.
class AbilitySlots : public Abilities, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(AbilitySlots, OnlySlotsOfTheAbilitysOwnListAreTaken) {
  const SlotCase c = GetParam();
  Recorded* power = Item("Power", 31, c.active);
  testing_support::LogCapture log;
  // The return value, the slot lookup and the journal must agree: a refused ability is neither
  // equipped nor enabled.
  EXPECT_EQ(PlayerAbilityManager::AddAbility(power, c.slot), c.taken);
  EXPECT_EQ(PlayerAbilityManager::IsAbilityAdded(power), c.taken);
  EXPECT_EQ(journal.size(), c.taken ? 1u : 0u);
  // A refusal logs exactly one error. The capture starts after the item is created, so messages
  // from its setup are not counted.
  EXPECT_EQ(log.Count(engine::log::Level::Error), c.taken ? 0 : 1);
  if (c.taken) {
    const Loadout stored = Stored();
    const auto& ids = c.active ? stored.ActiveSuperpowers : stored.PasiveSuperpowers;
    // The cast would turn -1 into a huge index, so the list is indexed only in the branch for
    // slots that were taken.
    EXPECT_EQ(ids[static_cast<size_t>(c.slot)], 31);
  } else {
    EXPECT_EQ(Stored().ActiveSuperpowers, std::vector<int>(3, 0)) << "a refused slot saves nothing";
  }
}

// The rows sit at the edges: active slots run from 0 to 2 and passive ones from 0 to 4. Slot 3 is
// refused for an active ability although the passive list has a slot 3.
INSTANTIATE_TEST_SUITE_P(Ranges, AbilitySlots,
                         ::testing::Values(SlotCase{true, 0, true}, SlotCase{true, 2, true}, SlotCase{true, 3, false},
                                           SlotCase{true, -1, false}, SlotCase{false, 4, true},
                                           SlotCase{false, 5, false}),
                         [](const auto& info) {
                           // gtest names may hold only letters, digits and underscores and must
                           // differ, so the minus of slot -1 can't appear as it is, and the kind
                           // of list is needed beside the number.
                           return testing_support::CaseName(info.param.active ? "Active" : "Passive", info.param.slot);
                         });

TEST_F(Abilities, TheLoadoutComesBackThroughTheCatalogueActiveSlotsFirst) {
  Item("Fly", 11, true);
  Item("Kick", 21, false);
  world->CreateObject("NotAnAbility")->AddComponent<GameItem>()->ID = 40;
  // The saved IDs are resolved through the catalogue, so it has to be initialised after the items
  // exist and before LoadAbilities.
  catalogue->Init();
  // The record is written directly, not through AddAbility, so nothing is enabled yet and the
  // journal is still empty.
  PlayerStoreProfile::CurrentLoadout.ActiveSuperpowers = {0, 99, 11};  // 99: unknown
  PlayerStoreProfile::CurrentLoadout.PasiveSuperpowers = {21, 40, 0, 0, 0};
  PlayerAbilityManager::LoadAbilities();
  EXPECT_EQ(PlayerAbilityManager::ActiveAbilities[1].Get(), nullptr);
  EXPECT_EQ(PlayerAbilityManager::PasiveAbilities[1].Get(), nullptr) << "an item of another kind";
  PlayerAbilityManager::EnableEbilities();
  // Fly sits in the last active slot and Kick in the first passive one, so this order shows that
  // the whole active list goes first. One entry each also means that loading and enabling together
  // switch an ability on just once.
  EXPECT_EQ(journal, (std::vector<std::string>{"+Fly", "+Kick"}));
}

TEST_F(Abilities, TheCatalogueGivesADuplicateIDANewOne) {
  // Far from the small instance ids a fresh world hands out, which the repair takes.
  GameItem* first = Item("First", 5000, true);
  GameItem* second = Item("Second", 5000, true);
  catalogue->Init();
  // The item created first keeps the shared ID. The second one must be found under whatever ID it
  // was given.
  EXPECT_EQ(catalogue->GetItem(5000), first);
  EXPECT_NE(second->ID, 5000);
  EXPECT_EQ(catalogue->GetItem(second->ID), second);
  // The repaired ID is not simply the next number up, and an ID nobody has gives null.
  EXPECT_EQ(catalogue->GetItem(5001), nullptr);
}

// SkinCanBeRemoved(skin, ability) asks whether an equipped ability other than the given one lists
// the skin. With only fly equipped the cape may go; once landing is equipped too, it has to stay.
TEST_F(Abilities, ASkinStaysWhileAnotherEquippedAbilityListsIt) {
  GameItem* cape = world->CreateObject("Cape")->AddComponent<GameItem>();
  Recorded* fly = Item("Fly", 11, true);
  Recorded* landing = Item("Landing", 12, false);
  fly->RelatedSkins.emplace_back(cape);
  landing->RelatedSkins.emplace_back(cape);
  PlayerAbilityManager::AddAbility(fly, 0);
  EXPECT_TRUE(PlayerAbilityManager::SkinCanBeRemoved(cape, fly)) << "its own ability does not hold it";
  // Slot 0 again, but landing is passive and goes into the other list, so fly is not pushed out.
  PlayerAbilityManager::AddAbility(landing, 0);
  EXPECT_FALSE(PlayerAbilityManager::SkinCanBeRemoved(cape, fly));
}

// ---------------------------------------------------------------- the kinds

struct KindCase {
  const char* name;
  // Adds the item to the first object and sets its flags. A row may connect the button or leave it
  // out, and the expected button behaviour depends on that and on the flags.
  std::function<GameItemAbility*(engine::SceneObject*, engine::SceneObject* button)> make;
  HeroPower power;
  bool button;         // the item's button follows the power
  int resetsOnRemove;  // locomotion resets when the power goes
  // Whether that reset also asks for the move state, as the flying rows do and WallClimb does not.
  bool moveStateReset;
};

// Uses the real item classes against FakeHero in a world of its own, so neither the journal nor
// the slots of Abilities are involved.
class AbilityKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(AbilityKinds, EnableAndDisableSwitchTheirOnePower) {
  const KindCase& c = GetParam();
  engine::World world;
  auto* facade = world.CreateObject("Facade")->AddComponent<PlayerInteractionsManager>();
  auto* hero = world.CreateObject("Hero")->AddComponent<FakeHero>();
  // The items reach the hero through this facade, so it must know the hero before Enable() is
  // called.
  facade->SetPlayer(hero, hero);
  engine::SceneObject* button = world.CreateObject("Button");
  // Starts switched off, so that an Enable() which turns it on can be seen.
  button->SetActive(false);
  GameItemAbility* item = c.make(world.CreateObject("Item"), button);
  item->Enable();
  // An ASSERT, since the next line reads switches[0] and would run past an empty vector.
  ASSERT_EQ(hero->switches.size(), 1u);
  EXPECT_EQ(hero->switches[0], std::make_pair(c.power, true));
  EXPECT_EQ(button->activeSelf(), c.button);
  // Forced on for every row, so that Disable() has something to turn off. For Rope the button goes
  // off; for RopeInFly it stays on, which is what !c.button expects.
  button->SetActive(true);
  item->Disable();
  ASSERT_EQ(hero->switches.size(), 2u);
  EXPECT_EQ(hero->switches[1], std::make_pair(c.power, false));
  EXPECT_EQ(button->activeSelf(), !c.button) << "a button not its own is left alone";
  // The counters are read only at the end, so a reset made by Enable() would show up here as one
  // too many.
  EXPECT_EQ(hero->resets, c.resetsOnRemove);
  EXPECT_EQ(hero->moveStateResets, c.moveStateReset ? 1 : 0);
}

// Returns the concrete type, so a row can set fields such as FlyButton before converting to the
// base pointer.
template <class T>
T* Make(engine::SceneObject* o) {
  return o->AddComponent<T>();
}

// The flags decide which single power an item switches. A fly item with no flags gives SuperFly,
// with the collision flag FlyCollisionInvul, and with both flags FlyExplosionInvul, so the
// explosion flag wins.
INSTANTIATE_TEST_SUITE_P(Items, AbilityKinds,
                         ::testing::Values(KindCase{"Fly",
                                                    [](engine::SceneObject* o, engine::SceneObject* b) {
                                                      auto* i = Make<GameItemFly>(o);
                                                      i->FlyButton = b;
                                                      return static_cast<GameItemAbility*>(i);
                                                    },
                                                    HeroPower::SuperFly, true, 1, true},
                                           KindCase{"FlyBlastProof",
                                                    [](engine::SceneObject* o, engine::SceneObject* b) {
                                                      auto* i = Make<GameItemFly>(o);
                                                      // The button is connected here although the row
                                                      // expects it to stay untouched: only the plain
                                                      // flying power moves it.
                                                      i->FlyButton = b;
                                                      i->ExplosionInvulnerInFly = true;
                                                      i->CollisionInvulnerInFly = true;
                                                      return static_cast<GameItemAbility*>(i);
                                                    },
                                                    HeroPower::FlyExplosionInvul, false, 1, true},
                                           KindCase{"FlyCrashProof",
                                                    [](engine::SceneObject* o, engine::SceneObject*) {
                                                      auto* i = Make<GameItemFly>(o);
                                                      i->CollisionInvulnerInFly = true;
                                                      return static_cast<GameItemAbility*>(i);
                                                    },
                                                    HeroPower::FlyCollisionInvul, false, 1, true},
                                           KindCase{"Rope",
                                                    [](engine::SceneObject* o, engine::SceneObject* b) {
                                                      auto* i = Make<GameItemRope>(o);
                                                      i->ShotRopeButton = b;
                                                      return static_cast<GameItemAbility*>(i);
                                                    },
                                                    HeroPower::Rope, true, 0, false},
                                           KindCase{"RopeInFly",
                                                    [](engine::SceneObject* o, engine::SceneObject* b) {
                                                      auto* i = Make<GameItemRope>(o);
                                                      i->ShotRopeButton = b;
                                                      // UseInFly changes the power from Rope to RopeInFly,
                                                      // and the connected button no longer follows it.
                                                      i->UseInFly = true;
                                                      return static_cast<GameItemAbility*>(i);
                                                    },
                                                    HeroPower::RopeInFly, false, 0, false},
                                           KindCase{"SuperKick",
                                                    [](engine::SceneObject* o, engine::SceneObject* b) {
                                                      auto* i = Make<GameItemSuperKick>(o);
                                                      i->KickButton = b;
                                                      return static_cast<GameItemAbility*>(i);
                                                    },
                                                    HeroPower::SuperKick, true, 0, false},
                                           KindCase{"Landings",
                                                    [](engine::SceneObject* o, engine::SceneObject*) {
                                                      return static_cast<GameItemAbility*>(
                                                          Make<GameItemSuperLanding>(o));
                                                    },
                                                    HeroPower::SuperheroLandings, false, 0, false},
                                           KindCase{"LandingBlast",
                                                    [](engine::SceneObject* o, engine::SceneObject*) {
                                                      auto* i = Make<GameItemSuperLanding>(o);
                                                      i->SuperLandingExplosion = true;
                                                      return static_cast<GameItemAbility*>(i);
                                                    },
                                                    HeroPower::SuperLandingExplosion, false, 0, false},
                                           KindCase{"WallClimb",
                                                    [](engine::SceneObject* o, engine::SceneObject*) {
                                                      return static_cast<GameItemAbility*>(Make<GameItemWallClimb>(o));
                                                    },
                                                    HeroPower::ClimbWalls, false, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// This world has no PlayerInteractionsManager and so no hero to switch. Enable() has to return
// normally and leave a warning that names the item's class.
TEST(AbilityKindsWithoutHero, WarnAndChangeNothing) {
  engine::World world;
  engine::SceneObject* button = world.CreateObject("Button");
  auto* kick = world.CreateObject("Kick")->AddComponent<GameItemSuperKick>();
  kick->KickButton = button;
  testing_support::LogCapture log;
  kick->Enable();
  EXPECT_TRUE(button->activeSelf());
  EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "GameItemSuperKick"));
}

}  // namespace
