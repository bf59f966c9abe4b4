/*
 * Registers the marker behaviour for reflection, with no fields listed.
 */
#include "core/DontDestroyOnLoad.h"

#include "engine/reflect/Registry.h"

ENGINE_REFLECT(DontDestroyOnLoad, engine::Behaviour) {}
