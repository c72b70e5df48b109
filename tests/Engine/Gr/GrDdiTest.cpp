// GrDdiTest: the command queues, their order and their sending, the back-end walk, and every record's layout.
#include "Engine/Gr/GrDdi.h"

#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "GrTestBackend.h"
#include "TestUtil.h"

#include <functional>
#include <gtest/gtest.h>
#include <string.h>
#include <vector>

namespace GrDdiTest {

using GrTestBackend::Backend;
using GrTestBackend::Word;

class GrDdiFixture : public ::testing::Test {
protected:
    void SetUp () override {
        GrDeviceResetForTest();
        m_device = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
        ASSERT_NE(nullptr, m_device);
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
        ASSERT_TRUE(GrDeviceValidate(m_device));
        m_ptr   = GrDeviceLookup(m_device);
        m_index = m_ptr->m_id;
        m_backend.Clear();
    }
    void TearDown () override {
        m_backend.script = nullptr;
        if (m_device)
            HandleClose(m_device);
        GrDeviceResetForTest();
    }

    // A 16-byte record carrying a tag word, to follow it through the queues.
    void Tag (u32 queue, u32 tag) {
        DdiCommand * command = GrDdiQueueAppend(m_index, queue, 12);
        command->type        = DDI_CMD_CREATE_SHADER;
        ((DdiCmdCreateShader *)command)->shaderId = tag;
    }
    static bool HasTag (const GrTestBackend::Call & call, u32 tag) {
        for (const DdiCommand * command : call.Records())
            if (command->type == DDI_CMD_CREATE_SHADER && Word(command, 8) == tag)
                return true;
        return false;
    }

    Backend     m_backend;
    HGrDevice   m_device = nullptr;
    CGrDevice * m_ptr    = nullptr;
    u32         m_index  = 0;
};

//============================================================================
// Sending
//============================================================================
TEST_F(GrDdiFixture, EmptyFlushCallsNothingAndSucceeds) {
    EXPECT_TRUE(GrDeviceFlushQueues(m_ptr));
    EXPECT_TRUE(m_backend.calls.empty());
}

TEST_F(GrDdiFixture, QueuesGoOutDestructionsFirstEachInOneCall) {
    // Appended in the reverse of their sending order.
    Tag(GR_QUEUE_DRAW, 0x102);
    Tag(GR_QUEUE_RESOURCE, 0x101);
    Tag(GR_QUEUE_DESTROY, 0x100);
    Tag(GR_QUEUE_DRAW, 0x112);
    EXPECT_TRUE(GrDeviceFlushQueues(m_ptr));
    ASSERT_EQ(3u, m_backend.calls.size());
    for (u32 queue = 0; queue < 3; ++queue) {
        EXPECT_EQ(m_index, m_backend.calls[queue].deviceIndex);
        EXPECT_TRUE(HasTag(m_backend.calls[queue], 0x100 + queue)) << queue;
    }
    EXPECT_EQ(2u, m_backend.calls[2].Records().size());
    EXPECT_TRUE(HasTag(m_backend.calls[2], 0x112));
    // Sent queues are empty again.
    m_backend.Clear();
    EXPECT_TRUE(GrDeviceFlushQueues(m_ptr));
    EXPECT_TRUE(m_backend.calls.empty());
}

TEST_F(GrDdiFixture, AnObjectReleasedAfterDrawingIsDestroyedBeforeTheDraws) {
    // The back-end builds its copy of shader 5 while drawing and says so
    // through the upcall table, as a real one does.
    m_backend.script = [&](u32 index, const DdiCommand * command) -> DdiResult {
        if (command->type == DDI_CMD_CLEAR) {
            typedef void (*SetBit)(u32, u32, u32);
            ((SetBit)m_backend.upcalls->entry[GR_UPCALL_ID_SET_DEVICE_BIT])(index, DDI_ID_SHADER, 5);
        }
        return DDI_OK;
    };
    // Created within the fixture, so the table was handed over to this back-end.
    HGrDevice other = GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr);
    ASSERT_NE(nullptr, other);
    u32 otherIndex = GrDeviceLookup(other)->m_id;
    GrDeviceClear(other, GR_CLEAR_COLOR, nullptr);
    GrDeviceFlush(other);
    m_backend.Clear();

