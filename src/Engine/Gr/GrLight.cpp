// GrLight: lights, light zones and the light list the device sends.
#include "Engine/Gr/GrInt.h"

// LEAST STAND-IN: no light is changed or counted yet.
void GrLightEndSubFrame () {
}

// LEAST STAND-IN: no light work to add to the counters yet.
void GrLightEndFrame () {
}
