// GrDevTest: the graphics device against a recording back-end: creation, modes and metrics, pending changes, frames.
#include "Engine/Gr/GrDev.h"

#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "GrTestBackend.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>
#include <vector>

namespace GrDevTest {

using GrTestBackend::Backend;
using GrTestBackend::Float;
using GrTestBackend::Word;

static u64 s_clock;
static u64 Clock () {
    return s_clock;
}

class GrDevFixture : public ::testing::Test {
protected:
    void SetUp () override {
        GrDeviceResetForTest();
        s_clock = 1000000000ull;
        GrDeviceSetClockForTest(Clock);
    }
    void TearDown () override {
        for (HGrDevice device : m_devices)
            HandleClose(device);
        GrDeviceSetClockForTest(nullptr);
        GrDeviceResetForTest();
    }

    HGrDevice Create (HGrDevice copyFrom = nullptr) {
        HGrDevice device = GrDeviceCreate(GR_INTERFACE_NULL, 0, copyFrom);
        if (device)
            m_devices.push_back(device);
        return device;
    }
    // A created device with its first update sent, so that nothing is pending.
    HGrDevice CreateSettled () {
        HGrDevice device = Create();
        EXPECT_TRUE(GrDeviceSetMode(device, GR_MODE_WINDOWED));
        EXPECT_TRUE(GrDeviceValidate(device));
        m_backend.Clear();
        return device;
    }
    u32 Index (HGrDevice device) { return GrDeviceLookup(device)->m_id; }
    // The flags of the update that validation sends, 0 when nothing is sent.
    u32 PendingFlags (HGrDevice device) {
        m_backend.Clear();
        EXPECT_TRUE(GrDeviceValidate(device));
        const DdiCommand * update = m_backend.Last(DDI_CMD_UPDATE_DEVICE);
        u32                flags  = update ? Word(update, 8) : 0;
        m_backend.Clear();
        return flags;
    }

    Backend                m_backend;
    std::vector<HGrDevice> m_devices;
};

//============================================================================
// Choosing the back-end
//============================================================================
TEST_F(GrDevFixture, ProbesNullDirectXThenGlesOnceAndFallsBackToDirectX) {
    struct Case {
        int answering;      // the probe (0, 1, 2) that answers 0 with a usable adapter; -1: none
        u32 expected;
    };
    // The probe order is 3, 1, 2: the n-th probe that qualifies names it.
    const Case cases[] = {{0, 3}, {1, 1}, {2, 2}, {-1, 1}};
    for (const Case & c : cases) {
        SCOPED_TRACE(c.answering);
        GrDeviceResetForTest();
        m_backend.Clear();
        int probe        = 0;
        m_backend.script = [&](u32 deviceIndex, const DdiCommand * command) -> DdiResult {
            EXPECT_EQ((u32)DDI_CMD_IDENTIFY_ADAPTER, command->type);
            EXPECT_EQ(0u, deviceIndex);
            const DdiCmdIdentifyAdapter * identify = (const DdiCmdIdentifyAdapter *)command;
            EXPECT_EQ(0u, identify->adapter);
            EXPECT_EQ(nullptr, identify->desc);
            EXPECT_EQ(nullptr, identify->data);
            EXPECT_NE(nullptr, identify->flags);
            int n = probe++;
            // A probe before the answering one either fails or reports an
            // adapter its back-end cannot use.
            if (n == c.answering) {
                *identify->flags = 0x1;
                return DDI_OK;
            }
            if (n % 2) {
                *identify->flags = 0x80000;
                return DDI_OK;
            }
            return DDI_NOT_SUPPORTED;
        };
        EXPECT_EQ(c.expected, GrChooseInterface());
        EXPECT_EQ((size_t)(c.answering < 0 ? 3 : c.answering + 1), m_backend.calls.size());
        // Chosen once for the process.
        EXPECT_EQ(c.expected, GrChooseInterface());
        EXPECT_EQ((size_t)(c.answering < 0 ? 3 : c.answering + 1), m_backend.calls.size());
    }
    m_backend.script = nullptr;
}

TEST_F(GrDevFixture, InterfaceZeroTakesTheChoiceAndNeverProbesAgain) {
    m_backend.script = [](u32, const DdiCommand * command) -> DdiResult {
        return command->type == DDI_CMD_IDENTIFY_ADAPTER ? DDI_NOT_SUPPORTED : DDI_OK;
    };
    HGrDevice first = GrDeviceCreate(0, 0, nullptr);
    ASSERT_NE(nullptr, first);
    m_devices.push_back(first);
    EXPECT_EQ((u32)GR_INTERFACE_DX9, GrDeviceGetInterface(first));
    EXPECT_EQ(3u, m_backend.CountOf(DDI_CMD_IDENTIFY_ADAPTER));
    HGrDevice second = GrDeviceCreate(0, 0, nullptr);
    ASSERT_NE(nullptr, second);
    m_devices.push_back(second);
    EXPECT_EQ(3u, m_backend.CountOf(DDI_CMD_IDENTIFY_ADAPTER));
    m_backend.script = nullptr;
}

//============================================================================
// Creation
//============================================================================
TEST_F(GrDevFixture, CreationSendsTheUpcallTableAndBecomesTheDefault) {
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_NULL, 7, nullptr);
    ASSERT_NE(nullptr, device);
    m_devices.push_back(device);
    ASSERT_EQ(1u, m_backend.calls.size());
    std::vector<const DdiCommand *> records = m_backend.calls[0].Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ((u32)DDI_CMD_CREATE_DEVICE, records[0]->type);
    EXPECT_EQ(7u, Word(records[0], 8));
    EXPECT_EQ((uintptr_t)GrGetUpcallTable(), GrTestBackend::Pointer(records[0], 16));
    EXPECT_EQ(Index(device), m_backend.calls[0].deviceIndex);
    EXPECT_EQ(Index(device), GrDeviceGetIndex());