    // Drawing queued first, the release after it: the destruction still leads.
    GrDeviceClear(other, GR_CLEAR_DEPTH, nullptr);
    GrIdRelease(DDI_ID_SHADER, 5);
    GrDeviceFlush(other);
    ASSERT_EQ(2u, m_backend.calls.size());
    std::vector<const DdiCommand *> destroy = m_backend.calls[0].Records();
    ASSERT_EQ(1u, destroy.size());
    EXPECT_EQ(otherIndex, m_backend.calls[0].deviceIndex);
    EXPECT_EQ((u32)DDI_CMD_DESTROY_OBJECT, destroy[0]->type);
    EXPECT_EQ(16u, destroy[0]->size);
    EXPECT_EQ((u32)DDI_ID_SHADER, Word(destroy[0], 8));
    EXPECT_EQ(5u, Word(destroy[0], 12));
    EXPECT_TRUE(m_backend.calls[1].Has(DDI_CMD_CLEAR));
    // Only the device that built it hears of it.
    EXPECT_EQ(1u, m_backend.CountOf(DDI_CMD_DESTROY_OBJECT));
    m_backend.script = nullptr;
    HandleClose(other);
}

TEST_F(GrDdiFixture, TheLastQueueWithRecordsDecidesTheFlush) {
    struct Case {
        int       filled[3];    // 1: the queue holds a record
        DdiResult answer[3];    // what the back-end answers for that queue
        bool      expected;
    };
    const Case cases[] = {
        {{1, 1, 1}, {DDI_UNKNOWN_COMMAND, DDI_NOT_SUPPORTED, DDI_OK}, true},
        {{1, 1, 1}, {DDI_OK, DDI_OK, DDI_NOT_SUPPORTED}, false},
        {{1, 1, 0}, {DDI_OK, DDI_NOT_SUPPORTED, DDI_OK}, false},
        {{1, 0, 0}, {DDI_UPDATE_REFUSED, DDI_OK, DDI_OK}, false},
        {{1, 0, 1}, {DDI_UPDATE_REFUSED, DDI_OK, DDI_OK}, true},
        // A lost device or a failed driver is the back-end's to handle.
        {{0, 0, 1}, {DDI_OK, DDI_OK, DDI_DEVICE_LOST}, true},
        {{0, 0, 1}, {DDI_OK, DDI_OK, DDI_DRIVER_FAILED}, true},
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(&c - cases);
        for (u32 queue = 0; queue < 3; ++queue)
            if (c.filled[queue])
                Tag(queue, 0x200 + queue);
        m_backend.script = [&](u32, const DdiCommand * command) -> DdiResult {
            return c.answer[Word(command, 8) - 0x200];
        };
        EXPECT_EQ(c.expected, GrDeviceFlushQueues(m_ptr));
    }
}

TEST_F(GrDdiFixture, RecordsAppendedWhileAQueueIsSentMoveToTheNext) {
    struct Case {
        u32  sending;       // the queue being sent when the back-end appends
        u32  target;        // the queue it asks for
        u32  lands;         // the queue the record goes out with
        bool sameFlush;
    };
    const Case cases[] = {
        {0, 0, 1, true}, {1, 1, 2, true}, {2, 2, 0, false}, {0, 2, 2, true}, {2, 1, 1, false}, {1, 0, 0, false},
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(&c - cases);
        m_backend.Clear();
        bool appended    = false;
        m_backend.script = [&](u32 index, const DdiCommand * command) -> DdiResult {
            if (!appended && command->type == DDI_CMD_CREATE_SHADER && Word(command, 8) == 0x300 + c.sending) {
                appended                = true;
                DdiCommand * record     = GrDdiQueueAppend(index, c.target, sizeof(DdiCmdCreateShader));
                record->type            = DDI_CMD_CREATE_SHADER;
                ((DdiCmdCreateShader *)record)->shaderId = 0xB22;
            }
            return DDI_OK;
        };
        // Every queue holds a record, so that call k of a flush is queue k.
        for (u32 round = 0; round < 2; ++round) {
            for (u32 queue = 0; queue < 3; ++queue)
                Tag(queue, 0x300 + queue);
            EXPECT_TRUE(GrDeviceFlushQueues(m_ptr));
        }
        ASSERT_EQ(6u, m_backend.calls.size());
        u32 expectedCall = (c.sameFlush ? 0 : 3) + c.lands;
        for (u32 call = 0; call < 6; ++call)
            EXPECT_EQ(call == expectedCall, HasTag(m_backend.calls[call], 0xB22)) << call;
    }
}

