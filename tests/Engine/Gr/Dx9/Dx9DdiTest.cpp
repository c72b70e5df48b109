// Dx9DdiTest: the back-end entries' contract (thread, context table, walk, answers) and the device window they open.
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Compat.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "Engine/Gr/Dx9/Dx9ForTest.h"
#include "Engine/Gr/Dx9/Dx9Int.h"

#include "Base/Os/Win32/OsInstanceInt.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"
#include "Engine/Gr/Window/Win32/GrWindowForTest.h"
#include "Dx9TestBinding.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <string.h>
#include <vector>
#include <windows.h>

namespace Dx9DdiTest {

//============================================================================
// A fake core: the title and mode-metric upcalls the entry calls
//============================================================================
static char              s_title[64];
static std::vector<u32>  s_metricCalls;      // (device, mode, metric, value) per call

static const char * FakeTitle (u32) {
    return s_title;
}

static void FakeSetModeMetric (u32 deviceIndex, u32 mode, u32 metric, u32 value, bool) {
    s_metricCalls.insert(s_metricCalls.end(), { deviceIndex, mode, metric, value });
}

static GrUpcallTable MakeUpcalls () {
    GrUpcallTable table = {};
    table.entry[GR_UPCALL_GET_WINDOW_TITLE] = (GrUpcall)FakeTitle;
    table.entry[GR_UPCALL_SET_MODE_METRIC]  = (GrUpcall)FakeSetModeMetric;
    return table;
}
static const GrUpcallTable s_upcalls = MakeUpcalls();

// Records laid end to end, as a queue holds them.
class Queue {
public:
    template <class T>
    T & Add (u32 type, u32 bytes = sizeof(T)) {
        size_t at = m_bytes.size();
        m_bytes.resize(at + DdiRecordSize(bytes));
        DdiCommand * hdr = (DdiCommand *)&m_bytes[at];
        hdr->size        = DdiRecordSize(bytes);
        hdr->type        = type;
        return *(T *)hdr;
    }
    void AddPlain (u32 type) { Add<DdiCommand>(type); }
    DdiResult Send (DdiResult (*entry)(u32, u32, const void *), u32 device) const {
        return entry(device, (u32)m_bytes.size(), m_bytes.data());
    }

private:
    std::vector<u8>  m_bytes;
};

static DdiResult Create (u32 device, u32 adapter = 0) {
    Queue q;
    DdiCmdCreateDevice & cmd = q.Add<DdiCmdCreateDevice>(DDI_CMD_CREATE_DEVICE);
    cmd.adapter              = adapter;
    cmd.upcalls              = &s_upcalls;
    return q.Send(Dx9DdiEntry, device);
}

static DdiResult Destroy (u32 device) {
    Queue q;
    q.AddPlain(DDI_CMD_DESTROY_DEVICE);
    return q.Send(Dx9DdiEntry, device);
}

static HWND GetWindow (u32 device) {
    void * window = (void *)1;
    Queue q;
    q.Add<DdiCmdGetWindow>(DDI_CMD_GET_WINDOW).window = &window;
    EXPECT_EQ(DDI_OK, q.Send(Dx9DdiEntry, device));
    return (HWND)window;
}

static std::string TitleOf (HWND window) {
    char text[64] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

class Dx9Ddi : public ::testing::Test {
protected:
    void SetUp () override {
        // The tests count the binding's references from none.
        Dx9TestLetBindingGo();
        GrWindowSetHiddenForTest(true);
        strcpy(s_title, "Valdren Ascendant");
        s_metricCalls.clear();
    }
    void TearDown () override {
        for (u32 device = Dx9DdiGetSlotCountForTest(); device-- > 0;) {
            if (Dx9DdiHasContextForTest(device))
                Destroy(device);
        }
        // An adapter query drops the empty slots that calls without a device left.
        Queue q;
        q.Add<DdiCmdIdentifyAdapter>(DDI_CMD_IDENTIFY_ADAPTER).adapter = 99;
        q.Send(Dx9DdiEntry, 0);
        GrWindowSetHiddenForTest(false);
        GrWindowFailCreateForTest(false);
        // Nothing of one test may reach the next through the thread's queue.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
};

//============================================================================
// Device window
//============================================================================
// GrDdi.h rule 6: the title comes through the table the creation command carried.
TEST_F(Dx9Ddi, CreateOpensTheWindowTitledByTheUpcall) {
    ASSERT_EQ(DDI_OK, Create(0));
    HWND window = GetWindow(0);
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ("Valdren Ascendant", TitleOf(window));
    char className[64] = {};
    GetClassNameA(window, className, sizeof(className));
    EXPECT_STREQ("Orvane_Dx_Window_Class", className);
    // The single-instance rule's enumeration stops at it, and only for its title.
    EXPECT_FALSE(OsInstanceWndEnumProc(window, (LPARAM) "Valdren Ascendant"));
    EXPECT_TRUE(OsInstanceWndEnumProc(window, (LPARAM) "Another Title"));
    // The test seam keeps it invisible, but it is a top-level window of its own.
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(nullptr, GetParent(window));
}

TEST_F(Dx9Ddi, CreateStoresTheDesktopRefreshRateInEveryMode) {
    ASSERT_EQ(DDI_OK, Create(2));
    ASSERT_EQ(0u, s_metricCalls.size() % 4);
    for (u32 mode = 0; mode < GR_MODES; ++mode) {
        SCOPED_TRACE(mode);
        bool stored = false;
        for (size_t i = 0; i < s_metricCalls.size(); i += 4) {
            if (s_metricCalls[i + 1] != mode || s_metricCalls[i + 2] != (u32)GR_METRIC_DESKTOP_REFRESH)
                continue;
            EXPECT_EQ(2u, s_metricCalls[i]);
            EXPECT_GT(s_metricCalls[i + 3], 1u) << "a known rate";
            stored = true;
        }
        EXPECT_TRUE(stored);
    }
}

TEST_F(Dx9Ddi, UpdateRetitlesOnlyWithTheTitleFlag) {
    ASSERT_EQ(DDI_OK, Create(0));
    HWND window = GetWindow(0);
    strcpy(s_title, "Valdren Ascendant - Second");

    struct Case {
        u32         flags;
        const char * title;
    } cases[] = {
        { GR_UPDATE_ALL & ~(u32)GR_UPDATE_TITLE, "Valdren Ascendant" },
        { GR_UPDATE_TITLE, "Valdren Ascendant - Second" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.flags);
        Queue q;
        q.Add<DdiCmdUpdateDevice>(DDI_CMD_UPDATE_DEVICE).flags = c.flags;
        EXPECT_EQ(DDI_OK, q.Send(Dx9DdiEntry, 0));
        EXPECT_EQ(c.title, TitleOf(window));
    }
}

TEST_F(Dx9Ddi, DestroyClosesTheWindowWithoutQuitAndFreesTheOwner) {
    ASSERT_EQ(DDI_OK, Create(0));
    HWND window = GetWindow(0);
    unsigned live = GrWindowGetLiveCount();
    ASSERT_EQ(DDI_OK, Destroy(0));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(live - 1, GrWindowGetLiveCount());
    EXPECT_EQ(0u, Dx9DdiGetSlotCountForTest());
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(Dx9Ddi, AUserCloseEndsTheWindowPostsQuitAndTheDeviceForgetsIt) {
    ASSERT_EQ(DDI_OK, Create(0));
    HWND window = GetWindow(0);
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window)) << "the request alone leaves it open";
    // The game reads its input: the close is carried out.
    OsInputRecord record;
    while (OsInputTranslateMessage(&record)) {
    }
    EXPECT_FALSE(IsWindow(window));
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(nullptr, GetWindow(0)) << "the context stays, without a window";
    EXPECT_EQ(1u, Dx9DdiGetSlotCountForTest());
}

TEST_F(Dx9Ddi, AFailedCreateKeepsItsContextUntilTheDestroyReleasesIt) {
    struct Case {
        bool      failWindow;
        u32       adapter;
        DdiResult expected;
    } cases[] = {
        { true, 0, DDI_NO_DEVICE },     // the window cannot be made
        { false, 99, DDI_NO_DEVICE },   // no such adapter
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.adapter);
        GrWindowFailCreateForTest(c.failWindow);
        EXPECT_EQ(c.expected, Create(3, c.adapter));
        GrWindowFailCreateForTest(false);
        // The core destroys the device it could not create: that releases the binding's reference.
        EXPECT_EQ(4u, Dx9DdiGetSlotCountForTest());
        EXPECT_TRUE(Dx9DdiHasContextForTest(3));
        EXPECT_EQ(1u, Dx9BindGetRefCountForTest());
        EXPECT_EQ(DDI_OK, Destroy(3));
        EXPECT_EQ(0u, Dx9DdiGetSlotCountForTest());
        EXPECT_EQ(0u, Dx9BindGetRefCountForTest());
        EXPECT_FALSE(Dx9BindIsBoundForTest()) << "the last reference unbinds";
    }
}

TEST_F(Dx9Ddi, WindowNotificationsReachTheCallback) {
    struct Seen {
        std::vector<GrWindowEvent> events;
    } seen;
    GrWindowCallback callback = [](const GrWindowEvent & event, void * data) {
        ((Seen *)data)->events.push_back(event);
    };
    CGrWindow * window = GrWindowCreate("Valdren Ascendant", 0, callback, &seen);
    ASSERT_NE(nullptr, window);
    HWND hwnd = GrWindowGetHwnd(window);
    ASSERT_FALSE(seen.events.empty());
    EXPECT_EQ((u32)GR_WINDOW_EVENT_CREATE, seen.events[0].kind);
    EXPECT_EQ((intptr_t)window, seen.events[0].a);

    struct Case {
        UINT     message;
        WPARAM   wParam;
        LPARAM   lParam;
        int      kind;      // -1: no notification
        intptr_t a, b;
    } cases[] = {
        { WM_MOVE, 0, MAKELPARAM(-5, 7), GR_WINDOW_EVENT_MOVE, -5, 7 },
        { WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480), GR_WINDOW_EVENT_SIZE, 640, 480 },
        { WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0), -1, 0, 0 },
        { WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(800, 600), -1, 0, 0 },
        { WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768), GR_WINDOW_EVENT_DISPLAY_CHANGE, 0, 0 },
        { WM_SYSCOMMAND, SC_KEYMENU, VK_RETURN, GR_WINDOW_EVENT_FULL_SCREEN, 0, 0 },
        { WM_SYSCOMMAND, SC_KEYMENU, 'F', -1, 0, 0 },
        { WM_SYSCOMMAND, SC_MAXIMIZE, 0, GR_WINDOW_EVENT_FULL_SCREEN, 0, 0 },
        { WM_SYSCHAR, 0x1234, 0, GR_WINDOW_EVENT_SYSCHAR, 0x34, 0 },
        { WM_CHAR, '\t', 0, GR_WINDOW_EVENT_TAB, 0, 0 },
        { WM_CHAR, 'a', 0, -1, 0, 0 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.message << " " << c.wParam);
        seen.events.clear();
        SendMessageW(hwnd, c.message, c.wParam, c.lParam);
        if (c.kind < 0) {
            EXPECT_TRUE(seen.events.empty());
            continue;
        }
        ASSERT_EQ(1u, seen.events.size());
        EXPECT_EQ((u32)c.kind, seen.events[0].kind);
        EXPECT_EQ(c.a, seen.events[0].a);
        EXPECT_EQ(c.b, seen.events[0].b);
    }
    // The key menu never opens, and a close request from the keyboard menu
    // leaves the window to the device.
    EXPECT_TRUE(IsWindow(hwnd));

    seen.events.clear();
    GrWindowDestroy(window);
    ASSERT_EQ(1u, seen.events.size());
    EXPECT_EQ((u32)GR_WINDOW_EVENT_DESTROY, seen.events[0].kind);
    EXPECT_FALSE(IsWindow(hwnd));
}

