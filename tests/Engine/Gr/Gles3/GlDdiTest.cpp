// GlDdiTest: the OpenGL ES 3 entry: answers of the commands it handles itself, the ones it does not, and the
// life of a device's context.
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlBind.h"
#include "Engine/Gr/Gles3/Gles3ForTest.h"

#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "GlTestStandIn.h"
#include "TestUtil.h"

#include <string.h>
#include <vector>

namespace GlDdiTestNs {

// A queue of records laid end to end, as the core sends them.
class GlDdiQueue {
public:
    template <class T>
    T & Add (u32 type) {
        size_t at = m_bytes.size();
        m_bytes.resize(at + sizeof(T));
        T * record        = (T *)&m_bytes[at];
        record->hdr.size = sizeof(T);
        record->hdr.type = type;
        m_offsets.push_back(at);
        return *record;
    }
    // Only the header: for commands whose fields this back-end never reads.
    void AddPlain (u32 type) { Add<DdiCmdCreateShader>(type); }
    template <class T>
    T & At (size_t index) { return *(T *)&m_bytes[m_offsets[index]]; }
    DdiResult Send (u32 deviceIndex = 0) { return GlDdiEntry(deviceIndex, (u32)m_bytes.size(), m_bytes.data()); }

private:
    std::vector<u8>     m_bytes;
    std::vector<size_t> m_offsets;
};

static DdiResult GlDdiSendOne (u32 type, u32 deviceIndex = 0) {
    GlDdiQueue q;
    q.AddPlain(type);
    return q.Send(deviceIndex);
}

static DdiResult GlDdiIdentify () {
    GlDdiQueue q;
    q.Add<DdiCmdIdentifyAdapter>(DDI_CMD_IDENTIFY_ADAPTER);
    return q.Send(0);
}

static DdiResult GlDdiCreate (u32 deviceIndex, u32 adapter) {
    GlDdiQueue q;
    q.Add<DdiCmdCreateDevice>(DDI_CMD_CREATE_DEVICE).adapter = adapter;
    return q.Send(deviceIndex);
}

class GlDdiTest : public ::testing::Test {
protected:
    void SetUp () override {
        GrWindowSetHiddenForTest(true);
        GlApiTestSetLibraries(nullptr, nullptr);
        // A display-mode query keeps its slot; an adapter query trims the table.
        GlDdiIdentify();
        ASSERT_EQ(GlDdiGetSlotCountForTest(), 0u);
    }
    void TearDown () override {
        for (u32 i = 0; i < 4; ++i) {
            if (GlDdiGetContextForTest(i))
                GlDdiSendOne(DDI_CMD_DESTROY_DEVICE, i);
        }
        GlApiTestSetLibraries(nullptr, nullptr);
        GrWindowSetHiddenForTest(false);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
};

TEST_F(GlDdiTest, IdentifyAnswersTheFixedFlagsWithoutTheLibraries) {
    GlApiTestSetLibraries(L"VdNoSuchEgl.dll", L"VdNoSuchGles.dll");
    wchar_t    desc[8] = L"stale";
    u32        flags = 0, memory = 7;
    GlDdiQueue q;
    DdiCmdIdentifyAdapter & cmd = q.Add<DdiCmdIdentifyAdapter>(DDI_CMD_IDENTIFY_ADAPTER);
    cmd.adapter                 = 3;
    cmd.descChars               = 8;
    cmd.desc                    = desc;
    cmd.flags                   = &flags;
    cmd.data                    = &memory;
    CTestLogCapture log;
    EXPECT_EQ(q.Send(5), DDI_OK);
    EXPECT_EQ(flags, 0x07B3C1F1u);
    EXPECT_EQ(memory, 7u) << "the video memory out-pointer is not written";
    EXPECT_STREQ(desc, L"stale");
    EXPECT_TRUE(log.Lines().empty()) << "nothing is loaded, so nothing fails";
    EXPECT_EQ(GlDdiGetSlotCountForTest(), 0u) << "the query leaves no slots behind";

    // A null flags pointer is allowed.
    q.At<DdiCmdIdentifyAdapter>(0).flags = nullptr;
    EXPECT_EQ(q.Send(0), DDI_OK);
}

TEST_F(GlDdiTest, DisplayModesAreNeverListed) {
    const u32 modes[] = { 0, 1, 40 };
    for (u32 mode : modes) {
        SCOPED_TRACE(mode);
        u32        width = 11, height = 12, bits = 13, rate = 14;
        GlDdiQueue q;
        DdiCmdGetDisplayMode & cmd = q.Add<DdiCmdGetDisplayMode>(DDI_CMD_GET_DISPLAY_MODE);
        cmd.index                  = mode;
        cmd.width                  = &width;
        cmd.height                 = &height;
        cmd.colorBits              = &bits;
        cmd.refreshRate            = &rate;
        EXPECT_EQ(q.Send(), DDI_NO_SUCH_MODE);
        EXPECT_EQ(width + height + bits + rate, 11u + 12u + 13u + 14u) << "out-pointers untouched";
    }
}

TEST_F(GlDdiTest, UnhandledCommandsAnswer9LogTheirIdAndTheQueueGoesOn) {
    const u32 unhandled[] = { 3, 6, 7, 11, 19, 25, 31, 99 };
    for (u32 type : unhandled) {
        SCOPED_TRACE(type);
        CTestLogCapture log;
        GlDdiQueue      q;
        q.AddPlain(type);
        EXPECT_EQ(q.Send(), DDI_UNKNOWN_COMMAND);

        wchar_t expected[64];
        swprintf(expected, 64, L"GlES DDI command not implemented: %u", type);
        std::vector<TestLogLine> lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].first, LOG_DEBUG);
        EXPECT_NE(lines[0].second.find(expected), std::wstring::npos);