    // The table holds 44 entries; the device's own are the functions themselves.
    const GrUpcallTable * table = GrGetUpcallTable();
    for (u32 i = 0; i < 44; ++i)
        EXPECT_NE(nullptr, (void *)table->entry[i]) << i;
    // The order the back-ends rely on, for the services built so far.
    const struct {
        u32    index;
        void * fn;
    } services[] = {
        {2, (void *)GrDdiGetConstants},
        {3, (void *)GrDdiGetModeMetric},
        {4, (void *)GrDdiGetMode},
        {5, (void *)GrDdiGetModeState},
        {6, (void *)GrDdiGetWindowTitle},
        {7, (void *)GrDdiSetModeMetric},
        {8, (void *)GrDdiSetMode},
        {9, (void *)GrDdiNotifySurfaceRebuilt},
        {14, (void *)GrFvfCopyVertices},
        {15, (void *)GrFvfConvert},
        {18, (void *)GrIdSetDeviceBit},
        {20, (void *)GrPerfAddCount},
        {21, (void *)GrDdiGetPerfGraph},
        {22, (void *)GrDdiSetPerfGraphToggles},
        {24, (void *)GrMatConstLookup},
        {25, (void *)GrConstGetName},
        {30, (void *)GrDdiTextureReleaseBits},
        {31, (void *)DdiTextureBlt},
        {32, (void *)GrDdiTextureLoad},
        {34, (void *)GrDdiTextureGetLevels},
        {35, (void *)GrDdiTextureGetFormat},
        {36, (void *)GrDdiTextureGetType},
        {37, (void *)GrDdiIdExists},
        {38, (void *)GrDdiGetTransform},
        {39, (void *)GrDdiGetSubmodelMatrices},
        {40, (void *)GrDdiGetSubmodelTransform},
        {41, (void *)GrDdiGetSubmodelTransforms4x4},
        {42, (void *)GrDdiGetModelTransforms},
        {43, (void *)GrDdiGetModelTransformsEx},
    };
    for (const auto & service : services)
        EXPECT_EQ(service.fn, (void *)table->entry[service.index]) << service.index;

    // A new device has no mode and every update but the placement pending.
    u32 mode = 99;
    EXPECT_FALSE(GrDdiGetMode(Index(device), &mode));
    EXPECT_EQ(99u, mode);
    EXPECT_EQ(3u, GrDdiGetQualityLevel(Index(device)));
    EXPECT_EQ(0xFFF7FFFFu, PendingFlags(device));
    // The metric the back-end stored through the table during creation is
    // there, and marked nothing for the device to send back; shader quality
    // 3 is stated in all modes.
    EXPECT_EQ(4096u, GrDeviceGetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_TEXTURE_MAX_CX));
    EXPECT_EQ(3u, GrDeviceGetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_SHADER_QUALITY));
    EXPECT_EQ(0u, PendingFlags(device));
}

TEST_F(GrDevFixture, RefusedCreationDestroysTheDeviceAndAnswersNull) {
    m_backend.script = [](u32, const DdiCommand * command) -> DdiResult {
        return command->type == DDI_CMD_CREATE_DEVICE ? DDI_NO_DEVICE : DDI_OK;
    };
    EXPECT_EQ(nullptr, Create());
    ASSERT_EQ(2u, m_backend.calls.size());
    EXPECT_TRUE(m_backend.calls[0].Has(DDI_CMD_CREATE_DEVICE));
    std::vector<const DdiCommand *> second = m_backend.calls[1].Records();
    ASSERT_EQ(1u, second.size());
    EXPECT_EQ((u32)DDI_CMD_DESTROY_DEVICE, second[0]->type);
    EXPECT_EQ(m_backend.calls[0].deviceIndex, m_backend.calls[1].deviceIndex);
    EXPECT_EQ(DDI_INVALID_ID, GrDeviceGetIndex());
    m_backend.script = nullptr;
}

TEST_F(GrDevFixture, CopyTakesMetricsModeAndTitleOnly) {
    HGrDevice source = CreateSettled();
    ASSERT_TRUE(GrDeviceSetModeMetric(source, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, 75));
    ASSERT_TRUE(GrDeviceSetModeMetric(source, GR_MODE_HIDDEN, GR_METRIC_WIDTH, 640));
    ASSERT_TRUE(GrDeviceSetModeMetric(source, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 480));
    GrDeviceSetTitle(source, L"Copied");
    const float constant[4] = {1, 2, 3, 4};
    GrDeviceSetConstant(source, 2, constant);
    GrDevicePushFog(source);

    HGrDevice copy = Create(source);
    ASSERT_NE(nullptr, copy);
    u32 index = Index(copy);
    EXPECT_EQ(75u, GrDeviceGetModeMetric(copy, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE));
    EXPECT_EQ(640u, GrDeviceGetModeMetric(copy, GR_MODE_HIDDEN, GR_METRIC_WIDTH));
    EXPECT_EQ(480u, GrDeviceGetModeMetric(copy, GR_MODE_WINDOWED, GR_METRIC_HEIGHT));
    EXPECT_EQ((u32)GR_MODE_WINDOWED, GrDeviceGetMode(copy));
    EXPECT_STREQ("Copied", GrDdiGetWindowTitle(index));
    // Not the constants, nor the fog stack (a pop finds only the bottom entry).
    u32                count     = 99;
    const float(*constants)[4] = nullptr;
    GrDdiGetConstants(index, &count, &constants);
    EXPECT_EQ(0u, count);
    EXPECT_ASSERTION(GrDevicePopFog(copy), "m_count");
    // The source's own state is its own.
    GrDdiGetConstants(Index(source), &count, &constants);
    ASSERT_EQ(3u, count);
    EXPECT_EQ(0.0f, constants[0][0]);
    EXPECT_EQ(3.0f, constants[2][2]);
}

