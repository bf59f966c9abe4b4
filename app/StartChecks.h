#pragma once
// Checks of the files the command line names, made before play starts so that a
// run that cannot keep its results fails at once and says why. Each returns an
// empty string for a usable path, else the reason in plain English.
#include <string>
#include <vector>

namespace bayside {

// A file the run writes at its end (--dump, --screenshot): not a folder, in a
// folder that exists, writable by us. Nothing is created or changed.
std::string CheckOutputFile(const std::string& path);

// A preferences store (--prefs, or the default one): missing (it will be made),
// empty, or one of our own stores, on a disk with room for it to open and save.
// A folder, a file that is not an SQLite database, another program's database
// or a full disk is refused. Nothing is created or changed, beside the file
// either: SQLite makes no -wal or -shm file for the look.
std::string CheckPrefsFile(const std::string& path);

// Only the disk: a store at `path` (there or to be made) has room to open and
// save. The check for the user's own store, which the store itself reads.
std::string CheckStoreRoom(const std::string& path);

// --data: a folder with the game's scenes in it.
std::string CheckDataFolder(const std::string& path);

// The scene names under a data folder, sorted.
std::vector<std::string> ScenesIn(const std::string& dataPath);

}  // namespace bayside
