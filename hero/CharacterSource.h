#pragma once
// Marks the hero's collider: trigger volumes tell the hero from other bodies by it.
#include "engine/object/Component.h"

class CharacterSource : public engine::Component {};