//============================================================================
// Modes and metrics
//============================================================================
TEST_F(GrDevFixture, MetricsMarkTheirUpdateOnlyInTheCurrentMode) {
    struct Case {
        u32 metric;
        u32 flag;
    };
    const Case cases[] = {
        {GR_METRIC_COLOR_BITS, 0x1},       {GR_METRIC_RESET, 0x4},          {GR_METRIC_FRAME_CAP, 0x10},
        {GR_METRIC_MULTISAMPLE, 0x100},    {GR_METRIC_WINDOW_Y, 0x400},     {GR_METRIC_SHADER_QUALITY, 0x1000},
        {GR_METRIC_WIDTH, 0x2000},         {GR_METRIC_TEXTURE_REDUCTION, 0x8000},
        {GR_METRIC_SHADER_OPTION, 0x20000}, {GR_METRIC_VSYNC, 0x800},       {GR_METRIC_WINDOW_PLACEMENT, 0x82400},
        {GR_METRIC_CAPS, 0},               {GR_METRIC_VIDEO_MEMORY, 0},
    };
    HGrDevice device = CreateSettled();
    for (const Case & c : cases) {
        SCOPED_TRACE(c.metric);
        ASSERT_TRUE(GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, c.metric, 5));
        EXPECT_EQ(0u, PendingFlags(device));
        ASSERT_TRUE(GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, c.metric, 6));
        EXPECT_EQ(c.flag, PendingFlags(device));
        EXPECT_EQ(6u, GrDeviceGetMetric(device, c.metric));
        EXPECT_EQ(5u, GrDeviceGetModeMetric(device, GR_MODE_FULLSCREEN, c.metric));
    }
    // Switching to the mode marks every update but the placement's; the
    // same mode again marks nothing.
    EXPECT_TRUE(GrDeviceSetMode(device, GR_MODE_FULLSCREEN));
    EXPECT_EQ(0xFFF7FFFFu, PendingFlags(device));
    EXPECT_TRUE(GrDeviceSetMode(device, GR_MODE_FULLSCREEN));
    EXPECT_EQ(0u, PendingFlags(device));
    EXPECT_EQ(0u, GrDeviceGetModeMetric(device, GR_MODE_HIDDEN, GR_METRIC_GAMMA));
}

TEST_F(GrDevFixture, DeviceUpcallsReadAndWriteTheCurrentMode) {
    HGrDevice device = CreateSettled();
    u32       index  = Index(device);
    u32       value  = 77;
    // Never set, or set in another mode only: false, output untouched.
    EXPECT_FALSE(GrDdiGetModeMetric(index, GR_METRIC_GAMMA, &value));
    ASSERT_TRUE(GrDeviceSetModeMetric(device, GR_MODE_HIDDEN, GR_METRIC_GAMMA, 9));
    EXPECT_FALSE(GrDdiGetModeMetric(index, GR_METRIC_GAMMA, &value));
    EXPECT_EQ(77u, value);
    GrDdiSetModeMetric(index, GR_MODE_WINDOWED, GR_METRIC_GAMMA, 12, false);
    EXPECT_TRUE(GrDdiGetModeMetric(index, GR_METRIC_GAMMA, &value));
    EXPECT_EQ(12u, value);
    EXPECT_EQ(0u, PendingFlags(device));
    GrDdiSetModeMetric(index, GR_MODE_WINDOWED, GR_METRIC_GAMMA, 13, true);
    EXPECT_EQ(0x20u, PendingFlags(device));

    EXPECT_STREQ("Untitled", GrDdiGetWindowTitle(index));
    EXPECT_EQ(0u, GrDdiGetModeState(index));
    // The same mode changes nothing even when asked to reset the updates.
    GrDdiSetMode(index, GR_MODE_WINDOWED, true);
    EXPECT_EQ(0u, PendingFlags(device));
    GrDdiSetMode(index, GR_MODE_HIDDEN, false);
    EXPECT_EQ((u32)GR_MODE_HIDDEN, GrDeviceGetMode(device));
    EXPECT_EQ(0u, PendingFlags(device));
    GrDdiSetMode(index, GR_MODE_WINDOWED, true);
    EXPECT_EQ(0xFFF7FFFFu, PendingFlags(device));
    GrDdiSetModeMetric(index, GR_MODE_WINDOWED, GR_METRIC_SHADER_QUALITY, 1, false);
    EXPECT_EQ(1u, GrDdiGetQualityLevel(index));
}