//============================================================================
// Entry contract
//============================================================================
TEST_F(Dx9Ddi, ContextsLiveBySlotAndTrailingEmptySlotsGo) {
    ASSERT_EQ(DDI_OK, Create(0));
    ASSERT_EQ(DDI_OK, Create(3));
    EXPECT_EQ(4u, Dx9DdiGetSlotCountForTest());
    HWND first = GetWindow(0), fourth = GetWindow(3);
    EXPECT_NE(nullptr, first);
    EXPECT_NE(nullptr, fourth);
    EXPECT_NE(first, fourth);
    EXPECT_EQ(2u, Dx9BindGetRefCountForTest());

    // Device 1 was never made: its destroy leaves the table as it is.
    ASSERT_EQ(DDI_OK, Destroy(1));
    EXPECT_EQ(4u, Dx9DdiGetSlotCountForTest());
    EXPECT_FALSE(Dx9DdiHasContextForTest(1));

    ASSERT_EQ(DDI_OK, Destroy(3));
    EXPECT_EQ(1u, Dx9DdiGetSlotCountForTest()) << "slots 3, 2 and 1 go";
    EXPECT_EQ(first, GetWindow(0));
    EXPECT_TRUE(IsWindow(first));
    EXPECT_FALSE(IsWindow(fourth));
    EXPECT_EQ(1u, Dx9BindGetRefCountForTest());
}

