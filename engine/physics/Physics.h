#pragma once
// The physics facility at a glance: bodies, colliders, contacts, queries,
// joints and wheels. The simulation steps in the fixed step.
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joints.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Queries.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
