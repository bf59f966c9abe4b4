#pragma once
// The layer mask lives with the registry's field types now; physics code keeps
// including it from here.
#include "engine/reflect/LayerMask.h"
