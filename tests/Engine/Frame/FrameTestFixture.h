// FrameTestFixture: the frame system started on a driven event context with a recorded device, and scripted classes.
#pragma once

#include "Engine/Event/EventTestDrive.h"
#include "Engine/Frame/FrameInt.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrTestBackend.h"
#include "TestUtil.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

//============================================================================
// Scripted classes: FrameScriptProc<N> is class N; what it hears goes to one
// log, and a test may give it an answer per message.
//============================================================================
#define FRAME_SCRIPT_CLASSES 6

typedef std::function<i32(const FrameMsgHdr * hdr, void * data, void * result)> FrameScriptFn;

struct FrameScriptWorld {
    std::vector<std::string>       log;
    std::map<FrameId, std::string> names;
    std::string                    creating = "new";    // the name of a frame whose id is not known yet
    FrameScriptFn                  on[FRAME_SCRIPT_CLASSES];
    FrameProc                      base[FRAME_SCRIPT_CLASSES];    // named at message 4
    bool                           quiet[FRAME_SCRIPT_CLASSES];   // logs nothing
};

inline FrameScriptWorld & FrameScripts () {
    static FrameScriptWorld s_world;
    return s_world;
}

inline std::string FrameScriptName (FrameId id) {
    auto it = FrameScripts().names.find(id);
    if (it != FrameScripts().names.end())
        return it->second;
    return id ? FrameScripts().creating : "0";
}

// "frame:msg", "frame:msg/notify" for 49 and 50, "Pn:msg" for 5 and 6, with ".Pn" after the frame for a class other than 0.
template <int N>
i32 FrameScriptProc (const FrameMsgHdr * hdr, void * data, void * result) {
    FrameScriptWorld & world = FrameScripts();
    if (!world.quiet[N]) {
        std::string entry;
        if (hdr->msgId == FRAME_MSG_CLASS_INIT || hdr->msgId == FRAME_MSG_CLASS_TERM)
            entry = "P" + std::to_string(N) + ":" + std::to_string(hdr->msgId) + (hdr->frameId ? "!" : "");
        else {
            entry = FrameScriptName(hdr->frameId) + (N ? ".P" + std::to_string(N) : "") + ":" +
                    std::to_string(hdr->msgId);
            if (hdr->msgId == FRAME_MSG_NOTIFY || hdr->msgId == FRAME_MSG_NOTIFY_SELF)
                entry += "/" + std::to_string(((const FrameNotifyRecord *)data)->notifyId);
            if (hdr->msgId == FRAME_MSG_ACTIVATE)
                entry += "(" + std::to_string((uintptr_t)data) + ")";
        }
        world.log.push_back(entry);
    }
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE && world.base[N])
        ((FrameClassCreate *)data)->baseProc = world.base[N];
    if (world.on[N])
        return world.on[N](hdr, data, result);
    return FrameCallNext(hdr, data, result);
}

static const FrameProc s_frameScriptProcs[FRAME_SCRIPT_CLASSES] = {
    FrameScriptProc<0>, FrameScriptProc<1>, FrameScriptProc<2>,
    FrameScriptProc<3>, FrameScriptProc<4>, FrameScriptProc<5>,
};

//============================================================================
// The fixture
//============================================================================
class FrameSystemTest : public ::testing::Test {
protected:
    static u64 Clock () { return 1000000000ull; }

    void SetUp () override {
        FrameScripts() = FrameScriptWorld();
        GrDeviceResetForTest();
        GrDeviceSetClockForTest(Clock);
        drive.Start([this] {
            // Every test starts from the process's first state: no fonts,
            // styles or scale left by an earlier test change the metrics.
            FrameFontResetForTest();
            FrameTextResetForTest();
            FrameMetricsReset();
            m_device = GrDeviceCreate(DeviceInterface(), 0, nullptr);
            ASSERT_NE(m_device, nullptr);
            FrameInitialize(m_device);
        });
        FrameScripts().names[1] = "root";
    }

    void TearDown () override {
        // Every test ends with the frames it made gone.
        In([] { FrameShutdown(); });
        if (drive.Alive())
            drive.Quit();
        else
            drive.Finish();
        if (m_device) {
            // Graphics objects end on an interactive property context, whose clock must run.
            PropContext * prev    = PropContextGet();
            PropContext * context = PropContextCreate(PROP_FLAG_INTERACTIVE);
            PropContextSet(context);
            TimeContextSet(Clock(), 1000);
            HandleClose(m_device);
            PropContextSet(prev);
            PropContextDestroy(context);
        }
        GrDeviceSetClockForTest(nullptr);
        GrDeviceResetForTest();
        FrameScripts() = FrameScriptWorld();
    }

    // The recording back-end stands behind the null interface.
    virtual u32 DeviceInterface () { return GR_INTERFACE_NULL; }

    // Runs fn inside a turn of the driven context, where the frame system lives.
    void In (std::function<void()> fn) {
        if (drive.Alive())
            drive.InTurn(std::move(fn));
    }

    // A frame of class N under the parent, named in the log.
    static FrameId Make (const char * name, FrameId parent = 0, int cls = 0, u32 style = 0, i32 code = 0,
                         const wchar_t * frameName = nullptr) {
        FrameScripts().creating = name;
        FrameId id = FrameCreate(parent, style, code, cls < 0 ? nullptr : s_frameScriptProcs[cls], nullptr, frameName);
        FrameScripts().names[id] = name;
        FrameScripts().creating  = "new";
        return id;
    }

    static std::string Log () {
        std::string out;
        for (const std::string & entry : FrameScripts().log)
            out += (out.empty() ? "" : " ") + entry;
        return out;
    }
    static std::string TakeLog () {
        std::string out = Log();
        FrameScripts().log.clear();
        return out;
    }

    CEventDrive            drive;
    GrTestBackend::Backend m_backend;
    HGrDevice              m_device = nullptr;
};

// The fixture with the event engine keeping the window's state, so that the
// frame system reads the display size and DPI pair the test delivers.
class FrameWindowTest : public FrameSystemTest {
protected:
    void SetUp () override {
        EventInputResetForTest();
        FrameSystemTest::SetUp();
        EventSetInputKeep(EventInputKeep);
        // As the interface shell does: the picture ends after the render pass.
        In([this] {
            EventSetHandler(EVENT_TIMERS_RAN, EndPicture, -1);
            FirstTurn();
        });
    }
    // Runs in the first turn after the start, before its update pass.
    virtual void FirstTurn () {}
    void TearDown () override {
        FrameSystemTest::TearDown();
        EventInputResetForTest();
    }

    static void EndPicture (const EventInfo *, const void *) { GrDeviceEndFrame(nullptr); }

    // Queues a two-word window event (39 display size, 10 DPI pair) and runs a turn of ms.
    void Deliver (unsigned id, i32 first, i32 second, u32 ms = 16) {
        i32 words[2] = {first, second};
        ASSERT_TRUE(EventQueueAppend(drive.context, id, words, sizeof(words)));
        drive.Turn(ms);
    }
};
