// ConstCharSeam: the clock the character constants read for their weekly rotations, standing still in the
// fuzz targets (the runtime's clock sits on the platform layer, which they do not link).
#include "Base/Rtl/Time.h"

u32 TimeGetRealTime64 () {
    // A minute in the first week of the rotations.
    return 222660u;
}
