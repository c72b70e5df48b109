// GlDdi: the OpenGL ES 3 back-end's entry, its per-device context and the dispatch of each record.
#include "Engine/Gr/Gles3/GlDdi.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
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

static DdiResult CreateDevice (u32 deviceIndex, const DdiCmdCreateDevice & cmd) {
    // The context stays in its slot whatever follows: the core answers a failed creation with command 5.
    GlContext * context  = GlContextCreate();
    context->deviceIndex = deviceIndex;
    context->upcalls     = cmd.upcalls;
    s_contexts.Set(deviceIndex, context);
    return GlDevCreate(context, cmd);
}

static DdiResult DestroyDevice (u32 deviceIndex) {
    DdiResult result = DDI_OK;
    if (GlContext * context = s_contexts.Get(deviceIndex)) {
        result = GlDevDestroy(context);
        GlContextDestroy(context);
        s_contexts.Set(deviceIndex, nullptr);
    }
    s_contexts.Trim();
    return result;
}

static DdiResult DestroyObject (GlContext * context, const DdiCmdDestroyObject & record) {
    const struct {
        u32 type;
        u32 id;
    } cmd = { record.kind, record.id };
    switch (cmd.type) {
        case DDI_ID_GEOSET:
            GlBufferReleaseGeoset(context, cmd.id);
            break;
        case DDI_ID_PERF_GRAPH:
            // This back-end keeps nothing of a graph.
            break;
        case DDI_ID_SHADER:
            GlShaderDestroy(context, cmd.id);
            break;
        case DDI_ID_TEXTURE:
            GlTextureDestroy(context, cmd.id);
            break;
        DEFAULT_FATAL(cmd.type);
    }
    return DDI_OK;
}

//============================================================================
// Dispatch
//============================================================================
DdiResult GlDdiDispatch (u32 deviceIndex, GlContext * context, const DdiCommand * record, u32 * consumed) {
    *consumed = record->size;
    switch (record->type) {
        case DDI_CMD_CLEAR:
            return GlDevClear(context, *(const DdiCmdClear *)record);
        case DDI_CMD_SET_CLIP_PLANES:
            return GlDevSetClipPlanes(context, *(const DdiCmdSetClipPlanes *)record);
        case DDI_CMD_DESTROY_WINDOW:
            return GlDevDestroyWindow(context);
        case DDI_CMD_SET_CURSOR:
            return GlDevSetCursor(context, *(const DdiCmdSetCursor *)record);
        case DDI_CMD_DESTROY_DEVICE:
            return DestroyDevice(deviceIndex);
        case DDI_CMD_GET_WINDOW:
            return GlDevGetWindow(context, *(const DdiCmdGetWindow *)record);
        case DDI_CMD_SET_FOG:
            return GlDevSetFog(context, *(const DdiCmdSetFog *)record);
        case DDI_CMD_SET_HAZE:
            return GlDevSetHaze(context, *(const DdiCmdSetHaze *)record);
        case DDI_CMD_CREATE_DEVICE:
            ASSERT(!context);
            return CreateDevice(deviceIndex, *(const DdiCmdCreateDevice *)record);
        case DDI_CMD_CREATE_SURFACE:
            return GlDevRecreateSurface(context);
        case DDI_CMD_SET_PERF_HUD:
        case DDI_CMD_PERF_GRAPH_DATA:
            // This back-end draws no performance overlay.
            return DDI_OK;
        case DDI_CMD_PRESENT:
            return GlDevPresent(context, *(const DdiCmdPresent *)record);
        case DDI_CMD_READ_FRAME:
            return GlDevReadFrame(context, *(const DdiCmdReadFrame *)record);
        case DDI_CMD_UPDATE_DEVICE:
            return GlDevUpdate(context, *(const DdiCmdUpdateDevice *)record);
        case DDI_CMD_SET_RENDER_TARGET:
            return GlDevSetRenderTarget(context, *(const DdiCmdSetRenderTarget *)record);
        case DDI_CMD_SET_VIEWPORT:
            return GlDevSetViewport(context, *(const DdiCmdSetViewport *)record);

        case DDI_CMD_DRAW_BATCH: {
            const DdiCmdDrawBatch * cmd = (const DdiCmdDrawBatch *)record;
            // The sub-commands are the batch's own: they are never dispatched one by one.
            *consumed = cmd->total;
            return GlDrawBatch(context, *cmd);
        }

        case DDI_CMD_BATCH_MATERIAL:
        case DDI_CMD_BATCH_DRAW_DYNAMIC:
        case DDI_CMD_BATCH_DRAW:
            ASSERT_TEXT(false, "Encountered draw command outside of draw batch");
            return DDI_UNKNOWN_COMMAND;

        case DDI_CMD_IDENTIFY_ADAPTER: {
            // Answered without loading EGL: the choice of a default back-end must not load the libraries.
            const DdiCmdIdentifyAdapter * cmd = (const DdiCmdIdentifyAdapter *)record;
            if (cmd->flags)
                *cmd->flags = GL_ADAPTER_FLAGS;
            // A query made before any device leaves neither a slot nor an owner behind.
            s_contexts.Trim();
            return DDI_OK;
        }

        case DDI_CMD_GET_DISPLAY_MODE:
            // Full-screen modes are the desktop's: there is no list to offer.
            return DDI_NO_SUCH_MODE;

        case DDI_CMD_DESTROY_OBJECT:
            return DestroyObject(context, *(const DdiCmdDestroyObject *)record);

        case DDI_CMD_SET_LIGHT:
            return GlDrawSetLight(context, *(const DdiCmdSetLight *)record);

        case DDI_CMD_CREATE_SHADER:
            if (!context || !context->devContext)
                return DDI_NO_DEVICE;
            return GlShaderObjectCreate(context, ((const DdiCmdCreateShader *)record)->shaderId);

        case DDI_CMD_TOUCH_TEXTURES:
            if (!context || !context->devContext)
                return DDI_OK;
            return GlTexturesUse(context, *(const DdiCmdTouchTextures *)record);

        case DDI_CMD_UPDATE_TEXTURE:
            return GlTextureUpdate(context, *(const DdiCmdUpdateTexture *)record);

        // 3, 6, 7, 11, 19, 25 (a shader outside a batch), 31 and unknown ids.
        default:
            LogPrint(LOG_DEBUG, "GlES DDI command not implemented: %d", (int)record->type);
            return DDI_UNKNOWN_COMMAND;
    }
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