// GrDdi.h rule 4.
TEST_F(Dx9Ddi, EachQueueAnswersItsLastRecord) {
    struct Case {
        const char *     name;
        std::vector<u32> types;
        u32              forcedType;    // records of this type answer forced
        DdiResult        forced;
        DdiResult        expected;
    } cases[] = {
        { "empty queue", {}, ~0u, 0, DDI_OK },
        { "a 9 mid-queue does not stop it", { DDI_CMD_SET_FOG, 19, DDI_CMD_GET_WINDOW }, ~0u, 0, DDI_OK },
        { "a last 9", { DDI_CMD_SET_FOG, 31 }, ~0u, 0, DDI_UNKNOWN_COMMAND },
        { "a last 2 is 0", { 19, DDI_CMD_CLEAR }, DDI_CMD_CLEAR, DDI_DEVICE_LOST, DDI_OK },
        { "a last 3 is 0", { 19, DDI_CMD_CLEAR }, DDI_CMD_CLEAR, DDI_DRIVER_FAILED, DDI_OK },
        { "a 2 before a 9", { DDI_CMD_CLEAR, 19 }, DDI_CMD_CLEAR, DDI_DEVICE_LOST, DDI_UNKNOWN_COMMAND },
        { "a last 1 stays", { DDI_CMD_CLEAR }, DDI_CMD_CLEAR, DDI_UPDATE_REFUSED, DDI_UPDATE_REFUSED },
        { "a shader outside a batch", { DDI_CMD_BATCH_SHADER }, ~0u, 0, DDI_UNKNOWN_COMMAND },
        { "ids past the table", { 35 }, ~0u, 0, DDI_UNKNOWN_COMMAND },
        { "frame commands", { DDI_CMD_SET_FOG, DDI_CMD_SET_HAZE, DDI_CMD_SET_VIEWPORT }, ~0u, 0, DDI_OK },
        { "destroyed objects", { DDI_CMD_DESTROY_OBJECT }, ~0u, 0, DDI_OK },
        { "a light", { DDI_CMD_SET_LIGHT }, ~0u, 0, DDI_OK },
        { "graph data without an overlay", { DDI_CMD_PERF_GRAPH_DATA }, ~0u, 0, DDI_OK },
        { "a shader without a device", { DDI_CMD_CREATE_SHADER }, ~0u, 0, DDI_NO_DEVICE },
        { "textures without a device are skipped", { DDI_CMD_TOUCH_TEXTURES }, ~0u, 0, DDI_OK },
        { "a texture rectangle", { DDI_CMD_UPDATE_TEXTURE }, ~0u, 0, DDI_OK },
    };
    ASSERT_EQ(DDI_OK, Create(0));
    HWND window = GetWindow(0);
    for (const Case & c : cases) {
        SCOPED_TRACE(c.name);
        void * seen = nullptr;
        Queue  q;
        for (u32 type : c.types) {
            DdiCmdSetLight & record = q.Add<DdiCmdSetLight>(type);   // the largest of these records
            if (type == DDI_CMD_GET_WINDOW)
                ((DdiCmdGetWindow &)record).window = &seen;
            if (type == DDI_CMD_DESTROY_OBJECT)
                ((DdiCmdDestroyObject &)record).kind = DDI_ID_TEXTURE;
        }
        Dx9DdiSetResultForTest(c.forcedType, c.forced);
        EXPECT_EQ(c.expected, q.Send(Dx9DdiEntry, 0));
        Dx9DdiSetResultForTest(~0u, 0);
        bool asksWindow = false;
        for (u32 type : c.types)
            asksWindow |= type == DDI_CMD_GET_WINDOW;
        if (asksWindow) {
            EXPECT_EQ((void *)window, seen) << "the records after the 9 ran";
        }
    }
}

