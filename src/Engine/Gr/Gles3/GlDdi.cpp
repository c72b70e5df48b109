// GlDdi: the OpenGL ES 3 back-end's entry, its per-device context and the dispatch of each record.
#include "Engine/Gr/Gles3/GlDdi.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Dx/DxDdi.h"
#include "Engine/Gr/GrDdiEntry.h"
#include "Engine/Gr/Gles3/GlBuffer.h"
#include "Engine/Gr/Gles3/GlDev.h"
#include "Engine/Gr/Gles3/GlDraw.h"
#include "Engine/Gr/Gles3/Gles3ForTest.h"
#include "Engine/Gr/Gles3/GlShader.h"
#include "Engine/Gr/Gles3/GlTex.h"

#include <new>
#include <windows.h>

static TGrDdiContexts<GlContext> s_contexts;

//============================================================================
// Contexts
//============================================================================
GlContext * GlContextCreate () {
    // Zero-filled first: the plain members keep their zeroes, only the arrays construct.
    void * memory = MEM_ALLOCZ(sizeof(GlContext));
    return new (memory) GlContext;
}

void GlContextDestroy (GlContext * context) {
    context->~GlContext();
    MemFree(context);
}

namespace {

// This back-end's answers to each record, for the shared dispatch.
struct GlBack {
    typedef GlContext Context;

    static TGrDdiContexts<GlContext> & Contexts () { return s_contexts; }

    static GlContext * NewContext () { return GlContextCreate(); }
    static void        FreeContext (GlContext * context) { GlContextDestroy(context); }
    static DdiResult   DevCreate (GlContext * context, const DdiCmdCreateDevice & cmd) { return GlDevCreate(context, cmd); }
    static DdiResult   DevDestroy (GlContext * context) { return GlDevDestroy(context); }

    static void ReleaseGeoset (GlContext * context, u32 id) { GlBufferReleaseGeoset(context, id); }
    // This back-end keeps nothing of a graph.
    static void DestroyPerfGraph (GlContext *, u32) {}
    static void DestroyShader (GlContext * context, u32 id) { GlShaderDestroy(context, id); }
    static void DestroyTexture (GlContext * context, u32 id) { GlTextureDestroy(context, id); }

    static DdiResult Clear (GlContext * c, const DdiCmdClear & r) { return GlDevClear(c, r); }
    static DdiResult SetClipPlanes (GlContext * c, const DdiCmdSetClipPlanes & r) { return GlDevSetClipPlanes(c, r); }
    static DdiResult DestroyWindow (GlContext * c) { return GlDevDestroyWindow(c); }
    static DdiResult SetCursor (GlContext * c, const DdiCmdSetCursor & r) { return GlDevSetCursor(c, r); }
    static DdiResult GetWindow (GlContext * c, const DdiCmdGetWindow & r) { return GlDevGetWindow(c, r); }
    static DdiResult SetFog (GlContext * c, const DdiCmdSetFog & r) { return GlDevSetFog(c, r); }
    static DdiResult SetHaze (GlContext * c, const DdiCmdSetHaze & r) { return GlDevSetHaze(c, r); }
    static DdiResult CreateSurface (GlContext * c) { return GlDevRecreateSurface(c); }
    static DdiResult Present (GlContext * c, const DdiCmdPresent & r) { return GlDevPresent(c, r); }
    static DdiResult ReadFrame (GlContext * c, const DdiCmdReadFrame & r) { return GlDevReadFrame(c, r); }
    static DdiResult UpdateDevice (GlContext * c, const DdiCmdUpdateDevice & r) { return GlDevUpdate(c, r); }
    static DdiResult SetRenderTarget (GlContext * c, const DdiCmdSetRenderTarget & r) { return GlDevSetRenderTarget(c, r); }
    static DdiResult SetViewport (GlContext * c, const DdiCmdSetViewport & r) { return GlDevSetViewport(c, r); }
    static DdiResult SetLight (GlContext * c, const DdiCmdSetLight & r) { return GlDrawSetLight(c, r); }
    static DdiResult DrawBatch (GlContext * c, const DdiCmdDrawBatch & r) { return GlDrawBatch(c, r); }
    static DdiResult UpdateTexture (GlContext * c, const DdiCmdUpdateTexture & r) { return GlTextureUpdate(c, r); }

    // This back-end draws no performance overlay.
    static DdiResult SetPerfHud (GlContext *, const DdiCmdSetPerfHud &) { return DDI_OK; }
    static DdiResult PerfGraphData (GlContext *, const DdiCmdPerfGraphData &) { return DDI_OK; }

    // Records 3, 6, 7 and 11 are not run here.
    static DdiResult CopyBackBuffer (GlContext *, const DdiCmdCopyBackBuffer & r) { return Unknown(r.hdr); }
    static DdiResult DisableCaps (GlContext *, const DdiCmdDisableCaps & r) { return Unknown(r.hdr); }
    static DdiResult GetDeviceInfo (GlContext *, const DdiCmdGetDeviceInfo & r) { return Unknown(r.hdr); }
    static DdiResult Ime (GlContext *, const DdiCmdIme & r) { return Unknown(r.hdr); }

    static DdiResult IdentifyAdapter (const DdiCmdIdentifyAdapter & cmd) {
        // Answered without loading EGL: the choice of a default back-end must not load the libraries.
        if (cmd.flags)
            *cmd.flags = GL_ADAPTER_FLAGS;
        return DDI_OK;
    }

    // Full-screen modes are the desktop's: there is no list to offer.
    static DdiResult GetDisplayMode (const DdiCmdGetDisplayMode &) { return DDI_NO_SUCH_MODE; }

    static DdiResult CreateShader (GlContext * context, u32 shaderId) {
        if (!context || !context->devContext)
            return DDI_NO_DEVICE;
        return GlShaderObjectCreate(context, shaderId);
    }

    static DdiResult TouchTextures (GlContext * context, const DdiCmdTouchTextures & cmd) {
        if (!context || !context->devContext)
            return DDI_OK;
        return GlTexturesUse(context, cmd);
    }

    static DdiResult Unknown (const DdiCommand & record) {
        LogPrint(LOG_DEBUG, "GlES DDI command not implemented: %d", (int)record.type);
        return DDI_UNKNOWN_COMMAND;
    }
};

} // namespace

//============================================================================
// Dispatch
//============================================================================
DdiResult GlDdiDispatch (u32 deviceIndex, GlContext * context, const DdiCommand * record, u32 * consumed) {
    return TDxDdi<GlBack>::Dispatch(deviceIndex, context, record, consumed);
}

DdiResult GlDdiEntry (u32 deviceIndex, u32 bytes, const void * records) {
    return s_contexts.Run(GetCurrentThreadId(), deviceIndex, bytes, records, GlDdiDispatch);
}

//============================================================================
// Test seams
//============================================================================
GlContext * GlDdiGetContextForTest (u32 deviceIndex) {
    return s_contexts.Get(deviceIndex);
}

unsigned GlDdiGetSlotCountForTest () {
    return s_contexts.SlotCount();
}
