#pragma once
// A scripted run of the built game: a headless run of a scene with a replay,
// on a store of its own, and the dump it wrote. The files go when the run is read.
//
//   const auto run = testing_support::RunGame("weapons", Replay, 240);
//   ASSERT_EQ(run.exitCode, 0) << run.command;
//   const engine::Json* hero = FindObject(run.dump, "Player");
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/reflect/Json.h"

namespace testing_support {

struct GameRunResult {
  int exitCode = -1;
  std::string command;
  engine::Json dump;  // null when the run wrote none
};

// `tag` names the run's temporary files; `extra` is added to the command line as it stands.
inline GameRunResult RunGame(const std::string& tag, const std::string& replayText, int frames,
                             const std::string& scene = "Game", const std::string& extra = "") {
  namespace fs = std::filesystem;
  const fs::path game = fs::path(BAYSIDE_BINARY_DIR) / "app" / "bayside";
  const std::string stem = "bayside-" + tag + "-" + std::to_string(::getpid());
  const fs::path replay = fs::temp_directory_path() / (stem + ".json");
  const fs::path dumpFile = fs::temp_directory_path() / (stem + "-dump.json");
  const fs::path prefs = fs::temp_directory_path() / (stem + ".db");
  std::ofstream(replay) << replayText;
  GameRunResult r;
  r.command = "ASAN_OPTIONS=detect_leaks=0 '" + game.string() + "' --headless --scene " + scene + " --frames " +
              std::to_string(frames) + " --replay '" + replay.string() + "' --dump '" + dumpFile.string() +
              "' --prefs '" + prefs.string() + "' " + extra + " > /dev/null 2>&1";
  const int status = std::system(r.command.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (std::ifstream in(dumpFile); in) r.dump = engine::Json::parse(in, nullptr, false);
  for (const fs::path& p : {replay, dumpFile, prefs}) fs::remove(p);
  for (const char* ext : {"-wal", "-shm"}) fs::remove(prefs.string() + ext);
  return r;
}

}  // namespace testing_support
