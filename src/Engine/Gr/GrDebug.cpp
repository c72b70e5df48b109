// GrDebug: the objects of the device's debug modes and what they change in drawing.
#include "Engine/Gr/GrInt.h"

#include "Base/Rtl/Assert.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDevInt.h"

#include <atomic>

// LEAST STAND-IN: modes 2 to 5 are objects that hold their mode; only mode
// 2 changes anything yet (it makes every clear visible).
class CGrDebug {
public:
    explicit CGrDebug (u32 mode) : m_refCount(1), m_mode(mode) {}
    std::atomic<u32> m_refCount;
    u32              m_mode;
};

#define GR_DEBUG_CLEAR_COLOR 0x00000080

CGrDebug * GrDebugCreate (u32 debugMode) {
    ASSERT(debugMode < GR_DEBUGS);
    // Only mode 1 is the back-end's performance overlay; every other mode
    // switches it off.
    CGrDevice * device = GrDeviceGetDefault();
    if (device) {
        DdiCmdSetPerfHud * command =
            (DdiCmdSetPerfHud *)GrDeviceQueueAppend(device, GR_QUEUE_RESOURCE, 12);
        command->hdr.type = DDI_CMD_SET_PERF_HUD;
        command->on       = debugMode == 1 ? 1 : 0;
    }
    if (debugMode < 2)
        return nullptr;
    return new CGrDebug(debugMode);
}

void GrDebugRelease (CGrDebug * debug) {
    if (debug && --debug->m_refCount == 0)
        delete debug;
}

void GrDebugOnClear (CGrDebug * debug, u32 * clearFlags, u32 * color) {
    if (!debug || debug->m_mode != 2)
        return;
    *clearFlags |= GR_CLEAR_COLOR;
    *color = GR_DEBUG_CLEAR_COLOR;
}