//============================================================================
// Pending changes
//============================================================================
TEST_F(GrDevFixture, OutsideAFrameStateIsKeptAndMarkedForTheNextUpdate) {
    const float plane[1][4] = {{0, 1, 0, -2}};
    struct Case {
        const char * name;
        u32          type;
        u32          applyNowOffset;
        u32          flag;
        void (*set)(HGrDevice, const float (*)[4]);
    };
    const Case cases[] = {
        {"fog", DDI_CMD_SET_FOG, 20, 0x40,
         [](HGrDevice d, const float (*)[4]) {
             u32 color = 0xFF102030;
             GrDeviceSetFog(d, &color, 10, 100);
         }},
        {"haze", DDI_CMD_SET_HAZE, 16, 0x40, [](HGrDevice d, const float (*)[4]) { GrDeviceSetHaze(d, 5, 50); }},
        {"clip planes", DDI_CMD_SET_CLIP_PLANES, 8, 0x2,
         [](HGrDevice d, const float (*p)[4]) { GrDeviceSetClipPlanes(d, 1, p); }},
        {"viewport", DDI_CMD_SET_VIEWPORT, 24, 0x40000,
         [](HGrDevice d, const float (*)[4]) { GrDeviceSetViewport(d, GrViewport{0, 0, 0.5f, 1}); }},
    };
    HGrDevice device = CreateSettled();
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        c.set(device, plane);
        // Queued at once: the flush that validation makes carries it before the update.
        m_backend.Clear();
        EXPECT_TRUE(GrDeviceValidate(device));
        std::vector<const DdiCommand *> records = m_backend.AllRecords();
        ASSERT_EQ(2u, records.size());
        EXPECT_EQ(c.type, records[0]->type);
        EXPECT_EQ(0u, Word(records[0], c.applyNowOffset));
        EXPECT_EQ((u32)DDI_CMD_UPDATE_DEVICE, records[1]->type);
        EXPECT_EQ(c.flag, Word(records[1], 8));

        // Inside a frame: applied now, nothing marked.
        GrDeviceClear(device, GR_CLEAR_COLOR, nullptr);
        c.set(device, plane);
        m_backend.Clear();
        EXPECT_TRUE(GrDeviceFlush(device));
        const DdiCommand * inFrame = m_backend.Last(c.type);
        ASSERT_NE(nullptr, inFrame);
        EXPECT_EQ(1u, Word(inFrame, c.applyNowOffset));
        EXPECT_EQ(0u, m_backend.CountOf(DDI_CMD_UPDATE_DEVICE));
        GrDeviceEndFrame(device);
        EXPECT_EQ(0u, PendingFlags(device));
    }
}

TEST_F(GrDevFixture, PoppingFogResendsTheEntryBelowHazeIncluded) {
    HGrDevice device = CreateSettled();
    u32       below  = 0xFF112233;
    u32       above  = 0xFF445566;
    GrDeviceSetFog(device, &below, 10, 200);
    GrDeviceSetHaze(device, 30, 300);
    GrDevicePushFog(device);
    GrDeviceSetFog(device, &above, 1, 2);
    GrDeviceSetHaze(device, 3, 4);
    GrDevicePushFog(device);
    GrDevicePopFog(device);
    GrDevicePopFog(device);
    m_backend.Clear();
    ASSERT_TRUE(GrDeviceValidate(device));
    std::vector<const DdiCommand *> records = m_backend.AllRecords();
    // Set fog, set haze, set fog, set haze, two pops of two records each, the update.
    ASSERT_EQ(9u, records.size());
    struct Expect {
        u32   color;
        float fogNear, fogFar, hazeNear, hazeFar;
    };
    const Expect pops[2] = {{above, 1, 2, 3, 4}, {below, 10, 200, 30, 300}};
    for (u32 i = 0; i < 2; ++i) {
        const DdiCommand * fog  = records[4 + 2 * i];
        const DdiCommand * haze = records[5 + 2 * i];
        ASSERT_EQ((u32)DDI_CMD_SET_FOG, fog->type);
        ASSERT_EQ((u32)DDI_CMD_SET_HAZE, haze->type);
        EXPECT_EQ(pops[i].color, Word(fog, 8));
        EXPECT_EQ(pops[i].fogNear, Float(fog, 12));
        EXPECT_EQ(pops[i].fogFar, Float(fog, 16));
        EXPECT_EQ(pops[i].hazeNear, Float(haze, 8));
        EXPECT_EQ(pops[i].hazeFar, Float(haze, 12));
        EXPECT_EQ(Word(fog, 20), Word(haze, 16));
    }
    EXPECT_ASSERTION(GrDevicePopFog(device), "m_count");
}

TEST_F(GrDevFixture, RefusedUpdateStaysPendingUntilTaken) {
    HGrDevice device  = CreateSettled();
    int       refuse  = 2;
    m_backend.script = [&](u32, const DdiCommand * command) -> DdiResult {
        if (command->type == DDI_CMD_UPDATE_DEVICE && refuse > 0) {
            --refuse;
            return DDI_UPDATE_REFUSED;
        }
        return DDI_OK;
    };
    GrDeviceSetTitle(device, L"Pending");
    EXPECT_FALSE(GrDeviceValidate(device));
    EXPECT_FALSE(GrDeviceValidate(device));
    EXPECT_TRUE(GrDeviceValidate(device));
    ASSERT_EQ(3u, m_backend.CountOf(DDI_CMD_UPDATE_DEVICE));
    for (const DdiCommand * command : m_backend.AllRecords())
        EXPECT_EQ((u32)GR_UPDATE_TITLE, Word(command, 8));
    m_backend.Clear();
    EXPECT_TRUE(GrDeviceValidate(device));
    EXPECT_TRUE(m_backend.calls.empty());
    m_backend.script = nullptr;
}

