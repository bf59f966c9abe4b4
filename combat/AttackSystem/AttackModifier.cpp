/*
 * Enters both abstract asset types in reflection without fields of their own.
 */
#include "combat/AttackSystem/AttackModifier.h"

namespace Qelvar::AttaskSystem {

ENGINE_ASSET(AttackModifier, engine::reflect::DataAsset) {}
ENGINE_ASSET(AttackProtector, engine::reflect::DataAsset) {}

}  // namespace Qelvar::AttaskSystem