TEST_F(Dx9Ddi, DestroyedObjectKindsAnswerZero) {
    ASSERT_EQ(DDI_OK, Create(0));
    for (u32 kind : { DDI_ID_GEOSET, DDI_ID_PERF_GRAPH, DDI_ID_SHADER, DDI_ID_TEXTURE }) {
        Queue q;
        q.Add<DdiCmdDestroyObject>(DDI_CMD_DESTROY_OBJECT).kind = kind;
        q.Add<DdiCmdDestroyObject>(DDI_CMD_DESTROY_OBJECT).kind = kind;
        EXPECT_EQ(DDI_OK, q.Send(Dx9DdiEntry, 0)) << kind;
    }
}

TEST_F(Dx9Ddi, ACursorNeedsAHardwareCursor) {
    ASSERT_EQ(DDI_OK, Create(0));
    DxContext * context = Dx9DdiGetContextForTest(0);
    ASSERT_NE(nullptr, context);
    struct Case {
        u32       capFlags;
        u32       textureId;
        DdiResult expected;
    } cases[] = {
        { DEVCAP_HAL, DDI_INVALID_ID, DDI_OK },
        { DEVCAP_HAL, 5, DDI_OK },
        { 0, 5, DDI_NOT_SUPPORTED },
        { 0, DDI_INVALID_ID, DDI_NOT_SUPPORTED },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.capFlags << " " << c.textureId);
        context->info.capFlags = c.capFlags;
        Queue cursor;
        cursor.Add<DdiCmdSetCursor>(DDI_CMD_SET_CURSOR).textureId = c.textureId;
        EXPECT_EQ(c.expected, cursor.Send(Dx9DdiEntry, 0));
    }
}