TEST_F(GrDdiFixture, RecordSizesAreRoundedToEightBytes) {
    const u32 asked[]    = {8, 12, 16, 20, 28, 12 + 4 * 3, 12 + 4 * 4};
    const u32 expected[] = {8, 16, 16, 24, 32, 24, 32};
    for (u32 i = 0; i < sizeof(asked) / sizeof(asked[0]); ++i) {
        DdiCommand * command = GrDeviceQueueAppend(m_ptr, GR_QUEUE_DRAW, asked[i]);
        EXPECT_EQ(expected[i], command->size);
        EXPECT_EQ(0u, (uintptr_t)command % 8);
        command->type = DDI_CMD_CREATE_SHADER;
    }
    EXPECT_TRUE(GrDeviceFlushQueues(m_ptr));
    ASSERT_EQ(1u, m_backend.calls.size());
    EXPECT_EQ(8u + 16 + 16 + 24 + 32 + 24 + 32, m_backend.calls[0].bytes.size());
}

//============================================================================
// The back-end walk
//============================================================================
namespace {
struct WalkLog {
    std::vector<u32>       types;
    std::vector<DdiResult> answers;
};
DdiResult WalkRun (void * context, const DdiCommand * command) {
    WalkLog * log = (WalkLog *)context;
    u32       n   = (u32)log->types.size();
    log->types.push_back(command->type);
    return n < log->answers.size() ? log->answers[n] : (DdiResult)DDI_OK;
}
// Records laid out as a queue holds them.
struct WalkBytes {
    std::vector<u8> bytes;
    void Add (u32 type, u32 size, u32 word3 = 0) {
        size_t at = bytes.size();
        bytes.resize(at + size);
        u32 words[4] = {size, type, 0, word3};
        memcpy(bytes.data() + at, words, size < 16 ? size : 16);
    }
};
} // namespace

TEST(GrDdiWalkTest, ABatchIsSteppedOverByItsTotal) {
    WalkBytes records;
    records.Add(DDI_CMD_DRAW_BATCH, 16, 16 + 64);
    for (int i = 0; i < 4; ++i)
        records.Add(DDI_CMD_BATCH_MATERIAL, 16);
    records.Add(DDI_CMD_CLEAR, 16);
    WalkLog log;
    EXPECT_EQ(DDI_OK, GrDdiWalk((u32)records.bytes.size(), records.bytes.data(), WalkRun, &log));
    EXPECT_EQ((std::vector<u32>{DDI_CMD_DRAW_BATCH, DDI_CMD_CLEAR}), log.types);

    // A batch that reaches past the end ends the walk.
    WalkBytes last;
    last.Add(DDI_CMD_CLEAR, 16);
    last.Add(DDI_CMD_DRAW_BATCH, 16, 16 + 64);
    last.Add(DDI_CMD_BATCH_SHADER, 16);
    WalkLog lastLog;
    GrDdiWalk((u32)last.bytes.size(), last.bytes.data(), WalkRun, &lastLog);
    EXPECT_EQ((std::vector<u32>{DDI_CMD_CLEAR, DDI_CMD_DRAW_BATCH}), lastLog.types);
}

// GrDdi.h rule 4.
TEST(GrDdiWalkTest, TheLastCommandAnswersWithLossReportedAsSuccess) {
    struct Case {
        std::vector<DdiResult> answers;
        DdiResult              expected;
    };
    const Case cases[] = {
        {{DDI_UPDATE_REFUSED, DDI_OK}, DDI_OK},
        {{DDI_OK, DDI_UPDATE_REFUSED}, DDI_UPDATE_REFUSED},
        {{DDI_OK, DDI_DEVICE_LOST}, DDI_OK},
        {{DDI_OK, DDI_DRIVER_FAILED}, DDI_OK},
        {{DDI_NO_DEVICE, DDI_OUT_OF_VIDEO_MEMORY}, DDI_OUT_OF_VIDEO_MEMORY},
        {{DDI_OK, DDI_UNKNOWN_COMMAND}, DDI_UNKNOWN_COMMAND},
    };
    WalkBytes records;
    records.Add(DDI_CMD_UPDATE_DEVICE, 16);
    records.Add(DDI_CMD_CLEAR, 16);
    for (const Case & c : cases) {
        WalkLog log;
        log.answers = c.answers;
        EXPECT_EQ(c.expected, GrDdiWalk((u32)records.bytes.size(), records.bytes.data(), WalkRun, &log));
        EXPECT_EQ(2u, log.types.size());
    }
}

