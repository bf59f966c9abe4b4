#pragma once
// Marks the bodies of a ragdoll: blasts push the rigid body of an object carrying it.
#include "engine/object/Behaviour.h"

class RagdollMark : public engine::Behaviour {};
