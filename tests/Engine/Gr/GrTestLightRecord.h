// GrTestLightRecord: command 29 as the graphics core sends it, for the back-ends' light tests.
#pragma once

#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrLight.h"

#include <gtest/gtest.h>
#include <math.h>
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

// A back-end's command 29 on a fresh context: the omni record lands in slot 31 with its colours red first
// and its reach (1 / range and range) as each far distance gives them. Context holds lights[] whose entries
// carry type, diffuse, ambient, vector, invRange and range.
template <class Context>
void GrTestExpectLightStoredRedFirst (DdiResult (*setLight)(Context * context, const DdiCmdSetLight & cmd)) {
    struct Case {
        float farDist;
        float invRange;
        float range;
    };
    const Case cases[] = {
        { 64.0f, 0.5f, 64.0f },
        { 1e20f, 32.0f / 1e20f, 1e19f },
        { INFINITY, 0.0f, 1e19f },
    };
    for (const Case & c : cases) {
        Context *      context = new Context();
        const float    bgr[3]  = { 0.1f, 0.2f, 0.3f };
        const float    bgr2[3] = { 0.4f, 0.5f, 0.6f };
        const float    vec[3]  = { 7.0f, -8.0f, 9.0f };
        DdiCmdSetLight cmd     = GrTestLightRecord(31, GR_LIGHT_OMNI, bgr, bgr2, vec, c.farDist);
        EXPECT_EQ(DDI_OK, setLight(context, cmd));
        const auto & light = context->lights[31];
        EXPECT_EQ((u32)GR_LIGHT_OMNI, light.type);
        const float diffuse[4] = { 0.3f, 0.2f, 0.1f, 0.0f };
        const float ambient[4] = { 0.6f, 0.5f, 0.4f, 0.0f };
        for (unsigned i = 0; i < 4; ++i) {
            EXPECT_EQ(diffuse[i], light.diffuse[i]) << i;
            EXPECT_EQ(ambient[i], light.ambient[i]) << i;
        }
        for (unsigned i = 0; i < 3; ++i)
            EXPECT_EQ(vec[i], light.vector[i]) << i;
        EXPECT_FLOAT_EQ(c.invRange, light.invRange) << c.farDist;
        EXPECT_EQ(c.range, light.range) << c.farDist;
        delete context;
    }
}
