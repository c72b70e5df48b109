// Dx9Ddi: the Direct3D 9 back-end's entry: the one-thread rule, the context table and the walk over a queue.
// LEAST STAND-IN: no Direct3D device yet. A context owns the device window (opened on create, retitled on update,
// closed on destroy); frame commands answer 0 without drawing and every other command answers 9.
#include "Engine/Gr/Dx9/Dx9Ddi.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDdiEntry.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/Window/Win32/GrWindow.h"

#include <windows.h>

struct DxContext {
    u32                   deviceIndex;
    const GrUpcallTable * upcalls;
    GrWindow *            devWindow;
};

static TGrDdiContexts<DxContext> s_contexts;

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
// Contexts
//============================================================================
static void OnWindowEvent (const GrWindowEvent & event, void * data) {
    // The window is gone (its owner or the user closed it): forget it.
    if (event.kind == GR_WINDOW_EVENT_DESTROY)
        ((DxContext *)data)->devWindow = nullptr;
}

static DdiResult CreateDevice (u32 deviceIndex, const DdiCmdCreateDevice & cmd) {
    DxContext * context  = (DxContext *)MEM_ALLOCZ(sizeof(DxContext));
    context->deviceIndex = deviceIndex;
    context->upcalls     = cmd.upcalls;
    if (cmd.adapter == 0)
        context->devWindow = GrWindowCreate(GetTitle(context), 0, OnWindowEvent, context);
    if (!context->devWindow) {
        MemFree(context);
        // Nothing was made: leave no slot and no owner behind.
        s_contexts.Trim();
        return DDI_NO_DEVICE;
    }
    s_contexts.Set(deviceIndex, context);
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

static DdiResult DestroyDevice (u32 deviceIndex) {
    // A device whose creation failed is destroyed too: it has no context.
    if (DxContext * context = s_contexts.Get(deviceIndex)) {
        if (context->devWindow)
            GrWindowDestroy(context->devWindow);
        MemFree(context);
        s_contexts.Set(deviceIndex, nullptr);
    }
    s_contexts.Trim();
    return DDI_OK;
}

//============================================================================
// Adapters: the primary display stands for the one adapter until the device exists
//============================================================================
static DdiResult IdentifyAdapter (const DdiCmdIdentifyAdapter & cmd) {
    DISPLAY_DEVICEW display = {};
    display.cb              = sizeof(display);
    if (cmd.adapter != 0 || !EnumDisplayDevicesW(nullptr, 0, &display, 0))
        return DDI_NO_DEVICE;
    if (cmd.desc && cmd.descChars)
        StrCopy(cmd.desc, (const wchar_t *)display.DeviceString, cmd.descChars);
    if (cmd.flags)
        *cmd.flags = 0;
    if (cmd.data)
        *cmd.data = 0;
    return DDI_OK;
}

static DdiResult GetDisplayMode (const DdiCmdGetDisplayMode & cmd) {
    if (cmd.adapter != 0)
        return DDI_NO_DEVICE;
    DEVMODEW mode = {};
    mode.dmSize   = sizeof(mode);
    if (!EnumDisplaySettingsW(nullptr, cmd.index, &mode))
        return DDI_NO_SUCH_MODE;
    *cmd.width       = mode.dmPelsWidth;
    *cmd.height      = mode.dmPelsHeight;
    *cmd.colorBits   = mode.dmBitsPerPel >= 24 ? 24 : 16;
    *cmd.refreshRate = mode.dmDisplayFrequency;
    return DDI_OK;
}

//============================================================================
// Dispatch
//============================================================================
static DdiResult Dispatch (u32 deviceIndex, DxContext * context, const DdiCommand * record) {
    switch (record->type) {
        case DDI_CMD_CLEAR:
        case DDI_CMD_SET_CLIP_PLANES:
        case DDI_CMD_SET_FOG:
        case DDI_CMD_SET_HAZE:
        case DDI_CMD_CREATE_SURFACE:
        case DDI_CMD_SET_PERF_HUD:
        case DDI_CMD_PRESENT:
        case DDI_CMD_SET_VIEWPORT:
        case DDI_CMD_SET_LIGHT:
        case DDI_CMD_PERF_GRAPH_DATA:
        case DDI_CMD_TOUCH_TEXTURES:
        case DDI_CMD_UPDATE_TEXTURE:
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

        case DDI_CMD_GET_WINDOW: {
            const DdiCmdGetWindow * cmd = (const DdiCmdGetWindow *)record;
            *cmd->window = context && context->devWindow ? GrWindowGetHwnd(context->devWindow) : nullptr;
            return DDI_OK;
        }

        case DDI_CMD_CREATE_DEVICE:
            ASSERT(!context);
            return CreateDevice(deviceIndex, *(const DdiCmdCreateDevice *)record);

        case DDI_CMD_UPDATE_DEVICE:
            if ((((const DdiCmdUpdateDevice *)record)->flags & GR_UPDATE_TITLE) && context && context->devWindow)
                GrWindowSetTitle(context->devWindow, GetTitle(context));
            return DDI_OK;

        case DDI_CMD_SET_RENDER_TARGET:
            return ((const DdiCmdSetRenderTarget *)record)->colorTextureId == DDI_INVALID_ID ? DDI_OK
                                                                                                : DDI_UNKNOWN_COMMAND;

        case DDI_CMD_DRAW_BATCH:
            return DDI_OK;

        case DDI_CMD_BATCH_MATERIAL:
        case DDI_CMD_BATCH_DRAW_DYNAMIC:
        case DDI_CMD_BATCH_DRAW:
            ASSERT_TEXT(false, "Encountered draw command outside of draw batch");
            return DDI_UNKNOWN_COMMAND;

        case DDI_CMD_IDENTIFY_ADAPTER: {
            DdiResult result = IdentifyAdapter(*(const DdiCmdIdentifyAdapter *)record);
            s_contexts.Trim();
            return result;
        }

        case DDI_CMD_GET_DISPLAY_MODE:
            return GetDisplayMode(*(const DdiCmdGetDisplayMode *)record);

        case DDI_CMD_DESTROY_OBJECT: {
            const struct {
                u32 type;
            } cmd = { ((const DdiCmdDestroyObject *)record)->kind };
            switch (cmd.type) {
                case DDI_ID_GEOSET:
                case DDI_ID_PERF_GRAPH:
                case DDI_ID_SHADER:
                case DDI_ID_TEXTURE:
                    return DDI_OK;
                DEFAULT_FATAL(cmd.type);
            }
            return DDI_OK;
        }

        default:
            return DDI_UNKNOWN_COMMAND;
    }
}

DdiResult Dx9DdiEntry (u32 deviceIndex, u32 bytes, const void * records) {
    s_contexts.Enter(GetCurrentThreadId(), deviceIndex);
    return GrDdiWalk(bytes, records, [](void * context, const DdiCommand * record) {
        // A command may empty or regrow the table: take the slot afresh.
        u32 deviceIndex = *(const u32 *)context;
        return Dispatch(deviceIndex, s_contexts.Get(deviceIndex), record);
    }, &deviceIndex);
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
