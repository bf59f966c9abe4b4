/*
 * Registers the marker with the reflection system, without fields or methods.
 */
#include "hero/CharacterSource.h"

#include "engine/reflect/Registry.h"

ENGINE_REFLECT(CharacterSource, engine::Component) {}
