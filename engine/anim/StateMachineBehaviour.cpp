/*
 * Registers the state machine behaviour base with reflection as a kind of component, with no
 * fields.
 */
#include "engine/anim/StateMachineBehaviour.h"

#include "engine/reflect/Registry.h"

ENGINE_REFLECT_AS(engine::StateMachineBehaviour, engine::Component, "StateMachineBehaviour") {}
