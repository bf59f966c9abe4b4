// Reading and writing a whole profile against the SQLite store: every key a new
// game has plus 500 owned items. Budgets on one core: a full save (every value
// serialised, one transaction) within 5 ms; reading every value back within 5 ms.
#include "core/AppPreferences.h"
#include "core/BaseProfile.h"

#include "engine/prefs/Prefs.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
namespace fs = std::filesystem;

struct Loadout {
  // These defaults are the benchmark's data: FullProfile serialises a default-constructed Loadout,
  // so changing them changes the size of the stored text.
  std::vector<int> Weapons{1, 8, 13, 20, 0, 0};
  std::vector<int> Skins{100, 101, 102};
  std::map<std::string, bool> Flags{{"AutoAim", true}};
  static void Describe(engine::json::Record<Loadout>& r) {
    r.Name("Game.Shop.Loadout").Member("Weapons", &Loadout::Weapons).Member("Skins", &Loadout::Skins).Member("Flags", &Loadout::Flags);
  }
};

// One stored value: its profile name and how it is written and read.
struct Entry {
  std::string name;
  // Serialises anew on each call, so a loop that calls it pays for the JSON work as well as for
  // the store.
  std::function<std::string()> text;
  // Returns nothing, which lets entries of different types share one list; the typed result goes
  // to DoNotOptimize inside the lambda, so the read can't be dropped.
  std::function<void()> read;
};

// Builds the list that both fills the store and drives the timed loops. It comes to 1063 entries,
// 1002 of them for the bought items, and that is the number the "values" counter reports.
std::vector<Entry> FullProfile() {
  std::vector<Entry> e;
  auto intValue = [&](const std::string& n, int v) {
    // The lambdas copy n and v because they outlive this call, and n is often a temporary such as
    // "Money" + "PlayerInfo". Only the helper itself holds e by reference, and it is not used
    // after FullProfile returns.
    e.push_back({n, [v] { return DorvoSerializier::JSONSerialize(v); }, [n] { benchmark::DoNotOptimize(BaseProfile::ResolveValueWitoutDefault<int>(n)); }});
  };
  auto boolValue = [&](const std::string& n) {
    e.push_back({n, [] { return DorvoSerializier::JSONSerialize(true); }, [n] { benchmark::DoNotOptimize(BaseProfile::ResolveValueWitoutDefault<bool>(n)); }});
  };
  for (const char* n : {"QualityLevel", "FarClipPlane", "MaxCountVehicles", "MaxCountPedestrians"}) intValue(n, 6);
  for (const char* n : {"PerformanceDetected", "PPConfirmed", "SocialBonus", "SkipTraining", "AutoAim"}) boolValue(n);
  // Sound is written and read as a double, music as a float. Keep the type in the read lambda the
  // same as the one serialised beside it.
  e.push_back({"SoundVolume", [] { return DorvoSerializier::JSONSerialize(0.7); },
               [] { benchmark::DoNotOptimize(BaseProfile::ResolveValueWitoutDefault<double>("SoundVolume")); }});
  e.push_back({"MusicVolume", [] { return DorvoSerializier::JSONSerialize(0.7f); },
               [] { benchmark::DoNotOptimize(BaseProfile::ResolveValueWitoutDefault<float>("MusicVolume")); }});
  for (const char* n : {"none", "Health", "HealthRegeneration", "Stamina", "StaminaRegeneration", "DrivingMaxSpeed",
                        "CarAcceleration", "MeleeWeaponDamage", "MeleeWeaponAttackSpeed", "ScatterBullets",
                        "SpecialWeaponDamage", "SpecialWeaponStaminaCost", "SuperFlySpeedMult", "SuperFlySprintStaminaCost",
                        "ExplosionDamageMult", "ExplosionForceMult", "BulletsDefence", "EnergyDefence", "ExplosionsDefence",
                        "SpecialStat1", "SpecialStat2", "SpecialStat3", "CarHealth", "HealthPickupChance",
                        "BodyArmorPickupChance"})
    intValue(n, 3);
  for (const char* n : {"Money", "Gems", "Experience", "LvL", "VipLvL", "UpgradePoints", "AllReceivedGems",
                        "TotalReceivedMoney", "TotalSpentMoney", "TotalTimeInGame"})
    intValue(std::string(n) + "PlayerInfo", 125000);
  e.push_back({"QwestStatus", [] {
                 // The map is rebuilt on each call, so its 60 insertions count towards the save
                 // time too. The statuses cycle 0, 1, 2, giving 20 quests of each.
                 std::map<int, int> status;
                 for (int q = 0; q < 60; ++q) status[q] = q % 3;
                 return DorvoSerializier::JSONSerialize(status);
               },
               [] { benchmark::DoNotOptimize(BaseProfile::ResolveValueWitoutDefault<std::map<int, int>>("QwestStatus")); }});
  e.push_back({"Loadout", [] { return DorvoSerializier::JSONSerialize(Loadout{}); },
               [] { benchmark::DoNotOptimize(BaseProfile::ResolveValueWitoutDefault<Loadout>("Loadout")); }});
  // An array is stored as a Length value plus one value per index: here 12, then
  // PlayerRelationsFactions0 to PlayerRelationsFactions11. The length must match the loop's bound.
  intValue("PlayerRelationsFactionsLength", 12);
  for (int i = 0; i < 12; ++i) intValue("PlayerRelationsFactions" + std::to_string(i), i);
  // Owned items are two parallel arrays joined by index: item 7 has key 1007 in BoughtItemsKeys7
  // and value 1 in BoughtItemsValues7.
  intValue("BoughtItemsKeysLength", 500);
  intValue("BoughtItemsValuesLength", 500);
  for (int i = 0; i < 500; ++i) {
    intValue("BoughtItemsKeys" + std::to_string(i), 1000 + i);
    intValue("BoughtItemsValues" + std::to_string(i), 1);
  }
  return e;
}