//============================================================================
// Read-back
//============================================================================
TEST_F(GrDevFixture, ReadingWithoutPixelsLeavesZeroBytes) {
    HGrDevice           device = CreateSettled();
    std::vector<u8>     bits(20000 + 16, 0xCD);
    const Coord2u       dims   = {100, 50};
    GrDeviceReadPixels(device, GR_FORMAT_ARGB8888, &dims, bits.data());
    const DdiCommand * read = m_backend.Last(DDI_CMD_READ_FRAME);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ((u32)GR_FORMAT_ARGB8888, Word(read, 16));
    EXPECT_EQ(100u, Word(read, 20));
    EXPECT_EQ(50u, Word(read, 24));
    EXPECT_EQ((uintptr_t)bits.data(), GrTestBackend::Pointer(read, 32));
    for (size_t i = 0; i < 20000; ++i)
        ASSERT_EQ(0, bits[i]) << i;
    for (size_t i = 20000; i < bits.size(); ++i)
        ASSERT_EQ(0xCD, bits[i]) << i;
}

TEST_F(GrDevFixture, ReadingCopiesTheOverlapOfSourceAndDestination) {
    HGrDevice device = CreateSettled();
    // A source of 3 x 4 ARGB pixels with a padded pitch into a 4 x 2 destination.
    u32 source[4][5];
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 5; ++x)
            source[y][x] = 0xFF000000 | (y << 8) | x;
    m_backend.sourceBits    = source;
    m_backend.sourceFormat  = GR_FORMAT_ARGB8888;
    m_backend.sourceDims[0] = 3;
    m_backend.sourceDims[1] = 4;
    m_backend.sourcePitch   = sizeof(source[0]);
    u32           dest[2][4];
    const Coord2u dims = {4, 2};
    memset(dest, 0xCD, sizeof(dest));
    GrDeviceReadPixels(device, GR_FORMAT_ARGB8888, &dims, dest);
    for (u32 y = 0; y < 2; ++y) {
        for (u32 x = 0; x < 4; ++x) {
            u32 expected = x < 3 ? source[y][x] : 0xCDCDCDCDu;
            EXPECT_EQ(expected, dest[y][x]) << x << "," << y;
        }
    }
}

//============================================================================
// Frames
//============================================================================
TEST_F(GrDevFixture, FrameTimeGraphSmoothsAndCarries) {
    HGrDevice device = CreateSettled();
    // The filter as the graph defines it, step by step in f32.
    float smoothed = 0.03f, carry = 0.0f;
    auto  expect   = [&](float ms, float * sample) {
        float t = ms / 1000.0f;
        float y;
        if (t < 0.25f) {
            smoothed = smoothed + (t - smoothed) * 0.125f;
            y        = smoothed + carry * 0.125f;
            carry    = carry + (t - y);
        }
        else {
            y     = t + carry;
            carry = 0.0f;
        }
        sample[0] = ms;
        sample[1] = y * 1000.0f;
    };
    // Steady frames, a stall, and frames on both sides of the quarter second.
    const u32 frames[] = {40, 300, 40, 16, 16, 250, 249, 33};
    for (u32 ms : frames) {
        SCOPED_TRACE(ms);
        s_clock += (u64)ms * 10000;
        GrDeviceEndFrame(device);
        float got[2], want[2];
        GrDeviceGetFrameSampleForTest(got);
        expect((float)ms, want);
        EXPECT_FLOAT_EQ(want[0], got[0]);
        EXPECT_FLOAT_EQ(want[1], got[1]);
    }
}

TEST_F(GrDevFixture, FortyMillisecondFrameGivesFortyAndThirtyOneAQuarter) {
    HGrDevice device = CreateSettled();
    s_clock += 400000;
    GrDeviceEndFrame(device);
    float sample[2];
    GrDeviceGetFrameSampleForTest(sample);
    EXPECT_FLOAT_EQ(40.0f, sample[0]);
    EXPECT_FLOAT_EQ(31.25f, sample[1]);
    // Then 300 ms: y = 0.3 + carry 0.00875, and the carry starts again.
    s_clock += 3000000;
    GrDeviceEndFrame(device);
    GrDeviceGetFrameSampleForTest(sample);
    EXPECT_FLOAT_EQ(300.0f, sample[0]);
    EXPECT_NEAR(308.75f, sample[1], 1e-3f);
    // A 40 ms frame now has no carry to add: smoothed alone.
    s_clock += 400000;
    GrDeviceEndFrame(device);
    GrDeviceGetFrameSampleForTest(sample);
    EXPECT_NEAR(32.34375f, sample[1], 1e-3f);
}

TEST_F(GrDevFixture, SurfaceRebuildSkipsExactlyOnePresent) {
    HGrDevice device     = CreateSettled();
    u32       generation = GrDeviceGetSurfaceGeneration(device);
    bool      rebuild    = true;
    // The back-end reports the rebuild from inside a command, as a reset does.
    m_backend.script = [&](u32 index, const DdiCommand * command) -> DdiResult {
        if (command->type == DDI_CMD_CLEAR && rebuild) {
            rebuild = false;
            GrDdiNotifySurfaceRebuilt(index);
        }
        return DDI_OK;
    };
    std::vector<u32> skips;
    for (int frame = 0; frame < 3; ++frame) {
        GrDeviceClear(device, GR_CLEAR_COLOR, nullptr);
        GrDeviceFlush(device);
        m_backend.Clear();
        GrDeviceEndFrame(device);
        const DdiCommand * present = m_backend.Last(DDI_CMD_PRESENT);
        ASSERT_NE(nullptr, present);
        skips.push_back(Word(present, 8));
    }
    EXPECT_EQ((std::vector<u32>{1, 0, 0}), skips);
    EXPECT_EQ(generation + 1, GrDeviceGetSurfaceGeneration(device));
    m_backend.script = nullptr;
}