TEST(GrDdiWalkTest, TheNullBackEndSupportsNothing) {
    WalkBytes records;
    records.Add(DDI_CMD_DRAW_BATCH, 16, 16 + 16);
    records.Add(DDI_CMD_BATCH_SHADER, 16);
    records.Add(DDI_CMD_IDENTIFY_ADAPTER, 40);
    EXPECT_EQ(DDI_NOT_SUPPORTED, NullDdiEntry(1, (u32)records.bytes.size(), records.bytes.data()));
    EXPECT_EQ(DDI_NOT_SUPPORTED, GrDispatch(GR_INTERFACE_NULL, 0, (u32)records.bytes.size(), records.bytes.data()));
}

//============================================================================
// Registration (GrDdi.h rule 1): the core reaches a back-end only through the
// entry handed to it; without one the interface answers as absent, in the
// default choice too.
//============================================================================
TEST(GrDdiRegistrationTest, AnUnregisteredBackEndIsAbsentAndARegisteredOneGetsTheCommands) {
    Backend backend;
    // Through the registration, not the seam that replaces every back-end.
    GrSetDispatchForTest(nullptr);
    GrDeviceResetForTest();
    GrDdiEntryProc dx9  = GrDdiRegisterBackend(GR_INTERFACE_DX9, nullptr);
    GrDdiEntryProc gles = GrDdiRegisterBackend(GR_INTERFACE_GLES, nullptr);

    WalkBytes records;
    records.Add(DDI_CMD_CLEAR, 16);
    const u32 interfaces[] = {GR_INTERFACE_DX9, GR_INTERFACE_GLES};
    for (u32 interfaceId : interfaces) {
        u32 flags = 0x1;
        EXPECT_EQ(DDI_NO_LIBRARY, GrDispatch(interfaceId, 0, (u32)records.bytes.size(), records.bytes.data()));
        EXPECT_FALSE(GrGetAdapterInfo(interfaceId, 0, 0, nullptr, &flags, nullptr));
        EXPECT_EQ(0u, flags);
        EXPECT_EQ(nullptr, GrDeviceCreate(interfaceId, 0, nullptr));
    }
    EXPECT_TRUE(backend.calls.empty());

    // Registered as OpenGL ES 3, the only back-end present: the choice passes over the absent
    // Direct3D 9 and takes it, and its device's commands arrive there.
    EXPECT_EQ(nullptr, GrDdiRegisterBackend(GR_INTERFACE_GLES, Backend::Entry));
    EXPECT_EQ((u32)GR_INTERFACE_GLES, GrChooseInterface());
    ASSERT_EQ(1u, backend.CountOf(DDI_CMD_IDENTIFY_ADAPTER)) << "null and Direct3D 9 answered without it";
    HGrDevice device = GrDeviceCreate(0, 0, nullptr);
    ASSERT_NE(nullptr, device);
    EXPECT_EQ((u32)GR_INTERFACE_GLES, GrDeviceGetInterface(device));
    EXPECT_EQ(1u, backend.CountOf(DDI_CMD_CREATE_DEVICE));
    HandleClose(device);
    EXPECT_EQ(1u, backend.CountOf(DDI_CMD_DESTROY_DEVICE));

    // Taken back, it hears nothing more.
    EXPECT_EQ((GrDdiEntryProc)Backend::Entry, GrDdiRegisterBackend(GR_INTERFACE_GLES, nullptr));
    backend.Clear();
    EXPECT_EQ(DDI_NO_LIBRARY, GrDispatch(GR_INTERFACE_GLES, 0, (u32)records.bytes.size(), records.bytes.data()));
    EXPECT_TRUE(backend.calls.empty());

    GrDdiRegisterBackend(GR_INTERFACE_DX9, dx9);
    GrDdiRegisterBackend(GR_INTERFACE_GLES, gles);
    GrDeviceResetForTest();
}

