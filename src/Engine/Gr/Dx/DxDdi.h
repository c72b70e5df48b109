// DxDdi: the back-ends' shared command scaffolding: a device's context made and freed, and each record dispatched.
#pragma once

#include "Base/Rtl/Assert.h"
#include "Base/Rtl/Types.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDdiEntry.h"
#include "Engine/Gr/GrDev.h"

// Both back-ends answer the same records in the same order of checks; what differs is what each one does
// for a record, and those answers are the back-end's own. Back is a class of static functions:
//
//   typedef ... Context;
//   static TGrDdiContexts<Context> & Contexts ();
//   static Context * NewContext ();                  zero-filled
//   static void      FreeContext (Context *);
//   static DdiResult DevCreate (Context *, const DdiCmdCreateDevice &);
//   static DdiResult DevDestroy (Context *);
//   static void      ReleaseGeoset / DestroyPerfGraph / DestroyShader / DestroyTexture (Context *, u32 id);
//   one function a record type, named after it (Clear, SetClipPlanes, ... UpdateTexture), each taking the
//   context and the record; the device-less ones (IdentifyAdapter, GetDisplayMode) take the record alone;
//   static DdiResult Unknown (const DdiCommand &);   a record the back-end does not run
//
// A record a back-end does not run goes to its Unknown; the draw batch's skip of a lost device, the
// performance overlay, the adapter and display-mode answers are all the back-end's functions.
template <class Back>
class TDxDdi {
public:
    typedef typename Back::Context Context;

    static DdiResult Dispatch (u32 deviceIndex, Context * context, const DdiCommand * record, u32 * consumed) {
        *consumed = record->size;
        switch (record->type) {
            case DDI_CMD_CLEAR:
                return Back::Clear(context, *(const DdiCmdClear *)record);
            case DDI_CMD_SET_CLIP_PLANES:
                return Back::SetClipPlanes(context, *(const DdiCmdSetClipPlanes *)record);
            case DDI_CMD_DESTROY_WINDOW:
                return Back::DestroyWindow(context);
            case DDI_CMD_COPY_BACK_BUFFER:
                return Back::CopyBackBuffer(context, *(const DdiCmdCopyBackBuffer *)record);
            case DDI_CMD_SET_CURSOR:
                return Back::SetCursor(context, *(const DdiCmdSetCursor *)record);
            case DDI_CMD_DESTROY_DEVICE:
                return DestroyDevice(deviceIndex);
            case DDI_CMD_DISABLE_CAPS:
                return Back::DisableCaps(context, *(const DdiCmdDisableCaps *)record);
            case DDI_CMD_GET_DEVICE_INFO:
                return Back::GetDeviceInfo(context, *(const DdiCmdGetDeviceInfo *)record);
            case DDI_CMD_GET_WINDOW:
                return Back::GetWindow(context, *(const DdiCmdGetWindow *)record);
            case DDI_CMD_SET_FOG:
                return Back::SetFog(context, *(const DdiCmdSetFog *)record);
            case DDI_CMD_SET_HAZE:
                return Back::SetHaze(context, *(const DdiCmdSetHaze *)record);
            case DDI_CMD_IME:
                return Back::Ime(context, *(const DdiCmdIme *)record);
            case DDI_CMD_CREATE_DEVICE:
                ASSERT(!context);
                return CreateDevice(deviceIndex, *(const DdiCmdCreateDevice *)record);
            case DDI_CMD_CREATE_SURFACE:
                return Back::CreateSurface(context);
            case DDI_CMD_SET_PERF_HUD:
                return Back::SetPerfHud(context, *(const DdiCmdSetPerfHud *)record);
            case DDI_CMD_PRESENT:
                return Back::Present(context, *(const DdiCmdPresent *)record);
            case DDI_CMD_READ_FRAME:
                return Back::ReadFrame(context, *(const DdiCmdReadFrame *)record);
            case DDI_CMD_UPDATE_DEVICE:
                return Back::UpdateDevice(context, *(const DdiCmdUpdateDevice *)record);
            case DDI_CMD_SET_RENDER_TARGET:
                return Back::SetRenderTarget(context, *(const DdiCmdSetRenderTarget *)record);
            case DDI_CMD_SET_VIEWPORT:
                return Back::SetViewport(context, *(const DdiCmdSetViewport *)record);

            case DDI_CMD_DRAW_BATCH: {
                const DdiCmdDrawBatch * cmd = (const DdiCmdDrawBatch *)record;
                // The sub-commands are the batch's own: they are never dispatched one by one.
                *consumed = cmd->total;
                return Back::DrawBatch(context, *cmd);
            }

            case DDI_CMD_BATCH_MATERIAL:
            case DDI_CMD_BATCH_DRAW_DYNAMIC:
            case DDI_CMD_BATCH_DRAW:
                ASSERT_TEXT(false, "Encountered draw command outside of draw batch");
                return DDI_UNKNOWN_COMMAND;

            case DDI_CMD_IDENTIFY_ADAPTER: {
                DdiResult result = Back::IdentifyAdapter(*(const DdiCmdIdentifyAdapter *)record);
                // A query made before any device leaves neither a slot nor an owner behind.
                Back::Contexts().Trim();
                return result;
            }

            case DDI_CMD_GET_DISPLAY_MODE:
                return Back::GetDisplayMode(*(const DdiCmdGetDisplayMode *)record);

            case DDI_CMD_DESTROY_OBJECT:
                return DestroyObject(context, *(const DdiCmdDestroyObject *)record);

            case DDI_CMD_SET_LIGHT:
                return Back::SetLight(context, *(const DdiCmdSetLight *)record);

            case DDI_CMD_PERF_GRAPH_DATA:
                return Back::PerfGraphData(context, *(const DdiCmdPerfGraphData *)record);

            case DDI_CMD_CREATE_SHADER:
                return Back::CreateShader(context, ((const DdiCmdCreateShader *)record)->shaderId);

            case DDI_CMD_TOUCH_TEXTURES:
                return Back::TouchTextures(context, *(const DdiCmdTouchTextures *)record);

            case DDI_CMD_UPDATE_TEXTURE:
                return Back::UpdateTexture(context, *(const DdiCmdUpdateTexture *)record);

            // 19, 25 (a shader outside a batch), 31 and unknown ids.
            default:
                return Back::Unknown(*record);
        }
    }

private:
    static DdiResult CreateDevice (u32 deviceIndex, const DdiCmdCreateDevice & cmd) {
        // The context stays in its slot whatever follows: the core answers a failed creation with command 5,
        // which releases what was taken here.
        Context * context     = Back::NewContext();
        context->deviceIndex  = deviceIndex;
        context->upcalls      = cmd.upcalls;
        Back::Contexts().Set(deviceIndex, context);
        return Back::DevCreate(context, cmd);
    }

