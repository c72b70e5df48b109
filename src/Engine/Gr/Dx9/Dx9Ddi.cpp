// Dx9Ddi: the Direct3D 9 back-end's entry: the one-thread rule, the context table and the dispatch of each record.
// The device and frame commands keep to the device window until the device itself is built: they answer 0
// without drawing.
#include "Engine/Gr/Dx9/Dx9Ddi.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Compat.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/Dx9/Dx9PerfHud.h"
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
// Upcalls
//============================================================================
typedef const char * (*TitleProc)(u32 deviceIndex);
typedef void (*SetModeMetricProc)(u32 deviceIndex, u32 mode, u32 metric, u32 value, bool markUpdate);

static const char * GetTitle (const DxContext * context) {
    TitleProc proc = context->upcalls ? (TitleProc)context->upcalls->entry[GR_UPCALL_GET_WINDOW_TITLE] : nullptr;
    if (!proc)
        return "";
    const char * title = proc(context->deviceIndex);
    return title ? title : "";
}

static u32 GetDesktopRefresh () {
    DEVMODEW mode = {};
    mode.dmSize   = sizeof(mode);
    if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode))
        return 0;
    // 0 and 1 stand for the hardware's default rate, which the system does not name.
    return mode.dmDisplayFrequency > 1 ? mode.dmDisplayFrequency : 60;
}

//============================================================================
// Creating and destroying a device's context
//============================================================================
static void OnWindowEvent (const GrWindowEvent & event, void * data) {
    // The window is gone (its owner or the user closed it): forget it.
    if (event.kind == GR_WINDOW_EVENT_DESTROY)
        ((DxContext *)data)->devWindow = nullptr;
}

static DdiResult CreateDevice (u32 deviceIndex, const DdiCmdCreateDevice & cmd) {
    // The context stays in its slot whatever follows: the core answers a failed creation with command 5,
    // which releases what was taken here.
    DxContext * context   = new DxContext();
    context->deviceIndex  = deviceIndex;
    context->upcalls      = cmd.upcalls;
    context->frameNumber  = 1;
    context->devMode      = GR_MODE_HIDDEN;
    s_contexts.Set(deviceIndex, context);

    if (!Dx9BindAcquire())
        return DDI_NO_LIBRARY;
    if (!Dx9EnumGetDevice(cmd.adapter, &context->info))
        return DDI_NO_DEVICE;
    context->devWindow = GrWindowCreate(GetTitle(context), context->info.compatFlags & COMPAT_WINDOW_FLAG,
                                        OnWindowEvent, context);
    if (!context->devWindow)
        return DDI_NO_DEVICE;
    GrWindowShow(context->devWindow);

    // Pacing of the shell's frames needs the display's rate.
    SetModeMetricProc setMetric =
        context->upcalls ? (SetModeMetricProc)context->upcalls->entry[GR_UPCALL_SET_MODE_METRIC] : nullptr;
    if (setMetric) {
        u32 refresh = GetDesktopRefresh();
        for (u32 mode = 0; mode < GR_MODES; ++mode)
            setMetric(deviceIndex, mode, GR_METRIC_DESKTOP_REFRESH, refresh, false);
    }
    return DDI_OK;
}

// Drops trailing empty slots; with the last context goes the owning thread, so that a later device may be
// driven from another thread.
static void TrimContexts () {
    s_contexts.Trim();
}

static DdiResult DestroyDevice (u32 deviceIndex) {
    if (DxContext * context = s_contexts.Get(deviceIndex)) {
        if (context->devWindow)
            GrWindowDestroy(context->devWindow);
        // Every context took a reference on the binding, even when binding failed.
        Dx9BindRelease();
        delete context;
        s_contexts.Set(deviceIndex, nullptr);
    }
    TrimContexts();
    return DDI_OK;
}

