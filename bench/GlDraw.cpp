// GlDraw: a frame of 10,000 draw items of 5 vertex formats and 20 materials through the OpenGL ES 3 draw
// batches on the driver stand-in, against the same frame through the Direct3D 9 draw batches in the same run.
// Goal: frame time within 1.5 times Direct3D 9's.
#include "Bench.h"

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "Engine/Gr/Dx9/Dx9Int.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrDdi.h"
#include "Engine/Gr/GrDev.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrShader.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/Gles3/GlApi.h"
#include "Engine/Gr/Gles3/GlBuffer.h"
#include "Engine/Gr/Gles3/GlDdi.h"
#include "Engine/Gr/Gles3/GlDraw.h"
#include "Engine/Gr/Gles3/Gles3ForTest.h"

#include "BenchDrawItems.h"

#include <d3d9.h>
#include <string.h>
#include <vector>

// The back-end this program draws with, handed to the graphics core before any device as the
// game's start-up does (GrDdi.h rule 1).
static const bool s_glDrawRegistered = (GrDdiRegisterBackend(GR_INTERFACE_GLES, GlDdiEntry), true);

namespace {

using namespace BenchDrawItems;

void MaterialDataOneLayer (u32, u32 * count, const u32 ** ids) {
    static const u32 empty[1] = { DDI_INVALID_ID };
    *count                    = 1;
    *ids                      = empty;
}

} // namespace

