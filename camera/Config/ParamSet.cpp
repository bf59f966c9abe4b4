/*
 * Looks keys up by a linear scan, so entries keep the order they were first added in, and a
 * replaced parameter stays at its old place.
 */
#include "camera/Config/ParamSet.h"

namespace Game::Character::Config {

Param* ParamSet::Find(std::string_view key) const {
  for (auto& [k, p] : entries_)
    if (k == key) return p.get();
  return nullptr;
}

void ParamSet::Put(std::string_view key, ParamPtr p) {
  for (auto& [k, old] : entries_)
    if (k == key) {
      old = std::move(p);
      return;
    }
  entries_.emplace_back(key, std::move(p));
}

ParamSet ParamSet::Clone() const {
  ParamSet copy;
  for (auto& [k, p] : entries_) copy.entries_.emplace_back(k, p->Clone());
  return copy;
}

}  // namespace Game::Character::Config
