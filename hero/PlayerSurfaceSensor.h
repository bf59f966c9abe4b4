#pragma once
// The hero's own surface sensor, which the locomotion controller stands on.
#include "hero/SurfaceSensor.h"

class PlayerSurfaceSensor : public SurfaceSensor {};