//============================================================================
// Commands of the context alone
//============================================================================
static DdiResult GetDescription (const DxContext * context, const DdiCmdGetDeviceInfo & cmd) {
    if (cmd.flag)
        *cmd.flag = (context->info.compatFlags & COMPAT_DESCRIPTION_ZERO) ? 0 : 1;
    if (cmd.buffer && cmd.bytes)
        StrCopy((wchar_t *)cmd.buffer, context->info.vendorName, cmd.bytes);
    return DDI_OK;
}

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
        // The device and its frame are not on Direct3D yet: these succeed without drawing.
        case DDI_CMD_CLEAR:
        case DDI_CMD_SET_CLIP_PLANES:
        case DDI_CMD_SET_FOG:
        case DDI_CMD_SET_HAZE:
        case DDI_CMD_CREATE_SURFACE:
        case DDI_CMD_PRESENT:
        case DDI_CMD_SET_VIEWPORT:
            return DDI_OK;

        case DDI_CMD_DESTROY_WINDOW:
            if (context && context->devWindow)
                GrWindowDestroy(context->devWindow);
            return DDI_OK;

        case DDI_CMD_SET_CURSOR:
            // No hardware cursor: only taking the cursor away succeeds.
            return ((const DdiCmdSetCursor *)record)->textureId == DDI_INVALID_ID ? DDI_OK : DDI_NOT_SUPPORTED;

        case DDI_CMD_DESTROY_DEVICE:
            return DestroyDevice(deviceIndex);

        case DDI_CMD_DISABLE_CAPS:
            context->info.capFlags &= ~((const DdiCmdDisableCaps *)record)->caps;
            return DDI_OK;

        case DDI_CMD_GET_DEVICE_INFO:
            return GetDescription(context, *(const DdiCmdGetDeviceInfo *)record);

        case DDI_CMD_GET_WINDOW: {
            const DdiCmdGetWindow * cmd = (const DdiCmdGetWindow *)record;
            *cmd->window = context && context->devWindow ? GrWindowGetHwnd(context->devWindow) : nullptr;
            return DDI_OK;
        }

        case DDI_CMD_CREATE_DEVICE:
            ASSERT(!context);
            return CreateDevice(deviceIndex, *(const DdiCmdCreateDevice *)record);

        case DDI_CMD_SET_PERF_HUD:
            // The overlay comes with the device's frame commands.
            return DDI_UNKNOWN_COMMAND;

        case DDI_CMD_UPDATE_DEVICE:
            if ((((const DdiCmdUpdateDevice *)record)->flags & GR_UPDATE_TITLE) && context && context->devWindow)
                GrWindowSetTitle(context->devWindow, GetTitle(context));
            return DDI_OK;

        case DDI_CMD_SET_RENDER_TARGET:
            // Texture targets come with the textures.
            return ((const DdiCmdSetRenderTarget *)record)->colorTextureId == DDI_INVALID_ID ? DDI_OK
                                                                                                : DDI_UNKNOWN_COMMAND;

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
            return Dx9ShaderCreate(context, ((const DdiCmdCreateShader *)record)->shaderId);

        case DDI_CMD_TOUCH_TEXTURES:
            return Dx9TexUse(context, *(const DdiCmdTouchTextures *)record);

        case DDI_CMD_UPDATE_TEXTURE:
            return Dx9TexUpdateRect(context, *(const DdiCmdUpdateTexture *)record);

        // 3, 11, 16, 19, 25 (a shader outside a batch), 31 and unknown ids.
        default:
            return DDI_UNKNOWN_COMMAND;
    }
}

DdiResult Dx9DdiEntry (u32 deviceIndex, u32 bytes, const void * records) {
    s_contexts.Enter(GetCurrentThreadId(), deviceIndex);

    unsigned   precision = FpuSetPrecision(0);
    const u8 * cursor    = (const u8 *)records;
    u32        remaining = bytes;
    DdiResult  result    = DDI_OK;
    while (remaining) {
        u32 consumed = 0;
        // A command may empty or regrow the table: take the slot afresh for each record.
        result = Dx9DdiDispatch(deviceIndex, s_contexts.Get(deviceIndex), (const DdiCommand *)cursor, &consumed);
        // A lost device or a refused target is handled inside the back-end (it resets later).
        if (result == DDI_DEVICE_LOST || result == DDI_DRIVER_FAILED)
            result = DDI_OK;
        // A record that covers nothing would be run forever.
        ASSERT_TEXT(consumed >= sizeof(DdiCommand), "consumed >= sizeof(DdiCommand)");
        cursor += consumed;
        remaining -= consumed < remaining ? consumed : remaining;
    }
    FpuSetPrecision(precision);
    return result;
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
