// SndDevicesLeast: the OpenAL device until its back end is built.
// LEAST STAND-IN: it fails Initialize, so the automatic choice never ends on it.
#include "Engine/Sound/SndDevNull.h"

namespace {

class CSndUnbuiltDevice : public CSndNullDevice {
public:
    bool Initialize () override { return false; }
};

} // namespace

static CSndUnbuiltDevice s_openALDevice;

CSndDevice * SndGetOpenALDevice () {
    return &s_openALDevice;
}