TEST_F(GrDevFixture, DebugModesTwoAndThreeMakeEveryClearVisible) {
    HGrDevice device = CreateSettled();
    u32       color  = 0xFF00FF00;
    struct Case {
        u32 mode;
        u32 flags;
        u32 color;
        u32 hud;
    };
    const Case cases[] = {{0, GR_CLEAR_DEPTH, 0xFF00FF00, 0}, {1, GR_CLEAR_DEPTH, 0xFF00FF00, 1},
                          {2, GR_CLEAR_DEPTH | GR_CLEAR_COLOR, 0x00000080, 0},
                          {3, GR_CLEAR_DEPTH | GR_CLEAR_COLOR, 0x00000080, 0}, {4, GR_CLEAR_DEPTH, 0xFF00FF00, 0},
                          {5, GR_CLEAR_DEPTH, 0xFF00FF00, 0}, {1, GR_CLEAR_DEPTH, 0xFF00FF00, 1}};
    for (const Case & c : cases) {
        SCOPED_TRACE(c.mode);
        GrDeviceSetDebugMode(device, c.mode);
        EXPECT_EQ(c.mode, GrDeviceGetDebugMode(device));
        GrDeviceClear(device, GR_CLEAR_DEPTH, &color);
        m_backend.Clear();
        GrDeviceEndFrame(device);
        const DdiCommand * hud   = m_backend.Last(DDI_CMD_SET_PERF_HUD);
        const DdiCommand * clear = m_backend.Last(DDI_CMD_CLEAR);
        ASSERT_NE(nullptr, hud);
        ASSERT_NE(nullptr, clear);
        EXPECT_EQ(c.hud, Word(hud, 8));
        EXPECT_EQ(c.flags, Word(clear, 8));
        EXPECT_EQ(c.color, Word(clear, 12));
    }
}

//============================================================================
// Answers that come back through the back-end
//============================================================================
TEST_F(GrDevFixture, WindowAdapterAndModeQueriesReturnWhatTheBackEndWrote) {
    HGrDevice device = CreateSettled();
    static int windowStandIn;
    DdiResult  adapterAnswer = DDI_OK;
    m_backend.script         = [&](u32, const DdiCommand * command) -> DdiResult {
        switch (command->type) {
            case DDI_CMD_GET_WINDOW:
                *((const DdiCmdGetWindow *)command)->window = &windowStandIn;
                return DDI_OK;
            case DDI_CMD_IDENTIFY_ADAPTER: {
                const DdiCmdIdentifyAdapter * identify = (const DdiCmdIdentifyAdapter *)command;
                // The outputs arrive zeroed whatever the back-end does.
                EXPECT_EQ(0, identify->desc[0]);
                EXPECT_EQ(0u, *identify->flags);
                EXPECT_EQ(0u, *identify->data);
                if (adapterAnswer == DDI_OK) {
                    identify->desc[0] = L'G';
                    *identify->data   = 0x55;
                }
                return adapterAnswer;
            }
            case DDI_CMD_GET_DISPLAY_MODE: {
                const DdiCmdGetDisplayMode * mode = (const DdiCmdGetDisplayMode *)command;
                if (mode->index > 0)
                    return DDI_NO_SUCH_MODE;
                *mode->width       = 800;
                *mode->height      = 600;
                *mode->colorBits   = 24;
                *mode->refreshRate = 60;
                return DDI_OK;
            }
            case DDI_CMD_IME:
                return ((const DdiCmdIme *)command)->command == 6 ? DDI_OK : DDI_UNKNOWN_COMMAND;
            default:
                return DDI_OK;
        }
    };
    EXPECT_EQ(&windowStandIn, GrDeviceGetWindow(device));
    EXPECT_TRUE(GrDeviceImeCommand(device, 6, 1, 0));
    EXPECT_FALSE(GrDeviceImeCommand(device, 2, 1, 0));

    wchar_t desc[4] = {L'x', L'x', 0, 0};
    u32     flags = 7, data = 7;
    EXPECT_TRUE(GrGetAdapterInfo(GR_INTERFACE_NULL, 0, 4, desc, &flags, &data));
    EXPECT_EQ(L'G', desc[0]);
    EXPECT_EQ(0x55u, data);
    adapterAnswer = DDI_NO_LIBRARY;
    flags = data = 7;
    desc[0]      = L'x';
    EXPECT_FALSE(GrGetAdapterInfo(GR_INTERFACE_NULL, 0, 4, desc, &flags, &data));
    EXPECT_EQ(0, desc[0]);
    EXPECT_EQ(0u, data);

    u32 width = 1, height = 1, bits = 1, rate = 1;
    EXPECT_TRUE(GrGetDisplayMode(GR_INTERFACE_NULL, 0, 0, &width, &height, &bits, &rate));
    EXPECT_EQ(800u, width);
    EXPECT_EQ(600u, height);
    EXPECT_EQ(24u, bits);
    EXPECT_EQ(60u, rate);
    EXPECT_FALSE(GrGetDisplayMode(GR_INTERFACE_NULL, 0, 1, &width, &height, &bits, &rate));
    EXPECT_EQ(0u, width + height + bits + rate);
    m_backend.script = nullptr;
}

