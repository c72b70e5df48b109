// Dx9Ddi: the Direct3D 9 back-end's entry: the one-thread rule, the context table and the dispatch of each record.
#include "Engine/Gr/Dx9/Dx9Ddi.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Compat.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/Dx9/Dx9DevInt.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/Dx9/Dx9PerfHud.h"
#include "Engine/Gr/Dx9/Dx9ForTest.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"
#include "Engine/Gr/GrDdiEntry.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"

#include <windows.h>

static TGrDdiContexts<DxContext> s_contexts;

// Test seam: records of one type answer a set result without running.
static u32       s_forcedTypeForTest = ~0u;
static DdiResult s_forcedResultForTest;

//============================================================================
// Creating and destroying a device's context
//============================================================================
static DdiResult CreateDevice (u32 deviceIndex, const DdiCmdCreateDevice & cmd) {
    // The context stays in its slot whatever follows: the core answers a failed creation with command 5,
    // which releases what was taken here.
    DxContext * context   = new DxContext();
    context->deviceIndex  = deviceIndex;
    context->upcalls      = cmd.upcalls;
    context->frameNumber  = 1;
    s_contexts.Set(deviceIndex, context);

    DdiResult result = Dx9DevCreate(context, cmd);
    if (result != DDI_OK)
        return result;

    // Pacing of the shell's frames needs the display's rate before the first device update reads it.
    u32 refresh = Dx9DevDesktopRefresh();
    for (u32 mode = 0; mode < GR_MODES; ++mode)
        Dx9DevUpcall::SetMetric(context, mode, GR_METRIC_DESKTOP_REFRESH, refresh, false);
    return DDI_OK;
}

// Drops trailing empty slots; with the last context goes the owning thread, so that a later device may be
// driven from another thread.
static void TrimContexts () {
    s_contexts.Trim();
}

static DdiResult DestroyDevice (u32 deviceIndex) {
    if (DxContext * context = s_contexts.Get(deviceIndex)) {
        Dx9DevDestroy(context);
        delete context;
        s_contexts.Set(deviceIndex, nullptr);
    }
    TrimContexts();
    return DDI_OK;
}

//============================================================================
// Commands of the context alone
//============================================================================
static DdiResult DestroyObject (DxContext * context, const DdiCmdDestroyObject & record) {
    const struct {
        u32 type;
        u32 id;
    } cmd = { record.kind, record.id };
    switch (cmd.type) {
        case DDI_ID_GEOSET:
            Dx9BufferReleaseGeoset(context, cmd.id);
            break;
        case DDI_ID_PERF_GRAPH:
            Dx9PerfHudDestroyGraph(context, cmd.id);
            break;
        case DDI_ID_SHADER:
            Dx9ShaderDestroy(context, cmd.id);
            break;
        case DDI_ID_TEXTURE:
            Dx9TexDestroy(context, cmd.id);
            break;
        DEFAULT_FATAL(cmd.type);
    }
    return DDI_OK;
}