int main () {
    for (u32 f = 0; f < kFormats; ++f)
        s_vertexBytes[f].assign(8 * GrFvfGetVertexSize(kGrFormats[f]), 0);
    for (u32 i = 0; i < kItems; ++i) {
        float * m = s_bones[i];
        memset(m, 0, 16 * sizeof(float));
        m[0] = m[5] = m[10] = m[15] = 1.0f;
        m[12]                       = (float)(i % 100) - 50.0f;
        m[13]                       = (float)(i / 100) - 50.0f;
    }

    PropContext * previous = PropContextGet();
    PropContext * prop     = PropContextCreate(PROP_FLAG_INTERACTIVE);
    PropContextSet(prop);

    // OpenGL ES: a device through the graphics core on the stand-in, drawing with a stage-based shader.
    HGrDevice grDevice = GrDeviceCreate(GR_INTERFACE_GLES, 0, nullptr);
    if (!grDevice) {
        printf("GlDraw: no OpenGL ES device (libEGL.dll and libGLESv2.dll beside the program)\n");
        return 1;
    }
    GrDeviceSetDefault(grDevice);
    GrDeviceSetMode(grDevice, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(grDevice, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 256);
    GrDeviceSetModeMetric(grDevice, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 256);
    GlContext * gl = GlDdiGetContextForTest(GrDeviceGetIndex());
    if (!GrDeviceValidate(grDevice) || !gl || !gl->devSurface) {
        printf("GlDraw: no OpenGL ES surface\n");
        return 1;
    }
    GrUpcallTable glUpcalls = *gl->upcalls;
    ServeScene(&glUpcalls, (GrUpcall)(void *)MaterialDataOneLayer);
    const GrUpcallTable * glSaved    = gl->upcalls;
    gl->upcalls                      = &glUpcalls;
    const i32               ops[]    = { GR_TEXOP_LOAD };
    CIGrShader *            glShader = IGrShaderCreateLayers(0, 0, 1, ops, nullptr, nullptr, nullptr);
    std::vector<u8>         glBytes  = MakeBatch(IGrShaderGetId(glShader));
    const DdiCmdDrawBatch & glBatch  = *(const DdiCmdDrawBatch *)glBytes.data();
    auto                    glFrame  = [&] {
        GlDrawBatch(gl, glBatch);
        GlBufferFrame(gl);
    };

    // Direct3D 9: a device of its own, as bench/Dx9Draw makes it.
    DxContext * dx  = new DxContext();
    dx->frameNumber = 1;
    if (!Dx9BindAcquire() || !Dx9EnumGetDevice(0, &dx->info)) {
        printf("GlDraw: no Direct3D 9 adapter\n");
        return 1;
    }
    dx->deviceIndex  = gl->deviceIndex;
    WNDCLASSW wc     = {};
    wc.lpfnWndProc   = DefWindowProcW;
    wc.hInstance     = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"GlDrawBench";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 256, 256, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    D3DPRESENT_PARAMETERS pp  = {};
    pp.BackBufferWidth        = 256;
    pp.BackBufferHeight       = 256;
    pp.BackBufferFormat       = D3DFMT_X8R8G8B8;
    pp.BackBufferCount        = 1;
    pp.SwapEffect             = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow          = window;
    pp.Windowed               = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.PresentationInterval   = D3DPRESENT_INTERVAL_IMMEDIATE;
    DWORD vp =
        (dx->info.capFlags & DEVCAP_HW_TNL) ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    if (FAILED(Dx9BindGet()->CreateDevice(dx->info.adapter, D3DDEVTYPE_HAL, window, vp, &pp, &dx->device))) {
        printf("GlDraw: no Direct3D 9 device\n");
        return 1;
    }
    dx->softwareVp          = vp == D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    GrUpcallTable dxUpcalls = *GrGetUpcallTable();
    ServeScene(&dxUpcalls, (GrUpcall)(void *)MaterialDataNone);
    dx->upcalls = &dxUpcalls;
    Dx9StateReset(dx);
    Dx9DrawResetState(dx);
    new BenchShader(dx, 1);
    std::vector<u8>         dxBytes = MakeBatch(1);
    const DdiCmdDrawBatch & dxBatch = *(const DdiCmdDrawBatch *)dxBytes.data();
    IDirect3DDevice9 *      device  = dx->device;
    auto                    dxFrame = [&] {
        device->BeginScene();
        dx->inScene = 1;
        Dx9DrawBatch(dx, dxBatch);
        device->EndScene();
        dx->inScene = 0;
        Dx9BufferFrame(dx);
    };

    // Warm both: geometry uploads, vertex shaders and programs are made in the first frame. Each back-end's
    // frame ends with its driver finishing the work, so that neither is timed on queued commands alone.
    auto glFrames = [&] {
        for (u32 f = 0; f < kFrames; ++f)
            glFrame();
        glFinish();
    };
    IDirect3DQuery9 * query = nullptr;
    device->CreateQuery(D3DQUERYTYPE_EVENT, &query);
    auto dxFrames = [&] {
        for (u32 f = 0; f < kFrames; ++f)
            dxFrame();
        if (query) {
            query->Issue(D3DISSUE_END);
            while (query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE) {
            }
        }
    };
    glFrames();
    dxFrames();

    double glSeconds = BenchTime(glFrames);
    double dxSeconds = BenchTime(dxFrames);
    printf("%u items of %u formats and %u materials a frame, %u frames\n", kItems, kFormats, kMaterials, kFrames);
    BenchReport("GlDrawBatch frame", glSeconds, "Dx9DrawBatch frame", dxSeconds, kFrames);
    double ratio = dxSeconds > 0 ? glSeconds / dxSeconds : 0.0;
    printf("frame time: %.2f ms against %.2f ms, ratio %.2f; goal: at most 1.50 (%s)\n", glSeconds * 1e3 / kFrames,
           dxSeconds * 1e3 / kFrames, ratio, ratio <= 1.5 ? "met" : "NOT met");

    if (query)
        query->Release();
    Dx9ShaderDestroyAll(dx);
    Dx9BufferReleaseAll(dx);
    Dx9FvfReleaseDeclarations(dx);
    device->Release();
    delete dx;
    DestroyWindow(window);
    Dx9BindRelease();
    IGrShaderRelease(glShader);
    gl->upcalls = glSaved;
    HandleClose(grDevice);
    PropContextSet(previous);
    PropContextDestroy(prop);
    return 0;
}