TEST_F(GrDevFixture, BackBufferTargetLeavesNoSubFrameOpen) {
    HGrDevice   device = CreateSettled();
    CGrDevice * ptr    = GrDeviceLookup(device);
    GrDeviceClear(device, GR_CLEAR_COLOR, nullptr);
    ASSERT_TRUE(ptr->InSubFrame());
    m_backend.Clear();
    GrDeviceSetRenderTarget(device, nullptr, true, nullptr);
    EXPECT_TRUE(ptr->InFrame());
    EXPECT_FALSE(ptr->InSubFrame());
    // What was queued for the old target went out before the switch.
    std::vector<const DdiCommand *> records = m_backend.AllRecords();
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ((u32)DDI_CMD_CLEAR, records[0]->type);
    EXPECT_EQ((u32)DDI_CMD_SET_RENDER_TARGET, records[1]->type);
    EXPECT_EQ(2u, m_backend.calls.size());
}

TEST_F(GrDevFixture, BeginSubFrameOpensTheFrameAndASubFrameAsADrawWould) {
    HGrDevice   device = CreateSettled();
    CGrDevice * ptr    = GrDeviceLookup(device);
    ASSERT_FALSE(ptr->InFrame());
    ASSERT_FALSE(ptr->InSubFrame());
    GrDeviceBeginSubFrame(device);
    EXPECT_TRUE(ptr->InFrame());
    EXPECT_TRUE(ptr->InSubFrame());
    // Nothing is drawn by opening, and an open sub-frame stays the one.
    GrDeviceBeginSubFrame(device);
    EXPECT_ASSERTION(GrDeviceValidate(device), "!ptr->InSubFrame()");
    m_backend.Clear();
    EXPECT_TRUE(GrDeviceFlush(device));
    EXPECT_EQ(0u, m_backend.CountOf(DDI_CMD_CLEAR) + m_backend.CountOf(DDI_CMD_PRESENT));
    EXPECT_TRUE(ptr->InFrame());
    EXPECT_FALSE(ptr->InSubFrame());
    // After a flush it opens the frame's next sub-frame.
    GrDeviceBeginSubFrame(device);
    EXPECT_TRUE(ptr->InSubFrame());
    GrDeviceEndFrame(device);
    EXPECT_FALSE(ptr->InFrame());
    EXPECT_FALSE(ptr->InSubFrame());
}

TEST_F(GrDevFixture, SurfaceRecreationGoesDirectlyAfterTheQueues) {
    HGrDevice device     = CreateSettled();
    u32       generation = GrDeviceGetSurfaceGeneration(device);
    u32       color      = 1;
    GrDeviceSetFog(device, &color, 1, 2);
    GrDeviceRecreateSurface(device);
    ASSERT_EQ(2u, m_backend.calls.size());
    EXPECT_TRUE(m_backend.calls[0].Has(DDI_CMD_SET_FOG));
    std::vector<const DdiCommand *> direct = m_backend.calls[1].Records();
    ASSERT_EQ(1u, direct.size());
    EXPECT_EQ((u32)DDI_CMD_CREATE_SURFACE, direct[0]->type);
    EXPECT_EQ(generation + 1, GrDeviceGetSurfaceGeneration(device));
}

//============================================================================
// Textures the device holds and names
//============================================================================
TEST_F(GrDevFixture, TexturesAreNamedByTheirDataIds) {
    HGrDevice  device = CreateSettled();
    HGrTexture target = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{8, 8}, 0, 0);
    HGrTexture depth  = GrTextureCreateEmpty(GR_FORMAT_ARGB8888, Coord2u{8, 8}, 0, 0);
    ASSERT_NE(nullptr, target);
    ASSERT_NE(nullptr, depth);
    u32 targetId = IGrTextureGetId(IGrTextureFromHandle(target));
    u32 depthId  = IGrTextureGetId(IGrTextureFromHandle(depth));

    GrDeviceSetRenderTarget(device, target, true, depth);
    const DdiCommand * set = m_backend.Last(DDI_CMD_SET_RENDER_TARGET);
    EXPECT_EQ(nullptr, set);    // queued, with the sub-frame of the new target open
    CGrDevice * ptr = GrDeviceLookup(device);
    EXPECT_TRUE(ptr->InSubFrame());
    // A target or cursor texture may not change inside a sub-frame.
    EXPECT_ASSERTION(GrDeviceSetRenderTarget(device, target, true, nullptr), "!ptr->InSubFrame()");
    EXPECT_ASSERTION(GrDeviceSetCursor(device, target, nullptr), "!ptr->InSubFrame()");
    GrDeviceFlush(device);
    set = m_backend.Last(DDI_CMD_SET_RENDER_TARGET);
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(targetId, Word(set, 8));
    EXPECT_EQ(depthId, Word(set, 12));
    EXPECT_EQ(1u, Word(set, 16));
    GrDeviceEndFrame(device);

    // The cursor goes out with the next flush.
    m_backend.Clear();
    const Coord2u hot = {2, 3};
    GrDeviceSetCursor(device, target, &hot);
    EXPECT_EQ(nullptr, m_backend.Last(DDI_CMD_SET_CURSOR));
    GrDeviceFlushQueues(ptr);
    const DdiCommand * cursor = m_backend.Last(DDI_CMD_SET_CURSOR);
    ASSERT_NE(nullptr, cursor);
    EXPECT_EQ(targetId, Word(cursor, 8));
    EXPECT_EQ(2u, Word(cursor, 12));
    EXPECT_EQ(3u, Word(cursor, 16));

    // Marked textures reach the back-end as bits of their ids in one flush.
    m_backend.Clear();
    const HGrTexture used[2] = {target, depth};
    GrDeviceMarkTexturesUsed(device, 2, used);
    const DdiCommand * touch = m_backend.Last(DDI_CMD_TOUCH_TEXTURES);
    ASSERT_NE(nullptr, touch);
    u32 words = Word(touch, 8);
    ASSERT_GT(words * 32, targetId > depthId ? targetId : depthId);
    for (u32 id : {targetId, depthId})
        EXPECT_TRUE(Word(touch, 12 + 4 * (id / 32)) & (1u << (id % 32))) << id;

    // The device holds its own references: closing the handles leaves them valid.
    HandleClose(target);
    HandleClose(depth);
    GrDeviceSetRenderTarget(device, nullptr, true, nullptr);
    GrDeviceSetCursor(device, nullptr, nullptr);
    GrDeviceEndFrame(device);
}

