/*
 * Registers the ragdoll mark for reflection; it carries no fields.
 */
#include "combat/RagdollMark.h"

#include "engine/reflect/Registry.h"

ENGINE_REFLECT(RagdollMark, engine::Behaviour) {}