        // Followed by a record that answers otherwise: the last record's answer is the queue's.
        u32 flags = 0;
        q.Add<DdiCmdIdentifyAdapter>(DDI_CMD_IDENTIFY_ADAPTER).flags = &flags;
        EXPECT_EQ(q.Send(), DDI_OK);
        EXPECT_EQ(flags, 0x07B3C1F1u);
    }
}

TEST_F(GlDdiTest, AdapterOtherThanZeroAnswers4AndKeepsTheContextUntilDestroyed) {
    ASSERT_EQ(GlDdiCreate(2, 1), DDI_NO_DEVICE);
    GlContext * context = GlDdiGetContextForTest(2);
    ASSERT_NE(context, nullptr) << "the core removes it with command 5";
    EXPECT_EQ(context->deviceIndex, 2u);
    EXPECT_EQ(context->devContext, nullptr);
    EXPECT_EQ(context->devWindow, nullptr);
    EXPECT_EQ(GlBindTestRefCount(), 1u);

    // No EGL context yet: shaders cannot be made, texture use does nothing.
    EXPECT_EQ(GlDdiSendOne(DDI_CMD_CREATE_SHADER, 2), DDI_NO_DEVICE);
    EXPECT_EQ(GlDdiSendOne(DDI_CMD_TOUCH_TEXTURES, 2), DDI_OK);

    EXPECT_EQ(GlDdiSendOne(DDI_CMD_DESTROY_DEVICE, 2), DDI_OK);
    EXPECT_EQ(GlDdiGetContextForTest(2), nullptr);
    EXPECT_EQ(GlDdiGetSlotCountForTest(), 0u) << "trailing empty slots go";
    EXPECT_EQ(GlBindTestRefCount(), 0u);
}

TEST_F(GlDdiTest, ShaderBeforeAnyContextAnswers4) {
    EXPECT_EQ(GlDdiSendOne(DDI_CMD_CREATE_SHADER, 1), DDI_NO_DEVICE);
    EXPECT_EQ(GlDdiSendOne(DDI_CMD_TOUCH_TEXTURES, 1), DDI_OK);
}

TEST_F(GlDdiTest, CreationWithoutTheLibrariesAnswers5AndTearsDownCleanly) {
    GlApiTestSetLibraries(L"VdNoSuchEgl.dll", nullptr);
    EXPECT_EQ(GlDdiCreate(0, 0), DDI_NO_LIBRARY);
    ASSERT_NE(GlDdiGetContextForTest(0), nullptr);
    EXPECT_EQ(GlBindTestRefCount(), 0u);
    EXPECT_EQ(GlDdiSendOne(DDI_CMD_DESTROY_DEVICE, 0), DDI_OK);
    EXPECT_EQ(GlDdiGetSlotCountForTest(), 0u);
}

TEST_F(GlDdiTest, PerfCommandsAndGraphReleaseChangeNothing) {
    ASSERT_EQ(GlDdiCreate(0, 0), DDI_OK);
    GlContext * context = GlDdiGetContextForTest(0);
    ASSERT_NE(context, nullptr);
    ASSERT_NE(context->devContext, nullptr);
    std::vector<u8> before((const u8 *)context, (const u8 *)context + sizeof(GlContext));

    CTestLogCapture log;
    GlDdiQueue      q;
    q.Add<DdiCmdSetPerfHud>(DDI_CMD_SET_PERF_HUD).on = 1;
    q.Add<DdiCmdPerfGraphData>(DDI_CMD_PERF_GRAPH_DATA).graphId = 5;
    DdiCmdDestroyObject & graph = q.Add<DdiCmdDestroyObject>(DDI_CMD_DESTROY_OBJECT);
    graph.kind                  = DDI_ID_PERF_GRAPH;
    graph.id                    = 5;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(q.Send(), DDI_OK);
    }
    EXPECT_EQ(memcmp(before.data(), context, sizeof(GlContext)), 0);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(GlDdiTest, BadRecordsAreFatal) {
    ASSERT_EQ(GlDdiCreate(0, 0), DDI_OK);
    const u32 draws[] = { DDI_CMD_BATCH_MATERIAL, DDI_CMD_BATCH_DRAW_DYNAMIC, DDI_CMD_BATCH_DRAW };
    for (u32 type : draws)
        EXPECT_ASSERTION(GlDdiSendOne(type), "Encountered draw command outside of draw batch");

    GlDdiQueue q;
    q.Add<DdiCmdDestroyObject>(DDI_CMD_DESTROY_OBJECT).kind = DDI_ID_MODEL;
    EXPECT_ASSERTION(q.Send(), "No valid case for switch variable 'cmd.type'");
}

// GrDdi.h rule 2.
TEST_F(GlDdiTest, AfterTheLastDeviceAnotherThreadMayCall) {
    ASSERT_EQ(GlDdiCreate(0, 0), DDI_OK);
    ASSERT_EQ(GlDdiSendOne(DDI_CMD_DESTROY_DEVICE, 0), DDI_OK);
    HANDLE thread = CreateThread(
        nullptr, 0, [](void *) -> DWORD { return GlDdiIdentify() + 100; }, nullptr, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    EXPECT_EQ(code, 100u + DDI_OK);
    // The other thread owned the back-end until its query trimmed the table.
    EXPECT_EQ(GlDdiIdentify(), DDI_OK);
}

} // namespace GlDdiTestNs
