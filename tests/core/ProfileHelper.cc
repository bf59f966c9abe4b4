// A second process over a profile store, for the tests that must see what a
// fresh run of the game finds: it reads values it never wrote, writes values
// another process reads, or saves the shop's owned items until it is killed.
//
//   profile_helper DB read KIND KEY   prints the value read (nothing is written)
//   profile_helper DB write-types     stores one value of each of the game's own stored types
//   profile_helper DB shop-server     per line on stdin, forks a writer that buys items forever,
//                                     the newest sorting first (see ShopServer)
//   profile_helper DB newgame-server  per line on stdin, forks a writer that plays an old game and
//                                     starts a new one, over and over; after each kill it tells
//                                     whether the store holds the old game or the new one (see NewGameServer)
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "core/BaseProfile.h"
#include "core/ChannelTool.h"
#include "core/DorvoSerializier.h"
#include "core/GameData.h"
#include "core/GameSetting.h"
#include "economy/GameItem.h"
#include "economy/PlayerStoreProfile.h"
#include "economy/ShopManager.h"
#include "engine/json/Serializer.h"
#include "engine/prefs/Prefs.h"
#include "player/Faction.h"
#include "player/PlayerInfoManager.h"
#include "player/StatsList.h"

namespace {

// The shop's item IDs count down from here, so each new item sorts before every earlier one.
constexpr int kFirstId = 1000000;
// Older items are sold again past this many, so every save shifts every element.
constexpr size_t kKeepItems = 40;

template <class T>
std::string Text(const std::optional<T>& v) {
  if (!v) return "none";
  if constexpr (std::is_enum_v<T>) {
    const std::string* n = engine::json::EnumMemberName(*v);
    return n ? *n : "#" + std::to_string(static_cast<int>(*v));
  } else if constexpr (std::is_same_v<T, std::string>) {
    return *v;
  } else {
    return std::to_string(*v);
  }
}

template <class T>
std::string ArrayText(const std::optional<std::vector<T>>& v) {
  if (!v) return "null";
  std::string out = "[";
  for (size_t i = 0; i < v->size(); ++i) out += (i ? "," : "") + Text(std::optional<T>((*v)[i]));
  return out + "]";
}

std::string Read(const std::string& kind, const std::string& key) {
  if (kind == "object") {
    // Untyped, as a reader that does not know what to expect: only the declarations tell the type.
    try {
      const engine::json::Boxed b = DorvoSerializier::JSONDeserialize(AppPreferences::GetString(BaseProfile::Key(key)));
      return b.type + " " + engine::json::Write(b.content);
    } catch (const std::exception& e) {
      return std::string("unreadable: ") + e.what();
    }
  }
  if (kind == "int") return Text(BaseProfile::ResolveValueWitoutDefault<int>(key));
  if (kind == "string") return Text(BaseProfile::ResolveValueWitoutDefault<std::string>(key));
  if (kind == "faction") return Text(BaseProfile::ResolveValueWitoutDefault<Faction>(key));
  if (kind == "weapon") return Text(BaseProfile::ResolveValueWitoutDefault<WeaponNameList>(key));
  if (kind == "playerinfo") return Text(BaseProfile::ResolveValueWitoutDefault<PlayerInfoType>(key));
  if (kind == "channel") return Text(BaseProfile::ResolveValueWitoutDefault<ChannelType>(key));
  if (kind == "weapontype") return Text(BaseProfile::ResolveValueWitoutDefault<ChannelTool::WeaponType>(key));
  if (kind == "ints") return ArrayText(BaseProfile::ResolveArray<int>(key));
  if (kind == "strings") return ArrayText(BaseProfile::ResolveArray<std::string>(key));
  if (kind == "map") {
    const auto m = BaseProfile::ResolveValueWitoutDefault<std::map<std::string, int>>(key);
    if (!m) return "none";
    std::string out;
    for (auto& [k, v] : *m) out += k + "=" + std::to_string(v) + ";";
    return out;
  }
  if (kind == "gamedata") {
    const auto d = BaseProfile::ResolveValueWitoutDefault<GameData>(key);
    if (!d) return "none";
    std::ostringstream out;
    out << d->coin << " " << d->heroEquiped << " " << d->musicVolume << " " << d->is_vibrate;
    return out.str();
  }
  return "unknown kind " + kind;
}

void WriteTypes() {
  GameData d;
  d.coin = 120;
  d.heroEquiped = "Spider";
  d.musicVolume = 0.25f;
  d.is_vibrate = true;
  BaseProfile::StoreValue(d, "Data");
  BaseProfile::StoreValue(Faction::Gang, "Faction");
  BaseProfile::StoreValue(WeaponNameList::SuperKick, "Weapon");
  BaseProfile::StoreValue(PlayerInfoType::Gems, "Info");
  BaseProfile::StoreValue(ChannelType::NoAd, "Channel");
  BaseProfile::StoreValue(ChannelTool::WeaponType::pistol, "WeaponType");
  BaseProfile::StoreValue(std::map<std::string, int>{{"$id", 1}, {"$ref", 2}, {"$type", 3}, {"$content", 4}, {"a", 5}},
                          "Tags");
}

[[noreturn]] void Shop(const char* db) {
  engine::Prefs::Open(db);
  auto& coins = ShopManager::BoughtItemsCoins;
  auto& gems = ShopManager::BoughtItemsGems;
  ShopManager::LoadBI();
  int bought = coins.empty() ? 0 : kFirstId - coins.begin()->first;
  auto buy = [&] {
    ++bought;
    coins[kFirstId - bought] = bought;
    gems[kFirstId - bought] = 2 * bought;
    while (coins.size() > kKeepItems) coins.erase(std::prev(coins.end()));
    while (gems.size() > kKeepItems) gems.erase(std::prev(gems.end()));
    ShopManager::SaveBI();
  };
  // One whole save before the pid goes out, so every round adds at least one item however
  // slow the machine is, and the kill lands among the saves that follow.
  buy();
  const std::string ready = std::to_string(::getpid()) + "\n";
  if (::write(STDOUT_FILENO, ready.data(), ready.size()) != static_cast<ssize_t>(ready.size())) std::_Exit(4);
  for (;;) buy();
}

// Starting a program under the sanitizers takes longer than the saves the test
// kills, so one server forks every writer: a line on stdin starts one, which
// reports its pid once it has read the store; the server reports how it ended.
int ShopServer(const char* db) {
  for (char c; ::read(STDIN_FILENO, &c, 1) == 1;) {
    if (c != '\n') continue;
    const pid_t writer = ::fork();
    if (writer < 0) return 1;
    if (writer == 0) Shop(db);
    int status = 0;
    if (::waitpid(writer, &status, 0) != writer) return 1;
    const std::string end = WIFSIGNALED(status) ? "killed\n" : "exited " + std::to_string(WEXITSTATUS(status)) + "\n";
    if (::write(STDOUT_FILENO, end.data(), end.size()) != static_cast<ssize_t>(end.size())) return 1;
  }
  return 0;
}

// Every value a new game clears, as a game in progress leaves it, and settings
// it keeps, written in one save.
void PlayOldGame() {
  BaseProfile::Batch b;
  for (const auto& [name, stat] : engine::reflect::EnumNames<StatsList>::names) b.Value(3, name);
  for (const auto& [name, weapon] : engine::reflect::EnumNames<WeaponNameList>::names) b.Value(true, name);
  b.Value(std::map<std::string, bool>{{"Start", true}}, "QwestStatus").Value(true, "QwestArrow");
  b.Value(true, "SkipTraining");
  b.Array(std::vector<std::string>{"Jump", "Fly"}, "CompletedTrainingsArray");
  b.Array(std::vector<int>{1001, 1002}, "BoughtItemsKeys").Array(std::vector<int>{36, 12}, "BoughtItemsValues");
  b.Array(std::vector<int>{2001}, "GemsBoughtItemsKeys").Array(std::vector<int>{1}, "GemsBoughtItemsValues");
  Loadout loadout;
  loadout.Weapons[Loadout::KeyFromWeaponSlot(2)] = 1002;
  b.Value(loadout, "Loadout");
  b.Array(std::vector<int>{3, 4}, "PlayerRelationsFactions").Array(std::vector<int>{10, -5}, "PlayerRelationsValues");
  for (const auto& [name, type] : engine::reflect::EnumNames<PlayerInfoType>::names)
    b.Value(500 + static_cast<int>(type), PlayerInfoManager::SavedName(type));
  for (const char* plain : {"ChipsSurvival", "ChipsCheetSurvival", "ChipsWave", "ChipsCheetWave", "ArenaTutorial"})
    AppPreferences::SetInt(plain, 2);
  b.Value(7, "QualityLevel").Value(0.5, "SoundVolume");
  b.Commit();
}

using Snapshot = std::map<std::string, std::string>;
Snapshot Take(const std::string& db) {
  engine::prefs::Store store(db);
  Snapshot s;
  for (const std::string& key : store.Keys()) {
    switch (store.KindOf(key).value_or(engine::prefs::Kind::String)) {
      case engine::prefs::Kind::Int: s[key] = "int " + std::to_string(store.GetInt(key)); break;
      case engine::prefs::Kind::Float: s[key] = "float " + std::to_string(store.GetFloat(key)); break;
      default: s[key] = store.GetString(key);
    }
  }
  return s;
}

std::string Differences(const Snapshot& a, const Snapshot& b) {
  std::string out;
  int n = 0;
  for (const auto& [key, text] : a) {
    auto it = b.find(key);
    if ((it == b.end() || it->second != text) && n++ < 6) out += " " + key;
  }
  for (const auto& [key, text] : b)
    if (!a.count(key) && n++ < 6) out += " +" + key;
  return out;
}

[[noreturn]] void PlayAndStartAgain(const char* db) {
  engine::Prefs::Open(db);
  const std::string ready = std::to_string(::getpid()) + "\n";
  if (::write(STDOUT_FILENO, ready.data(), ready.size()) != static_cast<ssize_t>(ready.size())) std::_Exit(4);
  for (;;) {
    PlayOldGame();
    BaseProfile::ClearBaseProfileWithoutSystemSettings();
  }
}

// The new game killed at random moments: one server forks every writer (see
// ShopServer) and, once a writer is killed, compares the whole store with the
// old game and with the new one: "old", "new", or "mixed" and the keys that
// match neither.
int NewGameServer(const char* db) {
  // The two states the writers go between, played out on the store itself so
  // that every writer finds one of them.
  engine::Prefs::Open(db);
  PlayOldGame();
  BaseProfile::ClearBaseProfileWithoutSystemSettings();
  PlayOldGame();
  engine::Prefs::Close();
  const Snapshot oldGame = Take(db);
  engine::Prefs::Open(db);
  BaseProfile::ClearBaseProfileWithoutSystemSettings();
  engine::Prefs::Close();
  const Snapshot newGame = Take(db);
  if (oldGame == newGame) return 3;
  for (char c; ::read(STDIN_FILENO, &c, 1) == 1;) {
    if (c != '\n') continue;
    const pid_t writer = ::fork();
    if (writer < 0) return 1;
    if (writer == 0) PlayAndStartAgain(db);
    int status = 0;
    if (::waitpid(writer, &status, 0) != writer) return 1;
    std::string end = WIFSIGNALED(status) ? "killed " : "exited " + std::to_string(WEXITSTATUS(status)) + " ";
    const Snapshot now = Take(db);
    end += now == oldGame   ? "old"
           : now == newGame ? "new"
                            : "mixed; not old:" + Differences(oldGame, now) + "; not new:" + Differences(newGame, now);
    end += "\n";
    if (::write(STDOUT_FILENO, end.data(), end.size()) != static_cast<ssize_t>(end.size())) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: profile_helper DB read KIND KEY | write-types | shop-server | newgame-server\n";
    return 2;
  }
  const std::string what = argv[2];
  // The store is opened by each writer, never carried across a fork.
  if (what == "shop-server") return ShopServer(argv[1]);
  if (what == "newgame-server") return NewGameServer(argv[1]);
  try {
    engine::Prefs::Open(argv[1]);
    if (what == "read" && argc == 5) {
      std::cout << Read(argv[3], argv[4]) << "\n";
      // Reading must leave the store as it found it: nothing is saved on the way out.
      if (engine::Prefs::Get().HasUnsavedChanges()) std::cout << "changed\n";
      return 0;
    }
    if (what == "write-types")
      WriteTypes();
    else
      return 2;
    engine::Prefs::Close();
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