TEST_F(Dx9Ddi, ABatchIsSteppedOverByItsTotal) {
    ASSERT_EQ(DDI_OK, Create(0));
    DxContext * context = Dx9DdiGetContextForTest(0);
    ASSERT_NE(nullptr, context);
    // A batch of 16 + 64 bytes whose sub-commands would be fatal if walked
    // one by one, then an unknown command that must be the last answer. The
    // device is lost inside a scene, so the batch itself is skipped.
    context->devLost = context->inScene = 1;
    Queue q;
    DdiCmdDrawBatch & batch = q.Add<DdiCmdDrawBatch>(DDI_CMD_DRAW_BATCH);
    batch.total             = 16 + 64;
    for (int i = 0; i < 2; ++i) {
        q.Add<DdiCmdBatchShader>(DDI_CMD_BATCH_SHADER);
        q.Add<DdiCmdBatchMaterial>(DDI_CMD_BATCH_MATERIAL);
    }
    q.AddPlain(19);
    EXPECT_EQ(DDI_UNKNOWN_COMMAND, q.Send(Dx9DdiEntry, 0));
    context->devLost = context->inScene = 0;
}

TEST_F(Dx9Ddi, DrawsOutsideABatchAndUnknownObjectKindsEndTheProcess) {
    struct Case {
        u32          type;
        u32          kind;
        const char * text;
    } cases[] = {
        { DDI_CMD_BATCH_MATERIAL, 0, "Encountered draw command outside of draw batch" },
        { DDI_CMD_BATCH_DRAW_DYNAMIC, 0, "Encountered draw command outside of draw batch" },
        { DDI_CMD_BATCH_DRAW, 0, "Encountered draw command outside of draw batch" },
        { DDI_CMD_DESTROY_OBJECT, DDI_ID_MODEL, "No valid case for switch variable 'cmd.type'" },
        { DDI_CMD_DESTROY_OBJECT, DDI_ID_DEVICE, "No valid case for switch variable 'cmd.type'" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_ASSERTION_DEATH(
            {
                Create(0);
                Queue q;
                ((DdiCmdDestroyObject &)q.Add<DdiCmdBatchDraw>(c.type)).kind = c.kind;
                q.Send(Dx9DdiEntry, 0);
            },
            c.text);
    }
}

// GrDdi.h rule 5.
TEST_F(Dx9Ddi, ALostDeviceSkipsABatchInAnOpenScene) {
    ASSERT_EQ(DDI_OK, Create(0));
    DxContext * context = Dx9DdiGetContextForTest(0);
    ASSERT_NE(nullptr, context);
    struct Case {
        u32       devLost, resetPending, inScene;
        DdiResult expected;
    } cases[] = {
        { 1, 0, 1, DDI_OK },
        { 0, 1, 1, DDI_OK },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(testing::Message() << c.devLost << c.resetPending << c.inScene);
        context->devLost      = c.devLost;
        context->resetPending = c.resetPending;
        context->inScene      = c.inScene;
        // The batch covers sub-commands that would be fatal one by one; the record after it runs.
        void * seen = nullptr;
        Queue  q;
        q.Add<DdiCmdDrawBatch>(DDI_CMD_DRAW_BATCH).total = 16 + 56;
        q.Add<DdiCmdBatchDraw>(DDI_CMD_BATCH_DRAW);
        EXPECT_EQ(c.expected, q.Send(Dx9DdiEntry, 0));
        q.Add<DdiCmdGetWindow>(DDI_CMD_GET_WINDOW).window = &seen;
        EXPECT_EQ(DDI_OK, q.Send(Dx9DdiEntry, 0));
        EXPECT_EQ((void *)GetWindow(0), seen);
    }
    context->devLost = context->resetPending = context->inScene = 0;

    // Otherwise the batch runs, and this context has no device to run it on.
    struct Runs {
        u32 devLost, inScene;
    } runs[] = { { 1, 0 }, { 0, 1 } };
    for (const Runs & r : runs) {
        SCOPED_TRACE(testing::Message() << r.devLost << r.inScene);
        EXPECT_ASSERTION_DEATH(
            {
                DxContext * runContext = Dx9DdiGetContextForTest(0);
                runContext->devLost    = r.devLost;
                runContext->inScene    = r.inScene;
                Queue q;
                q.Add<DdiCmdDrawBatch>(DDI_CMD_DRAW_BATCH).total = 16 + 56;
                q.Add<DdiCmdBatchDraw>(DDI_CMD_BATCH_DRAW);
                q.Send(Dx9DdiEntry, 0);
            },
            "context->device");
    }
}

TEST_F(Dx9Ddi, DescriptionAndCapabilitiesOfTheDevice) {
    ASSERT_EQ(DDI_OK, Create(0));
    DxContext * context = Dx9DdiGetContextForTest(0);
    ASSERT_NE(nullptr, context);
    DxDeviceInfo adapter;
    ASSERT_TRUE(Dx9EnumGetDevice(0, &adapter));
    EXPECT_EQ(0, memcmp(&adapter, &context->info, sizeof(adapter))) << "the adapter's record, copied whole";
    EXPECT_EQ((u32)GR_MODE_WINDOWED, context->devMode) << "until the first update reads the core's";
    EXPECT_EQ(1u, context->frameNumber);

    struct Case {
        u32             compatFlags;
        const wchar_t * vendor;
        u32             chars;
        u32             flag;
        const wchar_t * text;
    } cases[] = {
        { 0, L"NVIDIA", 32, 1, L"NVIDIA" },
        { COMPAT_DESCRIPTION_ZERO, L"NVIDIA", 32, 0, L"NVIDIA" },
        { 0, L"NVIDIA", 4, 1, L"NVI" },
        { 0, L"", 32, 1, L"" },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.text);
        context->info.compatFlags = c.compatFlags;
        wcscpy(context->info.vendorName, c.vendor);
        u32     flag = 7;
        wchar_t text[32];
        wmemset(text, L'x', 32);
        Queue q;
        DdiCmdGetDeviceInfo & cmd = q.Add<DdiCmdGetDeviceInfo>(DDI_CMD_GET_DEVICE_INFO);
        cmd.flag                  = &flag;
        cmd.bytes                 = c.chars;
        cmd.buffer                = text;
        EXPECT_EQ(DDI_OK, q.Send(Dx9DdiEntry, 0));
        EXPECT_EQ(c.flag, flag);
        EXPECT_STREQ(c.text, text);
    }

    context->info.capFlags = DEVCAP_PS_1_1 | DEVCAP_VERTEX_SHADERS | DEVCAP_VS_1_1 | DEVCAP_D3D9;
    Queue q;
    q.Add<DdiCmdDisableCaps>(DDI_CMD_DISABLE_CAPS).caps = DEVCAP_VERTEX_SHADERS | DEVCAP_VS_1_1;
    EXPECT_EQ(DDI_OK, q.Send(Dx9DdiEntry, 0));
    EXPECT_EQ((u32)(DEVCAP_PS_1_1 | DEVCAP_D3D9), context->info.capFlags);
}

