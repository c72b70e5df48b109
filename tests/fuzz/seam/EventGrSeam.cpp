// EventGrSeam: the event engine and device calls beside the fix-up word table; the fuzz build never makes them.
#include "Engine/Event/Event.h"
#include "Engine/Gr/GrDev.h"

#include <stdlib.h>

void EventSetDestroyCallback (EventDestroyProc) {
    abort();
}

bool GrDeviceValidate (HGrDevice) {
    abort();
}
