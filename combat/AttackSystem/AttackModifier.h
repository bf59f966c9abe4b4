#pragma once
// What may change an attack's damage on its way: modifiers, drawn by chance for
// each attack from its attack data, and protectors, which a receiver carries.
// Both are carried with the attack; no step applies them yet.
#include "engine/reflect/Assets.h"

namespace Qelvar::AttaskSystem {

class Attack;

class AttackModifier : public engine::reflect::DataAsset {
 public:
  virtual float PreModify(const Attack& attack) const = 0;
  virtual float PostModify(const Attack& attack) const = 0;
};

class AttackProtector : public engine::reflect::DataAsset {
 public:
  virtual float PreProtection(const Attack& attack) const = 0;
  virtual float PostProtection(const Attack& attack) const = 0;
};

}  // namespace Qelvar::AttaskSystem