TEST_F(Dx9Ddi, TheFloatingPointPrecisionIsRestored) {
    // Double precision (0x200) before: the entry switches to single and back.
    ASSERT_EQ(DDI_OK, Create(0));
    unsigned before = FpuSetPrecision(0x200);
    Queue q;
    q.AddPlain(DDI_CMD_SET_HAZE);
    q.Send(Dx9DdiEntry, 0);
    EXPECT_EQ(0x200u, FpuGetPrecision());
    FpuSetPrecision(before);
}

// An adapter query, which leaves the back-end unowned again.
static DWORD WINAPI CallFromThread (void *) {
    Queue q;
    q.Add<DdiCmdIdentifyAdapter>(DDI_CMD_IDENTIFY_ADAPTER);
    return q.Send(Dx9DdiEntry, 0);
}

// GrDdi.h rule 2.
TEST_F(Dx9Ddi, ACallFromASecondThreadIsFatalUntilTheLastDeviceGoes) {
    EXPECT_ASSERTION_DEATH(
        {
            Create(0);
            HANDLE thread = CreateThread(nullptr, 0, CallFromThread, nullptr, 0, nullptr);
            WaitForSingleObject(thread, INFINITE);
        },
        "s_threadId == threadId");

    // Once the last device is gone another thread may take the back-end.
    ASSERT_EQ(DDI_OK, Create(0));
    ASSERT_EQ(DDI_OK, Destroy(0));
    HANDLE thread = CreateThread(nullptr, 0, CallFromThread, nullptr, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    DWORD answer = 99;
    GetExitCodeThread(thread, &answer);
    CloseHandle(thread);
    EXPECT_EQ((DWORD)DDI_OK, answer);
}

//============================================================================
// Null back-end
//============================================================================
TEST(Dx9DdiNull, AnswersSevenToEverythingAndReadsNothing) {
    u32 flags = 0x1234;
    struct Case {
        u32 device;
        u32 type;
    } cases[] = {
        { 0, DDI_CMD_IDENTIFY_ADAPTER }, { 0, DDI_CMD_CREATE_DEVICE }, { 5, DDI_CMD_CLEAR },
        { 0, DDI_CMD_BATCH_DRAW },       { 0, DDI_CMD_DESTROY_OBJECT }, { 0, 19 },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.type);
        Queue q;
        DdiCmdIdentifyAdapter & cmd = q.Add<DdiCmdIdentifyAdapter>(c.type);
        cmd.flags                   = &flags;
        ((DdiCmdDestroyObject &)cmd).kind = DDI_ID_MODEL;   // fatal if it were read
        EXPECT_EQ(DDI_NOT_SUPPORTED, q.Send(NullDdiEntry, c.device));
    }
    EXPECT_EQ(0x1234u, flags);
    // Neither records nor a size it could walk: it reads nothing at all.
    EXPECT_EQ(DDI_NOT_SUPPORTED, NullDdiEntry(7, 64, nullptr));
    // Any thread may call it.
    HANDLE thread = CreateThread(
        nullptr, 0, [](void *) -> DWORD { return NullDdiEntry(0, 0, nullptr); }, nullptr, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    DWORD answer = 0;
    GetExitCodeThread(thread, &answer);
    CloseHandle(thread);
    EXPECT_EQ((DWORD)DDI_NOT_SUPPORTED, answer);
}

//============================================================================
// OpenGL ES entry
//============================================================================
TEST(Dx9DdiGles, AnswersAsABackEndWithoutADevice) {
    struct Case {
        u32       type;
        DdiResult expected;
        bool      logged;
    } cases[] = {
        { DDI_CMD_COPY_BACK_BUFFER, DDI_UNKNOWN_COMMAND, true },
        { DDI_CMD_DISABLE_CAPS, DDI_UNKNOWN_COMMAND, true },
        { DDI_CMD_GET_DEVICE_INFO, DDI_UNKNOWN_COMMAND, true },
        { DDI_CMD_IME, DDI_UNKNOWN_COMMAND, true },
        { DDI_CMD_SET_PERF_HUD, DDI_OK, false },
        { DDI_CMD_PERF_GRAPH_DATA, DDI_OK, false },
        { DDI_CMD_GET_DISPLAY_MODE, DDI_NO_SUCH_MODE, false },
        { 19, DDI_UNKNOWN_COMMAND, true },
    };
    for (const Case & c : cases) {
        SCOPED_TRACE(c.type);
        LogQueue * log = LogQueueCreate(0);
        Queue      q;
        q.Add<DdiCmdGetDisplayMode>(c.type);
        EXPECT_EQ(c.expected, q.Send(GlDdiEntry, 0));

        wchar_t expected[64];
        swprintf(expected, 64, L"GlES DDI command not implemented: %u", c.type);
        unsigned        found = 0;
        int             severity;
        const wchar_t * line;
        while ((line = LogQueueRead(log, &severity)) != nullptr)
            found += wcsstr(line, expected) != nullptr;
        LogQueueDestroy(log);
        EXPECT_EQ(c.logged ? 1u : 0u, found);
    }
}

TEST(Dx9DdiGles, IdentifyWritesOnlyTheFlagsWord) {
    wchar_t desc[8] = L"stale";
    u32     flags = 0, data = 7;
    Queue   q;
    DdiCmdIdentifyAdapter & cmd = q.Add<DdiCmdIdentifyAdapter>(DDI_CMD_IDENTIFY_ADAPTER);
    cmd.descChars               = 8;
    cmd.desc                    = desc;
    cmd.flags                   = &flags;
    cmd.data                    = &data;
    EXPECT_EQ(DDI_OK, q.Send(GlDdiEntry, 0));
    EXPECT_EQ(0x07B3C1F1u, flags) << "the back-end's fixed flags";
    EXPECT_EQ(7u, data);
    EXPECT_STREQ(L"stale", desc);
}

// GrDdi.h rule 2.
TEST(Dx9DdiGles, ABatchIsSteppedOverAndASecondThreadIsFatal) {
    Queue q;
    q.Add<DdiCmdDrawBatch>(DDI_CMD_DRAW_BATCH).total = 16 + 16;
    // Inside the batch: walked on its own it would answer 0.
    q.Add<DdiCmdSetPerfHud>(DDI_CMD_SET_PERF_HUD);
    // No device was made: the batch answers 4, and the record inside it is not run on its own.
    EXPECT_EQ(DDI_NO_DEVICE, q.Send(GlDdiEntry, 0)) << "the batch's answer is the last";

    EXPECT_ASSERTION_DEATH(
        {
            HANDLE thread = CreateThread(
                nullptr, 0,
                [](void *) -> DWORD {
                    Queue clear;
                    clear.AddPlain(DDI_CMD_CLEAR);
                    return clear.Send(GlDdiEntry, 0);
                },
                nullptr, 0, nullptr);
            WaitForSingleObject(thread, INFINITE);
        },
        "s_threadId == threadId");
}

}  // namespace Dx9DdiTest
