// GrTestLightRecord: command 29 as the graphics core sends it, for the back-ends' light tests.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDdi.h"

#include <string.h>

// Colours blue, green, red as the record carries them; near distance 0.5.
inline DdiCmdSetLight GrTestLightRecord (u32 slot, u32 type, const float bgr[3], const float bgr2[3],
                                         const float vec[3], float farDist) {
    DdiCmdSetLight cmd = {};
    cmd.hdr            = { sizeof(DdiCmdSetLight), DDI_CMD_SET_LIGHT };
    cmd.lightId        = slot;
    cmd.data[0]        = type;
    float values[11]   = { bgr[0], bgr[1], bgr[2], bgr2[0], bgr2[1], bgr2[2], vec[0], vec[1], vec[2], 0.5f, farDist };
    memcpy(cmd.data + 1, values, sizeof(values));
    return cmd;
}
