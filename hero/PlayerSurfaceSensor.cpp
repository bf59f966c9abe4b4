#include "hero/PlayerSurfaceSensor.h"

#include "engine/reflect/Registry.h"

ENGINE_REFLECT(PlayerSurfaceSensor, SurfaceSensor) {}
