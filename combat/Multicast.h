#pragma once
// Moved to core so that the lower subsystems can raise events too.
#include "core/Multicast.h"
