// GrDebugTest: the debug modes' objects: the overlay switch, the clear override and the looks that replace a
// draw's material state, checked through the colours of the looks' textures.
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrInt.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTestBackend.h"
#include "Engine/Gr/GrTestContext.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <vector>

namespace GrDebugTestNs {

class DebugFixture : public GrTestContext::Fixture {
protected:
    void SetUp () override {
        GrTestContext::Fixture::SetUp();
        GrDeviceResetForTest();
    }
    void TearDown () override {
        for (HGrDevice device : m_devices)
            HandleClose(device);
        GrDeviceResetForTest();
        GrTestContext::Fixture::TearDown();
    }
    HGrDevice Create () {
        HGrDevice device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        EXPECT_NE(device, nullptr);
        m_devices.push_back(device);
        EXPECT_TRUE(GrDeviceSetMode(device, GR_MODE_WINDOWED));
        EXPECT_TRUE(GrDeviceValidate(device));
        return device;
    }

    // The RGB of level 0 of each layer of a texture set, read through the back-ends' texture upcall.
    static std::vector<u32> LayerColors (u32 textureSetId) {
        u32         count = 0;
        const u32 * ids   = nullptr;
        GrDdiGetMaterialData(textureSetId, &count, &ids);
        std::vector<u32> colors;
        for (u32 i = 0; i < count; ++i) {
            u32               pixels[16] = {};
            DdiTextureBltArgs args       = { ids[i], GR_FORMAT_ARGB8888, pixels, 4 * sizeof(u32), 0 };
            DdiTextureBlt(&args);
            colors.push_back(pixels[5] & 0xFFFFFF);
        }
        return colors;
    }
    // Solid DXT1 colours pass through RGB 565: a channel may move by up to 8.
    static bool NearRgb (u32 a, u32 b) {
        for (u32 shift = 0; shift < 24; shift += 8)
            if (abs((int)(a >> shift & 0xFF) - (int)(b >> shift & 0xFF)) > 8)
                return false;
        return true;
    }

    GrTestBackend::Backend m_backend;
    std::vector<HGrDevice> m_devices;
};

TEST_F(DebugFixture, EveryModeChangeTellsTheCurrentDeviceWhetherTheOverlayIsOn) {
    HGrDevice current = Create();
    HGrDevice other   = Create();
    ASSERT_EQ(GrDeviceGetIndex(), GrDeviceLookup(current)->m_id);
    const struct {
        u32  mode;
        u32  on;
        bool hasObject;
    } kModes[] = { { 1, 1, false }, { 0, 0, false }, { 2, 0, true }, { 1, 1, false },
                   { 5, 0, true },  { 4, 0, true },  { 3, 0, true } };
    for (const auto & c : kModes) {
        SCOPED_TRACE(c.mode);
        // Set on the other device: the switch still goes to the current one.
        GrDeviceSetDebugMode(other, c.mode);
        EXPECT_EQ(GrDeviceLookup(other)->m_debug != nullptr, c.hasObject);
        m_backend.Clear();
        GrDeviceFlush(other);
        GrDeviceFlush(current);
        const DdiCommand * hud = nullptr;
        u32                to  = 0;
        for (const GrTestBackend::Call & call : m_backend.calls)
            for (const DdiCommand * command : call.Records())
                if (command->type == DDI_CMD_SET_PERF_HUD) {
                    hud = command;
                    to  = call.deviceIndex;
                }
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(to, GrDeviceLookup(current)->m_id);
        EXPECT_EQ(hud->size, 16u);
        EXPECT_EQ(GrTestBackend::Word(hud, 8), c.on);
    }
    GrDeviceSetDebugMode(other, 0);
}

TEST_F(DebugFixture, OnlyModesTwoAndThreeOverrideTheClear) {
    Create();
    for (u32 mode = 0; mode < 6; ++mode) {
        SCOPED_TRACE(mode);
        CGrDebug * debug = GrDebugCreate(mode);
        u32        flags = 0x6;
        u32        color = 0xFF123456;
        if (debug)
            GrDebugClearOverride(debug, &flags, &color);
        bool overrides = mode == 2 || mode == 3;
        EXPECT_EQ(flags, overrides ? 0x7u : 0x6u);
        EXPECT_EQ(color, overrides ? 0x00000080u : 0xFF123456u);
        GrDebugRelease(debug);
    }
}

struct DebugLookCase {
    u32              mode;
    u32              state, flags;
    std::vector<u32> colors; // RGB of each layer of the chosen look
    u32              wantFlags;
};

TEST_F(DebugFixture, TheDrawsClassChoosesTheLook) {
    Create();
    const DebugLookCase kCases[] = {
        { 5, 0, 0, { 0xE0E0E0 }, 256 },
        { 5, 0, 0x80, { 0x00A0FF }, 384 },
        { 5, 0x4000000, 0, { 0xFF0000 }, 256 },
        { 5, 0x4000000, 0x80, { 0xFF0000 }, 384 },
        // Bit 0x40000 with 0x80: the sixth material.
        { 5, 0, 0x40000 | 0x80, { 0xE000E0 }, 384 },
        // Blending flags outrank the state word's class.
        { 5, 0x4000000, 0x20000, { 0xE000E0 }, 256 },
        { 5, 0, 0x80000, { 0xE000E0 }, 256 },
        // Two slots: only 0x80 counts.
        { 2, 0x4000000, 0x40000, { 0x202020 }, 256 },
        { 2, 0, 0x80, { 0x202020 }, 384 },
        { 3, 0, 0x80, { 0x202020, 0x202020 }, 384 },
        { 4, 0, 0, { 0xE0E0FF, 0x303030 }, 256 },
        { 4, 0, 0x80, { 0xE0E0FF, 0x303030 }, 384 },
    };
    for (const DebugLookCase & c : kCases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " state " << std::hex << c.state << " flags "
                                        << c.flags);
        CGrDebug * debug = GrDebugCreate(c.mode);
        ASSERT_NE(debug, nullptr);
        u32 shader = 0xDEAD, state = c.state, materialId = 0xDEAD, flags = c.flags;
        GrDebugSubstitute(debug, &shader, &state, &materialId, &flags);
        EXPECT_NE(shader, 0xDEADu);
        // The look's own flags, as its material reports them, with the pair's second colour for 0x80.
        EXPECT_EQ(flags & 0x180, c.wantFlags);
        std::vector<u32> colors = LayerColors(materialId);
        ASSERT_EQ(colors.size(), c.colors.size());
        for (size_t i = 0; i < colors.size(); ++i)
            EXPECT_TRUE(NearRgb(colors[i], c.colors[i])) << std::hex << colors[i] << " for " << c.colors[i];
        GrDebugRelease(debug);
    }
}

} // namespace GrDebugTestNs
