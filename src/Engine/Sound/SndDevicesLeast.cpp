// SndDevicesLeast: the DirectSound and sound-kit devices until their back ends are built.
// LEAST STAND-IN: each fails Initialize, so the automatic choice ends on the null device.
#include "Engine/Sound/SndDevNull.h"

namespace {

class CSndUnbuiltDevice : public CSndNullDevice {
public:
    bool Initialize () override { return false; }
};

} // namespace

static CSndUnbuiltDevice s_dsDevice;
static CSndUnbuiltDevice s_fmodDevice;

CSndDevice * SndGetDsDevice () {
    return &s_dsDevice;
}

CSndDevice * SndGetFModDevice () {
    return &s_fmodDevice;
}
