#pragma once
// A JSON snapshot of the world: every object's path, active flag, tag, layer,
// world position and rotation, and its registered components' fields.
#include "engine/reflect/Json.h"

namespace engine::scene {
Json DumpWorld();
}
