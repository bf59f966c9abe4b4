#pragma once
// One configuration mode's parameters by key, and the tables of a configuration:
// its modes in order and their transition times.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "camera/Config/Param.h"

namespace Game::Character::Config {

// Keys in insertion order; the first configuration mode's order drives the blend.
class ParamSet {
 public:
  Param* Find(std::string_view key) const;
  // Adds or replaces.
  void Put(std::string_view key, ParamPtr p);
  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  ParamSet Clone() const;

 private:
  std::vector<std::pair<std::string, ParamPtr>> entries_;
};

using ModeTable = std::vector<std::pair<std::string, ParamSet>>;
using TransitionTable = std::vector<std::pair<std::string, float>>;

}  // namespace Game::Character::Config