//============================================================================
// Preconditions
//============================================================================
TEST_F(GrDevFixture, PreconditionsAreFatalWithTheirTexts) {
    HGrDevice     device = CreateSettled();
    u32           word   = 0;
    const Coord2u dims   = {4, 4};
    struct Case {
        const char *          text;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"mode < GR_MODES", [&] { GrDeviceSetMode(device, 3); }},
        {"mode < GR_MODES", [&] { GrDeviceSetModeMetric(device, 3, 0, 0); }},
        {"metric < GR_METRICS", [&] { GrDeviceSetModeMetric(device, 0, 26, 0); }},
        {"metric != GR_METRIC_TEXTURE_MAX_CX", [&] { GrDeviceSetModeMetric(device, 0, 23, 0); }},
        {"metric != GR_METRIC_TEXTURE_MAX_CY", [&] { GrDeviceSetModeMetric(device, 0, 24, 0); }},
        {"mode < GR_MODES", [&] { GrDdiSetModeMetric(Index(device), 3, 0, 0, false); }},
        {"debugMode < GR_DEBUGS", [&] { GrDeviceSetDebugMode(device, 6); }},
        {"viewport.x0 >= 0", [&] { GrDeviceSetViewport(device, GrViewport{-0.1f, 0, 1, 1}); }},
        {"viewport.y0 >= 0", [&] { GrDeviceSetViewport(device, GrViewport{0, -0.1f, 1, 1}); }},
        {"viewport.x1 >= viewport.x0", [&] { GrDeviceSetViewport(device, GrViewport{0.5f, 0, 0.4f, 1}); }},
        {"viewport.y1 >= viewport.y0", [&] { GrDeviceSetViewport(device, GrViewport{0, 0.5f, 1, 0.4f}); }},
        {"viewport.x1 <= 1", [&] { GrDeviceSetViewport(device, GrViewport{0, 0, 1.5f, 1}); }},
        {"viewport.y1 <= 1", [&] { GrDeviceSetViewport(device, GrViewport{0, 0, 1, 1.5f}); }},
        {"bits", [&] { GrDeviceReadPixels(device, GR_FORMAT_ARGB8888, &dims, nullptr); }},
        {"!(flags & IMG_FMT_COMPRESSED)", [&] { GrDeviceReadPixels(device, GR_FORMAT_DXT1, &dims, &word); }},
        {"title", [&] { GrDeviceSetTitle(device, nullptr); }},
        {"No valid case for switch variable 'interfaceId'", [&] { GrDispatch(4, 0, 0, nullptr); }},
        {"No valid case for switch variable 'interfaceId'", [&] { GrDispatch(0, 0, 0, nullptr); }},
        {"type < GR_QUEUES", [&] { GrDdiQueueAppend(Index(device), 3, 8); }},
        {"width", [&] { GrGetDisplayMode(1, 0, 0, nullptr, &word, &word, &word); }},
        {"texture || useDepthBuffer", [&] { GrDeviceSetRenderTarget(device, nullptr, false, nullptr); }},
        {"m_count", [&] { GrDevicePopFog(device); }},
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_ASSERTION(c.call(), c.text);
    }
    // Nothing was queued by a refused call.
    m_backend.Clear();
    EXPECT_TRUE(GrDeviceValidate(device));
    EXPECT_TRUE(m_backend.calls.empty());
}

TEST_F(GrDevFixture, NoDeviceIsFatal) {
    EXPECT_ASSERTION(GrDeviceGetMode(nullptr), "ptr");
    EXPECT_ASSERTION(GrDeviceSetViewport(nullptr, GrViewport{0, 0, 1, 1}), "ptr");
}

TEST_F(GrDevFixture, DeviceUpcallOnAStaleIdIsFatal) {
    EXPECT_ASSERTION_DEATH(GrDdiGetModeState(0xFFFFu), "ptr");
}

TEST_F(GrDevFixture, FlushInsideAFlushIsFatal) {
    // The back-end would reenter the queue it is walking: the process must end.
    EXPECT_ASSERTION_DEATH(
        {
            HGrDevice device  = CreateSettled();
            m_backend.script = [device](u32, const DdiCommand *) -> DdiResult {
                GrDeviceFlush(device);
                return DDI_OK;
            };
            GrDeviceClear(device, GR_CLEAR_COLOR, nullptr);
            GrDeviceFlush(device);
        },
        "m_queueFlushing == GR_QUEUES");
}

} // namespace GrDevTest
