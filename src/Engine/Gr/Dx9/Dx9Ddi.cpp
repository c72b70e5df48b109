// Dx9Ddi: the Direct3D 9 back-end's entry: the one-thread rule, the context table and the dispatch of each record.
#include "Engine/Gr/Dx9/Dx9Ddi.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/Dx/DxDdi.h"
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

namespace {

// This back-end's answers to each record, for the shared dispatch.
struct Dx9Back {
    typedef DxContext Context;

    static TGrDdiContexts<DxContext> & Contexts () { return s_contexts; }

    static DxContext * NewContext () {
        DxContext * context  = new DxContext();
        context->frameNumber = 1;
        return context;
    }
    static void FreeContext (DxContext * context) { delete context; }

    static DdiResult DevCreate (DxContext * context, const DdiCmdCreateDevice & cmd) {
        DdiResult result = Dx9DevCreate(context, cmd);
        if (result != DDI_OK)
            return result;

        // Pacing of the shell's frames needs the display's rate before the first device update reads it.
        u32 refresh = Dx9DevDesktopRefresh();
        for (u32 mode = 0; mode < GR_MODES; ++mode)
            Dx9DevUpcall::SetMetric(context, mode, GR_METRIC_DESKTOP_REFRESH, refresh, false);
        return DDI_OK;
    }
    static DdiResult DevDestroy (DxContext * context) {
        Dx9DevDestroy(context);
        return DDI_OK;
    }

    static void ReleaseGeoset (DxContext * context, u32 id) { Dx9BufferReleaseGeoset(context, id); }
    static void DestroyPerfGraph (DxContext * context, u32 id) { Dx9PerfHudDestroyGraph(context, id); }
    static void DestroyShader (DxContext * context, u32 id) { Dx9ShaderDestroy(context, id); }
    static void DestroyTexture (DxContext * context, u32 id) { Dx9TexDestroy(context, id); }

    static DdiResult Clear (DxContext * c, const DdiCmdClear & r) { return Dx9DevClear(c, r); }
    static DdiResult SetClipPlanes (DxContext * c, const DdiCmdSetClipPlanes & r) { return Dx9DevSetClipPlanes(c, r); }
    static DdiResult DestroyWindow (DxContext * c) { return Dx9DevDestroyWindow(c); }
    static DdiResult CopyBackBuffer (DxContext * c, const DdiCmdCopyBackBuffer & r) { return Dx9DevCopyBackBuffer(c, r); }
    static DdiResult SetCursor (DxContext * c, const DdiCmdSetCursor & r) { return Dx9DevSetCursor(c, r); }
    static DdiResult DisableCaps (DxContext * c, const DdiCmdDisableCaps & r) { return Dx9DevDisableCaps(c, r); }
    static DdiResult GetDeviceInfo (DxContext * c, const DdiCmdGetDeviceInfo & r) { return Dx9DevGetDescription(c, r); }
    static DdiResult GetWindow (DxContext * c, const DdiCmdGetWindow & r) { return Dx9DevGetWindow(c, r); }
    static DdiResult SetFog (DxContext * c, const DdiCmdSetFog & r) { return Dx9DevSetFog(c, r); }
    static DdiResult SetHaze (DxContext * c, const DdiCmdSetHaze & r) { return Dx9DevSetHaze(c, r); }
    static DdiResult Ime (DxContext * c, const DdiCmdIme & r) { return Dx9DevIme(c, r); }
    static DdiResult CreateSurface (DxContext * c) { return Dx9DevResetCommand(c); }
    static DdiResult SetPerfHud (DxContext * c, const DdiCmdSetPerfHud & r) { return Dx9DevSetPerfHud(c, r); }
    static DdiResult PerfGraphData (DxContext * c, const DdiCmdPerfGraphData & r) { return Dx9PerfHudGraphData(c, r); }
    static DdiResult Present (DxContext * c, const DdiCmdPresent & r) { return Dx9DevPresent(c, r); }
    static DdiResult ReadFrame (DxContext * c, const DdiCmdReadFrame & r) { return Dx9DevReadFrame(c, r); }
    static DdiResult UpdateDevice (DxContext * c, const DdiCmdUpdateDevice & r) { return Dx9DevUpdateCommand(c, r); }
    static DdiResult SetRenderTarget (DxContext * c, const DdiCmdSetRenderTarget & r) { return Dx9DevSetRenderTarget(c, r); }
    static DdiResult SetViewport (DxContext * c, const DdiCmdSetViewport & r) { return Dx9DevSetViewport(c, r); }
    static DdiResult SetLight (DxContext * c, const DdiCmdSetLight & r) { return Dx9DrawSetLight(c, r); }
    static DdiResult IdentifyAdapter (const DdiCmdIdentifyAdapter & r) { return Dx9EnumIdentifyAdapter(r); }
    static DdiResult GetDisplayMode (const DdiCmdGetDisplayMode & r) { return Dx9EnumGetDisplayMode(r); }

    static DdiResult DrawBatch (DxContext * context, const DdiCmdDrawBatch & cmd) {
        if ((context->devLost || context->resetPending) && context->inScene)
            return DDI_OK;
        return Dx9DrawBatch(context, cmd);
    }

    static DdiResult CreateShader (DxContext * context, u32 shaderId) {
        if (!context->device)
            return DDI_NO_DEVICE;
        if (context->devLost)
            return DDI_DEVICE_LOST;
        return Dx9ShaderCreate(context, shaderId);
    }

    static DdiResult TouchTextures (DxContext * context, const DdiCmdTouchTextures & cmd) {
        // Textures are made on a device; a lost one would lose them again.
        if (!context->device || context->devLost)
            return DDI_OK;
        return Dx9TexUse(context, cmd);
    }

    static DdiResult UpdateTexture (DxContext * context, const DdiCmdUpdateTexture & cmd) {
        // A lost device keeps no pixels: the texture is made again from the core's when it is next used.
        if (context->devLost) {
            Dx9TexDestroy(context, cmd.textureId);
            return DDI_OK;
        }
        return Dx9TexUpdateRect(context, cmd);
    }

    static DdiResult Unknown (const DdiCommand &) { return DDI_UNKNOWN_COMMAND; }
};

} // namespace

//============================================================================
// Dispatch
//============================================================================
DdiResult Dx9DdiDispatch (u32 deviceIndex, DxContext * context, const DdiCommand * record, u32 * consumed) {
    if (record->type == s_forcedTypeForTest) {
        *consumed = record->size;
        return s_forcedResultForTest;
    }
    return TDxDdi<Dx9Back>::Dispatch(deviceIndex, context, record, consumed);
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