class ProfileStore : public benchmark::Fixture {
 public:
  // Fills the store before the timed loop starts, so reads find each entry and FullSave writes
  // keys that already exist.
  void SetUp(const benchmark::State&) override {
    // The process id in the name keeps two runs on the same machine out of each other's database.
    dir = fs::temp_directory_path() / ("bayside-bench-profile-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    engine::Prefs::Open((dir / "prefs.db").string());
    entries = FullProfile();
    // Writing goes through BaseProfile::Key, while the read lambdas pass the plain profile name.
    for (auto& x : entries) AppPreferences::SetString(BaseProfile::Key(x.name), x.text());
    AppPreferences::Save();
  }
  void TearDown(const benchmark::State&) override {
    // The store is closed before its directory is deleted, so the database file is not removed
    // while still in use.
    engine::Prefs::Close();
    fs::remove_all(dir);
  }
  fs::path dir;
  std::vector<Entry> entries;
};

BENCHMARK_DEFINE_F(ProfileStore, FullSave)(benchmark::State& state) {
  for (auto _ : state) {
    for (auto& x : entries) AppPreferences::SetString(BaseProfile::Key(x.name), x.text());
    // One Save follows all the SetString calls, so an iteration measures a single flush of the
    // whole profile, unlike StoreOneValue.
    AppPreferences::Save();
  }
  state.counters["values"] = static_cast<double>(entries.size());
}
BENCHMARK_REGISTER_F(ProfileStore, FullSave)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(ProfileStore, ReadEveryValue)(benchmark::State& state) {
  for (auto _ : state)
    for (auto& x : entries) x.read();
  state.counters["values"] = static_cast<double>(entries.size());
}
BENCHMARK_REGISTER_F(ProfileStore, ReadEveryValue)->Unit(benchmark::kMillisecond);

// One value stored the way the game stores it: serialised and flushed at once.
BENCHMARK_DEFINE_F(ProfileStore, StoreOneValue)(benchmark::State& state) {
  int i = 0;
  // The counter makes each call store a number different from the one before it.
  for (auto _ : state) BaseProfile::StoreValue(++i, "QualityLevel");
}
BENCHMARK_REGISTER_F(ProfileStore, StoreOneValue)->Unit(benchmark::kMicrosecond);

// Opening the store reads every value into memory.
BENCHMARK_DEFINE_F(ProfileStore, OpenStore)(benchmark::State& state) {
  const std::string path = (dir / "prefs.db").string();
  for (auto _ : state) {
    // Opens a second store on the file SetUp filled, while Prefs still has it open. The store is
    // destroyed at the end of each iteration, so closing it is timed as well.
    engine::prefs::Store s(path);
    benchmark::DoNotOptimize(s.HasKey("v1_3_Loadout"));
  }
}
BENCHMARK_REGISTER_F(ProfileStore, OpenStore)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// Runs the same text() calls as FullSave without touching the store, so the difference between the
// two times is roughly the cost of the key building, SetString and Save.
BENCHMARK_DEFINE_F(ProfileStore, SerializeOnly)(benchmark::State& state) {
  for (auto _ : state)
    for (auto& x : entries) benchmark::DoNotOptimize(x.text());
}
BENCHMARK_REGISTER_F(ProfileStore, SerializeOnly)->Unit(benchmark::kMillisecond);
}  // namespace
