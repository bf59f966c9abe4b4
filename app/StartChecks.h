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

// A preferences store (--prefs): missing (it will be made), empty, or one of our
// own stores. A folder, a file that is not an SQLite database, or another
// program's database is refused; the file is only ever opened read-only here.
std::string CheckPrefsFile(const std::string& path);

// --data: a folder with the game's scenes in it.
std::string CheckDataFolder(const std::string& path);

// The scene names under a data folder, sorted.
std::vector<std::string> ScenesIn(const std::string& dataPath);

}  // namespace bayside
