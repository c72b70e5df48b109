// GrDdi: the device's command queues, their sending to the back-ends, and the walk every back-end makes of them.
#include "Engine/Gr/GrDdi.h"
#include "Base/Os/Win32/OsInput.h"

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrDevInt.h"
#include "Engine/Gr/GrForTest.h"
#include "Engine/Gr/GrInt.h"

static GrDdiEntryProc s_dispatchForTest;

// The entries by interface id; the null back-end is the core's own.
static GrDdiEntryProc  s_backends[GR_INTERFACE_NULL + 1] = {nullptr, nullptr, nullptr, NullDdiEntry};
static GrResetHookProc s_resetHook;

//============================================================================
// Queues
//============================================================================
DdiCommand * GrDdiQueueAppend (u32 deviceIndex, u32 queue, u32 bytes) {
    ASSERT_TEXT(queue < GR_QUEUES, "type < GR_QUEUES");
    return GrDeviceQueueAppend(GrDeviceFromIndex(deviceIndex), queue, bytes);
}

bool GrDeviceFlushQueues (CGrDevice * device) {
    ASSERT_TEXT(device->m_queueFlushing == GR_QUEUES, "m_queueFlushing == GR_QUEUES");

    u32 index = device->m_id;
    GrIdSendUsed(index);
    GrTextureFlushDirty();

    bool result = true;
    for (u32 queue = 0; queue < GR_QUEUES; ++queue) {
        device->m_queueFlushing = queue;
        TArray<u8> & array      = device->m_queues[queue].bytes;
        if (!array.Count())
            continue;
        DdiResult answer = GrDispatch(device->m_interfaceId, index, array.Count(), array.Data());
        // Keep the storage: the next frame fills it again.
        array.SetCount(0);
        result = answer == DDI_OK;
    }
    device->m_queueFlushing = GR_QUEUES;

    GrIdClearUsed(index);
    return result;
}

//============================================================================
// Back-ends
//============================================================================
GrDdiEntryProc GrDdiRegisterBackend (u32 interfaceId, GrDdiEntryProc entry) {
    ASSERT_TEXT(interfaceId == GR_INTERFACE_DX9 || interfaceId == GR_INTERFACE_GLES,
                "interfaceId == GR_INTERFACE_DX9 || interfaceId == GR_INTERFACE_GLES");
    GrDdiEntryProc previous = s_backends[interfaceId];
    s_backends[interfaceId] = entry;
    return previous;
}

DdiResult GrDispatch (u32 interfaceId, u32 deviceIndex, u32 bytes, const void * records) {
    switch (interfaceId) {
        case GR_INTERFACE_DX9:
        case GR_INTERFACE_GLES:
        case GR_INTERFACE_NULL:
            break;
        DEFAULT_FATAL(interfaceId);
    }
    if (s_dispatchForTest)
        return s_dispatchForTest(deviceIndex, bytes, records);
    GrDdiEntryProc entry = s_backends[interfaceId];
    // Not registered: the back-end is absent from this program, as one whose library is missing.
    if (!entry)
        return DDI_NO_LIBRARY;
    return entry(deviceIndex, bytes, records);
}

void GrSetDispatchForTest (GrDdiEntryProc entry) {
    s_dispatchForTest = entry;
}

DdiResult GrDdiWalk (u32 bytes, const void * records, GrDdiRunProc run, void * context) {
    // The back-ends compute in single precision, as the graphics interfaces set the unit.
    unsigned   precision = FpuSetPrecision(0);
    const u8 * cursor    = (const u8 *)records;
    const u8 * end    = cursor + bytes;
    DdiResult  result = DDI_OK;
    while (cursor < end) {
        const DdiCommand * command = (const DdiCommand *)cursor;
        result                     = run(context, command);
        // A batch's size word covers its header only; the sub-commands
        // after it are the batch's own, consumed by running it.
        u32 step = command->size;
        if (command->type == DDI_CMD_DRAW_BATCH)
            step = ((const DdiCmdDrawBatch *)command)->total;
        // A step that does not advance would walk the same record forever.
        ASSERT_TEXT(step >= sizeof(DdiCommand), "step >= sizeof(DdiCommand)");
        if (step >= (size_t)(end - cursor))
            break;
        cursor += step;
    }
    // A lost device or a failed driver is handled inside the back-end (it
    // resets later); the core keeps going.
    FpuSetPrecision(precision);
    if (result == DDI_DEVICE_LOST || result == DDI_DRIVER_FAILED)
        result = DDI_OK;
    return result;
}

DdiResult NullDdiEntry (u32, u32, const void *) {
    // The null back-end draws nothing and supports nothing, so the probe for the default back-end never
    // chooses it. It keeps no state and reads nothing: any thread may call it with any queue.
    return DDI_NOT_SUPPORTED;
}

//============================================================================
// Resets
//============================================================================
void GrDdiSetResetHook (GrResetHookProc hook) {
    s_resetHook = hook;
}

void GrDdiReportReset (u32 what, void * window) {
    ASSERT_TEXT(what == GR_RESET_NEEDED || what == GR_RESET_DONE, "what == GR_RESET_NEEDED || what == GR_RESET_DONE");
    if (s_resetHook)
        s_resetHook(what, window);
}
