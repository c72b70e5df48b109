// SndDevNull: the null device, current whenever sound is off.
#include "Engine/Sound/SndDevNull.h"

static CSndNullDevice s_nullDevice;

CSndDevice * SndGetNullDevice () {
    return &s_nullDevice;
}