//============================================================================
// Every record's layout as the core writes it: sizes grow to multiples of
// 8 with pointers on 8-byte offsets; the fields keep their order.
//============================================================================
namespace {
enum LayoutKind { LAYOUT_WORD, LAYOUT_FLOAT, LAYOUT_POINTER, LAYOUT_NON_NULL };
struct LayoutField {
    u32        offset;
    LayoutKind kind;
    u64        value;   // a float's bits for LAYOUT_FLOAT
};
u64 LayoutFloat (float value) {
    u32 bits;
    memcpy(&bits, &value, 4);
    return bits;
}
u32  s_layoutWindowWord;
u32  s_layoutModeWords[4];
const float s_layoutPlanes[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
u8   s_layoutPixels[16];
} // namespace

TEST_F(GrDdiFixture, EveryRecordKeepsItsLayout) {
    const u32 color = 0xFF123456;
    struct Case {
        const char *                     name;
        u32                              type;
        u32                              size;
        std::function<void(HGrDevice)>   write;
        std::vector<LayoutField>         fields;
    };
    u32       * mode = s_layoutModeWords;
    const Case cases[] = {
        {"clear", DDI_CMD_CLEAR, 16, [&](HGrDevice d) { GrDeviceClear(d, 5, &color); },
         {{8, LAYOUT_WORD, 5}, {12, LAYOUT_WORD, color}}},
        {"clip planes", DDI_CMD_SET_CLIP_PLANES, 16 + 32, [](HGrDevice d) { GrDeviceSetClipPlanes(d, 2, s_layoutPlanes); },
         {{8, LAYOUT_WORD, 0}, {12, LAYOUT_WORD, 2}, {16, LAYOUT_FLOAT, LayoutFloat(1)},
          {44, LAYOUT_FLOAT, LayoutFloat(8)}}},
        {"cursor", DDI_CMD_SET_CURSOR, 24,
         [](HGrDevice d) {
             const Coord2u hot = {3, 4};
             GrDeviceSetCursor(d, nullptr, &hot);
         },
         {{8, LAYOUT_WORD, DDI_INVALID_ID}, {12, LAYOUT_WORD, 3}, {16, LAYOUT_WORD, 4}}},
        {"disable caps", DDI_CMD_DISABLE_CAPS, 16, [](HGrDevice d) { GrDeviceDisableCaps(d, 0x3008000); },
         {{8, LAYOUT_WORD, 0x3008000}}},
        {"get window", DDI_CMD_GET_WINDOW, 16, [](HGrDevice d) { GrDeviceGetWindow(d); },
         {{8, LAYOUT_NON_NULL, 0}}},
        {"fog", DDI_CMD_SET_FOG, 24, [&](HGrDevice d) { GrDeviceSetFog(d, &color, 2.5f, 9.5f); },
         {{8, LAYOUT_WORD, color}, {12, LAYOUT_FLOAT, LayoutFloat(2.5f)}, {16, LAYOUT_FLOAT, LayoutFloat(9.5f)},
          {20, LAYOUT_WORD, 0}}},
        {"haze", DDI_CMD_SET_HAZE, 24, [](HGrDevice d) { GrDeviceSetHaze(d, 1.5f, 7.5f); },
         {{8, LAYOUT_FLOAT, LayoutFloat(1.5f)}, {12, LAYOUT_FLOAT, LayoutFloat(7.5f)}, {16, LAYOUT_WORD, 0}}},
        {"ime", DDI_CMD_IME, 24, [](HGrDevice d) { GrDeviceImeCommand(d, 6, 1, 2); },
         {{8, LAYOUT_WORD, 6}, {12, LAYOUT_WORD, 1}, {16, LAYOUT_WORD, 2}}},
        {"create device", DDI_CMD_CREATE_DEVICE, 24,
         [](HGrDevice) { HandleClose(GrDeviceCreate(GR_INTERFACE_NULL, 3, nullptr)); },
         {{8, LAYOUT_WORD, 3}, {16, LAYOUT_POINTER, (uintptr_t)GrGetUpcallTable()}}},
        {"destroy device", DDI_CMD_DESTROY_DEVICE, 8,
         [](HGrDevice) { HandleClose(GrDeviceCreate(GR_INTERFACE_NULL, 0, nullptr)); }, {}},
        {"performance overlay", DDI_CMD_SET_PERF_HUD, 16, [](HGrDevice d) { GrDeviceSetDebugMode(d, 1); },
         {{8, LAYOUT_WORD, 1}}},
        {"present", DDI_CMD_PRESENT, 16, [](HGrDevice d) { GrDeviceEndFrame(d); }, {{8, LAYOUT_WORD, 0}}},
        {"read frame", DDI_CMD_READ_FRAME, 40,
         [](HGrDevice d) {
             const Coord2u dims = {2, 2};
             GrDeviceReadPixels(d, GR_FORMAT_ARGB8888, &dims, s_layoutPixels);
         },
         {{8, LAYOUT_NON_NULL, 0}, {16, LAYOUT_WORD, GR_FORMAT_ARGB8888}, {20, LAYOUT_WORD, 2}, {24, LAYOUT_WORD, 2},
          {32, LAYOUT_POINTER, (uintptr_t)s_layoutPixels}}},
        {"update", DDI_CMD_UPDATE_DEVICE, 16,
         [](HGrDevice d) {
             GrDeviceSetTitle(d, L"Layout");
             GrDeviceValidate(d);
         },
         {{8, LAYOUT_WORD, 0x10000}}},
        {"render target", DDI_CMD_SET_RENDER_TARGET, 24,
         [](HGrDevice d) { GrDeviceSetRenderTarget(d, nullptr, true, nullptr); },
         {{8, LAYOUT_WORD, DDI_INVALID_ID}, {12, LAYOUT_WORD, DDI_INVALID_ID}, {16, LAYOUT_WORD, 1}}},
        {"viewport", DDI_CMD_SET_VIEWPORT, 32, [](HGrDevice d) { GrDeviceSetViewport(d, GrViewport{0.25f, 0, 0.75f, 1}); },
         {{8, LAYOUT_FLOAT, LayoutFloat(0.25f)}, {12, LAYOUT_FLOAT, LayoutFloat(0)},
          {16, LAYOUT_FLOAT, LayoutFloat(0.75f)}, {20, LAYOUT_FLOAT, LayoutFloat(1)}, {24, LAYOUT_WORD, 0}}},
        {"identify adapter", DDI_CMD_IDENTIFY_ADAPTER, 40,
         [](HGrDevice) {
             static wchar_t desc[8];
             GrGetAdapterInfo(GR_INTERFACE_NULL, 2, 8, desc, &s_layoutWindowWord, nullptr);
         },
         {{8, LAYOUT_WORD, 2}, {12, LAYOUT_WORD, 8}, {16, LAYOUT_NON_NULL, 0},
          {24, LAYOUT_POINTER, (uintptr_t)&s_layoutWindowWord}, {32, LAYOUT_POINTER, 0}}},
        {"display mode", DDI_CMD_GET_DISPLAY_MODE, 48,
         [mode](HGrDevice) { GrGetDisplayMode(GR_INTERFACE_NULL, 1, 5, &mode[0], &mode[1], &mode[2], &mode[3]); },
         {{8, LAYOUT_WORD, 1}, {12, LAYOUT_WORD, 5}, {16, LAYOUT_POINTER, (uintptr_t)&mode[0]},
          {24, LAYOUT_POINTER, (uintptr_t)&mode[1]}, {32, LAYOUT_POINTER, (uintptr_t)&mode[2]},
          {40, LAYOUT_POINTER, (uintptr_t)&mode[3]}}},
        {"create surface", DDI_CMD_CREATE_SURFACE, 8, [](HGrDevice d) { GrDeviceRecreateSurface(d); }, {}},
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        m_backend.Clear();
        c.write(m_device);
        GrDeviceFlushQueues(m_ptr);
        // Whatever was sent lies without gaps, each record on 8 bytes.
        for (const GrTestBackend::Call & call : m_backend.calls) {
            size_t at = 0;
            for (const DdiCommand * command : call.Records()) {
                EXPECT_EQ(0u, command->size % 8) << command->type;
                EXPECT_EQ(at, (size_t)((const u8 *)command - call.bytes.data()));
                at += command->size;
            }
            EXPECT_EQ(call.bytes.size(), at);
        }
        const DdiCommand * record = m_backend.Last(c.type);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(c.size, record->size);
        for (const LayoutField & field : c.fields) {
            SCOPED_TRACE(field.offset);
            switch (field.kind) {
                case LAYOUT_WORD:
                case LAYOUT_FLOAT:
                    EXPECT_EQ((u32)field.value, Word(record, field.offset));
                    break;
                case LAYOUT_POINTER:
                    EXPECT_EQ((uintptr_t)field.value, GrTestBackend::Pointer(record, field.offset));
                    break;
                case LAYOUT_NON_NULL:
                    EXPECT_NE(0u, GrTestBackend::Pointer(record, field.offset));
                    break;
            }
        }
        // Leave no frame open for the next case.
        if (m_ptr->InFrame())
            GrDeviceEndFrame(m_device);
        GrDeviceSetDebugMode(m_device, 0);
        GrDeviceValidate(m_device);
    }
}

} // namespace GrDdiTest
