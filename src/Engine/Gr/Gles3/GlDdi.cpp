// GlDdi: the OpenGL ES 3 back-end's entry: the one-thread rule, the context table and the walk over a queue.
// LEAST STAND-IN: no OpenGL ES device yet, so no context is ever made; commands answer as a back-end without a
// device would, and the rest answer 9.
#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDdiEntry.h"

#include <windows.h>

struct GlContext;

// Adapter flag: the adapter cannot be driven by this back-end.
#define GL_ADAPTER_UNUSABLE 0x80000u

static TGrDdiContexts<GlContext> s_contexts;

static DdiResult Dispatch (void *, const DdiCommand * record) {
    switch (record->type) {
        case DDI_CMD_COPY_BACK_BUFFER:
        case DDI_CMD_DISABLE_CAPS:
        case DDI_CMD_GET_DEVICE_INFO:
        case DDI_CMD_IME:
            LogPrint(LOG_ERROR, "GlES DDI command not implemented: %d", (int)record->type);
            return DDI_UNKNOWN_COMMAND;

        case DDI_CMD_SET_PERF_HUD:
        case DDI_CMD_PERF_GRAPH_DATA:
            // This back-end draws no performance overlay.
            return DDI_OK;

        case DDI_CMD_IDENTIFY_ADAPTER: {
            const DdiCmdIdentifyAdapter * cmd = (const DdiCmdIdentifyAdapter *)record;
            if (cmd->flags)
                *cmd->flags = GL_ADAPTER_UNUSABLE;
            s_contexts.Trim();
            return DDI_OK;
        }

        case DDI_CMD_GET_DISPLAY_MODE:
            return DDI_NO_SUCH_MODE;

        case DDI_CMD_DESTROY_DEVICE:
            s_contexts.Trim();
            return DDI_UNKNOWN_COMMAND;

        default:
            return DDI_UNKNOWN_COMMAND;
    }
}

DdiResult GlDdiEntry (u32 deviceIndex, u32 bytes, const void * records) {
    s_contexts.Enter(GetCurrentThreadId(), deviceIndex);
    return GrDdiWalk(bytes, records, Dispatch, nullptr);
}
