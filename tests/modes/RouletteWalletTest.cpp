/*
 * Checks against a preferences file on disk that clearing the base profile removes the four chip
 * wallets and leaves the two roulette records alone.
 */
#include "modes/RouletteController.h"

#include "core/AppPreferences.h"
#include "core/BaseProfile.h"

#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

TEST(RouletteWallets, ANewGameEmptiesTheWalletsAndKeepsTheRecords) {
  // The process id in the name keeps test runs going on at the same time out of each other's file.
  const std::string path = (fs::temp_directory_path() / ("bayside-modes-" + std::to_string(::getpid()) + ".db")).string();
  fs::remove(path);
  engine::Prefs::Open(path);
  for (const char* k : {"ChipsWave", "ChipsCheetWave", "ChipsSurvival", "ChipsCheetSurvival"}) AppPreferences::SetInt(k, 3);
  AppPreferences::SetFloat("WaveKey", 7);
  AppPreferences::SetFloat("SurvivalKey", 59);

  BaseProfile::ClearBaseProfileWithoutSystemSettings();

  // A second store on the same path shows what has reached the file, not what the first one holds
  // in memory.
  engine::prefs::Store later(path);
  for (const char* k : {"ChipsWave", "ChipsCheetWave", "ChipsSurvival", "ChipsCheetSurvival"})
    EXPECT_FALSE(later.HasKey(k)) << k;
  EXPECT_EQ(later.GetFloat("WaveKey"), 7);
  EXPECT_EQ(later.GetFloat("SurvivalKey"), 59);
  // Clearing a wallet that holds nothing is harmless.
  Roulette::WaveRouletteController::Clear();
  engine::Prefs::Close();
  // SQLite can leave its write-ahead log and shared-memory files beside the database.
  for (const char* ext : {"", "-wal", "-shm"}) fs::remove(path + ext);
}

}  // namespace