    static DdiResult DestroyDevice (u32 deviceIndex) {
        DdiResult result = DDI_OK;
        if (Context * context = Back::Contexts().Get(deviceIndex)) {
            result = Back::DevDestroy(context);
            Back::FreeContext(context);
            Back::Contexts().Set(deviceIndex, nullptr);
        }
        // With the last context goes the owning thread, so that a later device may be driven from another.
        Back::Contexts().Trim();
        return result;
    }

    static DdiResult DestroyObject (Context * context, const DdiCmdDestroyObject & record) {
        // Fatal reports of a bad kind have always named it cmd.type; crash triage searches for that.
        const struct {
            u32 type;
            u32 id;
        } cmd = { record.kind, record.id };
        switch (cmd.type) {
            case DDI_ID_GEOSET:
                Back::ReleaseGeoset(context, cmd.id);
                break;
            case DDI_ID_PERF_GRAPH:
                Back::DestroyPerfGraph(context, cmd.id);
                break;
            case DDI_ID_SHADER:
                Back::DestroyShader(context, cmd.id);
                break;
            case DDI_ID_TEXTURE:
                Back::DestroyTexture(context, cmd.id);
                break;
            DEFAULT_FATAL(cmd.type);
        }
        return DDI_OK;
    }
};

// What a device holds once its window exists, before the back-end's own: the whole target as viewport, the
// first frame, no cursor, windowed, drawing to the back buffer at the best shader quality.
template <class Context>
void DxDevSetDefaults (Context * context) {
    context->viewport[0]     = 0.0f;
    context->viewport[1]     = 0.0f;
    context->viewport[2]     = 1.0f;
    context->viewport[3]     = 1.0f;
    context->frameNumber     = 1;
    context->cursorTexture   = DDI_INVALID_ID;
    context->devMode         = GR_MODE_WINDOWED;
    context->devRenderTarget = DDI_INVALID_ID;
    context->shaderQuality   = 3;
}