//============================================================================
// Dispatch
//============================================================================
DdiResult Dx9DdiDispatch (u32 deviceIndex, DxContext * context, const DdiCommand * record, u32 * consumed) {
    *consumed = record->size;
    if (record->type == s_forcedTypeForTest)
        return s_forcedResultForTest;
    switch (record->type) {
        case DDI_CMD_CLEAR:
            return Dx9DevClear(context, *(const DdiCmdClear *)record);
        case DDI_CMD_SET_CLIP_PLANES:
            return Dx9DevSetClipPlanes(context, *(const DdiCmdSetClipPlanes *)record);
        case DDI_CMD_DESTROY_WINDOW:
            return Dx9DevDestroyWindow(context);
        case DDI_CMD_COPY_BACK_BUFFER:
            return Dx9DevCopyBackBuffer(context, *(const DdiCmdCopyBackBuffer *)record);
        case DDI_CMD_SET_CURSOR:
            return Dx9DevSetCursor(context, *(const DdiCmdSetCursor *)record);
        case DDI_CMD_DESTROY_DEVICE:
            return DestroyDevice(deviceIndex);
        case DDI_CMD_DISABLE_CAPS:
            return Dx9DevDisableCaps(context, *(const DdiCmdDisableCaps *)record);
        case DDI_CMD_GET_DEVICE_INFO:
            return Dx9DevGetDescription(context, *(const DdiCmdGetDeviceInfo *)record);
        case DDI_CMD_GET_WINDOW:
            return Dx9DevGetWindow(context, *(const DdiCmdGetWindow *)record);
        case DDI_CMD_SET_FOG:
            return Dx9DevSetFog(context, *(const DdiCmdSetFog *)record);
        case DDI_CMD_SET_HAZE:
            return Dx9DevSetHaze(context, *(const DdiCmdSetHaze *)record);
        case DDI_CMD_IME:
            return Dx9DevIme(context, *(const DdiCmdIme *)record);
        case DDI_CMD_CREATE_DEVICE:
            ASSERT(!context);
            return CreateDevice(deviceIndex, *(const DdiCmdCreateDevice *)record);
        case DDI_CMD_CREATE_SURFACE:
            return Dx9DevResetCommand(context);
        case DDI_CMD_SET_PERF_HUD:
            return Dx9DevSetPerfHud(context, *(const DdiCmdSetPerfHud *)record);
        case DDI_CMD_PRESENT:
            return Dx9DevPresent(context, *(const DdiCmdPresent *)record);
        case DDI_CMD_READ_FRAME:
            return Dx9DevReadFrame(context, *(const DdiCmdReadFrame *)record);
        case DDI_CMD_UPDATE_DEVICE:
            return Dx9DevUpdateCommand(context, *(const DdiCmdUpdateDevice *)record);
        case DDI_CMD_SET_RENDER_TARGET:
            return Dx9DevSetRenderTarget(context, *(const DdiCmdSetRenderTarget *)record);
        case DDI_CMD_SET_VIEWPORT:
            return Dx9DevSetViewport(context, *(const DdiCmdSetViewport *)record);

        case DDI_CMD_DRAW_BATCH: {
            const DdiCmdDrawBatch * cmd = (const DdiCmdDrawBatch *)record;
            // The sub-commands are the batch's own: they are never dispatched one by one.
            *consumed = cmd->total;
            if ((context->devLost || context->resetPending) && context->inScene)
                return DDI_OK;
            return Dx9DrawBatch(context, *cmd);
        }

        case DDI_CMD_BATCH_MATERIAL:
        case DDI_CMD_BATCH_DRAW_DYNAMIC:
        case DDI_CMD_BATCH_DRAW:
            ASSERT_TEXT(false, "Encountered draw command outside of draw batch");
            return DDI_UNKNOWN_COMMAND;

        case DDI_CMD_IDENTIFY_ADAPTER: {
            DdiResult result = Dx9EnumIdentifyAdapter(*(const DdiCmdIdentifyAdapter *)record);
            // A query made before any device leaves neither a slot nor an owner behind.
            TrimContexts();
            return result;
        }

        case DDI_CMD_GET_DISPLAY_MODE:
            return Dx9EnumGetDisplayMode(*(const DdiCmdGetDisplayMode *)record);

        case DDI_CMD_DESTROY_OBJECT:
            return DestroyObject(context, *(const DdiCmdDestroyObject *)record);

        case DDI_CMD_SET_LIGHT:
            return Dx9DrawSetLight(context, *(const DdiCmdSetLight *)record);

        case DDI_CMD_PERF_GRAPH_DATA:
            return Dx9PerfHudGraphData(context, *(const DdiCmdPerfGraphData *)record);

        case DDI_CMD_CREATE_SHADER:
            if (!context->device)
                return DDI_NO_DEVICE;
            if (context->devLost)
                return DDI_DEVICE_LOST;
            return Dx9ShaderCreate(context, ((const DdiCmdCreateShader *)record)->shaderId);

        case DDI_CMD_TOUCH_TEXTURES:
            // Textures are made on a device; a lost one would lose them again.
            if (!context->device || context->devLost)
                return DDI_OK;
            return Dx9TexUse(context, *(const DdiCmdTouchTextures *)record);

        case DDI_CMD_UPDATE_TEXTURE: {
            const DdiCmdUpdateTexture * cmd = (const DdiCmdUpdateTexture *)record;
            // A lost device keeps no pixels: the texture is made again from the core's when it is next used.
            if (context->devLost) {
                Dx9TexDestroy(context, cmd->textureId);
                return DDI_OK;
            }
            return Dx9TexUpdateRect(context, *cmd);
        }

        // 19, 25 (a shader outside a batch), 31 and unknown ids.
        default:
            return DDI_UNKNOWN_COMMAND;
    }
}

DdiResult Dx9DdiEntry (u32 deviceIndex, u32 bytes, const void * records) {
    return s_contexts.Run(GetCurrentThreadId(), deviceIndex, bytes, records, Dx9DdiDispatch);
}

//============================================================================
// Test seams
//============================================================================
unsigned Dx9DdiGetSlotCountForTest () {
    return s_contexts.SlotCount();
}

bool Dx9DdiHasContextForTest (u32 deviceIndex) {
    return s_contexts.Get(deviceIndex) != nullptr;
}

OsWindowHandle Dx9DdiGetWindowForTest (u32 deviceIndex) {
    DxContext * context = s_contexts.Get(deviceIndex);
    return context && context->devWindow ? GrWindowGetHwnd(context->devWindow) : nullptr;
}

DxContext * Dx9DdiGetContextForTest (u32 deviceIndex) {
    return s_contexts.Get(deviceIndex);
}

void Dx9DdiSetResultForTest (u32 type, DdiResult result) {
    s_forcedTypeForTest   = type;
    s_forcedResultForTest = result;
}
